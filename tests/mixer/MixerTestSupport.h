// Doubles of the slot mixer tests: engines that write a constant (plus
// whatever reaches their inputs) and record what reaches them, slots held by
// a small engine-host double, and a host block with a stereo output.
#pragma once

#include "../basictools/LogTestSupport.h"
#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsMixer.h"
#include "tests/support/FixtureEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace mixertest
{
namespace WL = Vorlake::WrapperLib;

// A wait limit that only a stuck slot exceeds, so that a loaded test machine
// does not turn a slow wake-up into a late slot.
constexpr std::uint32_t kPatientWaitUs = 500000;

// Writes a constant to both outputs, plus the inputs it is given, so the host output shows which
// engines were mixed. Process may run on the audio thread or on the mixer's own thread. The plain
// fields it fills are meant to be read after the block is done; mBlocks is atomic so that a test
// can poll it while a block is still running.
class ConstantEngine : public WL::PlugInHandler
{
public:
    explicit ConstantEngine(float inValue) : PlugInHandler("constant", 25, nullptr, nullptr), mValue(inValue)
    {
        // No engine library is loaded here, so the handler's flag is set by hand.
        mInitialized = true;
    }

    bool Process(WL::EngineProcessData& ioData) override
    {
        // Thrown before anything is recorded, so a failed block changes neither mBlocks nor the
        // MIDI lists.
        if (mThrows)
            throw std::runtime_error("engine failed");
        if (mDelay.count() > 0)
            std::this_thread::sleep_for(mDelay);
#if defined(__linux__)
        // Linux thread names take at most 16 bytes with the terminator, so the buffer cannot be
        // too short.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        mThreadName = name;
#endif
        mInputCount = ioData.mInputChannelCount;
        mInputs = ioData.mInputs;
        mAuxCount = ioData.mAuxInputCount;
        mAuxInputs = ioData.mAuxInputs;
        mSlotMidiOutputCount = ioData.mSlotMidiOutputCount;
        // A negative event count is treated as 0 and gives an empty list.
        mLastMidi.assign(ioData.mMidiEvents, ioData.mMidiEvents + std::max(ioData.mMidiEventCount, 0));
        for (const auto& packet : mLastMidi)
            mMidi.push_back(packet);
        mTempo = ioData.mTempo;
        mPlaying = ioData.mPlaying;
        mTime = ioData.mTime;
        mOffline = ioData.mOffline;
        // Raised before the samples are written, so a test that sees the count rise cannot yet
        // take the output or the slot lock as finished.
        ++mBlocks;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < ioData.mSampleCount; ++k)
            {
                float sum = mValue;
                // Even inputs go to the left output and odd ones to the right. With four inputs
                // the left channel sums inputs 0 and 2: in slot 0 that is 0.1 + 0.2 + 0.3 = 0.6.
                for (int i = c; i < ioData.mInputChannelCount; i += 2)
                    sum += ioData.mInputs[i][k];
                ioData.mOutputs[c][k] = sum;
            }
        return true;
    }

    bool SendParameterChange(const WL::ParameterChange& inChange) override
    {
        mSent.push_back(inChange);
        // The result tells the caller whether this change should start the switch to the new
        // engine.
        return IsTransitionTrigger(static_cast<std::uint32_t>(inChange.mId));
    }
    bool SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(inData);
        // The bytes are copied, because the sender's block may be released before the test looks
        // at them.
        mData.emplace_back(inDataId, std::vector<std::uint8_t>(bytes, bytes + *inSize));
        return true;
    }
    void Reset() override
    {
        ++mResets;
    }
    // An engine value the descriptors of the process-data tests bind to.
    void AddParameter(std::uint32_t inEngineId, const char* inName)
    {
        // Value-initialised, so the minimum and the fields not set below are zero. Adding the same
        // id again replaces the entry.
        Vorlake::Processor::ParameterInfo info{};
        std::snprintf(info.mName, sizeof info.mName, "%s", inName);
        info.mMaximum = 1.0f;
        info.mKind = 1;
        mParameterInfos[inEngineId] = info;
    }
    Vorlake::WrapperLib::Info_V6& Info()
    {
        return mInfo;
    }
    // The handler asks a background-loading engine (generation 7) whether it loads.
    void SetLoading(bool inLoading)
    {
        if (mLoadingEngine == nullptr)
        {
            // The handler's mProcessor takes ownership; mLoadingEngine is a plain pointer for the
            // tests to look at. It is created once, so its step count survives later calls.
            mLoadingEngine = new kyvtest::FixtureProcessorV7("loading", {}, nullptr);
            mProcessor.reset(mLoadingEngine);
        }
        mLoadingEngine->mLoading = inLoading;
    }
    kyvtest::FixtureProcessorV7* mLoadingEngine = nullptr;

    float mValue;
    bool mThrows = false;
    std::chrono::milliseconds mDelay{0};
    std::string mThreadName;
    // Starts at -1, so a test can tell an engine that never ran from one that ran without inputs.
    int mInputCount = -1;
    float mTempo = 0.0f;
    std::uint8_t mPlaying = 0;
    WL::TimeBlock mTime;
    std::uint32_t mOffline = 0;
    void SetInfoVersion(int inVersion)
    {
        mInfo.mInfoVersion = inVersion;
    }
    std::atomic<int> mBlocks{0};
    // Points into the buffers of the last block and is valid only as long as they are.
    const float* const* mInputs = nullptr;
    int mAuxCount = -1;
    const float* const* mAuxInputs = nullptr;
    std::uint32_t mSlotMidiOutputCount = 0;
    std::vector<Vorlake::Processor::VorlakeMIDIPacket> mLastMidi; // of the last block
    std::vector<Vorlake::Processor::VorlakeMIDIPacket> mMidi;     // of all blocks
    std::vector<WL::ParameterChange> mSent;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> mData;
    int mResets = 0;
};

// Owns the engines and the lock words in place of the engine host. The previous engines and the
// locks are arrays of three, so at most three slots can be used; a test adds previous engines
// itself.
class FakeSlots : public WL::IMixerSlots
{
public:
    explicit FakeSlots(std::uint32_t inCount)
    {
        // Slot 0 writes 0.1, slot 1 writes 0.2 and slot 2 writes 0.3. The sum therefore names the
        // slots that took part: 0.3 means slot 2 is missing, 0.4 means slot 1 is.
        for (std::uint32_t s = 0; s < inCount; ++s)
            mEngines.push_back(std::make_unique<ConstantEngine>(0.1f * static_cast<float>(s + 1)));
    }
    std::uint32_t GetSlotCount() const override { return static_cast<std::uint32_t>(mEngines.size()); }
    // Lock words as the engine host keeps them: 0 free, 1 audio side, 2 paused.
    static bool Take(std::atomic<std::uint32_t>& ioLock)
    {
        std::uint32_t expected = 0;
        // Succeeds only from 0, so a paused slot (2) is refused just like one the audio side
        // already holds. The strong form does not fail without cause.
        return ioLock.compare_exchange_strong(expected, 1);
    }
    static void Give(std::atomic<std::uint32_t>& ioLock)
    {
        std::uint32_t expected = 1;
        // Gives back only a lock that is at 1. A stray unlock leaves a pause in place, which lets
        // a test see that the pause is still 2.
        ioLock.compare_exchange_strong(expected, 0);
    }
    bool TryLockSlot(std::uint32_t inSlot) override { return Take(mLocks[inSlot]); }
    void UnlockSlot(std::uint32_t inSlot) override { Give(mLocks[inSlot]); }
    WL::PlugInHandler* GetCurrentHandler(std::uint32_t inSlot) override
    {
        return inSlot < mEngines.size() ? mEngines[inSlot].get() : nullptr;
    }
    bool TryLockTransitionSlot(std::uint32_t inSlot) override { return Take(mTransitionLocks[inSlot]); }
    void UnlockTransitionSlot(std::uint32_t inSlot) override { Give(mTransitionLocks[inSlot]); }
    WL::PlugInHandler* GetTransitionHandler(std::uint32_t inSlot) override { return mPrevious[inSlot].get(); }
    bool ReadBackSlotValues(std::uint32_t inSlot) override
    {
        // Counted before the result is known, so failed attempts show up as well.
        ++mReadBacks[inSlot];
        if (mReadBackDelay.count() > 0)
            std::this_thread::sleep_for(mReadBackDelay);
        return mReadBackWorks;
    }
    std::array<int, 3> mReadBacks{};
    bool mReadBackWorks = true;
    std::chrono::milliseconds mReadBackDelay{0};
    void ResetHandlers() override
    {
        for (auto& engine : mEngines)
            engine->Reset();
        for (auto& engine : mPrevious)
            if (engine != nullptr)
                engine->Reset();
    }
    ConstantEngine& Engine(std::uint32_t inSlot) { return *mEngines[inSlot]; }

    std::vector<std::unique_ptr<ConstantEngine>> mEngines;
    std::array<std::unique_ptr<ConstantEngine>, 3> mPrevious;
    std::array<std::atomic<std::uint32_t>, 3> mLocks{};
    std::array<std::atomic<std::uint32_t>, 3> mTransitionLocks{};
};

// The bus points into the block's own vectors and channel array. A copy would still point at the
// first block's buffers, so blocks are built in place and passed by reference.
struct HostBlock
{
    // Filled with -9, far from what the engines write, so a sample the mixer left untouched fails
    // the output checks.
    explicit HostBlock(int inSamples)
        : mLeft(static_cast<std::size_t>(inSamples), -9.0f), mRight(static_cast<std::size_t>(inSamples), -9.0f)
    {
        mChannels[0] = mLeft.data();
        mChannels[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mChannels;
        mData.numSamples = inSamples;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
    }
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mChannels[2];
    Steinberg::Vst::AudioBusBuffers mBus;
    Steinberg::Vst::ProcessData mData;
};

// The lines category "process" logs while inRun runs.
template <typename Run>
std::vector<std::string> ProcessLogLines(Run&& inRun)
{
    kyvtest::FreshLogger fresh;
    kyvtest::LineCollector collector;
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    log->SetCategoryLevel("process", kLogDebug);
    log->SetOutputListener(&collector);
    inRun();
    // Detached before the collector goes out of scope; the logger would otherwise keep a pointer
    // to a dead object.
    log->SetOutputListener(nullptr);
    return collector.Lines();
}

inline void ExpectOutput(const HostBlock& inBlock, float inValue)
{
    for (std::size_t k = 0; k < inBlock.mLeft.size(); ++k)
    {
        // The assertion leaves only this function, at the first wrong sample, so a bad block gives
        // one message instead of hundreds; the calling test goes on.
        ASSERT_NEAR(inBlock.mLeft[k], inValue, 1e-6f) << "sample " << k;
        ASSERT_NEAR(inBlock.mRight[k], inValue, 1e-6f) << "sample " << k;
    }
}

} // namespace mixertest
