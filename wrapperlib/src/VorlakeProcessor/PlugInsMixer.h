// Runs the engines of one plug-in instance for every host audio block: up to
// three slots, slot 0 last with the other slots' audio as its inputs. Slot 2
// may run on the worker thread "Slot B" while the audio thread renders slot 1.
//
// Threads: Process runs on the host's audio thread and allocates nothing;
// SetSampleRate and StartThreads run on the set-up thread while processing is
// stopped. The audio thread's wait for "Slot B" is bounded: a slot that is not
// finished in time is left out of that block (silence) and counted, and its
// engine stays locked until the thread has finished with it.
//
// Use from the controller: construct with the engine host's slots and the
// ProcessDataManager; SetSampleRate from setupProcessing; StartThreads(true)
// from setActive(true) and StartThreads(false) from setActive(false); Process
// for every host block (audio thread), with the controller's
// PresetTransitionState; PushParametersWithoutAudio from process when the host
// sends no audio buffers (blocks of 0 samples do it inside Process). The CPU
// parameter, the statistics sink and the MIDI controller input state are set
// once before processing starts.
#pragma once

#include "VorlakeProcessor/EngineInterface.h"
#include "VorlakeProcessor/ProcessDataWithBuffers.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstparameterchanges.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Vorlake
{
class PerfMeasure;
}

namespace Vorlake::WrapperLib
{

class PlugInHandler;
class PlugInsManager;
class ProcessDataManager;

// The controller's per-block state of smooth preset transitions, as far as the
// mixer reads and writes it.
struct PresetTransitionState
{
    std::int32_t mTransitionKind = 0;         // 0 none, 1 switch at first note, 2 play both
    std::array<std::int32_t, 3> mSlotState{}; // 0 current only, 1 transition only, 2 both
    std::array<float, 3> mFadeLevel{};
    std::array<std::int32_t, 3> mFadeMode{}; // 0 none, 1 first slope, 2 second slope
    float mFirstSlope = 0.0f;                // per sample
    float mSecondSlope = 0.0f;
    std::uint8_t mParallelAllowed = 1;
    // Set: every slot whose previous engine alone sounds lets both sound.
    std::uint8_t mPromote = 0;
    // 1: a transition waits for its fade to start.
    std::int32_t mSwitchRequest = 0;
    std::array<std::uint8_t, 3> mReady{};
    // Set: a slot whose engine still loads asynchronously is not ready.
    std::uint8_t mWaitForAsyncLoad = 0;
    std::array<std::uint8_t, 3> mAsyncLoading{};
    // Notes still sounding in slot 0's previous engine while both engines of
    // slot 0 sound (bit n of word n / 64); the mixer clears them as their
    // note-offs arrive.
    std::array<std::uint64_t, 2> mHeldNoteMask{};
    std::int32_t mHeldNoteCount = 0;
    // Offline blocks read engine values back only in mode 4.
    std::int32_t mOfflineReadBackMode = 0;
    // The controller's host code (0 to 11), copied at every block.
    std::int32_t mHostCode = 0;
};

// The controller's record of the MIDI controllers received (16 channels x 130
// controllers, two tables). When the transport starts or an offline render
// begins, the mixer marks every entry as not received; the flag keeps it from
// doing so again until the transport stops.
struct MidiControllerInputState
{
    static constexpr std::size_t kEntryCount = 16 * 130;
    struct Entry
    {
        float mValue = -1.0f;
        float mPrevious = -1.0f;
        std::int32_t mCount = 0;
    };
    std::array<std::array<Entry, kEntryCount>, 2> mTables{};
    std::uint8_t mResetDone = 0;
};

// Where the mixer sends one statistics record per block (set by the controller).
class StatisticsSink
{
public:
    struct Record
    {
        float mElapsedMilliseconds = 0.0f;
        // Per worker: microseconds per engine sample, 0 when the worker did not run.
        std::array<float, 4> mMicrosecondsPerSample{};
        std::uint16_t mSampleCount = 0;
        std::uint16_t mInputBusCount = 0;
        float mSampleRate = 0.0f;
    };
    virtual ~StatisticsSink() = default;
    virtual bool enabled() const = 0;
    // False when the sink's queue is full (the record is dropped).
    virtual bool push(const Record& inRecord) = 0;
};

// The engine slots as the mixer sees them (the engine host, or a test double).
class IMixerSlots
{
public:
    virtual ~IMixerSlots() = default;
    virtual std::uint32_t GetSlotCount() const = 0;
    // Audio side: one try per block; false when held or a pause is requested.
    virtual bool TryLockSlot(std::uint32_t inSlot) = 0;
    virtual void UnlockSlot(std::uint32_t inSlot) = 0;
    // The current engine of a slot; null when none.
    virtual PlugInHandler* GetCurrentHandler(std::uint32_t inSlot) = 0;
    // The slot's previous engine during a smooth transition; null when none.
    virtual bool TryLockTransitionSlot(std::uint32_t /*inSlot*/) { return false; }
    virtual void UnlockTransitionSlot(std::uint32_t /*inSlot*/) {}
    virtual PlugInHandler* GetTransitionHandler(std::uint32_t /*inSlot*/) { return nullptr; }
    // Applies the sample rate and standalone buffer size to every engine.
    virtual void ApplySampleRate(float /*inRate*/, std::optional<std::int32_t> /*inStandaloneBufferSize*/) {}
    // Audio side: reads the slot's engine values back for the user interface;
    // false when it could not be done this time.
    virtual bool ReadBackSlotValues(std::uint32_t /*inSlot*/) { return true; }
    // Resets every engine handler the host keeps (current, previous and spare).
    virtual void ResetHandlers() {}
};

// The engine host's slots.
class PlugInsManagerSlots : public IMixerSlots
{
public:
    explicit PlugInsManagerSlots(PlugInsManager& ioHost) : mHost(ioHost) {}
    std::uint32_t GetSlotCount() const override;
    bool TryLockSlot(std::uint32_t inSlot) override;
    void UnlockSlot(std::uint32_t inSlot) override;
    PlugInHandler* GetCurrentHandler(std::uint32_t inSlot) override { return HandlerIn(inSlot, false); }
    bool TryLockTransitionSlot(std::uint32_t inSlot) override;
    void UnlockTransitionSlot(std::uint32_t inSlot) override;
    PlugInHandler* GetTransitionHandler(std::uint32_t inSlot) override { return HandlerIn(inSlot, true); }
    void ApplySampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize) override;
    bool ReadBackSlotValues(std::uint32_t inSlot) override;
    void ResetHandlers() override;

private:
    // A slot index beyond the host's lists is logged and gives none.
    PlugInHandler* HandlerIn(std::uint32_t inSlot, bool inTransition);

    PlugInsManager& mHost;
};

class PlugInsMixer
{
public:
    static constexpr int kMaxSamples = kMaxBlockSamples;
    static constexpr std::uint32_t kWorkerCount = 4;
    // Columns of the mixer's performance measure.
    enum Measure : std::size_t
    {
        kMeasureProcess = 0,
        kMeasureSlot0 = 1,         // current engines: 1 + slot
        kMeasureSlot0Previous = 4, // previous engines: 4 + slot
        kMeasureAudioWait = 7,
        kMeasureCallback = 8,
        kMeasureCount = 13,
    };

    // inDataManager may be null: records then carry audio only.
    PlugInsMixer(IMixerSlots& ioSlots, ProcessDataManager* inDataManager);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // Set-up thread, processing stopped: applies the rate (and the standalone
    // buffer size) to every engine of the host and resets their handlers.
    void SetSampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize = std::nullopt);
    // Activation starts "Slot B" when there is more than one slot; deactivation
    // stops and joins it.
    void StartThreads(bool inActive);
    // One host block. False when the block is refused or slot 0 has no engine;
    // the caller then silences the block.
    bool Process(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition);
    // Delivers host parameter changes (and queued values and data) straight to
    // an engine that does not process this block. 1 when a parameter that
    // triggers a transition reached it, else 0. Audio thread.
    std::int32_t PushParametersToIdleSlot(Steinberg::Vst::IParameterChanges* inChanges, std::uint32_t inSlot,
                                          PlugInHandler* inHandler);

    // A host call without audio (no buffers, or no samples): every slot's
    // engine that can be taken gets the host's parameter changes and queued
    // values now, as an idle engine would. 1 when one of them triggered a
    // transition (the switch request is then 1), else 0. Audio thread.
    std::int32_t PushParametersWithoutAudio(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition);

    // Multiplies sample k by clamp(level - k * slope, 0, 1).
    static void ApplyGainRamp(float* ioSamples, int inCount, float inLevel, float inSlope);

    // The longest the audio thread waits for "Slot B" in one block; by
    // default (0) four block periods.
    void SetSlotWaitLimitMicroseconds(std::uint32_t inLimit) { mWaitLimitUs = inLimit; }
    bool IsSlotThreadRunning() const { return mThread.joinable(); }
    // Blocks in which "Slot B" was late and its slot was left out.
    std::uint64_t GetLateSlotCount() const { return mLateCount.load(std::memory_order_relaxed); }
    // The audio thread's wait for "Slot B" in the last block, in nanoseconds.
    std::int64_t GetLastWaitNanoseconds() const { return mLastWaitNs; }
    float GetSampleRate() const { return mSampleRate; }
    // The parameter that carries the CPU load to the user interface (-1: none).
    // The reserved internal ids have their top bit set: as int32 they are
    // negative, so a set id is kept apart from its value.
    void SetCpuParameterId(std::int32_t inParamId)
    {
        mCpuParamId = inParamId;
        mHasCpuParam = true;
    }
    // Share of real time spent per block, smoothed (0.1 new, 0.9 old).
    float GetSmoothedCpuLoad() const { return mSmoothedCpuLoad; }
    // Optional; not owned. Set before processing starts.
    void SetStatisticsSink(StatisticsSink* inSink) { mStatistics = inSink; }
    void SetMidiControllerInputState(MidiControllerInputState* inState) { mMidiControllers = inState; }
    PerfMeasure* GetPerfMeasure() const { return mMeasure; }

private:
    struct SlotWorker
    {
        std::uint32_t mSlot = 0;
        bool mTransition = false;
        bool mActive = false;
        bool mLocked = false;
        PlugInHandler* mHandler = nullptr;
        std::unique_ptr<ProcessDataWithBuffers> mRecord;
        std::array<float*, 2> mOutputs{};
        std::array<const float*, 4> mInputs{};
        std::array<const float*, 2> mAuxInputs{};
        // Engine cost of the last block, nanoseconds per engine sample.
        std::int64_t mCostNs = 0;
        // "Slot B" handshake: 1 parked, 0 work requested. Written only while
        // the spin flag is held (taken by exchange, released by a release
        // store); the thread sleeps on mWake with mMutex, which it holds a
        // reference to while it waits.
        std::atomic<std::int32_t> mIdle{1};
        std::atomic<bool> mSpin{false};
        std::shared_ptr<std::mutex> mMutex = std::make_shared<std::mutex>();
        std::condition_variable mWake;
    };
    struct StereoBuffer
    {
        alignas(16) float mLeft[kMaxSamples];
        alignas(16) float mRight[kMaxSamples];
    };

    bool ProcessSlots(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition, int inSamples);
    // Time since the previous block started, when a block started before.
    void CloseCallbackMeasure();
    void ResetMidiControllers(const Steinberg::Vst::ProcessData& inHost);
    void PollIdleSlot(std::uint32_t inSlot, Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition);
    bool Acquire(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition, PresetTransitionState& ioTransition);
    // A transition worker whose engine is gone ends that slot's fade. Returns
    // the worker's MIDI mode.
    std::int32_t Prepare(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition,
                         Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition, int inSamples);
    bool AllSlotsReady(const PresetTransitionState& inTransition) const;
    static void StartFade(PresetTransitionState& ioTransition, std::uint32_t inSlot);
    void RouteSlotZeroInputs(SlotWorker& ioWorker, const PresetTransitionState& inTransition);
    static void AddInto(float* ioTarget, const float* inSource, int inSamples);
    void Release(SlotWorker& ioWorker);
    // Fills the worker's record; returns its MIDI mode (3 for an inactive worker).
    std::int32_t SetUpSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                           const PresetTransitionState& inTransition, int inSamples);
    std::int32_t MidiModeOf(const SlotWorker& inWorker, const PresetTransitionState& inTransition) const;
    void SetUpSlotMidi(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition,
                       std::int32_t& ioMode);
    // Slot 0's note-offs of this block also reach its previous engine.
    void ForwardNoteOffs(SlotWorker& ioWorker, PresetTransitionState& ioTransition);
    // Sample rate, tempo, playing flag, musical position and offline flag of
    // the host's block; the time block only for engines of version 3 and later.
    static void SetUpTransport(ProcessDataWithBuffers& ioRecord, const Steinberg::Vst::ProcessData& inHost,
                               int inInfoVersion);
    // Returns the elapsed microseconds.
    double RunSlot(SlotWorker& ioWorker);
    void TearDownSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                      const PresetTransitionState& inTransition, int inSamples);
    void SignalSlotThread();
    // True when "Slot B" finished within the limit.
    bool WaitForSlotThread(int inSamples);
    void SlotThreadMain();
    void PushStatistics(const Steinberg::Vst::ProcessData& inHost, double inElapsedSeconds);

    IMixerSlots& mSlots;
    ProcessDataManager* mDataManager = nullptr;
    std::unique_ptr<StereoBuffer[]> mBuffers; // P0 (slot 1), P1 (slot 2), P2, silence, scratch
    std::array<SlotWorker, kWorkerCount> mWorkers;
    // Parameters pushed to an idle engine of slot 1 or 2 pass through it.
    std::unique_ptr<ProcessDataWithBuffers> mScratchRecord;
    // MIDI mode per slot in the current block (ProcessDataManager's transition states).
    std::array<std::int32_t, 3> mMidiMode{};
    float mSampleRate = 44100.0f;
    std::uint32_t mWaitLimitUs = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    bool mRunning = false;
    // "Slot B" still works on a block it was late for.
    bool mSlotTwoLate = false;
    std::atomic<std::uint64_t> mLateCount{0};
    std::int64_t mLastWaitNs = 0;
    // Engine values are read back about every 30 ms of audio.
    std::int32_t mReadBackPeriod = 1320;
    std::int32_t mReadBackCounter = 0;
    std::array<bool, 3> mReadBackDue{};
    std::int32_t mCpuParamId = -1;
    bool mHasCpuParam = false;
    float mSmoothedCpuLoad = 0.0f;
    std::int32_t mCpuSampleCounter = 0;
    // Largest share of real time "Slot B" used in this block.
    float mWorkerLoad = 0.0f;
    float mSlotBLoad = 0.0f;
    PerfMeasure* mMeasure = nullptr;
    StatisticsSink* mStatistics = nullptr;
    MidiControllerInputState* mMidiControllers = nullptr;
};

} // namespace Vorlake::WrapperLib
