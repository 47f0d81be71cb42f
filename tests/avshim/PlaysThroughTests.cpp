// The shell hosting a plug-in module found where it looks: the product bundle
// (its parameters, its sound) and the recording test plug-in (exactly what a
// process call receives from AAX MIDI packets and host edits).
#include "ProbeSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using avshimtest::CommandRun;
using avshimtest::Lines;
using avshimtest::ProbeFolder;
using avshimtest::Quoted;

namespace
{
bool Has(const std::string& inText, const std::string& inPart)
{
    return inText.find(inPart) != std::string::npos;
}

// The lines of the recording plug-in's log, without those of its run loop.
std::vector<std::string> Recorded(const ProbeFolder& inFolder)
{
    std::vector<std::string> lines = Lines(avshimtest::ReadText(inFolder.Root() / "recording.log"));
    // The plug-in's life cycle, not what it was given.
    std::erase_if(lines,
                  [](const std::string& inLine) { return inLine.rfind("run loop", 0) == 0 || inLine == "terminate"; });
    return lines;
}

// Renders the recording plug-in with the given options; its log is read after.
CommandRun RenderRecording(const ProbeFolder& inFolder, const std::string& inOptions)
{
    return inFolder.Probe("render --out " + Quoted((inFolder.Root() / "out.wav").string()) + " " + inOptions,
                          "KYV_RECORDING_LOG=" + Quoted((inFolder.Root() / "recording.log").string()));
}

// The lines of the first process call.
std::vector<std::string> FirstBlock(const std::vector<std::string>& inLines)
{
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : inLines)
    {
        if (line.rfind("process ", 0) == 0)
        {
            if (inside)
                break;
            inside = true;
            continue;
        }
        if (inside)
            block.push_back(line);
    }
    return block;
}
} // namespace

TEST(AvshimPlays, TheProductBundleIsFoundCheckedAndPublished)
{
    ProbeFolder folder("product_params");
    folder.InstallBundle(KYV_BUNDLE);
    folder.ShellLogging("fakehost notice\nbundle warning\nprocess warning\ndescription error\n");
    const CommandRun run = folder.Probe("params");
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    const std::string& out = run.mOutput;
    EXPECT_TRUE(
        Has(out, "VST file not found on " + (folder.Root() / "programfiles").string() + "/VstPlugins/KYV V.vst3"))
        << out.substr(0, 4000);
    EXPECT_TRUE(Has(out, "## AAX Unique ID       : 1266251313"));
    EXPECT_TRUE(Has(out, "## Vendor   : Vorlake"));
    EXPECT_TRUE(Has(out, "## Unique ID: 0"));

    // The AAX list: the master bypass, then what kyv-host lists less the
    // read-only parameters and those flagged 0x400, under their own ids.
    const CommandRun host = folder.Run(Quoted(KYV_HOST) + " params " + Quoted(KYV_BUNDLE));
    ASSERT_EQ(host.mStatus, 0) << host.mOutput;
    std::vector<std::string> expected = {"\"MasterBypassID\" \"Master Bypass\""};
    for (const std::string& line : Lines(host.mOutput))
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() != 6)
            continue;
        bool skipped = false;
        std::size_t flagStart = 0;
        const std::string& flags = fields[5];
        for (std::size_t bar; flagStart <= flags.size(); flagStart = bar + 1)
        {
            bar = flags.find('|', flagStart);
            if (bar == std::string::npos)
                bar = flags.size();
            const std::string flag = flags.substr(flagStart, bar - flagStart);
            skipped = skipped || flag == "read-only" ||
                      (flag.rfind("0x", 0) == 0 && (std::strtoul(flag.c_str(), nullptr, 16) & 0x400) != 0);
        }
        if (!skipped)
            expected.push_back("\"" + fields[0] + "\" \"" + fields[1] + "\"");
    }
    std::vector<std::string> published;
    for (const std::string& line : Lines(out))
        if (line.size() > 2 && line.rfind("  ", 0) == 0 && line.find(" value ") != std::string::npos)
        {
            const std::size_t first = line.find('"');
            const std::size_t value = line.find(" value ");
            published.push_back(line.substr(first, value - first));
        }
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(published, expected);
}

TEST(AvshimPlays, AnotherVendorsModuleIsNotUsed)
{
    ProbeFolder folder("other_vendor");
    folder.InstallBundle(RECORDING_BUNDLE);
    folder.ShellLogging("fakehost notice\n");
    const CommandRun run = folder.Probe("params", "KYV_RECORDING_VENDOR=Other");
    ASSERT_TRUE(WIFEXITED(run.mStatus)) << run.mOutput;
    EXPECT_EQ(WEXITSTATUS(run.mStatus), 1) << run.mOutput;
    EXPECT_TRUE(Has(run.mOutput, "WARNING !!! Plugins not enabled, coming from other")) << run.mOutput;
    EXPECT_TRUE(Has(run.mOutput, "parameters: 1\n"));
    EXPECT_TRUE(Has(run.mOutput, ": the shell loaded no plug-in, it has only its own MasterBypassID")) << run.mOutput;
}

TEST(AvshimPlays, WithoutAModuleEveryBlockIsSilent)
{
    ProbeFolder folder("no_module");
    const CommandRun run =
        folder.Probe("render --out " + Quoted((folder.Root() / "a.wav").string()) + " --note 60:0:1:100 --seconds 1");
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    EXPECT_TRUE(Has(run.mOutput, "rms 0.000000, peak 0.000000")) << run.mOutput;
}

// The product's module as an interrupted copy leaves it (whole headers, zeros
// after 4 KB) used to crash the AAX host inside the loader. The shell compares
// it with its bundle's digests first, and a list that cannot vouch for it is
// a refusal too: the shell stays silent and names the file.
TEST(AvshimPlays, AZeroedPluginModuleIsRefusedNamingTheFile)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* mName;
        // The bundle's digest list as the case leaves it, from the build's.
        void (*mList)(const fs::path& inList);
        // What follows "refused module <module>: "; "LIST" stands for the list.
        const char* mReason;
    };
    const Case cases[] = {
        {"its list intact", [](const fs::path&) {}, "its contents are not those the build wrote (LIST)"},
        {"its list missing", [](const fs::path& inList) { fs::remove(inList); },
         "its bundle's digest list LIST is missing"},
        {"its list empty",
         [](const fs::path& inList) {
             fs::remove(inList);
             std::ofstream{inList};
         },
         "its bundle's digest list LIST is empty"},
        {"its list in md5sum's binary form",
         [](const fs::path& inList) {
             std::string list;
             for (const std::string& line : Lines(avshimtest::ReadText(inList)))
                 list += line.substr(0, 32) + " *" + line.substr(34) + "\n";
             fs::remove(inList);
             std::ofstream(inList) << list;
         },
         "its contents are not those the build wrote (LIST)"},
    };
    const fs::path built = fs::path(KYV_BUNDLE) / "Contents" / "x86_64-linux" / "KYV V.so";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        ProbeFolder folder(std::string("zeroed_module_") + std::to_string(&test - cases));
        const fs::path bundle = folder.Root() / "bundle" / "KYV V.vst3";
        const fs::path module = bundle / "Contents" / "x86_64-linux" / "KYV V.so";
        const fs::path list = bundle / "Contents" / "Resources" / "modules.md5";
        fs::create_directories(module.parent_path());
        fs::create_directories(list.parent_path());
        fs::copy_file(fs::path(KYV_BUNDLE) / "Contents" / "Resources" / "modules.md5", list);
        {
            std::ifstream in(built, std::ios::binary);
            std::string head(4096, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            std::ofstream(module, std::ios::binary) << head;
        }
        fs::resize_file(module, fs::file_size(built));
        test.mList(list);
        folder.InstallBundle(bundle);
        folder.ShellLogging("process error\n");
        const CommandRun run = folder.Probe("render --out " + Quoted((folder.Root() / "a.wav").string()) +
                                            " --note 60:0:1:100 --seconds 1");
        ASSERT_TRUE(WIFEXITED(run.mStatus)) << "the AAX host crashed\n" << run.mOutput;
        EXPECT_EQ(WEXITSTATUS(run.mStatus), 0) << run.mOutput;
        EXPECT_TRUE(Has(run.mOutput, "rms 0.000000, peak 0.000000")) << run.mOutput;
        std::string reason = test.mReason;
        // The list of the bundle the module truly lies in, links resolved.
        reason.replace(reason.find("LIST"), 4, (fs::canonical(list.parent_path()) / list.filename()).string());
        // The file the shell refused, as it found it (through the bundle's
        // link in "Common Files"), and why.
        const std::string installed =
            (folder.Root() / "programfiles" / "Common Files" / "KYV V.vst3" / "Contents" / "x86_64-linux" / "KYV V.so")
                .string();
        EXPECT_TRUE(Has(run.mOutput,
                        "KYV V: The plug-in module could not be loaded: refused module " + installed + ": " + reason))
            << run.mOutput;
    }
}

// A "KYV V.so" of the VST kind that an interrupted copy or a full disk left
// (cut short, empty, all zeros) said nothing outside the shell's own log,
// which only a log.conf makes: the instance played silence without a sign.
// Without any log.conf the console names the file and what is wrong.
TEST(AvshimPlays, ADamagedVst2ModuleIsNamedOnTheConsoleWithoutALogConf)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* mName;
        // The module's bytes, from the built one's.
        std::string (*mBytes)(const std::string& inBuilt);
        const char* mReason;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& inBuilt) { return inBuilt.substr(0, inBuilt.size() / 2); }, "cut short: "},
        {"empty", [](const std::string&) { return std::string(); }, "not an ELF module"},
        {"all zeros", [](const std::string& inBuilt) { return std::string(inBuilt.size(), '\0'); },
         "not an ELF module"},
    };
    const std::string built = avshimtest::ReadText(fs::path(KYV_BUNDLE) / "Contents" / "x86_64-linux" / "KYV V.so");
    ASSERT_GT(built.size(), 4096u);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        ProbeFolder folder(std::string("damaged_vst2_") + std::to_string(&test - cases));
        folder.InstallVst2(KYV_BUNDLE);
        const fs::path module = folder.Root() / "programfiles" / "Common Files" / "KYV V.so";
        fs::remove(module);
        std::ofstream(module, std::ios::binary) << test.mBytes(built);
        const CommandRun run = folder.ProbeModule(
            AVSHIM_VST2_MODULE, "render --out " + Quoted((folder.Root() / "a.wav").string()) + " --seconds 0.5");
        ASSERT_TRUE(WIFEXITED(run.mStatus)) << "the AAX host crashed\n" << run.mOutput;
        EXPECT_EQ(WEXITSTATUS(run.mStatus), 0) << run.mOutput;
        EXPECT_TRUE(Has(run.mOutput, "KYV V: The plug-in module could not be loaded: refused module " +
                                         module.string() + ": " + test.mReason))
            << run.mOutput;
        EXPECT_TRUE(Has(run.mOutput, " - the AAX plug-in stays silent\n")) << run.mOutput;
    }
}

TEST(AvshimPlays, TheProductSoundsAsInOurVst3HostWhateverTheBlockSize)
{
    ProbeFolder folder("product_render");
    folder.InstallBundle(KYV_BUNDLE);
    const std::string notes = " --rate 48000 --note 60:0:1:100 --seconds 2";
    const auto shell = folder.Root() / "shell.wav";
    const auto large = folder.Root() / "large.wav";
    const auto host = folder.Root() / "host.wav";
    ASSERT_EQ(folder.Probe("render --out " + Quoted(shell.string()) + notes).mStatus, 0);
    ASSERT_EQ(folder.Probe("render --out " + Quoted(large.string()) + notes + " --block 1024").mStatus, 0);
    ASSERT_EQ(folder.Run(Quoted(KYV_HOST) + " render " + Quoted(KYV_BUNDLE) + " --out " + Quoted(host.string()) + notes)
                  .mStatus,
              0);
    const double rms = avshimtest::WavRms(shell);
    const double reference = avshimtest::WavRms(host);
    EXPECT_GT(rms, 0.001);
    EXPECT_NEAR(rms, reference, reference * 0.01);
    EXPECT_EQ(avshimtest::ReadText(shell), avshimtest::ReadText(large));
}

TEST(AvshimPlays, MidiPacketsReachThePluginAsEventsAndMappedChanges)
{
    struct Case
    {
        std::string mPackets;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {"--packet 12:B00764", {"change 5 0.787401575 @12"}},
        {"--packet 20:903C00", {"noteon 0 60 0 @20 flags 0"}},
        {"--packet 7:803C40", {"noteoff 0 60 0.503937006 @7"}},
        {"--packet 30:E00040", {"change 6 0.500030519 @30"}},
        {"--packet 30:E07F7F", {"change 6 1 @30"}},
        {"--packet 3:D040", {"change 7 0.503937008 @3"}},
        // Data bytes are MIDI's seven bits.
        {"--packet 12:B087E4", {"change 5 0.787401575 @12"}},
        // Program 5 against 4 steps is dropped; program 4 is the last step.
        {"--packet 0:C005", {}},
        {"--packet 44:C004", {"change 9 1 @44"}},
        // An unmapped controller and a system message change nothing.
        {"--packet 0:B01040 --packet 0:F8", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPackets);
        ProbeFolder folder("midi");
        folder.InstallBundle(RECORDING_BUNDLE);
        const CommandRun run = RenderRecording(folder, "--seconds 0.01 " + c.mPackets);
        ASSERT_EQ(run.mStatus, 0) << run.mOutput;
        EXPECT_EQ(FirstBlock(Recorded(folder)), c.mExpected);
    }
}

TEST(AvshimPlays, ThePluginRunsOnTheHostsRunLoop)
{
    ProbeFolder folder("runloop");
    folder.InstallBundle(RECORDING_BUNDLE);
    ASSERT_EQ(RenderRecording(folder, "--seconds 0.1").mStatus, 0);
    const std::string log = avshimtest::ReadText(folder.Root() / "recording.log");
    EXPECT_NE(log.find("run loop\n"), std::string::npos) << log;
    EXPECT_NE(log.find("run loop tick\n"), std::string::npos) << log;
}

TEST(AvshimPlays, LongBlocksAreSlicedWithTheirEventsMovedIn)
{
    ProbeFolder folder("slices");
    folder.InstallBundle(RECORDING_BUNDLE);
    ASSERT_EQ(RenderRecording(folder, "--seconds 0.0125 --block 600 --packet 300:903C64 --packet 599:B00740").mStatus,
              0);
    // The controller's value also reaches the edit controller, at the editor's timer.
    EXPECT_EQ(Recorded(folder),
              (std::vector<std::string>{"process 256", "process 256", "noteon 0 60 0.787401557 @44 flags 0",
                                        "process 88", "change 5 0.503937008 @87", "setParamNormalized 5 0.503937008"}));
}

TEST(AvshimPlays, ManyControllerValuesReachTheEditControllerOnceWithTheLastThatFits)
{
    ProbeFolder folder("ring");
    folder.InstallBundle(RECORDING_BUNDLE);
    // 200 values of CC 7 in one block before the editor's timer runs: 128 fit
    // in the ring; the 128th has the value 127.
    std::string packets;
    for (int i = 0; i < 200; ++i)
    {
        char packet[32];
        std::snprintf(packet, sizeof packet, " --packet %d:B007%02X", i, i % 128);
        packets += packet;
    }
    ASSERT_EQ(RenderRecording(folder, "--seconds 0.01" + packets).mStatus, 0);
    std::vector<std::string> controller;
    for (const std::string& line : Recorded(folder))
        if (line.rfind("setParamNormalized", 0) == 0)
            controller.push_back(line);
    EXPECT_EQ(controller, (std::vector<std::string>{"setParamNormalized 5 1"}));
}

TEST(AvshimPlays, AStormOfEditsIsBoundedByTheQueue)
{
    ProbeFolder folder("edits");
    folder.InstallBundle(RECORDING_BUNDLE);
    // A host change of parameter 8 makes the plug-in report 1000 edits of its 10 parameters.
    ASSERT_EQ(RenderRecording(folder, "--seconds 0.01 --param 8=1").mStatus, 0);
    const std::vector<std::string> block = FirstBlock(Recorded(folder));
    const auto changes = std::count_if(block.begin(), block.end(),
                                       [](const std::string& inLine) { return inLine.rfind("change ", 0) == 0; });
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 19);
}

TEST(AvshimPlays, UnderTheMasterBypassTheInputGoesStraightThrough)
{
    ProbeFolder folder("bypass");
    folder.InstallBundle(RECORDING_BUNDLE);
    // An input: the shell's own render of a note through the recording plug-in is silence,
    // so a ramp is written by the probe's reader format (32-bit float WAV).
    const auto input = folder.Root() / "in.wav";
    {
        std::ofstream file(input, std::ios::binary);
        const std::uint32_t frames = 480, channels = 2, bytes = frames * channels * 4;
        auto put = [&](std::uint32_t inValue, int inBytes) {
            for (int i = 0; i < inBytes; ++i)
                file.put(static_cast<char>((inValue >> (8 * i)) & 0xFF));
        };
        file.write("RIFF", 4);
        put(36 + bytes, 4);
        file.write("WAVEfmt ", 8);
        put(16, 4);
        put(3, 2);
        put(channels, 2);
        put(48000, 4);
        put(48000 * channels * 4, 4);
        put(channels * 4, 2);
        put(32, 2);
        file.write("data", 4);
        put(bytes, 4);
        for (std::uint32_t f = 0; f < frames; ++f)
            for (std::uint32_t c = 0; c < channels; ++c)
            {
                const float sample = (c == 0 ? 1.0f : -0.5f) * static_cast<float>(f) / frames;
                file.write(reinterpret_cast<const char*>(&sample), 4);
            }
    }
    const auto out = folder.Root() / "out.wav";
    ASSERT_EQ(folder
                  .Probe("render --out " + Quoted(out.string()) + " --in " + Quoted(input.string()) +
                         " --seconds 0.01 --bypass")
                  .mStatus,
              0);
    EXPECT_EQ(avshimtest::ReadText(out), avshimtest::ReadText(input));
}

TEST(AvshimPlays, TheProductsStateTravelsInItsOwnChunk)
{
    ProbeFolder folder("product_chunk");
    folder.InstallBundle(KYV_BUNDLE);
    const std::string file = (folder.Root() / "a.chunk").string();
    const CommandRun save = folder.Probe("chunk --param 12=0.25 --save " + Quoted(file));
    ASSERT_EQ(save.mStatus, 0) << save.mOutput;
    const CommandRun load = folder.Probe("chunk --load " + Quoted(file) + " --read 12");
    ASSERT_EQ(load.mStatus, 0) << load.mOutput;
    EXPECT_TRUE(Has(load.mOutput, "set chunk 'elck'") && Has(load.mOutput, "set chunk 'Kyv1'")) << load.mOutput;
    EXPECT_TRUE(Has(load.mOutput, "read \"12\": result 0, value 0.25\n")) << load.mOutput;

    // 'Kyv1': size N + 60, then N and the N bytes of the plug-in's state, as
    // kyv-host saves it.
    const std::string fresh = (folder.Root() / "b.chunk").string();
    ASSERT_EQ(folder.Probe("chunk --save " + Quoted(fresh)).mStatus, 0);
    const CommandRun state =
        folder.Run(Quoted(KYV_HOST) + " state " + Quoted(KYV_BUNDLE) + " --out " + Quoted("state.bin"));
    ASSERT_EQ(state.mStatus, 0) << state.mOutput;
    const std::size_t n = std::filesystem::file_size(folder.Root() / "state.bin");
    const std::string bytes = avshimtest::ReadText(fresh);
    std::size_t at = 0;
    bool found = false;
    while (at + 60 <= bytes.size())
    {
        std::int32_t size = 0;
        std::uint32_t length = 0;
        std::memcpy(&size, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 56, 4);
        if (bytes.compare(at + 20, 4, "1vyK") == 0)
        {
            found = true;
            EXPECT_EQ(static_cast<std::size_t>(size), n + 60);
            EXPECT_EQ(length, n);
        }
        ASSERT_GE(size, 56);
        at += static_cast<std::size_t>(size);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(at, bytes.size());
}

TEST(AvshimPlays, AStateChunkThatDeclaresAMillionBytesOverAHundredIsRefused)
{
    ProbeFolder folder("product_crafted_chunk");
    folder.InstallBundle(KYV_BUNDLE);
    // 'Kyv1' of size 160: the length 1000000, then 100 bytes.
    std::string record(160, '\0');
    const std::int32_t size = 160;
    const std::uint32_t length = 1000000;
    std::memcpy(record.data(), &size, 4);
    std::memcpy(record.data() + 20, "1vyK", 4);
    std::memcpy(record.data() + 56, &length, 4);
    const std::filesystem::path file = folder.Root() / "crafted.chunk";
    std::ofstream(file, std::ios::binary) << record;
    const CommandRun before = folder.Probe("chunk --save " + Quoted((folder.Root() / "before.chunk").string()));
    ASSERT_EQ(before.mStatus, 0) << before.mOutput;
    const CommandRun load = folder.Probe("chunk --load " + Quoted(file.string()) + " --read 12");
    ASSERT_EQ(load.mStatus, 0) << load.mOutput;
    EXPECT_TRUE(Has(load.mOutput, "set chunk 'Kyv1' size 160: result -20008")) << load.mOutput;
    // The instance keeps the state it had: its parameter reads as a fresh one's.
    EXPECT_TRUE(Has(load.mOutput, "read \"12\": result 0, value ")) << load.mOutput;
    const CommandRun fresh =
        folder.Probe("chunk --save " + Quoted((folder.Root() / "fresh.chunk").string()) + " --read 12");
    const std::string read = load.mOutput.substr(load.mOutput.find("read \"12\""));
    EXPECT_TRUE(Has(fresh.mOutput, read.substr(0, read.find('\n')))) << fresh.mOutput;
}

TEST(AvshimPlays, ADamagedChunkFileIsNamedAndNothingIsApplied)
{
    ProbeFolder folder("bad_chunk_file");
    folder.InstallBundle(KYV_BUNDLE);
    const std::filesystem::path file = folder.Root() / "cut.chunk";
    std::ofstream(file, std::ios::binary) << std::string("\x40\x00\x00\x00", 4) << std::string(20, '\0');
    const CommandRun load = folder.Probe("chunk --load " + Quoted(file.string()));
    EXPECT_NE(load.mStatus, 0);
    EXPECT_TRUE(Has(load.mOutput, file.string() + ": a chunk header at byte 0 is cut short")) << load.mOutput;
    EXPECT_FALSE(Has(load.mOutput, "set chunk"));
}

TEST(AvshimPlays, TheVstKindPlaysTheProductThroughItsVst2Entry)
{
    ProbeFolder folder("vst2_render");
    folder.InstallVst2(KYV_BUNDLE);
    folder.ShellLogging("fakehost notice\nbundle notice\n");
    // The "vst" build's resource folder is named after its module.
    std::filesystem::copy(folder.Root() / "programdata" / "Vorlake" / "avshim",
                          folder.Root() / "programdata" / "Vorlake" / "avshim_vst2");
    const std::string wav = (folder.Root() / "b.wav").string();
    const CommandRun run =
        folder.ProbeModule(AVSHIM_VST2_MODULE, "render --note 60:0:1:100 --seconds 2 --out " + Quoted(wav));
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    EXPECT_TRUE(Has(run.mOutput, "## File extension      : so")) << run.mOutput.substr(0, 3000);
    EXPECT_TRUE(Has(run.mOutput, "Audio Effect ok"));
    EXPECT_TRUE(Has(run.mOutput, "## Vendor   : Vorlake"));
    EXPECT_GT(avshimtest::WavRms(wav), 0.001);
}
