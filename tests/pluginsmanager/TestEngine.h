// A small in-process engine (first interface generation) for the engine-host
// tests: named parameters, recorded values and data, and a registry of where
// and how often engines were destroyed.
#pragma once

#include "../basictools/LogTestSupport.h"
#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/WorkerThread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace pluginsmanagertest
{
namespace WL = Vorlake::WrapperLib;
namespace VP = Vorlake::Processor;

// What every test engine did, shared by all engines of a test.
struct EngineJournal
{
    // Guards the three members below, since engines may be created and destroyed on different
    // threads. It is not recursive, so Add must not be called while it is held.
    std::mutex mMutex;
    std::vector<std::string> mCalls;        // "name:call ..."
    std::vector<std::string> mDestroyedOn;  // thread name of each destruction
    // Counts constructions and never goes down; the engines still alive are this minus the size of
    // mDestroyedOn.
    int mCreated = 0;

    void Add(const std::string& inCall)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(inCall);
    }
    // Returns a copy made under the lock, so a test can walk the entries while other threads add
    // more.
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
};

// Keeps one value per parameter name, both reached by the same index, and reports what it does to
// the journal it was given.
class TestEngine final : public VP::IProcessor
{
public:
    // mValues is sized from the member mParameters, not from the moved-from argument. This relies
    // on mParameters being declared before mValues, because members are initialised in declaration
    // order.
    TestEngine(std::string inName, std::vector<std::string> inParameters, EngineJournal* inJournal)
        : mName(std::move(inName)), mParameters(std::move(inParameters)), mValues(mParameters.size(), 0.0f),
          mJournal(inJournal)
    {
        std::lock_guard<std::mutex> lock(mJournal->mMutex);
        ++mJournal->mCreated;
    }
    ~TestEngine() override
    {
        std::lock_guard<std::mutex> lock(mJournal->mMutex);
        // The destructor runs on the thread that deletes the engine, so this name shows where the
        // deletion took place.
        mJournal->mDestroyedOn.push_back(GetCurrentThreadName());
    }
    // Points into the engine itself, so the result is valid only as long as the engine lives. The
    // counts are zero until Initialize fills them in.
    const VP::Info* GetInfo(int) override { return &mInfo; }
    bool Process(void*) override { return false; }
    // Checks the rate without storing it; zero and negative rates are refused.
    bool SetSampleRate(const float* inRate) override { return *inRate > 0.0f; }
    bool Initialize(VP::IProcessorHandler*, void*, bool) override
    {
        mInfo.mParameterNumber = static_cast<int>(mParameters.size());
        mInfo.mOutputChannelCount = 2;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameterValue(unsigned inIndex, float* outValue) override
    {
        // An index past the end returns false and leaves the caller's value untouched.
        if (inIndex >= mValues.size())
            return false;
        *outValue = mValues[inIndex];
        return true;
    }
    bool SetParameterValue(unsigned inIndex, float inValue) override
    {
        // A refused index changes no value and leaves no journal entry.
        if (inIndex >= mValues.size())
            return false;
        mValues[inIndex] = inValue;
        // std::to_string writes six decimals and the first four characters are kept, so 0.25
        // becomes "0.250000" and then "0.25". Digits are cut, not rounded: 0.999 is recorded as
        // "0.99".
        mJournal->Add(mName + ":" + mParameters[inIndex] + "=" + std::to_string(inValue).substr(0, 4));
        return true;
    }
    bool SetData(int inIndex, const void* inBuffer, const int* inSize) override
    {
        // Copies exactly *inSize bytes, so the buffer needs no terminating zero and may be reused
        // after the call. Index 2 with the 4 bytes "wave" on engine Pre gives "Pre:data 2 wave".
        // The index is not checked against the parameters.
        mJournal->Add(mName + ":data " + std::to_string(inIndex) + " " +
                      std::string(static_cast<const char*>(inBuffer), static_cast<std::size_t>(*inSize)));
        return true;
    }
    bool GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo) override
    {
        if (inIndex >= mParameters.size())
            return false;
        // A name longer than the field is cut, and the result is still zero-terminated.
        std::snprintf(outInfo->mName, sizeof outInfo->mName, "%s", mParameters[inIndex].c_str());
        return true;
    }

private:
    std::string mName;
    std::vector<std::string> mParameters;
    std::vector<float> mValues;
    // Not owned. It must outlive the engine, because the destructor writes to it, possibly from
    // another thread.
    EngineJournal* mJournal;
    VP::Info mInfo{};
};

// Holds the name, parameter list and journal that every engine it creates receives.
class TestFactory final : public VP::IProcessorFactory
{
public:
    TestFactory(const char* inName, std::vector<std::string> inParameters, EngineJournal* inJournal)
        : mParameters(std::move(inParameters)), mJournal(inJournal)
    {
        std::snprintf(mVersion, sizeof mVersion, "%s", "1.0.0");
        std::snprintf(mVendor, sizeof mVendor, "%s", "Test");
        std::snprintf(mName, sizeof mName, "%s", inName);
    }
    int GetInterfaceVersion() override { return 5; }
    // Each call gives a new engine with its own copy of the names and values starting at 0; the
    // caller takes ownership.
    VP::IProcessor* CreateProcessor() override { return new TestEngine(mName, mParameters, mJournal); }

    char mVersion[256];
    char mVendor[256];
    char mName[256];

private:
    std::vector<std::string> mParameters;
    EngineJournal* mJournal;
};

// The factories keep the journal's address, so the journal must outlive the pair and the engines
// made from it.
inline WL::ProcessorFactoryPair MakeFactories(EngineJournal& ioJournal, std::vector<std::string> inParameters,
                                              std::vector<std::string> inPreParameters = {})
{
    WL::ProcessorFactoryPair pair;
    pair.mProcessorFactory.reset(new TestFactory("Main", std::move(inParameters), &ioJournal));
    // With no pre-processor names the second factory stays null, which describes a module without
    // a pre-processor.
    if (!inPreParameters.empty())
        pair.mPreProcessorFactory.reset(new TestFactory("Pre", std::move(inPreParameters), &ioJournal));
    return pair;
}

// Turns logging on and collects every line. The console copy of the lines is
// left on the real standard output: the engine host's threads log too, and a
// string stream in its place would be written from several threads.
class LogLines
{
public:
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        for (const char* category : {"process", "init", "parameters", "internal", "description", "timing"})
            log->SetCategoryLevel(category, kLogDebug);
        // The logger gets the collector's address; the members are constructed before this body
        // runs, so the collector already exists.
        log->SetOutputListener(&mCollector);
    }
    // Runs before the members are destroyed, so the logger lets go of the collector while it is
    // still alive.
    ~LogLines() { CLog::GetInstance()->SetOutputListener(nullptr); }
    // The logger points at this object's own collector, and destroying a copy would unregister the
    // listener of the original.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Counts matching lines, not occurrences: a line holding the text twice adds 1.
    std::size_t Count(const std::string& inText)
    {
        std::size_t count = 0;
        for (const std::string& line : mCollector.Lines())
            if (line.find(inText) != std::string::npos)
                ++count;
        return count;
    }
    std::string All()
    {
        std::string all;
        for (const std::string& line : mCollector.Lines())
            all += line;
        return all;
    }

private:
    kyvtest::FreshLogger mFresh;
    kyvtest::LineCollector mCollector;
};

// A controller that answers with each descriptor's default value.
class DefaultsController : public WL::IParametersModifier
{
public:
    explicit DefaultsController(std::uint32_t inInstrumentId) : mInstrumentId(inInstrumentId) {}
    std::optional<float> GetCurrentFloatValue(std::uint32_t inParamId, std::uint32_t) override
    {
        const WL::ParamValue& value = Descriptor(inParamId).mDefaultValue;
        // A default that is not a float, such as a data block, gives an empty optional rather than
        // a converted number.
        if (!value.IsFloat())
            return {};
        return value.GetFloat();
    }
    WL::ParamBytes GetCurrentValueBytes(std::uint32_t inParamId) override
    {
        std::size_t size = 0;
        const void* data = Descriptor(inParamId).mDefaultValue.GetData(size);
        return {data, static_cast<std::uint32_t>(size)};
    }

private:
    // Looks the instrument up on each call and dereferences the result, so its descriptors must
    // exist by the first query, not yet at construction.
    const WL::ParamDescriptor& Descriptor(std::uint32_t inParamId)
    {
        return WL::FindInstrumentParamDesc(mInstrumentId)->GetDescriptor(WL::ParamId(inParamId).FlaggedIndex());
    }
    std::uint32_t mInstrumentId;
};

// A slot whose parameters are not created: values come from the controller.
class NoParameters : public WL::ISlotParameters
{
public:
    // Use the same instrument id as the DefaultsController beside it, so that both refer to the
    // same descriptors.
    explicit NoParameters(std::uint32_t inInstrumentId) : mInstrumentId(inInstrumentId) {}
    std::uint32_t GetInstrumentId() const override { return mInstrumentId; }
    const WL::ParamInterface* GetParameter(std::uint32_t) const override { return nullptr; }

private:
    std::uint32_t mInstrumentId;
};

} // namespace pluginsmanagertest
