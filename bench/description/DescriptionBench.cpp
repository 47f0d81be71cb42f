// Reading the KYV V description as the controller's main reader does (about
// 2,000 declared and 2,200 added parameters), each time into a fresh instrument.
#include "VorlakeProcessor/ContentLoader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{

using namespace Vorlake::WrapperLib;

std::string ReadText(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void BM_ReadKyvDescription(benchmark::State& state)
{
    const std::string original = ReadText(std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "KYV V.xml");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_description_bench";
    std::filesystem::create_directories(folder);
    static std::uint32_t instrument = 100000;
    std::size_t parameters = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A file is read once per process and a processor instance registered once:
        // every reading gets its own copy with its own instance name.
        ++instrument;
        std::string text = original;
        const std::string instance = "instance=\"kyvProcessor\"";
        text.replace(text.find(instance), instance.size(), "instance=\"bench" + std::to_string(instrument) + "\"");
        const std::filesystem::path path = folder / ("KYV V " + std::to_string(instrument) + ".xml");
        std::ofstream(path, std::ios::binary) << text;
        state.ResumeTiming();

        ContentLoader loader(instrument, true, {});
        if (loader.Run(path.string(), "bench") != 1)
            throw std::runtime_error("the description did not read");

        state.PauseTiming();
        const InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Get(instrument);
        parameters = set.mVstParamDescriptors.size() + set.mInternalParamDescriptors.size();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.counters["parameters"] = static_cast<double>(parameters);
}
BENCHMARK(BM_ReadKyvDescription)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
