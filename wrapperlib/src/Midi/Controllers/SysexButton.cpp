/*
 * Keeps the on/off state of a hardware button and turns its presses into signals. A matching event
 * toggles on release and starts or stops the long-press timer, and every effective state change
 * passes through SetToggleState, which emits the toggle signals and redraws. Attributes supply the
 * index that events are matched against, along with the active look and the toggle behaviour.
 */
#include "Midi/Controllers/SysexButton.h"

#include "Midi/Controllers/SysexShared.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;
namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;

SysexButton::SysexButton(std::string inName) : SysexComponent(std::move(inName))
{
    mDisplaysChildren = false;
    RegisterSignal<void()>("ToggleOn", &mToggleOn);
    RegisterSignal<void()>("ToggleOff", &mToggleOff);
    RegisterSignal<void(int)>("ToggleStatus", &mToggleStatus);
    RegisterSignal<void(int)>("ButtonPressed", &mButtonPressed);
    RegisterSignal<void()>("ButtonLongPressed", &mButtonLongPressed);

    // Sets a state directly; with a second argument of 0 the button changes and redraws without
    // emitting the toggle signals.
    RegisterSlot<void(int, int)>("Press", SlotFunction<void(int, int)>([this](int inState, int inNotify) {
                                     SetToggleState(inState > 0, inNotify > 0);
                                 }));
    RegisterSlot<void(const std::string&)>("SetTextActive",
                                           SlotFunction<void(const std::string&)>([this](const std::string& inText) {
                                               mActiveText = inText;
                                               Display(true);
                                           }));
    RegisterSlot<void(const std::string&)>(
        "SetColorActive", SlotFunction<void(const std::string&)>([this](const std::string& inText) {
            if (inText.empty())
            {
                mHasActiveColour = false;
                return;
            }
            mActiveColour = JuceVorlakeLib::AColour::ColourFromText(inText).getARGB();
            mHasActiveColour = true;
        }));
}

SysexButton::~SysexButton()
{
    // Incoming connections and the timer both lead back into this object, so they are ended before
    // its members go away.
    DisconnectIncomingConnections();
    stopTimer(kTimerLongPress);
}

bool SysexButton::HandleOwnEvent(const HardwareEvent& inEvent)
{
    // A button without an index answers no hardware event.
    if (inEvent.mKind != HardwareEvent::Button || !mIndex ||
        static_cast<std::uint32_t>(*mIndex) != static_cast<std::uint32_t>(inEvent.mIndex))
        return false;
    // Read before the flag is cleared below. When the long press already counted as the action,
    // the release must not toggle as well.
    const bool suppress = mLongPressFired && mActionOnLongPress;
    if (!inEvent.mPressed && !suppress)
    {
        if (mMonostable)
        {
            // A monostable button gives a full pulse per release: from off, listeners get status
            // 1, on, status 0, off, and it ends off.
            SetToggleState(true, true);
            SetToggleState(false, true);
        }
        else
            SetToggleState(!mIsOn, true);
    }
    mButtonPressed(inEvent.mPressed ? 1 : 0);
    mLongPressFired = false;
    if (inEvent.mPressed)
        StartTimerSafely(kTimerLongPress, kLongPressMs);
    else
        StopTimerSafely(kTimerLongPress);
    return true;
}

void SysexButton::timerCallback(int inTimerId)
{
    if (inTimerId == kTimerLongPress)
    {
        // Stopped first so that one hold gives one long press, as the timer would otherwise
        // repeat.
        stopTimer(kTimerLongPress);
        OnLongPress();
        mButtonLongPressed();
    }
    SysexComponent::timerCallback(inTimerId);
}

void SysexButton::SetToggleState(bool inOn, bool inNotify)
{
    // Setting the current state again emits nothing, which also ends loops between connected
    // buttons.
    if (inOn == mIsOn)
        return;
    // Stored before the signals go out, so a listener that asks or sets the state meets the new
    // value.
    mIsOn = inOn;
    if (inNotify)
    {
        mToggleStatus(inOn ? 1 : 0);
        if (inOn)
            mToggleOn();
        else
            mToggleOff();
    }
    CLog::Write("controllers", kLogInfo, "SysexButton ", mName, inOn ? " on" : " off");
    Display(true);
}

void SysexButton::SetAttributes(const XmlNode* inNode, SysexShared& ioShared)
{
    // The check keeps the index unset when the attribute is missing; the default of 0 would make
    // the button answer to hardware button 0.
    if (FindXmlAttribute(inNode, "index") != nullptr)
        mIndex = XU::GetAttributeWithMax<std::uint64_t>("index", inNode, nullptr, 0, ioShared.mDoubleConstants);
    if (const XmlAttribute* text = FindXmlAttribute(inNode, "text-active"))
        mActiveText = ioShared.ExpandConstants(std::string(XmlValue(text)));
    else
        mActiveText = mText;
    if (const XmlAttribute* colour = FindXmlAttribute(inNode, "color-active"))
    {
        mActiveColour = JuceVorlakeLib::AColour::ColourFromAttribute(colour, ioShared).getARGB();
        mHasActiveColour = true;
    }
    else if (mHasColour)
    {
        mActiveColour = mColour;
        mHasActiveColour = true;
    }
    mMonostable = XU::GetBoolAttributeOrConstant("monostable", inNode, nullptr, mMonostable, ioShared.mDoubleConstants);
    mActionOnLongPress = XU::GetBoolAttributeOrConstant("action-on-long-press", inNode, nullptr, mActionOnLongPress,
                                                        ioShared.mDoubleConstants);
}

} // namespace Vorlake::WrapperLib
