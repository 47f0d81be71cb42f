// The vector-drawn bar view: an inner rectangle as background, a value span
// (from the start or from the centre), a centre line, border and shadows.
#pragma once

#include "graphics/ComponentFX.h"
#include "widgets/sliders/ISlider.h"

namespace Vorlake::JuceVorlakeLib
{

class SoftBar : public ISlider
{
public:
    SoftBar(const std::string& inName, const ISliderAttribute& inAttributes,
            DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    bool IsBipolar() const override { return mBipolar; }
    juce::Rectangle<float> GetMarkerBounds(float inValue, float inSize) const override;
    void DrawSpan(juce::Graphics& ioGraphics, float inFrom, float inAmount, juce::Colour inBase, juce::Colour inOverlay,
                  bool inBothSides) override;
    void DrawHighlightedRegion(juce::Graphics& ioGraphics, float inFrom, float inTo, juce::Colour inBase,
                               juce::Colour inOverlay, HighlightFlags inFlags) override;
    void DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase, juce::Colour inOverlay,
                         int inParamId) override;
    void RepaintValueRange(float inFrom, float inTo) override;
    void DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                            juce::Colour inOverlay, int inParamId) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId) override;
    bool IsHovered() const override { return mHoverState == 2; }
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    juce::Rectangle<float> GetInnerRectangle() const;
    // The colour stops of a gradient text (named colours and constants read
    // with the build context) replace those of the foreground's gradient; a
    // text that does not parse is logged and changes nothing (false).
    bool SetForegroundGradientStops(const std::string& inText);

    int mHoverState = 0;
    float mInnerWidth = 1.0f;
    float mInnerHeight = 1.0f;
    float mSpanThickness = 1.0f;
    float mSpanGap = 0.0f;
    float mMarkerSize = 1.0f;
    float mMainParamHandleSize = 0.0f;
    bool mBipolar = false;
    bool mBipolarEqualThickness = false;
    bool mShowSpanOutline = false;
    bool mFullPosition = true;
    juce::Colour mBarHoverColour{kUnsetColour};
    juce::Colour mCenterColour{kUnsetColour};
    bool mInnerCenter = false;
    float mCenterThickness = 1.0f;
    juce::Colour mBorderHoverColour{kUnsetColour};
    int mHoverBehavior = 0;
    bool mReverseBarDrawing = false;
    DeclarativeUI::SShared* mBuildContext = nullptr;
    ShadowEffect mInnerShadow;
    ShadowEffect mDropShadow;
    int mInnerShadowPosition = 0;
    int mDropShadowPosition = 0;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    bool HoveredForColours() const;
    void FillWithShadows(juce::Graphics& ioGraphics, juce::Rectangle<float> inShape, float inCorner, bool inForeground);
    juce::Rectangle<float> ValueMarkerRectangle(float inValue) const;
    // The paint of the value span: the foreground's gradient over the inner
    // rectangle when it has one, else the plain colour.
    juce::FillType SpanFill(juce::Colour inColour, juce::Rectangle<float> inInner) const;
    // Fills one segment of a span and gives its rectangle (empty when the
    // bar has no length).
    juce::Rectangle<float> DrawSpanSegment(juce::Graphics& ioGraphics, float inFrom, float inAmount, float inThickness);
};

} // namespace Vorlake::JuceVorlakeLib
