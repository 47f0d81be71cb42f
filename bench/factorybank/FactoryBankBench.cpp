// The factory bank copy at the plug-in's start: the copy into an empty presets
// root, and the check that finds the copy up to date (what every later start
// pays), for the product's bank (Arg 0) and a generated bank of 2,000 presets.
#include "Preset/FactoryBank.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace Vorlake::JuceVorlakeLib;
namespace fs = std::filesystem;

namespace
{
const fs::path kTree = "KYV V/Factory";

fs::path BenchFolder()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    return fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
           ("factory-bank-bench-" + std::to_string(::getpid()));
}

// A bundle's presets folder: the product's bank, or one of inGenerated presets
// made from its files (each a little different), stamped by the build's script.
fs::path MakeBank(int inGenerated)
{
    const fs::path source = BenchFolder() / ("bank-" + std::to_string(inGenerated)) / "preset";
    if (fs::exists(source / kTree / ".factory-version"))
        return source;
    fs::remove_all(source);
    fs::create_directories(source);
    fs::copy(KYV_FACTORY_BANK_DIR, source, fs::copy_options::recursive);
    if (inGenerated > 0)
    {
        std::ifstream model(source / kTree / "Factory" / "Glass Tine Piano", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(model)), std::istreambuf_iterator<char>());
        fs::remove_all(source / kTree);
        fs::create_directories(source / kTree / "Generated");
        for (int i = 0; i < inGenerated; ++i)
            std::ofstream(source / kTree / "Generated" / ("Preset " + std::to_string(i)), std::ios::binary)
                << bytes << "\n"
                << i << "\n";
    }
    const std::string command =
        std::string("\"") + KYV_CMAKE_COMMAND + "\" \"-DBANK_DIR=" + source.string() +
        "\" \"-DTREE=KYV V/Factory\" -DVERSION=1.0.0 \"-DOUT=" + (source / kTree / ".factory-version").string() +
        "\" -P \"" + KYV_FACTORY_STAMP_SCRIPT + "\"";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot stamp the bench bank: " + command);
    return source;
}

void Expect(const FactoryBankUpdate& inUpdate, FactoryBankUpdate::Result inResult, benchmark::State& ioState)
{
    if (inUpdate.mResult != inResult)
        ioState.SkipWithError(("unexpected result: " + inUpdate.mError).c_str());
}

void BM_FactoryBankFirstStart(benchmark::State& ioState)
{
    const fs::path source = MakeBank(static_cast<int>(ioState.range(0)));
    const fs::path root = BenchFolder() / "root-first";
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        fs::remove_all(root);
        ioState.ResumeTiming();
        Expect(UpdateFactoryBank(source, root, kTree), FactoryBankUpdate::Result::Copied, ioState);
    }
    fs::remove_all(root);
}
BENCHMARK(BM_FactoryBankFirstStart)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FactoryBankUpToDate(benchmark::State& ioState)
{
    const fs::path source = MakeBank(static_cast<int>(ioState.range(0)));
    const fs::path root = BenchFolder() / "root-up-to-date";
    fs::remove_all(root);
    Expect(UpdateFactoryBank(source, root, kTree), FactoryBankUpdate::Result::Copied, ioState);
    for (auto _ : ioState)
        Expect(UpdateFactoryBank(source, root, kTree), FactoryBankUpdate::Result::UpToDate, ioState);
    fs::remove_all(root);
}
BENCHMARK(BM_FactoryBankUpToDate)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The generated banks are made once per run and removed at its end.
struct RemoveBenchFolder
{
    ~RemoveBenchFolder()
    {
        std::error_code error;
        fs::remove_all(BenchFolder(), error);
    }
} sRemoveBenchFolder;
} // namespace

BENCHMARK_MAIN();
