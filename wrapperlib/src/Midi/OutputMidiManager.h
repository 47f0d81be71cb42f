// The one MIDI output manager of a plug-in instance, shared by the controller
// and the processing side.
#pragma once

#include "VorlakeProcessor/SpscQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

struct MidiOutputParameterPacket
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
    std::int32_t mExtra = 0;
};

struct MidiOutputNote
{
    std::int32_t mNote = -1; // -1: all notes off
    std::int32_t mVelocity = 0;
    bool mOn = false;
    std::int32_t mSlot = 0;
    std::int32_t mChannel = 0;
};

// The hardware controllers' MIDI output: the audio-side queues that the
// processing threads fill and a sender thread drains, and the controller side
// (controller definitions, ports, devices). The hardware part is inert: it
// knows no definition, so no device is ever connected, and it counts the
// refresh requests the controller sends it.
class OutputMidiManager
{
public:
    static constexpr std::size_t kQueueCapacity = 2048;

    explicit OutputMidiManager(BaseController* inController = nullptr) : mController(inController) {}
    virtual ~OutputMidiManager() = default;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // -- Audio queues ---------------------------------------------------------------------------
    // Processing threads (one at a time per queue): drop the packet when full.
    bool AddParameterPacketOnAudioMidiOutputQueue(const MidiOutputParameterPacket& inPacket);
    bool AddMidiNoteOnAudioMidiOutputQueue(std::int32_t inNote, std::int32_t inVelocity, bool inOn, std::int32_t inSlot,
                                           std::int32_t inChannel);
    // Queue 0: the parameter queue; queue 1: the note queue.
    void SendAllNotesOffOnAudioMidiOutputQueue(int inQueue);
    bool IsParameterQueueEmpty() const { return mParameterQueue.Empty(); }
    bool IsNoteQueueEmpty() const { return mNoteQueue.Empty(); }
    // Wakes the sender thread (processing side: no lock taken).
    void Wake();
    // Sender side.
    bool PopParameter(MidiOutputParameterPacket& outPacket) { return mParameterQueue.Pop(outPacket); }
    bool PopNote(MidiOutputNote& outNote) { return mNoteQueue.Pop(outNote); }
    // Waits until woken or the time-out passes; clears the wake flag.
    bool WaitForWork(std::chrono::milliseconds inTimeout);
    std::atomic<bool> mEnabled{false};
    std::atomic<std::int32_t> mMode{0};
    std::atomic<bool> mWakeFlag{false};

    // -- Controller side ------------------------------------------------------------------------
    std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inFlag);
    bool HasCurrentController() const { return false; }
    std::vector<std::string> FindConnectedDevice() const { return {}; }
    BaseController* GetController() const { return mController; }
    // 1 for controllers that send NRPN values as plain 14-bit numbers (every
    // generic controller), 0 for those that send signed values.
    int GetCurrentControllerKind() const { return 1; }
    // Re-reads the assignments of its controls: all (-1) or those on one controller number.
    void RefreshAssignments(std::int32_t inController) { mRefreshedControllers.push_back(inController); }
    void ResendCurrentValues() { ++mResendCount; }
    // The current hardware controller's model name (empty: none).
    const std::string& GetCurrentControllerName() const { return mCurrentControllerName; }

    std::string mCurrentControllerName;
    std::vector<std::int32_t> mRefreshedControllers;
    int mResendCount = 0;
    // Whether the current MIDI output port is locked for browsing.
    bool mPortLocked = false;
    // Capability bits of the current controller's definition (bit n is 1 << n).
    std::uint32_t mCapabilities = 0;
    bool HasCapability(int inBit) const { return (mCapabilities & (1u << inBit)) != 0; }

    // -- Output port --------------------------------------------------------------------------
    // Tries to open the output port again; true when it is open now (counted).
    bool RetryOpenPort()
    {
        ++mPortRetries;
        return mPortOpens;
    }
    const std::string& GetPortName() const { return mPortName; }
    // The message a host other than the stand-alone one shows for the port.
    std::string GetPortMessage() const { return "The MIDI port " + mPortName + " could not be opened."; }
    bool mPortOpens = false;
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
    // The controller definitions a connected device may match: the stand-in's
    // are the names it was given (the "MIDI Controller" items).
    std::vector<std::string> mDefinitionNames;
    // A device was connected: true when one definition matches its name (the
    // port number and the letter case aside); that definition becomes current.
    bool OnDeviceConnected(const std::string& inDeviceName);
    void RemoveConnectedDevice(const std::string& inDeviceName) { std::erase(mConnectedDevices, inDeviceName); }

private:
    BaseController* mController;
    SpscQueue<MidiOutputParameterPacket, kQueueCapacity> mParameterQueue;
    SpscQueue<MidiOutputNote, kQueueCapacity> mNoteQueue;
    std::mutex mWakeMutex;
    std::condition_variable mWakeCondition;
};

} // namespace Vorlake::WrapperLib
