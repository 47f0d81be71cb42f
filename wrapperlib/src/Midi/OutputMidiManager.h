// The one MIDI output manager of a plug-in instance, shared by the controller
// and the processing side.
#pragma once

#include "Midi/ControllerDefinition.h"
#include "Midi/ControllerDefinitionReader.h"
#include "Midi/IOutputMidiOwner.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/MidiOutputPorts.h"
#include "Midi/SysexMessages.h"
#include "Params/BaseParameter.h"
#include "Params/EditSource.h"
#include "VorlakeProcessor/SpscQueue.h"
#include "basics/MessageThreadTimer.h"
#include "basictools/XmlTools.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Vorlake::WrapperLib
{

// Problems met while listing controller names: log level and text.
using ControllerFileProblems = std::vector<std::pair<int, std::string>>;

struct MidiOutputParameterPacket
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
    std::int32_t mExtra = 0;
};

// A short MIDI message as the note queue holds it: the status byte in bits
// 0..7, the first data byte in bits 8..15, the second in bits 16..23.
constexpr std::int32_t PackShortMidiMessage(std::uint8_t inStatus, std::uint8_t inData1, std::uint8_t inData2)
{
    return static_cast<std::int32_t>(inStatus | (inData1 << 8) | (inData2 << 16));
}
constexpr std::uint8_t ShortMidiMessageByte(std::int32_t inPacked, int inIndex)
{
    return static_cast<std::uint8_t>((static_cast<std::uint32_t>(inPacked) >> (8 * inIndex)) & 0xFF);
}

// How the hardware output tells the sources of a change apart: a change from
// a MIDI control change, one from an RPN or NRPN message, an edit whose
// gesture the controller tracks, a value that is not stored (a takeover
// preview, or the manager's own relay), and every other source (the host's
// own changes among them).
enum class ParamChangeOrigin : std::int32_t
{
    kTrackedGesture = 0,
    kMidiControlChange = 5,
    // Not the parameter's value: a takeover preview announces where the
    // hardware's knob stands while the parameter keeps its own value, and a
    // relay is the manager's own output coming back. Sending a preview would
    // put the knob's position on the controller's display and LEDs in place
    // of the value the user has to reach to pick the parameter up.
    kNotStored = 6,
    kRpnOrNrpn = 12,
    kOther = -1,
};

constexpr ParamChangeOrigin ParamChangeOriginOf(std::uint32_t inSource)
{
    switch (inSource)
    {
        case kSourceMidiController:
            return ParamChangeOrigin::kMidiControlChange;
        case kSourceNrpn:
            return ParamChangeOrigin::kRpnOrNrpn;
        case kSourceGesture:
            return ParamChangeOrigin::kTrackedGesture;
        case kSourceTakeoverPreview:
        case kSourceOutputMidiRelay:
            return ParamChangeOrigin::kNotStored;
        default:
            return ParamChangeOrigin::kOther;
    }
}

// The hardware controllers' MIDI output: the controller definitions read from
// the definition files, the current controller, the output port and its
// factory, the SysEx actions, and the audio-side queues that the processing
// threads fill and the sender thread "OutputMidiMgr" drains.
// The controller layouts that stand for any keyboard ("Generic MIDI Controller" and the two knob layouts).
inline constexpr const char* kGenericControllerName = "Generic MIDI Controller";
bool IsGenericControllerName(const std::string& inName);

class OutputMidiManager : public IParamListener, private JuceVorlakeLib::MessageThreadTimer
{
public:
    // Nanoseconds of a monotonic clock (injected by tests).
    using Clock = std::function<std::int64_t()>;

    static constexpr std::size_t kQueueCapacity = 512;
    // Whether the constructor starts the sender thread. Tests of the
    // producers that read the queues themselves go without it.
    enum class SenderThread
    {
        kStart,
        kNone,
    };

    // The port factory: the shared single-port library when it loads, else the
    // toolkit's MIDI outputs.
    explicit OutputMidiManager(IOutputMidiOwner* inOwner = nullptr);
    // A given port factory (tests, tools); null: the default one.
    OutputMidiManager(IOutputMidiOwner* inOwner, std::unique_ptr<IMidiOutputPortFactory> inFactory,
                      SenderThread inSender = SenderThread::kStart);
    // Stops and joins the sender thread before anything else goes.
    virtual ~OutputMidiManager();
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // -- Audio queues ---------------------------------------------------------------------------
    // Processing threads (one at a time per queue): bounded copies, no
    // allocation, no lock, no log. A full queue drops the entry, counts it
    // (the sender thread logs the count) and answers false.
    bool AddParameterPacketOnAudioMidiOutputQueue(const MidiOutputParameterPacket& inPacket);
    // The note for the hardware; while note output is on in parts mode the
    // channel is the part's (part - 1).
    bool AddMidiNoteOnAudioMidiOutputQueue(std::int32_t inNote, std::int32_t inVelocity, bool inOn, std::int32_t inPart,
                                           std::int32_t inChannel);
    // All notes off on that channel.
    bool SendAllNotesOffOnAudioMidiOutputQueue(std::int32_t inChannel);
    bool IsParameterQueueEmpty() const { return mAudioParamQueue.Empty(); }
    bool IsNoteQueueEmpty() const { return mMidiNoteQueue.Empty(); }
    // Wakes the sender thread (processing side: no lock taken).
    void Wake();
    // Whether the sender thread has been asked to work since it last woke.
    bool IsWakeRequested() const { return mWakeRequested.load(std::memory_order_acquire); }
    // Consumer access for a manager without sender thread (tests of the producers).
    bool PopParameter(MidiOutputParameterPacket& outPacket) { return mAudioParamQueue.Pop(outPacket); }
    bool PopNote(std::int32_t& outPacked) { return mMidiNoteQueue.Pop(outPacked); }
    // Whether the audio thread may queue notes (nothing switches it on), and
    // the current definition's forwarding mode (0 none, 1 all, 2 parts).
    std::atomic<bool> mOutputActive{false};
    std::atomic<std::int32_t> mMidiForwardMode{0};

    // -- Sender thread ("OutputMidiMgr") ---------------------------------------------------------
    // Its body: sleeps until woken, then drains the queues and forwards the notes.
    void WaitAndSendQueueDataToOutput();
    // Each entry of a queue goes back through ParamChangedNotification as a
    // relay of the manager's own, which is never sent.
    virtual void DrainParamQueue();
    virtual void DrainAudioParamQueue();
    // The queued notes to the port, under the send lock.
    virtual void MIDIForward();
    // Packets relayed by the sender thread so far (a test's way of waiting for it).
    std::uint64_t GetRelayedPacketCount() const { return mRelayedPackets.load(std::memory_order_acquire); }

    // -- Controller definitions ---------------------------------------------------------------
    // Reads one main definition file (its includes and the product file);
    // what LoadMIDIControllers returns. A refusal is logged and passed on.
    virtual bool LoadControllersFile(const std::string& inPath, const ParamNameResolver& inResolver);
    // Replaces every definition by those under the root and selects the start
    // controller. False for a missing root or one without "controller". A
    // refusal throws; the definitions read before it stay, none selected.
    virtual bool LoadMIDIControllers(const XmlNode* inRoot, const std::string& inPath,
                                     const ParamNameResolver& inResolver);
    // The controller names a main file offers (the default one first when
    // asked for, then its own, then those of its includes and, with the flag,
    // of the product file), without reading definitions. Skipped includes are
    // logged; a refused file (not well-formed, a required node or attribute
    // missing) throws its error.
    static std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inWithDefaultAndProduct);
    // The same, handing the problems back (level, text) instead of logging
    // them; a refusal is one more problem and gives no names.
    static std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inWithDefaultAndProduct,
                                                         ControllerFileProblems& outProblems);
    // The product's own definition file ("KYV V.xml" in the shared folder's
    // "controllers"); empty when there is no shared folder.
    static std::string GetProductControllersFile();
    virtual std::int32_t GetRpnValueMode() { return mRpnValueMode; }

    // The definition of that name (the first one), else mNoController.
    const ControllerDefinition& FindController(const std::string& inName) const;
    const ControllerDefinition& GetCurrentController() const { return FindController(mCurrentControllerName); }
    const std::vector<ControllerDefinition>& GetControllers() const { return mControllers; }
    const StandaloneSettings& GetStandaloneSettings() const { return mStandalone; }
    // Selects a definition when called on the toolkit's message thread; false
    // off it, without a message manager, or when no definition was selected.
    // A selection that throws midway (the hardware side missing) is logged:
    // what was selected up to there stays, and the answer is false.
    bool SetCurrentControllerOnMessageThread(const std::string& inName);
    // The controller chosen by name (a "MIDI Controller" item, a device that
    // carries its name): its definition, or, for a name that no definition
    // has, that name without port. Message thread; logged like the above.
    bool SelectControllerNamed(const std::string& inName);
    // Makes the definition current and opens the port of the device that
    // matches its port names (the last match wins; exact names, or contained
    // ones with "substr"). The previous controller's on-close actions go
    // first, the new one's init actions once its port is open. Returns 1 when
    // the port is open, 0 when it failed to open, 2 when no port was wanted
    // or no device matched. Message thread.
    virtual int SetCurrentController(const ControllerDefinition& inDefinition,
                                     const std::vector<std::string>& inDeviceNames, std::string inInputName,
                                     std::string inOutputName);
    // Replaces the output port by the device at that index (-1: none, 2).
    virtual int SetMidiOutput(const ControllerDefinition& inDefinition, const std::string& inInputName,
                              const std::string& inOutputName, std::int32_t inDeviceIndex);
    // The names of the definitions with an output name matching a device.
    void FindConnectedDevice(std::vector<std::string>& outNames) const;
    // A device arrived: selects the first definition it matches (a selection
    // that throws midway is logged, as above).
    bool SelectControllerForDevice(const std::string& inDeviceName);
    // The current definition when the device matches it, else null.
    const ControllerDefinition* FindCurrentControllerForDevice(const std::string& inDeviceName) const;
    virtual void SendInitActions(const ControllerDefinition& inDefinition);
    virtual void SendOnCloseActions(const ControllerDefinition& inDefinition);
    // Whether a change of that origin is never sent (an edit in progress, a
    // tracked gesture, a relay of the manager's own).
    virtual bool IsNotificationIgnored(std::uint32_t inOrigin) const;
    // More than 50 ms since the action last left a control change unsent.
    virtual bool IsOutsideControlChangeGuard(const ControllerAction& inAction) const;
    // The output timer's tick: sends what is pending (one parameter per tick
    // when the definition sleeps between messages).
    void OutputMidi();
    bool IsOutputTimerRunning() const { return isTimerRunning(); }
    // The parameter whose edit gesture is in progress (-1: none) of a manager
    // without owner; the owner's is asked otherwise.
    void SetEditInProgress(std::int32_t inParamId) { mEditInProgress.store(inParamId, std::memory_order_relaxed); }
    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    static std::int64_t MonotonicNanoseconds();
    // "rpn" (NRPN false) or "nrpn" actions for the enabled assignments of a
    // MIDI configuration, added to the definition of that name.
    struct RpnAssignment
    {
        std::int32_t mNumber = 0;
        bool mEnabled = false;
        std::int32_t mParamId = -1;
    };
    void AddMidiConfigRpnActions(const std::string& inDefinitionName, const std::vector<RpnAssignment>& inAssignments,
                                 bool inNrpn);
    // The current configuration's RPN (NRPN false) or NRPN assignments, as
    // AddMidiConfigRpnActions takes them.
    static std::vector<RpnAssignment> GetRpnAssignments(const JuceVorlakeLib::MidiConfigManager& inConfigs,
                                                        bool inNrpn);
    // The MIDI learn configuration changed (inControl -1) or one control's
    // assignment did: the current definition's control actions follow their
    // controls' assigned parameters, with takeover mode 4 on an assigned
    // control and 0 on an unassigned one; a newly named parameter is listened to.
    void UpdateControlActionParams(JuceVorlakeLib::MidiConfigManager& ioConfigs, std::int32_t inControl);
    // Test access to the unused paths (notes are never forwarded, RPN output
    // stays muted).
    void SetOutputActiveForTest(bool inActive) { mOutputActive.store(inActive); }
    void SetRpnOutputMutedForTest(bool inMuted) { mRpnOutputMuted = inMuted; }

    // -- SysEx actions -------------------------------------------------------------------------
    // Sends the action's messages for the value through the port (under the
    // send lock) and records the value as the last one of its parameter.
    virtual void SendSysexAction(const ControllerAction& inAction, const ParamValue& inValue);
    // "send_current_values": every value and LED action of the current
    // definition with its parameter's current value, now or paced by the timer.
    void SendCurrentValues();
    // The output port (null: none); the manager owns it.
    IMidiOutputPort* GetOutputPort() const { return mOutputPort.get(); }
    void SetOutputPort(std::unique_ptr<IMidiOutputPort> inPort);
    // Closes the controller's devices (the plug-in stops); the definitions stay.
    void CloseDevices();
    IMidiOutputPortFactory* GetPortFactory() const { return mPortFactory.get(); }
    const std::unordered_map<std::int32_t, ParamValue>& GetLastValues() const { return mLastValues; }
    // Changes waiting for the output timer.
    const std::vector<std::pair<std::int32_t, ParamValue>>& GetPendingParams() const { return mPendingParams; }

    std::set<std::int32_t> mListenedParamIds;
    // A listened parameter changed: its actions go out from the output timer.
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;

    // -- Controller side (the controller's hardware services) -----------------------------------
    bool HasCurrentController() const { return !mCurrentControllerName.empty(); }
    IOutputMidiOwner* GetOwner() const { return mOwner; }
    // 1 for controllers that send NRPN values as plain 14-bit numbers (every
    // generic controller), 0 for those that send signed values.
    int GetCurrentControllerKind() const { return 1; }
    // The controller asked for every value again (its "send values" button, the end of a learn).
    void ResendCurrentValues() { SendCurrentValues(); }
    // The current hardware controller's model name (empty: none).
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }

    std::string mCurrentControllerName;
    // Whether the current MIDI output port is locked for browsing.
    bool mPortLocked = false;
    // Capability bit n (1 << n) of the current controller's definition: the
    // flags its file gives, read where they are kept so that a newly chosen
    // controller's capabilities count at once.
    bool HasCapability(int inBit) const { return (GetCurrentController().mFlags & (1u << inBit)) != 0; }

    // -- Output port --------------------------------------------------------------------------
    // Tries to open the output port of the named controller again (its
    // definition chosen anew, message thread only; the current one when no
    // name is given); true when a port is open now. The tries are counted for
    // the failure report.
    bool RetryOpenPort(const std::string& inControllerName);
    const std::string& GetPortName() const { return mPortName; }
    // The message a host other than the stand-alone one shows for the port.
    std::string GetPortMessage() const { return "The MIDI port " + mPortName + " could not be opened."; }
    int mPortRetries = 0;
    std::string mPortName;

    // -- Stand-alone host -----------------------------------------------------------------------
    // The device lists and flags the stand-alone host is told when it connects.
    std::string mFirstDeviceList;
    std::string mSecondDeviceList;
    bool mAsksForHostByte = false;
    bool mDeviceFlags[2] = {false, false};
    std::vector<std::string> mInputList;
    std::string mInputDeviceName;
    std::string mOutputDeviceName;
    std::vector<std::string> mOutputList;
    std::vector<std::string> mConnectedDevices;
    // The controller definitions a connected device may match: without
    // definition files, the names it was given (the "MIDI Controller" items).
    std::vector<std::string> mDefinitionNames;
    // A device was connected: true when one definition matches its name (the
    // port number and the letter case aside); that definition becomes current.
    bool OnDeviceConnected(const std::string& inDeviceName);
    // A device went: the current definition's on-close actions when it was its device.
    void RemoveConnectedDevice(const std::string& inDeviceName);

private:
    class SendLock;
    class SysexLog;
    void timerCallback() override { OutputMidi(); }
    // Runs a notification's work on the message thread.
    void HandleNotification(std::int32_t inParamId, const ParamValue& inValue, std::uint32_t inOrigin);
    void ProcessAction(ControllerAction& ioAction, std::int32_t inParamId, const ParamValue& inValue,
                       std::uint32_t inOrigin);
    void SendIfChanged(const ControllerAction& inAction, const ParamValue& inValue, bool& ioSent,
                       const ControllerDefinition& inDefinition);
    ControllerDefinition* FindControllerToEdit(const std::string& inName);
    void ChooseDefaultFactory();
    ControllerReadContext MakeReadContext(const std::string& inPath, const ParamNameResolver& inResolver) const;
    void ReadIncludedFile(const ControllerReadContext& inContext, const std::string& inPath);
    // Runs a selection, logging what it throws midway; false then.
    bool SelectLogged(const std::string& inName, const std::function<bool()>& inSelection);
    void StartSender();
    void StopSender();
    // The entries the audio queues refused, logged by the sender thread: the
    // audio thread writing the log itself would miss its block's deadline.
    void LogQueueOverflows();
    bool IsEditInProgress() const;

    IOutputMidiOwner* mOwner;
    std::vector<ControllerDefinition> mControllers;
    ControllerDefinition mNoController;
    bool mRpnOutputMuted = true;
    std::unordered_map<std::int32_t, ParamValue> mLastValues;
    std::vector<std::pair<std::int32_t, ParamValue>> mPendingParams;
    StandaloneSettings mStandalone;
    std::int32_t mPatchIdSetValues = 0;
    std::int32_t mPatchIdGlobal = 0;
    // One producer (a processing thread) and one consumer (the sender thread)
    // each; mParamQueue has no producer yet.
    SpscQueue<MidiOutputParameterPacket, kQueueCapacity> mAudioParamQueue;
    SpscQueue<MidiOutputParameterPacket, kQueueCapacity> mParamQueue;
    SpscQueue<std::int32_t, kQueueCapacity> mMidiNoteQueue;
    std::atomic<std::uint64_t> mAudioParamOverflows{0};
    std::atomic<std::uint64_t> mMidiNoteOverflows{0};
    std::atomic<std::uint64_t> mRelayedPackets{0};
    std::condition_variable mWakeCondition;
    std::mutex mWakeMutex;
    std::atomic<std::int32_t> mSendLock{0};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mWakeRequested{false};
    std::thread mSenderThread;
    std::string mOpenedPortName;
    std::string mConnectedInputName;
    std::string mConnectedOutputName;
    std::unique_ptr<IMidiOutputPortFactory> mPortFactory;
    std::unique_ptr<IMidiOutputPort> mOutputPort;
    std::int32_t mRpnValueMode = 1;
    std::atomic<std::int32_t> mEditInProgress{-1};
    Clock mClock = &OutputMidiManager::MonotonicNanoseconds;
    // Refusals already logged (a value that does not fit a data byte repeats
    // on every change of its parameter).
    std::unordered_set<std::string> mReportedRefusals;
    // Revoked by the destructor: a lock state posted from the library's thread
    // reaches nothing once the manager has gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Vorlake::WrapperLib
