/*
 * Shows parameter values in three ways: a lamp that latches when a level clips, a peak level as
 * decibel text, and a parameter's value as text. Model changes arrive in UpdateViewFromModel. The
 * two meter widgets first check there for the reset-mode parameter, which sets their timing, and
 * treat other ids as level changes. Their timers are used as one-shot countdowns: a level below
 * the clip threshold starts one if none is running, and the callback stops it before it refreshes
 * the view.
 */
#include "widgets/small/Readouts.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The bindings a readout node names: its parameter list, else its main parameter.
std::vector<int> NodeParamList(const ParametersAttributes& inRecord)
{
    if (!inRecord.mParamIds.empty())
        return inRecord.mParamIds;
    return {inRecord.mParamId};
}

// The id titled inTitle in the node's list; -1 without such a title. A title
// past the end of the ids throws std::out_of_range.
int TitledParam(const ParametersAttributes& inRecord, const char* inTitle)
{
    for (std::size_t i = 0; i < inRecord.mTitles.size(); ++i)
        if (inRecord.mTitles[i] == inTitle)
            return inRecord.mParamIds.at(i);
    return -1;
}
} // namespace

// -- Clip indicator ------------------------------------------------------------------------------

VuMeterClip::VuMeterClip(const std::string& inName, IViewControllerGenerator* inGenerator,
                         const std::vector<int>& inParamIds)
    : Button(inName, true), IViewControlled(inGenerator, inParamIds, this)
{
}

VuMeterClip::~VuMeterClip()
{
    // Stopped while the object is still whole, so that no callback reaches a partly destroyed one.
    stopTimer();
}

std::unique_ptr<SmartComponent> VuMeterClip::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    auto clip = std::make_unique<VuMeterClip>(inName, &ioBuilder, NodeParamList(record));
    clip->SetToggleAttributes(GetToggleAttribute(inNode, shared));
    // The roles are found by title, not by position. Without a "Reset Mode" title the id is -1,
    // which UpdateViewFromModel never matches, so no parameter changes the timing.
    clip->SetLevelParams(TitledParam(record, "Peak"), TitledParam(record, "Reset Mode"));
    const auto number = [&](const char* inAttribute) {
        return XMLUtils::GetAttributeWithMax<double>(inAttribute, &inNode, style, 0.0, shared.mDoubleConstants);
    };
    // Clamped to the range of int first, because converting a double outside it is undefined
    // behaviour.
    clip->SetResetTime(static_cast<int>(std::clamp(number("reset-time"), -2147483648.0, 2147483647.0)));
    clip->SetGlowMargins(static_cast<float>(number("glow-margin-vertical")),
                         static_cast<float>(number("glow-margin-horizontal")));
    FinishParameterWidget(inNode, inName, shared, record, *clip, *clip, false);
    return clip;
}

void VuMeterClip::SetLevelParams(int inPeakParam, int inResetModeParam)
{
    mPeakParam = inPeakParam;
    mResetModeParam = inResetModeParam;
}

void VuMeterClip::SetGlowMargins(float inVertical, float inHorizontal)
{
    mGlowMarginVertical = inVertical;
    mGlowMarginHorizontal = inHorizontal;
}

void VuMeterClip::ArmAutoReset(int inNewTimeMs)
{
    mAutoReset = true;
    startTimer(mResetTimeMs > 0 ? mResetTimeMs : 1);
    mResetTimeMs = inNewTimeMs;
}

// Zero or a negative time turns the automatic reset off; a clip then stays lit until a click or
// the ResetClip slot clears it.
void VuMeterClip::SetResetTime(int inMs)
{
    if (inMs > 0)
        ArmAutoReset(inMs);
    else
    {
        mAutoReset = false;
        stopTimer();
    }
}

// Clears the latch and the toggle state together: the first decides whether a countdown may start,
// the second which image is drawn. The timer, a click and the slot all end up here.
void VuMeterClip::ResetClip()
{
    mClipped = false;
    Button::SetToggleState(false);
}

void VuMeterClip::UpdateViewFromModel(int inParamId)
{
    if (inParamId >= 0 && inParamId == mResetModeParam)
    {
        mResetMode = GetParameterController(mResetModeParam).GetDiscreteIndex();
        // Indices 0, 2 and 3 store delays of 200, 1500 and 3000 ms. Any other index holds the clip
        // until it is cleared by hand.
        switch (mResetMode)
        {
            case 0:
                ArmAutoReset(200);
                break;
            case 2:
                ArmAutoReset(1500);
                break;
            case 3:
                ArmAutoReset(3000);
                break;
            default:
                mAutoReset = false;
                mResetTimeMs = 0;
                stopTimer();
                break;
        }
        // Returns here so that a mode change is not followed by a level check.
        return;
    }
    if (!HasController())
        return;
    // Reads the peak parameter whichever binding changed.
    const float level = GetParameterController(mPeakParam).GetNormalizedValue();
    if (level >= kClipLevel)
    {
        // Clipping again cancels a running countdown, so the delay counts from the first update
        // below the threshold. With 1500 ms stored, a level that clips at 0 ms and drops at 300 ms
        // clears the lamp at about 1800 ms; further quiet updates do not restart the countdown.
        stopTimer();
        mClipped = true;
        Button::SetToggleState(true);
    }
    else if (mClipped && mAutoReset && !isTimerRunning())
        startTimer(std::max(1, mResetTimeMs));
}

void VuMeterClip::timerCallback()
{
    // JUCE timers repeat until stopped.
    stopTimer();
    ResetClip();
}

void VuMeterClip::mouseDown(const juce::MouseEvent& inEvent)
{
    // A press clears the lamp in every reset mode. If the level is still at the threshold, the
    // next model update lights it again.
    ResetClip();
    SmartMouseDown(inEvent);
}

void VuMeterClip::PaintContent(juce::Graphics& ioGraphics)
{
    // Returns the scale and offset that shrink one dimension around its centre. The margin is a
    // fraction taken off both ends: size 200 with margin 0.25 keeps 100, giving scale 0.5 and
    // offset 50. A size of zero yields scale 1 and avoids a division by zero.
    const auto squeeze = [](int inSize, float inMargin) {
        const int kept = static_cast<int>((1.0f - 2.0f * inMargin) * static_cast<float>(inSize));
        return std::pair<float, float>(inSize > 0 ? static_cast<float>(kept) / static_cast<float>(inSize) : 1.0f,
                                       static_cast<float>((inSize - kept) / 2));
    };
    // At most one margin takes effect. The vertical one narrows the width and wins when both are
    // set; the horizontal one reduces the height.
    if (mGlowMarginVertical > 0.0f)
    {
        const auto [scale, offset] = squeeze(getWidth(), mGlowMarginVertical);
        ioGraphics.addTransform(juce::AffineTransform::scale(scale, 1.0f).translated(offset, 0.0f));
    }
    else if (mGlowMarginHorizontal > 0.0f)
    {
        const auto [scale, offset] = squeeze(getHeight(), mGlowMarginHorizontal);
        ioGraphics.addTransform(juce::AffineTransform::scale(1.0f, scale).translated(0.0f, offset));
    }
    DrawStateImage(ioGraphics, GetStateImage(GetToggleState()));
}

bool VuMeterClip::RegisterSlotImpl(const std::string& inName)
{
    // The slot is created when it is asked for by name; other names go on to the base class.
    if (inName == "ResetClip")
    {
        RegisterSlot<void()>(inName, [this] { ResetClip(); });
        return true;
    }
    return Button::RegisterSlotImpl(inName);
}

// -- Peak readout --------------------------------------------------------------------------------

VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inBindings, int inResetModeParam, int inResetTimeMs,
                                       bool inDisplayDb)
    : SmartComponent(inName), IViewControlled(inGenerator, inBindings, this), mResetModeParam(inResetModeParam),
      mResetTimeMs(inResetTimeMs), mDisplayDb(inDisplayDb)
{
    mPeakParams = inBindings;
    // A reset-mode id must be the last binding, as Create arranges. It is taken off here so that
    // its value is not read as a level.
    if (mResetModeParam >= 0 && !mPeakParams.empty())
        mPeakParams.pop_back();
    UpdateText();
}

VuMeterPeakDisplay::~VuMeterPeakDisplay()
{
    stopTimer();
}

std::unique_ptr<SmartComponent> VuMeterPeakDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> bindings = NodeParamList(record);
    int resetMode = -1;
    // A main parameter that differs from the first listed id is taken as the reset mode. The list
    // {5, 6} with main 9 binds {5, 6, 9} and reads peaks from 5 and 6; with main 5, or without a
    // list, there is no reset mode.
    if (!bindings.empty() && record.mParamId != bindings.front())
    {
        bindings.push_back(record.mParamId);
        resetMode = record.mParamId;
    }
    int resetTime = 1500;
    // Looked up on the node alone, without its style. Text that does not start with a number gives
    // 0.
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("reset-time", &inNode, nullptr))
        resetTime = std::atoi(std::string(XmlValue(attribute)).c_str());
    const bool db = XMLUtils::GetBoolAttributeOrConstant("display-dB", &inNode, shared.GetStyleNode(inNode), true,
                                                         shared.mDoubleConstants);
    auto display = std::make_unique<VuMeterPeakDisplay>(inName, &ioBuilder, bindings, resetMode, resetTime, db);
    InitViewControlledFromNode(&inNode, inName, shared, record, *display, false);
    ApplyParamDisplayOptions(display.get(), *display, shared.mParamTooltipManager, record);
    return display;
}

// Converts a linear level to decibels: 0.5 gives "-6.0 dB" and a line break, or the same without
// the unit. The two fixed texts carry neither unit nor line break.
std::string VuMeterPeakDisplay::FormatPeak(float inPeak, bool inDisplayDb)
{
    // Caught before the logarithm, which has no finite result for these inputs.
    if (inPeak == 0.0f || std::isnan(inPeak))
        return "-inf";
    if (inPeak == 1.0f)
        return "CLIP";
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", 20.0 * std::log10(static_cast<double>(inPeak)));
    return std::string(text) + (inDisplayDb ? " dB" : "") + "\n";
}

void VuMeterPeakDisplay::UpdateText()
{
    SetText(FormatPeak(mPeak, mDisplayDb));
    repaint();
}

void VuMeterPeakDisplay::RefreshPeak()
{
    // Starting from zero, an empty list shows "-inf". A NaN level loses the comparison inside
    // std::max and is skipped.
    float peak = 0.0f;
    for (const int id : mPeakParams)
        peak = std::max(peak, GetParameterController(id).GetNormalizedValue());
    mPeak = peak;
    UpdateText();
}

void VuMeterPeakDisplay::UpdateViewFromModel(int inParamId)
{
    if (inParamId >= 0 && inParamId == mResetModeParam)
    {
        // Selecting index 2 or 3 only stores the delay; the countdown starts with a later level
        // update.
        switch (GetParameterController(mResetModeParam).GetDiscreteIndex())
        {
            case 0:
                mAutoReset = false;
                mResetTimeMs = 0;
                stopTimer();
                break;
            case 2:
                mAutoReset = true;
                mResetTimeMs = 1500;
                break;
            case 3:
                mAutoReset = true;
                mResetTimeMs = 3000;
                break;
            default:
                mAutoReset = false;
                break;
        }
        return;
    }
    if (!HasController())
        return;
    // The level of the one parameter that changed. RefreshPeak later replaces it with the highest
    // of all peak parameters.
    mPeak = GetParameterController(inParamId).GetNormalizedValue();
    // Only a clip reaches the text at once. Lower levels leave the old text standing until the
    // timer or a double click refreshes it, which keeps the reading legible.
    if (mPeak >= kClipLevel)
    {
        stopTimer();
        UpdateText();
    }
    else if (mAutoReset && !isTimerRunning())
        startTimer(std::max(1, mResetTimeMs));
}

void VuMeterPeakDisplay::timerCallback()
{
    Guarded("VuMeterPeakDisplay::timerCallback", [this] {
        // Stopping first lets the next quiet update start a new countdown, so a moving level
        // refreshes the text about once per delay.
        stopTimer();
        RefreshPeak();
    });
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    // Refreshes by hand, the way to get a new reading below the clip level when the automatic
    // reset is off.
    RefreshPeak();
}

// -- Parameter text ------------------------------------------------------------------------------

ParamTextDisplay::ParamTextDisplay(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
    // Fills in the text at once, without waiting for the first change of the parameter.
    UpdateViewFromModel(inParamId);
}

ParamTextDisplay::~ParamTextDisplay() = default;

std::unique_ptr<SmartComponent> ParamTextDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto display = std::make_unique<ParamTextDisplay>(inName, &ioBuilder, record.mParamId);
    InitViewControlledFromNode(&inNode, inName, shared, record, *display, false);
    ApplyParamDisplayOptions(display.get(), *display, shared.mParamTooltipManager, record);
    return display;
}

void ParamTextDisplay::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    SmartComponent::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    // Runs after the base class has read its attributes, so that the parameter's text is written
    // last.
    UpdateViewFromModel(-1);
}

void ParamTextDisplay::UpdateViewFromModel(int /*inParamId*/)
{
    // Without a controller the present text stays as it is.
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    // A data parameter whose block is still empty is a data parameter all the
    // same: it shows no text, not the number its value slot happens to hold.
    const auto* data = dynamic_cast<const IDataParameterController*>(&controller);
    if (data != nullptr && data->IsDataParameter())
    {
        // Held in a local variable because the search and the string below both need iterators
        // into the same block.
        const std::vector<std::uint8_t> block = data->GetData();
        // The text ends at the first zero byte, or with the block if there is none: the bytes 'A',
        // 'b', 0, 'x' show "Ab", and an empty block shows an empty text.
        const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
        SetText(std::string(block.begin(), end));
    }
    else
        SetText(controller.GetValueText());
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
