// A factory preset loaded through the preset manager's loader, as a click in
// the preset menu asks for it: the file read and checked, converted, recorded
// for undo, applied to every parameter and finished on the message thread.
// The target is under 10 ms from request to applied.
#include "Preset/PresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>

using namespace Steinberg;

namespace
{

class BenchController : public Vorlake::KYV::KYVController
{
public:
    BenchController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

void BM_FactoryPresetRequestToApplied(benchmark::State& ioState)
{
    const auto folder = std::filesystem::temp_directory_path() / "kyv-preset-load-bench";
    std::filesystem::create_directories(folder / "programdata");
    setenv("HOME", folder.c_str(), 1);
    setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Preset Load Bench"));
    IPtr<BenchController> controller = owned(new BenchController());
    if (controller->initialize(host->unknownCast()) != kResultOk || controller->GetPresetManager() == nullptr)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    Vorlake::WrapperLib::PresetManager& manager = *controller->GetPresetManager();
    // Two presets in turn, so that every load changes the values.
    const std::filesystem::path factory(KYV_FACTORY_PRESETS);
    const std::array<std::filesystem::path, 2> files = {factory / "Crystal Bells", factory / "Deep FM Kick"};
    std::size_t next = 0;
    std::int64_t loaded = 0;
    for (auto _ : ioState)
    {
        Vorlake::JuceVorlakeLib::PresetToLoad request;
        request.mPath = files[next].wstring();
        request.mInstrumentId = 25;
        request.mReadOption = 1;
        request.mAsync = 0;
        manager.PostLoad(request);
        Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
        loaded += manager.GetCurrentPreset().mId.mName == files[next].filename().string() ? 1 : 0;
        next ^= 1;
    }
    ioState.counters["loaded"] = benchmark::Counter(static_cast<double>(loaded), benchmark::Counter::kAvgIterations);
    controller->terminate();
}
BENCHMARK(BM_FactoryPresetRequestToApplied)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
