#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

// A folder of the benchmark's own, removed at the end of the run.
struct BenchFolder
{
    BenchFolder() : mPath(fs::temp_directory_path() / ("kyv-presetdb-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(mPath);
    }
    ~BenchFolder()
    {
        std::error_code error;
        fs::remove_all(mPath, error);
    }
    fs::path mPath;
};

BenchFolder& Folder()
{
    static BenchFolder folder;
    return folder;
}

std::set<std::string> Names(int inCount, const std::string& inPrefix)
{
    std::set<std::string> names;
    for (int i = 0; i < inCount; ++i)
        names.insert(inPrefix + " " + std::to_string(i));
    return names;
}

// Times inWork in one transaction on a new database per iteration; the
// database's creation and removal are not timed.
template <typename Work>
void TimeOnNewDatabase(benchmark::State& ioState, const std::string& inName, Work inWork)
{
    int round = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        const std::string path = (Folder().mPath / (inName + std::to_string(round++) + ".db3")).string();
        auto model = std::make_unique<PresetBrowserModel>(path, std::vector<std::string>{"KYV V"});
        ioState.ResumeTiming();
        {
            ScopedTransaction transaction(model->GetDatabase());
            inWork(*model);
            transaction.Commit();
        }
        ioState.PauseTiming();
        model.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(path + suffix);
        ioState.ResumeTiming();
    }
}

// Opening a file of the current version with its tables: the plug-in's start.
void BM_OpenCurrentFile(benchmark::State& ioState)
{
    const std::string path = (Folder().mPath / "open.db3").string();
    {
        PresetBrowserModel model(path, {"KYV V"});
    }
    for (auto _ : ioState)
    {
        PresetBrowserModel model(path, {"KYV V"});
        benchmark::DoNotOptimize(model.IsUsable());
    }
}
BENCHMARK(BM_OpenCurrentFile)->Unit(benchmark::kMillisecond);

// 10,000 new sound designer names written in one transaction, as a folder scan does.
void BM_BatchInsert10000Names(benchmark::State& ioState)
{
    const std::set<std::string> names = Names(10000, "Designer");
    TimeOnNewDatabase(ioState, "batch", [&names](PresetBrowserModel& ioModel) { ioModel.AddSoundDesigners(names); });
}
BENCHMARK(BM_BatchInsert10000Names)->Unit(benchmark::kMillisecond);

// The name-to-key maps over 10,000 catalogue rows (2,000 in each of five tables).
void BM_LoadNameKeyMaps10000Rows(benchmark::State& ioState)
{
    const std::string path = (Folder().mPath / "maps.db3").string();
    PresetBrowserModel model(path, {"KYV V"});
    {
        ScopedTransaction transaction(model.GetDatabase());
        std::set<PackRecord> packs;
        for (const std::string& name : Names(1000, "Bank"))
        {
            packs.insert({name, false});
            packs.insert({name, true});
        }
        model.AddPacks(packs);
        model.AddSoundDesigners(Names(2000, "Designer"));
        std::set<std::string> artists = Names(2000, "Artist");
        model.AddArtists(artists);
        model.AddTypesV2(Names(2000, "Type"));
        std::map<std::string, std::set<std::string>> characteristics = {{"Styles", Names(2000, "Style")}};
        model.AddCharacteristics(characteristics);
        transaction.Commit();
    }
    std::size_t rows = 0;
    for (auto _ : ioState)
    {
        const NameKeyMaps maps = model.LoadNameKeyMaps();
        rows = maps.mBanks.size() + maps.mSoundDesigners.size() + maps.mArtists.size() + maps.mTypes.size() +
               maps.mCharacteristics.size();
        benchmark::DoNotOptimize(rows);
    }
    ioState.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadNameKeyMaps10000Rows)->Unit(benchmark::kMillisecond);
// 10,000 preset files written as rows in one transaction, as a scan of a new
// database does (each with its pack, designer, type, subtype, metadata).
void BM_AddOrUpdate10000Presets(benchmark::State& ioState)
{
    const fs::path files = Folder().mPath / "presets";
    std::vector<std::pair<PresetDataId, std::string>> presets;
    for (int i = 0; i < 10000; ++i)
    {
        PresetDataId id("Bank " + std::to_string(i % 20), "Preset " + std::to_string(i), "Keys",
                        "Designer " + std::to_string(i % 50));
        id.mInstrumentId = 25;
        id.mVariation = 0;
        id.mSubtype = "Electric Piano";
        id.mMetadata = {{"a", "1"}, {"b", std::to_string(i)}};
        const fs::path file = files / id.mPack / id.mName;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "preset";
        presets.emplace_back(id, file.string());
    }
    TimeOnNewDatabase(ioState, "rows", [&presets](PresetBrowserModel& ioModel) {
        for (const auto& [id, file] : presets)
            benchmark::DoNotOptimize(ioModel.AddOrUpdatePreset(id, file, 1700000000));
    });
}
BENCHMARK(BM_AddOrUpdate10000Presets)->Unit(benchmark::kMillisecond)->Iterations(3);

// The browser's result query with a search text over 10,000 preset rows, read
// into the model's results: one keystroke's search once the typing pauses.
void BM_ResultQuerySearch10000Presets(benchmark::State& ioState)
{
    const std::string path = (Folder().mPath / "results.db3").string();
    PresetBrowserModel model(path, {"KYV V"});
    {
        ScopedTransaction transaction(model.GetDatabase());
        model.AddInstrumentsAndVariations({25});
        for (int i = 0; i < 10000; ++i)
        {
            PresetDataId id("Bank " + std::to_string(i % 20), (i % 10 == 0 ? "Pad " : "Lead ") + std::to_string(i),
                            "Keys", "Designer " + std::to_string(i % 50));
            id.mInstrumentId = 25;
            id.mVariation = 0;
            id.mComment = i % 7 == 0 ? "a soft pad" : "bright";
            model.AddOrUpdatePreset(id, (Folder().mPath / "results" / id.mPack / id.mName).string(), 1700000000);
        }
        transaction.Commit();
    }
    ResultQuerySettings settings;
    settings.mSearchText = ioState.range(0) == 0 ? "pad" : "pad 12";
    for (auto _ : ioState)
    {
        model.RunResultQuery(settings, 25);
        benchmark::DoNotOptimize(model.GetResults().data());
    }
    ioState.counters["results"] = static_cast<double>(model.GetResults().size());
}
BENCHMARK(BM_ResultQuerySearch10000Presets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 preset rows with banks, types, subtypes, designers, artists and two
// styles each, as the browser's filters see them.
void FillBrowserRows(PresetBrowserModel& ioModel, const std::string& inFolder)
{
    const char* types[] = {"Bass", "Keys", "Lead", "Pad", "Organ"};
    const char* subtypes[] = {"Sub", "Classic EP", "Mono", "Warm", "Jazz"};
    const char* styles[] = {"Acid", "Airy",  "Bright", "Classic", "Clean", "Dark",
                            "Deep", "Dirty", "Funky",  "Hard",    "Soft",  "Warm"};
    ScopedTransaction transaction(ioModel.GetDatabase());
    ioModel.AddInstrumentsAndVariations({25});
    ioModel.AddCharacteristics(std::map<std::string, std::vector<std::string>>{
        {"Styles", std::vector<std::string>(std::begin(styles), std::end(styles))}});
    auto characteristics = ioModel.GetCharacteristics();
    for (int i = 0; i < 10000; ++i)
    {
        PresetDataId id("Bank " + std::to_string(i % 40), "Preset " + std::to_string(i), types[i % 5],
                        "Designer " + std::to_string(i % 60));
        id.mInstrumentId = 25;
        id.mVariation = 0;
        id.mSubtype = subtypes[i % 5];
        id.mArtist = "Artist " + std::to_string(i % 30);
        id.mFavorite = i % 9 == 0;
        id.mComment = i % 7 == 0 ? "a soft pad" : "bright";
        id.mCharacteristics["Styles"] = {styles[i % 12], styles[(i + 5) % 12]};
        const int key =
            ioModel.AddOrUpdatePreset(id, (Folder().mPath / inFolder / id.mPack / id.mName).string(), 1700000000);
        ioModel.LinkPresetToCharacteristics(id.mCharacteristics, key, characteristics);
    }
    transaction.Commit();
}

// The entries of all eight filter categories refreshed over 10,000 preset
// rows: what the browser does when it opens and after every population.
void BM_RefreshFilterEntries10000Presets(benchmark::State& ioState)
{
    const std::string path = (Folder().mPath / "filters.db3").string();
    PresetBrowserController controller(path, nullptr, {"KYV V"});
    FillBrowserRows(*controller.GetModel(), "filters");
    controller.InitFilterControllers();
    for (auto _ : ioState)
        controller.UpdateSmartFilledControllers(false, true);
    ioState.counters["banks"] = static_cast<double>(controller.GetFilterByName("Packs")->GetEntries().size());
    ioState.counters["designers"] = static_cast<double>(controller.GetFilterByName("Designers")->GetEntries().size());
    ioState.counters["styles"] =
        static_cast<double>(controller.GetFilterByName("Characteristics")->GetEntries().size());
}
BENCHMARK(BM_RefreshFilterEntries10000Presets)->Unit(benchmark::kMillisecond);

// The browser's filtered and searched result query over 10,000 preset rows
// (three banks, one type, one style and a search text selected), read into
// the results: alone (0), and with every filter's matching names (1), as a
// filter click refreshes the browser.
void BM_FilteredResultList10000Presets(benchmark::State& ioState)
{
    const std::string path = (Folder().mPath / "browser.db3").string();
    PresetBrowserController controller(path, nullptr, {"KYV V"});
    FillBrowserRows(*controller.GetModel(), "browser");
    controller.InitFilterControllers();
    controller.UpdateSmartFilledControllers(false, true);
    for (const char* bank : {"Bank 1", "Bank 2", "Bank 3"})
        controller.GetFilterByName("Packs")->ToggleSelectedName(bank, true, false);
    controller.GetFilterByName("Types")->ToggleSelectedName("Keys", true, false);
    controller.GetFilterByName("Characteristics")->ToggleSelectedName("Dark", true, false);
    const bool matching = ioState.range(0) == 1;
    for (const std::string& name : GetFilterCategoryNames())
        controller.GetFilterByName(name)->mMatchNames = matching;
    for (auto _ : ioState)
        controller.filterPresetList("preset 1", 0, true, false, 1, false, 3, false);
    ioState.counters["results"] = static_cast<double>(controller.GetModel()->GetResults().size());
    ioState.counters["matching designers"] =
        static_cast<double>(controller.GetFilterByName("Designers")->GetMatchingNames().size());
}
BENCHMARK(BM_FilteredResultList10000Presets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
