// A horizontal value ruler (0 to a maximum, for example seconds of a sample)
// over a visible window of the whole range: a sideways drag pans the window,
// a vertical drag zooms it around the pressed point. The window goes out as
// "ZoomChanged" (width, offset), the convention of the sample views.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class ZoomRuler : public DeclarativeUI::SmartComponent
{
public:
    // The steps a ruler chooses from, smallest first.
    static constexpr std::array<double, 10> kSteps{0.125, 0.25, 0.5, 1, 5, 10, 20, 100, 500, 1000};

    explicit ZoomRuler(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    void ResetZoom();
    void NewZoom(double inWidth, double inOffset);
    void SetMaxValue(double inValue);
    // One drag step of (dx, dy) pixels.
    void DragBy(int inDx, int inDy);
    void SetAnchor(double inAnchor) { mAnchor = inAnchor; }

    // The tick step and label step for a label width and pixels per unit;
    // (1, 1) when no step is wide enough.
    static std::pair<double, double> ChooseSteps(double inLabelWidth, double inPixelsPerUnit);

    double GetStart() const { return mStart; }
    double GetEnd() const { return mEnd; }
    double GetMinWidth() const { return mMinWidth; }
    float GetMaxValue() const { return mMaxValue; }

private:
    void SendZoom();

    double mStart = 0.0;
    double mEnd = 1.0;
    double mAnchor = 0.0;
    juce::Point<int> mLastMouse;
    float mMaxValue = 10.0f;
    double mMinWidth = 1.0 / 512.0;
    bool mDisplayMouse = false;
    DeclarativeUI::SignalOf<void(double, double)> mZoomChangedSignal;
};

} // namespace Vorlake::JuceVorlakeLib
