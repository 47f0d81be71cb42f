// The two-dimensional control: one drag moves an X and a Y parameter, drawn
// from a square grid of pictures chosen by the two values.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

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
    // The value text of the parameter with that id (X or Y); any other id
    // answers for X.
    std::string GetValueText(int inParamId);
    // The tooltip line: the X parameter's name and "X:%.3f, Y:%.3f" of the
    // two values in their parameters' units.
    void GetParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;

    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    float ValueOf(int inAxis);
    bool IsInteractive() const { return isEnabled() || mReactToMouseWhenDisabled; }

    int mImageNb;
    bool mRotate;
    int mFrame = 1;
    bool mGestureOpen = false;
    float mGuiOldValueNormalizedX = 0.5f;
    float mGuiOldValueNormalizedY = 0.5f;
    std::vector<int> mParamIds;
};

void RegisterJoystickWidget();

} // namespace Vorlake::JuceVorlakeLib
