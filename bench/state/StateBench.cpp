// State save and restore as a host makes them, on the product controller with
// every parameter of the description. The target is under 2 ms each.
#include "VST3/BaseController.h"
#include "VST3/StateChunk.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"

#include <benchmark/benchmark.h>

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

struct Session
{
    Session()
    {
        static const bool isolated = [] {
            const auto folder = std::filesystem::temp_directory_path() / "kyv-state-bench";
            std::filesystem::create_directories(folder / "programdata");
            setenv("HOME", folder.c_str(), 1);
            setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
            return true;
        }();
        (void)isolated;
        mOk = mController->initialize(mHost->unknownCast()) == kResultOk;
        auto stream = owned(new MemoryStream);
        mOk = mOk && mController->getState(stream) == kResultOk;
        mState.assign(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    }
    ~Session() { mController->terminate(); }

    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("State Bench"));
    IPtr<BenchController> mController = owned(new BenchController());
    std::string mState;
    bool mOk = false;
};

void BM_GetState(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        auto stream = owned(new MemoryStream);
        benchmark::DoNotOptimize(session.mController->getState(stream));
    }
    ioState.counters["bytes"] = static_cast<double>(session.mState.size());
}
BENCHMARK(BM_GetState)->Unit(benchmark::kMillisecond);

// setState on the message thread: read, then applied to every parameter.
void BM_SetStateAndApply(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        auto stream = owned(new MemoryStream(session.mState.data(), static_cast<TSize>(session.mState.size())));
        benchmark::DoNotOptimize(session.mController->setState(stream));
    }
}
BENCHMARK(BM_SetStateAndApply)->Unit(benchmark::kMillisecond);

void BM_ReadStateChunk(benchmark::State& ioState)
{
    Session session;
    if (!session.mOk)
    {
        ioState.SkipWithError("the controller did not initialise");
        return;
    }
    for (auto _ : ioState)
    {
        auto stream = owned(new MemoryStream(session.mState.data(), static_cast<TSize>(session.mState.size())));
        Vorlake::JuceVorlakeLib::PresetData preset;
        benchmark::DoNotOptimize(Vorlake::WrapperLib::ReadStateChunk(stream, preset));
    }
}
BENCHMARK(BM_ReadStateChunk)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
