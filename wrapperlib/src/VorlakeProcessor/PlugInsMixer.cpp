#include "VorlakeProcessor/PlugInsMixer.h"

#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#define KYV_MIXER_PAUSE() _mm_pause()
#else
#define KYV_MIXER_PAUSE() std::this_thread::yield()
#endif

#if defined(__linux__) || defined(__APPLE__)
#include <pthread.h>
#endif

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::uint32_t kSlotBWorker = 2;
enum BufferIndex : std::size_t
{
    kSlotOneBuffer = 0,  // P0
    kSlotTwoBuffer = 1,  // P1
    kTransitionBuffer = 2, // P2: slot 0's previous engine while both engines sound
    kSilentBuffer = 3,     // never written
    kScratchBuffer = 4,    // output of slot 0 when the host has no stereo bus
};

void SetCurrentThreadName(const char* inName)
{
#if defined(__linux__)
    pthread_setname_np(pthread_self(), inName);
#elif defined(__APPLE__)
    pthread_setname_np(inName);
#else
    (void)inName;
#endif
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

void PlugInsManagerSlots::ApplySampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    mHost.SetSampleRate(inRate, inStandaloneBufferSize);
}

// -- PlugInsMixer -----------------------------------------------------------------------------

PlugInsMixer::PlugInsMixer(IMixerSlots& ioSlots, ProcessDataManager* inDataManager)
    : mSlots(ioSlots), mDataManager(inDataManager), mBuffers(new StereoBuffer[5]())
{
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
    {
        mWorkers[i].mSlot = i < 3 ? i : 0;
        mWorkers[i].mTransition = i == 3;
        mWorkers[i].mRecord = std::make_unique<ProcessDataWithBuffers>();
    }
}

PlugInsMixer::~PlugInsMixer()
{
    if (mRunning || mThread.joinable())
        StartThreads(false);
}

void PlugInsMixer::SetSampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    CLog::Write("init", kLogNotice, "PlugInsMixer : set sample rate to ", inRate);
    mSampleRate = inRate;
    mSlots.ApplySampleRate(inRate, inStandaloneBufferSize);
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
        main.mRecord->mSampleCount = 0;
    }
    SlotWorker& slotB = mWorkers[kSlotBWorker];
    if (inActive)
    {
        if (!mThread.joinable() && mSlots.GetSlotCount() > 1)
        {
            mStop.store(false);
            slotB.mIdle.store(0);
            mThread = std::thread([this] { SlotThreadMain(); });
            while (slotB.mIdle.load(std::memory_order_acquire) != 1)
                std::this_thread::yield();
        }
    }
    else if (mThread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(slotB.mMutex);
            mStop.store(true);
        }
        slotB.mWake.notify_one();
        mThread.join();
        mSlotTwoLate = false;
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
    // Four samples a group; each group's gains are clamped on their own.
    int k = 0;
    for (; k + 4 <= inCount; k += 4)
        for (int j = 0; j < 4; ++j)
            ioSamples[k + j] *= std::clamp(inLevel - static_cast<float>(k + j) * inSlope, 0.0f, 1.0f);
    for (; k < inCount; ++k)
        ioSamples[k] *= std::clamp(inLevel - static_cast<float>(k) * inSlope, 0.0f, 1.0f);
}

bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition)
{
    const int samples = ioHost.numSamples;
    mLastWaitNs = 0;
    if (samples > kMaxSamples)
    {
        CLog::Write("process", kLogError, "PlugInsMixer : the requested buffer period is too high : ", samples);
        return false;
    }
    if (samples <= 0)
        return true;

    const bool offline = ioHost.processMode == Steinberg::Vst::kOffline;
    if (!offline || ioTransition.mOfflineReadBackMode == 4)
    {
        mReadBackCounter += samples;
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
    const auto start = std::chrono::steady_clock::now();
    try
    {
        result = ProcessSlots(ioHost, ioTransition, samples);
    }
    catch (...)
    {
        result = false;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const float load = static_cast<float>(elapsed * static_cast<double>(mSampleRate) / samples);
    mSmoothedCpuLoad = 0.1f * std::max(load, mWorkerLoad) + 0.9f * mSmoothedCpuLoad;
    mCpuSampleCounter += samples;
    if (static_cast<float>(mCpuSampleCounter) >= 0.5f * mSampleRate)
    {
        mCpuSampleCounter = 0;
        if (mDataManager != nullptr && mCpuParamId >= 0)
            mDataManager->AddParameterPacketOnOutputQueue(ParamOutputPacket{mCpuParamId, 0, mSmoothedCpuLoad}, 0);
    }
    // Engines that ran this block are read back while they are still locked.
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
    {
        SlotWorker& worker = mWorkers[i];
        if (worker.mActive && worker.mLocked && !worker.mTransition && worker.mSlot < mReadBackDue.size() &&
            mReadBackDue[worker.mSlot] && !(i == kSlotBWorker && mSlotTwoLate) &&
            mSlots.ReadBackSlotValues(worker.mSlot))
            mReadBackDue[worker.mSlot] = false;
    }
    // Every lock goes back at the end of a block, except the one of a slot that
    // "Slot B" still renders.
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
        if (mWorkers[i].mLocked && !(i == kSlotBWorker && mSlotTwoLate))
            Release(mWorkers[i]);
    return result;
}

bool PlugInsMixer::Acquire(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition,
                           PresetTransitionState& ioTransition)
{
    ioWorker.mSlot = inSlot;
    ioWorker.mTransition = inTransition;
    ioWorker.mHandler = nullptr;
    ioWorker.mActive = false;
    ioWorker.mLocked = inTransition ? mSlots.TryLockTransitionSlot(inSlot) : mSlots.TryLockSlot(inSlot);
    if (!inTransition && inSlot < ioTransition.mReady.size())
        ioTransition.mReady[inSlot] = ioWorker.mLocked ? 1 : 0;
    if (!ioWorker.mLocked)
        return false;
    ioWorker.mHandler = inTransition ? mSlots.GetTransitionHandler(inSlot) : mSlots.GetCurrentHandler(inSlot);
    ioWorker.mActive = ioWorker.mHandler != nullptr && ioWorker.mHandler->IsInitialized();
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

void PlugInsMixer::Prepare(SlotWorker& ioWorker, std::uint32_t inSlot, bool inTransition,
                           PresetTransitionState& ioTransition)
{
    if (!Acquire(ioWorker, inSlot, inTransition, ioTransition) && inTransition && AllSlotsReady(ioTransition))
    {
        ioTransition.mFadeMode[inSlot] = 1;
        ioTransition.mFadeLevel[inSlot] = 0.0f;
    }
}

bool PlugInsMixer::AllSlotsReady(const PresetTransitionState& inTransition) const
{
    if (inTransition.mTransitionKind == 0)
        return true;
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    for (std::uint32_t s = 0; s < slotCount; ++s)
        if (inTransition.mReady[s] == 0)
            return false;
    return slotCount > 0 && mSlots.GetCurrentHandler(0) != nullptr;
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

void PlugInsMixer::RouteSlotZeroInputs(SlotWorker& ioWorker, const PresetTransitionState& inTransition,
                                       bool inSlotTwoReady)
{
    const StereoBuffer* silent = &mBuffers[kSilentBuffer];
    // P0 is cleared every block; P1 may still be written by a late "Slot B",
    // which is then heard as silence.
    const StereoBuffer* p0 = &mBuffers[kSlotOneBuffer];
    const StereoBuffer* p1 = inSlotTwoReady ? &mBuffers[kSlotTwoBuffer] : silent;
    const auto& state = inTransition.mSlotState;
    const bool isTransitionWorker = &ioWorker == &mWorkers[3];
    const StereoBuffer* first = p0;
    const StereoBuffer* second = p1;
    const bool inTransitionNow =
        inTransition.mTransitionKind != 0 && (state[0] == 2 || state[1] == 2 || state[2] == 2);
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

void PlugInsMixer::SetUpSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost,
                             const PresetTransitionState& inTransition, int inSamples, bool inSlotTwoReady)
{
    ProcessDataWithBuffers& record = *ioWorker.mRecord;
    if (mDataManager != nullptr)
        mDataManager->SetUpVorlakeProcessData(ioHost, record, ioWorker.mSlot, ioWorker.mHandler,
                                              !ioWorker.mTransition);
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
        ioWorker.mOutputs = {mBuffers[kScratchBuffer].mLeft, mBuffers[kScratchBuffer].mRight};
    }
    record.mOutputs = ioWorker.mOutputs.data();
    record.mOutputChannelCount = 2;
    record.mSampleCount = inSamples;
    record.mSampleRate = mSampleRate;
    SetUpTransport(record, ioHost, ioWorker.mHandler->GetInfo().mInfoVersion);

    // Slot 0 hears the other slots.
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    if (ioWorker.mSlot == 0 && slotCount > 1)
    {
        RouteSlotZeroInputs(ioWorker, inTransition, inSlotTwoReady);
        record.mInputs = ioWorker.mInputs.data();
        record.mInputChannelCount = static_cast<int>(2 * (slotCount - 1));
    }
    else if (mDataManager == nullptr)
    {
        record.mInputs = nullptr;
        record.mInputChannelCount = 0;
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

void PlugInsMixer::RunSlot(SlotWorker& ioWorker)
{
    ioWorker.mHandler->Process(*ioWorker.mRecord);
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

bool PlugInsMixer::ProcessSlots(Steinberg::Vst::ProcessData& ioHost, PresetTransitionState& ioTransition,
                                int inSamples)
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

    // Secondary slots count as ready unless taking them fails below; a slot
    // whose previous engine alone sounds is ready when its lock is free.
    for (std::uint32_t slot = 0; slot < slotCount; ++slot)
    {
        if (state[slot] == 1 || slot > 0)
            ioTransition.mReady[slot] = 1;
        if (state[slot] == 1)
        {
            const bool free = mSlots.TryLockSlot(slot);
            if (free)
                mSlots.UnlockSlot(slot);
            ioTransition.mReady[slot] = free ? 1 : 0;
        }
    }

    // Slot 0: its current engine, and its previous one while a transition runs.
    main.mActive = false;
    if (state[0] != 1)
        Acquire(main, 0, false, ioTransition);
    mainTransition.mActive = false;
    if (state[0] != 0 && !Acquire(mainTransition, 0, true, ioTransition))
        StartFade(ioTransition, 0);
    slotA.mActive = false;
    if (!mSlotTwoLate)
        slotB.mActive = false;
    if ((state[0] == 0 && !main.mActive) || (!main.mActive && !mainTransition.mActive))
        return false;

    if (slotCount > 1)
    {
        if (state[1] == 2)
        {
            Prepare(slotA, 1, true, ioTransition);
            if (!mSlotTwoLate)
                Prepare(slotB, 1, false, ioTransition);
        }
        else if (state[2] == 2 && slotCount > 2)
        {
            Prepare(slotA, 2, false, ioTransition);
            if (!mSlotTwoLate)
                Prepare(slotB, 2, true, ioTransition);
        }
        else
        {
            Prepare(slotA, 1, state[1] != 0, ioTransition);
            if (!mSlotTwoLate && slotCount > 2)
                Prepare(slotB, 2, state[2] != 0, ioTransition);
        }
        if (mSlotTwoLate && slotB.mSlot < ioTransition.mReady.size() && !slotB.mTransition)
            ioTransition.mReady[slotB.mSlot] = 0;
    }

    const bool slotTwo = slotB.mActive && !mSlotTwoLate;
    const bool parallel = ioTransition.mParallelAllowed != 0 && slotA.mActive && slotTwo && mThread.joinable();
    bool slotTwoReady = false;
    if (slotA.mActive)
    {
        SetUpSlot(slotA, ioHost, ioTransition, inSamples, false);
        RunSlot(slotA);
        TearDownSlot(slotA, ioHost, ioTransition, inSamples);
    }
    if (slotTwo)
    {
        SetUpSlot(slotB, ioHost, ioTransition, inSamples, false);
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
                // Left out of this block; the thread keeps the slot until it is done.
                mSlotTwoLate = true;
                mLateCount.fetch_add(1, std::memory_order_relaxed);
                if (!slotB.mTransition)
                    ioTransition.mReady[slotB.mSlot] = 0;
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
        SetUpSlot(main, ioHost, ioTransition, inSamples, slotTwoReady);
        RunSlot(main);
        TearDownSlot(main, ioHost, ioTransition, inSamples);
    }
    if (mainTransition.mActive)
    {
        SetUpSlot(mainTransition, ioHost, ioTransition, inSamples, slotTwoReady);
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

void PlugInsMixer::SignalSlotThread()
{
    SlotWorker& worker = mWorkers[kSlotBWorker];
    {
        std::lock_guard<std::mutex> lock(worker.mMutex);
        worker.mIdle.store(0, std::memory_order_release);
    }
    worker.mWake.notify_one();
}

bool PlugInsMixer::WaitForSlotThread(int inSamples)
{
    using Clock = std::chrono::steady_clock;
    // By default four block periods: long enough that a wake-up on a busy
    // machine is not taken for a late slot, short enough that a stuck engine
    // never hangs the host.
    const std::int64_t limitUs =
        mWaitLimitUs != 0
            ? mWaitLimitUs
            : static_cast<std::int64_t>(4.0 * static_cast<double>(inSamples) * 1000000.0 / mSampleRate);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::microseconds(limitUs);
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
        if (done || Clock::now() >= deadline)
            break;
    }
    mLastWaitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return done;
}

void PlugInsMixer::SlotThreadMain()
{
    SetCurrentThreadName("Slot B");
    SlotWorker& worker = mWorkers[kSlotBWorker];
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(worker.mMutex);
            worker.mIdle.store(1, std::memory_order_release);
            worker.mWake.wait(lock, [&] {
                return mStop.load(std::memory_order_acquire) || worker.mIdle.load(std::memory_order_acquire) == 0;
            });
        }
        if (mStop.load(std::memory_order_acquire))
            break;
        if (worker.mActive && worker.mHandler != nullptr)
        {
            const auto start = std::chrono::steady_clock::now();
            RunSlot(worker);
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const ProcessDataWithBuffers& record = *worker.mRecord;
            mSlotBLoad = record.mSampleCount > 0
                             ? static_cast<float>(elapsed * static_cast<double>(record.mSampleRate) /
                                                  record.mSampleCount)
                             : 0.0f;
        }
    }
    worker.mIdle.store(1, std::memory_order_release);
}

} // namespace Vorlake::WrapperLib
