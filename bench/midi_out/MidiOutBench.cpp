// Reading the authored controller definition file (target: under 5 ms), and
// one SysEx action through the manager's dispatch per handler of the table,
// to a port that only counts bytes.
#include "Midi/OutputMidiManager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <map>

using namespace Vorlake::WrapperLib;

namespace
{

class CountingPort final : public IMidiOutputPort
{
public:
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        mBytes += static_cast<std::size_t>(inMessage.getRawDataSize());
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    std::int32_t GetLockState() override { return 0; }
    std::size_t mBytes = 0;
};

class NoPorts final : public IMidiOutputPortFactory
{
public:
    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string&) override { return nullptr; }
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t) override { return nullptr; }
    std::string GetOpenErrorMessage(const std::string&) override { return {}; }
};

const std::string kAuthoredFile = std::string(KYV_SOURCE_DIR) + "/resources/controllers/controllers.prefmidi.xml";

void BM_LoadAuthoredControllersFile(benchmark::State& ioState)
{
    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>());
    std::map<std::string, std::uint32_t> ids;
    const ParamNameResolver resolver = [&ids](const std::string& inName) {
        return ids.try_emplace(inName, static_cast<std::uint32_t>(ids.size())).first->second;
    };
    for (auto _ : ioState)
        benchmark::DoNotOptimize(manager.LoadControllersFile(kAuthoredFile, resolver));
    ioState.counters["controllers"] = static_cast<double>(manager.GetControllers().size());
}
BENCHMARK(BM_LoadAuthoredControllersFile)->Unit(benchmark::kMicrosecond);

void BM_SendSysexAction(benchmark::State& ioState)
{
    const auto type = static_cast<std::int64_t>(ioState.range(0));
    const auto version = static_cast<std::int32_t>(ioState.range(1));
    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>());
    auto port = std::make_unique<CountingPort>();
    CountingPort* counting = port.get();
    manager.SetOutputPort(std::move(port));
    ControllerAction action;
    action.mType = type;
    action.mVersion = version;
    action.mParamId = 1;
    action.mItemId = 5;
    action.mSubCommandId = 1;
    action.mValues = {"404040,0", "FF8000,5"};
    ParamValue value(0.75f);
    if (type == kActionLcd)
    {
        static const char kText[] = "Glass Tine Piano\0Keys";
        value.SetData(kText, sizeof(kText) - 1);
    }
    ioState.SetLabel(std::string(ControllerActionTypeName(type)) + " v" + std::to_string(version));
    for (auto _ : ioState)
        manager.SendSysexAction(action, value);
    ioState.counters["bytes/action"] =
        benchmark::Counter(static_cast<double>(counting->mBytes), benchmark::Counter::kAvgIterations);
}

void EveryHandler(benchmark::internal::Benchmark* ioBenchmark)
{
    for (int type = 0; type < kActionTypeCount; ++type)
        for (int version = 1; version <= kProtocolVersionCount; ++version)
            if (kSysexActionHandlers[type][version - 1] != nullptr)
                ioBenchmark->Args({type, version});
}
BENCHMARK(BM_SendSysexAction)->Apply(EveryHandler)->Unit(benchmark::kNanosecond);

} // namespace
BENCHMARK_MAIN();
