// Values fed back from the engine over the slider's own: a second parameter's
// value, or a history of samples the engine writes into a data block (drawn
// as the recent range and a smoothed value). The modulation display derives
// from it and, while a modulation source is selected, shows and edits the
// amount of that source on this destination.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/features/FeatureSupport.h"

#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
const juce::Colour kNoOverlay(SmartComponent::kUnsetColour);

// Compared exactly: UpdateViewFromModel skips the repaint when nothing changed, and even a small
// difference has to be drawn.
bool SameRange(const SliderValueRange& inA, const SliderValueRange& inB)
{
    return inA.mFrom == inB.mFrom && inA.mTo == inB.mTo && inA.mValue == inB.mValue &&
           inA.mFromOpacity == inB.mFromOpacity && inA.mToOpacity == inB.mToOpacity;
}
} // namespace

// -- Feedback ------------------------------------------------------------------------------------

int WithFeedback::ParseDataType(const std::string& inName, const std::string& inText)
{
    // The numbers are the codes that the size check in SetAttributes and ReadSamples test: 0 for
    // four-byte floats, 1 for single bytes.
    if (inText == "float")
        return 0;
    if (inText == "byte")
        return 1;
    KYV_THROW(inName, ": feedback-data-type unknown: ", inText);
}

// Reads the attributes, checks the data window against the parameter's block and fills in sizes
// left at 0. The order matters: the defaults are computed from an offset that has passed the
// check.
void WithFeedback::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                 const ParametersAttributes& inRecord)
{
    ISlider& slider = GetSlider();
    const SliderReading::Reader r(inNode, ioShared);
    mFeedbackColour = r.Colour("feedback-color", mFeedbackColour);
    mOverModulation = r.Bool("feedback-over-modulation", mOverModulation);
    mFeedbackReverse = r.Bool("feedback-reverse", mFeedbackReverse);
    mHideMainParam = r.Bool("feedback-hide-main-param", mHideMainParam);
    mDisplaySpan = r.Bool("feedback-display-span", mDisplaySpan);
    mSmoothSpan = r.Bool("feedback-smooth-span", mSmoothSpan);
    mFeedbackIndex = FindParamTitle(inRecord, "feedback");
    mAssignedIndex = FindParamTitle(inRecord, "assigned");
    // Read as the unsigned numbers they are: a value with no such form is
    // refused with the reader's message instead of converted at random.
    mSmoothWindow = XMLUtils::GetAttributeWithMax<std::uint32_t>("feedback-smooth-window", r.mNode, r.mStyle,
                                                                 mSmoothWindow, ioShared.mDoubleConstants);
    mDataType = ParseDataType(inName, r.Text("feedback-data-type", std::string("float")));
    const auto unsignedValue = [&](const char* inAttribute) {
        return XMLUtils::GetAttributeWithMax<std::uint64_t>(inAttribute, r.mNode, r.mStyle, std::uint64_t{0},
                                                            ioShared.mDoubleConstants);
    };
    mDataOffset = unsignedValue("feedback-data-offset");
    // mReadOffset is the offset in use. It starts at the configured one, and SetDestinationIndex
    // may move it by whole windows.
    mReadOffset = mDataOffset;
    mDataSize = unsignedValue("feedback-data-size");
    mUseAssignParamAsData = r.Bool("use-assign-param-as-data", mUseAssignParamAsData);
    mHideSliderIfNotAssigned = r.Bool("hide-slider-if-not-assigned", mHideSliderIfNotAssigned);
    // A size of 0 passes this test and stands for the rest of the block, filled in below.
    if (mDataType == 0 && mDataSize % 4 != 0)
        KYV_THROW(inName, ": feedback-data-size must be a multiple of 4 for float data-type. Got ", mDataSize,
                  " bytes.");
    // 0 selects the single-value display; any other number turns on the history and is the count
    // of samples it may hold.
    mHistorySize = unsignedValue("feedback-history-size");
    if (mFeedbackIndex >= 0 && slider.HasController())
        if (IDataParameterController* data = FeatureSupport::DataOf(slider, slider.GetParamIdFromIdx(mFeedbackIndex)))
        {
            const std::uint64_t size = data->GetDataSize();
            // Each term on its own as well: a sum that wraps past 2^64 would pass.
            if (mDataOffset + mDataSize > size || mDataOffset > size || mDataSize > size)
                KYV_THROW(inName, ": bad data size. Param has size ", size, ", feedback-data-offset is ", mDataOffset,
                          ", feedback-data-size is ", mDataSize, "(total: ", mDataOffset + mDataSize, ").");
            // The check above has ruled out an offset beyond the block, so the unsigned
            // subtraction cannot wrap. A data parameter thus gets a history even without the
            // attribute: offset 16 in a block of 64 gives 48.
            if (mHistorySize == 0)
                mHistorySize = size - mDataOffset;
            if (mDataSize == 0)
                mDataSize = size - mDataOffset;
        }
    // -1 lies outside the 0..1 of real values and marks that nothing has been received yet; Paint
    // tests for exactly this number.
    mRange.mFrom = mRange.mTo = mRange.mValue = -1.0f;
    // This slot and the next do the same with opposite sense, so either kind of signal can be
    // connected. Both capture this and must not outlive the feature.
    slider.RegisterSlot<void(int)>("ShowHideFeedback", [this](int inShow) {
        SetShown(inShow > 0);
        GetSlider().repaint();
    });
    slider.RegisterSlot<void(int)>("HideShowFeedback", [this](int inHide) {
        SetShown(inHide < 1);
        GetSlider().repaint();
    });
    slider.RegisterSlot<void(const std::string&)>("SetFeedbackColor", [this](const std::string& inText) {
        const juce::Colour colour = FeatureSupport::ParseSlotColour(inText);
        if (colour == mFeedbackColour)
            return;
        mFeedbackColour = colour;
        GetSlider().repaint();
    });
}

// Switches the feedback on or off; a call that changes nothing has no effect. The display mode set
// here looks at the feedback alone, so WithModulationDisplay sets it again for its own mode.
void WithFeedback::SetShown(bool inShown)
{
    if (inShown == mShown)
        return;
    mShown = inShown;
    if (!inShown && mHistorySize != 0)
    {
        // Samples from before the pause must not be averaged with new ones. Until the next update
        // Paint finds -1 and reads the block directly.
        mHistory.clear();
        mRange.mFrom = mRange.mTo = mRange.mValue = -1.0f;
    }
    ISlider& slider = GetSlider();
    if (mHideMainParam)
        slider.mDisplayMode = inShown ? 2 : 0;
    slider.repaint();
}

// Returns the current window of the block as floats, or nothing when the parameter has no data.
// mFeedbackIndex has to be valid, which both callers check.
std::vector<float> WithFeedback::ReadSamples()
{
    ISlider& slider = GetSlider();
    IDataParameterController* data = FeatureSupport::DataOf(slider, slider.GetParamIdFromIdx(mFeedbackIndex));
    if (data == nullptr)
        return {};
    const std::vector<std::uint8_t> block = data->GetData();
    // Never past the block: an offset and size that do not fit read the whole block.
    std::uint64_t from = 0;
    std::uint64_t count = block.size();
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. With a block of 64 and a size of 16, offset 48 fits and offset 56 does not.
    // SetAttributes checked only the starting offset, and the block may have another size by now.
    if (mReadOffset <= block.size() && mDataSize <= block.size() - mReadOffset)
    {
        from = mReadOffset;
        count = mDataSize;
    }
    std::vector<float> samples;
    if (mDataType == 1)
        for (std::uint64_t i = 0; i < count; ++i)
            samples.push_back(static_cast<float>(block[from + i]) / 255.0f);
    else
        for (std::uint64_t i = 0; i + 4 <= count; i += 4)
        {
            float sample = 0.0f;
            // Copied bytewise because the offset need not be aligned for a float. The loop
            // condition leaves out an incomplete tail: 10 bytes give two samples.
            std::memcpy(&sample, block.data() + from + i, sizeof(float));
            samples.push_back(sample);
        }
    return samples;
}

// Handles the feedback and the assigned parameter in turn. The two tests are separate, so one
// parameter may fill both roles.
void WithFeedback::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const int fid = mFeedbackIndex >= 0 ? slider.GetParamIdFromIdx(mFeedbackIndex) : -1;
    if (fid >= 0 && inParamId == fid)
    {
        if (mHistorySize == 0)
        {
            float r = slider.GetViewValue(fid);
            if (mFeedbackReverse)
                r = 1.0f - r;
            if (r != mRange.mValue)
            {
                // The old and the new value limit the repaint to what changed; the stored value is
                // replaced afterwards, since the call needs both.
                slider.RepaintValueRange(mRange.mValue, r);
                mRange.mValue = r;
            }
        }
        else if (mShown)
        {
            // A data parameter delivers a whole window of samples per update, any other parameter
            // a single one.
            std::vector<float> fresh;
            if (FeatureSupport::DataOf(slider, fid) != nullptr)
                fresh = ReadSamples();
            else
                fresh.push_back(slider.GetViewValue(fid));
            // The history keeps the newest samples only, also when one block
            // brings more than it can hold.
            const std::size_t limit = static_cast<std::size_t>(mHistorySize);
            if (fresh.size() > limit)
                fresh.erase(fresh.begin(), fresh.end() - static_cast<std::ptrdiff_t>(limit));
            // Room is made before the insertion, so the history does not grow past the limit. With
            // a limit of 100, 90 stored and 30 fresh samples, the newest 70 stay and the oldest 20
            // go.
            const std::size_t keep = limit - fresh.size();
            if (mHistory.size() > keep)
                mHistory.erase(mHistory.begin(), mHistory.end() - static_cast<std::ptrdiff_t>(keep));
            mHistory.insert(mHistory.end(), fresh.begin(), fresh.end());
            const std::size_t c = mHistory.size();
            if (c > 0)
            {
                float lo = 1.0f;
                float hi = 0.0f;
                std::size_t iMin = 0;
                std::size_t iMax = 0;
                // Runs from the newest sample backwards with strict comparisons, so among equal
                // extremes the newest keeps its index and with it the stronger opacity.
                for (std::size_t i = c - 1; i >= 1; --i)
                {
                    if (mHistory[i] < lo)
                    {
                        lo = mHistory[i];
                        iMin = i;
                    }
                    if (mHistory[i] > hi)
                    {
                        hi = mHistory[i];
                        iMax = i;
                    }
                }
                const auto window = static_cast<std::size_t>(mSmoothWindow);
                // The mean covers the newest samples of the window, or the whole history when the
                // window is 0 or longer than what is stored. n is at least 1 here, as c is above
                // 0.
                const std::size_t n = window != 0 && c >= window ? window : c;
                const float mean =
                    std::accumulate(mHistory.end() - static_cast<std::ptrdiff_t>(n), mHistory.end(), 0.0f) /
                    static_cast<float>(n);
                const auto h = static_cast<float>(mHistorySize);
                // Both opacities follow the age of their extreme: the newest sample gets 1 and
                // older ones less. With a history size of 100 and 40 samples stored, index 39
                // gives 1.0 and index 9 gives 0.7.
                SliderValueRange range{lo, hi, mean, (static_cast<float>(iMin) + h - static_cast<float>(c) + 1.0f) / h,
                                       (static_cast<float>(iMax) + h - static_cast<float>(c) + 1.0f) / h};
                if (mFeedbackReverse)
                {
                    // The ends are mirrored but not swapped, so each opacity stays with its own
                    // extreme: 0.2 and 0.6 become 0.8 and 0.4.
                    range.mFrom = 1.0f - range.mFrom;
                    range.mTo = 1.0f - range.mTo;
                    range.mValue = 1.0f - range.mValue;
                }
                if (!SameRange(range, mRange))
                {
                    // The old range goes along so that the area it covered is repainted too.
                    const SliderValueRange old = mRange;
                    mRange = range;
                    slider.RepaintValueWithRange(old, range);
                }
            }
        }
    }
    const int aid = mAssignedIndex >= 0 ? slider.GetParamIdFromIdx(mAssignedIndex) : -1;
    if (aid >= 0 && inParamId == aid)
    {
        bool assigned = false;
        if (mUseAssignParamAsData)
        {
            // A byte outside the block counts as not assigned.
            if (IDataParameterController* data = FeatureSupport::DataOf(slider, aid))
            {
                const std::vector<std::uint8_t> block = data->GetData();
                // The byte index comes from SetDestinationIndex, which does not check it; the size
                // test here keeps the read inside the block.
                assigned = mAssignByteIndex < block.size() && block[mAssignByteIndex] != 0;
            }
        }
        else
            assigned = slider.GetViewValue(aid) > 0.5f;
        SetShown(assigned);
        if (mHideSliderIfNotAssigned)
        {
            // The visibility is asked first, so the slider is opened or closed only on an actual
            // change.
            if (assigned && !slider.isVisible())
                slider.OpenComponent();
            else if (!assigned && slider.isVisible())
                slider.CloseComponent();
        }
    }
}

// A span is given as origin and signed length: on a bipolar slider 0.3 is drawn from 0.5 with
// length -0.2.
void WithFeedback::DrawSingle(juce::Graphics& ioGraphics, float inValue, int inParamId)
{
    ISlider& slider = GetSlider();
    const float e = slider.IsBipolar() ? 0.5f : 0.0f;
    if (mDisplaySpan)
        slider.DrawSpan(ioGraphics, e, inValue - e, mFeedbackColour, kNoOverlay, false);
    else
        slider.DrawValueMarker(ioGraphics, inValue, mFeedbackColour, kNoOverlay, inParamId);
}

// Draws the cached range if there is one, else the newest sample in the block, else, without a
// history, the parameter's present value.
void WithFeedback::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (mFeedbackIndex < 0 || !mShown || !slider.HasController())
        return;
    const int fid = slider.GetParamIdFromIdx(mFeedbackIndex);
    if (fid < 0)
        return;
    if (!slider.isEnabled())
    {
        // A disabled slider draws its own shown value in the feedback's style, not the value fed
        // back.
        DrawSingle(ioGraphics, slider.GetViewValue(slider.GetShownParamId()), fid);
        return;
    }
    const float e = slider.IsBipolar() ? 0.5f : 0.0f;
    if (mHistorySize != 0 && mRange.mValue != -1.0f)
    {
        if (!mDisplaySpan)
            slider.DrawValueWithRange(ioGraphics, mRange, mFeedbackColour, kNoOverlay, fid);
        else
        {
            // Drawn first and under the solid span: with a smoothed value of 0.4 and mTo at 0.7,
            // the range goes from the origin to 0.7 and the span then covers it up to 0.4.
            if (mSmoothSpan && mRange.mValue < mRange.mTo)
            {
                SliderValueRange range = mRange;
                range.mFrom = e;
                slider.DrawValueWithRange(ioGraphics, range, mFeedbackColour, kNoOverlay, fid);
            }
            slider.DrawSpan(ioGraphics, e, mRange.mValue - e, mFeedbackColour, kNoOverlay, false);
        }
        return;
    }
    if (mHistorySize != 0)
    {
        // Reading here does not add to the history; that happens in UpdateViewFromModel. A
        // parameter without data gives no samples, and nothing is drawn until its first update.
        const std::vector<float> samples = ReadSamples();
        if (samples.empty())
            return;
        DrawSingle(ioGraphics, mFeedbackReverse ? 1.0f - samples.back() : samples.back(), fid);
        return;
    }
    float x = slider.GetViewValue(fid);
    if (mFeedbackReverse)
        x = 1.0f - x;
    DrawSingle(ioGraphics, x, fid);
}

// -- Modulation display --------------------------------------------------------------------------

int WithModulationDisplay::AmountId() const
{
    // -1 stands for no amount parameter, and callers test for a negative id.
    return mAmountIndex >= 0 ? GetSlider().GetParamIdFromIdx(mAmountIndex) : -1;
}

// 0.5 is the middle of the amount's 0..1 and means no modulation, hence the fallback.
float WithModulationDisplay::Amount()
{
    const int id = AmountId();
    return id >= 0 ? GetSlider().GetViewValue(id) : 0.5f;
}

// Maps 0..1 to -1..1: 0.75 gives 0.5, or -0.5 when reversed.
float WithModulationDisplay::SignedAmount()
{
    return (2.0f * Amount() - 1.0f) * (mModReverse ? -1.0f : 1.0f);
}

// Without an activation parameter the modulation counts as switched on.
bool WithModulationDisplay::IsActivated()
{
    if (mActivatedIndex < 0)
        return true;
    const int id = GetSlider().GetParamIdFromIdx(mActivatedIndex);
    return id < 0 || GetSlider().GetViewValue(id) > 0.5f;
}

void WithModulationDisplay::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                          const ParametersAttributes& inRecord)
{
    // The base goes first: mHideSliderIfNotAssigned, tested further down, is read there.
    WithFeedback::SetAttributes(inNode, inName, ioShared, inRecord);
    ISlider& slider = GetSlider();
    const SliderReading::Reader r(inNode, ioShared);
    mModColour = r.Colour("mod-color", mModColour);
    mInactiveColour = r.Colour("mod-inactive-color", mInactiveColour);
    mNoAmountColour = r.Colour("mod-no-amount-color", mNoAmountColour);
    mModHoverColour = r.Colour("mod-hover-color", mModHoverColour);
    mAmountClick = ISlider::ReadMouseModifiers("mod-amount-click", r.mNode, r.mStyle, mAmountClick, ioShared);
    mBaseClick = ISlider::ReadMouseModifiers("mod-base-click", r.mNode, r.mStyle, mBaseClick, ioShared);
    mAmountIndex = FindParamTitle(inRecord, "mod-amount");
    if (mAmountIndex < 0)
        throw CException(MakeMessage("(", inName, ") : WithModulationDisplay requires a multiple-param with title \"",
                                     "mod-amount", "\" "),
                         "jucevorlakelib/src/widgets/sliders/features/WithModulationDisplay", __LINE__);
    mActivatedIndex = FindParamTitle(inRecord, "mod-activated");
    mModReverse = r.Bool("mod-reverse", mModReverse);
    mRangeMultiplier = r.Float("mod-range-multiplier", mRangeMultiplier);
    mDeadZone = r.Float("mod-dead-zone", mDeadZone);
    mShowEmptyAmount = r.Bool("show-empty-amount", mShowEmptyAmount);
    mDestIndexAsFeedbackOffset = r.Bool("use-dest-index-as-feedback-offset", mDestIndexAsFeedbackOffset);
    mAssignAlwaysOn = r.Bool("mod-assign-always-on", mAssignAlwaysOn);
    if (mHideSliderIfNotAssigned)
        mShowWhenAssigning = r.Bool("show-slider-when-assigning", mShowWhenAssigning);
    slider.RegisterSignal<void(int)>("HasModulation", &mHasModulationSignal);
    // One body serves both colour slots through a pointer to the member. The inner lambda holds
    // the pointer by value, because the outer call has ended when the slot runs.
    const auto colourSlot = [this](juce::Colour WithModulationDisplay::*inMember) {
        return [this, inMember](const std::string& inText) {
            const juce::Colour colour = FeatureSupport::ParseSlotColour(inText);
            if (colour == this->*inMember)
                return;
            this->*inMember = colour;
            // On a slider without controllers the amount has no value to read
            // (the read throws, out of the slot into the signal's sender).
            if (mActive && GetSlider().HasController() && Amount() != 0.5f)
                GetSlider().repaint();
        };
    };
    slider.RegisterSlot<void(const std::string&)>("SetModColor", colourSlot(&WithModulationDisplay::mModColour));
    slider.RegisterSlot<void(const std::string&)>("SetModHoverColor",
                                                  colourSlot(&WithModulationDisplay::mModHoverColour));
    slider.RegisterSlot<void()>("SetAmountUnipolar", [this] { SetAmountBipolar(false); });
    slider.RegisterSlot<void()>("SetAmountBipolar", [this] { SetAmountBipolar(true); });
    slider.RegisterSlot<void(int)>("SetAmountPolarity", [this](int inValue) { SetAmountBipolar(inValue != 0); });
    slider.RegisterSlot<void(int)>("ShowHideModulation", [this](int inValue) { SetModulationMode(inValue != 0); });
    // Stands last because it uses the flags read above and may send the signal registered above.
    SetModulationMode(mAssignAlwaysOn);
}

void WithModulationDisplay::SetAmountBipolar(bool inBipolar)
{
    if (inBipolar == mBipolarAmount)
        return;
    mBipolarAmount = inBipolar;
    // At an amount of 0.5 the span has no length, so a change of polarity would not show.
    if (mActive && GetSlider().HasController() && Amount() != 0.5f)
        GetSlider().repaint();
}

// Selects the destination whose window and assigned byte are read from now on. With offset 16 and
// size 4, index 3 reads from byte 28.
void WithModulationDisplay::SetDestinationIndex(std::uint64_t inIndex)
{
    if (mDestIndexAsFeedbackOffset)
    {
        mReadOffset = mDataOffset + inIndex * mDataSize;
        // The stored samples belong to the previous destination and must not enter the new one's
        // range or mean.
        mHistory.clear();
        mRange.mFrom = mRange.mTo = mRange.mValue = -1.0f;
        if (mShown)
            GetSlider().repaint();
    }
    mAssignByteIndex = inIndex;
}

void WithModulationDisplay::SetModulationMode(bool inActive)
{
    // With mAssignAlwaysOn the mode can be entered once and not left; the first call gets through
    // because mActive is still false.
    if ((mAssignAlwaysOn && mActive) || inActive == mActive)
        return;
    mActive = inActive;
    ISlider& slider = GetSlider();
    if (mShowWhenAssigning)
    {
        // Leaving the mode closes the slider only if no feedback is shown, since an assigned
        // slider has to stay open.
        if (inActive && !slider.isVisible())
            slider.OpenComponent();
        else if (!inActive && slider.isVisible() && !mShown)
            slider.CloseComponent();
    }
    const bool bound = slider.HasController();
    // Without a controller there is no amount to read, so the neutral 0.5 stands in and the signal
    // sends 0.
    const float a = bound ? Amount() : 0.5f;
    mHasModulationSignal(inActive && a != 0.5f ? 1 : 0);
    // The condition groups as active, or shown with the main parameter hidden; UpdateViewFromModel
    // repeats it.
    slider.mDisplayMode = inActive || (mShown && mHideMainParam) ? 2 : 0;
    const float origin = slider.IsBipolar() ? 0.5f : 0.0f;
    // With the value at its origin and a neutral amount the repaint is skipped.
    if (!bound || slider.GetShownValue() != origin || a != 0.5f)
        slider.repaint();
}

void WithModulationDisplay::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    if (mActive)
    {
        const float amount = SignedAmount();
        // Returns before the feedback too: in modulation mode an empty amount leaves this
        // feature's drawing blank unless "show-empty-amount" is set.
        if (amount == 0.0f && !mShowEmptyAmount)
            return;
        juce::Colour colour = amount != 0.0f ? mModColour : mNoAmountColour;
        // A deactivated modulation keeps its inactive colour even under the mouse; the hover
        // colour comes next and needs an alpha above 0.
        if (!IsActivated())
            colour = mInactiveColour;
        else if (mModHoverColour.getAlpha() != 0 && slider.IsHovered())
            colour = mModHoverColour;
        slider.DrawSpan(ioGraphics, GetCurrentValue(), ScaleAmount(amount * mRangeMultiplier), colour,
                        slider.GetAssignOverlayColour(AmountId()), mBipolarAmount);
        // While the mode is active the feedback is drawn over the amount only on request; outside
        // the mode it is always passed on to the base.
        if (!mOverModulation)
            return;
    }
    WithFeedback::Paint(ioGraphics);
}

float WithModulationDisplay::GetCurrentValue()
{
    ISlider& slider = GetSlider();
    return slider.GetViewValue(slider.GetMainParamId());
}

// Redirects the gesture to the amount by changing ioParamId. The result is false on every path, so
// it tells the caller nothing about the redirection.
bool WithModulationDisplay::OnMouseEvent(int /*inKind*/, const juce::MouseEvent& inEvent, int& ioParamId)
{
    if (!mActive || !GetSlider().HasController())
        return false;
    const int m = inEvent.mods.getRawFlags();
    // True when a flag the amount click needs is missing; extra flags do not matter.
    if ((mAmountClick & ~m) != 0)
        return false;
    const auto bits = [](int inFlags) { return __builtin_popcount(static_cast<unsigned>(inFlags)); };
    // If both clicks match, the one asking for more flags wins, and a tie goes to the base value.
    // If the amount needs one flag and the base that flag plus another, holding both edits the
    // base.
    if ((mBaseClick & ~m) == 0 && bits(mBaseClick) >= bits(mAmountClick))
        return false;
    ioParamId = AmountId();
    return false;
}

float WithModulationDisplay::GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    // The test for a negative id is needed because AmountId gives -1 for none, which would equal
    // an inParamId of -1.
    if (!mActive || inParamId != AmountId() || inParamId < 0)
        return ISlider::kNoSensitivity;
    if (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown())
        return mModReverse ? -ISlider::kNoSensitivity : ISlider::kNoSensitivity;
    const float s = 1.0f / 375.0f;
    // SignedAmount turns the sign in reverse mode, so the drag is turned as well and the drawn
    // span still follows the mouse.
    return mModReverse ? -s : s;
}

// Makes a drag of the amount stick at three points: the centre 0.5, and the amounts p0 and p1 at
// which value plus modulation reaches 0 and 1. restart is set once a drag has got past the dead
// zone or the value has changed sides.
SliderNewValue WithModulationDisplay::ComputeNewValue(float inValue, float inDelta, int inParamId)
{
    if (inParamId != AmountId() || inParamId < 0 || mDeadZone == 0.0f)
        return {};
    ISlider& slider = GetSlider();
    const float d = mDeadZone;
    const float x = inValue;
    const float g = slider.GetViewValue(slider.GetMainParamId());
    // The modulated end is g + 2f - 1. For g 0.4 it reaches 0 at p0 = 0.3 and 1 at p1 = 0.8.
    const float p0 = (1.0f - g) / 2.0f;
    const float p1 = 1.0f - g / 2.0f;
    float f = x + inDelta;
    bool restart = false;
    bool centre = false;
    if (x > 0.5f && f <= 0.5f)
    {
        // The dead zone is given back but not beyond the centre. With d 0.05, going from 0.52 to
        // 0.48 stops at 0.5, while going to 0.42 yields 0.47 and sets restart.
        f = std::min(f + d, 0.5f);
        restart = f < 0.49f;
        centre = true;
    }
    else if (x < 0.5f && f >= 0.5f)
    {
        f = std::max(f - d, 0.5f);
        restart = f > 0.51f;
        centre = true;
    }
    else if (x == 0.5f)
    {
        restart = std::fabs(inDelta) > 0.01f;
        centre = true;
    }
    // Near g 0 or 1, p0 or p1 almost falls on the centre (0.495 for g 0.01), so the centre's
    // result stands and the same spot is not handled twice.
    if (centre && (g < 0.02f || g > 0.98f))
        return {f, restart};
    // m and l are the old and proposed ends plus 1, so below 1 means under the range and above 2
    // over it.
    const float m = 2.0f * x + g;
    float l = 2.0f * f + g;
    bool lowBelow = l < 1.0f;
    bool highAbove = l > 2.0f;
    if (l < 1.0f && 1.0f <= m)
    {
        f = std::min(p0, f + d);
        // The margin of 0.02 here and below keeps a value resting on the stop on its old side, so
        // that rounding does not count as a crossing.
        lowBelow = 2.0f * f + g < 0.98f;
        highAbove = false;
    }
    else if (m < 1.0f && 1.0f <= l)
    {
        f = std::max(f - d, p0);
        lowBelow = 2.0f * f + g < 1.02f;
        highAbove = false;
    }
    else if (l > 2.0f && 2.0f >= m)
    {
        f = std::max(p1, f - d);
        highAbove = 2.0f * f + g > 2.02f;
        lowBelow = false;
    }
    else if (m > 2.0f && 2.0f >= l)
    {
        f = std::min(p1, f + d);
        highAbove = 2.0f * f + g > 1.98f;
        lowBelow = false;
    }
    if (lowBelow != (m < 1.0f) || highAbove != (m > 2.0f))
        restart = true;
    return {f, restart};
}

void WithModulationDisplay::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    ISlider& slider = GetSlider();
    const int id = AmountId();
    if (!mActive || id < 0 || !slider.HasController())
        return;
    std::string text = slider.GetParameterController(id).GetValueText();
    // The sign is changed in the text itself: "-12" becomes "12" and "12" becomes "-12", while "0"
    // gets no minus.
    if (mModReverse)
    {
        if (!text.empty() && text.front() == '-')
            text.erase(0, 1);
        else if (ParseDoubleLikeStrtod(text) > 0.0)
            text.insert(0, "-");
    }
    ParamTooltipInfo line = FeatureSupport::TooltipLine(id, slider.GetParameterController(id).GetTitle(), text);
    // The popup writes the amount in the colour the amount is drawn in.
    line.mColour = mModColour.getARGB();
    ioEntries.push_back(std::move(line));
}

void WithModulationDisplay::UpdateViewFromModel(int inParamId)
{
    // The base goes first, as it brings mShown up to date and may set the display mode or close
    // the slider; both are put right below.
    WithFeedback::UpdateViewFromModel(inParamId);
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    if (mAssignedIndex >= 0)
    {
        slider.mDisplayMode = mActive || (mShown && mHideMainParam) ? 2 : 0;
        if (mShowWhenAssigning)
        {
            if (!mActive)
                return;
            // The base may just have closed an unassigned slider, which has to stay open while a
            // source is being assigned.
            if (!mShown)
                slider.OpenComponent();
        }
    }
    if (!mActive)
        return;
    const int amountId = AmountId();
    // -2 differs from the -1 AmountId gives, so the two missing parameters are not taken for one
    // another.
    const int activatedId = mActivatedIndex >= 0 ? slider.GetParamIdFromIdx(mActivatedIndex) : -2;
    if (inParamId != amountId && inParamId != activatedId)
        return;
    const float a = Amount();
    const bool activated = IsActivated();
    if ((inParamId == amountId && a != mLastAmount) || (inParamId == activatedId && activated != mLastActivated))
        slider.repaint();
    mLastAmount = a;
    mLastActivated = activated;
    // Sent on each update of either parameter, changed or not; a deactivated modulation reports 0
    // whatever its amount.
    mHasModulationSignal(activated && a != 0.5f ? 1 : 0);
}

} // namespace Vorlake::JuceVorlakeLib
