// A factory preset loaded through the preset manager's loader, as a click in
// the preset menu asks for it: the file read and checked, converted, recorded
// for undo, applied to every parameter and finished on the message thread.
// The target is under 10 ms from request to applied. A queued load, as the
// browser asks for it, is measured by the share the message thread takes:
// what the loader thread prepares is off the editor's and the host's thread.
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetLoader.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

// A started controller with its preset manager, and two presets to load in
// turn, so that every load changes the values.
struct LoadBench
{
    // False, with the benchmark's error, when the controller did not start.
    bool Start(benchmark::State& ioState)
    {
        const auto folder = std::filesystem::temp_directory_path() / "kyv-preset-load-bench";
        std::filesystem::create_directories(folder / "programdata");
        setenv("HOME", folder.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
        mHost = owned(new Vst::HostApplication("Preset Load Bench"));
        mController = owned(new BenchController());
        if (mController->initialize(mHost->unknownCast()) == kResultOk && mController->GetPresetManager() != nullptr)
            return true;
        ioState.SkipWithError("the controller did not initialise");
        return false;
    }
    Vorlake::WrapperLib::PresetManager& Manager() { return *mController->GetPresetManager(); }
    // The next preset in turn.
    const std::filesystem::path& Next()
    {
        mNext ^= 1;
        return mFiles[mNext];
    }

    IPtr<Vst::HostApplication> mHost;
    IPtr<BenchController> mController;
    const std::array<std::filesystem::path, 2> mFiles = {std::filesystem::path(KYV_FACTORY_PRESETS) / "Crystal Bells",
                                                         std::filesystem::path(KYV_FACTORY_PRESETS) / "Deep FM Kick"};
    std::size_t mNext = 1;
    std::int64_t mLoaded = 0;
};

// A load as the preset menu (0, on the calling thread) or the browser (1,
// queued) asks for it.
void PostLoad(Vorlake::WrapperLib::PresetManager& ioManager, const std::filesystem::path& inFile, std::int32_t inAsync)
{
    Vorlake::JuceVorlakeLib::PresetToLoad request;
    request.mPath = inFile.wstring();
    request.mInstrumentId = 25;
    request.mReadOption = 1;
    request.mAsync = inAsync;
    ioManager.PostLoad(request);
}

void BM_FactoryPresetRequestToApplied(benchmark::State& ioState)
{
    LoadBench bench;
    if (!bench.Start(ioState))
        return;
    for (auto _ : ioState)
    {
        const std::filesystem::path& file = bench.Next();
        PostLoad(bench.Manager(), file, 0);
        Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
        bench.mLoaded += bench.Manager().GetCurrentPreset().mId.mName == file.filename().string() ? 1 : 0;
    }
    ioState.counters["loaded"] =
        benchmark::Counter(static_cast<double>(bench.mLoaded), benchmark::Counter::kAvgIterations);
    bench.mController->terminate();
}
BENCHMARK(BM_FactoryPresetRequestToApplied)->Unit(benchmark::kMillisecond);

// A queued load of every value of the product (the "values" counter): the
// time is the message thread's share only, from the moment the loader thread
// has handed the load over (its first step done) to the load applied.
void BM_QueuedPresetLoadMessageThreadShare(benchmark::State& ioState)
{
    LoadBench bench;
    if (!bench.Start(ioState))
        return;
    Vorlake::WrapperLib::PresetManager& manager = bench.Manager();
    for (auto _ : ioState)
    {
        const std::filesystem::path& file = bench.Next();
        PostLoad(manager, file, 1);
        // Only the message thread's turns are timed; the loader thread's part
        // runs between them.
        const std::string name = file.filename().string();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        double messageThread = 0.0;
        while (manager.GetCurrentPreset().mId.mName != name && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            const auto start = std::chrono::steady_clock::now();
            Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
            messageThread += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        ioState.SetIterationTime(messageThread);
        bench.mLoaded += manager.GetCurrentPreset().mId.mName == name ? 1 : 0;
        // The loader reports its result on the message thread after the hand-over.
        while (manager.GetAsyncPresetLoader() != nullptr && manager.GetAsyncPresetLoader()->IsBusy())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
    }
    // The values a load writes (those saved in presets, and those every load
    // resets) among all the parameters of the product.
    if (const auto* descriptors = Vorlake::WrapperLib::FindInstrumentParamDesc(25))
    {
        std::size_t values = 0;
        std::size_t parameters = 0;
        for (const auto* list : {&descriptors->mInternalParamDescriptors, &descriptors->mVstParamDescriptors})
            for (const Vorlake::WrapperLib::ParamDescriptor& descriptor : *list)
            {
                ++parameters;
                values += (descriptor.mFlags &
                           (Vorlake::WrapperLib::kParamSavedInPreset | Vorlake::WrapperLib::kParamResetOnLoad)) != 0
                              ? 1
                              : 0;
            }
        ioState.counters["values"] = static_cast<double>(values);
        ioState.counters["parameters"] = static_cast<double>(parameters);
    }
    ioState.counters["loaded"] =
        benchmark::Counter(static_cast<double>(bench.mLoaded), benchmark::Counter::kAvgIterations);
    bench.mController->terminate();
}
BENCHMARK(BM_QueuedPresetLoadMessageThreadShare)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
