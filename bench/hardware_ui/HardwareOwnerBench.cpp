// The hardware's browsing through the plug-in controller's own owner over a
// preset database of 10,000 presets of the product: a filter-category
// switch as the controller's screen buttons make it, and the load of the
// first result when the controller goes back to its presets (until the
// preset's values are applied).
#include "bench/BenchHome.h"

#include "Midi/OutputHWManager.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
namespace JVL = Vorlake::JuceVorlakeLib;
namespace fs = std::filesystem;

namespace
{

constexpr int kPresetCount = 10000;

class BenchController : public Vorlake::KYV::KYVController
{
public:
    explicit BenchController(const std::string& inGuiFile)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mGUIXML = inGuiFile;
    }
};

// One controller for the run, its database filled once.
struct Fixture
{
    Fixture()
    {
        benchhome::IsolateHome("kyv-hardware-owner-bench");
        const fs::path folder = fs::temp_directory_path() / "kyv-hardware-owner-bench";
        std::ofstream(folder / "KYV V_gui.xml") << "<rootnode/>";
        mController = owned(new BenchController((folder / "KYV V_gui.xml").string()));
        mHost = owned(new Vst::HostApplication("Bench Host"));
        mReady = mController->initialize(mHost->unknownCast()) == kResultOk;
        mBrowser = mReady ? mController->GetPresetBrowserController() : nullptr;
        mReady = mBrowser != nullptr && mBrowser->GetUsableModel() != nullptr;
        if (!mReady)
            return;
        // The start's population ends first: the hardware's actions wait for it.
        while (mBrowser->HasPopulateTask())
        {
            if (mBrowser->IsPopulateTaskReady())
                mBrowser->timerCallback(JVL::PresetBrowserController::kPopulateTimer);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const fs::path bank = fs::path(JVL::GetPresetsRootFolder()) / "KYV V" / "User" / "Bench Bank";
        fs::create_directories(bank);
        static const char* const kTypes[] = {"Keys", "Pad", "Bass", "Lead", "Organ"};
        JVL::ScopedTransaction transaction(mBrowser->GetUsableModel()->GetDatabase());
        for (int i = 0; i < kPresetCount; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "HwBench %05d", i);
            JVL::PresetData preset(JVL::PresetDataId("Bench Bank", name, kTypes[i % 5], "Bench"));
            preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
            preset.mValues["MasterVol"] = 0.2f + 0.5f * static_cast<float>(i % 7) / 7.0f;
            const fs::path file = bank / name;
            // Only the first rows are ever loaded: the others need no file.
            if (i < 2 && !JVL::PresetData::WritePresetFile(file, preset))
                mReady = false;
            mBrowser->AddPresetToDatabase(preset.mId, file, 1, false);
        }
        transaction.Commit();
        mBrowser->UpdateSmartFilledControllers(true, true);
        for (const auto category : {JVL::SearchFilters::FilterInstruments, JVL::SearchFilters::FilterTypes,
                                    JVL::SearchFilters::FilterCharacteristics, JVL::SearchFilters::FilterBanks})
            mBrowser->GetFilterController(category)->SetVisible(true);
        mBrowser->BuildBrowseTree();
        // Only the bank's presets in the results (the factory bank is there too).
        mBrowser->SetSearchText("HwBench");
        mBrowser->RefreshPresetList(true, true);
        mReady = mReady && mBrowser->GetUsableModel()->GetResults().size() >= kPresetCount;
    }
    ~Fixture()
    {
        if (mController)
            mController->terminate();
    }
    OutputHWManager& Hardware() { return *mController->GetOutputHWManager(); }
    // The message thread until the preset loader is idle.
    void Settle()
    {
        for (;;)
        {
            JuceMessagePump::DispatchPending();
            PresetManager* manager = mController->GetPresetManager();
            auto* loader = dynamic_cast<AsyncPresetLoader*>(manager->GetAsyncPresetLoader());
            if (loader == nullptr || (!loader->IsBusy() && loader->GetWaitingCount() == 0 && !manager->IsLoading()))
                break;
            std::this_thread::yield();
        }
        JuceMessagePump::DispatchPending();
    }

    IPtr<BenchController> mController;
    IPtr<Vst::HostApplication> mHost;
    PresetBrowserController* mBrowser = nullptr;
    bool mReady = false;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// "Genres", "Types", "Sound Banks", "Instruments" in turn, as the screen buttons switch them.
void HardwareFilterCategorySwitch(benchmark::State& state)
{
    Fixture& fixture = Shared();
    if (!fixture.mReady)
    {
        state.SkipWithError("no controller with its database");
        return;
    }
    static const int kCategories[] = {1, 0, 2, 3};
    int next = 0;
    for (auto _ : state)
    {
        fixture.Hardware().SetFilterCategory(kCategories[next]);
        next = (next + 1) % 4;
        benchmark::DoNotOptimize(fixture.mBrowser->GetCurrentNode());
    }
    state.counters["presets"] = kPresetCount;
}
BENCHMARK(HardwareFilterCategorySwitch)->Unit(benchmark::kMicrosecond);

// Back to the presets: the first of the 10,000 results loaded and applied.
void FirstResultLoad(benchmark::State& state)
{
    Fixture& fixture = Shared();
    if (!fixture.mReady)
    {
        state.SkipWithError("no controller with its database");
        return;
    }
    IHardwareBrowser& owner = fixture.Hardware().GetOwner().GetHardwareBrowser();
    for (auto _ : state)
    {
        owner.LoadFirstResult();
        fixture.Settle();
    }
    if (fixture.mController->GetPresetManager()->GetCurrentPreset().mId.mName != "HwBench 00000")
        state.SkipWithError("the first result was not loaded");
    state.counters["presets"] = kPresetCount;
}
BENCHMARK(FirstResultLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
