// The diagnostics commands: log levels and the macro mapping trees in process,
// the performance recorder of the real bundle through kyv-host.
#include "ConsoleTestSupport.h"
#include "HostTestSupport.h"
#include "IpcTestSupport.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using Vorlake::WrapperLib::MappingTreeSource;

namespace
{

// Parameters by id: a name and the targets of each.
MappingTreeSource TreeOf(const std::map<std::int32_t, std::pair<std::string, std::vector<std::int32_t>>>& inParams)
{
    MappingTreeSource source;
    source.mName = [inParams](std::int32_t inId) {
        const auto found = inParams.find(inId);
        return found != inParams.end() ? found->second.first : std::to_string(inId);
    };
    source.mValue = [](std::int32_t inId) { return inId == 1 ? 0.5f : 0.25f; };
    source.mTarget = [inParams](std::int32_t inId, std::int32_t& outTarget, std::size_t inIndex) {
        const auto found = inParams.find(inId);
        if (found == inParams.end() || inIndex >= found->second.second.size())
            return false;
        outTarget = found->second.second[inIndex];
        return true;
    };
    return source;
}

std::string Tree(const MappingTreeSource& inSource, std::int32_t inId, int inDepth)
{
    std::string out;
    Vorlake::WrapperLib::PrintMappingTree(inSource, inId, inDepth, "", out);
    return out;
}

} // namespace

TEST(ConsoleDiagnostics, MappingTreesWithTheirPrefixes)
{
    const MappingTreeSource source = TreeOf({{1, {"__Macro1", {2, 3}}},
                                             {2, {"_Slot1___Macro1", {4}}},
                                             {3, {"_Slot2___Macro1", {5}}},
                                             {4, {"_Slot1_Cutoff", {}}},
                                             {5, {"_Slot2_Brightness", {}}}});
    EXPECT_EQ(Tree(source, 1, 1), "__Macro1 (0.500000n)\n"
                                  "  |-> _Slot1___Macro1 (0.250000n)\n"
                                  "  |-> _Slot2___Macro1 (0.250000n)\n");
    EXPECT_EQ(Tree(source, 1, 2), "__Macro1 (0.500000n)\n"
                                  "  |-> _Slot1___Macro1 (0.250000n)\n"
                                  "  |     |-> _Slot1_Cutoff (0.250000n)\n"
                                  "  |-> _Slot2___Macro1 (0.250000n)\n"
                                  "        |-> _Slot2_Brightness (0.250000n)\n");
    EXPECT_EQ(Tree(source, 1, 3).find("_Slot1_Cutoff (0.250000n) -> empty\n") != std::string::npos, true);
    EXPECT_EQ(Tree(source, 4, 1), "_Slot1_Cutoff (0.250000n) -> empty\n");
    EXPECT_EQ(Tree(source, 1, 0), "__Macro1 (0.500000n)\n");
}

TEST(ConsoleDiagnostics, CyclicAndDeepMappingsEnd)
{
    // 1 -> 2 -> 1: the second visit of 1 is printed without its targets.
    const MappingTreeSource cycle = TreeOf({{1, {"A", {2}}}, {2, {"B", {1}}}});
    EXPECT_EQ(Tree(cycle, 1, 2147483647), "A (0.500000n)\n"
                                          "  |-> B (0.250000n)\n"
                                          "        |-> A (0.500000n)\n");
    // A chain of 100 parameters, each mapped twice onto the next: the depth
    // stops at 32 levels whatever was asked (2^100 lines otherwise).
    std::map<std::int32_t, std::pair<std::string, std::vector<std::int32_t>>> wide;
    for (std::int32_t id = 1; id <= 100; ++id)
        wide[id] = {"P" + std::to_string(id), {id + 1000, id + 1}};
    const std::string deep = Tree(TreeOf(wide), 1, 2147483647);
    EXPECT_EQ(std::count(deep.begin(), deep.end(), '\n'), 1 + 2 * 32);
    EXPECT_NE(deep.find("P33 (0.250000n)\n"), std::string::npos);
    EXPECT_EQ(deep.find("P34"), std::string::npos);
}

TEST(ConsoleDiagnostics, LogLevels)
{
    ipctest::PipeFolder pipes;
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    CLog* log = CLog::GetInstance();
    testing::internal::CaptureStdout();
    EXPECT_EQ(console->ExecuteLine("logs gui debug"), "[LOG] Category gui updated to debug\n");
    EXPECT_EQ(log->GetCategoryLevel("gui"), kLogDebug);
    EXPECT_EQ(console->ExecuteLine("logs gui chatty"), "[LOG] Category gui updated to chatty\n");
    EXPECT_EQ(log->GetCategoryLevel("gui"), kLogError);
    EXPECT_EQ(console->ExecuteLine("logs brandnew info"), "[LOG] Category brandnew updated to info\n");
    EXPECT_EQ(log->GetCategoryLevel("brandnew"), kLogInfo);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[LOG] Setting category gui to level debug\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Log level chatty not existing.\n[LOG] Setting category gui to level error\n"),
              std::string::npos)
        << printed;
    for (const char* line : {"logs", "logs gui", "logs gui debug extra"})
        EXPECT_EQ(console->ExecuteLine(line), "Error: incorrect number of arguments in command 'logs'\n") << line;
}

// A link planted at the fixed name a report's temporary file once had, beside
// the report in the user's log folder: the report is written and the file the
// link leads to (a decoy in the test's folder) keeps its bytes.
TEST(ConsoleDiagnostics, APerformanceDumpNeverWritesThroughAPlantedLink)
{
    ipctest::PipeFolder pipes;
    const fs::path folder = hosttest::tempDir();
    const fs::path desktop = folder / "Desktop";
    fs::create_directories(desktop);
    const fs::path decoy = folder / "decoy.txt";
    std::ofstream(decoy) << "decoy";
    fs::create_symlink(decoy, desktop / "q.json.tmp");
    const auto result = hosttest::runHost({"standalone", KYV_BUNDLE, "--send", "2", "--console", "perf dump q.json"},
                                          remotetest::HostEnvironment({"KYV_DESKTOP_DIR=" + desktop.string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Dumped performance statistics to file 'q.json'.\n"), std::string::npos) << result.out;
    std::ifstream in(decoy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "decoy");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(desktop / "q.json")));
}

// perf through the bundle: a recording of one second of blocks, dumped into
// the user's log folder (the desktop folder while no log file is open, made
// when the account has none yet).
TEST(ConsoleDiagnostics, PerformanceRecordingOfTheBundle)
{
    ipctest::PipeFolder pipes;
    const fs::path desktop = fs::path(hosttest::tempDir()) / "Desktop";
    const fs::path outside = hosttest::tempDir();
    const auto result = hosttest::runHost({"standalone", KYV_BUNDLE,
                                           "--send",     "2",
                                           "--console",  "perf start a",
                                           "--play",     "1",
                                           "--console",  "perf stop",
                                           "--console",  "perf dump p.json",
                                           "--console",  "perf get_named_dp_value Nope",
                                           "--console",  "perf get_named_dp_value \"Audio Engine Creation\"",
                                           "--console",  "perf dump ../x.json",
                                           "--console",  "perf dump " + (outside / "y.json").string(),
                                           "--console",  "perf",
                                           "--console",  "perf what",
                                           "--console",  "show_macro Macro1",
                                           "--console",  "show_macro Nothing",
                                           "--console",  "show_macro _Slot0_Macro1",
                                           "--console",  "show_macro _Slot3_X",
                                           "--console",  "show_macro M x",
                                           "--console",  "click MacrosTab",
                                           "--console",  "signal a b",
                                           "--console",  "debug_repaint 1"},
                                          remotetest::HostEnvironment({"KYV_DESKTOP_DIR=" + desktop.string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string expected = "Started recording performance statistics.\n"
                                 "Played 48128 frames\n"
                                 "Stopped recording performance statistics.\n"
                                 "Dumped performance statistics to file 'p.json'.\n"
                                 "null\n";
    EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
    const std::string refused = "Error: cannot write ../x.json\n"
                                "Error: cannot write " +
                                (outside / "y.json").string() +
                                "\n"
                                "Error: incorrect number of arguements in command 'perf'\n"
                                "Error: unknown perf command 'what'\n";
    EXPECT_NE(result.out.find(refused), std::string::npos) << result.out;
    // A data point the controller set: its value, not "null".
    const auto creation = result.out.find("null\n") + 5;
    const std::string value = result.out.substr(creation, result.out.find('\n', creation) - creation);
    EXPECT_NE(value, "null") << result.out;
    EXPECT_NO_THROW(std::stod(value)) << value;
    EXPECT_FALSE(fs::exists(desktop.parent_path() / "x.json"));
    EXPECT_FALSE(fs::exists(outside / "y.json"));

    // The product's first macro drives the modulator's level by default, and
    // only that.
    EXPECT_NE(result.out.find("Error: unknown perf command 'what'\nMacro1 ("), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("  |-> Op 1 Output Level ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("n)\n  |-> Op 2 Output Level ("), std::string::npos) << result.out;
    // A "_Slot0_" name is no slot's name: looked up as it stands, it names no
    // parameter of this instrument.
    EXPECT_NE(result.out.find("n)\nNothing [param not found]\n_Slot0_Macro1 [param not found]\n\n"
                              "Error: bad 'depth' argument in command 'show_macro'. Integer expected.\n"),
              std::string::npos)
        << result.out;

    // Without an editor the UI commands have nothing to act on.
    EXPECT_NE(result.out.find("Integer expected.\nError: UIBuilder not ready yet\n"
                              "Error: BaseController or UIBuilder not ready yet\n\n"),
              std::string::npos)
        << result.out;

    // What a developer reads with jq.
    const fs::path report = desktop / "p.json";
    ASSERT_TRUE(fs::exists(report));
    const auto jq = [&](const std::string& inFilter) {
        const auto run = hosttest::runProgram("/usr/bin/jq", {"-r", inFilter, report.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run.out;
    };
    EXPECT_EQ(jq(".testSuites[0].tests[0].name"), "a\n");
    EXPECT_EQ(jq(".testSuites[0].tests[0].dataPoints[] | select(.name == \"AudioProcessing:total time\") | .unit"),
              "ms\n");
    // 48128 frames: 94 blocks of 512.
    EXPECT_EQ(jq(".testSuites[0].tests[0].dataPoints[] | select(.name == \"AudioProcessing:total time\") | "
                 ".values | length"),
              "94\n");
    EXPECT_EQ(jq(".testSuites[0].tests[0].dataPoints[] | select(.name == \"AudioProcessing:NumSamples\") | "
                 ".values | tostring"),
              "[512]\n");
    EXPECT_EQ(jq("[.testSuites[0].tests[0].dataPoints[] | select(.name == \"Audio Engine Creation\")] | "
                 "length"),
              "1\n");
}

// A plain dump name, and the default one, land in the dump folder the
// developer knows, never in the host's working folder; and a part's macro,
// named with its slot, prints its tree as the main slot's does.
TEST(ConsoleDiagnostics, PlainDumpNamesLandInTheDumpFolderAndSlotNamesPrintTheirTrees)
{
    ipctest::PipeFolder pipes;
    const fs::path folder = hosttest::tempDir();
    const fs::path desktop = folder / "Desktop";
    const fs::path working = folder / "working";
    fs::create_directories(working);
    const fs::path data = folder / "programdata";
    const auto result = hosttest::runProgram(
        "/usr/bin/env",
        {"-C", working.string(), KYV_HOST_EXE, "standalone", KYV_BUNDLE, "--send", "2", "--console", "perf start a",
         "--console", "perf stop", "--console", "perf dump", "--console", "perf dump plain.json", "--console",
         "load1 Default Factory", "--console", "show_macro _Slot1_Macro1"},
        remotetest::HostEnvironment({"KYV_DESKTOP_DIR=" + desktop.string(), "KYV_PROGRAMDATA_DIR=" + data.string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Dumped performance statistics to file 'perflog.json'.\n"
                              "Dumped performance statistics to file 'plain.json'.\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(fs::is_regular_file(desktop / "perflog.json"));
    EXPECT_TRUE(fs::is_regular_file(desktop / "plain.json"));
    EXPECT_TRUE(fs::is_empty(working));
    // The part's first macro drives its modulator's level, as the main slot's.
    EXPECT_NE(result.out.find("\n_Slot1_Macro1 ("), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("n)\n  |-> _Slot1_Op 2 Output Level ("), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("[param not found]"), std::string::npos) << result.out;
}

// The processor meter's reading ("CPU", the share of each block's time the
// plug-in took) through the bundle: a light load after two seconds of blocks
// with nothing playing, more once six notes sound. Each side is read three
// times a second apart and its lowest reading counts: a busy machine only
// ever adds to a reading, now and then to one side alone.
TEST(ConsoleDiagnostics, TheProcessorMeterReadsALightIdleLoadAndMoreWithNotes)
{
    ipctest::PipeFolder pipes;
    std::vector<std::string> arguments{"standalone", KYV_BUNDLE, "--send", "2", "--play", "2"};
    const auto readThrice = [&] {
        for (int i = 0; i < 3; ++i)
            arguments.insert(arguments.end(), {"--console", "get CPU", "--play", "1"});
    };
    readThrice();
    arguments.insert(arguments.end(),
                     {"--console", "note on 0 48 100 55 100 60 100 64 100 67 100 72 100", "--play", "2"});
    readThrice();
    const auto result = hosttest::runHost(arguments, remotetest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<double> loads;
    for (std::size_t at = result.out.find("CPU: "); at != std::string::npos; at = result.out.find("CPU: ", at + 1))
        loads.push_back(std::stod(result.out.substr(at + 5)));
    ASSERT_EQ(loads.size(), 6u) << result.out;
    const double idle = *std::min_element(loads.begin(), loads.begin() + 3);
    const double playing = *std::min_element(loads.begin() + 3, loads.end());
    EXPECT_GT(idle, 0.0) << "the meter is not fed";
    EXPECT_LT(idle, 0.05) << "the idle load reads 5 % or more";
    EXPECT_GT(playing, idle) << "six notes cost no more than silence";
}
