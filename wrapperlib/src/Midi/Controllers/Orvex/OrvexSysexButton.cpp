/*
 * Draws the numbered screen buttons of a keyboard as field messages and ties one variant to a
 * plug-in parameter. Attributes are read first, then OnBuilt checks the index and prepares the
 * value text, and DisplayImpl turns the current state into a message. A parameter change arrives
 * through the host as a listener call, moves to the message thread and ends in OnParamChanged,
 * which updates the toggle state or the value text. In the other direction, toggles, long presses
 * and encoder turns write to the parameter through the host. The host interface keeps the buttons
 * independent of the controller.
 */
#include "Midi/Controllers/Orvex/OrvexSysexButton.h"

#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/Controllers/SysexShared.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <sstream>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::TagHash;
using OrvexFormat::FieldValue;
using OrvexFormat::Message;
namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;

// Longest text sent for a button, counted in chars: "Filter Cutoff" goes out as "Filter Cut".
constexpr std::size_t kTextWidth = 10;

// A missing attribute reads as an empty text, which the style and icon lookups treat like an
// unknown name.
std::string ExpandedAttribute(const XmlNode* inNode, SysexShared& ioShared, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? ioShared.ExpandConstants(std::string(XmlValue(attribute))) : std::string();
}

// Without a message manager there is no queue to post to, so the calling thread counts as the
// message thread and a notification is handled directly. The lookup must not create a manager,
// since that would tie it to whichever thread happened to ask.
bool IsMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

// Keeps only a reference, so the controller must outlive this host and each button that shares it.
class ControllerParamHost final : public IOrvexParamHost
{
public:
    explicit ControllerParamHost(BaseController& ioController) : mController(ioController) {}

    std::int32_t FindParamId(const std::string& inName) override
    {
        // Names are looked up for the instrument in slot 0. The -1 for an unknown name is the
        // value on which the controlled button's constructor throws.
        const auto [id, found] = FindSlotParamIdByName(mController.GetSlotInstrumentId(0), 0, inName);
        return found ? static_cast<std::int32_t>(id) : -1;
    }
    void RegisterListener(std::uint32_t inParamId, IParamListener* inListener) override
    {
        mController.RegisterParamListener(inParamId, inListener);
    }
    void UnregisterListener(std::uint32_t inParamId, IParamListener* inListener) override
    {
        mController.UnregisterParamListener(inParamId, inListener);
    }
    float GetNormalized(std::uint32_t inParamId) override { return mController.GetParamValueById(inParamId); }
    void SetNormalized(std::uint32_t inParamId, float inValue) override
    {
        mController.SetParamValue(kSourceInternal, inParamId, ParamValue(inValue));
    }
    float GetDefaultNormalized(std::uint32_t inParamId) override
    {
        // A default that is not a float counts as 0, so a long press then sets the parameter to 0.
        const ParamValue& value = mController.GetDescriptorOfId(inParamId).mDefaultValue;
        return value.IsFloat() ? value.GetFloat() : 0.0f;
    }
    std::string FormatValue(std::uint32_t inParamId, float inValue, bool inWithUnit) override
    {
        return GetParamValueText(mController.GetDescriptorOfId(inParamId), ParamValue(inValue), inWithUnit);
    }
    void ApplyEncoderSteps(std::uint32_t inParamId, float inIncrement) override
    {
        mController.ApplyEncoderIncrement(inParamId, inIncrement);
    }

private:
    BaseController& mController;
};

} // namespace

std::unique_ptr<IOrvexParamHost> MakeControllerParamHost(BaseController& ioController)
{
    return std::make_unique<ControllerParamHost>(ioController);
}

// -- Screen buttons ------------------------------------------------------------------------------------

OrvexSysexButton::OrvexSysexButton(std::string inName) : SysexButton(std::move(inName))
{
    mHiddenSignal.connect([this] { OnHidden(); });
}

OrvexSysexButton::~OrvexSysexButton()
{
    // Done in the destructor body, while this class's members still exist for a slot that might
    // run.
    DisconnectIncomingConnections();
}

void OrvexSysexButton::OnHidden()
{
    // A button that is not ready or has no index has no place on the screen to clear.
    if (!mReady || !mIndex)
        return;
    SendToHardware(BlankMessage(*mIndex));
    // No display still pending may draw it again.
    StopTimerSafely(kTimerRefresh);
    mDisplayPending = false;
}

// inNumber counts from 0 and the message id from 1, so index 7 is sent as id 8. StyleCode gives
// only 1 to 12, which leaves 0 in field 0 to mean a blank button.
SysexComponent::Bytes OrvexSysexButton::BlankMessage(std::uint64_t inNumber)
{
    Message message(static_cast<std::uint8_t>(inNumber + 1));
    message.AddField(0, FieldValue::OfByte(0));
    return message.Serialize();
}

// The hash picks the case and the comparison confirms it, so another text with the same hash still
// gives the plain style 0. Matching is case-sensitive: "folded" gives 1, "Folded" gives 0.
std::uint8_t OrvexSysexButton::StyleFromText(const std::string& inText)
{
    switch (TagHash(inText))
    {
        case TagHash("folded"):
            return inText == "folded" ? 1 : 0;
        case TagHash("active"):
            return inText == "active" ? 2 : 0;
        case TagHash("active-tab"):
            return inText == "active-tab" ? 3 : 0;
        case TagHash("active-tab-colored"):
            return inText == "active-tab-colored" ? 4 : 0;
        case TagHash("on"):
            return inText == "on" ? 5 : 0;
        default:
            return 0;
    }
}

std::optional<std::uint16_t> OrvexSysexButton::IconFromText(const std::string& inText)
{
    struct Icon
    {
        const char* mName;
        std::uint16_t mCode;
    };
    // Each code must fit in a byte, because DisplayImpl sends only the low 8 bits.
    static constexpr Icon kIcons[] = {{"arrow-top", 1},       {"arrow-bottom", 2},     {"validate", 15}, {"delete", 16},
                                      {"favorite-empty", 17}, {"favorite-filled", 18}, {"search", 22},   {"edit", 24}};
    const std::uint64_t hash = TagHash(inText);
    for (const Icon& icon : kIcons)
        if (TagHash(icon.mName) == hash && inText == icon.mName)
            return icon.mCode;
    return std::nullopt;
}

// Some styles share codes: 3 and 4 look alike when off (5), 1 and 4 when on (6). Only style 5 and
// the plain style look at the icon, and style 5 ignores the on state. A plain button with an icon
// gives 10 off and 12 on; without one it gives 1 in both states, so only its colour and text can
// show the difference.
std::uint8_t OrvexSysexButton::StyleCode(std::uint8_t inStyle, bool inOn, bool inIconSet)
{
    switch (inStyle)
    {
        case 1:
            return inOn ? 6 : 4;
        case 2:
            return inOn ? 3 : 2;
        case 3:
            return inOn ? 7 : 5;
        case 4:
            return inOn ? 6 : 5;
        case 5:
            return inIconSet ? 11 : 3;
        default:
            return inIconSet ? (inOn ? 12 : 10) : 1;
    }
}

void OrvexSysexButton::SetAttributes(const XmlNode* inNode, SysexShared& ioShared)
{
    SysexButton::SetAttributes(inNode, ioShared);
    mStyle = StyleFromText(ExpandedAttribute(inNode, ioShared, "style"));
    mIcon = IconFromText(ExpandedAttribute(inNode, ioShared, "icon"));
    mActiveIcon = IconFromText(ExpandedAttribute(inNode, ioShared, "icon-active"));
    // The fallback goes one way: "icon" also serves the on state, but "icon-active" alone leaves
    // mIcon empty, and the button still counts as a text button.
    if (!mActiveIcon && mIcon)
        mActiveIcon = mIcon;
}

void OrvexSysexButton::OnBuilt(SysexShared& ioShared)
{
    SysexButton::OnBuilt(ioShared);
    // The index counts from 0, the logged range from 1: index 7 is button 8 and passes, index 8 is
    // reported. The error is only logged; building goes on.
    if (mIndex && *mIndex >= 8)
    {
        std::ostringstream text;
        text << "Condition failed  => [OrvexSysexButton] Index assignment must be within 1..8 (inclusive)\n"
             << "in file : " << __FILE__ << ":" << __LINE__ << "\n(title=" << mName << ")";
        CLog::Write("midi", kLogError, text.str());
    }
}

std::string OrvexSysexButton::GetText(bool inPrimary) const
{
    if (!inPrimary)
        return {};
    // Without an active text the main text stays in both states.
    return mIsOn && !mActiveText.empty() ? mActiveText : mText;
}

// Colour and icon follow the on state. Fields 3 and 4 are left out when there is nothing to send,
// and field 2 tells whether a colour follows.
void OrvexSysexButton::DisplayImpl()
{
    if (!mIndex)
        return;
    const std::uint32_t colour = mIsOn ? mActiveColour : mColour;
    const bool hasColour = mIsOn ? mHasActiveColour : mHasColour;
    const std::optional<std::uint16_t>& icon = mIsOn ? mActiveIcon : mIcon;
    Message message(static_cast<std::uint8_t>(*mIndex + 1));
    message.AddField(0, FieldValue::OfByte(StyleCode(mStyle, mIsOn, mIcon.has_value())))
        .AddField(2, FieldValue::OfBool(hasColour));
    if (icon)
        message.AddField(3, FieldValue::OfByte(static_cast<std::uint8_t>(*icon & 0xFF)));
    if (hasColour)
        message.AddField(4, FieldValue::OfColour(colour));
    // The views below point into these until the message is serialised.
    const std::string second = GetText(false).substr(0, kTextWidth);
    const std::string first = GetText(true).substr(0, kTextWidth);
    // Tests mIcon and not the icon chosen above, so the choice between icon and text layout does
    // not change with the on state.
    if (!mIcon)
    {
        // Field 1 counts the non-empty texts, 0 to 2, while fields 5 and 6 are sent even when
        // empty. The second text comes first: with main text "Cutoff" and value "50 %", field 1 is
        // 2, field 5 "50 %" and field 6 "Cutoff".
        const std::uint8_t texts = static_cast<std::uint8_t>((second.empty() ? 0 : 1) + (first.empty() ? 0 : 1));
        message.AddField(1, FieldValue::OfByte(texts))
            .AddField(5, FieldValue::OfText(second))
            .AddField(6, FieldValue::OfText(first));
    }
    SendToHardware(message.Serialize());
}

// -- The button bound to a parameter ---------------------------------------------------------------

OrvexSysexButtonControlled::OrvexSysexButtonControlled(std::string inName, std::int32_t inParamId,
                                                       std::shared_ptr<IOrvexParamHost> inHost)
    : OrvexSysexButton(std::move(inName)), mHost(std::move(inHost)), mParamId(inParamId)
{
    // Must precede the registration: a throwing constructor runs no destructor for this class, so
    // a listener registered earlier would stay behind as a dangling pointer. It also lets the
    // other methods use mHost without a null check.
    if (mParamId == -1 || !mHost)
        KYV_THROW("OrvexSysexButtonControlled - Unknown parameter for comp ", mName);
    mHost->RegisterListener(static_cast<std::uint32_t>(mParamId), this);
    RegisterSignal<void(const std::string&, int)>("SendParamValueAndIndex", &mSendParamValueAndIndex);
    RegisterSignal<void()>("ResetControl", &mResetControl);
    // Sends the value again when a button that is on reappears, even though the text has not
    // changed.
    mShownSignal.connect([this] {
        if (!mParamControlState && mIsOn)
            EmitValueAndIndex();
    });
}

OrvexSysexButtonControlled::~OrvexSysexButtonControlled()
{
    // Dropped first, so that calls still queued by ParamChangedNotification find it expired and
    // leave the dead button alone. This relies on destruction happening on the message thread,
    // where those calls run.
    mAlive.reset();
    mHost->UnregisterListener(static_cast<std::uint32_t>(mParamId), this);
    DisconnectIncomingConnections();
}

// Skips an empty text, unlike OnParamChanged, which also passes on a text that has just become
// empty.
void OrvexSysexButtonControlled::EmitValueAndIndex()
{
    if (mIndex && !mValueText.empty())
        mSendParamValueAndIndex(mValueText, static_cast<int>(*mIndex));
}

void OrvexSysexButtonControlled::SetAttributes(const XmlNode* inNode, SysexShared& ioShared)
{
    OrvexSysexButton::SetAttributes(inNode, ioShared);
    mShowUnit = XU::GetBoolAttributeOrConstant("unit", inNode, nullptr, mShowUnit, ioShared.mDoubleConstants);
    mParamControlState = XU::GetBoolAttributeOrConstant("param-control-state", inNode, nullptr, mParamControlState,
                                                        ioShared.mDoubleConstants);
}

void OrvexSysexButtonControlled::OnBuilt(SysexShared& ioShared)
{
    OrvexSysexButton::OnBuilt(ioShared);
    const auto id = static_cast<std::uint32_t>(mParamId);
    // Gives the first display a value before any notification arrives, without emitting it. The
    // attributes must be read before this, since mShowUnit shapes the text.
    mValueText = mHost->FormatValue(id, mHost->GetNormalized(id), mShowUnit);
}

std::string OrvexSysexButtonControlled::GetText(bool inPrimary) const
{
    if (inPrimary)
        return OrvexSysexButton::GetText(true);
    // With param-control-state the on state itself shows the parameter, so there is no second
    // text.
    return mParamControlState ? std::string() : mValueText;
}

void OrvexSysexButtonControlled::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                          std::uint32_t /*inOrigin*/)
{
    if (inParamId != static_cast<std::uint32_t>(mParamId))
        return;
    // The value is taken here, before any posting, because inValue need not stay valid after this
    // call. A null or non-float value is replaced by the host's current one.
    const float value =
        inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : mHost->GetNormalized(inParamId);
    if (IsMessageThread())
    {
        OnParamChanged(value);
        return;
    }
    // The posted call holds a weak reference, so it does not keep the button alive; the raw this
    // is used only once the check passes.
    std::weak_ptr<int> alive = mAlive;
    juce::MessageManager::callAsync([this, alive, value] {
        if (!alive.expired())
            OnParamChanged(value);
    });
}

void OrvexSysexButtonControlled::OnParamChanged(float inValue)
{
    if (mParamControlState)
    {
        // Exactly 0.5 counts as off.
        SetToggleState(inValue > 0.5f, true);
        return;
    }
    std::string text = mHost->FormatValue(static_cast<std::uint32_t>(mParamId), inValue, mShowUnit);
    // Two values that print the same need neither a signal nor a redraw.
    if (text == mValueText)
        return;
    mValueText = std::move(text);
    // A text that became empty is sent too: the screens showing the value
    // would keep the previous one.
    if (mIndex)
        mSendParamValueAndIndex(mValueText, static_cast<int>(*mIndex));
    Display(false);
}

void OrvexSysexButtonControlled::SetToggleState(bool inOn, bool inNotify)
{
    OrvexSysexButton::SetToggleState(inOn, inNotify);
    const auto id = static_cast<std::uint32_t>(mParamId);
    if (mParamControlState)
    {
        // Writes only when the parameter lies on the other side of 0.5. This ends the loop of
        // notification, toggle and write, and keeps in-between values: a change to 0.7 turns the
        // button on without being overwritten by 1.0.
        if (inOn != (mHost->GetNormalized(id) > 0.5f))
            mHost->SetNormalized(id, inOn ? 1.0f : 0.0f);
    }
    else if (inOn)
        EmitValueAndIndex();
}

void OrvexSysexButtonControlled::OnLongPress()
{
    mLongPressFired = true;
    const auto id = static_cast<std::uint32_t>(mParamId);
    // The shown text is not touched here; it changes only when the new value comes back through
    // OnParamChanged.
    mHost->SetNormalized(id, mHost->GetDefaultNormalized(id));
}

bool OrvexSysexButtonControlled::HandleOwnEvent(const HardwareEvent& inEvent)
{
    // Only the visible button that is on, and shows a value, takes the encoder; otherwise the
    // event goes to the base class.
    if (IsVisible() && mIsOn && !mParamControlState)
    {
        if (inEvent.mKind == HardwareEvent::EncoderTurn)
        {
            // The event's steps are the integer part of its value: the value's
            // own fraction is added once, so the steps do not count twice
            // (steps + value would turn the parameter twice as far as the
            // encoder was turned).
            const float fraction = inEvent.mValue - std::trunc(inEvent.mValue);
            // Steps 3 with value 3.25 give 3.25, and steps -2 with value -2.5 give -2.5: trunc
            // rounds toward zero, so the fraction keeps the sign of the turn.
            mHost->ApplyEncoderSteps(static_cast<std::uint32_t>(mParamId),
                                     static_cast<float>(inEvent.mSteps) + fraction);
            return true;
        }
        if (inEvent.mKind == HardwareEvent::EncoderClick)
        {
            // Only emits the signal; the parameter is left as it is, unlike on a long press.
            mResetControl();
            return true;
        }
    }
    return OrvexSysexButton::HandleOwnEvent(inEvent);
}

// -- The back button -------------------------------------------------------------------------------------

bool OrvexBackButton::HandleOwnEvent(const HardwareEvent& inEvent)
{
    if (inEvent.mKind != HardwareEvent::BackButton)
        return false;
    // The state follows the key, on while pressed and off at release, with listeners notified both
    // times.
    SetToggleState(inEvent.mPressed, true);
    return true;
}

void OrvexBackButton::SetAttributes(const XmlNode* inNode, SysexShared& ioShared)
{
    SysexButton::SetAttributes(inNode, ioShared);
    SetMonostable(true);
}

} // namespace Vorlake::WrapperLib
