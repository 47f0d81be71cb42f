// The zone overlay of a keyboard ("rangeselector"): two markers over a
// keyboard child (named after the selector with "_Child") show a zone held in
// a start and a stop parameter (0 = left edge, 1 = right edge of the
// keyboard); the keys outside are dimmed, the markers are dragged along the
// top 10 pixels, and two optional split parameters push their value into
// the zone.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The ids: start, stop, then the split stop and split start ids
    // (-1: not given, matching no parameter). An image entry that is not set
    // draws the triangle marker; a set but null image draws nothing.
    RangeSelector(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inStartId,
                  int inStopId, int inSplitStopId, int inSplitStartId,
                  const std::array<std::optional<juce::Image>, 2>& inMarkerImages);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    // The x of marker 0 (start) or 1 (stop) in the selector.
    int GetMarkerX(int inMarker);
    float GetGrabTolerance() const { return mGrabTolerance; }
    bool IsDragging() const { return mDragging; }
    int GetDraggedParameter() const { return mDraggedParameter; }

    juce::Colour mSelectorColour{SmartComponent::kUnsetColour};

private:
    float ValueOf(int inIndex);
    void SetDraggedParamValue(float inValue);
    void SetKeyboardDrawing(bool inDraws);

    juce::Component* mKeyboardChild = nullptr;
    bool mDragging = false;
    int mDraggedParameter = -1;
    int mStartId;
    int mStopId;
    int mSplitStopId;
    int mSplitStartId;
    int mInitialWidth = 1;
    bool mWidthKnown = false;
    float mGrabTolerance = 10.0f;
    std::array<std::optional<juce::Image>, 2> mMarkerImages;
};

} // namespace Vorlake::JuceVorlakeLib
