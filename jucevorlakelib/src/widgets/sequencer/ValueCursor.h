// A thin bar dragged along the widget to choose one value of a discrete
// parameter (a position marker over a ruler or a waveform). The bar snaps
// to the values; the area beyond it may be tinted; an optional selector
// child is a grip that moves with the bar. The pointer moves without
// bounds while dragging and comes back onto the bar at release.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class Cursor : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public DeclarativeUI::ISmartComponentListener
{
public:
    Cursor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
           const std::vector<int>& inParamIds);
    ~Cursor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // The pointer position in the cursor's coordinates picks the snapped value.
    void SetValueFromPosition(juce::Point<float> inPosition);
    const juce::Rectangle<float>& GetCursorRect() const { return mCursorRect; }
    const juce::Rectangle<float>& GetOverlayRect() const { return mOverlayRect; }
    float GetValue() const { return mValue; }

private:
    void UpdateGeometry();
    void PlaceCursor();
    void EndDrag(const juce::MouseEvent& inEvent);
    bool InHitArea(juce::Point<int> inPoint) const;
    juce::MouseCursor ResizeCursor() const;

    float mValue = 0.0f;
    bool mHit = false;
    bool mHorizontal = false;
    juce::Rectangle<float> mCursorRect;
    juce::Rectangle<float> mOverlayRect;
    float mThickness = 5.0f;
    juce::Colour mCursorColour{0xFF000000u};
    float mCornerSize = 0.0f;
    float mMarginTop = 0.0f, mMarginBottom = 0.0f, mMarginLeft = 0.0f, mMarginRight = 0.0f;
    bool mHoverOnly = false;
    bool mClampToEdges = false;
    juce::Colour mOverlayColour{0x00FFFFFFu};
    DeclarativeUI::SmartComponent* mSelector = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
