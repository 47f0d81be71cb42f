// The feature mix-ins of composed sliders: their state, the attribute rows
// they add to a composed slider's table, and the hooks through which the
// composer asks them. The hooks are plain members defined in the features'
// own sources, so the composer units see only their declarations.
#pragma once

#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/CallbackAdapters.h"
#include "widgets/sliders/ISlider.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The position of a title in the node's parameter list, -1 when absent.
int FindParamTitle(const DeclarativeUI::ParametersAttributes& inRecord, std::string_view inTitle);

#define KYV_FEATURE_SET_ATTRIBUTES                                                                                     \
    void SetAttributes(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,             \
                       const DeclarativeUI::ParametersAttributes& inRecord)

// The two set-up hooks of a feature that adds rows to the slider's table.
#define KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES                                                                            \
    static void AddAttributes(DeclarativeUI::AttributesTable& ioTable);                                                \
    KYV_FEATURE_SET_ATTRIBUTES

class WithNoFeature : public SliderFeature
{
};

class WithFader : public SliderFeature
{
public:
    // Fetches the arrows' glyph font.
    WithFader();
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    bool HitTest(int inX, int inY);
    float GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);
    juce::Point<int> GetTooltipPosition() const override;
    static int ParseShape(const std::string& inName, const std::string& inText);

    std::string mFaderImage;
    // The fader-image the attributes gave: the state images need it, an
    // image set later through the slot does not stand in for it.
    std::string mReadFaderImage;
    std::string mFaderImageHover;
    std::string mFaderImageDisabled;
    float mFaderSize = 0.0f;
    float mExternalSize = 0.0f;
    int mShape = 0;
    float mHoverSizeRatio = 1.0f;
    // Transparent black: not set.
    juce::Colour mColour{0x00000000u};
    juce::Colour mBorderColour{0x00000000u};
    juce::Colour mHoverBorderColour{0x00000000u};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mBorderThickness = 0.0f;
    float mHoverBorderThickness = 0.0f;
    float mCornersSize = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
    bool mEnableHitTest = false;
    int mPaddingWidth = 0;
    int mPaddingHeight = 0;
    bool mDisplayArrows = false;
    bool mDisplayArrowsHoverOnly = false;
    float mArrowsSize = 15.0f;
    juce::Colour mArrowsColour{0xFFFFFFFFu};
    std::string mArrowNextIcon = "\xEF\x81\xB7";
    std::string mArrowPrevIcon = "\xEF\x81\xB8";
    float mArrowsSpacing = 0.0f;
    float mHitBoxExpand = 0.0f;
    juce::Colour mHoverColour{0x00000000u};
    bool mWithStaticText = false;
    juce::Colour mShadowColour{0xFF000000u};
    float mShadowSize = 0.0f;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    bool mForceDragReleasePos = false;
    int mSavedDragReleasePos = 0;
    bool mTooltipTracking = false;
    juce::Font mArrowsFont;

protected:
    void LoadFaderImage(const std::string& inName, const std::string& inText);
    void LoadStateImage(const std::string& inName, const char* inAttribute, const std::string& inText);
    // The handle's painting parts, with the height ratio k and render scale s.
    void DrawImage(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inMarker,
                   bool inDisabledOverlay);
    void DrawShape(juce::Graphics& ioGraphics, juce::Rectangle<float> inMarker, juce::Colour inFill);
    void DrawArrows(juce::Graphics& ioGraphics, juce::Rectangle<float> inMarker);
    float HeightRatio() const;
    float DrawnSize() const;
    // The handle's fill: the hover colour, when set, while the hover look
    // shows (the pointer, keyboard navigation or a hover slot) and the view
    // itself is not hovered; else the fader colour.
    juce::Colour FillColour() const;
};

// The rows are the fader's: neither random fader adds rows of its own.
class WithFaderRandom : public WithFader
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;
    void UpdateViewFromModel(int inParamId);
    void Paint(juce::Graphics& ioGraphics);
    // The main value in view orientation and the random draw around it.
    float MainValue();
    float Draw(float inMain);

    int mRandAmountIndex = -1;
    int mDeviationIndex = -1;
    int mRandLockIndex = -1;
    float mRandomAmount = 0.0f;
    float mDeviation = 0.0f;
    bool mRandomLock = false;
    bool mTriangleRandom = false;
    bool mShowRandomBackground = true;
    bool mScaledRandAmount = true;
    juce::Colour mRandColour{0x00000000u};
    juce::Colour mRandFaderColour{0x00000000u};
};

class WithFaderRandomAndTooltip : public WithFaderRandom
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;

    void Paint(juce::Graphics& ioGraphics);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    bool mIsOctave = false;
    bool mOff = false;
    std::vector<juce::Colour> mDiscreteColours;
    juce::Colour mOffColour{DeclarativeUI::SmartComponent::kUnsetColour};

private:
    float Generated(float inMain);
    juce::Colour HandleColour(float inValue);
};

class WithAutoFoldFader : public WithFader
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    WithAutoFoldFader() = default;
    WithAutoFoldFader(const WithAutoFoldFader&) = delete;
    WithAutoFoldFader& operator=(const WithAutoFoldFader&) = delete;
    ~WithAutoFoldFader();

    // One step of the fold animation, as its timer runs it.
    void StepFold();
    void Fold(bool inFold);

    // Registered on the slider and its children: entering unfolds, leaving
    // folds.
    MouseListener mMouseListener;
    Timer mAnimationTimer;
    std::int64_t mAnimationStart = 0;
    // The paddings while folded and the length of the animation; the next
    // fold or unfold uses what the table last wrote.
    float mFoldHeight = 0.0f;
    float mFoldWidth = 0.0f;
    float mUnfoldHeight = 0.0f;
    float mUnfoldWidth = 0.0f;
    float mTargetHeight = 0.0f;
    float mTargetWidth = 0.0f;
    float mStartHeight = 0.0f;
    float mStartWidth = 0.0f;
    std::uint64_t mFoldDurationMs = 500;

private:
    // The slider the listener is on, kept to take it off again: the feature
    // is destroyed before the slider's view, which would otherwise keep the
    // freed listener and call it on the next mouse event of its teardown.
    juce::Component* mListenedSlider = nullptr;
};

class WithMagnetism : public SliderFeature
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;
    SliderNewValue ComputeNewValue(float inValue, float inDelta, int inParamId);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);
    bool OnMouseWheel(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel, int& ioParamId);
    void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries);

    struct MagnetZone
    {
        float mFrom = 0.0f;
        float mTo = 0.0f;
        float mValueFrom = 0.0f;
        float mValueTo = 0.0f;
        bool mSkipAtDragStart = false;
        std::string mTooltip;
    };
    struct MagnetValue
    {
        float mNormValue = 0.0f;
        float mDeadZoneSize = 0.1f;
        std::string mTooltip;
        bool mUseTooltipAfter = false;
    };
    // The zone that holds a value, else the nearest one; null without zones.
    const MagnetZone* FindZoneByValue(float inValue) const;
    // Zones generated from a sorted list of magnets.
    static std::vector<MagnetZone> ZonesFromMagnets(std::vector<MagnetValue> ioMagnets);

    std::vector<MagnetZone> mZones;
    bool mPressedWithoutMoving = false;
    bool mFirstMove = false;
    float mValueAtMouseDown = -1.0f;
};

class WithFeedback : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    void SetShown(bool inShown);
    static int ParseDataType(const std::string& inName, const std::string& inText);

    bool mFeedbackReverse = false;
    bool mHideMainParam = false;
    std::uint32_t mSmoothWindow = 0;
    bool mOverModulation = false;
    int mDataType = 0;
    std::uint64_t mDataOffset = 0;
    std::uint64_t mReadOffset = 0;
    std::uint64_t mDataSize = 0;
    std::uint64_t mHistorySize = 0;
    juce::Colour mFeedbackColour{0xFFFF0000u};
    bool mHideSliderIfNotAssigned = false;
    bool mShown = true;
    bool mDisplaySpan = false;
    bool mSmoothSpan = false;
    int mFeedbackIndex = -1;
    int mAssignedIndex = -1;
    SliderValueRange mRange{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> mHistory;
    bool mUseAssignParamAsData = false;
    std::uint64_t mAssignByteIndex = 0;

private:
    // The samples of the feedback parameter's current block; empty without one.
    std::vector<float> ReadSamples();
    void DrawSingle(juce::Graphics& ioGraphics, float inValue, int inParamId);
};

// The destination side of modulation editing.
class ModulationManagerDest
{
public:
    virtual void SetDestinationIndex(std::uint64_t inIndex) = 0;
    virtual int GetAmountParamIndex() const = 0;
    virtual int GetActivatedParamIndex() const = 0;
    virtual int GetAssignedParamIndex() const = 0;
    virtual void SetModulationMode(bool inActive) = 0;
    virtual float GetNeutralAmount() const = 0;

protected:
    ~ModulationManagerDest() = default;
};

class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries);
    SliderNewValue ComputeNewValue(float inValue, float inDelta, int inParamId);
    float GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    void SetDestinationIndex(std::uint64_t inIndex) override;
    int GetAmountParamIndex() const override { return mAmountIndex; }
    int GetActivatedParamIndex() const override { return mActivatedIndex; }
    int GetAssignedParamIndex() const override { return mAssignedIndex; }
    void SetModulationMode(bool inActive) override;
    float GetNeutralAmount() const override { return 0.5f; }
    void SetAmountBipolar(bool inBipolar);
    // Where the amount span starts (the main value in view orientation) and
    // how the signed amount becomes the drawn span: a derived feature can move
    // or scale the span without redoing the painting.
    virtual float GetCurrentValue();
    virtual float ScaleAmount(float inAmount) { return inAmount; }

    juce::Colour mModColour{0xFFE88723u};
    juce::Colour mInactiveColour{0xFFA0A0A0u};
    juce::Colour mNoAmountColour{0xFFA0A0A0u};
    juce::Colour mModHoverColour{DeclarativeUI::SmartComponent::kUnsetColour};
    int mAmountClick = 0;
    int mBaseClick = 1;
    bool mModReverse = false;
    bool mShowEmptyAmount = false;
    bool mDestIndexAsFeedbackOffset = false;
    float mRangeMultiplier = 1.0f;
    float mDeadZone = 0.075f;
    bool mAssignAlwaysOn = false;
    int mAmountIndex = 0;
    int mActivatedIndex = 0;
    bool mActive = false;
    bool mBipolarAmount = false;
    float mLastAmount = 0.5f;
    bool mLastActivated = false;
    bool mShowWhenAssigning = false;
    DeclarativeUI::SignalOf<void(int)> mHasModulationSignal;

private:
    // The amount a in view orientation and the signed amount A in -1..1.
    float Amount();
    float SignedAmount();
    bool IsActivated();
    int AmountId() const;
};

class WithDiscretization : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    SliderNewValue ComputeNewValue(float inValue, float inDelta, int inParamId);

    int mSteps = -1;
    int mApplyOnlyOn = 0;
};

// Widgets that show a highlighted region.
class Highlightable
{
public:
    virtual int GetHighlightParamId() const = 0;
    // Creates a region at the main value when there is none.
    virtual void AddDefaultHighlight() = 0;
    virtual void RemoveHighlight() = 0;

protected:
    ~Highlightable() = default;
};

class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);
    int GetHighlightParamId() const override;
    void AddDefaultHighlight() override;
    void RemoveHighlight() override;

    juce::Colour mHighlightColour{0xFFFFFF00u};
    bool mEditRange = true;
    bool mDisplayExtremities = true;
    bool mHighlighted = false;
    int mRegionIndex = -1;
    int mOnIndex = -1;
    int mEditIndex = -1;
    int mHoverIndex = -1;
    float mRegionMin = -1.0f;
    float mRegionMax = -1.0f;
    bool mEditingMin = false;
    bool mHasHighlight = false;
    DeclarativeUI::SignalOf<void(int)> mHasHighlightSignal;

private:
    std::pair<float, float> ReadRegion();
    void SetRegion(float inMin, float inMax);
    bool IsSet(int inIndex, bool inNonZero);
    bool IsShown();
    bool IsEditable();
    void UpdateHasHighlight();
};

class WithSecondaryParam : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries);
    float GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    juce::Colour mSecondaryColour{0xFFFFFFFFu};
    bool mShowBothParams = false;
    bool mHideSecondaryTooltip = false;
    int mSecondaryIndex = 0;
    bool mSecondaryDragged = false;
    float mLastSecondaryValue = -1.0f;
};

class WithSwitch : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries);
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);
    // Closes the switch parameter's gesture a press opened, if still open.
    void EndGesture();

    // Loads the image drawn while the switch is on; a text that names no image
    // throws and keeps the current one.
    // inWritten: the attribute's text before expansion, for the error; empty
    // when it is inText itself.
    void LoadSwitchImage(const std::string& inName, const std::string& inText, const std::string& inWritten = {});

    std::string mSwitchImage;
    float mSwitchSensitivity = 0.0f;
    bool mSwitchOnMin = true;
    float mOnState = 1.0f;
    float mOffState = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    int mSwitchIndex = -1;
    bool mSwitchOn = false;
    float mLastPosition = 0.0f;
    bool mGestureOpen = false;

private:
    void Turn(bool inOn, float inAxisPosition);
    int SwitchId() const;
};

class WithCustomResetValue : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    float mCustomResetValue = 0.5f;
    bool mCustomResetEnabled = true;
};

class WithParamConstrainer : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    SliderNewValue ComputeNewValue(float inValue, float inDelta, int inParamId);
    void UpdateViewFromModel(int inParamId);

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int mUpperIndex = -1;
    int mLowerIndex = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;
};

class WithHideOnDefaultValue : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    void UpdateViewFromModel(int inParamId);
    // A press and a keyboard focus inside the slider lift the cover: both
    // repaint when they start and end. The mouse hook never takes the event.
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);
    void OnFocusChange();
    void RepaintCover();

    juce::Colour mHiddingColour{0xFF555555u};
    bool mHideComponentMode = false;
};

class WithVaryingColor : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void UpdateViewFromModel(int inParamId);

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mMaxAlphaDistance = 1.0f;
    juce::Colour mPositiveColour{DeclarativeUI::SmartComponent::kUnsetColour};
    juce::Colour mNeutralColour{DeclarativeUI::SmartComponent::kUnsetColour};
    juce::Colour mNegativeColour{DeclarativeUI::SmartComponent::kUnsetColour};
};

class WithGhost : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void Paint(juce::Graphics& ioGraphics);
    // The slider has stored a new ghost value: the whole slider repaints.
    void OnGhostValue(int inParamId, float inValue);

    juce::Colour mGhostColour{0x3FFFFFFFu};
};

class WithMappedSensitivity : public SliderFeature
{
public:
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    float GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId);

    bool mBipolarSensitivity = false;
    PotardMapper mSensitivityMapping;
};

// The steady clock of the slider animations, in nanoseconds; tests install
// their own to step time instead of sleeping (an empty function restores the
// system clock).
std::int64_t SliderClockNowNs();
void SetSliderClock(std::function<std::int64_t()> inClock);

class WithAutoFade : public SliderFeature
{
public:
    class FadeTimer;
    KYV_FEATURE_ROWS_AND_SET_ATTRIBUTES;
    void UpdateViewFromModel(int inParamId);
    // One tick of the fade timer, as the toolkit would call it.
    void TickFade();
    bool IsFadeRunning() const;

    std::uint32_t mFadeInMs = 100;
    std::uint32_t mIdleMs = 100;
    std::uint32_t mFadeOutMs = 100;
    bool mHideWhenTransparent = false;
    int mLastParamId = -1;
    float mLastValue = std::numeric_limits<float>::infinity();
    std::shared_ptr<FadeTimer> mFadeTimer;
};

class WithNotifyOnMouseUp : public SliderFeature
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    int mSecondaryIndex = 0;
};

class WithMouseDownParam : public SliderFeature
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId);

    int mMouseDownIndex = 0;
};

class WithParamSum : public SliderFeature
{
public:
    KYV_FEATURE_SET_ATTRIBUTES;
    void UpdateViewFromModel(int inParamId);

    int mBaseIndex = -1;
    int mOffsetIndex = -1;
    int mResultIndex = 0;
    int mOffsetType = 2;
    bool mMappedValues = false;
    bool mWritingResult = false;
    bool mWritingOffset = false;
};

} // namespace Vorlake::JuceVorlakeLib
