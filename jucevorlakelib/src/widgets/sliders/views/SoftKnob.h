// The vector-drawn rotary knob (a ring whose coloured arc shows the value and
// an optional centre disc), and its two variants: centre drawn from images,
// and a thumb that slides along the ring.
#pragma once

#include "graphics/ComponentFX.h"
#include "graphics/Gradient.h"
#include "widgets/sliders/ISlider.h"

namespace Vorlake::JuceVorlakeLib
{

// Drawing works in fractions: a value is a share of the travel from 0 to 1, which AngleOf turns
// into an angle, and band sizes are shares of the ring radius, which GetRadiusPixels supplies in
// pixels. PaintContent calls the virtual layers in a fixed order, so a derived view can replace
// one of them, such as DrawCenter, and keep the rest. The ring, the border, the value arc and the
// span bands go through DrawArc, so a change there reaches them together.
class SoftKnob : public ISlider
{
public:
    // Tells PaintContent when to draw the centre disc and its shadow: after the background but
    // before the outer outlines, between those outlines and the ring, or last, over the value arc
    // and the overlay. The position is compared for equality at each of these points, so a number
    // outside the enum draws nothing.
    enum Layer
    {
        kUnderEverything = 0,
        kOverOutlines = 1,
        kOverOutlinesRing = 2,
    };

    // One family of outlines around the centre disc.
    struct CenterOutline
    {
        // Stroke width as a share of the disc radius. Zero switches the family off, and its width
        // then adds nothing to the families outside it.
        float mThickness = 0.0f;
        juce::Colour mColour{kUnsetColour};
        juce::Colour mHoverColour{kUnsetColour};
        // Used with mGradient to derive the two end colours from the fill when they are unset.
        // With 0.1, a channel of 200 becomes 205 at the light end and 181 at the dark end.
        float mContrast = 0.1f;
        bool mGradient = false;
        // Counted in half turns, so 0.5 rotates the light end a quarter turn clockwise from the
        // base direction.
        float mGradientAngle = 0.0f;
        // When set, the base direction is the angle of the shown value, so the light end turns
        // with the knob. Otherwise it is the middle of the travel.
        bool mFollowValue = false;
        juce::Colour mStartColour{kUnsetColour};
        juce::Colour mEndColour{kUnsetColour};
        float mGradientSize = 1.0f;
    };
    // These numbers index mOutlines and run from the innermost family outwards. kOutlineNames
    // lists its names in the same order, so the three must change together.
    enum OutlineFamily
    {
        kCenterOutline = 0,
        kCenterOuterOutline = 1,
        kCenterExtraOutline = 2,
    };
    static constexpr const char* kOutlineNames[3] = {"center-outline", "center-outer-outline", "center-extra-outline"};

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
    void RepaintValueWithRange(const SliderValueRange& inOld, const SliderValueRange& inNew) override;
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
    virtual void DrawOuterOutlines(juce::Graphics& ioGraphics, bool inHovered, juce::Colour inFill);
    virtual void DrawCenterShadow(juce::Graphics& ioGraphics, bool inHovered, juce::Colour inFill);
    // Builds the contour of square-ended bands. Dots and rounded bands in DrawArc take other
    // paths, so an override has no effect on them.
    virtual void AddArcSegment(juce::Path& ioPath, float inX, float inY, float inWidth, float inHeight,
                               float inFromAngle, float inToAngle, float inInnerProportion);
    virtual void DrawRing(juce::Graphics& ioGraphics);

    // Geometry.
    float GetRadiusPixels() const;
    float AngleOf(float inValue) const;
    float ClampAngle(float inAngle) const;
    // Angles follow the JUCE arc convention the callers share: radians, zero at the top, growing
    // clockwise.
    juce::Point<float> PointAt(float inAngle, float inRadius) const;
    float GetCurrentRadius() const;
    float GetCurrentCenterSize() const;
    float GetCurrentRingThickness() const;
    // A band of the ring between two values (lengths may be negative), outer
    // radius and thickness as fractions of the ring radius.
    void DrawArc(juce::Graphics& ioGraphics, float inFrom, float inLength, juce::Colour inColour, float inOuter,
                 float inThickness, bool inFilled = true, float inOutline = 1.0f, float inGlow = 0.0f,
                 bool inClamp = true, const Gradient* inGradient = nullptr, bool inGradientFollowsArc = false);
    // The ring shadows allowed for an arc, for a stroke of the path.
    void DrawArcShadow(juce::Graphics& ioGraphics, const juce::Path& inPath, float inWidth, bool inRounded,
                       bool inForeground);
    void DrawCenterOutline(juce::Graphics& ioGraphics, float inThickness, const CenterOutline& inFamily,
                           juce::Colour inFill, bool inHovered);
    void DrawCenterValue(juce::Graphics& ioGraphics, juce::Colour inOverlay);
    void DrawSpanOutline(juce::Graphics& ioGraphics, float inFrom, float inTo, juce::Colour inColour, float inGlow);
    // The arc on the middle line of the ring over a value marker.
    juce::Path GetMarkerPath(float inValue) const;
    juce::Rectangle<int> GetArcRepaintBounds(float inFrom, float inTo) const;
    // The disc of the centre at its current size.
    juce::Rectangle<float> GetCenterBounds() const;
    // The MIDI-learn overlay of the shown parameter (none while the component
    // is disabled and does not react to the mouse).
    juce::Colour GetOverlayColour() const;
    bool IsFullCircle() const;
    // The dot count of a discrete ring (the shown parameter's value count when
    // the attribute is 0).
    int GetDiscreteDotCount();
    void UpdateCenterInteractive();

    // Ring and geometry.
    float mAngle = 2.6703539f;
    float mLeftAngle = 2.6703539f;
    float mRadius = 1.0f;
    float mHoverRadius = 1.0f;
    // Share of the ring radius taken up by the band, measured inwards: 0.4 fills from 0.6 to 1.0
    // of the radius.
    float mRingThickness = 0.4f;
    float mHoverRingThickness = 0.4f;
    // Thickness of the narrower band that DrawSpan centres inside the ring. With a ring of 0.4,
    // the default 0.133 lies between about 0.73 and 0.87 of the radius.
    float mInnerRingThickness = 0.133f;
    // Has no effect on a discrete ring, which DrawArc handles first.
    bool mRingRoundedCorners = false;
    // When true the foreground gradient is fitted to the value arc and stretches with it; when
    // false it stays fixed to the component and the arc uncovers it.
    bool mRingGradientFit = true;
    bool mRingDiscrete = false;
    int mRingDiscreteNbValues = 0;
    // Drawn as the full width of a dot, in pixels at the loaded height, and scaled with the
    // current height.
    float mRingDiscreteValuesRadius = 10.0f;
    float mRingOutlineThickness = 0.0f;
    bool mRingOutline3D = false;
    juce::Colour mRingOutlineColour{0xFF808080u};
    juce::Colour mRingHoverColour{kUnsetColour};
    // Makes the value arc grow from 0.5 in either direction. It takes precedence over
    // mReverseRingDrawing, which starts the arc at 1.
    bool mBipolar = false;
    bool mReverseRingDrawing = false;
    bool mShowSpanOutline = false;
    float mSpanGlow = 0.0f;
    float mSpanHoverGlow = 0.0f;
    // Length along the value scale, not in pixels: a marker at 0.5 reaches from 0.485 to 0.515.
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
    Gradient mRingGradient;
    ShadowEffect mRingInnerShadow;
    ShadowEffect mRingDropShadow;
    int mRingInnerShadowPosition = 0;
    int mRingDropShadowPosition = 0;
    // Centre.
    float mCenterSize = 0.54f;
    float mHoverCenterSize = 0.54f;
    juce::Colour mCenterColour{kUnsetColour};
    juce::Colour mCenterHoverColour{kUnsetColour};
    int mCenterPosition = kOverOutlinesRing;
    int mCenterShadowPosition = kUnderEverything;
    bool mCenterGradientOn = false;
    Gradient mCenterGradient;
    bool mCenterShadow = false;
    bool mCenterHoverShadow = false;
    juce::Colour mShadowColour{0x90000000u};
    juce::Colour mShadowHoverColour{0x90000000u};
    float mShadowOffsetX = 4.0f;
    float mShadowOffsetY = 4.0f;
    // Zero derives the blur radius from the shadow offsets instead.
    float mCenterShadowSize = 0.0f;
    bool mCenterNoise = false;
    float mCenterNoiseAlpha = 1.0f;
    juce::Colour mCenterValueColour{kUnsetColour};
    juce::Colour mCenterValueMinColour{kUnsetColour};
    juce::Colour mCenterValueMaxColour{kUnsetColour};
    // Stroke width of the indicator line. The length along the radius is mCenterValueWidth, and
    // mCenterValueStart is the gap left at the outer end; all three are shares of the same
    // slightly enlarged disc radius.
    float mCenterValueThickness = 0.2f;
    float mCenterValueWidth = 0.6f;
    float mCenterValueStart = 0.0f;
    bool mRoundedCenterValue = false;
    ShadowEffect mCenterValueDropShadow;
    bool mCenterValueDisplayAsIcon = false;
    std::string mCenterValueIconText{"\xEE\xA4\x93"}; // U+E913
    juce::Colour mCenterValueIconColour{kUnsetColour};
    // A negative size means the full component width, as it does for mCenterTextSize.
    float mCenterValueIconSize = 20.0f;
    float mCenterValueIconPosition = 1.0f;
    juce::Font mIconFont;
    bool mCenterTextDisplay = false;
    std::string mCenterText;
    bool mCenterTextDisplayValue = false;
    bool mCenterTextValueDisplayMapping = true;
    bool mCenterTextValueUnitDisplay = false;
    bool mCenterTextAutoRotate = false;
    float mCenterTextSize = 20.0f;
    juce::Colour mCenterTextColour{0xFFFFFFFFu};
    juce::Font mCenterTextFont;
    CenterOutline mOutlines[3];
    // Where hover shows: 0 on the centre, 1 on the ring, 2 on both. PaintContent withholds the
    // hovered centre for 1 and the hover border for 0.
    int mHoverZone = 2;
    // In DrawHighlightedRegion this narrows the region band to half the gap between ring and disc,
    // so that it does not run over the centre.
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

// Replaces PaintContent as a whole rather than a single layer, so a change to the layer order in
// SoftKnob::PaintContent does not carry over by inheritance.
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
