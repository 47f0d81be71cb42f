// The display channel, hardware buttons, LEDs, soft connect, tooltips and
// timers of the hardware display manager. The screens themselves are in
// OutputHWManagerScreens.cpp.
#include "Midi/OutputHWManager.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/Orvex/OrvexTags.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/MidiOutputPorts.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr const char* kDisplayParam = "Hardware Display";

// Controls whose moves update the tooltip's texts without forcing the screen:
// the modulation wheel, expression, the pedals and the pitch bend.
bool IsQuietControl(std::int32_t inControl)
{
    switch (inControl)
    {
        case 1:
        case 11:
        case 64:
        case 66:
        case 67:
        case 68:
        case 129:
            return true;
        default:
            return false;
    }
}

std::int64_t SteadyNowNs()
{
    // The steady clock keeps the intervals in RefreshTooltip right when the system time is
    // changed.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

OutputHWManager::OutputHWManager(IOutputHWOwner& ioOwner) : mOwner(ioOwner), mPeltoBrowser(*this, ioOwner)
{
    // Starts from the preset already loaded, copied so that it does not depend on the owner's
    // object; with none loaded the member keeps its default.
    if (const JuceVorlakeLib::PresetData* loaded = mOwner.GetLoadedPreset())
        mShownPreset = *loaded;
}

OutputHWManager::~OutputHWManager()
{
    DropSysexTree();
    stopTimer(kTimerTooltipEnd);
    for (int id = 0; id <= kTimerTooltipLock; ++id)
        stopTimer(id);
}

// -- Display channel ---------------------------------------------------------------------------------

void OutputHWManager::SetDisplayStringParameter(const std::string& inText, bool inRemember)
{
    BaseParameter* display = mOwner.FindHardwareParam(kDisplayParam);
    if (display == nullptr)
        return;
    // The uncut text is kept, and timerCallback writes it back when a tooltip ends. That is why
    // ShowTooltip passes false: a remembered tooltip would be restored in place of the screen it
    // covered.
    if (inRemember)
        mLastDisplayText = inText;
    // Cut at a character boundary: a cut inside a multi-byte character would
    // end the text with a broken UTF-8 sequence, which the screen cannot draw
    // (garbage at the end of the line).
    const std::string text = CutUtf8(inText, mOwner.GetHardwareParamDataSize(display->GetId()));
    ParamValue value;
    value.SetData(text.data(), text.size());
    mOwner.SetHardwareParam(display->GetId(), value);
}

void OutputHWManager::SetParamFloat(BaseParameter& ioParam, float inValue)
{
    mOwner.SetHardwareParam(ioParam.GetId(), ParamValue(inValue));
}

// -- Buttons and LEDs --------------------------------------------------------------------------------

bool OutputHWManager::ForwardToSysexBrowser(int inEventKind, float inValue)
{
    if (mBrowser != nullptr)
    {
        HardwareEvent event;
        // Kind 2 is a turn and every other kind a click. The event carries the one value in
        // several forms: 1.75 gives mSteps 1, mValue 1.75 and mPressed true.
        event.mKind = inEventKind == 2 ? HardwareEvent::EncoderTurn : HardwareEvent::EncoderClick;
        event.mSteps = static_cast<std::int32_t>(inValue);
        event.mValue = inValue;
        event.mPressed = inValue >= 0.5f;
        return SendEventToBrowser(event);
    }
    // No hardware UI tree is built (no controller description file): the
    // encoder goes to the compact controller's state, when it is connected.
    if (!IsPelto())
        return false;
    PeltoBrowser::State& state = mPeltoBrowser.GetState();
    if (inEventKind == 2)
    {
        // The cast truncates toward zero and the remainder keeps its sign: 2.25 becomes 2 steps
        // and 0.25, -1.5 becomes -1 step and -0.5.
        const int steps = static_cast<int>(inValue);
        return state.OnEncoderTurn(steps, inValue - static_cast<float>(steps));
    }
    return state.OnEncoderClick(inValue >= 0.5f);
}

void OutputHWManager::OnScreenButton(int inIndex, bool inPressed)
{
    HardwareEvent event;
    event.mKind = HardwareEvent::Button;
    event.mIndex = inIndex;
    event.mPressed = inPressed;
    if (SendEventToBrowser(event))
        return;
    if (!IsPelto())
        return;
    mPeltoBrowser.GetState().OnButton(inIndex, inPressed);
    if (inIndex >= 0 && inIndex < 4)
    {
        // Read after OnButton, so a state changed by the press shows at once. A lit button shows 2
        // while held and its own state on release; an unlit one stays at 0.
        const int state = mPeltoBrowser.GetButtons()[static_cast<std::size_t>(inIndex)].mLedState;
        SetHardwareScreenButtonLEDState(inIndex, inPressed && state != 0 ? 2 : state);
    }
}

void OutputHWManager::OnBackButton(bool inPressed)
{
    // The back button is the hardware UI tree's; without one nothing takes it.
    HardwareEvent event;
    event.mKind = HardwareEvent::BackButton;
    event.mPressed = inPressed;
    SendEventToBrowser(event);
}

BaseParameter* OutputHWManager::FindLedParam(const std::string& inName, std::size_t inItems, const char* inWhat)
{
    BaseParameter* param = mOwner.FindHardwareParam(inName);
    if (param == nullptr)
        return nullptr;
    // The callers scale their level for a fixed number of items, so with another count the value
    // would land on the wrong state. Such a parameter is logged and treated like a missing one,
    // which returns null silently.
    if (param->GetNbItems() != inItems)
    {
        CLog::Write("midi", kLogError, "OutputHWManager ", inWhat,
                    " LED States don't match with parameter values items nb for ", param->GetName());
        return nullptr;
    }
    return param;
}

void OutputHWManager::SetHardwareScreenButtonLEDState(int inIndex, int inState)
{
    if (inIndex < 0 || inIndex >= 4)
        return;
    // Indices count from 0 and parameter names from 1, so index 0 drives
    // HardwareDisplayLEDControl1. With four items each state is a step of 0.25: state 2 is written
    // as 0.5.
    if (BaseParameter* led =
            FindLedParam("HardwareDisplayLEDControl" + std::to_string(inIndex + 1), 4, "hardware screen button"))
        SetParamFloat(*led, static_cast<float>(inState) * 0.25f);
}

void OutputHWManager::RefreshLeds()
{
    UpdatePartLEDState();
    const auto& buttons = mPeltoBrowser.GetButtons();
    for (int i = 0; i < 4; ++i)
        SetHardwareScreenButtonLEDState(i, buttons[static_cast<std::size_t>(i)].mLedState);
}

void OutputHWManager::RunLedRefresh()
{
    // The first request refreshes at once; those arriving within kLedRefreshMs only set the flag
    // and share one refresh when the timer fires. That refresh calls RefreshLeds directly and does
    // not start the timer again.
    if (isTimerRunning(kTimerLedRefresh))
    {
        mLedRefreshPending = true;
        return;
    }
    RefreshLeds();
    startTimer(kTimerLedRefresh, kLedRefreshMs);
}

void OutputHWManager::UpdateSaveLed(bool inPressed)
{
    // Remembered before the checks, so the button's state is kept even when there is no LED to
    // light.
    mSaveButton = inPressed;
    if (!IsOrvex())
        return;
    BaseParameter* led = mOwner.FindHardwareParam("HardwareSaveLEDControl");
    if (led == nullptr)
        return;
    int level = 0;
    // Lit only when the preset can be saved in place, the shown preset is marked modified, and the
    // owner reports a modification or save mode. The levels 0, 1 and 2 go out as 0, 0.5 and 1.
    if (mOwner.CanSavePresetInPlace() && mShownPresetModified && (mOwner.IsPresetModified() || mOwner.IsSaveMode()))
        level = inPressed ? 2 : 1;
    SetParamFloat(*led, static_cast<float>(level) * 0.5f);
}

void OutputHWManager::UpdateUndoRedoLed(bool inUndo, bool inPressed)
{
    (inUndo ? mUndoButton : mRedoButton) = inPressed;
    const bool possible = inUndo ? mOwner.CanUndo() : mOwner.CanRedo();
    // 0 when there is nothing to undo or redo, 1 when there is, 2 while the button is held as
    // well. An unchanged level is not sent again.
    const std::int32_t level = !possible ? 0 : (inPressed ? 2 : 1);
    std::int32_t& stored = inUndo ? mUndoLedState : mRedoLedState;
    if (level == stored)
        return;
    BaseParameter* led = mOwner.FindHardwareParam(inUndo ? "HardwareUndoLEDControl" : "HardwareRedoLEDControl");
    if (led == nullptr)
        return;
    // Stored only once the parameter is found; otherwise the level would count as sent, and the
    // next call would skip it.
    stored = level;
    const std::size_t items = led->GetNbItems();
    SetParamFloat(*led, NormalisedOfItem(level, items));
}

void OutputHWManager::OnUndoStateChanged()
{
    ++mUndoStateChanges;
    mCanUndo = mOwner.CanUndo();
    mCanRedo = mOwner.CanRedo();
    // Both LEDs are redrawn as released, so a held button at level 2 falls back to 1, or to 0 when
    // its history has run out.
    UpdateUndoRedoLed(true, false);
    UpdateUndoRedoLed(false, false);
}

// -- Soft connect ------------------------------------------------------------------------------------

void OutputHWManager::SendSoftConnect(bool inActive)
{
    CLog::Write("controllers", kLogDebug, "active=", inActive ? 1 : 0);
    mSoftConnectSent = inActive;
    if (BaseParameter* param = mOwner.FindHardwareParam("HardwareSendSoftConnect"))
        SetParamFloat(*param, inActive ? 1.0f : 0.0f);
    // The port gets a soft disconnect only when the connection is given up, outside the standalone
    // wrapper, and while the port says it cannot speak. JuceMidiOutputPort reports that it can
    // speak, so this step applies to ports of the shared library.
    if (!inActive && !mOwner.IsStandaloneWrapper())
        if (IMidiOutputPort* port = mOwner.GetControllerPort(); port != nullptr && !port->CanSpeak())
            port->SendSoftDisconnect();
}

void OutputHWManager::OnSoftConnect()
{
    CLog::Write("controllers", kLogDebug, "Received soft connect event");
    SendSoftConnect(true);
    HardwareEvent event;
    event.mKind = HardwareEvent::SoftConnect;
    SendEventToBrowser(event);
}

void OutputHWManager::DropSysexTree()
{
    // Cleared first, so an event sent during the teardown is refused by SendEventToBrowser instead
    // of reaching a node being destroyed. SysexShared holds a raw pointer to the root component
    // and therefore goes before it.
    mBrowser = nullptr;
    mSysexShared.reset();
    mRootComponent.reset();
    mBrowser = nullptr;
}

bool OutputHWManager::BuildSysexBrowser(const std::string& inControllerName, bool inForce)
{
    // A copy, because the component that supplies the name is destroyed below. A forced build with
    // a tree present rebuilds that tree and ignores inControllerName; an unforced one for the same
    // name keeps the tree as it is.
    std::string name = inControllerName;
    if (inForce && mRootComponent)
        name = mRootComponent->GetName();
    else if (mRootComponent && mRootComponent->GetName() == inControllerName)
        return true;
    mBrowser = nullptr;
    const std::filesystem::path file = mOwner.FindControllerResource("browser/" + name + "-generated.xml");
    if (file.empty())
    {
        // No description: the controller has generic or compact screens.
        DropSysexTree();
        // True without a tree: a missing description is no failure. Callers learn whether a tree
        // exists from mBrowser, not from this result.
        return true;
    }
    DropSysexTree();
    mRootComponent = std::make_unique<SysexComponent>(name);
    mSysexShared = std::make_unique<SysexShared>(this, mOwner.GetBaseController(), mRootComponent.get());
    RegisterOrvexComponentTags();
    const bool built = SysexUIBuilder::BuildSysexBrowserFromFile(*mSysexShared, file);
    // mBrowser was cleared above and is not set in this function, so a non-null value means that
    // building the tree supplied it through the pointer given to SysexShared.
    if (built && mBrowser != nullptr)
        return true;
    if (built)
        CLog::Write("controllers", kLogError, ": Midi Controller Browser not created");
    // A half-built tree: its actions first, then its nodes.
    DropSysexTree();
    return false;
}

void OutputHWManager::ShowTooltipEvent()
{
    // While the root is hidden the pending flag stays set, so a later call can still show the
    // tooltip. Once sent, it is not repeated until ComposeTooltip sets the flag again.
    if (!mTooltipEventPending || mBrowser == nullptr || (mRootComponent && !mRootComponent->IsVisible()))
        return;
    mTooltipEventPending = false;
    HardwareEvent event;
    event.mKind = HardwareEvent::ParameterDisplay;
    event.mFlag = mTooltipKindFlag ? 0 : 1;
    event.mName = mTooltipName;
    event.mText = mTooltipValue;
    // Truncated as the other controllers' tooltips are: one value reads the
    // same on every device.
    event.mValue127 = static_cast<std::int32_t>(std::clamp(mTooltipValueNorm, 0.0f, 1.0f) * 127.0f);
    SendEventToBrowser(event);
}

bool OutputHWManager::ShowPresetOnSysexTree(const JuceVorlakeLib::PresetData& inPreset)
{
    // False tells the caller that no tree took the preset.
    if (mBrowser == nullptr)
        return false;
    // A tree slot that throws (no browser controller yet) is logged here: let
    // out, the exception would cross the host's call that loaded or browsed
    // the preset and end the host. The tree stays in charge of the screen all
    // the same: the other controllers' screens are bytes this controller's
    // screen cannot read.
    try
    {
        mBrowser->OnPresetChanged(inPreset);
    }
    catch (const std::exception& e)
    {
        CLog::Write("controllers", kLogError, "Hardware preset display failed: ", e.what());
    }
    return true;
}

bool OutputHWManager::SendEventToBrowser(const HardwareEvent& inEvent)
{
    if (mBrowser == nullptr)
        return false;
    try
    {
        return mBrowser->HandleEvent(inEvent);
    }
    catch (const std::exception& e)
    {
        // A slot refused (a malformed colour, say): the node keeps its state,
        // and the host's parameter call must not see the exception.
        CLog::Write("controllers", kLogError, "Hardware event ", inEvent.mKind, " failed: ", e.what());
        // True although the event failed: the tree still owns the screen, so OnScreenButton must
        // not pass the same press to the compact controller's state as well.
        return true;
    }
    catch (...)
    {
        CLog::Write("controllers", kLogError, "Hardware event ", inEvent.mKind, " failed: unknown error");
        return true;
    }
}

// -- Tooltips ----------------------------------------------------------------------------------------

void OutputHWManager::SendParameterTooltip(std::uint32_t inParamId, float inValue, std::int32_t inControl,
                                           bool inKindFlag, bool inCaught)
{
    // The display, its timers and the parameters belong to the message thread.
    if (juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && !messages->isThisTheMessageThread())
    {
        // The queued call may run after this object is gone. The weak pointer is tested on the
        // message thread before any member is touched, and the repeated call then passes the
        // thread check.
        std::weak_ptr<int> alive = mAlive;
        juce::MessageManager::callAsync([this, alive, inParamId, inValue, inControl, inKindFlag, inCaught] {
            if (!alive.expired())
                SendParameterTooltip(inParamId, inValue, inControl, inKindFlag, inCaught);
        });
        return;
    }
    // The history is bounded by dropping its oldest entry. Each tooltip is recorded before the
    // lock is tested, so those refused below are in it too.
    if (mTooltips.size() >= kTooltipHistory)
        mTooltips.erase(mTooltips.begin());
    mTooltips.push_back({inParamId, inValue, inControl, inKindFlag, inCaught});
    // The first parameter moved holds the display for mTooltipLockMs. Meanwhile its own moves pass
    // and those of other parameters are dropped. Further moves do not extend the lock, as the
    // timer is started only when it is not running.
    if (!isTimerRunning(kTimerTooltipLock))
        startTimer(kTimerTooltipLock, mTooltipLockMs);
    else if (static_cast<std::int64_t>(inParamId) != mTooltipParamId)
        return;
    mTooltipControl = inControl;
    mTooltipKindFlag = inKindFlag;
    mTooltipParamId = inParamId;

    const HardwareTooltipParam described = mOwner.DescribeTooltipParam(inParamId, inValue);
    if (described.mHidden)
        return;
    std::string name;
    // Embedded NUL characters are removed, so the comparison with the shown name and the encoders
    // see plain text.
    name.reserve(described.mName.size());
    for (char c : described.mName)
        if (c != '\0')
            name.push_back(c);
    if (name != mTooltipName)
    {
        mTooltipName = std::move(name);
        mTooltipNameChanged = true;
    }
    // -1 means that the engine supplies no text for this tooltip; RefreshTooltip then keeps the
    // text composed here.
    mTooltipTextParamId = -1;
    // The engine of the shown parameter's own instrument answers its text.
    BaseParameter* update =
        described.mTooltipIndex ? mOwner.FindSlotHardwareParam(described.mSlot, "TOOLTIP_UPDATE") : nullptr;
    BaseParameter* text =
        described.mTooltipIndex ? mOwner.FindSlotHardwareParam(described.mSlot, "TOOLTIP_TEXT") : nullptr;
    if (update != nullptr && text != nullptr)
    {
        // Writing the index asks the engine for the text, which is read later in RefreshTooltip;
        // the value stays empty until then. The index is written as a plain number, not scaled to
        // 0..1.
        mTooltipIndex = *described.mTooltipIndex;
        mTooltipSlot = described.mSlot;
        mTooltipUpdateParamId = static_cast<std::int32_t>(update->GetId());
        mTooltipTextParamId = static_cast<std::int32_t>(text->GetId());
        SetParamFloat(*update, static_cast<float>(mTooltipIndex));
        mTooltipValue.clear();
    }
    else
        mTooltipValue = described.mValueText;
    // An uncaught control is marked with an asterisk: "64" reads "64*".
    if (!inCaught)
        mTooltipValue += "*";
    ComposeTooltip(inValue);

    // Drawn at once only when no frame is under way. During a fast sweep the later moves just
    // replace the composed tooltip, and the timers draw the latest one. Quiet controls start the
    // timers too, for the hint text.
    if (!isTimerRunning(kTimerTooltipFrame) && !isTimerRunning(kTimerTooltipRepeat))
    {
        if (!IsQuietControl(inControl))
            ShowTooltip();
        startTimer(kTimerTooltipFrame, mPeltoFrameMs);
    }
    if (mTooltipTextParamId != -1)
        startTimer(kTimerTooltipText, kTooltipTextMs);
    // Started anew by each accepted tooltip, so the normal screen comes back kTooltipEndMs after
    // the last one, not the first.
    startTimer(kTimerTooltipEnd, kTooltipEndMs);
}

void OutputHWManager::ComposeTooltip(float inValue)
{
    // Only prepares the tooltip; ShowTooltip sends it. With a tree the event is built at sending
    // time, otherwise the payload is encoded here in the connected controller's format. The
    // generic one takes the control's low byte: 129 stays 129, -1 becomes 255.
    mTooltipValueNorm = inValue;
    if (mBrowser != nullptr)
    {
        mTooltipEventPending = true;
        return;
    }
    if (IsPelto())
        mTooltipPayload = EncodeCompactTooltip(mTooltipName, mTooltipValue, inValue, mTooltipKindFlag);
    else
        mTooltipPayload = EncodeGenericTooltip(mTooltipName, mTooltipValue,
                                               static_cast<std::uint8_t>(mTooltipControl & 0xFF), inValue);
}

void OutputHWManager::ShowTooltip()
{
    if (mBrowser != nullptr)
    {
        ShowTooltipEvent();
        return;
    }
    if (mTooltipPayload.empty())
        return;
    SetDisplayStringParameter(mTooltipPayload, false);
}

void OutputHWManager::RefreshTooltip()
{
    // Asks the engine again on each pass and takes whatever text is there now, so a late answer
    // appears on a following pass. A parameter still holding a float has no text yet, and the
    // value is left alone.
    if (mTooltipTextParamId != -1 && mTooltipParamId != -1)
    {
        if (BaseParameter* update = mOwner.FindSlotHardwareParam(mTooltipSlot, "TOOLTIP_UPDATE"))
            SetParamFloat(*update, static_cast<float>(mTooltipIndex));
        if (BaseParameter* text = mOwner.FindSlotHardwareParam(mTooltipSlot, "TOOLTIP_TEXT");
            text != nullptr && !text->GetValue()->IsFloat())
        {
            // The engine's answer, up to its first NUL and never past the
            // parameter's data.
            std::size_t size = 0;
            const std::uint8_t* bytes = text->GetValue()->GetData(size);
            size = std::min(size, mOwner.GetHardwareParamDataSize(text->GetId()));
            const void* nul = std::memchr(bytes, 0, size);
            // For eight bytes holding "50 Hz" and three NULs the length is 5; with no NUL the
            // whole bounded size is used.
            const std::size_t length =
                nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes) : size;
            mTooltipValue.assign(reinterpret_cast<const char*>(bytes), length);
        }
        // The value is read again from the owner, as the parameter may have moved since the
        // tooltip was requested.
        ComposeTooltip(mOwner.GetParamNormalized(static_cast<std::uint32_t>(mTooltipParamId)));
    }
    if (!IsQuietControl(mTooltipControl))
        ShowTooltip();
    // Set for quiet controls as well, which never force the hardware screen.
    mOwner.SetParamHintText(mTooltipName + " " + mTooltipValue);
    if (mOwner.GetLoadedPreset() != nullptr && mOwner.IsAccessibilityActive())
    {
        const std::int64_t now = SteadyNowNs();
        // Measured from the previous pass, since the time is stored below even when nothing was
        // spoken. After 100 ms an unchanged name stays silent, after 500 ms the value is spoken,
        // after 2500 ms the name. A new name is spoken regardless of the interval.
        const std::int64_t elapsedMs = (now - mLastAnnounceTime) / 1000000;
        if (mTooltipNameChanged || elapsedMs > 2000)
        {
            mOwner.Announce(mTooltipName);
            mTooltipNameChanged = false;
        }
        else if (elapsedMs > 300 && !mTooltipValue.empty())
            mOwner.Announce(mTooltipValue);
        mLastAnnounceTime = now;
    }
}

// -- Timers ------------------------------------------------------------------------------------------

void OutputHWManager::timerCallback(int inTimerId)
{
    // Makes every timer fire once; a case that wants another round has to start one itself.
    stopTimer(inTimerId);
    try
    {
        switch (inTimerId)
        {
            // Gives the screen back to whichever kind of display is in charge: the tree redraws
            // itself, the compact controller's screen is written again, and any other gets its
            // last remembered text.
            case kTimerTooltipEnd:
                if (mBrowser != nullptr)
                    mBrowser->Display(true);
                else if (IsPelto())
                    WritePeltoScreen();
                else
                    SetDisplayStringParameter(mLastDisplayText, true);
                mOwner.SetParamHintText("");
                break;
            case kTimerTooltipFrame:
                RefreshTooltip();
                // The first frame hands over to the repeat timer, which renews itself only while
                // kTimerTooltipText runs. Polling for the engine's text thus ends on its own.
                startTimer(kTimerTooltipRepeat, mPeltoFrameMs);
                break;
            case kTimerTooltipRepeat:
                RefreshTooltip();
                if (isTimerRunning(kTimerTooltipText))
                    startTimer(kTimerTooltipRepeat, mPeltoFrameMs);
                break;
            case kTimerTooltipText:
                // A last look at the engine's text as the polling window closes.
                RefreshTooltip();
                break;
            case kTimerLiked:
                mShownPresetModified = mOwner.IsPresetModified();
                // Passed as a copy, so ShowPreset may assign mShownPreset without changing its own
                // argument.
                ShowPreset(JuceVorlakeLib::PresetData(mShownPreset), true, false);
                break;
            case kTimerPeltoFrame:
                // Without a pending screen the timer just runs out, and nothing is written.
                if (mPeltoScreenPending)
                {
                    mPeltoScreenPending = false;
                    WritePeltoScreen();
                }
                break;
            case kTimerLedRefresh:
                if (mLedRefreshPending)
                {
                    mLedRefreshPending = false;
                    RefreshLeds();
                }
                break;
            case kTimerLoadSelection:
                mOwner.GetHardwareBrowser().LoadSelection();
                break;
            default:
                // kTimerTooltipLock ends here too: its running state is all that
                // SendParameterTooltip looks at, so stopping it above is enough.
                break;
        }
    }
    catch (const std::exception& error)
    {
        // A timer runs on the message loop: nothing may escape into it.
        CLog::Write("controllers", kLogError, "OutputHWManager timer ", inTimerId, ": ", error.what());
    }
}

} // namespace Vorlake::WrapperLib
