// The output MIDI manager at run time: choosing the controller and its port,
// the parameter feedback paced by the 1 ms output timer, and the init and
// on-close runs.
#include "Midi/OutputMidiManager.h"

#include "basictools/Log.h"

#include <chrono>
#include <iomanip>
#include <sstream>

namespace Vorlake::WrapperLib
{

namespace
{

// Puts one controller definition into use and feeds parameter changes back to its device. The
// selection routes by name, by device and by retry end in SetCurrentController, which winds down
// the old controller, resets the shared state and has SetMidiOutput open the port and send the
// init actions. A parameter change is filtered in ParamChangedNotification, looked up in
// HandleNotification, sorted by origin in ProcessAction and then waits in mPendingParams until
// OutputMidi sends it. The pending list, the last values and the timer serve both halves without a
// lock, so selections belong on the message thread too.
constexpr const char* kCategory = "midi";
// 50 ms in nanoseconds, the unit of mClock and of mLastControlChangeTime.
constexpr std::int64_t kControlChangeGuardNs = 50'000'000;

// An exact name always matches. With mSubstr the device name only has to contain the port name, so
// "Keys" matches "2- Keys MIDI"; the reverse does not hold.
bool Matches(const ControllerDefinition& inDefinition, const std::string& inDevice, const std::string& inPortName)
{
    return inDevice == inPortName || (inDefinition.mSubstr && inDevice.find(inPortName) != std::string::npos);
}

bool IsMessageThread()
{
    // Asking without creating keeps this check from bringing a message manager into being on
    // whatever thread happens to call; with none there, the answer is false.
    juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->isThisTheMessageThread();
}

} // namespace

std::int64_t OutputMidiManager::MonotonicNanoseconds()
{
    // The steady clock does not jump when the system time is set. Its starting point is arbitrary,
    // so only differences between two readings mean anything.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ControllerDefinition* OutputMidiManager::FindControllerToEdit(const std::string& inName)
{
    for (ControllerDefinition& definition : mControllers)
        if (definition.mName == inName)
            return &definition;
    return nullptr;
}

// -- Selection --------------------------------------------------------------------------------

int OutputMidiManager::SetCurrentController(const ControllerDefinition& inDefinition,
                                            const std::vector<std::string>& inDeviceNames, std::string inInputName,
                                            std::string inOutputName)
{
    CLog::Write(kCategory, kLogNotice, "OutputMidiManager::SetCurrentController ", inDefinition.mName);
    // The definition may be an element of mControllers: keep a copy, the
    // hooks below may reload nothing but must not be read through a stale one.
    const ControllerDefinition definition = inDefinition;
    // Choosing the current controller again without naming ports keeps the connected pair, as long
    // as its output is still listed. The names must be taken here, because they are cleared
    // further down and the search would otherwise pick a port anew.
    if (mOutputPort != nullptr && definition.mName == mCurrentControllerName && inInputName.empty() &&
        inOutputName.empty() &&
        std::find(inDeviceNames.begin(), inDeviceNames.end(), mConnectedOutputName) != inDeviceNames.end())
    {
        inInputName = mConnectedInputName;
        inOutputName = mConnectedOutputName;
    }
    // The old controller's closing messages need its port and its name, so this comes before
    // either is replaced.
    SendOnCloseActions(FindController(mCurrentControllerName));
    if (mOwner != nullptr)
        mOwner->ResetHardwareDisplayBeforeControllerChange();
    OutputMidi();
    // OutputMidi may have sent just one entry and started the timer again for the rest. Stopping
    // it and clearing the list keeps the old controller's leftovers from going to the new one.
    stopTimer();
    mPendingParams.clear();
    // The last values describe the old device. Kept, they would make SendIfChanged hold back
    // values that the new device has not received.
    mLastValues.clear();

    mCurrentControllerName = definition.mName;
    mMidiForwardMode.store(definition.mMidiForward, std::memory_order_relaxed);
    mConnectedInputName.clear();
    mConnectedOutputName.clear();
    SetOutputPort(nullptr);
    mPatchIdGlobal = definition.mPatchIdGlobal;
    mPatchIdSetValues = definition.mPatchIdSetValues;

    // The result is 2 when no port was tried, 1 when it was opened and 0 when opening failed.
    // Callers here compare with 0 only, so a controller whose device is absent still counts as
    // selected.
    int result = 2;
    if (definition.mOpenOutput && !definition.mOutputNames.empty())
    {
        std::int32_t index = -1;
        if (!inOutputName.empty())
        {
            const auto it = std::find(inDeviceNames.begin(), inDeviceNames.end(), inOutputName);
            // A named output that is not in the list gives -1; SetMidiOutput then opens nothing
            // and returns 2. There is no fallback to the search below.
            index = it == inDeviceNames.end() ? -1 : static_cast<std::int32_t>(it - inDeviceNames.begin());
        }
        else
            for (const std::string& device : inDeviceNames)
            {
                CLog::Write(kCategory, kLogNotice, "OutputMidiManager::SetCurrentController Device found: ", device);
                // The search does not stop at a match, so the last matching device wins: with
                // "Keys A" and "Keys B" both matching, index 1 is opened. Inputs are paired with
                // outputs by position, and a definition may have fewer inputs than outputs.
                for (std::size_t i = 0; i < definition.mOutputNames.size(); ++i)
                {
                    if (Matches(definition, device, definition.mOutputNames[i]))
                    {
                        inOutputName = device;
                        index = static_cast<std::int32_t>(
                            std::find(inDeviceNames.begin(), inDeviceNames.end(), device) - inDeviceNames.begin());
                    }
                    if (i < definition.mInputNames.size() && Matches(definition, device, definition.mInputNames[i]))
                        inInputName = device;
                }
            }
        mOpenedPortName = inOutputName;
        result = SetMidiOutput(definition, inInputName, inOutputName, index);
    }
    if (mOwner != nullptr)
    {
        // The choice is stored and announced even if no port was opened, so the controller stays
        // current while its device is unplugged. After a successful open this is the second
        // announcement; SetMidiOutput made the first with false.
        mOwner->SetStoredTextSetting("MidiController", definition.mName);
        mOwner->OnHardwareControllerChanged(definition.mName, true);
    }
    return result;
}

// Opens the port at an index into the output device list. The return value is 2 for a negative
// index, 0 if no port could be opened (also when there is no port factory) and 1 on success.
// SetCurrentController passes the value on unchanged.
int OutputMidiManager::SetMidiOutput(const ControllerDefinition& inDefinition, const std::string& inInputName,
                                     const std::string& inOutputName, std::int32_t inDeviceIndex)
{
    if (inDeviceIndex < 0)
    {
        if (mOwner != nullptr)
            mOwner->OnMidiControllerLockState(0);
        return 2;
    }
    if (mOutputPort != nullptr)
        mOutputPort->UnlockPort();
    // The names are set before the open and stay set if it fails, so a connected name alone does
    // not prove that a port is open; mOutputPort does.
    mConnectedInputName = inInputName;
    mConnectedOutputName = inOutputName;
    // The port popup names the port that failed: kept also when it does.
    mPortName = inOutputName;
    SetOutputPort(mPortFactory != nullptr ? mPortFactory->OpenPortByIndex(inDeviceIndex) : nullptr);
    if (mOutputPort == nullptr)
    {
        CLog::Write(kCategory, kLogError, "OutputMidiManager::SetMidiOutput ", inOutputName, " Failed to open device");
        return 0;
    }
    CLog::Write(kCategory, kLogNotice, "OutputMidiManager::SetMidiOutput ", inOutputName, " open device");
    // The init actions go out through the port just opened, so they have to follow the null check,
    // and they precede the announcement to the owner.
    SendInitActions(inDefinition);
    if (mOwner != nullptr)
        mOwner->OnHardwareControllerChanged(inDefinition.mName, false);
    return 1;
}

// Appends to outNames without clearing it, one entry for each matching pair of output and device.
// A controller with two outputs that each match one device is therefore listed twice.
void OutputMidiManager::FindConnectedDevice(std::vector<std::string>& outNames) const
{
    const std::vector<std::string> devices = GetOutputDeviceNames();
    for (const std::string& device : devices)
        CLog::Write(kCategory, kLogNotice, "Device found : ", device);
    for (const ControllerDefinition& definition : mControllers)
        for (const std::string& output : definition.mOutputNames)
            for (const std::string& device : devices)
                if (Matches(definition, device, output))
                    outNames.push_back(definition.mName);
}

// The first definition with a matching output is taken, in the order of mControllers. True means
// that such a definition was found, not that its port opened: the outcome of the selection is not
// looked at.
bool OutputMidiManager::SelectControllerForDevice(const std::string& inDeviceName)
{
    const std::vector<std::string> devices = GetOutputDeviceNames();
    for (const ControllerDefinition& definition : mControllers)
        for (std::size_t i = 0; i < definition.mOutputNames.size(); ++i)
            if (Matches(definition, inDeviceName, definition.mOutputNames[i]))
            {
                std::string input = i < definition.mInputNames.size() ? definition.mInputNames[i] : std::string();
                if (definition.mSubstr)
                {
                    // With mSubstr the definition holds only part of a name, so it is turned into
                    // the full name of the first listed device containing it. If none does, the
                    // output device's name stands in for the input.
                    const auto it = std::find_if(devices.begin(), devices.end(), [&](const std::string& inDevice) {
                        return inDevice.find(input) != std::string::npos;
                    });
                    input = it != devices.end() ? *it : inDeviceName;
                }
                SelectLogged(definition.mName,
                             [&] { return SetCurrentController(definition, devices, input, inDeviceName) != 0; });
                return true;
            }
    return false;
}

// An empty name means the current controller. Each call is counted, including one that finds the
// port already open and so selects nothing. The result tells whether a port is open now, whichever
// controller was named.
bool OutputMidiManager::RetryOpenPort(const std::string& inControllerName)
{
    ++mPortRetries;
    const std::string name = inControllerName.empty() ? mCurrentControllerName : inControllerName;
    if (mOutputPort == nullptr && !name.empty())
        SelectControllerNamed(name);
    return mOutputPort != nullptr;
}

bool OutputMidiManager::SelectControllerNamed(const std::string& inName)
{
    if (!IsMessageThread())
        return false;
    // A listed name may have no definition of its own (it came from an
    // include of an include): it is current then, and no port stays open.
    ControllerDefinition named = FindController(inName);
    named.mName = inName;
    // Empty port names leave the choice to SetCurrentController: it keeps the connected port if
    // this controller is already current, and otherwise searches the devices. True therefore also
    // covers the case where no device was found.
    return SelectLogged(inName, [&] { return SetCurrentController(named, GetOutputDeviceNames(), {}, {}) != 0; });
}

// Returns null unless the device matches an output of the current controller; a match with another
// definition does not count. The pointer leads into mControllers and must not be kept across a
// change to that list.
const ControllerDefinition* OutputMidiManager::FindCurrentControllerForDevice(const std::string& inDeviceName) const
{
    for (const ControllerDefinition& definition : mControllers)
        if (definition.mName == mCurrentControllerName)
            for (const std::string& output : definition.mOutputNames)
                if (Matches(definition, inDeviceName, output))
                    return &definition;
    return nullptr;
}

void OutputMidiManager::SendInitActions(const ControllerDefinition& inDefinition)
{
    // These actions follow no parameter, so they get a fixed value: 1.0 here and 0.0 for the
    // on-close actions.
    for (const ControllerAction& action : inDefinition.mInitActions)
        SendSysexAction(action, ParamValue(1.0f));
}

void OutputMidiManager::SendOnCloseActions(const ControllerDefinition& inDefinition)
{
    // Waiting feedback goes ahead of the closing messages. With mSleepBetweenMessages this call
    // stops after the first entry it sends, and the others stay pending.
    OutputMidi();
    for (const ControllerAction& action : inDefinition.mOnCloseActions)
        SendSysexAction(action, ParamValue(0.0f));
}

void OutputMidiManager::AddMidiConfigRpnActions(const std::string& inDefinitionName,
                                                const std::vector<RpnAssignment>& inAssignments, bool inNrpn)
{
    ControllerDefinition* definition = FindControllerToEdit(inDefinitionName);
    if (definition == nullptr)
        return;
    for (const RpnAssignment& assignment : inAssignments)
    {
        // Disabled assignments and those without a parameter get no action.
        if (!assignment.mEnabled || assignment.mParamId < 0)
            continue;
        ControllerAction action;
        action.mType = inNrpn ? kActionNrpn : kActionRpn;
        action.mVersion = 1;
        action.mParamId = assignment.mParamId;
        action.mItemId = assignment.mNumber;
        // try_emplace leaves an existing action alone, so the definition's own action for a
        // parameter outranks the configuration. Among the assignments the first one wins: if
        // numbers 5 and 9 both drive parameter 12 and arrive in that order, the action keeps
        // number 5.
        definition->mParamActions.try_emplace(assignment.mParamId, action);
    }
}

std::vector<OutputMidiManager::RpnAssignment>
OutputMidiManager::GetRpnAssignments(const JuceVorlakeLib::MidiConfigManager& inConfigs, bool inNrpn)
{
    const JuceVorlakeLib::MidiAssignmentIndex& config = inConfigs.GetCurrentMidiConfig(false);
    const JuceVorlakeLib::MidiAssignmentIndex::RPNTable& table =
        inNrpn ? config.mNRPNAssignments : config.mRPNAssignments;
    std::vector<RpnAssignment> assignments;
    // The remainder strips from the key everything above the number itself, so key kNbRPNNumbers +
    // 7 gives number 7, just as key 7 does.
    for (const auto& [key, entry] : table)
        assignments.push_back(
            {key % JuceVorlakeLib::MidiAssignmentConfig::kNbRPNNumbers, entry.mSendByAction, entry.mParamId});
    // The table has no order of its own: by number, so that the actions do not
    // depend on how the table was filled.
    std::sort(assignments.begin(), assignments.end(),
              [](const RpnAssignment& inA, const RpnAssignment& inB) { return inA.mNumber < inB.mNumber; });
    return assignments;
}

// Brings the current controller's control actions in line with the MIDI configuration. An
// inControl of -1 updates all of them, any other value just that control.
void OutputMidiManager::UpdateControlActionParams(JuceVorlakeLib::MidiConfigManager& ioConfigs, std::int32_t inControl)
{
    ControllerDefinition* definition = FindControllerToEdit(mCurrentControllerName);
    if (definition == nullptr)
        return;
    constexpr int kChannels = JuceVorlakeLib::MidiAssignmentConfig::kNbChannels;
    for (auto& [control, action] : definition->mControlActions)
    {
        if (inControl != -1 && control != inControl)
            continue;
        // The control's assignment on the first channel that has one.
        std::int32_t paramId = -1;
        // The loop ends at the first channel that yields a parameter. If channels 0 and 1 have
        // none and channel 2 has parameter 7, the action gets 7 and later channels are not asked.
        for (int channel = 0; channel < kChannels && paramId < 0; ++channel)
            paramId = ioConfigs.GetAssignedParamId(control, channel, false);
        action.mParamId = paramId < 0 ? -1 : paramId;
        // A control that drives the hardware's own display takes over at once.
        ioConfigs.SetTakeoverModeOnAllChannels(control, paramId < 0 ? 0 : 4);
        // The insert succeeds only for an id not seen before, so repeated updates do not register
        // this listener twice for one parameter.
        if (paramId >= 0 && mListenedParamIds.insert(paramId).second && mOwner != nullptr)
            mOwner->RegisterParamListener(static_cast<std::uint32_t>(paramId), this);
    }
}

// -- Parameter feedback -----------------------------------------------------------------------

bool OutputMidiManager::SelectLogged(const std::string& inName, const std::function<bool()>& inSelection)
{
    try
    {
        return inSelection();
    }
    catch (const std::exception& error)
    {
        // A selection runs from the host's device-connected message and from
        // the load of the definitions at start: passed on, the error would
        // cross the host's call into the plug-in, which no exception may
        // cross, and take the host down. Everything before the throw stays:
        // the definition is current and its port open or closed as the
        // selection left it.
        CLog::Write(kCategory, kLogError, "OutputMidiManager: selecting the controller \"", inName,
                    "\" stopped midway: ", error.what());
        return false;
    }
}

bool OutputMidiManager::IsEditInProgress() const
{
    // With an owner its answer alone decides; mEditInProgress counts only without one. In both, -1
    // means that no parameter is being edited.
    if (mOwner != nullptr)
        return mOwner->GetEditInProgressParamId() != -1;
    return mEditInProgress.load(std::memory_order_relaxed) != -1;
}

bool OutputMidiManager::IsNotificationIgnored(std::uint32_t inOrigin) const
{
    // An edit in progress silences the feedback of all parameters, not just the one being edited.
    // Such changes are dropped, not queued for later.
    const ParamChangeOrigin origin = ParamChangeOriginOf(inOrigin);
    return origin == ParamChangeOrigin::kNotStored || origin == ParamChangeOrigin::kTrackedGesture ||
           IsEditInProgress();
}

bool OutputMidiManager::IsOutsideControlChangeGuard(const ControllerAction& inAction) const
{
    // The comparison is strict: after a control change at 1000 ms, 1050 ms is still inside the
    // guard and 1051 ms is outside.
    return mClock() - inAction.mLastControlChangeTime > kControlChangeGuardNs;
}

void OutputMidiManager::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                 std::uint32_t inOrigin)
{
    if (inValue == nullptr || IsNotificationIgnored(inOrigin))
        return;
    if (IsMessageThread())
    {
        HandleNotification(static_cast<std::int32_t>(inParamId), *inValue, inOrigin);
        return;
    }
    // The pending list, the last values and the timer belong to the message
    // thread: a change from elsewhere is handed over there.
    std::weak_ptr<bool> alive = mAlive;
    // The value is copied into the call, since inValue need not outlive this notification. The
    // weak pointer lets the call find out that the manager has gone before it touches any member.
    juce::MessageManager::callAsync([this, alive, inParamId, value = *inValue, inOrigin] {
        if (const std::shared_ptr<bool> live = alive.lock(); live && *live)
            HandleNotification(static_cast<std::int32_t>(inParamId), value, inOrigin);
    });
}

void OutputMidiManager::HandleNotification(std::int32_t inParamId, const ParamValue& inValue, std::uint32_t inOrigin)
{
    if (mOutputPort == nullptr)
        return;
    // The editable definition is needed because ProcessAction writes the time of the last control
    // change into the action.
    ControllerDefinition* definition = FindControllerToEdit(mCurrentControllerName);
    if (definition == nullptr)
        return;
    if (const auto it = definition->mParamActions.find(inParamId); it != definition->mParamActions.end())
        ProcessAction(it->second, inParamId, inValue, inOrigin);
    for (auto& [control, action] : definition->mControlActions)
        if (action.mParamId == inParamId)
        {
            ProcessAction(action, inParamId, inValue, inOrigin);
            break;
        }
}

// Decides by origin whether a change is sent to the device or only noted as a value the device
// already has. Say a control change sets 0.5 and mTransmitFromCC is off: 0.5 and the time are
// recorded. A change of another origin 30 ms later is dropped by the guard; one 60 ms later is
// queued if mTransmitFromOther is set, and SendIfChanged still holds it back if it is 0.5 and
// mOnlyIfChanged is set.
void OutputMidiManager::ProcessAction(ControllerAction& ioAction, std::int32_t inParamId, const ParamValue& inValue,
                                      std::uint32_t inOrigin)
{
    bool transmit = false;
    bool record = false;
    const ParamChangeOrigin origin = ParamChangeOriginOf(inOrigin);
    if (origin == ParamChangeOrigin::kMidiControlChange)
    {
        transmit = ioAction.mTransmitFromCC;
        if (!transmit)
        {
            ioAction.mLastControlChangeTime = mClock();
            record = true;
        }
    }
    else if (origin == ParamChangeOrigin::kRpnOrNrpn)
    {
        transmit = ioAction.mTransmitFromRPN;
        record = !transmit;
    }
    else
        transmit = ioAction.mTransmitFromOther;

    if (record)
    {
        mLastValues.insert_or_assign(inParamId, inValue);
        // An older value still waiting would be sent after the device's own newer one and move it
        // back, so it is removed.
        if (ioAction.mAsync)
            std::erase_if(mPendingParams, [inParamId](const auto& inEntry) { return inEntry.first == inParamId; });
        return;
    }
    if (!transmit || !IsOutsideControlChangeGuard(ioAction))
        return;
    const auto pending = std::find_if(mPendingParams.begin(), mPendingParams.end(),
                                      [inParamId](const auto& inEntry) { return inEntry.first == inParamId; });
    // An async action keeps one entry per parameter: a newer value replaces the waiting one and
    // keeps its place in the queue. Other actions queue every value, so the device receives each
    // step in order.
    if (ioAction.mAsync && pending != mPendingParams.end())
        pending->second = inValue;
    else
        mPendingParams.emplace_back(inParamId, inValue);
    // Starting a running timer would begin its interval again, and a dense stream of changes could
    // keep putting off the output.
    if (!isTimerRunning())
        startTimer(1);
}

void OutputMidiManager::SendIfChanged(const ControllerAction& inAction, const ParamValue& inValue, bool& ioSent,
                                      const ControllerDefinition& inDefinition)
{
    if (inAction.mOnlyIfChanged)
        if (const auto last = mLastValues.find(inAction.mParamId); last != mLastValues.end() && last->second == inValue)
            return;
    // ioSent is raised only with mSleepBetweenMessages. It tells OutputMidi to stop until the next
    // tick, so false does not mean that nothing was sent.
    SendSysexAction(inAction, inValue);
    if (inDefinition.mSleepBetweenMessages)
        ioSent = true;
}

// Without mSleepBetweenMessages one run empties the whole list. With it, each run sends the first
// entry that has something to send, removes it and starts the timer for the next. Entries passed
// over stay until a run sends nothing: from A, B, C with A unchanged, the runs send B, then C, and
// the third clears A.
void OutputMidiManager::OutputMidi()
{
    // The timer runs only while entries wait; the branch that leaves some behind starts it again.
    stopTimer();
    const ControllerDefinition& definition = FindController(mCurrentControllerName);
    for (std::size_t i = 0; i < mPendingParams.size(); ++i)
    {
        const auto [id, value] = mPendingParams[i];
        bool sent = false;
        if (const auto it = definition.mParamActions.find(id); it != definition.mParamActions.end())
            SendIfChanged(it->second, value, sent, definition);
        // As in HandleNotification, only the first control bound to the parameter is served. A
        // parameter action and a control action for the same entry both go out in one run.
        for (const auto& [control, action] : definition.mControlActions)
            if (action.mParamId == id)
            {
                SendIfChanged(action, value, sent, definition);
                break;
            }
        if (sent)
        {
            std::ostringstream text;
            if (value.IsFloat())
                text << std::fixed << std::setprecision(6) << value.GetFloat();
            else
                text << "data";
            CLog::Write(kCategory, kLogInfo, "[OutputMidi] Processing ASYNC param ", id, " with value ", text.str());
            mPendingParams.erase(mPendingParams.begin() + static_cast<std::ptrdiff_t>(i));
            startTimer(1);
            return;
        }
    }
    mPendingParams.clear();
}

} // namespace Vorlake::WrapperLib
