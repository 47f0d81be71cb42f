// Reading the authored controller definition file (target: under 5 ms), one
// SysEx action through the manager's dispatch per handler of the table, to a
// port that only counts bytes; the audio thread's push of a packet for the
// hardware (run under callgrind for its instructions); and a parameter change
// to the bytes at the port through the message loop and the 1 ms output timer
// (target: under 3 ms).
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/midi_out_bench \
//     --benchmark_filter=BM_AudioParamPushInstrumented
// gives the instructions of 512 pushes per iteration (Ir / (iterations x 512)).
#include "Midi/OutputMidiManager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <valgrind/callgrind.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace juce
{
// The toolkit's own dispatch step of its Linux message queue (what a host's
// run loop calls when the queue's descriptor is readable).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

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

// The audio thread's push of one packet (the queue emptied between batches,
// as the sender thread does).
void BM_AudioParamPush(benchmark::State& ioState)
{
    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>(), OutputMidiManager::SenderThread::kNone);
    MidiOutputParameterPacket packet{12, 0.5f, 0};
    int inBatch = 0;
    for (auto _ : ioState)
    {
        benchmark::DoNotOptimize(manager.AddParameterPacketOnAudioMidiOutputQueue(packet));
        if (++inBatch == static_cast<int>(OutputMidiManager::kQueueCapacity))
        {
            ioState.PauseTiming();
            while (manager.PopParameter(packet))
            {
            }
            inBatch = 0;
            ioState.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AudioParamPush)->Unit(benchmark::kNanosecond);

// The same pushes between callgrind's start and stop: 512 per iteration.
void BM_AudioParamPushInstrumented(benchmark::State& ioState)
{
    OutputMidiManager manager(nullptr, std::make_unique<NoPorts>(), OutputMidiManager::SenderThread::kNone);
    MidiOutputParameterPacket packet{12, 0.5f, 0};
    for (auto _ : ioState)
    {
        CALLGRIND_START_INSTRUMENTATION;
        for (std::size_t i = 0; i < OutputMidiManager::kQueueCapacity; ++i)
            benchmark::DoNotOptimize(manager.AddParameterPacketOnAudioMidiOutputQueue(packet));
        CALLGRIND_STOP_INSTRUMENTATION;
        while (manager.PopParameter(packet))
        {
        }
    }
    ioState.SetItemsProcessed(static_cast<std::int64_t>(ioState.iterations()) *
                              static_cast<std::int64_t>(OutputMidiManager::kQueueCapacity));
}
BENCHMARK(BM_AudioParamPushInstrumented)->Iterations(200);

// A port that notes when it was last sent something.
class TimedPort final : public IMidiOutputPort
{
public:
    explicit TimedPort(std::atomic<std::uint64_t>& ioSends) : mSends(ioSends) {}
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage&) override
    {
        mSends.fetch_add(1, std::memory_order_release);
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    std::int32_t GetLockState() override { return 0; }

private:
    std::atomic<std::uint64_t>& mSends;
};

class TimedPorts final : public IMidiOutputPortFactory
{
public:
    explicit TimedPorts(std::atomic<std::uint64_t>& ioSends) : mSends(ioSends) {}
    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string&) override
    {
        return std::make_unique<TimedPort>(mSends);
    }
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t inIndex) override
    {
        return inIndex == 0 ? std::make_unique<TimedPort>(mSends) : nullptr;
    }
    std::string GetOpenErrorMessage(const std::string&) override { return {}; }

private:
    std::atomic<std::uint64_t>& mSends;
};

// A listened parameter's change (as the host makes it, on the message thread)
// to its SysEx message at the port: queued, then sent by the output timer's
// tick through the toolkit's message loop.
void BM_ParameterChangeToPort(benchmark::State& ioState)
{
    juce::MessageManager::getInstance();
    std::atomic<std::uint64_t> sends{0};
    OutputMidiManager manager(nullptr, std::make_unique<TimedPorts>(sends));
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kyv_midi_out_bench.prefmidi.xml";
    std::ofstream(file) << R"(<rootnode><defaultcontroller name="Bench"/>
  <controller name="Bench" midiname="Bench Out">
    <action type="set_value" version="2" subcommandid="0" param="Cutoff" itemid="20"/>
  </controller></rootnode>)";
    manager.LoadControllersFile(file.string(), [](const std::string&) { return 7u; });
    std::filesystem::remove(file);
    if (manager.SetCurrentController(manager.FindController("Bench"), {"Bench Out"}, {}, {}) != 1)
    {
        ioState.SkipWithError("the port did not open");
        return;
    }
    int step = 0;
    for (auto _ : ioState)
    {
        const std::uint64_t before = sends.load(std::memory_order_acquire);
        const ParamValue value(static_cast<float>(++step % 128) / 127.0f);
        const auto start = std::chrono::steady_clock::now();
        manager.ParamChangedNotification(7, &value, kSourceHost);
        while (sends.load(std::memory_order_acquire) == before)
            juce::dispatchNextMessageOnSystemQueue(true);
        ioState.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ParameterChangeToPort)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
