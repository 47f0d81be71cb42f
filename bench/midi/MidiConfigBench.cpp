// MIDI learn costs.
//   BM_IncomingControllerOnTheAudioThread  one controller value through the
//                            published assignment and the takeover of bank 1
//   BM_Load2000Assignments   reading a user file of 2,000 assignments
// For instruction counts run the first under callgrind:
//   valgrind --tool=callgrind --instr-atstart=no build/out/bin/midi_config_bench count [values]
// which measures only the counted values and prints their number.
#include "Midi/MidiConfigManager.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Without the valgrind header both macros are empty, so the program still builds and "count" still
// runs its values, but no instrumentation is switched on or off.
#define KYV_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define KYV_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define KYV_COUNT_START()
#define KYV_COUNT_STOP()
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// A current configuration assigning every controller 1..119 of every channel, in hook mode.
void Prepare(MidiConfigManager& ioManager)
{
    // Sixteen channels of 119 controllers make 1,904 assignments. The parameter id channel * 1000
    // + controller is unique because controllers stay below 1000: channel 3, controller 74 gives
    // 3074.
    MidiAssignmentIndex config;
    config.SetName("Bench");
    for (int channel = 0; channel < 16; ++channel)
        for (int controller = 1; controller < 120; ++controller)
        {
            config.AddCCAssignment(controller, channel, channel * 1000 + controller, false, false);
            config.SetTakeoverMode(controller, channel, kTakeoverHook);
        }
    // The configuration is added first and then selected by the same key.
    ioManager.AddOrReplaceMidiConfig(config.GetKey(), config, false);
    ioManager.SetLoaded(true);
    ioManager.SetCurrentMidiConfigName(config.GetKey());
}

// What the processing side does for one incoming controller value.
float OneValue(MidiConfigManager& ioManager, int inController, float inRaw, float inCurrent)
{
    // Asks on channel 0 only, so 119 of the prepared assignments are ever looked up. A controller
    // without an assignment leaves the current value as it was.
    const MidiAssignmentInfo info = ioManager.GetPublishedAssignment(inController, 0, true, 0);
    if (!info.mFound)
        return inCurrent;
    // Goes in as the parameter's current value and is read back after the takeover. The raw 0..1
    // input is first scaled to the assignment's range: with 0.2 to 0.8, a raw 0.5 becomes 0.5 and
    // a raw 1 becomes 0.8.
    float value = inCurrent;
    ioManager.ComputeTakeoverValue(1, inController, 0, info.mTakeoverMode, info.mMin + (info.mMax - info.mMin) * inRaw,
                                   value);
    return value;
}

void BM_IncomingControllerOnTheAudioThread(benchmark::State& ioState)
{
    MidiConfigManager manager;
    Prepare(manager);
    float current = 0.5f;
    int step = 0;
    for (auto _ : ioState)
    {
        // Controllers run through 1..119 and values through 0..127. As 119 and 128 share no
        // factor, a pair recurs only after 15,232 steps. Step 200 sends 72/127 on controller 82.
        // The result is fed back as the next current value.
        current = OneValue(manager, 1 + step % 119, static_cast<float>(step % 128) / 127.f, current);
        ++step;
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_IncomingControllerOnTheAudioThread);

std::string WriteLargeFile()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kyv_bench_2000.prefmidi.xml";
    std::ofstream file(path);
    file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"2\">\n  <midiconfig name=\"Big\">\n";
    int written = 0;
    // 125 controllers on each of 16 channels come to exactly 2,000, so both limits are reached
    // together. The running count also serves as the parameter id, which makes every id different.
    for (int channel = 0; channel < 16 && written < 2000; ++channel)
        for (int controller = 1; controller < 126 && written < 2000; ++controller, ++written)
            file << "    <assignment controller=\"" << controller << "\" paramid=\"" << written
                 << "\" min=\"0.100000\" max=\"0.900000\" channel=\"" << channel << "\"/>\n";
    file << "  </midiconfig>\n</rootnode>\n";
    // The stream is closed on return, so the caller finds the whole file on disk.
    return path.string();
}

void BM_Load2000Assignments(benchmark::State& ioState)
{
    const std::string path = WriteLargeFile();
    for (auto _ : ioState)
    {
        // A new manager per iteration makes each load start from nothing; its construction and
        // destruction are part of the time.
        MidiConfigManager manager;
        benchmark::DoNotOptimize(manager.LoadMIDIConfigs(path, false));
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_Load2000Assignments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Handled before the benchmark library sees the arguments, so this mode runs without its
    // timing loop.
    if (argc >= 2 && std::strcmp(argv[1], "count") == 0)
    {
        // 10,000 values by default. Text that is not a number makes atol return 0, and then
        // nothing is counted.
        const long values = argc >= 3 ? std::atol(argv[2]) : 10000;
        MidiConfigManager manager;
        Prepare(manager);
        float current = 0.5f;
        // Warm-up outside the measurement.
        for (int i = 0; i < 1000; ++i)
            current = OneValue(manager, 1 + i % 119, static_cast<float>(i % 128) / 127.f, current);
        KYV_COUNT_START();
        for (long i = 0; i < values; ++i)
            current = OneValue(manager, 1 + static_cast<int>(i % 119), static_cast<float>(i % 128) / 127.f, current);
        KYV_COUNT_STOP();
        // Printing the final value also keeps the counted loop from being optimised away.
        std::printf("values %ld (result %f)\n", values, static_cast<double>(current));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
