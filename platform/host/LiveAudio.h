// Live audio for a host that shows the editor: blocks processed on an audio
// thread of their own at the pace of playback, as a host playing through a
// sound card does, with notes pressed and released from the host's thread.
// What the processor reports back (meters, loads) reaches the controller on
// the host's thread through its run loop, never from the audio thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/PluginInstance.h"

namespace kyvhost
{

class LiveAudio
{
public:
    // The instance must be created but not started; it is started here in
    // real-time mode and stopped again by stop() or the destructor.
    LiveAudio(PluginInstance& instance, double sampleRate, Steinberg::int32 blockSize);
    ~LiveAudio();
    LiveAudio(const LiveAudio&) = delete;
    LiveAudio& operator=(const LiveAudio&) = delete;

    // Pitch 0 to 127, velocity 1 to 127; the note sounds from the next block
    // on and is held until noteOff (or allNotesOff).
    void noteOn(int pitch, int velocity);
    void noteOff(int pitch);
    void allNotesOff();
    // The notes held now, in the order pressed.
    std::vector<int> heldNotes() const;
    // Blocks processed so far.
    Steinberg::int64 blocks() const { return mBlocks.load(); }
    // Ends the audio thread and stops the instance; safe to call twice.
    void stop();

private:
    class ReportTimer;
    void run();
    // On the host's thread: the values the processor reported since the last call.
    void applyReportedValues();

    PluginInstance& mInstance;
    double mSampleRate;
    Steinberg::int32 mBlockSize;
    mutable std::mutex mMutex;
    // Note events for the next block: pitch, velocity (0 = off).
    std::vector<std::pair<int, int>> mPendingNotes;
    std::vector<int> mHeld;
    // Last value of each parameter the processor reported, not yet applied.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> mReported;
    std::atomic<bool> mRunning{false};
    std::atomic<Steinberg::int64> mBlocks{0};
    std::string mError;
    Steinberg::IPtr<ReportTimer> mTimer;
    std::thread mThread;
};

} // namespace kyvhost
