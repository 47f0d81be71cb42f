// Shared pieces of the engine manager tests: factories of first-generation
// fixture engines that share one journal, collected log lines, and a
// controller and slot that answer with the descriptors' defaults.
#pragma once

#include "../basictools/LogTestSupport.h"
#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "tests/support/FixtureEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pluginsmanagertest
{
namespace WL = Vorlake::WrapperLib;
using kyvtest::FixtureJournal;

// Engines of the first interface generation (no inputs, continuous
// parameters) whose journal entries carry their name, "Main" or "Pre".
inline kyvtest::FixtureConfig FirstGeneration(std::vector<std::string> inParameters)
{
    kyvtest::FixtureConfig config;
    config.mGeneration = 1;
    config.mNames = std::move(inParameters);
    config.mStepCounts.clear();
    config.mInputs = 0;
    config.mNamedEntries = true;
    return config;
}

inline WL::ProcessorFactoryPair MakeFactories(FixtureJournal& ioJournal, std::vector<std::string> inParameters,
                                              std::vector<std::string> inPreParameters = {})
{
    WL::ProcessorFactoryPair pair;
    pair.mProcessorFactory.reset(
        new kyvtest::FixtureFactory("Main", FirstGeneration(std::move(inParameters)), &ioJournal));
    if (!inPreParameters.empty())
        pair.mPreProcessorFactory.reset(
            new kyvtest::FixtureFactory("Pre", FirstGeneration(std::move(inPreParameters)), &ioJournal));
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
        log->SetOutputListener(&mCollector);
    }
    ~LogLines() { CLog::GetInstance()->SetOutputListener(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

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
    explicit NoParameters(std::uint32_t inInstrumentId) : mInstrumentId(inInstrumentId) {}
    std::uint32_t GetInstrumentId() const override { return mInstrumentId; }
    const WL::ParamInterface* GetParameter(std::uint32_t) const override { return nullptr; }

private:
    std::uint32_t mInstrumentId;
};

} // namespace pluginsmanagertest
