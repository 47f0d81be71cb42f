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
    kScratchBuffer = 2,  // P2: output of slot 0 when the host has no stereo bus
    kSilentBuffer = 3,   // never written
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

PlugInHandler* PlugInsManagerSlots::GetCurrentHandler(std::uint32_t inSlot)
{
    if (inSlot >= mHost.GetSlotCount())
    {
        CLog::Write("process", kLogError, "invalid processor slot id");
        return nullptr;
    }
    return mHost.GetCurrentSlot(inSlot).mHandler.get();
}

void PlugInsManagerSlots::ApplySampleRate(float inRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    mHost.SetSampleRate(inRate, inStandaloneBufferSize);
}

// -- PlugInsMixer -----------------------------------------------------------------------------

PlugInsMixer::PlugInsMixer(IMixerSlots& ioSlots, ProcessDataManager* inDataManager)
    : mSlots(ioSlots), mDataManager(inDataManager), mBuffers(new StereoBuffer[4]())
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
    bool result = false;
    try
    {
        result = ProcessSlots(ioHost, ioTransition, samples);
    }
    catch (...)
    {
        result = false;
    }
    // Every lock goes back at the end of a block, except the one of a slot that
    // "Slot B" still renders.
    for (std::uint32_t i = 0; i < kWorkerCount; ++i)
        if (mWorkers[i].mLocked && !(i == kSlotBWorker && mSlotTwoLate))
            Release(mWorkers[i]);
    return result;
}

bool PlugInsMixer::Acquire(SlotWorker& ioWorker, std::uint32_t inSlot, PresetTransitionState& ioTransition)
{
    ioWorker.mSlot = inSlot;
    ioWorker.mTransition = false;
    ioWorker.mHandler = nullptr;
    ioWorker.mActive = false;
    ioWorker.mLocked = mSlots.TryLockSlot(inSlot);
    if (inSlot < ioTransition.mReady.size())
        ioTransition.mReady[inSlot] = ioWorker.mLocked ? 1 : 0;
    if (!ioWorker.mLocked)
        return false;
    ioWorker.mHandler = mSlots.GetCurrentHandler(inSlot);
    ioWorker.mActive = ioWorker.mHandler != nullptr && ioWorker.mHandler->IsInitialized();
    if (!ioWorker.mActive)
        Release(ioWorker);
    return ioWorker.mActive;
}

void PlugInsMixer::Release(SlotWorker& ioWorker)
{
    if (ioWorker.mLocked)
    {
        mSlots.UnlockSlot(ioWorker.mSlot);
        ioWorker.mLocked = false;
    }
}

void PlugInsMixer::SetUpSlot(SlotWorker& ioWorker, Steinberg::Vst::ProcessData& ioHost, int inSamples,
                             bool inSlotTwoReady)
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

    // Slot 0 hears the other slots; a slot left out of this block is silence.
    const std::uint32_t slotCount = std::min<std::uint32_t>(mSlots.GetSlotCount(), 3);
    if (ioWorker.mSlot == 0 && slotCount > 1)
    {
        const StereoBuffer& silent = mBuffers[kSilentBuffer];
        const StereoBuffer& one = mWorkers[1].mActive ? mBuffers[kSlotOneBuffer] : silent;
        const StereoBuffer& two = inSlotTwoReady ? mBuffers[kSlotTwoBuffer] : silent;
        ioWorker.mInputs = {one.mLeft, one.mRight, two.mLeft, two.mRight};
        record.mInputs = ioWorker.mInputs.data();
        record.mInputChannelCount = static_cast<int>(2 * (slotCount - 1));
    }
    else if (mDataManager == nullptr)
    {
        record.mInputs = nullptr;
        record.mInputChannelCount = 0;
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
    SlotWorker& slotB = mWorkers[kSlotBWorker];

    // A late "Slot B" that has finished by now gives its slot back.
    if (mSlotTwoLate && slotB.mIdle.load(std::memory_order_acquire) == 1)
    {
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

    SlotWorker& main = mWorkers[0];
    if (!Acquire(main, 0, ioTransition))
    {
        mWorkers[1].mActive = false;
        if (!mSlotTwoLate)
            slotB.mActive = false;
        return false;
    }

    mWorkers[1].mActive = false;
    if (slotCount > 1)
        Acquire(mWorkers[1], 1, ioTransition);
    if (!mSlotTwoLate)
    {
        slotB.mActive = false;
        if (slotCount > 2)
            Acquire(slotB, 2, ioTransition);
    }
    else if (slotCount > 2)
    {
        ioTransition.mReady[2] = 0;
    }

    const bool slotTwo = slotB.mActive && !mSlotTwoLate;
    const bool parallel = ioTransition.mParallelAllowed != 0 && mWorkers[1].mActive && slotTwo &&
                          mThread.joinable();
    bool slotTwoReady = false;
    if (mWorkers[1].mActive)
    {
        SetUpSlot(mWorkers[1], ioHost, inSamples, false);
        RunSlot(mWorkers[1]);
        TearDownSlot(mWorkers[1], ioHost, ioTransition, inSamples);
    }
    if (slotTwo)
    {
        SetUpSlot(slotB, ioHost, inSamples, false);
        if (parallel)
        {
            SignalSlotThread();
            if (WaitForSlotThread(inSamples))
            {
                TearDownSlot(slotB, ioHost, ioTransition, inSamples);
                slotTwoReady = true;
            }
            else
            {
                // Left out of this block; the thread keeps the slot until it is done.
                mSlotTwoLate = true;
                mLateCount.fetch_add(1, std::memory_order_relaxed);
                ioTransition.mReady[2] = 0;
            }
        }
        else
        {
            RunSlot(slotB);
            TearDownSlot(slotB, ioHost, ioTransition, inSamples);
            slotTwoReady = true;
        }
    }

    SetUpSlot(main, ioHost, inSamples, slotTwoReady);
    RunSlot(main);
    TearDownSlot(main, ioHost, ioTransition, inSamples);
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
            RunSlot(worker);
    }
    worker.mIdle.store(1, std::memory_order_release);
}

} // namespace Vorlake::WrapperLib
