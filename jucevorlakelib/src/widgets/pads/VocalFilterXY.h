// The vocal filter's XY control ("vocalfilter"): a point dragged inside a
// disc centred in the widget sets two parameters (X, and Y counted upwards);
// it is drawn as a dot and a ring through the dot, so the ring's size shows
// how far the point is from the centre.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
namespace DeclarativeUI
{
class UIBuilder;
}

class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // inParamIds: X then Y; fewer than two is refused, naming the widget.
    VocalFilterComponentXY(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;
    // Every bound parameter, then every parameter-bound child (recursively),
    // back to its default.
    void ResetAllParamsToDefault(bool inNotify) override;
    // Moves a point still exactly at the centre slightly off it, unless the
    // plug-in is loading a preset.
    void InitCurrentXY();

    float GetValueX() const { return mValueX; }
    float GetValueY() const { return mValueY; }

private:
    void Write(float inX, float inY);
    bool IsLoading();

    std::vector<int> mParamIds;
    // The preset manager of the build, asked whether a load is under way.
    IPresetManager* mPresetManager = nullptr;
    float mValueX = 0.5f;
    float mValueY = 0.5f;
    bool mDragging = false;
    int mReferenceHeight = 0;
};

} // namespace Vorlake::JuceVorlakeLib
