/*
 * Times preset serialisation in memory (writing, full reading, reading the head only) and a bank's
 * round trip through a zip file on disk. MakeLargePreset supplies the input for all four
 * benchmarks, and Serialize turns it into text once, before the read loops start. Both read
 * benchmarks parse the same text, so their times can be compared directly.
 */
#include "Preset/PresetArchive.h"
#include "Preset/PresetBank.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
// A preset the size of this product's: about 2000 values and some data blocks.
PresetData MakeLargePreset(int inIndex = 0)
{
    // The index goes into the name, so the presets of one bank stay distinct.
    PresetData preset(PresetDataId("Bench Pack", "Preset " + std::to_string(inIndex), "Lead", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mVariation = 0;
    preset.mId.mComment = "A preset of benchmark size with a comment of a usual length.";
    preset.mId.mCharacteristics = {{"Styles", {"Warm", "Dark"}}};
    // Values rise evenly from 0 and stay below 1: i = 500 gives 0.25.
    for (int i = 0; i < 2000; ++i)
        preset.mValues["Parameter " + std::to_string(i)] = static_cast<float>(i) / 2000.0f;
    // Each block is 64 times one letter, starting again at 'a' when i reaches 26.
    for (int i = 0; i < 50; ++i)
        preset.mData["Data " + std::to_string(i)] = std::string(64, static_cast<char>('a' + i % 26));
    return preset;
}

std::string Serialize(PresetData inPreset)
{
    std::ostringstream stream;
    WritePresetDataToStream(stream, inPreset);
    return stream.str();
}

void BM_WritePreset(benchmark::State& ioState)
{
    PresetData preset = MakeLargePreset();
    for (auto _ : ioState)
    {
        // A new stream for each pass, as a reused one would keep growing. The copy made by str()
        // is part of the measured time.
        std::ostringstream stream;
        WritePresetDataToStream(stream, preset);
        benchmark::DoNotOptimize(stream.str().size());
    }
}
BENCHMARK(BM_WritePreset);

void BM_ReadPreset(benchmark::State& ioState)
{
    const std::string text = Serialize(MakeLargePreset());
    for (auto _ : ioState)
    {
        std::istringstream stream(text);
        PresetData preset;
        ReadPresetDataFromStream(preset, stream);
        benchmark::DoNotOptimize(preset.mValues.size());
    }
    // Total bytes parsed over all passes, from which the library reports a throughput.
    ioState.SetBytesProcessed(static_cast<std::int64_t>(ioState.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadPreset);

void BM_ReadPresetHead(benchmark::State& ioState)
{
    const std::string text = Serialize(MakeLargePreset());
    for (auto _ : ioState)
    {
        std::istringstream stream(text);
        PresetData preset;
        ReadPresetDataHeadFromStream(preset, stream);
        benchmark::DoNotOptimize(preset.mId.mName.size());
    }
}
BENCHMARK(BM_ReadPresetHead);

void BM_BankExportImport(benchmark::State& ioState)
{
    const auto folder = std::filesystem::temp_directory_path() / ("kyv-bank-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    PresetBankFolders folders{folder / "root", folder / "images"};
    std::vector<PresetData> presets;
    // range(0) is the 50 given by Arg below, so the bank holds Preset 0 to Preset 49.
    for (int i = 0; i < static_cast<int>(ioState.range(0)); ++i)
        presets.push_back(MakeLargePreset(i));
    for (auto _ : ioState)
    {
        // Export gets a fresh copy each pass, so every pass starts from the same presets. The
        // copying is timed too.
        std::vector<PresetData> exported = presets;
        Export(folder / "bank.zip", exported, nullptr, folders);
        std::vector<PresetData> imported;
        std::vector<PresetDataId> refused;
        Import(folder / "bank.zip", imported, refused, nullptr, folders);
        benchmark::DoNotOptimize(imported.size());
    }
    // Runs after the loop, so the clean-up is not timed.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BankExportImport)->Arg(50)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
