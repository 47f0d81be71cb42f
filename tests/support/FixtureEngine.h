// The fixture engine of the engine-host, mixer and engine-manager tests, used
// in-process and built into fixture modules. One configurable engine: its
// interface generation, parameters, channels, block size and results come from
// a FixtureConfig, and every call it gets goes to a journal the test reads.
// It passes its inputs through (delayed by nothing of its own).
//
// The header needs nothing beyond the engine ABI, so that a fixture module
// can be built from it without the host's libraries.
#pragma once

#include "engine/include/kyv/ProcessorInterface.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace kyvtest
{
namespace VP = Vorlake::Processor;

// What a fixture engine saw in one engine block.
struct BlockRecord
{
    struct Change
    {
        unsigned mIndex;
        float mValue;
    };
    std::vector<Change> mChanges;
    std::vector<VP::VorlakeMIDIPacket> mMidi;
    int mSampleCount = 0;
    float mTempo = 0.0f;
    int mPlaying = 0;
};

// Everything the fixture engines of one test did, in order. Engines write from
// whichever thread calls them (the engine manager creates and deletes on its
// own threads), so writes and the copying readers take the lock; a test that
// drives its engines from one thread may read the members directly.
struct FixtureJournal
{
    std::mutex mMutex;
    // "Initialize", "SetData 5 3 abc", "Gain=0.50" ... (with "<engine>:" in
    // front for engines that share their journal), and the module's entries.
    std::vector<std::string> mCalls;
    std::vector<BlockRecord> mBlocks;      // blocks that reached ProcessV5
    std::vector<std::string> mDestroyedOn; // thread name of each deleted engine
    int mCreated = 0;

    void Add(const std::string& inCall)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(inCall);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    std::vector<std::string> DestroyedOn()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDestroyedOn;
    }
    int Created()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCreated;
    }
};

struct FixtureConfig
{
    // 1: only the first interface (blocks through Process); 2: the second
    // (rebufferized blocks through ProcessV2, no output lists); 5: the fifth
    // (rebufferized blocks through ProcessV5, MIDI and parameter output);
    // 6 to 9: the later ones (their own Info_V6, ProcessV6 or ProcessV8).
    int mGeneration = 5;
    std::vector<std::string> mNames{"Gain", "Mode", "Cutoff"};
    std::vector<int> mStepCounts{0, 4, 0}; // missing entries: continuous
    std::vector<int> mIds;                 // empty: id = index
    int mInputs = 2;
    int mOutputs = 2;
    int mFeedback = 1;
    int mBlockSize = 32;
    int mInfoVersion = 5;
    bool mInitializeResult = true;
    bool mTerminateResult = true;
    int mUnreadableIndex = -1;  // GetParameterInfo fails for this index
    bool mRefuseData = false;   // SetData is journalled, then refused
    int mOutputMidiEvents = 0;  // MIDI output events per block (note-ons at offset 0)
    int mOutputChanges = 0;     // output parameter changes per block
    int mOutputMessages = 0;    // output messages (data blocks) handed out per block
    bool mNamedEntries = false; // journal entries start with "<engine name>:"
    // Fields of the Info_V6 of generations 6 to 9.
    int mSlotMidiOutputs = 0;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
};

// The name of the calling thread as the system knows it: the fixture module is
// built without the host's thread helpers, and the names the tests look for
// ("PluginGC") fit in the system's limit.
inline std::string FixtureThreadName()
{
#if defined(__linux__)
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
#else
    return {};
#endif
}

// What every generation does: identity, parameters, values, data and the
// journal. Interface is the engine interface of the generation.
template <class Interface>
class FixtureEngine : public Interface
{
public:
    FixtureEngine(std::string inName, FixtureConfig inConfig, FixtureJournal* inJournal)
        : mName(std::move(inName)), mConfig(std::move(inConfig)), mJournal(inJournal)
    {
        mInfo.mParameterNumber = 0;
        mInfo.mOutputChannelCount = mConfig.mOutputs;
        mInfo.mInputChannelCount = mConfig.mInputs;
        mInfo.mDataOutputStreamCount = mConfig.mFeedback;
        mInfo.mBlockSize = mConfig.mBlockSize;
        mInfo.mInfoVersion = mConfig.mInfoVersion;
        mValues.assign(mConfig.mNames.size(), 0.0f);
        if (mJournal != nullptr)
        {
            std::lock_guard<std::mutex> lock(mJournal->mMutex);
            ++mJournal->mCreated;
        }
        Log("Create");
    }
    ~FixtureEngine() override
    {
        Log("Destroy");
        if (mJournal != nullptr)
        {
            std::lock_guard<std::mutex> lock(mJournal->mMutex);
            mJournal->mDestroyedOn.push_back(FixtureThreadName());
        }
    }

    const VP::Info* GetInfo(int) override { return reinterpret_cast<const VP::Info*>(&mInfo); }
    bool Process(void*) override
    {
        Log("Process");
        return true;
    }
    bool SetSampleRate(const float* inRate) override
    {
        Log("SetSampleRate");
        if (mHandler != nullptr && *inRate <= 0.0f)
            mHandler->OnEngineLog("bad rate", 2);
        return *inRate > 0.0f;
    }
    bool Initialize(VP::IProcessorHandler* inHandler, void* inContext, bool) override
    {
        Log("Initialize");
        mHandler = inHandler;
        mContext = inContext;
        mInfo.mParameterNumber = static_cast<int>(mConfig.mNames.size());
        return mConfig.mInitializeResult;
    }
    bool Terminate() override
    {
        Log("Terminate");
        return mConfig.mTerminateResult;
    }
    bool GetParameterValue(unsigned inIndex, float* outValue) override
    {
        if (inIndex >= mValues.size())
            return false;
        *outValue = mValues[inIndex];
        return true;
    }
    bool SetParameterValue(unsigned inIndex, float inValue) override
    {
        if (inIndex >= mValues.size())
            return false;
        mValues[inIndex] = inValue;
        mPending.mChanges.push_back({inIndex, inValue});
        Log(mConfig.mNames[inIndex] + "=" + std::to_string(inValue).substr(0, 4));
        return true;
    }
    bool SetData(int inIndex, const void* inBuffer, const int* inSize) override
    {
        Log("SetData " + std::to_string(inIndex) + " " + std::to_string(*inSize) + " " +
            std::string(static_cast<const char*>(inBuffer), static_cast<std::size_t>(*inSize)));
        return !mConfig.mRefuseData;
    }
    bool GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo) override
    {
        if (inIndex >= mConfig.mNames.size() || static_cast<int>(inIndex) == mConfig.mUnreadableIndex)
            return false;
        std::snprintf(outInfo->mName, sizeof outInfo->mName, "%s", mConfig.mNames[inIndex].c_str());
        outInfo->mStepCount = inIndex < mConfig.mStepCounts.size() ? mConfig.mStepCounts[inIndex] : 0;
        return true;
    }
    bool GetParameterInfoWithId(unsigned inIndex, int* outId, VP::ParameterInfo* outInfo) override
    {
        if (!GetParameterInfo(inIndex, outInfo))
            return false;
        *outId = mConfig.mIds.empty() ? static_cast<int>(inIndex) : mConfig.mIds[inIndex];
        return true;
    }

    void* Context() const { return mContext; }
    VP::IProcessorHandler* Handler() const { return mHandler; }

protected:
    void Log(const std::string& inCall)
    {
        if (mJournal != nullptr)
            mJournal->Add(mConfig.mNamedEntries ? mName + ":" + inCall : inCall);
    }

    std::string mName;
    FixtureConfig mConfig;
    FixtureJournal* mJournal;
    VP::Info_V5 mInfo{};
    VP::IProcessorHandler* mHandler = nullptr;
    void* mContext = nullptr;
    std::vector<float> mValues;
    BlockRecord mPending; // changes since the last engine block
};

// A second-generation engine: blocks through ProcessV2 and MIDI input, and no
// output lists (the third generation brings those). It writes silence.
class FixtureProcessorV2 final : public FixtureEngine<VP::IProcessor_V2>
{
public:
    using FixtureEngine::FixtureEngine;

    int GetInterfaceVersion() override { return 2; }
    int GetParameterCount() override { return static_cast<int>(mConfig.mNames.size()); }
    bool ProcessV2(void* ioData) override
    {
        auto* data = static_cast<VP::VorlakeProcessData*>(ioData);
        mPending.mSampleCount = data->mSampleCount;
        for (int ch = 0; ch < data->mOutputChannelCount; ++ch)
            std::memset(data->mOutputs[ch], 0, sizeof(float) * static_cast<std::size_t>(data->mSampleCount));
        if (mJournal != nullptr)
        {
            std::lock_guard<std::mutex> lock(mJournal->mMutex);
            mJournal->mBlocks.push_back(mPending);
        }
        mPending = {};
        return true;
    }
    bool SendMidiEvent(const VP::VorlakeMIDIPacket* inEvent) override
    {
        mPending.mMidi.push_back(*inEvent);
        return true;
    }
    bool Reset() override { return true; }
    bool Reserved3() override { return true; }
    bool Reserved4() override { return false; }
};

// A fifth-generation engine (and the base of the later ones): outputs =
// inputs (silence without inputs); feedback channel 0 carries the running
// sample counter; output parameter changes carry the block number.
template <class Interface>
class FixtureProcessorOf : public FixtureEngine<Interface>
{
    using Base = FixtureEngine<Interface>;

protected:
    using Base::Log;
    using Base::mConfig;
    using Base::mJournal;
    using Base::mPending;

public:
    using Base::Base;

    int GetInterfaceVersion() override { return 5; }
    int GetParameterCount() override { return static_cast<int>(mConfig.mNames.size()); }
    bool ProcessV2(void*) override
    {
        Log("ProcessV2");
        return false;
    }
    bool SendMidiEvent(const VP::VorlakeMIDIPacket*) override { return true; }
    bool Reset() override { return true; }
    bool Reserved3() override { return true; }
    bool Reserved4() override { return false; }
    bool BeginParameterChanges() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputData(void** outData, int* outCount) override
    {
        mOutputData.clear();
        for (int i = 0; i < mConfig.mOutputChanges; ++i)
            mOutputData.push_back({i, 0, static_cast<float>(mBlock)});
        *outData = mOutputData.empty() ? nullptr : mOutputData.data();
        *outCount = static_cast<int>(mOutputData.size());
        return true;
    }
    bool GetOutputParameterChanges(const VP::OutputDataBlock** outEntries, int* outCount) override
    {
        mOutputMessages.assign(static_cast<std::size_t>(mConfig.mOutputMessages), VP::OutputDataBlock{});
        for (std::size_t i = 0; i < mOutputMessages.size(); ++i)
            mOutputMessages[i].mIndex = static_cast<int>(i % 3);
        *outEntries = mOutputMessages.empty() ? nullptr : mOutputMessages.data();
        *outCount = static_cast<int>(mOutputMessages.size());
        return true;
    }
    bool GetOutputMidiEvents(const VP::VorlakeMIDIPacket** outEvents, int* outCount) override
    {
        mMidiOutHandedOut.swap(mMidiOut);
        mMidiOut.clear();
        *outEvents = mMidiOutHandedOut.empty() ? nullptr : mMidiOutHandedOut.data();
        *outCount = static_cast<int>(mMidiOutHandedOut.size());
        return true;
    }
    int GetBlockSize(float) override { return mConfig.mBlockSize; }
    bool ProcessV3(void*) override
    {
        Log("ProcessV3");
        return true;
    }
    bool ProcessV5(VP::VorlakeProcessData* ioData) override { return RenderBlock(ioData); }
    int GetLatencySamples() override { return mConfig.mBlockSize; }
    int GetExtraLatency() override { return 0; }

protected:
    // One engine block of every block operation.
    bool RenderBlock(VP::VorlakeProcessData* ioData)
    {
        BlockRecord& record = mPending;
        record.mSampleCount = ioData->mSampleCount;
        record.mTempo = ioData->mTempo;
        record.mPlaying = ioData->mPlaying;
        for (int i = 0; i < ioData->mMidiEventCount; ++i)
            record.mMidi.push_back(ioData->mMidiEvents[i]);
        for (int ch = 0; ch < ioData->mOutputChannelCount; ++ch)
            for (int i = 0; i < ioData->mSampleCount; ++i)
                ioData->mOutputs[ch][i] =
                    ch < ioData->mInputChannelCount && ioData->mInputs != nullptr ? ioData->mInputs[ch][i] : 0.0f;
        for (int ch = 0; ch < ioData->mDataOutputCount; ++ch)
            for (int i = 0; i < ioData->mSampleCount; ++i)
                ioData->mDataOutputs[ch][i] = static_cast<float>(mSamples + static_cast<unsigned>(i));
        mSamples += static_cast<unsigned>(ioData->mSampleCount);
        for (int i = 0; i < mConfig.mOutputMidiEvents; ++i)
            mMidiOut.push_back({0x90, static_cast<std::uint8_t>(60 + i), 100, 0, 0, VP::kMidiEventKindShort});
        if (mJournal != nullptr)
        {
            std::lock_guard<std::mutex> lock(mJournal->mMutex);
            mJournal->mBlocks.push_back(record);
        }
        mPending = {};
        ++mBlock;
        return true;
    }

private:
    struct OutputChange
    {
        int mId;
        int mOffset;
        float mValue;
    };

    std::vector<OutputChange> mOutputData;
    std::vector<VP::OutputDataBlock> mOutputMessages;
    std::vector<VP::VorlakeMIDIPacket> mMidiOut;
    std::vector<VP::VorlakeMIDIPacket> mMidiOutHandedOut;
    unsigned mSamples = 0;
    unsigned mBlock = 0;
};

class FixtureProcessor final : public FixtureProcessorOf<VP::IProcessor_V5>
{
public:
    using FixtureProcessorOf::FixtureProcessorOf;
};

// Generations 6 and later: the engine keeps an Info_V6 of its own (reached
// through mInfoV6 and GetInfo_V6), journals "ProcessV6" once per engine block
// and its cache entries and exits.
template <class Interface>
class LaterFixtureProcessor : public FixtureProcessorOf<Interface>
{
    using Base = FixtureProcessorOf<Interface>;

public:
    LaterFixtureProcessor(std::string inName, FixtureConfig inConfig, FixtureJournal* inJournal)
        : Base(std::move(inName), std::move(inConfig), inJournal)
    {
        mRecord.mOutputChannelCount = this->mConfig.mOutputs;
        mRecord.mInputChannelCount = this->mConfig.mInputs;
        mRecord.mDataOutputStreamCount = this->mConfig.mFeedback;
        mRecord.mBlockSize = this->mConfig.mBlockSize;
        mRecord.mInfoVersion = this->mConfig.mInfoVersion;
        mRecord.mSlotMidiOutputCount = this->mConfig.mSlotMidiOutputs;
        mRecord.mMinSampleRate = this->mConfig.mMinSampleRate;
        mRecord.mMaxSampleRate = this->mConfig.mMaxSampleRate;
        this->mInfoV6 = &mRecord;
    }
    const VP::Info_V6* GetInfo_V6() override
    {
        mRecord.mParameterNumber = this->mInfo.mParameterNumber;
        return &mRecord;
    }
    bool ProcessV6(VP::VorlakeProcessData* ioData) override
    {
        this->Log("ProcessV6");
        return this->RenderBlock(ioData);
    }
    bool EnterCache() override
    {
        this->Log("EnterCache");
        return true;
    }
    bool LeaveCache() override
    {
        this->Log("LeaveCache");
        return true;
    }
    // What the host wrote back into the record (block size, info version).
    const VP::Info_V6& Record() const { return mRecord; }

protected:
    VP::Info_V6 mRecord;
};

// Generation 7 and later: a background load runs while mLoading is set.
template <class Interface>
class LoadingFixtureProcessor : public LaterFixtureProcessor<Interface>
{
public:
    using LaterFixtureProcessor<Interface>::LaterFixtureProcessor;
    bool IsLoadingAsync() override { return mLoading; }
    bool StepAsyncLoading() override
    {
        ++mLoadSteps;
        return true;
    }

    bool mLoading = false;
    int mLoadSteps = 0;
};

class FixtureProcessorV6 final : public LaterFixtureProcessor<VP::IProcessor_V6>
{
public:
    using LaterFixtureProcessor::LaterFixtureProcessor;
};

class FixtureProcessorV7 final : public LoadingFixtureProcessor<VP::IProcessor_V7>
{
public:
    using LoadingFixtureProcessor::LoadingFixtureProcessor;
};

// Generations 8 and 9 journal "ProcessV8" per engine block; 9 also gives its
// record through GetInfo_V9.
template <class Interface>
class EighthFixtureProcessor : public LoadingFixtureProcessor<Interface>
{
public:
    using LoadingFixtureProcessor<Interface>::LoadingFixtureProcessor;
    bool ProcessV8(VP::VorlakeProcessData* ioData) override
    {
        this->Log("ProcessV8");
        return this->RenderBlock(ioData);
    }
};

class FixtureProcessorV8 final : public EighthFixtureProcessor<VP::IProcessor_V8>
{
public:
    using EighthFixtureProcessor::EighthFixtureProcessor;
};

class FixtureProcessorV9 final : public EighthFixtureProcessor<VP::IProcessor_V9>
{
public:
    using EighthFixtureProcessor::EighthFixtureProcessor;
    const VP::Info_V6* GetInfo_V9() override
    {
        this->Log("GetInfo_V9");
        return this->GetInfo_V6();
    }
};

// A factory laid out as hosts read it: identity texts behind the interface
// pointer. It makes engines of the generation its configuration names.
class FixtureFactory final : public VP::IProcessorFactory
{
public:
    FixtureFactory(const char* inName, FixtureConfig inConfig, FixtureJournal* inJournal)
        : mConfig(std::move(inConfig)), mJournal(inJournal)
    {
        std::snprintf(mVersion, sizeof mVersion, "%s", "0.9.1");
        std::snprintf(mVendor, sizeof mVendor, "%s", "Fixture Works");
        std::snprintf(mName, sizeof mName, "%s", inName);
    }
    ~FixtureFactory() override
    {
        if (mJournal != nullptr)
            mJournal->Add(std::string("Factory destroyed ") + mName);
    }
    int GetInterfaceVersion() override { return 5; }
    VP::IProcessor* CreateProcessor() override
    {
        switch (mConfig.mGeneration)
        {
            case 1:
                return new FixtureEngine<VP::IProcessor>(mName, mConfig, mJournal);
            case 2:
                return new FixtureProcessorV2(mName, mConfig, mJournal);
            case 6:
                return new FixtureProcessorV6(mName, mConfig, mJournal);
            case 7:
                return new FixtureProcessorV7(mName, mConfig, mJournal);
            case 8:
                return new FixtureProcessorV8(mName, mConfig, mJournal);
            case 9:
                return new FixtureProcessorV9(mName, mConfig, mJournal);
            default:
                return new FixtureProcessor(mName, mConfig, mJournal);
        }
    }

    char mVersion[256];
    char mVendor[256];
    char mName[256];

private:
    FixtureConfig mConfig;
    FixtureJournal* mJournal;
};

} // namespace kyvtest
