/*
 * Builds the attribute tables of the slider features: each AddAttributes binds attribute names to
 * a feature's members, with a kind and a default for each row. The functions are static and see no
 * slider, so a row's callbacks receive the holder at call time and reach the feature through it.
 * Plain rows go straight to a member, rows of coded integers first turn their text into a number
 * with a parser, and image rows hand their text to a loader. A feature that extends another one's
 * rows adds the base rows first. FindParamTitle stands apart as a lookup in a node's parameter
 * titles.
 */
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using K = AttributeKind;
using C = juce::Colour;

namespace
{
// Default of the colour rows that have a "not set" state. Rows such as secondary-color or
// mod-color name a real colour instead, so changing this constant leaves them alone.
const C kUnset(SmartComponent::kUnsetColour);
// Rows of mouse-modifier flags also take their text ("shift+left").
const auto kModifierParser = [](const std::string& inText, const std::string& /*inOwner*/) {
    // The result is a flag set held as an integer, which is why the rows that use this parser are
    // of kind Int. The owner's name goes unused because ParseMouseModifiers takes just the text.
    return AttributeValue(ISlider::ParseMouseModifiers(inText));
};
} // namespace

namespace
{
// A row of one of the slider's named images: it reads the image's resource
// path, and a write goes through inLoad, which loads and checks the image
// (a text that names no image throws and keeps the current one).
template <typename Holder, typename Load>
void AddNamedImageRow(AttributesTable& ioTable, const char* inName, Load inLoad)
{
    AttributeAccessor& row = ioTable.AddAttribute(inName);
    row.mKind = K::String;
    row.mDefault = AttributeValue(std::string());
    // Captures the pointer, not a copy of the characters, so inName must live as long as the
    // table. The callers here pass string literals, which do.
    row.mGetter = [inName](const AttributesHolder& inHolder) {
        return AttributeValue(dynamic_cast<const SmartComponent&>(inHolder).GetNamedImagePath(inName));
    };
    row.mSetter = [inLoad](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        // The holder is reached twice, as the component that repaints and as the feature that owns
        // the image. Both are reference casts: a holder that lacks either type throws
        // std::bad_cast instead of giving a null to test.
        auto& component = dynamic_cast<SmartComponent&>(ioHolder);
        inLoad(dynamic_cast<Holder&>(ioHolder), component.getName().toStdString(),
               static_cast<const std::string&>(inValue));
        // Comes after the load on purpose: when inLoad throws, this line is skipped and nothing is
        // redrawn for an image that did not change.
        component.repaint();
    };
    // An assignment, not an addition: the row ends up with exactly these two flags, whatever
    // AddAttribute had set.
    row.mFlags = AttributeAccessor::kWritable | AttributeAccessor::kImage;
}
} // namespace

// The comparison is exact, and the first of several equal titles wins: with the titles A, B, A,
// looking up B gives 1 and A gives 0. An empty list gives -1, so a caller has to test the result
// before using it as an index.
int FindParamTitle(const ParametersAttributes& inRecord, std::string_view inTitle)
{
    const auto it = std::find(inRecord.mTitles.begin(), inRecord.mTitles.end(), inTitle);
    return it == inRecord.mTitles.end() ? -1 : static_cast<int>(it - inRecord.mTitles.begin());
}

// -- Fader family --------------------------------------------------------------------------------

void WithFader::AddAttributes(AttributesTable& t)
{
    // The loader is passed as a lambda because LoadFaderImage is protected: a lambda written
    // inside this member may call it, while the free template AddNamedImageRow may not.
    AddNamedImageRow<WithFader>(t, "fader-image",
                                [](WithFader& ioFader, const std::string& inName, const std::string& inText) {
                                    ioFader.LoadFaderImage(inName, inText);
                                });
    // The same attribute name serves as the row's name and as the argument that tells
    // LoadStateImage which state to load. The lambda keeps a copy of the pointer, which stays
    // valid after the loop because it points to a literal.
    for (const char* state : {"fader-image-hover", "fader-image-disabled"})
        AddNamedImageRow<WithFader>(t, state,
                                    [state](WithFader& ioFader, const std::string& inName, const std::string& inText) {
                                        ioFader.LoadStateImage(inName, state, inText);
                                    });
    KYV_SLIDER_ROW(WithFader, t, "fader-size", K::Double, float, 0.0f, mFaderSize);
    KYV_SLIDER_ROW(WithFader, t, "fader-moustache-box-external-size", K::Double, float, 0.0f, mExternalSize);
    KYV_SLIDER_ROW(WithFader, t, "fader-shape", K::Int, int, 0, mShape).mParser = [](const std::string& inText,
                                                                                     const std::string& inOwner) {
        // The argument order flips here: a parser receives text then owner, ParseShape takes owner
        // then text. Both are strings, so a swap would still compile.
        return AttributeValue(WithFader::ParseShape(inOwner, inText));
    };
    KYV_SLIDER_ROW(WithFader, t, "fader-hover-size-ratio", K::Double, float, 1.0f, mHoverSizeRatio);
    KYV_SLIDER_ROW(WithFader, t, "fader-color", K::Colour, C, kUnset, mColour);
    KYV_SLIDER_ROW(WithFader, t, "fader-border-color", K::Colour, C, kUnset, mBorderColour);
    KYV_SLIDER_ROW(WithFader, t, "fader-hover-border-color", K::Colour, C, kUnset, mHoverBorderColour);
    KYV_SLIDER_ROW(WithFader, t, "fader-glow", K::Bool, bool, false, mGlow);
    // The 17 repeats the initialiser of mGlowSize in the class; change both together so that the
    // table and a fresh feature agree.
    KYV_SLIDER_ROW(WithFader, t, "fader-glow-size", K::Double, float, 17.0f, mGlowSize);
    KYV_SLIDER_ROW(WithFader, t, "fader-border-thickness", K::Double, float, 0.0f, mBorderThickness);
    KYV_SLIDER_ROW(WithFader, t, "fader-hover-border-thickness", K::Double, float, 0.0f, mHoverBorderThickness);
    KYV_SLIDER_ROW(WithFader, t, "fader-corners-size", K::Double, float, 0.0f, mCornersSize);
    KYV_SLIDER_ROW(WithFader, t, "jump-to-mouse", K::Bool, bool, true, mJumpToMouse);
    KYV_SLIDER_ROW(WithFader, t, "fader-with-text", K::Bool, bool, false, mWithText);
    KYV_SLIDER_ROW(WithFader, t, "enable-hit-test", K::Bool, bool, false, mEnableHitTest);
    KYV_SLIDER_ROW(WithFader, t, "fader-padding-width", K::Int, int, 0, mPaddingWidth);
    KYV_SLIDER_ROW(WithFader, t, "fader-padding-height", K::Int, int, 0, mPaddingHeight);
    KYV_SLIDER_ROW(WithFader, t, "fader-display-arrows", K::Bool, bool, false, mDisplayArrows);
    KYV_SLIDER_ROW(WithFader, t, "fader-display-arrows-hover-only", K::Bool, bool, false, mDisplayArrowsHoverOnly);
    KYV_SLIDER_ROW(WithFader, t, "fader-arrows-size", K::Double, float, -1.0f, mArrowsSize);
    KYV_SLIDER_ROW(WithFader, t, "fader-arrows-color", K::Colour, C, C(0xFFFFFFFFu), mArrowsColour);
    // The icon is a text, drawn with a glyph font, so another string can replace it. These bytes
    // also initialise mArrowNextIcon, and those of the next row mArrowPrevIcon; keep each pair
    // equal.
    KYV_SLIDER_ROW(WithFader, t, "fader-arrow-next-icon", K::String, std::string, std::string("\xEF\x81\xB7"),
                   mArrowNextIcon);
    KYV_SLIDER_ROW(WithFader, t, "fader-arrow-prev-icon", K::String, std::string, std::string("\xEF\x81\xB8"),
                   mArrowPrevIcon);
    KYV_SLIDER_ROW(WithFader, t, "fader-arrows-spacing", K::Double, float, 0.0f, mArrowsSpacing);
    KYV_SLIDER_ROW(WithFader, t, "fader-hit-box-expand", K::Double, float, 0.0f, mHitBoxExpand);
}

void WithAutoFoldFader::AddAttributes(AttributesTable& t)
{
    // Static functions do not chain by themselves, and this one hides the base version. Without
    // the call an auto-fold fader would know its three fold rows and none of the fader's. The base
    // rows cast to WithFader, which also works for this derived class.
    WithFader::AddAttributes(t);
    // The table covers the folded paddings; mUnfoldHeight and mUnfoldWidth get no row here.
    KYV_SLIDER_ROW(WithAutoFoldFader, t, "fader-padding-fold-height", K::Double, float, 0.0f, mFoldHeight);
    KYV_SLIDER_ROW(WithAutoFoldFader, t, "fader-padding-fold-width", K::Double, float, 0.0f, mFoldWidth);
    KYV_SLIDER_ROW(WithAutoFoldFader, t, "fold-animation-duration-ms", K::Unsigned, std::uint64_t, std::uint64_t{500},
                   mFoldDurationMs);
}

// -- Value features ------------------------------------------------------------------------------

void WithDiscretization::AddAttributes(AttributesTable& t)
{
    KYV_SLIDER_ROW(WithDiscretization, t, "steps", K::Int, int, -1, mSteps);
    KYV_SLIDER_ROW(WithDiscretization, t, "apply-discretization-only-on", K::Int, int, 0, mApplyOnlyOn).mParser =
        kModifierParser;
}

void WithCustomResetValue::AddAttributes(AttributesTable& t)
{
    // Sets the value alone: mCustomResetEnabled starts true and has no row here.
    KYV_SLIDER_ROW(WithCustomResetValue, t, "custom-reset-value", K::Double, float, 0.5f, mCustomResetValue);
}

void WithParamConstrainer::AddAttributes(AttributesTable& t)
{
    // The margins are the attributes of this feature. The bounds, which start at 1 and 0, and the
    // indexes of their parameters stay out of the table.
    KYV_SLIDER_STORE_ROW(WithParamConstrainer, t, "constrain-upper-margin", K::Double, float, 0.0f, mUpperMargin);
    KYV_SLIDER_STORE_ROW(WithParamConstrainer, t, "constrain-lower-margin", K::Double, float, 0.0f, mLowerMargin);
}

void WithMappedSensitivity::AddAttributes(AttributesTable& t)
{
    KYV_SLIDER_STORE_ROW(WithMappedSensitivity, t, "bipolar-sensitivity", K::Bool, bool, false, mBipolarSensitivity);
}

// -- Parameters of their own ---------------------------------------------------------------------

void WithSecondaryParam::AddAttributes(AttributesTable& t)
{
    KYV_SLIDER_ROW(WithSecondaryParam, t, "show-both-params", K::Bool, bool, false, mShowBothParams);
    KYV_SLIDER_ROW(WithSecondaryParam, t, "secondary-color", K::Colour, C, C(0xFFFFFFFFu), mSecondaryColour);
    KYV_SLIDER_ROW(WithSecondaryParam, t, "hide-secondary-tooltip", K::Bool, bool, false, mHideSecondaryTooltip);
}

void WithSwitch::AddAttributes(AttributesTable& t)
{
    AddNamedImageRow<WithSwitch>(t, "switch-img",
                                 [](WithSwitch& ioSwitch, const std::string& inName, const std::string& inText) {
                                     // Leaves out the third argument, so LoadSwitchImage treats
                                     // inText as the text that was written and uses it in its
                                     // error.
                                     ioSwitch.LoadSwitchImage(inName, inText);
                                 });
    KYV_SLIDER_ROW(WithSwitch, t, "switch-sensitivity", K::Double, float, 0.0f, mSwitchSensitivity);
    KYV_SLIDER_ROW(WithSwitch, t, "switch-on-min", K::Bool, bool, true, mSwitchOnMin);
    // Given through the table the state is a boolean: on is 1 or 0.
    AttributeAccessor& state = KYV_SLIDER_ROW(WithSwitch, t, "switch-on-state", K::Double, float, 1.0f, mOnState);
    // Replaces the setter alone; the row stays of kind Double with default 1. This happens before
    // the next row is added, so the reference need not survive another insertion.
    state.mSetter = [](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        auto& feature = dynamic_cast<WithSwitch&>(ioHolder);
        feature.mOnState = static_cast<bool>(inValue) ? 1.0f : 0.0f;
        // The off state is derived so that the two always differ: true gives on 1 and off 0, false
        // gives on 0 and off 1. Writing mOnState without this line could leave both states equal,
        // and the switch could no longer be told on from off.
        feature.mOffState = feature.mOnState != 1.0f ? 1.0f : 0.0f;
    };
    KYV_SLIDER_ROW(WithSwitch, t, "tooltip-on", K::String, std::string, std::string(), mTooltipOn);
    KYV_SLIDER_ROW(WithSwitch, t, "tooltip-off", K::String, std::string, std::string(), mTooltipOff);
}

void WithHighlightedRegion::AddAttributes(AttributesTable& t)
{
    KYV_SLIDER_STORE_ROW(WithHighlightedRegion, t, "highlight-color", K::Colour, C, C(0xFFFFFF00u), mHighlightColour);
    KYV_SLIDER_STORE_ROW(WithHighlightedRegion, t, "highlight-edit-range", K::Bool, bool, true, mEditRange);
    KYV_SLIDER_STORE_ROW(WithHighlightedRegion, t, "highlight-display-extremities", K::Bool, bool, true,
                         mDisplayExtremities);
}

// -- Display features ----------------------------------------------------------------------------

void WithFeedback::AddAttributes(AttributesTable& t)
{
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-hide-main-param", K::Bool, bool, false, mHideMainParam);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-color", K::Colour, C, C(0xFFFF0000u), mFeedbackColour);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-reverse", K::Bool, bool, false, mFeedbackReverse);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-display-span", K::Bool, bool, false, mDisplaySpan);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-history-size", K::Unsigned, std::uint64_t, std::uint64_t{0},
                   mHistorySize);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-smooth-window", K::Unsigned, std::uint64_t, std::uint64_t{0},
                   mSmoothWindow);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-data-type", K::Int, int, 0, mDataType).mParser =
        [](const std::string& inText, const std::string& inOwner) {
            // As with the fader's shape, the parser's text and owner change places for
            // ParseDataType.
            return AttributeValue(WithFeedback::ParseDataType(inOwner, inText));
        };
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-data-offset", K::Unsigned, std::uint64_t, std::uint64_t{0}, mDataOffset);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-data-size", K::Unsigned, std::uint64_t, std::uint64_t{0}, mDataSize);
    KYV_SLIDER_ROW(WithFeedback, t, "feedback-over-modulation", K::Bool, bool, false, mOverModulation);
    KYV_SLIDER_ROW(WithFeedback, t, "use-assign-param-as-data", K::Bool, bool, false, mUseAssignParamAsData);
    KYV_SLIDER_ROW(WithFeedback, t, "hide-slider-if-not-assigned", K::Bool, bool, false, mHideSliderIfNotAssigned);
}

void WithModulationDisplay::AddAttributes(AttributesTable& t)
{
    // Adds the feedback rows first, since the modulation display is itself a feedback feature and
    // its own function hides the inherited one.
    WithFeedback::AddAttributes(t);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-color", K::Colour, C, C(0xFFE88723u), mModColour);
    // Shares its default grey with mod-no-amount-color, yet they are separate rows, so a view can
    // restyle one without the other.
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-inactive-color", K::Colour, C, C(0xFFA0A0A0u), mInactiveColour);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-no-amount-color", K::Colour, C, C(0xFFA0A0A0u), mNoAmountColour);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-hover-color", K::Colour, C, kUnset, mModHoverColour);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-amount-click", K::Int, int, 0, mAmountClick).mParser =
        kModifierParser;
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-base-click", K::Int, int, 1, mBaseClick).mParser = kModifierParser;
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-reverse", K::Bool, bool, false, mModReverse);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-range-multiplier", K::Double, float, 1.0f, mRangeMultiplier);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-dead-zone", K::Double, float, 0.075f, mDeadZone);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "show-empty-amount", K::Bool, bool, false, mShowEmptyAmount);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "use-dest-index-as-feedback-offset", K::Bool, bool, false,
                   mDestIndexAsFeedbackOffset);
    KYV_SLIDER_ROW(WithModulationDisplay, t, "mod-assign-always-on", K::Bool, bool, false, mAssignAlwaysOn);
}

void WithHideOnDefaultValue::AddAttributes(AttributesTable& t)
{
    // The spelling with a double d is the name that views have to write; correcting it here would
    // stop existing attributes from matching.
    KYV_SLIDER_ROW(WithHideOnDefaultValue, t, "hidding-color", K::Colour, C, C(0xFF555555u), mHiddingColour);
}

void WithVaryingColor::AddAttributes(AttributesTable& t)
{
    // The two alphas and the origin are attributes, while mMaxAlphaDistance, which starts at 1, is
    // not set from the table.
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "min-alpha", K::Double, float, 0.5f, mMinAlpha);
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "max-alpha", K::Double, float, 1.0f, mMaxAlpha);
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "alpha-origin", K::Double, float, 0.5f, mAlphaOrigin);
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "positive-color", K::Colour, C, kUnset, mPositiveColour);
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "neutral-color", K::Colour, C, kUnset, mNeutralColour);
    KYV_SLIDER_STORE_ROW(WithVaryingColor, t, "negative-color", K::Colour, C, kUnset, mNegativeColour);
}

void WithGhost::AddAttributes(AttributesTable& t)
{
    // White at alpha 0x3F, which is 63 of 255 or about a quarter opaque, so what lies beneath
    // shows through.
    KYV_SLIDER_ROW(WithGhost, t, "ghost-color", K::Colour, C, C(0x3FFFFFFFu), mGhostColour);
}

void WithAutoFade::AddAttributes(AttributesTable& t)
{
    // These three times are in milliseconds, whereas SliderClockNowNs counts nanoseconds: the
    // default 100 corresponds to 100,000,000 on that clock, so the units must be converted before
    // they are compared.
    KYV_SLIDER_ROW(WithAutoFade, t, "fade-in-time-ms", K::Unsigned, unsigned, 100u, mFadeInMs);
    KYV_SLIDER_ROW(WithAutoFade, t, "idle-time-ms", K::Unsigned, unsigned, 100u, mIdleMs);
    KYV_SLIDER_ROW(WithAutoFade, t, "fade-out-time-ms", K::Unsigned, unsigned, 100u, mFadeOutMs);
    KYV_SLIDER_ROW(WithAutoFade, t, "hide-when-transparent", K::Bool, bool, false, mHideWhenTransparent);
}

} // namespace Vorlake::JuceVorlakeLib
