// Three slots of a small oscillator engine through the slot mixer, slot 2 on
// "Slot B" or on the audio thread. Reports the 99th percentile of the audio
// thread's wait and of the whole process call, in microseconds.
#include "VorlakeProcessor/PlugInHandler.h"
#include "VorlakeProcessor/PlugInsMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
namespace WL = Vorlake::WrapperLib;

// A bank of sine partials: a few microseconds of work per block.
class OscillatorEngine : public WL::PlugInHandler
{
public:
    // Partial p runs at (p + 1) times the base frequency, as radians per sample at 48 kHz, the
    // rate the benchmark gives the mixer. At 110 Hz the first increment is about 0.0144.
    explicit OscillatorEngine(float inFrequency) : PlugInHandler("oscillator", 25, nullptr, nullptr)
    {
        mInitialized = true;
        for (std::size_t p = 0; p < mIncrements.size(); ++p)
            mIncrements[p] = 2.0 * 3.141592653589793 * inFrequency * static_cast<double>(p + 1) / 48000.0;
    }

    bool Process(WL::EngineProcessData& ioData) override
    {
        for (int k = 0; k < ioData.mSampleCount; ++k)
        {
            float sum = 0.0f;
            for (std::size_t p = 0; p < mPhases.size(); ++p)
            {
                mPhases[p] += mIncrements[p];
                // One subtraction is enough because an increment is far below a full turn: the
                // highest, partial 16 of the 330 Hz engine, is about 0.69. Keeping the phase small
                // also preserves the precision of the sine.
                if (mPhases[p] > 6.283185307179586)
                    mPhases[p] -= 6.283185307179586;
                sum += static_cast<float>(std::sin(mPhases[p])) * 0.01f;
            }
            // Adds the first channel of each input pair; the mono sum then goes to both outputs.
            for (int i = 0; i < ioData.mInputChannelCount; i += 2)
                sum += ioData.mInputs[i][k];
            ioData.mOutputs[0][k] = sum;
            ioData.mOutputs[1][k] = sum;
        }
        return true;
    }

private:
    std::array<double, 16> mPhases{};
    std::array<double, 16> mIncrements{};
};

// Three engines at 110, 220 and 330 Hz, each with a lock word that is 0 when free and 1 when held.
class BenchSlots : public WL::IMixerSlots
{
public:
    BenchSlots()
    {
        for (std::uint32_t s = 0; s < 3; ++s)
            mEngines[s] = std::make_unique<OscillatorEngine>(110.0f * static_cast<float>(s + 1));
    }
    std::uint32_t GetSlotCount() const override { return 3; }
    bool TryLockSlot(std::uint32_t inSlot) override
    {
        std::uint32_t expected = 0;
        // Never waits: a held slot returns false at once. The strong form does not fail
        // spuriously, so a free slot is not refused by chance. The exchange overwrites its
        // expected value on failure, hence a fresh local in each call.
        return mLocks[inSlot].compare_exchange_strong(expected, 1);
    }
    void UnlockSlot(std::uint32_t inSlot) override
    {
        std::uint32_t expected = 1;
        mLocks[inSlot].compare_exchange_strong(expected, 0);
    }
    WL::PlugInHandler* GetCurrentHandler(std::uint32_t inSlot) override { return mEngines[inSlot].get(); }

private:
    std::array<std::unique_ptr<OscillatorEngine>, 3> mEngines;
    std::array<std::atomic<std::uint32_t>, 3> mLocks{};
};

// Reorders the caller's values, since nth_element sorts only as far as needed to place one. With
// 200 values it returns index 198, with a single value index 0. The empty check comes first
// because size() - 1 would wrap around.
double Percentile99(std::vector<double>& ioValues)
{
    if (ioValues.empty())
        return 0.0;
    const std::size_t index = std::min(ioValues.size() - 1, ioValues.size() * 99 / 100);
    std::nth_element(ioValues.begin(), ioValues.begin() + static_cast<std::ptrdiff_t>(index), ioValues.end());
    return ioValues[index];
}

void BM_MixerThreeSlots(benchmark::State& state)
{
    const bool parallel = state.range(0) != 0;
    constexpr int kSamples = 128;
    BenchSlots slots;
    WL::PlugInsMixer mixer(slots, nullptr);
    mixer.SetSampleRate(48000.0f);
    // Started in both variants; they differ only in mParallelAllowed, set below.
    mixer.StartThreads(true);
    WL::PresetTransitionState transition;
    transition.mParallelAllowed = parallel ? 1 : 0;

    std::vector<float> left(kSamples), right(kSamples);
    float* channels[2] = {left.data(), right.data()};
    Steinberg::Vst::AudioBusBuffers bus;
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    Steinberg::Vst::ProcessData data;
    data.numSamples = kSamples;
    data.numOutputs = 1;
    data.outputs = &bus;

    std::vector<double> waits;
    std::vector<double> calls;
    // Room for 1,048,576 blocks is reserved up front, so that recording never reallocates during
    // the run. Once that is full, later blocks are still processed but no longer recorded.
    waits.reserve(1 << 20);
    calls.reserve(1 << 20);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        mixer.Process(data, transition);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(left.data());
        if (calls.size() < calls.capacity())
        {
            calls.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            // Read right after the call it belongs to and converted from nanoseconds to
            // microseconds.
            waits.push_back(static_cast<double>(mixer.GetLastWaitNanoseconds()) / 1000.0);
        }
    }
    // Threads are stopped before the counters are read and before the buffers and slots go out of
    // scope.
    mixer.StartThreads(false);
    state.counters["p99_wait_us"] = Percentile99(waits);
    state.counters["p99_process_us"] = Percentile99(calls);
    state.counters["late_blocks"] = static_cast<double>(mixer.GetLateSlotCount());
    state.SetItemsProcessed(state.iterations() * kSamples);
}
// Wall-clock time, because the audio thread's own CPU time would leave out what it spends waiting
// for the other thread. Argument 1 allows the parallel slot, 0 does not.
BENCHMARK(BM_MixerThreeSlots)->Arg(1)->Arg(0)->ArgName("slot_b")->UseRealTime();
} // namespace

BENCHMARK_MAIN();
