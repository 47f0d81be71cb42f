// The two-dimensional control: one drag moves an X and a Y parameter, drawn
// from a square grid of pictures chosen by the two values.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct JoystickAttributes
{
    std::string mImage;
    int mImageNb = 0;
    // "mapping", "mapping-min", "mapping-max": the mapping of both value
    // texts in place of the parameters' own (mMappingSet); the Y record
    // holds the same values.
    MappingTools::ParamMapping mMapping;
    MappingTools::ParamMapping mSecondMapping;
    bool mMappingSet = false;
    // "mapping-precision": the decimals of both value texts (-1: the mappers'
    // own).
    int mPrecision = -1;
    bool mRotate = false;

    static JoystickAttributes ReadFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

class Joystick : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // inParamIds: X then Y; fewer than two ids is refused.
    Joystick(const std::string& inName, const JoystickAttributes& inAttributes,
             DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    int ComputeFrameIndex(float inX, float inY) const;
    virtual void MapMouseDelta(float& ioDx, float& ioDy) const;
    int GetFrameIndex() const { return mFrame; }
    // The plain value of an axis (0: X, 1: Y) through its mapper, with the
    // mapper's precision; any other axis writes 0 with X's precision.
    std::string GetValueText(int inAxis);
    // The tooltip line: the X parameter's name and "X:%.3f, Y:%.3f" of the
    // two plain values through the X and Y mappers.
    void GetParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;
    const MappingTools::ParamMapping& GetMapper(int inAxis) const { return inAxis == 1 ? mMapperY : mMapperX; }
    // The widget editor's rows: the component's plus "image-nb" and "rotate".
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    float ValueOf(int inAxis);
    DeclarativeUI::IBoundParameterController* ControllerOf(int inAxis);
    bool IsInteractive() const { return isEnabled() || mReactToMouseWhenDisabled; }
    // MIDI learn or an assignment mode shows its overlay: presses pick the
    // learn target and nothing edits the values.
    bool IsOverlayActive();
    void LogDrag(const char* inAxis, float inOld, float inNew, float inSensitivity, float inOffset) const;

    int mImageNb;
    bool mRotate;
    int mFrame = 1;
    bool mGestureOpen = false;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    std::vector<int> mParamIds;
    MappingTools::ParamMapping mMapperX;
    MappingTools::ParamMapping mMapperY;
};

void RegisterJoystickWidget();

} // namespace Vorlake::JuceVorlakeLib
