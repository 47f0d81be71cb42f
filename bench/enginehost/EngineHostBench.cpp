// Host overhead per 512-sample block with a null engine (32-sample engine
// blocks): the rebufferizer's copies, MIDI placement and automation splitting
// and recording, and the per-block engine calls. Every benchmark reports the
// heap allocations made by the process path after its warm-up blocks; the run
// fails when there are any.
#include "VorlakeProcessor/PlugInHandler.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
namespace VP = Vorlake::Processor;
namespace WL = Vorlake::WrapperLib;

// Parameter names have room for two digits, so this must not exceed 100.
constexpr int kParameters = 64;

// An engine that accepts everything and renders nothing.
class NullProcessor final : public VP::IProcessor_V5
{
public:
    // These fields are ready as soon as the object exists; the parameter count follows in
    // Initialize.
    NullProcessor()
    {
        mInfo.mOutputChannelCount = 2;
        mInfo.mInputChannelCount = 2;
        mInfo.mDataOutputStreamCount = 1;
        mInfo.mBlockSize = 32;
        mInfo.mInfoVersion = 5;
    }
    // Hands out the V5 struct through the plain Info type, whatever argument is passed. The
    // pointer refers to a member, so it is valid only as long as this processor lives.
    const VP::Info* GetInfo(int) override { return reinterpret_cast<const VP::Info*>(&mInfo); }
    bool Process(void*) override { return false; }
    bool SetSampleRate(const float*) override { return true; }
    bool Initialize(VP::IProcessorHandler*, void*, bool) override
    {
        mInfo.mParameterNumber = kParameters;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameterValue(unsigned inIndex, float* outValue) override
    {
        *outValue = mValues[inIndex % kParameters];
        // An index past the end still gets a value, read from the wrapped slot, but the call
        // reports failure: 70 reads slot 6 and returns false. SetParameterValue refuses such an
        // index without writing.
        return inIndex < kParameters;
    }
    bool SetParameterValue(unsigned inIndex, float inValue) override
    {
        if (inIndex >= kParameters)
            return false;
        mValues[inIndex] = inValue;
        return true;
    }
    bool GetParameterInfo(unsigned inIndex, VP::ParameterInfo* outInfo) override
    {
        if (inIndex >= kParameters)
            return false;
        // Builds a three-character name from the two decimal digits, so index 37 becomes p37 and
        // index 5 becomes p05.
        outInfo->mName[0] = 'p';
        outInfo->mName[1] = static_cast<char>('0' + inIndex / 10);
        outInfo->mName[2] = static_cast<char>('0' + inIndex % 10);
        outInfo->mName[3] = '\0';
        return true;
    }
    int GetInterfaceVersion() override { return 5; }
    int GetParameterCount() override { return kParameters; }
    bool ProcessV2(void*) override { return false; }
    bool SendMidiEvent(const VP::VorlakeMIDIPacket*) override { return true; }
    bool Reset() override { return true; }
    bool Reserved3() override { return true; }
    bool Reserved4() override { return false; }
    bool BeginParameterChanges() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputData(void** outData, int* outCount) override
    {
        *outData = nullptr;
        *outCount = 0;
        return true;
    }
    bool GetOutputParameterChanges(const VP::OutputDataBlock** outEntries, int* outCount) override
    {
        *outEntries = nullptr;
        *outCount = 0;
        return true;
    }
    bool GetOutputMidiEvents(const VP::VorlakeMIDIPacket** outEvents, int* outCount) override
    {
        *outEvents = nullptr;
        *outCount = 0;
        return true;
    }
    int GetBlockSize(float) override { return 32; }
    bool ProcessV3(void*) override { return false; }
    // Succeeds without touching the buffers, so the time measured around it is the host layer's
    // own. The older process entry points return false.
    bool ProcessV5(VP::VorlakeProcessData*) override { return true; }
    int GetLatencySamples() override { return 32; }
    int GetExtraLatency() override { return 0; }

private:
    VP::Info_V5 mInfo{};
    float mValues[kParameters] = {};
};

class NullFactory final : public VP::IProcessorFactory
{
public:
    int GetInterfaceVersion() override { return 5; }
    // The factory keeps no pointer to what it creates.
    VP::IProcessor* CreateProcessor() override { return new NullProcessor(); }
    char mVersion[256] = "0";
    char mVendor[256] = "bench";
    char mName[256] = "Null";
};

// The host side of one 512-sample block: two inputs, two outputs, the feedback
// channel, and optionally MIDI and automation.
struct HostBlock
{
    // The buffers hold 4096 samples, so inSamples must not exceed that; it is also the largest
    // size registered below. mData points into this object's own arrays, and those point into the
    // vectors, so a HostBlock must not be copied and its channels must not be resized.
    explicit HostBlock(int inSamples) : mSamples(inSamples)
    {
        for (auto& channel : mChannels)
            channel.assign(4096, 0.25f);
        mInputs[0] = mChannels[0].data();
        mInputs[1] = mChannels[1].data();
        mOutputs[0] = mChannels[2].data();
        mOutputs[1] = mChannels[3].data();
        mFeedback[0] = mChannels[4].data();
        mData.mInputs = mInputs;
        mData.mInputChannelCount = 2;
        mData.mOutputs = mOutputs;
        mData.mOutputChannelCount = 2;
        mData.mDataOutputs = mFeedback;
        mData.mDataOutputCount = 1;
    }
    // Prepares the lists for one block. They are cleared first, otherwise the events of earlier
    // blocks would pile up; without inEvents they stay empty.
    void Fill(bool inEvents, int inBlock)
    {
        mData.ClearLists();
        mData.mSampleCount = mSamples;
        if (!inEvents)
            return;
        // Sixteen events spread evenly: every 32 samples in a block of 512, and at samples 0 to 15
        // in a block of 17. The integer division keeps each offset below mSamples.
        for (int i = 0; i < 16; ++i)
            mData.AddMidiInput({static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80), static_cast<std::uint8_t>(48 + i),
                                100, 0, i * mSamples / 16, VP::kMidiEventKindShort});
        // Eight ramps over the block.
        for (int p = 0; p < 8; ++p)
        {
            // The start moves by a tenth with each block and parameter, and the ramp ends at its
            // mirror value on the last sample. Block 9 with p = 4 gives 13 % 10 = 3, a ramp from
            // 0.3 to 0.7.
            const float start = static_cast<float>((inBlock + p) % 10) * 0.1f;
            mData.AddParameterChange({p, 0, start});
            mData.AddParameterChange({p, mSamples - 1, 1.0f - start});
        }
    }

    int mSamples;
    // Channels 0 and 1 are the inputs, 2 and 3 the outputs, and 4 the feedback stream.
    std::vector<float> mChannels[5];
    const float* mInputs[2];
    float* mOutputs[2];
    float* mFeedback[1];
    WL::ProcessDataWithBuffers mData;
};

void Run(benchmark::State& state, bool inEvents)
{
    const int samples = static_cast<int>(state.range(0));
    // Declared before the handler, which is given its address, so that it is destroyed after it.
    NullFactory factory;
    WL::PlugInHandler handler("Null", 25, &factory, nullptr);
    if (!handler.InitProcessor(false))
    {
        state.SkipWithError("init failed");
        return;
    }
    const float rate = 48000.0f;
    handler.SetUpProcessing(&rate);
    HostBlock host(samples);
    int block = 0;
    // The warm-up uses the same events as the timed loop, so that lists and buffers can reach
    // their working size before counting starts. Even at 17 samples, eight blocks make 136 samples
    // and complete four engine blocks of 32.
    for (; block < 8; ++block)
    {
        host.Fill(inEvents, block);
        handler.Process(host.mData);
    }
    const kyv::testing::AllocationCounter count; // every thread
    for (auto _ : state)
    {
        // Filling the lists is inside both the timing and the allocation count, so its cost is
        // part of the reported overhead.
        host.Fill(inEvents, block++);
        benchmark::DoNotOptimize(handler.Process(host.mData));
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = count.Allocations();
    state.counters["allocs_after_warmup"] = static_cast<double>(allocations);
    // Total samples divided by time, then inverted, gives seconds per sample: a million blocks of
    // 512 in one second come to about 1.95e-9, that is 1.95 ns.
    state.counters["ns_per_host_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (allocations != 0)
        state.SkipWithError("the process path allocated after warm-up");
}

void BM_HostOverheadAudioOnly(benchmark::State& state)
{
    Run(state, false);
}
void BM_HostOverheadMidiAndAutomation(benchmark::State& state)
{
    Run(state, true);
}
} // namespace

// 512 and 4096 are whole multiples of the 32-sample engine block; 17 is not, so host and engine
// block borders keep shifting against each other.
BENCHMARK(BM_HostOverheadAudioOnly)->Arg(512)->Arg(17)->Arg(4096);
BENCHMARK(BM_HostOverheadMidiAndAutomation)->Arg(512)->Arg(17)->Arg(4096);
BENCHMARK_MAIN();
