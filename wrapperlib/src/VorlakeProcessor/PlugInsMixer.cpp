#include "VorlakeProcessor/PlugInsMixer.h"

#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "VorlakeProcessor/ProcessDataManagerServices.h"
#include "basictools/Log.h"
#include "basictools/PerfLogger.h"
#include "basictools/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#define KYV_MIXER_PAUSE() _mm_pause()
#else
#define KYV_MIXER_PAUSE() std::this_thread::yield()
#endif

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::uint32_t kSlotBWorker = 2;
enum BufferIndex : std::size_t
{
    kSlotOneBuffer = 0,    // P0
    kSlotTwoBuffer = 1,    // P1
    kTransitionBuffer = 2, // P2: slot 0's previous engine while both engines sound
    kSilentBuffer = 3,     // never written
    kScratchBuffer = 4,    // output of slot 0 when the host has no stereo bus
};

// Given once per process: a full statistics queue is not worth a line per block.
std::atomic<bool> gStatisticsWarningGiven{false};

bool IsNoteOffPacket(const VP::VorlakeMIDIPacket& inPacket)
{
    const std::uint8_t kind = inPacket.mStatus & 0xF0;
    return kind == 0x80 || (kind == 0x90 && inPacket.mData2 == 0);
}

// The slot thread renders while the audio thread waits for it. On Windows it
// runs at the highest normal priority; here a real-time class would need
// privileges and could starve the machine if an engine hung, so the thread
// keeps the system's default and says so once.
void RaiseSlotThreadPriority()
{
    CLog::Write("init", kLogInfo, "PlugInsMixer : \"Slot B\" keeps the default thread priority on this system");
}

} // namespace

// -- PlugInsManagerSlots ------------------------------------------------------------------

std::uint32_t PlugInsManagerSlots::GetSlotCount() const
{
    return mHost.GetSlotCount();
}

bool PlugInsManagerSlots::TryLockSlot(std::uint32_t inSlot)
{
    return mHost.TryLockSlot(inSlot);
}

void PlugInsManagerSlots::UnlockSlot(std::uint32_t inSlot)
{
    mHost.UnlockSlot(inSlot);
}

PlugInHandler* PlugInsManagerSlots::HandlerIn(std::uint32_t inSlot, bool inTransition)
{
    if (inSlot >= mHost.GetSlotCount())
    {
        CLog::Write("process", kLogError, "invalid processor slot id");
        return nullptr;
    }
    SlotEntry& entry = inTransition ? mHost.GetTransitionSlot(inSlot) : mHost.GetCurrentSlot(inSlot);
    return entry.mHandler.get();
}

bool PlugInsManagerSlots::TryLockTransitionSlot(std::uint32_t inSlot)
{
    return mHost.TryLockTransitionSlot(inSlot);
}

void PlugInsManagerSlots::UnlockTransitionSlot(std::uint32_t inSlot)
{
    mHost.UnlockTransitionSlot(inSlot);
}

bool PlugInsManagerSlots::ReadBackSlotValues(std::uint32_t inSlot)
{
    return mHost.ReadBackSlotValues(inSlot);
}

void PlugInsManagerSlots::ResetHandlers()
{
    for (std::uint32_t slot = 0; slot < mHost.GetSlotCount(); ++slot)
        for (SlotEntry* entry :
             {&mHost.GetCurrentSlot(slot), &mHost.GetTransitionSlot(slot), &mHost.GetSpareSlot(slot)})
            if (entry->mHandler != nullptr)
                entry->mHandler->Reset();
}

void PlugInsManagerSlots::ApplySampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    mHost.SetSampleRate(inRate, inStandaloneBufferSize);
}

// -- PlugInsMixer -----------------------------------------------------------------------------

PlugInsMixer::PlugInsMixer(IMixerSlots& ioSlots, ProcessDataManager* inDataManager)
    : mSlots(ioSlots), mDataManager(inDataManager), mBuffers(new StereoBuffer[5]()),
      mScratchRecord(std::make_unique<ProcessDataWithBuffers>())
{
    const StereoBuffer& silent = mBuffers[kSilentBuffer];
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
    {
        SlotWorker& worker = mWorkers[i];
        worker.mSlot = i < 3 ? i : 0;
        worker.mTransition = i == 3;
        worker.mRecord = std::make_unique<ProcessDataWithBuffers>();
        // Engine inputs that nothing routes hear silence.
        worker.mInputs = {silent.mLeft, silent.mRight, silent.mLeft, silent.mRight};
        worker.mAuxInputs = {silent.mLeft, silent.mRight};
    }
    mMeasure =
        PerfLogger::RegisterMeasure({"process", "slot0", "slot1", "slot2", "slot0'", "slot1'", "slot2'", "audio wait",
                                     "callback", "slot1 wait", "slot2 wait", "slot1 sleep", "slot2 sleep"});
}

PlugInsMixer::~PlugInsMixer()
{
    if (mRunning || mThread.joinable())
        StartThreads(false);
    PerfLogger::UnregisterMeasure(mMeasure);
}

void PlugInsMixer::SetSampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    CLog::Write("init", kLogNotice, "PlugInsMixer : set sample rate to ", inRate);
    mSampleRate = inRate;
    mSlots.ApplySampleRate(inRate, inStandaloneBufferSize);
    mSlots.ResetHandlers();
    // The measure holds the logger while the mixer exists.
    PerfLogger::GetInstance()->SetTitle("process@" + std::to_string(static_cast<std::int64_t>(inRate)));
    mReadBackPeriod = static_cast<std::int32_t>(0.03 * static_cast<double>(inRate));
    mReadBackCounter = 0;
}

void PlugInsMixer::StartThreads(bool inActive)
{
    if (!inActive && mRunning)
    {
        SlotWorker& main = mWorkers[0];
        if (main.mLocked)
            Release(main);
        main.mActive = false;
        // The next block sets the measures' references again.
        main.mRecord->mSampleCount = 0;
        CloseCallbackMeasure();
    }
    SlotWorker& slotB = mWorkers[kSlotBWorker];
    if (inActive)
    {
        if (!mThread.joinable() && mSlots.GetSlotCount() > 1)
        {
            mStop.store(false);
            SignalSlotThread();
            mThread = std::thread([this] { SlotThreadMain(); });
            while (slotB.mIdle.load(std::memory_order_acquire) != 1)
                std::this_thread::yield();
        }
    }
    else if (mThread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(*slotB.mMutex);
            mStop.store(true);
        }
        slotB.mWake.notify_one();
        mThread.join();
        // A late "Slot B" block no later block will tear down: its data blocks
        // go back for release (kept, the next set-up would forget them: a leak
        // at every such deactivation). What its engine handed back has no host
        // block left to go out in.
        if (mSlotTwoLate && mDataManager != nullptr && slotB.mActive)
            mDataManager->ReleaseRecordData(*slotB.mRecord, slotB.mSlot);
        mSlotTwoLate = false;
        // Only the locks the mixer itself holds go back. A previous-engine lock
        // that is not 1 belongs to the user interface, which pauses a slot
        // while it swaps the engine; clearing it here would let the next block
        // run an engine that is being replaced.
        for (SlotWorker& worker : mWorkers)
        {
            if (worker.mLocked)
                Release(worker);
            worker.mActive = false;
        }
    }
    mRunning = inActive;
}

void PlugInsMixer::ApplyGainRamp(float* ioSamples, int inCount, float inLevel, float inSlope)
{
    // Four samples a group; each group's gains are clamped on their own. The
    // gain of every sample follows from its index alone, also for a buffer
    // that does not start on a vector boundary. Giving the samples before that
    // boundary the first group's gains and starting the groups again after
    // them would lift the gain back by up to three slopes in the middle of a
    // fade: a step that is heard as a click in the fading slot.
    int k = 0;
    for (; k + 4 <= inCount; k += 4)
        for (int j = 0; j < 4; ++j)
            ioSamples[k + j] *= std::clamp(inLevel - static_cast<float>(k + j) * inSlope, 0.0f, 1.0f);
    for (; k < inCount; ++k)
        ioSamples[k] *= std::clamp(inLevel - static_cast<float>(k) * inSlope, 0.0f, 1.0f);
}

void PlugInsMixer::CloseCallbackMeasure()
{
    if (mMeasure->GetColumn(kMeasureCallback).mStart.load(std::memory_order_relaxed) != 0)
        mMeasure->Stop(kMeasureCallback);
}

void PlugInsMixer::ResetMidiControllers(const Steinberg::Vst::ProcessData& inHost)
{
    if (mMidiControllers == nullptr || inHost.processContext == nullptr)
        return;
    const bool offline = inHost.processMode == Steinberg::Vst::kOffline;
    const bool playing = (inHost.processContext->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
    if (mMidiControllers->mResetDone == 0 && (offline || playing))
    {
        for (auto& table : mMidiControllers->mTables)
            table.fill(MidiControllerInputState::Entry{});
        mMidiControllers->mResetDone = 1;
    }
    else if (mMidiControllers->mResetDone != 0 && !offline && !playing)
    {
        mMidiControllers->mResetDone = 0;
    }
}

bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition)
{
    const int samples = ioHost.numSamples;
    mLastWaitNs = 0;
    if (samples != mWorkers[0].mRecord->mSampleCount && samples > 0 && mSampleRate > 0.0f)
    {
        const std::int64_t periodUs =
            static_cast<std::int64_t>(static_cast<double>(samples) * 1000000.0 / static_cast<double>(mSampleRate));
        for (std::size_t column = kMeasureProcess; column <= kMeasureAudioWait; ++column)
            mMeasure->SetReference(column, periodUs * 1000);
    }
    CloseCallbackMeasure();
    mMeasure->Start(kMeasureCallback);
    mMeasure->Start(kMeasureProcess);
    if (samples > kMaxSamples)
    {
        CLog::Write("process", kLogError, "PlugInsMixer : the requested buffer period is too high : ", samples);
        return false;
    }
    if (samples <= 0)
    {
        // Hosts flush parameter changes with empty blocks; they still count.
        // The rest of the block is not run: its load (elapsed x rate / 0)
        // would be infinite, and the smoothed CPU load would keep it for the
        // rest of the session (the meter wrong for good).
        PushParametersWithoutAudio(ioHost, ioTransition);
        return true;
    }

    ResetMidiControllers(ioHost);
    const bool offline = ioHost.processMode == Steinberg::Vst::kOffline;
    if (!offline || ioTransition.mOfflineReadBackMode == 4)
    {
        mReadBackCounter += samples;
        // A rate below 34 Hz gives a period of 0, which the subtraction
        // below would never get past: such a rate reads nothing back.
        if (mReadBackCounter > mReadBackPeriod && mReadBackPeriod > 0)
        {
            const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
            for (std::uint32_t slot = 0; slot < slotCount; ++slot)
                mReadBackDue[slot] = true;
            while (mReadBackCounter > mReadBackPeriod)
                mReadBackCounter -= mReadBackPeriod;
        }
    }
    bool result = false;
    mWorkerLoad = 0.0f;
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
        if (!(i == kSlotBWorker && mSlotTwoLate))
            mWorkers[i].mCostNs = 0;
    try
    {
        result = ProcessSlots(ioHost, ioTransition, samples);
    }
    catch (...)
    {
        // An engine that throws fails this block (the host hears silence)
        // instead of ending the host and the user's unsaved session with it;
        // the locks are released after, as for any block.
        result = false;
    }
    const std::int64_t elapsedNs = mMeasure->ElapsedNanoseconds(kMeasureProcess);
    mMeasure->AddSample(kMeasureProcess, elapsedNs);
    const double elapsed = static_cast<double>(elapsedNs) * 1e-9;
    const float load = static_cast<float>(elapsed * static_cast<double>(mSampleRate) / samples);
    mSmoothedCpuLoad = 0.1f * std::max(load, mWorkerLoad) + 0.9f * mSmoothedCpuLoad;
    mCpuSampleCounter += samples;
    if (static_cast<float>(mCpuSampleCounter) >= 0.5f * mSampleRate)
    {
        mCpuSampleCounter = 0;
        // Before the controller names the "CPU" parameter the packet would
        // carry id -1, which the output queue would hand on as a parameter.
        if (mDataManager != nullptr && mHasCpuParam)
            mDataManager->AddParameterPacketOnOutputQueue(ParamOutputPacket{mCpuParamId, 0, mSmoothedCpuLoad}, 0);
    }
    // Every lock goes back at the end of a block, except the one of a slot that
    // "Slot B" still renders.
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
        if (mWorkers[i].mLocked && !(i == kSlotBWorker && mSlotTwoLate))
            Release(mWorkers[i]);
    PushStatistics(ioHost, elapsed);
    return result;
}

void PlugInsMixer::PushStatistics(const Steinberg::Vst::ProcessData& inHost, double inElapsedSeconds)
{
    if (mStatistics == nullptr || !mStatistics->enabled())
        return;
    StatisticsSink::Record record;
    record.mElapsedMilliseconds = static_cast<float>(inElapsedSeconds * 1000.0);
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
        record.mMicrosecondsPerSample[i] = mWorkers[i].mActive && !(i == kSlotBWorker && mSlotTwoLate)
                                               ? static_cast<float>(static_cast<double>(mWorkers[i].mCostNs) / 1000.0)
                                               : 0.0f;
    record.mSampleCount = static_cast<std::uint16_t>(inHost.numSamples);
    record.mInputBusCount = static_cast<std::uint16_t>(std::max(inHost.numInputs, 0));
    record.mSampleRate = mSampleRate;
    if (!mStatistics->push(record) && !gStatisticsWarningGiven.exchange(true))
        CLog::Write("process", kLogWarning, "PlugInsMixer: Statistics queue is full.");
}

std::int32_t PlugInsMixer::PushParametersToIdleSlot(Steinberg::Vst::IParameterChanges* inChanges, std::uint32_t inSlot,
                                                    PlugInHandler* inHandler)
{
    if (inHandler == nullptr || mDataManager == nullptr)
        return 0;
    ProcessDataWithBuffers& record = inSlot == 0 ? *mWorkers[0].mRecord : *mScratchRecord;
    record.ClearLists();
    PlugInHandlerAdapter adapter(inHandler);
    mDataManager->SetUpParams(inChanges, record, inSlot, &adapter);
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < record.mParameterChangeCount; ++i)
        if (inHandler->SendParameterChange(record.mParameterChanges[i]))
            result = 1;
    for (std::uint32_t i = 0; i < record.mDataMessageCount; ++i)
    {
        const DataMessage& message = record.mDataMessages[i];
        const std::int32_t size = static_cast<std::int32_t>(message.mSize);
        inHandler->SetData(message.mId, message.mBuffer, &size);
    }
    record.mParameterChangeCount = 0;
    // The engine has copied the data; the blocks go back to the user
    // interface (kept in the record they would never be freed: a leak at
    // every data value sent to an idle engine).
    mDataManager->ReleaseRecordData(record, inSlot);
    return result;
}

std::int32_t PlugInsMixer::PushParametersWithoutAudio(Steinberg::Vst::ProcessData& ioHost,
                                                      PresetTransitionState& ioTransition)
{
    std::int32_t result = 0;
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    for (std::uint32_t slot = 0; slot < slotCount; ++slot)
    {
        // A paused slot, or one that "Slot B" still renders, is left alone.
        if (!mSlots.TryLockSlot(slot))
            continue;
        PlugInHandler* handler = mSlots.GetCurrentHandler(slot);
        if (handler != nullptr && handler->IsInitialized() &&
            PushParametersToIdleSlot(ioHost.inputParameterChanges, slot, handler) == 1)
            result = 1;
        mSlots.UnlockSlot(slot);
    }
    if (result == 1)
        ioTransition.mSwitchRequest = 1;
    return result;
}

void PlugInsMixer::PollIdleSlot(std::uint32_t inSlot, Steinberg::Vst::ProcessData& ioHost,
                                PresetTransitionState& ioTransition)
{
    if (inSlot >= ioTransition.mReady.size())
        return;
    if (!mSlots.TryLockSlot(inSlot))
    {
        ioTransition.mReady[inSlot] = 0;
        ioTransition.mAsyncLoading[inSlot] = 0;
        return;
    }
    bool loading = false;
    PlugInHandler* handler = mSlots.GetCurrentHandler(inSlot);
    if (handler != nullptr && handler->IsInitialized())
    {
        if (ioHost.inputParameterChanges != nullptr)
        {
            const std::int32_t triggered = PushParametersToIdleSlot(ioHost.inputParameterChanges, inSlot, handler);
            if (ioTransition.mSwitchRequest != 1)
                ioTransition.mSwitchRequest = triggered;
        }
        // An engine that loads in the background while its slot is idle is
        // moved on by one step per block.
        loading = handler->PollAsyncLoading();
        if (loading && handler->GetProcessingKind() > 6)
            handler->StepAsyncLoading();
    }
    ioTransition.mAsyncLoading[inSlot] = loading ? 1 : 0;
    ioTransition.mReady[inSlot] = ioTransition.mWaitForAsyncLoad != 0 && loading ? 0 : 1;
    mSlots.UnlockSlot(inSlot);
}

bool PlugInsMixer::Acquire(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition,
                           PresetTransitionState& ioTransition)
{
    ioWorker.mSlot = inSlot;
    ioWorker.mTransition = inTransition;
    ioWorker.mHandler = nullptr;
    ioWorker.mActive = false;
    ioWorker.mLocked = inTransition ? mSlots.TryLockTransitionSlot(inSlot) : mSlots.TryLockSlot(inSlot);
    const bool trackSlot = !inTransition && inSlot < ioTransition.mReady.size();
    if (trackSlot)
    {
        ioTransition.mReady[inSlot] = ioWorker.mLocked ? 1 : 0;
        ioTransition.mAsyncLoading[inSlot] = 0;
    }
    if (!ioWorker.mLocked)
        return false;
    ioWorker.mHandler = inTransition ? mSlots.GetTransitionHandler(inSlot) : mSlots.GetCurrentHandler(inSlot);
    ioWorker.mActive = ioWorker.mHandler != nullptr && ioWorker.mHandler->IsInitialized();
    if (trackSlot && ioWorker.mActive)
        ioTransition.mAsyncLoading[inSlot] = ioWorker.mHandler->PollAsyncLoading() ? 1 : 0;
    if (!ioWorker.mActive)
        Release(ioWorker);
    return ioWorker.mActive;
}

void PlugInsMixer::Release(SlotWorker& ioWorker)
{
    if (ioWorker.mLocked)
    {
        if (ioWorker.mTransition)
            mSlots.UnlockTransitionSlot(ioWorker.mSlot);
        else
            mSlots.UnlockSlot(ioWorker.mSlot);
        ioWorker.mLocked = false;
    }
}

std::int32_t PlugInsMixer::Prepare(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition,
                                   Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition,
                                   int inSamples)
{
    if (!Acquire(ioWorker, inSlot, inTransition, ioTransition))
    {
        if (inTransition && AllSlotsReady(ioTransition))
        {
            ioTransition.mFadeMode[inSlot] = 1;
            ioTransition.mFadeLevel[inSlot] = 0.0f;
        }
        return 0;
    }
    return SetUpSlot(ioWorker, ioHost, ioTransition, inSamples);
}

bool PlugInsMixer::AllSlotsReady(const PresetTransitionState& inTransition) const
{
    if (inTransition.mTransitionKind == 0)
        return true;
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    for (std::uint32_t s = 0; s < slotCount; ++s)
        if (inTransition.mReady[s] == 0)
            return false;
    // An empty engine host is logged by its lookup.
    return mSlots.GetCurrentHandler(0) != nullptr;
}

void PlugInsMixer::StartFade(PresetTransitionState& ioTransition, std::uint32_t inSlot)
{
    if (ioTransition.mFadeMode[inSlot] == 0)
    {
        ioTransition.mFadeLevel[inSlot] = 1.0f;
        ioTransition.mFadeMode[inSlot] = 1;
    }
    else if (ioTransition.mFadeMode[inSlot] == 2)
    {
        ioTransition.mFadeMode[inSlot] = 1;
    }
}

void PlugInsMixer::AddInto(float* ioTarget, const float* inSource, int inSamples)
{
    for (int k = 0; k < inSamples; ++k)
        ioTarget[k] += inSource[k];
}

void PlugInsMixer::RouteSlotZeroInputs(SlotWorker& ioWorker, const PresetTransitionState& inTransition)
{
    const StereoBuffer* silent = &mBuffers[kSilentBuffer];
    // P0 is cleared every block; P1 may still be written by a late "Slot B",
    // which is then heard as silence.
    const StereoBuffer* p0 = &mBuffers[kSlotOneBuffer];
    const StereoBuffer* p1 = mSlotTwoLate ? silent : &mBuffers[kSlotTwoBuffer];
    const auto& state = inTransition.mSlotState;
    const bool isTransitionWorker = &ioWorker == &mWorkers[3];
    const StereoBuffer* first = p0;
    const StereoBuffer* second = p1;
    const bool inTransitionNow = inTransition.mTransitionKind != 0 && (state[0] == 2 || state[1] == 2 || state[2] == 2);
    if (inTransitionNow)
    {
        if (state[0] == 2 && state[1] == 2)
        {
            first = isTransitionWorker ? p0 : p1;
            second = silent;
        }
        else if (state[0] == 2 && state[2] == 2)
        {
            first = silent;
            second = isTransitionWorker ? p1 : p0;
        }
        else if (state[0] == 2 && state[1] == 1)
        {
            first = isTransitionWorker ? p0 : silent;
            second = isTransitionWorker ? silent : p1;
        }
        else if (state[0] == 2)
        {
            first = isTransitionWorker ? silent : p0;
            second = isTransitionWorker ? p1 : silent;
        }
        else if (state[1] == 2)
        {
            first = p0;
            second = silent;
        }
        else
        {
            first = silent;
            second = p1;
        }
    }
    ioWorker.mInputs = {first->mLeft, first->mRight, second->mLeft, second->mRight};
}

std::int32_t PlugInsMixer::MidiModeOf(const SlotWorker& inWorker, const PresetTransitionState& inTransition) const
{
    const std::int32_t kind = inTransition.mTransitionKind;
    if (!inWorker.mTransition || kind == 0)
        return kTransitionNone;
    const std::int32_t state = inTransition.mSlotState[inWorker.mSlot];
    const bool allReady = AllSlotsReady(inTransition);
    if (state == 1 && !allReady)
        return kTransitionNone;
    if (kind == 1)
    {
        if (!allReady)
            return kTransitionNone;
        const bool fading = inTransition.mFadeMode[0] != 0 || inTransition.mFadeMode[inWorker.mSlot] != 0;
        return fading ? kTransitionSwitching : kTransitionSwitchAtNextNote;
    }
    if (kind == 2)
        return state == 1 ? kTransitionSwitchAtNextNote : 3;
    return kTransitionNone;
}

std::int32_t PlugInsMixer::SetUpSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                                     const PresetTransitionState& inTransition, int inSamples)
{
    if (!ioWorker.mActive)
        return 3;
    ProcessDataWithBuffers& record = *ioWorker.mRecord;
    const Info_V6& info = ioWorker.mHandler->GetInfo();
    const std::uint32_t slot = ioWorker.mSlot;

    // What the engine takes, before the host's buses are looked at: an engine
    // with aux inputs and no main inputs gets the host's first bus as aux.
    record.mOutputs = ioWorker.mOutputs.data();
    record.mOutputChannelCount = 2;
    record.mInputs = ioWorker.mInputs.data();
    // Counts the engine declares beyond the worker's tables would have it
    // read past their ends (a crash in the audio thread).
    record.mInputChannelCount = std::clamp(info.mInputChannelCount, 0, static_cast<int>(ioWorker.mInputs.size()));
    if (info.mInfoVersion >= 4)
    {
        record.mAuxInputs = ioWorker.mAuxInputs.data();
        record.mAuxInputCount = std::clamp(info.mAuxInputCount, 0, static_cast<int>(ioWorker.mAuxInputs.size()));
    }
    else
    {
        record.mAuxInputs = nullptr;
        record.mAuxInputCount = 0;
    }
    // An engine below version 5 has no slot MIDI outputs: the count stays as
    // the record has it, whose lists are emptied before every block.
    if (info.mInfoVersion >= 5)
        record.mSlotMidiOutputCount = static_cast<std::uint32_t>(std::max(info.mSlotMidiOutputCount, 0));
    record.mSampleCount = inSamples;
    record.mSampleRate = mSampleRate;
    SetUpTransport(record, ioHost, info.mInfoVersion);

    const std::int32_t mode = MidiModeOf(ioWorker, inTransition);

    if (ioWorker.mTransition && slot < 3 && inTransition.mSlotState[slot] == 2)
    {
        // The previous engine, while the new one also sounds, gets audio only.
        record.ClearLists();
        if (mDataManager != nullptr)
            mDataManager->SetUpAudio(ioHost, record, ioWorker.mHandler);
        record.SetSlotMidiOutputCount();
        record.mMidiEventCount = 0;
    }
    else if (mDataManager != nullptr)
    {
        mDataManager->SetUpVorlakeProcessData(ioHost, record, slot, ioWorker.mHandler, !ioWorker.mTransition);
    }
    else
    {
        record.ClearLists();
        record.SetSlotMidiOutputCount();
    }

    const std::uint32_t workerIndex = static_cast<std::uint32_t>(&ioWorker - mWorkers.data());
    StereoBuffer* output = nullptr;
    if (workerIndex == 1)
        output = &mBuffers[kSlotOneBuffer];
    else if (workerIndex == 2)
        output = &mBuffers[kSlotTwoBuffer];
    else if (workerIndex == 3 && inTransition.mSlotState[0] == 2)
        output = &mBuffers[kTransitionBuffer];
    if (output != nullptr)
    {
        ioWorker.mOutputs = {output->mLeft, output->mRight};
    }
    else if (ioHost.numOutputs > 0 && ioHost.outputs != nullptr && ioHost.outputs[0].numChannels >= 2 &&
             ioHost.outputs[0].channelBuffers32 != nullptr)
    {
        ioWorker.mOutputs = {ioHost.outputs[0].channelBuffers32[0], ioHost.outputs[0].channelBuffers32[1]};
    }
    else
    {
        // A host bus of fewer than two channels (a mono arrangement is
        // refused, but a host may still pass one): the engine writes two
        // channels, and the second taken from the host's table of one would
        // be read and written past its end (a crash in the audio thread).
        ioWorker.mOutputs = {mBuffers[kScratchBuffer].mLeft, mBuffers[kScratchBuffer].mRight};
    }
    record.mOutputs = ioWorker.mOutputs.data();
    record.mOutputChannelCount = 2;
    record.mSampleCount = inSamples;

    // Slot 0 hears the other slots.
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    if (slot == 0 && slotCount > 1)
    {
        RouteSlotZeroInputs(ioWorker, inTransition);
        record.mInputs = ioWorker.mInputs.data();
        record.mInputChannelCount = static_cast<int>(2 * (slotCount - 1));
    }
    return mode;
}

void PlugInsMixer::ForwardNoteOffs(SlotWorker& ioWorker, PresetTransitionState& ioTransition)
{
    const SlotWorker& main = mWorkers[0];
    const ProcessDataWithBuffers& current = *main.mRecord;
    for (int i = 0; i < current.mMidiEventCount; ++i)
    {
        const VP::VorlakeMIDIPacket& packet = current.mMidiEvents[i];
        if (!IsNoteOffPacket(packet))
            continue;
        ioWorker.mRecord->AddMidiInput(packet);
        const std::uint8_t note = packet.mData1 & 0x7F;
        std::uint64_t& word = ioTransition.mHeldNoteMask[note >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (note & 63);
        if ((word & bit) != 0)
        {
            word &= ~bit;
            --ioTransition.mHeldNoteCount;
        }
    }
}

void PlugInsMixer::SetUpSlotMidi(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                                 PresetTransitionState& ioTransition, std::int32_t& ioMode)
{
    if (!ioWorker.mActive || ioWorker.mSlot >= 3)
        return;
    const std::uint32_t slot = ioWorker.mSlot;
    const auto& state = ioTransition.mSlotState;
    const std::int32_t before = ioMode;
    bool forwarded = false;
    if (ioWorker.mTransition && state[slot] == 2)
    {
        // Slot 0's previous engine only hears its notes end; a secondary
        // slot's previous engine hears nothing more.
        if (slot == 0)
        {
            ForwardNoteOffs(ioWorker, ioTransition);
            forwarded = true;
        }
    }
    else if (mDataManager != nullptr)
    {
        mDataManager->SetUpMidi(ioHost, ioWorker.mHandler, *ioWorker.mRecord, slot, ioMode);
    }
    if (!(slot == 0 || state[slot] != 0 || forwarded))
        return;
    const std::int32_t kind = ioTransition.mTransitionKind;
    if (before == kTransitionSwitchAtNextNote && ioMode == kTransitionSwitching)
    {
        // The first note for the new engine has arrived (and waits for it).
        if (kind == 1)
        {
            ioTransition.mSwitchRequest = 0;
            StartFade(ioTransition, state[0] != 0 ? 0 : slot);
        }
        else if (kind == 2)
        {
            ioTransition.mPromote = 1;
        }
    }
    else if (kind == 2 && (ioMode == 3 || ioMode == kTransitionNoteOffsOnly))
    {
        const std::int32_t held = forwarded ? ioTransition.mHeldNoteCount
                                            : (mDataManager != nullptr ? mDataManager->GetHeldNoteCount(slot) : 0);
        if (held <= 0 && (slot == 0 || state[0] != 2))
        {
            ioTransition.mSwitchRequest = 0;
            if (ioTransition.mFadeMode[slot] == 0)
            {
                ioTransition.mFadeLevel[slot] = 1.0f;
                ioTransition.mFadeMode[slot] = 2;
            }
        }
    }
}
void PlugInsMixer::SetUpTransport(ProcessDataWithBuffers& ioRecord, const Steinberg::Vst::ProcessData& inHost,
                                  int inInfoVersion)
{
    using Steinberg::Vst::ProcessContext;
    const bool offline = inHost.processMode == Steinberg::Vst::kOffline;
    ioRecord.mOffline = offline ? 1 : 0;
    if (inInfoVersion >= 3)
        ioRecord.mTime.mOffline = ioRecord.mOffline;
    const ProcessContext* context = inHost.processContext;
    if (context == nullptr)
        return;
    const bool tempoValid = (context->state & ProcessContext::kTempoValid) != 0;
    const bool musicValid = (context->state & ProcessContext::kProjectTimeMusicValid) != 0;
    const bool playing = (context->state & ProcessContext::kPlaying) != 0;
    const float rate = static_cast<float>(context->sampleRate);
    const float tempo = tempoValid ? static_cast<float>(context->tempo) : 120.0f;
    ioRecord.mSampleRate = rate;
    ioRecord.mTempo = tempo;
    ioRecord.mPlaying = playing ? 1 : 0;
    if (inInfoVersion >= 3)
    {
        ioRecord.mTime.mSampleRate = rate;
        ioRecord.mTime.mTempo = tempo;
        ioRecord.mTime.mPlaying = ioRecord.mPlaying;
        // Without a valid musical time the position follows from the samples
        // played: samples / rate in seconds, times tempo / 60 beats a second.
        ioRecord.mTime.mMusicalPosition =
            !playing || (tempoValid && musicValid)
                ? static_cast<float>(context->projectTimeMusic)
                : (0.016666668f / rate) * static_cast<float>(context->projectTimeSamples) * tempo;
    }
}

double PlugInsMixer::RunSlot(SlotWorker& ioWorker)
{
    const std::size_t column = (ioWorker.mTransition ? kMeasureSlot0Previous : kMeasureSlot0) + ioWorker.mSlot;
    mMeasure->Start(column);
    ioWorker.mHandler->Process(*ioWorker.mRecord);
    const std::int64_t elapsedNs = mMeasure->ElapsedNanoseconds(column);
    mMeasure->AddSample(column, elapsedNs);
    // Engines that take the host's block directly run it as one engine block.
    const int kind = ioWorker.mHandler->GetProcessingKind();
    Rebufferizer& rebufferizer = ioWorker.mHandler->GetRebufferizer();
    const std::int64_t engineSamples =
        kind < 2 ? ioWorker.mRecord->mSampleCount
                 : static_cast<std::int64_t>(rebufferizer.GetEngineBlockCount()) * rebufferizer.GetBlockSize();
    ioWorker.mCostNs = engineSamples > 0 ? elapsedNs / engineSamples : 0;
    return static_cast<double>(elapsedNs) / 1000.0;
}

void PlugInsMixer::TearDownSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                                const PresetTransitionState& inTransition, int inSamples)
{
    if (mDataManager != nullptr)
        mDataManager->TearDownVorlakeProcessData(*ioWorker.mRecord, ioHost, ioWorker.mSlot, ioWorker.mHandler,
                                                 !ioWorker.mTransition);
    if (inTransition.mTransitionKind != 0 && !ioWorker.mTransition)
        return;
    const std::uint32_t slot = ioWorker.mSlot;
    if (slot >= 3 || inTransition.mFadeMode[slot] == 0)
        return;
    const float slope = inTransition.mFadeMode[slot] == 1 ? inTransition.mFirstSlope : inTransition.mSecondSlope;
    const float level = inTransition.mFadeLevel[slot];
    for (float* channel : ioWorker.mOutputs)
    {
        if (level <= 0.0f)
            std::memset(channel, 0, sizeof(float) * static_cast<std::size_t>(inSamples));
        else
            ApplyGainRamp(channel, inSamples, level, slope);
    }
}

bool PlugInsMixer::ProcessSlots(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition, int inSamples)
{
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(inSamples);
    const auto& state = ioTransition.mSlotState;
    SlotWorker& main = mWorkers[0];
    SlotWorker& slotA = mWorkers[1];
    SlotWorker& slotB = mWorkers[kSlotBWorker];
    SlotWorker& mainTransition = mWorkers[3];

    // A late "Slot B" that has finished by now gives its slot back.
    if (mSlotTwoLate && slotB.mIdle.load(std::memory_order_acquire) == 1)
    {
        // Its audio is dropped, but what the engine handed back still goes out
        // and the data of its block is given back.
        if (mDataManager != nullptr && slotB.mActive)
            mDataManager->TearDownVorlakeProcessData(*slotB.mRecord, ioHost, slotB.mSlot, slotB.mHandler,
                                                     !slotB.mTransition);
        mSlotTwoLate = false;
        Release(slotB);
        slotB.mActive = false;
    }

    if (slotCount > 1)
    {
        std::memset(mBuffers[kSlotOneBuffer].mLeft, 0, bytes);
        std::memset(mBuffers[kSlotOneBuffer].mRight, 0, bytes);
    }
    if (slotCount > 2 && !mSlotTwoLate)
    {
        std::memset(mBuffers[kSlotTwoBuffer].mLeft, 0, bytes);
        std::memset(mBuffers[kSlotTwoBuffer].mRight, 0, bytes);
    }
    mMidiMode.fill(kTransitionNone);

    // Engines that do not process this block still get their parameters, and
    // tell whether they are ready.
    if (state[0] == 1)
    {
        main.mActive = false;
        PollIdleSlot(0, ioHost, ioTransition);
    }
    else if (main.mActive)
        ioTransition.mReady[0] = 1;
    else
        PollIdleSlot(0, ioHost, ioTransition);
    for (std::uint32_t slot = 1; slot < slotCount; ++slot)
    {
        ioTransition.mReady[slot] = 1;
        if (state[slot] == 1)
            PollIdleSlot(slot, ioHost, ioTransition);
    }

    // Slot 0 is set up first, so that its MIDI is known before its previous
    // engine hears the note-offs; it runs last.
    if (state[0] != 1 && Acquire(main, 0, false, ioTransition))
    {
        mMidiMode[0] = SetUpSlot(main, ioHost, ioTransition, inSamples);
        SetUpSlotMidi(main, ioHost, ioTransition, mMidiMode[0]);
    }
    else
        main.mActive = false;
    if (state[0] == 0)
        mainTransition.mActive = false;
    else if (Acquire(mainTransition, 0, true, ioTransition))
    {
        mMidiMode[0] = SetUpSlot(mainTransition, ioHost, ioTransition, inSamples);
        SetUpSlotMidi(mainTransition, ioHost, ioTransition, mMidiMode[0]);
    }
    else
    {
        ioTransition.mSwitchRequest = 0;
        StartFade(ioTransition, 0);
    }
    slotA.mActive = false;
    if (!mSlotTwoLate)
        slotB.mActive = false;
    if (state[0] == 0 && !main.mActive)
    {
        mainTransition.mActive = false;
        return false;
    }
    if (!main.mActive && !mainTransition.mActive)
        return false;

    if (slotCount > 1)
    {
        // Two workers of one slot share its MIDI mode: the later one's.
        if (state[1] == 2)
        {
            if (!mSlotTwoLate)
                mMidiMode[1] = Prepare(slotB, 1, false, ioHost, ioTransition, inSamples);
            mMidiMode[1] = Prepare(slotA, 1, true, ioHost, ioTransition, inSamples);
        }
        else if (state[2] == 2 && slotCount > 2)
        {
            mMidiMode[2] = Prepare(slotA, 2, false, ioHost, ioTransition, inSamples);
            if (!mSlotTwoLate)
                mMidiMode[2] = Prepare(slotB, 2, true, ioHost, ioTransition, inSamples);
        }
        else
        {
            mMidiMode[1] = Prepare(slotA, 1, state[1] != 0, ioHost, ioTransition, inSamples);
            if (!mSlotTwoLate && slotCount > 2)
                mMidiMode[2] = Prepare(slotB, 2, state[2] != 0, ioHost, ioTransition, inSamples);
        }
        if (mSlotTwoLate && slotB.mSlot < ioTransition.mReady.size() && !slotB.mTransition)
            ioTransition.mReady[slotB.mSlot] = 0;
    }

    const bool slotTwo = slotB.mActive && !mSlotTwoLate;
    // Only with its thread running: "Slot B" signalled with no thread to take
    // it would never finish, and the block would wait for it until its bound
    // every time (an audio thread that hangs on each block).
    const bool parallel = ioTransition.mParallelAllowed != 0 && slotA.mActive && slotTwo && mThread.joinable();
    bool slotTwoReady = false;
    if (slotA.mActive)
    {
        SetUpSlotMidi(slotA, ioHost, ioTransition, mMidiMode[slotA.mSlot]);
        RunSlot(slotA);
        TearDownSlot(slotA, ioHost, ioTransition, inSamples);
    }
    if (slotTwo)
    {
        SetUpSlotMidi(slotB, ioHost, ioTransition, mMidiMode[slotB.mSlot]);
        if (parallel)
        {
            SignalSlotThread();
            if (WaitForSlotThread(inSamples))
            {
                TearDownSlot(slotB, ioHost, ioTransition, inSamples);
                mWorkerLoad = std::max(mWorkerLoad, mSlotBLoad);
                slotTwoReady = true;
            }
            else
            {
                // Left out of this block; the thread keeps the slot until it is
                // done, and slot 0 hears silence in its place.
                mSlotTwoLate = true;
                mLateCount.fetch_add(1, std::memory_order_relaxed);
                if (!slotB.mTransition)
                    ioTransition.mReady[slotB.mSlot] = 0;
                const StereoBuffer& p1 = mBuffers[kSlotTwoBuffer];
                const StereoBuffer& silent = mBuffers[kSilentBuffer];
                for (SlotWorker* worker : {&main, &mainTransition})
                    for (const float*& input : worker->mInputs)
                        if (input == p1.mLeft || input == p1.mRight)
                            input = input == p1.mLeft ? silent.mLeft : silent.mRight;
            }
        }
        else
        {
            RunSlot(slotB);
            TearDownSlot(slotB, ioHost, ioTransition, inSamples);
            slotTwoReady = true;
        }
    }

    // A secondary slot in transition sounds both its engines through one pair.
    if (state[0] != 2 && slotCount > 1)
    {
        StereoBuffer& p0 = mBuffers[kSlotOneBuffer];
        StereoBuffer& p1 = mBuffers[kSlotTwoBuffer];
        if (state[1] == 2 && slotTwoReady)
        {
            AddInto(p0.mLeft, p1.mLeft, inSamples);
            AddInto(p0.mRight, p1.mRight, inSamples);
        }
        else if (state[2] == 2 && !mSlotTwoLate)
        {
            AddInto(p1.mLeft, p0.mLeft, inSamples);
            AddInto(p1.mRight, p0.mRight, inSamples);
        }
    }

    if (main.mActive)
    {
        RunSlot(main);
        TearDownSlot(main, ioHost, ioTransition, inSamples);
    }
    if (mainTransition.mActive)
    {
        RunSlot(mainTransition);
        TearDownSlot(mainTransition, ioHost, ioTransition, inSamples);
        if (state[0] == 2 && ioHost.numOutputs > 0 && ioHost.outputs != nullptr &&
            ioHost.outputs[0].channelBuffers32 != nullptr)
        {
            const StereoBuffer& p2 = mBuffers[kTransitionBuffer];
            for (int c = 0; c < ioHost.outputs[0].numChannels; ++c)
                AddInto(ioHost.outputs[0].channelBuffers32[c], c % 2 == 0 ? p2.mLeft : p2.mRight, inSamples);
        }
    }

    // The current engines that ran this block are read back while still
    // locked, and inside the block's measure: its cost is part of the load.
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
    {
        SlotWorker& worker = mWorkers[i];
        if (worker.mActive && worker.mLocked && !worker.mTransition && worker.mSlot < mReadBackDue.size() &&
            mReadBackDue[worker.mSlot] && !(i == kSlotBWorker && mSlotTwoLate) &&
            mSlots.ReadBackSlotValues(worker.mSlot))
            mReadBackDue[worker.mSlot] = false;
    }

    if (ioTransition.mPromote != 0)
    {
        for (std::int32_t& slotState : ioTransition.mSlotState)
            if (slotState == 1)
                slotState = 2;
        ioTransition.mPromote = 0;
    }
    if (ioTransition.mSwitchRequest == 1 && AllSlotsReady(ioTransition))
    {
        if (state[0] != 0)
        {
            ioTransition.mSwitchRequest = 0;
            StartFade(ioTransition, 0);
        }
        else
        {
            for (std::uint32_t slot = 1; slot < slotCount; ++slot)
                if (state[slot] != 0)
                {
                    ioTransition.mSwitchRequest = 0;
                    StartFade(ioTransition, slot);
                }
        }
    }
    return true;
}

namespace
{
template <typename Worker>
void TakeSpin(Worker& ioWorker)
{
    while (ioWorker.mSpin.exchange(true, std::memory_order_acquire))
        KYV_MIXER_PAUSE();
}
template <typename Worker>
void ReleaseSpin(Worker& ioWorker)
{
    ioWorker.mSpin.store(false, std::memory_order_release);
}
} // namespace

void PlugInsMixer::SignalSlotThread()
{
    SlotWorker& worker = mWorkers[kSlotBWorker];
    TakeSpin(worker);
    worker.mIdle.store(0, std::memory_order_release);
    {
        // Taken while the thread is between its check and its wait, the
        // mutex makes this signal wait until the thread sleeps: it is never
        // lost.
        std::lock_guard<std::mutex> lock(*worker.mMutex);
        worker.mWake.notify_one();
    }
    ReleaseSpin(worker);
}

bool PlugInsMixer::WaitForSlotThread(int inSamples)
{
    // By default four block periods: long enough that a wake-up on a busy
    // machine is not taken for a late slot, short enough that a stuck engine
    // never hangs the host.
    const std::int64_t limitNs =
        1000 * (mWaitLimitUs != 0
                    ? static_cast<std::int64_t>(mWaitLimitUs)
                    : static_cast<std::int64_t>(4.0 * static_cast<double>(inSamples) * 1000000.0 / mSampleRate));
    mMeasure->Start(kMeasureAudioWait);
    SlotWorker& worker = mWorkers[kSlotBWorker];
    bool done = false;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (worker.mIdle.load(std::memory_order_acquire) == 1)
            {
                done = true;
                break;
            }
            KYV_MIXER_PAUSE();
        }
        if (done || mMeasure->ElapsedNanoseconds(kMeasureAudioWait) >= limitNs)
            break;
    }
    mLastWaitNs = mMeasure->ElapsedNanoseconds(kMeasureAudioWait);
    mMeasure->AddSample(kMeasureAudioWait, mLastWaitNs);
    return done;
}

void PlugInsMixer::SlotThreadMain()
{
    SetCurrentThreadName("Slot B");
    RaiseSlotThreadPriority();
    SlotWorker& worker = mWorkers[kSlotBWorker];
    for (;;)
    {
        TakeSpin(worker);
        worker.mIdle.store(1, std::memory_order_release);
        while (worker.mIdle.load(std::memory_order_acquire) == 1 && !mStop.load(std::memory_order_acquire))
        {
            const std::shared_ptr<std::mutex> mutex = worker.mMutex;
            std::unique_lock<std::mutex> lock(*mutex);
            ReleaseSpin(worker);
            worker.mWake.wait(lock, [&] {
                return mStop.load(std::memory_order_acquire) || worker.mIdle.load(std::memory_order_acquire) == 0;
            });
            lock.unlock();
            TakeSpin(worker);
        }
        ReleaseSpin(worker);
        if (mStop.load(std::memory_order_acquire))
            break;
        if (worker.mActive && worker.mHandler != nullptr)
        {
            const double elapsedUs = RunSlot(worker);
            const ProcessDataWithBuffers& record = *worker.mRecord;
            mSlotBLoad = record.mSampleCount > 0
                             ? static_cast<float>(elapsedUs * static_cast<double>(record.mSampleRate) /
                                                  (static_cast<double>(record.mSampleCount) * 1000000.0))
                             : 0.0f;
        }
    }
    TakeSpin(worker);
    worker.mIdle.store(1, std::memory_order_release);
    ReleaseSpin(worker);
}

} // namespace Vorlake::WrapperLib
