// The vector-drawn rotary knob (a ring whose coloured arc shows the value and
// an optional centre disc), and its two variants: centre drawn from images,
// and a thumb that slides along the ring.
#pragma once

#include "graphics/ComponentFX.h"
#include "widgets/sliders/ISlider.h"

namespace Vorlake::JuceVorlakeLib
{

class SoftKnob : public ISlider
{
public:
    enum Layer
    {
        kUnderEverything = 0,
        kOverOutlines = 1,
        kOverOutlinesRing = 2,
    };

    SoftKnob(const std::string& inName, const ISliderAttribute& inAttributes,
             DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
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
    bool FeaturesHandleMouse() const override;
    bool IsHovered() const override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    // The knob's drawing layers, which derived views may replace.
    virtual void DrawBackgroundImage(juce::Graphics& ioGraphics);
    virtual void DrawCenter(juce::Graphics& ioGraphics, bool inHovered, bool inEnabled);
    virtual void DrawCenterText(juce::Graphics& ioGraphics);
    virtual void DrawRing(juce::Graphics& ioGraphics);

    // Geometry.
    float GetRadiusPixels() const;
    float AngleOf(float inValue) const;
    float ClampAngle(float inAngle) const;
    juce::Point<float> PointAt(float inAngle, float inRadius) const;
    float GetCurrentRadius() const;
    float GetCurrentCenterSize() const;
    float GetCurrentRingThickness() const;
    // A band of the ring between two values (lengths may be negative).
    void DrawArc(juce::Graphics& ioGraphics, float inFrom, float inLength, juce::Colour inColour, float inOuter,
                 float inThickness, bool inFilled = true, float inOutline = 1.0f, bool inClamp = true);
    void DrawCenterValue(juce::Graphics& ioGraphics);
    void UpdateCenterInteractive();

    // Ring and geometry.
    float mAngle = 2.6703539f;
    float mLeftAngle = 2.6703539f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    float mInnerRingThickness = 0.133f;
    bool mRingRoundedCorners = false;
    bool mRingGradientFit = true;
    bool mRingDiscrete = false;
    int mRingDiscreteNbValues = 0;
    float mRingDiscreteValuesRadius = 10.0f;
    float mRingOutlineThickness = 0.0f;
    bool mRingOutline3D = false;
    juce::Colour mRingOutlineColour{0xFF808080u};
    juce::Colour mRingHoverColour{kUnsetColour};
    bool mBipolar = false;
    bool mReverseRingDrawing = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    float mValueMarkerWidth = 0.03f;
    bool mValueMarkerRounded = false;
    float mBackgroundValueSpanMin = 0.0f;
    float mBackgroundValueSpanMax = 1.0f;
    juce::Colour mMaxAngleColour{kUnsetColour};
    float mHitTestRadius = 0.0f;
    juce::Colour mBorderHoverColour{kUnsetColour};
    bool mHoverColorOnRing = true;
    float mBipolarSideOpacity = 1.0f;
    bool mFeaturesInterceptCenter = false;
    // Centre.
    float mCenterSize = 0.54f;
    float mHoverCenterSize = 0.54f;
    juce::Colour mCenterColour{kUnsetColour};
    juce::Colour mCenterHoverColour{kUnsetColour};
    int mCenterPosition = kOverOutlinesRing;
    int mCenterShadowPosition = kUnderEverything;
    bool mCenterShadow = false;
    juce::Colour mShadowColour{0x90000000u};
    float mShadowOffsetX = 4.0f;
    float mShadowOffsetY = 4.0f;
    juce::Colour mCenterValueColour{kUnsetColour};
    juce::Colour mCenterValueMinColour{kUnsetColour};
    juce::Colour mCenterValueMaxColour{kUnsetColour};
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mRoundedCenterValue = false;
    bool mCenterTextDisplay = false;
    std::string mCenterText;
    bool mCenterTextDisplayValue = false;
    float mCenterTextSize = 20.0f;
    juce::Colour mCenterTextColour{0xFFFFFFFFu};
    float mCenterOutline = 0.0f;
    juce::Colour mCenterOutlineColour{kUnsetColour};
    int mHoverZone = 2;
    bool mCenterInteractive = false;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;
    bool IsHoveredOrDragged() const;
};

class SoftImageKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    void DrawBackgroundImage(juce::Graphics& ioGraphics) override;
    void DrawCenter(juce::Graphics& ioGraphics, bool inHovered, bool inEnabled) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    juce::Colour mBgImageColour{kUnsetColour};
    juce::Colour mSpanHoverImageColour{kUnsetColour};
    juce::Rectangle<float> mCenterImage;
    bool mRelative = false;
};

class SlidingKnob : public SoftKnob
{
public:
    using SoftKnob::SoftKnob;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    static int ParseThumbPosition(const std::string& inText, std::string_view inOwner);

    float mThumbAngle = 0.15707964f;
    int mThumbPosition = 0;
};

} // namespace Vorlake::JuceVorlakeLib
