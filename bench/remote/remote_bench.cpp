// Round trip of console lines through the real bundle: a client thread sends
// the line and waits for the reply while this thread runs the host's run loop,
// as the stand-alone host's main thread does.
#include "BenchHome.h"

#include "PresetBrowser/Database.h"
#include "ipc/IPCClient.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/standalone/istandalonehost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

class SilentListener : public standalone::IHostListener
{
public:
    void PLUGIN_API onPluginMessage(Steinberg::int32, const void*) override {}
};

struct Console
{
    Console()
    {
        // A first start each run: the rows a previous run added are gone.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / "kyv-remote-bench", ignored);
        benchhome::IsolateHome("kyv-remote-bench");
        const auto pipes = std::filesystem::temp_directory_path() / "kyv-remote-bench" / "pipes";
        setenv("KYV_PIPE_DIR", pipes.c_str(), 1);
        module = std::make_unique<kyvhost::PluginModule>(KYV_BUNDLE);
        instance = std::make_unique<kyvhost::PluginInstance>(*module, "Standalone Vorlake");
        void* object = nullptr;
        instance->controller()->queryInterface(standalone::IStandaloneHostLink::iid.toTUID(), &object);
        link = static_cast<standalone::IStandaloneHostLink*>(object);
        link->setHostListener(&listener);
        link->onHostMessage(standalone::kNewRemote, nullptr, 0);
        instance->runLoop().settle(200);
        client = std::make_unique<Vorlake::IPC::IPCClient>("bench", nullptr);
    }
    ~Console()
    {
        client.reset();
        link->setHostListener(nullptr);
        link->release();
    }
    // One line: false when it was not answered.
    bool RoundTrip(const std::string& inLine, std::string& outReply)
    {
        auto exchange = std::async(std::launch::async, [this, &inLine, &outReply] {
            if (!(client->SendRequest(inLine, true) == Vorlake::IPC::Success))
                return false;
            return client->WaitReply(outReply) == Vorlake::IPC::Success;
        });
        while (exchange.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            instance->runLoop().idle(1);
        return exchange.get();
    }

    SilentListener listener;
    std::unique_ptr<kyvhost::PluginModule> module;
    std::unique_ptr<kyvhost::PluginInstance> instance;
    standalone::IStandaloneHostLink* link = nullptr;
    std::unique_ptr<Vorlake::IPC::IPCClient> client;
};

Console& TheConsole()
{
    static Console console;
    return console;
}

// Sends the lines in turn, one round trip per iteration.
void RoundTrips(benchmark::State& state, const std::vector<std::string>& inLines)
{
    Console& console = TheConsole();
    std::string reply;
    std::size_t next = 0;
    for (auto _ : state)
    {
        if (!console.RoundTrip(inLines[next], reply))
        {
            state.SkipWithError("the console did not answer");
            break;
        }
        next = (next + 1) % inLines.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

void BM_HelpRoundTrip(benchmark::State& state)
{
    RoundTrips(state, {"help"});
}
BENCHMARK(BM_HelpRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// A parameter change by name: resolved, checked, set through the controller's edit path.
void BM_SetRoundTrip(benchmark::State& state)
{
    RoundTrips(state, {"set Feedback 6", "set Feedback 1"});
}
BENCHMARK(BM_SetRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The listing of every preset of the browser's rows (the factory bank here).
void BM_ListRoundTrip(benchmark::State& state)
{
    RoundTrips(state, {"list"});
}
BENCHMARK(BM_ListRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The rows of the console's database: the factory bank's, then bench rows
// copied from its first one up to 10,000 presets in all (rows only: listing
// reads the database, not the files).
bool FillDatabase(Console& ioConsole, std::size_t inPresets)
{
    std::string reply;
    // The first start's population ends before rows are added beside it.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (!ioConsole.RoundTrip("export Factory bench/factory.zip", reply))
            return false;
        if (reply == "Export ok !")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto path =
        std::filesystem::temp_directory_path() / "kyv-remote-bench" / "programdata" / "Vorlake" / "Presets" / "db.db3";
    Vorlake::JuceVorlakeLib::Database database(path.string());
    const int present = database.executeInt("SELECT COUNT(*) FROM Preset_Id");
    if (present <= 0)
        return false;
    const int missing = static_cast<int>(inPresets) - present;
    if (missing <= 0)
        return true;
    const int code = database.execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, sound_designer, pack, file_path, "
        "time_last_save, instrument_variation_key_id) SELECT 'Bench ' || n.i, p.type_v2, p.subtype_v2, "
        "p.instrument_key, p.sound_designer, p.pack, p.file_path || '.bench' || n.i, p.time_last_save, "
        "p.instrument_variation_key_id FROM n, (SELECT * FROM Preset_Id ORDER BY key_id LIMIT 1) p",
        {missing});
    return code == 0 && database.executeInt("SELECT COUNT(*) FROM Preset_Id") == static_cast<int>(inPresets);
}

// The listing over a database of 10,000 presets (target: under 500 ms). Runs
// last: the rows it adds stay for the rest of the process.
void BM_ListTenThousandRoundTrip(benchmark::State& state)
{
    Console& console = TheConsole();
    if (!FillDatabase(console, 10000))
    {
        state.SkipWithError("the database could not be filled");
        return;
    }
    RoundTrips(state, {"list"});
}
BENCHMARK(BM_ListTenThousandRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
