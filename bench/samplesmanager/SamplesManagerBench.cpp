// Resolving sample records: 1,000 records over 16 registered folders, each
// file found in the last folder tried (every folder before it is probed).
#include "Samples/SamplesManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace
{
using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

// A host that knows no parameters: reads return empty strings, and writes and listener
// registrations do nothing. The manager can then be built without a plug-in around it.
class NoHost final : public ISamplesManagerHost
{
public:
    std::string GetParamData(std::uint32_t) override { return {}; }
    void SetParamValue(std::uint32_t, std::uint32_t, const ParamValue&) override {}
    void RegisterParamListener(std::uint32_t, IParamListener*) override {}
    std::string GetParamName(std::uint32_t) override { return {}; }
    std::uint32_t TakeEditSourceId() override { return 1; }
};

constexpr int kRecords = 1000;

// Creates the folder tree on the first call and returns the same path afterwards, so repeated
// benchmark calls do not write the files again.
const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path base = fs::temp_directory_path() / "kyv_samples_manager_bench";
        // The folder name is the same in every run, so whatever an earlier run left is cleared
        // first.
        fs::remove_all(base);
        for (int f = 0; f < 16; ++f)
            fs::create_directories(base / ("folder" + std::to_string(f)) / "Factory");
        // Only folder15 gets files; the other 15 hold an empty "Factory". Four bytes of content
        // are enough, as the benchmark resolves paths and does not load audio.
        for (int r = 0; r < kRecords; ++r)
            std::ofstream(base / "folder15" / "Factory" / ("s" + std::to_string(r) + ".wav")) << "RIFF";
        return base;
    }();
    return folder;
}

void ResolveRecords(benchmark::State& ioState)
{
    SamplesManager::NodeSettings settings;
    settings.mSampleParamIds = {1};
    settings.mProcessorParamIds = {2};
    settings.mExtensions = {".wav"};
    SamplesManager manager(std::make_shared<NoHost>(), 10, (Folder() / "folder0").generic_string(), settings);
    // folder0 went to the constructor, and the rest follow in ascending order, which puts the
    // folder with the files last.
    for (int f = 1; f < 16; ++f)
    {
        int slot = -1;
        manager.AddSamplesFolder((Folder() / ("folder" + std::to_string(f))).generic_string(), slot);
    }
    std::vector<Vorlake::JuceVorlakeLib::ISamplesManager::AudioSample> records;
    for (int r = 0; r < kRecords; ++r)
        records.emplace_back("Factory/s" + std::to_string(r) + ".wav", 0);
    for (auto _ : ioState)
    {
        // A return value of 0 counts as resolved. The sum has to reach kRecords, or the iteration
        // is reported as an error.
        int found = 0;
        std::string full;
        for (const auto& record : records)
            found += manager.GetSampleFullPath(record, full) == 0 ? 1 : 0;
        if (found != kRecords)
            ioState.SkipWithError("a record did not resolve");
        benchmark::DoNotOptimize(full);
    }
    ioState.SetItemsProcessed(ioState.iterations() * kRecords);
}
BENCHMARK(ResolveRecords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
