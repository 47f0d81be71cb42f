// The audio entry of the plug-in: everything between the host's process call
// and the engines. The controller (BaseController) owns one AudioEntry and
// forwards process() to it; the entry holds the per-block state handed to the
// mixer, the flush of parameter changes in calls without audio, the cutting of
// long host blocks into pieces the engines take, the soft clip of every
// output, the engine-swap and slot-pause hand-shake, and the timer that hands
// the audio thread's reports over to the message thread.
//
// Thread contract:
// - Audio thread (Process): reads and writes atomics, moves engine entries and
//   takes try-locks only; it never waits, allocates, logs or writes a
//   parameter. What it has to report (an exception, an oversized block, note
//   activity) is left in an atomic for the timer.
// - Asking side (message thread or preset loader, through the controller's
//   WaitSlotIdle, SwapEngine, SwapAllEngines): waits a bounded time, 0.1 s for
//   a pause and 0.5 s for a swap.
// - Message thread (RunTimer, every 10 ms, and the set-up calls of the
//   controller): logs the reports, retires replaced engines (so does the preset
//   loader before a load, one at a time) and moves engine values into the parameters.
// Close() shuts the audio thread out before the engines go: a process call
// already inside finishes its block, later ones leave silence.
#pragma once

#include "VorlakeProcessor/PlugInsMixer.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstevents.h"
#include "platform/vst3/ivstparameterchanges.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Vorlake::WrapperLib
{

class AudioPreviewStreamer;
class PlugInsManager;
class ProcessDataManager;

// -- Output stage -------------------------------------------------------------------------
// Unchanged up to +8 dBFS, a parabolic knee to the +12 dBFS ceiling above it;
// NaN becomes 0 and infinities the ceiling, so no non-finite sample leaves the plug-in:
// a NaN handed to the host's mix would spread through its summing bus and the
// filters and meters after it, silencing the whole mix until the host resets.
inline constexpr float kSoftClipKnee = 2.5118864f;
inline constexpr float kSoftClipEnd = 5.4502573f;
inline constexpr float kSoftClipCeiling = 3.9810717f;
float SoftClipSample(float inSample) noexcept;
void SoftClipChannel(float* ioSamples, int inCount) noexcept;

// -- Slot pause and engine swap states ----------------------------------------------------
enum SlotPauseState : int
{
    kSlotRunning = 0,
    kSlotPauseRequested = 1,
    kSlotFadingOut = 2,
    kSlotPaused = 3,
};

enum EngineSwapState : int
{
    kSwapIdle = 0,
    kSwapRequested = 1,
    kSwapInProgress = 2,
    kSwapFinished = 3,
};

enum SlotFadeKind : std::int32_t
{
    kFadeNone = 0,
    kFadeFast = 1, // a full fade in 5 ms
    kFadeSlow = 2, // a full fade in 2 s
};

// The engine entries of the slots as the swap hand-shake moves them: the
// current entry (processing), the pending entry (prepared for the next
// exchange) and the old entry (taken out of service, waiting to be retired).
class ISwapSlots
{
public:
    virtual ~ISwapSlots() = default;
    virtual std::uint32_t GetSlotCount() const = 0;
    virtual bool HasOldEngine(std::uint32_t inSlot) const = 0;
    // Audio side: one try, never waits.
    virtual bool TryLockSwap(std::uint32_t inSlot) = 0;
    virtual bool TryLockProcessing(std::uint32_t inSlot) = 0;
    virtual void UnlockProcessing(std::uint32_t inSlot) = 0;
    // Both sides: releases the swap lock.
    virtual void UnlockSwap(std::uint32_t inSlot) = 0;
    // Message side: waits until the audio side leaves the entry.
    virtual void LockSwap(std::uint32_t inSlot) = 0;
    virtual void LockProcessing(std::uint32_t inSlot) = 0;
    // Entry moves (the caller holds the locks); no allocation, no deletion.
    virtual void MoveCurrentToOld(std::uint32_t inSlot) = 0;
    virtual void ExchangePendingAndCurrent(std::uint32_t inSlot) = 0;
    // The engine taken out of service plays the slot again (current empty).
    virtual void MoveOldToCurrent(std::uint32_t inSlot) = 0;
    // Asking side, swap lock held: hands the old engine to the cache or deletes it.
    virtual void RetireOldEngine(std::uint32_t inSlot) = 0;
    // The caller holds both locks, the exchange is over: the current entry's
    // engine takes the shared pre-processor over from the old entry's.
    virtual void HandOverPreProcessor(std::uint32_t inSlot) = 0;
    // Asking side, swap lock held: the engine prepared in the pending entry
    // goes back to the engine cache.
    virtual void ReleasePendingEngine(std::uint32_t inSlot) = 0;
    // Audio side, between blocks: the notes the slot's engine holds now (bit
    // n of word n / 64) and their count.
    virtual void ReadHeldNotes(std::uint32_t inSlot, std::array<std::uint64_t, 2>& outMask,
                               std::int32_t& outCount) const = 0;
};

// One slot's hand-shake record.
struct SlotSwapRecord
{
    std::atomic<int> mPause{kSlotRunning};
    std::atomic<int> mSwap{kSwapIdle};
    std::atomic<std::int32_t> mRequestedId{-1};
    std::atomic<std::int32_t> mPreviousId{-1};
    std::atomic<std::int32_t> mCurrentId{-1};
    // Audio thread only: the slot plays a transition (1), the exchange of a
    // slot without transition mode waits for its fade-out (mFadeToSwap).
    std::int32_t mTransitionFlag = 0;
    bool mFadeToSwap = false;
    std::uint8_t mSwappedThisBlock = 0;
};

// The hand-shake itself, independent of the controller so that it can be
// driven block by block.
class EngineSwapper
{
public:
    static constexpr std::uint32_t kMaxSlots = 3;
    static constexpr std::chrono::milliseconds kPauseWait{100};
    static constexpr std::chrono::milliseconds kSwapWait{500};

    // Set-up (processing stopped): the entries, and the configured transition
    // mode (0 none, 1 switch at first note, 2 play both, 3 chosen per swap).
    void SetSlots(ISwapSlots* inSlots) { mSlots = inSlots; }
    void SetTransitionMode(std::int32_t inMode) { mTransitionMode.store(inMode); }
    std::int32_t GetTransitionMode() const { return mTransitionMode.load(); }
    // Called on the asking thread with true when a hand-over starts and on the
    // message thread with false when nothing is pending any more.
    void SetSwapTimerHook(std::function<void(bool)> inHook) { mSwapTimerHook = std::move(inHook); }

    // -- Asking side --------------------------------------------------------------------------
    // Pauses a slot and waits (at most 0.1 s) until the audio thread reports it silent.
    void WaitSlotIdle(std::uint32_t inSlot, bool inProcessHasRun);
    // Lets a paused slot play again from the next block.
    void ResumeSlot(std::uint32_t inSlot);
    // Exchanges the engines of the slots in the mask (bit n: slot n) for their
    // pending entries; ids are stored as the new current ids. Before processing
    // ever ran the exchange is direct; otherwise the audio thread makes it and
    // the call waits at most 0.5 s. False when the wait timed out (logged).
    bool RequestSwaps(std::uint32_t inSlotMask, const std::array<std::int32_t, kMaxSlots>& inIds, bool inProcessHasRun);
    // Asking side: retires the engines the audio thread has taken out of service.
    void FinishEngineSwap();
    bool IsSwapPending() const;
    // Asking side: every slot's prepared engine goes back to the engine cache,
    // except where a swap request still waits for it.
    void ReleasePreparedEngines();
    // Asking side: runs inWork while the slot's request still waits for the
    // audio thread, with the exchange held off meanwhile. False when no
    // request waits.
    bool RunOnWaitingRequest(std::uint32_t inSlot, const std::function<void()>& inWork);
    // Message thread, processing stopped: every slot running again, nothing in
    // transition, pending requests exchanged directly, old engines retired.
    void Deactivate(PresetTransitionState& ioRecord);

    // -- Audio side ---------------------------------------------------------------------------
    // Start of a block: picks up swap and pause requests. True when a swap
    // request was picked up in this block.
    bool BeginBlock(PresetTransitionState& ioRecord);
    // After the mixer ran inSamples samples: advances the fades and ends them.
    void EndBlock(PresetTransitionState& ioRecord, int inSamples);
    bool IsSlotZeroFadedOut() const { return mSlotZeroFadedOut != 0; }

    SlotSwapRecord& GetSlot(std::uint32_t inSlot) { return mRecords[inSlot < kMaxSlots ? inSlot : 0]; }
    std::uint32_t GetSlotCount() const;

private:
    // Caller side, audio not running for the slot: exchange now.
    void ExchangeDirectly(std::uint32_t inSlot);
    // Audio side: false when the entries are busy (try again next block).
    // inHandOver: the exchange completes the swap (no transition follows).
    bool TryExchange(std::uint32_t inSlot, bool inKeepCurrent, bool inHandOver = false);
    // Audio side, end of slot 0's transition: false when the entries are busy.
    bool TryHandOverPreProcessor(std::uint32_t inSlot);
    // A pause asked of a slot in transition ends the transition instead: the
    // new engine goes back to the pending entry and the previous one plays
    // on (slot 0: every slot in transition). False when an entry is held.
    bool TryCancelTransition(PresetTransitionState& ioRecord, std::uint32_t inSlot);
    static void StartFastFade(PresetTransitionState& ioRecord, std::uint32_t inSlot);

    ISwapSlots* mSlots = nullptr;
    // The asking thread and the message thread may both retire engines; the
    // engine cache takes one at a time.
    std::mutex mRetireMutex;
    std::atomic<std::int32_t> mTransitionMode{0};
    std::array<SlotSwapRecord, kMaxSlots> mRecords;
    std::uint8_t mSlotZeroFadedOut = 0;
    std::function<void(bool)> mSwapTimerHook;
};

// -- Controller audio state ------------------------------------------------------------------
class ControllerAudioTimer;

// A record lent to the host's interfaces for one call: never owned, no
// reference counting, no other interface.
template <typename Interface>
class LentRecord : public Interface
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID /*inIid*/, void** outObject) override
    {
        *outObject = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The events of one piece of a host block: those whose offset falls in
// [start, end), with offsets counted from the piece's start.
class EventWindow final : public LentRecord<Steinberg::Vst::IEventList>
{
public:
    void Set(Steinberg::Vst::IEventList* inHost, Steinberg::int32 inStart, Steinberg::int32 inEnd);
    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex, Steinberg::Vst::Event& outEvent) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

private:
    bool EventOffset(Steinberg::int32 inAt, Steinberg::int32& outOffset);

    Steinberg::Vst::IEventList* mHost = nullptr;
    Steinberg::int32 mStart = 0;
    Steinberg::int32 mEnd = 0;
};

// The points of one parameter's queue that fall in one piece of a host block.
class ParamQueueWindow final : public LentRecord<Steinberg::Vst::IParamValueQueue>
{
public:
    void Set(Steinberg::Vst::IParamValueQueue* inHost, Steinberg::int32 inStart, Steinberg::int32 inEnd);
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 inIndex, Steinberg::int32& outOffset,
                                           Steinberg::Vst::ParamValue& outValue) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    bool PointOffset(Steinberg::int32 inAt, Steinberg::int32& outOffset);

    Steinberg::Vst::IParamValueQueue* mHost = nullptr;
    Steinberg::int32 mStart = 0;
    Steinberg::int32 mEnd = 0;
};

class ParamChangesWindow final : public LentRecord<Steinberg::Vst::IParameterChanges>
{
public:
    static constexpr std::size_t kQueues = 256;
    void Set(Steinberg::Vst::IParameterChanges* inHost, Steinberg::int32 inStart, Steinberg::int32 inEnd);
    Steinberg::int32 PLUGIN_API getParameterCount() override { return mCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 inIndex) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    std::array<ParamQueueWindow, kQueues> mQueues;
    Steinberg::int32 mCount = 0;
};

// Bus records of the pieces of a host block longer than the engines take.
struct ChunkBuffers
{
    static constexpr std::size_t kBuses = 4;
    static constexpr std::size_t kChannels = 8;
    EventWindow mEvents;
    ParamChangesWindow mChanges;
    std::array<Steinberg::Vst::AudioBusBuffers, kBuses> mOutputs{};
    std::array<Steinberg::Vst::AudioBusBuffers, kBuses> mInputs{};
    std::array<std::array<float*, kChannels>, kBuses> mOutputPointers{};
    std::array<std::array<float*, kChannels>, kBuses> mInputPointers{};
    Steinberg::Vst::ProcessContext mContext{};
};

class BaseController;

// The audio entry (see the thread contract at the top of this file). Its state
// stays open to the controller, whose set-up calls (setupProcessing,
// setActive, initialize) fill it while processing is stopped.
class AudioEntry
{
public:
    explicit AudioEntry(BaseController& ioController);
    ~AudioEntry();
    AudioEntry(const AudioEntry&) = delete;
    AudioEntry& operator=(const AudioEntry&) = delete;

    // Audio thread: one host block, soft-clipped on the way out.
    Steinberg::tresult Process(Steinberg::Vst::ProcessData& ioData);
    // Message thread: starts the 10 ms timer (again).
    void StartTimer();
    // Set-up thread: the in-place input copies get their room (once).
    void SizeScratchInputs();
    // Message thread (terminate): waits until no process call is inside (at
    // most 5 s) and keeps later ones out; stops the timer. False when a call
    // was still inside at the deadline.
    bool Close();
    // Message thread: the reports of the audio thread and the periodic engine
    // work (engine data and values when inFullPeriod, every 20 ms).
    void RunTimer(bool inFullPeriod);

    // Asking side of the engine swap; before the first process call the
    // exchanges are direct.
    void WaitSlotIdle(std::uint32_t inSlot) { mSwapper.WaitSlotIdle(inSlot, mProcessHasRun.load()); }
    bool RequestSwaps(std::uint32_t inSlotMask, const std::array<std::int32_t, EngineSwapper::kMaxSlots>& inIds)
    {
        return mSwapper.RequestSwaps(inSlotMask, inIds, mProcessHasRun.load());
    }

    // Control record handed to the mixer every block (the audio thread writes it).
    PresetTransitionState mRecord;
    EngineSwapper mSwapper;
    std::uint8_t mEngineConfiguration = 0;

    std::atomic<bool> mProcessHasRun{false};
    std::atomic<bool> mSlotActivity{false};
    std::atomic<bool> mSampleRateSupported{true};
    bool mInProcess = false;
    float mWorkingRate = 44100.0f;
    // setupProcessing came before the engines existed: it is applied again then.
    bool mSetupSeen = false;
    std::atomic<bool> mMultiCore{false};

    // Copies of in-place input channels, kMaxBlockSamples each (SizeScratchInputs).
    std::array<std::vector<float>, 2> mScratchInputs;
    std::array<float*, 2> mScratchPointers{};
    // The audio preview added after the mixer (null when the product has none);
    // set while the audio entry is closed.
    std::atomic<AudioPreviewStreamer*> mPreview{nullptr};
    // Stereo scratch pair for an output bus without two usable channels.
    std::array<std::vector<float>, 2> mSpareOutputs;
    std::array<float*, 2> mSparePointers{};
    ChunkBuffers mChunk;

    // Closing gate: terminate waits until no process call is inside. Closed
    // until the engines are set up: a block before then must not meet the
    // engine host while initialize creates it.
    std::atomic<int> mAudioUsers{0};
    std::atomic<bool> mAudioClosed{true};

    // The last value of each parameter the host changed in a block's input
    // queue, for the controller: a host may send an edit only there, and the
    // saved state and what the controller derives from the value (an
    // algorithm's matrix) must follow it. One writer (the audio thread), one
    // reader (the message thread); entries that find it full are dropped.
    struct HostValue
    {
        Steinberg::Vst::ParamID mId;
        float mValue;
    };
    static constexpr std::size_t kHostValueCapacity = 4096;
    std::array<HostValue, kHostValueCapacity> mHostValues{};
    std::atomic<std::size_t> mHostValuesWritten{0};
    std::atomic<std::size_t> mHostValuesRead{0};
    void RecordHostValues(Steinberg::Vst::IParameterChanges* inChanges);
    // Message thread (the timer, a state save): the controller takes the values recorded.
    void FollowHostValues();

    // Reported to the message thread (no logging on the audio thread).
    std::atomic<bool> mNoteActivity{false};
    std::atomic<std::int32_t> mOversizedBlock{0};
    std::atomic<std::int32_t> mRefusedSampleSizeBlock{0};
    std::atomic<bool> mExceptionCaught{false};
    // The text of a std::exception (empty for any other) and the line of its catch.
    char mExceptionText[256] = {};
    std::atomic<int> mExceptionLine{0};

    // Ids resolved at set-up (-1: none).
    std::int64_t mMidiEventParamId = -1;
    std::int64_t mMultiCoreParamId = -1;

    std::unique_ptr<ControllerAudioTimer> mTimer;

private:
    // Parameter changes of a call without audio.
    void FlushIdleSlots(Steinberg::Vst::ProcessData& ioData);
    // A call with audio: one block, or pieces of a long one, through the mixer.
    void ProcessAudioPath(Steinberg::Vst::ProcessData& ioData);

    BaseController& mController;
};

} // namespace Vorlake::WrapperLib
