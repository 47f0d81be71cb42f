// Costs of the path between the host's process call and the engine slots:
// one block round trip (set-up and tear-down) with a given number of user
// interface edits, the parameter queue alone, and engine output messages
// through the arena and the user-interface drain.
#include "VorlakeProcessor/ProcessDataManager.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/parameterchanges.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{

using namespace Vorlake::WrapperLib;
namespace PDSv = Vorlake::WrapperLib::ProcessDataServices;

constexpr std::uint32_t kInstrument = kMainInstrumentId;
constexpr std::uint32_t kParams = 64;

void RegisterInstrument()
{
    InstrumentParamDescArray::DestroyInstance();
    InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kInstrument);
    for (std::uint32_t i = 0; i < kParams; ++i)
    {
        ParamDescriptor d;
        d.mName = "P" + std::to_string(i);
        d.mProcessorIdx = 0;
        set.AddVstDescriptor(d);
        set.SetDescriptorPlugInsBinding(i, std::nullopt, i);
    }
}

class Handler : public IEngineSlotHandler
{
public:
    std::uint32_t GetInstrumentId() const override { return kInstrument; }
    int GetProcessingKind() const override { return 5; }
    bool CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue, ParameterChange& outPacket) override
    {
        outPacket = {static_cast<std::int32_t>(inDescriptor.mEngineParamIdx), 0, inValue};
        return true;
    }
    float ScaleIProcessorValueToParam(const ParamDescriptor&, float inValue) const override { return inValue; }
    bool SetParameterValue(const ParamDescriptor&, float) override { return true; }
    bool SetData(std::uint32_t, const void*, std::size_t) override { return true; }
    std::uint32_t GetFeedbackStreamCount() const override { return 0; }
    float** GetFeedbackBuffers() override { return nullptr; }
};

class Slots : public IEngineSlots
{
public:
    IEngineSlotHandler* GetSlotHandler(std::uint32_t) override { return &mHandler; }
    std::uint32_t GetSlotListSize() const override { return 3; }
    std::int32_t GetProcessorSlotId(std::uint32_t) const override { return 0; }
    std::int32_t GetTransitionKind() const override { return 0; }
    Handler mHandler;
};

class Controller : public IProcessDataController
{
public:
    std::optional<std::uint32_t> GetReservedParamId(ReservedParamTable, std::uint32_t, std::uint32_t) const override
    {
        return std::nullopt;
    }
    const ParamDescriptor& GetParamDescriptorById(std::uint32_t inId) const override
    {
        return mProxy.GetDescriptorFromParamId(inId, kInstrument);
    }
    float GetCurrentParamValue(std::uint32_t) const override { return 0.0f; }
    ParamValueBytes GetParamValueBytes(std::uint32_t) const override { return {}; }
    void SetParamValueFromSource(std::uint32_t, std::uint32_t, const ParamValue&) override { ++mDelivered; }
    bool IsProcessingActive() const override { return true; }
    std::uint32_t GetSlotInstrumentId(std::uint32_t inSlot) const override { return inSlot == 0 ? kInstrument : 0; }
    std::uint32_t GetSlotInstrumentInUse(std::uint32_t inSlot) const override { return GetSlotInstrumentId(inSlot); }
    bool IsMidiAssignmentBlocked() const override { return false; }
    const Vorlake::WrapperLib::Macros::SnapshotPublisher* GetMappingSnapshots() override { return &mMapping; }
    PDSv::MidiConfigManager* GetMidiConfigManager() override { return &mMidi; }
    PDSv::OutputMidiManager* GetOutputMidiManager() override { return &mOutput; }
    void ApplyRecordedSlotValues() override {}

    InstrumentParamDescProxy mProxy{4};
    Vorlake::WrapperLib::Macros::SnapshotPublisher mMapping;
    PDSv::MidiConfigManager mMidi;
    PDSv::OutputMidiManager mOutput;
    long mDelivered = 0;
};

struct Setup
{
    Setup()
    {
        RegisterInstrument();
        manager = std::make_unique<ProcessDataManager>();
        manager->SetUp(&controller, &slots);
        manager->InitSlot(0);
        for (int c = 0; c < 2; ++c)
            pointers[c] = buffers[c].data();
        bus.numChannels = 2;
        bus.channelBuffers32 = pointers.data();
        host.numSamples = 128;
        host.numOutputs = 1;
        host.outputs = &bus;
        host.inputParameterChanges = &changes;
        host.inputEvents = &events;
    }
    ~Setup()
    {
        manager.reset();
        InstrumentParamDescArray::DestroyInstance();
    }

    Controller controller;
    Slots slots;
    std::unique_ptr<ProcessDataManager> manager;
    ProcessDataWithBuffers record;
    std::array<std::array<float, 128>, 2> buffers{};
    std::array<float*, 2> pointers{};
    Steinberg::Vst::AudioBusBuffers bus;
    Steinberg::Vst::ParameterChanges changes{kParams};
    Steinberg::Vst::EventList events{256};
    Steinberg::Vst::ProcessData host;
};

// One block: the user interface's edits, set-up, engine values back, tear-down,
// and a timer tick every 8 blocks.
void BM_BlockRoundTrip(benchmark::State& ioState)
{
    Setup s;
    const auto edits = static_cast<std::uint32_t>(ioState.range(0));
    std::int64_t block = 0;
    for (auto _ : ioState)
    {
        for (std::uint32_t i = 0; i < edits; ++i)
        {
            const float value = static_cast<float>(i) / static_cast<float>(edits);
            s.manager->PushParamDataToProcessorFromUIThread(static_cast<std::int32_t>(i % kParams), &value,
                                                            sizeof value);
        }
        s.manager->SetUpVorlakeProcessData(s.host, s.record, 0, &s.slots.mHandler, true);
        std::int32_t state = 0;
        s.manager->SetUpMidi(s.host, &s.slots.mHandler, s.record, 0, state);
        for (std::uint32_t i = 0; i < 8; ++i)
            s.record.mOutputParameterChanges[i] = {static_cast<std::int32_t>(i), 0, 0.5f};
        s.record.mOutputParameterChangeCount = 8;
        benchmark::DoNotOptimize(s.record.mParameterChangeCount);
        s.manager->TearDownVorlakeProcessData(s.record, s.host, 0, &s.slots.mHandler, true);
        if (++block % 8 == 0)
            s.manager->timerCallback();
    }
    ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BlockRoundTrip)->Arg(0)->Arg(16)->Arg(256);

// Push and pop of one queue element (same thread: the cost of the queue itself).
void BM_ParamQueuePushPop(benchmark::State& ioState)
{
    auto queue = std::make_unique<SpscQueue<ParamInputEntry, 16384>>();
    ParamInputEntry entry{25, 1, 0.5f};
    for (auto _ : ioState)
    {
        queue->Push(entry);
        queue->Pop(entry);
        benchmark::DoNotOptimize(entry);
    }
}
BENCHMARK(BM_ParamQueuePushPop);

// An engine output message of the given size through the arena (or the heap
// above 8192 bytes) and back out.
void BM_OutputMessage(benchmark::State& ioState)
{
    auto queue = std::make_unique<MessageOutputQueue>();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ioState.range(0)), 1);
    OutputMessage message;
    for (auto _ : ioState)
    {
        queue->Push(1, bytes.data(), bytes.size(), false);
        queue->Pop(message);
        benchmark::DoNotOptimize(message.mData);
        queue->Release(message);
    }
    ioState.SetBytesProcessed(ioState.iterations() * ioState.range(0));
}
BENCHMARK(BM_OutputMessage)->Arg(64)->Arg(4096)->Arg(16384);

} // namespace
BENCHMARK_MAIN();
