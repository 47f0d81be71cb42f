// The parameter, preset, bank and MIDI commands of the real bundle's console,
// as a user types them through kyv-host: each line's reply (and the MIDI the
// stand-alone host receives) in order, and what the preset commands leave in
// the presets folder and its database.
#include "HostTestSupport.h"
#include "IpcTestSupport.h"
#include "Preset/PresetData.h"
#include "RemoteTestSupport.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>

#include <sys/stat.h>

namespace
{

struct Line
{
    std::string mLine;
    std::string mOutput; // what kyv-host prints for it: host messages, then the reply and a line break
};

// Runs every line in one stand-alone session and compares what follows the
// console's creation with the expected outputs, line by line.
void ExpectSession(const std::vector<Line>& inLines, const std::vector<std::string>& inEnvironment = {},
                   int inSettleMs = 0)
{
    // A socket folder of its own: sessions of tests that run at once do not meet.
    ipctest::PipeFolder pipes;
    std::vector<std::string> args = {"standalone", KYV_BUNDLE, "--send", "2", "--settle", std::to_string(inSettleMs)};
    std::string expected;
    for (const Line& line : inLines)
    {
        args.insert(args.end(), {"--console", line.mLine});
        expected += line.mOutput;
    }
    const auto result = hosttest::runHost(args, remotetest::HostEnvironment(inEnvironment));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string marker = "Sent 2: changed\n";
    const auto start = result.out.find(marker);
    ASSERT_NE(start, std::string::npos) << result.out;
    const std::string got = result.out.substr(start + marker.size());
    // Compared line by line first, for a readable failure.
    std::size_t at = 0;
    for (const Line& line : inLines)
    {
        SCOPED_TRACE(line.mLine);
        EXPECT_EQ(got.substr(at, line.mOutput.size()), line.mOutput);
        at += line.mOutput.size();
    }
    EXPECT_EQ(got, expected);
}

// What the standard library says of a text's extension taken from a full stop it does not have.
std::string SubstrError(const std::string& inText)
{
    try
    {
        return inText.substr(inText.rfind('.'));
    }
    catch (const std::out_of_range& error)
    {
        return error.what();
    }
}

} // namespace

TEST(ConsoleCommands, SetAndGetParameters)
{
    // The body of a message loses one final line feed: a report ending in "\n"
    // is printed with kyv-host's own line break only.
    ExpectSession({
        {"set Feedback 3.5", "\"Feedback\" -> 3.500000 (0.500000n)\n"},
        {"get Feedback", "Feedback: 3.500000(0.500000)\n"},
        {"set Feedback 0.5n", "\"Feedback\" -> 0.500000n\n"},
        {"set Feedback 8",
         "Error: bad mapped value for param Feedback: 8.\nShould be between 0.000000 and 7.000000.\n"},
        {"set Feedback 1.5n Nope 1 Feedback 7",
         "Error: bad normalized value for param Feedback: 1.5n\nError: invalid parameter name: Nope\n"
         "\"Feedback\" -> 7.000000 (1.000000n)\n"},
        {"get Feedback", "Feedback: 7.000000(1.000000)\n"},
        {"set Feedback", "Error: incorrect number of arguments in command 'set'.\n"
                         "usage: set param value [param value ...] :\n"},
        {"set Feedback 1 Feedback", "Error: incorrect number of arguments in command 'set'.\n"
                                    "usage: set param value [param value ...] :\n"},
        {"get", "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :\n"},
        {"set \"LFO 1 Wave\" 2.9", "\"LFO 1 Wave\" -> 2.900000 (0.400000n)\n"},
        {"get \"LFO 1 Wave\"", "LFO 1 Wave: 2.000000(0.400000)\n"},
        {"set \"LFO 1 Wave\" 6", "Error: bad discrete value for param LFO 1 Wave: 6.\nParam has 6 values.\n"},
        {"set \"LFO 1 Wave\" -0.5", "\"LFO 1 Wave\" -> -0.500000 (0.000000n)\n"},
        // Numbers that are not finite, or too large for an index, change nothing.
        {"set \"LFO 1 Wave\" 1e30", "Error: bad discrete value for param LFO 1 Wave: 1e30.\nParam has 6 values.\n"},
        {"set \"LFO 1 Wave\" -inf", "Error: incorrect value for param LFO 1 Wave: -inf\n"},
        {"set Feedback nan", "Error: incorrect value for param Feedback: nan\n"},
        {"set Feedback abc", "Error: incorrect value for param Feedback: abc\n"},
        {"set Feedback -0.1n", "Error: bad normalized value for param Feedback: -0.1n\n"},
        {"set Feedback \"\"", "Error: empty argument.\n"},
        {"set Feedback 3.5 Nope 2", "\"Feedback\" -> 3.500000 (0.500000n)\nError: invalid parameter name: Nope\n"},
        {"set1 Feedback 1", "Error: invalid parameter name: Feedback\n"},
        {"get Feedback \"LFO 1 Wave\"", "Feedback: 3.500000(0.500000)\nLFO 1 Wave: 0.000000(0.000000)\n"},
        // Completion: the range of the parameter named before, names by prefix.
        {"set Feedback --complete 2", "Range:0.000000...7.000000\nCurrent:3.500000\n"},
        {"set \"LFO 1 Wave\" --complete 2", "Range:0...5\nCurrent:0\n"},
        // A position beyond the line: the set command's own error has no full stop.
        {"set Feedback 1 --complete 4", "Error: internal autocompletion error\n"},
        {"set Feedback 1 --complete 5", "Error: internal autocompletion error.\n"},
        {"get --complete 1 FEED", "Creating param names set.Feedback\n"},
        {"set --complete 1 feedbac", "Feedback\n"},
        // A data parameter of 6 bytes: shorter data is filled with zeros,
        // longer data is refused, its value has no range.
        {"get \"Algorithm Matrix\"", "Algorithm Matrix: " + std::string("\x85\0\x20\x10\x08\x02\n", 7)},
        {"set \"Algorithm Matrix\" abcdefg", "Error: data is too big for this parameter. Expected Data Size: 6\n"},
        {"set \"Algorithm Matrix\" abc", "\"Algorithm Matrix\" -> \"abc\"\n"},
        {"get \"Algorithm Matrix\"", "Algorithm Matrix: " + std::string("abc\0\0\0\n", 7)},
        {"set \"Algorithm Matrix\" --complete 2", "\n"},
    });
}

TEST(ConsoleCommands, MidiThroughTheStandaloneHost)
{
    ExpectSession({
        {"note on 0 C3 100", "Message 3: 90 3c 64\n\n"},
        {"note on 0 60 100", "Message 3: 90 3c 64\n\n"},
        {"note on 0 c3 100", "Error: bad note/velo : invalid stoi argument\n"},
        {"note on 15 C-2 1 G8 127", "Message 3: 9f 00 01\nMessage 3: 9f 7f 7f\n\n"},
        {"note off 0 C3 0", "Message 3: 80 3c 00\n\n"},
        {"note off 0 all", "Message 3: b0 7b 00\n\n"},
        {"note off 0 all 5", "Error: incorrect number of arguments in command 'note'.\nusage:\n"
                             "note on|off channel note velo [note velo ...] :\nnote off channel all :\n"},
        {"note on 0 all", "Error: can't use 'all' for note on. Only note off.\n"},
        {"note up 0 60 1", "Error: expected 'on' or 'off' after 'note'\n"},
        {"note on 0 60 128", "Error: bad note/velo : must be between 0 and 127.\n"},
        {"midi 903c40 3c40", "Message 3: 90 3c 40\nError: bad midi message : should start with a status byte\n"},
        {"midi 90 3C 40", "Message 3: 90 3c 40\n\n"},
        {"midi 903c", "Error: bad midi message: length does not match status byte.\n"},
        {"midi f0 7e 7f f7", "Message 3: f0 7e 7f f7\n\n"},
        {"midi f0 7e", "Error: Unfinished SysEx: missing F7.\n"},
        {"midi", "Error: empty midi message.\n"},
        {"midi 9g", "Error: bad midi message: 9g\n"},
        {"midi 903", "Error: bad midi message size (should be even): 903\n"},
        {"midi c005 f8", "Message 3: c0 05\nMessage 3: f8\n\n"},
        {"cc 0 74 64 71 0", "Message 3: b0 4a 40\nMessage 3: b0 47 00\n\n"},
        {"cc 0 74", "Error: incorrect number of arguments in command 'cc'.\nusage:\n"
                    "cc channel number value [number value ...] :\n"},
        {"cc 16 1 1", "Error: bad channel: must be between 0 and 15.\n"},
        {"cc 0 1 99999999999", "Error: bad cc/value: stoi argument out of range\n"},
        {"noteplayed", "[]\n"},
        {"noteplayed 1", "Error: incorrect number of arguments in command 'note played'\n"},
    });
}

TEST(ConsoleCommands, PresetsSavedOnlyInsideThePresetsRoot)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path root = data / "Vorlake" / "Presets";
    const std::string decoy = (data / "decoy").string();
    // A folder inside the presets root that leads out of it.
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(data / "elsewhere");
    std::filesystem::create_directory_symlink(data / "elsewhere", root / "Escape");
    // A folder where the file should go: the write fails and says so.
    std::filesystem::create_directories(root / "Taken");
    ExpectSession(
        {
            {"get_preset", "Default\nFactory\n"},
            {"get_preset x", "Error: You don't need to provide arguments to this command.\n"},
            {"get_preset1", "\n"},
            {"get_preset2", "\n"},
            {"is_loading_preset", "false\n"},
            {"smooth_preset_transition On", "Error: invalid parameter, please use 'on' or 'off'\n"},
            {"smooth_preset_transition on", "Successfully enabled smooth preset transition\n"},
            {"smooth_preset_transition off", "Successfully disabled smooth preset transition\n"},
            {"saveto \"Extracted Preset\"", "\n"},
            {"saveto " + decoy, "Error: path outside the presets folder: " + decoy + "\n"},
            {"saveto ../x", "Error: path outside the presets folder: ../x\n"},
            {"saveto ../../x", "Error: path outside the presets folder: ../../x\n"},
            {"saveto Escape/x", "Error: path outside the presets folder: Escape/x\n"},
            {"saveto Taken", "Error: could not write Taken\n"},
            {"export Factory Escape/f.zip", "Error: path outside the presets folder: Escape/f.zip\n"},
            {"saveto", "Error: missing argument for command 'saveto'.\nusage: saveto filepath\n"},
            // A factory preset is not overwritten by a plain save.
            {"save", "Error: this preset can't be overwritten, use saveas instead\n"},
            {"saveas Mine \"My Sound\"", "saved\n"},
            {"load \"My Sound\" Mine", "\n"},
            {"save", "\n"},
            {"saveas Mine",
             "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument\n"},
            {"deletebank Nope", "Error: no user bank named Nope\n"},
            {"deletebank Factory", "Error: no user bank named Factory\n"},
            {"deletebank", "Error: incorrect number of arguments in command 'deletebank'.\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "Extracted Preset"));
    EXPECT_GT(std::filesystem::file_size(root / "Extracted Preset"), 0u);
    EXPECT_FALSE(std::filesystem::exists(decoy));
    EXPECT_FALSE(std::filesystem::exists(data / "Vorlake" / "x"));
    EXPECT_FALSE(std::filesystem::exists(data / "x"));
    EXPECT_TRUE(std::filesystem::is_empty(data / "elsewhere"));
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "KYV V" / "User" / "Mine" / "My Sound"));
    EXPECT_FALSE(std::filesystem::exists(root / "Extracted Preset.saving"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Taken"));
    EXPECT_FALSE(std::filesystem::exists(root / "Taken.saving"));
    std::filesystem::remove_all(data);
}

// save over a user preset that is a link used to replace the file the link
// led to, outside the presets root: the link is replaced in its folder, and
// the decoy keeps its bytes.
TEST(ConsoleCommands, SaveOverAPresetThatIsALinkLeavesItsTargetAlone)
{
    namespace fs = std::filesystem;
    const fs::path data = hosttest::tempDir();
    const fs::path root = data / "Vorlake" / "Presets";
    const fs::path preset = root / "KYV V" / "User" / "Mine" / "My Sound";
    ExpectSession({{"saveas Mine \"My Sound\"", "saved\n"}}, {"KYV_PROGRAMDATA_DIR=" + data.string()});
    ASSERT_TRUE(fs::is_regular_file(preset));
    const fs::path decoy = data / "decoy";
    fs::rename(preset, decoy);
    const std::string before = [&] {
        std::ifstream in(decoy, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    fs::create_symlink(decoy, preset);
    ExpectSession({{"load \"My Sound\" Mine", "\n"},
                   {"set Feedback 3.5", "\"Feedback\" -> 3.500000 (0.500000n)\n"},
                   {"save", "\n"}},
                  {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::ifstream after(decoy, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), before);
    EXPECT_FALSE(fs::is_symlink(preset));
    ASSERT_TRUE(fs::is_regular_file(preset));
    // The save did write: the edited preset is the file in the root.
    std::ifstream saved(preset, std::ios::binary);
    EXPECT_NE(std::string((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>()), before);
}

TEST(ConsoleCommands, LoadListAndCompletePresets)
{
    // The factory bank beside a user bank that shares a preset name.
    const std::filesystem::path data = hosttest::tempDir();
    const std::string root = (data / "Vorlake" / "Presets").string();
    ExpectSession(
        {
            {"saveas Mine \"Crystal Bells\"", "saved\n"},
            {"load \"Crystal Bells\"", "Error: ambiguous preset. Could be:\n" + root +
                                           "/KYV V/Factory/Factory/Crystal Bells\n" + root +
                                           "/KYV V/User/Mine/Crystal Bells\n"},
            {"load \"Crystal Bells\" Factory", "\n"},
            {"get_preset", "Crystal Bells\nFactory\n"},
            {"load Nope", "Error: preset not found.\n"},
            {"load \"Crystal Bells\" Nope", "Error: unknown bank Nope\n"},
            {"load \"Crystal Bells\" Factory Nope", "Error: unknown instrument Nope\n"},
            {"load",
             "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]\n"},
            // Nothing named for part 1: the part is emptied, and the reply is empty.
            {"load1 \"\"", "\n"},
            // The instrument by its catalogue name; the full name is no catalogue name.
            {"list_presets user \"\" KYV", "\"Crystal Bells\" \"Mine\" \"KYV V\"\n"},
            {"list_presets user \"\" \"KYV V\"", "Could not find instrument KYV V\n"},
            {"list_presets all Mine", "\"Crystal Bells\" \"Mine\" \"KYV V\"\n"},
            {"list_presets user \"\" Nope", "Could not find instrument Nope\n"},
            {"load --complete 1 crys", "Crystal Bells\n"},
            // The typed prefix is taken literally: no wildcard matches every name.
            {"load --complete 1 %", "\n"},
            {"load --complete 1 _rystal", "\n"},
            {"load --complete 1 \"Crystal%\"", "\n"},
            {"load \"Crystal Bells\" --complete 2", "Factory\nMine\n"},
            {"load \"Crystal Bells\" Mine --complete 3", "KYV\n"},
            {"deletebank Mine", "Deleted bank Mine\n"},
            {"load \"Crystal Bells\"", "\n"},
            {"list_presets user", "\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    EXPECT_FALSE(std::filesystem::exists(root + "/KYV V/User/Mine/Crystal Bells"));
    EXPECT_TRUE(std::filesystem::exists(root + "/KYV V/Factory/Factory/Crystal Bells"));
    std::filesystem::remove_all(data);
}

TEST(ConsoleCommands, LoadIntoAPartAndEmptyItAgain)
{
    // A saved preset of its own, then the main slot's values moved off it: a
    // part load must leave the main slot's preset and values alone. Both
    // values are targets of the default macros, whose mappings the part
    // brings along as indexes within the part.
    const std::filesystem::path data = hosttest::tempDir();
    ExpectSession(
        {
            {"set Feedback 3.5 \"Op 1 Output Level\" 0.25n",
             "\"Feedback\" -> 3.500000 (0.500000n)\n\"Op 1 Output Level\" -> 0.250000n\n"},
            {"saveas Mine \"Fb Three\"", "saved\n"},
            {"set Feedback 1 \"Op 1 Output Level\" 0.75n",
             "\"Feedback\" -> 1.000000 (0.142857n)\n\"Op 1 Output Level\" -> 0.750000n\n"},
            {"get_preset1", "\n"},
            {"load1 \"Fb Three\" Mine", "\n"},
            {"get_preset1", "Fb Three\nMine\n"},
            {"get_preset", "Default\nFactory\n"},
            {"get Feedback \"Op 1 Output Level\"",
             "Feedback: 1.000000(0.142857)\nOp 1 Output Level: 75.000000(0.750000)\n"},
            {"get1 Feedback \"Op 1 Output Level\"",
             "Feedback: 3.500000(0.500000)\nOp 1 Output Level: 25.000000(0.250000)\n"},
            // A name the database does not know changes nothing.
            {"load1 Nope", "Error: preset not found.\n"},
            {"get_preset1", "Fb Three\nMine\n"},
            // Nothing named: part 1 is emptied.
            {"load1 \"\"", "\n"},
            {"get_preset1", "\n"},
            {"get_preset", "Default\nFactory\n"},
            {"get Feedback \"Op 1 Output Level\"",
             "Feedback: 1.000000(0.142857)\nOp 1 Output Level: 75.000000(0.750000)\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::filesystem::remove_all(data);
}

// A part load answers what came of it: a refused one (a file that no longer
// reads as a preset) an error, leaving the part as it was, a load that did
// load the empty text; the main slot's load alike.
TEST(ConsoleCommands, PartLoadsAnswerWhatCameOfThem)
{
    namespace fs = std::filesystem;
    const fs::path data = hosttest::tempDir();
    const std::vector<std::string> environment = {"KYV_PROGRAMDATA_DIR=" + data.string()};
    ExpectSession({{"saveas Mine Good", "saved\n"}, {"saveas Mine Broken", "saved\n"}}, environment);
    const fs::path broken = data / "Vorlake" / "Presets" / "KYV V" / "User" / "Mine" / "Broken";
    ASSERT_TRUE(fs::is_regular_file(broken));
    // Its write time kept: the library keeps its row.
    const auto written = fs::last_write_time(broken);
    std::ofstream(broken, std::ios::binary | std::ios::trunc) << "not a preset";
    fs::last_write_time(broken, written);
    ExpectSession(
        {
            {"load1 Broken Mine", "Error: failed to load preset\n"},
            {"get_preset1", "\n"},
            {"load2 Good Mine", "\n"},
            {"get_preset2", "Good\nMine\n"},
            {"load2 Broken Mine", "Error: failed to load preset\n"},
            {"get_preset2", "Good\nMine\n"},
            {"load Broken Mine", "Error: failed to load preset\n"},
            {"get_preset", "Default\nFactory\n"},
        },
        environment);
    fs::remove_all(data);
}

// A classic single-voice dump: six operators at full level, the name CONSOLE.
void WriteVoiceDump(const std::filesystem::path& inPath)
{
    std::vector<unsigned char> data(155, 0);
    for (int op = 0; op < 6; ++op)
    {
        const int base = op * 21;
        for (int i = 0; i < 7; ++i)
            data[base + i] = 99;
        data[base + 16] = op == 5 ? 99 : 0;
        data[base + 18] = 1;
    }
    data[135] = 7;
    const char name[] = "CONSOLE   ";
    std::copy(name, name + 10, data.begin() + 145);
    const int sum = std::accumulate(data.begin(), data.end(), 0);
    std::vector<unsigned char> dump = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
    dump.insert(dump.end(), data.begin(), data.end());
    dump.push_back(static_cast<unsigned char>(-sum & 0x7F));
    dump.push_back(0xF7);
    std::ofstream(inPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(dump.data()), static_cast<std::streamsize>(dump.size()));
}

TEST(ConsoleCommands, ImportAndExportBanks)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path root = data / "Vorlake" / "Presets";
    const std::string voices = (data / "voices.SYX").string();
    WriteVoiceDump(voices);
    const std::string outside = (data / "outside.zip").string();
    std::filesystem::create_directories(data / "dotted.folder");
    std::filesystem::create_directories(data / "folder.syx");
    const std::string pipe = (data / "pipe.zip").string();
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Links to themselves: paths whose kind cannot be examined.
    const std::string loopZip = (data / "loop.zip").string();
    const std::string loopSysex = (data / "loop.syx").string();
    for (const std::string& loop : {loopZip, loopSysex})
        std::filesystem::create_symlink(std::filesystem::path(loop).filename(), loop);
    const std::string exported = (root / "Exports" / "f.zip").string();
    ExpectSession(
        {
            // The first line of the first start: the population of the preset
            // database may still run, the export waits for it.
            {"export Factory Exports/f.zip", "Export ok !\n"},
            {"export Factory " + outside, "Error: path outside the presets folder: " + outside + "\n"},
            {"export Factory ../../outside.zip", "Error: path outside the presets folder: ../../outside.zip\n"},
            {"export Factory", "Error: incorrect number of arguments in command 'export'.\nusage:\n"
                               "export bank_name path_to_file :\n"},
            // Read back, the bank becomes a user bank beside the factory one.
            {"import " + exported, "\n"},
            {"import " + voices, "\n"},
            {"list_presets user User_Sysex", "\"CONSOLE\" \"User_Sysex\" \"KYV V\"\n"},
            // A missing SysEx file converts to nothing; a missing file or a
            // folder fails as an import; a pipe is not read at all.
            {"import " + (data / "missing.syx").string(), "Error: The Sysex file could not be converted.\n"},
            // A folder named like a SysEx file exists: an import, of nothing.
            {"import " + (data / "folder.syx").string(), "Error: The Sysex file could not be converted.\n"},
            {"import " + (data / "missing.zip").string(),
             "Error: An error occured while importing " + (data / "missing.zip").string() + "\n"},
            {"import " + (data / "dotted.folder").string(),
             "Error: An error occured while importing " + (data / "dotted.folder").string() + "\n"},
            {"import " + pipe, "Error: " + pipe + " is not a regular file\n"},
            // A path that cannot be examined is no pipe: its import fails.
            {"import " + loopZip, "Error: An error occured while importing " + loopZip + "\n"},
            {"import " + loopSysex, "Error: The Sysex file could not be converted.\n"},
            // The extension runs from the path's last full stop: a path
            // without one has none, and the reply is the standard library's.
            {"import noextension", "Error: " + SubstrError("noextension") + "\n"},
            {"import " + (data / "dotted.folder" / "plain").string(),
             "Error: An error occured while importing " + (data / "dotted.folder" / "plain").string() + "\n"},
            {"import", "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string(), "XDG_CONFIG_HOME=" + (data / "config").string()});
    EXPECT_FALSE(std::filesystem::exists(outside));
    // Each SysEx path that exists is one usage event (the file and the
    // folder); the missing one and the one that cannot be examined are none.
    std::ifstream usage(data / "config" / "Vorlake" / "KYV V" / "usage.json");
    const std::string events((std::istreambuf_iterator<char>(usage)), std::istreambuf_iterator<char>());
    std::size_t sysexEvents = 0;
    for (std::size_t at = events.find("\"Import Sysex\""); at != std::string::npos;
         at = events.find("\"Import Sysex\"", at + 1))
        ++sysexEvents;
    EXPECT_EQ(sysexEvents, 2u) << events;
    const auto listing = hosttest::runProgram("unzip", {"-l", exported});
    EXPECT_NE(listing.out.find("18 files"), std::string::npos) << listing.out;
    // The imported rows are in the plug-in's own database file.
    const auto rows = hosttest::runProgram(
        "sqlite3", {(root / "db.db3").string(),
                    "SELECT p.name, COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name IN "
                    "('User', 'User_Sysex') GROUP BY p.name ORDER BY p.name"});
    // A factory bank imported outside sound design lands in the bank "User",
    // never in one named like a factory bank.
    EXPECT_EQ(rows.out, "User|18\nUser_Sysex|1\n");
    std::filesystem::remove_all(data);
}

// At the first start with a large user bank the population of the preset
// database still runs when the first line arrives: the commands that read the
// rows wait for it instead of answering from the rows that are in so far
// (exporting, or refusing, a bank whose rows are not all in yet).
// A sanitizer build fills the database several times slower: a smaller bank
// still keeps the population running at the first line there, and its
// commands answer within the console's time-out.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kLargeUserBank = 400;
#else
constexpr int kLargeUserBank = 2000;
#endif

void StartWithLargeUserBank(const std::filesystem::path& inData)
{
    const std::filesystem::path big = inData / "Vorlake" / "Presets" / "KYV V" / "User" / "Big";
    std::filesystem::create_directories(big);
    const std::filesystem::path source =
        std::filesystem::path(KYV_BUNDLE) / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" / "Silk Harp";
    for (int i = 0; i < kLargeUserBank; ++i)
        std::filesystem::copy_file(source, big / ("Harp " + std::to_string(i)));
}

TEST(ConsoleCommands, FirstStartCommandsWaitForThePopulation)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path root = data / "Vorlake" / "Presets";
    StartWithLargeUserBank(data);
    ExpectSession(
        {
            {"export Big Exports/big.zip", "Export ok !\n"},
            {"export Factory Exports/f.zip", "Export ok !\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    const auto bigListing = hosttest::runProgram("unzip", {"-l", (root / "Exports" / "big.zip").string()});
    EXPECT_NE(bigListing.out.find(std::to_string(kLargeUserBank) + " files"), std::string::npos) << bigListing.out;
    const auto factoryListing = hosttest::runProgram("unzip", {"-l", (root / "Exports" / "f.zip").string()});
    EXPECT_NE(factoryListing.out.find("18 files"), std::string::npos) << factoryListing.out;

    const std::filesystem::path other = hosttest::tempDir();
    StartWithLargeUserBank(other);
    const std::string last = "Harp " + std::to_string(kLargeUserBank - 1);
    ExpectSession(
        {
            {"load \"" + last + "\" Big", "\n"},
            {"get_preset", last + "\nBig\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + other.string()});
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(other);
}

// A zip archive of stored entries under any names (our writer refuses names
// that lead out of the archive, so a hostile one is built by hand).
void WriteStoredZip(const std::filesystem::path& inPath,
                    const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    const auto crc32 = [](const std::string& inBytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const unsigned char byte : inBytes)
        {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::string out;
    std::string central;
    const auto put = [](std::string& ioTo, std::uint32_t inValue, int inBytes) {
        for (int i = 0; i < inBytes; ++i)
            ioTo += static_cast<char>((inValue >> (8 * i)) & 0xFF);
    };
    for (const auto& [name, bytes] : inEntries)
    {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(bytes);
        const auto size = static_cast<std::uint32_t>(bytes.size());
        const auto length = static_cast<std::uint32_t>(name.size());
        put(out, 0x04034b50, 4);
        put(out, 20, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0, 2), put(out, 0x5A21, 2);
        put(out, crc, 4), put(out, size, 4), put(out, size, 4), put(out, length, 2), put(out, 0, 2);
        out += name + bytes;
        put(central, 0x02014b50, 4);
        put(central, 20, 2), put(central, 20, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0x5A21, 2), put(central, crc, 4), put(central, size, 4), put(central, size, 4);
        put(central, length, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2), put(central, 0, 2);
        put(central, 0, 4), put(central, offset, 4);
        central += name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put(out, 0x06054b50, 4), put(out, 0, 2), put(out, 0, 2);
    put(out, static_cast<std::uint32_t>(inEntries.size()), 2),
        put(out, static_cast<std::uint32_t>(inEntries.size()), 2);
    put(out, static_cast<std::uint32_t>(central.size()), 4), put(out, centralOffset, 4), put(out, 0, 2);
    std::ofstream(inPath, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

// A bank archive whose entry names lead out of the presets root (to decoys in
// the test's folder): nothing is written outside it, and the import says so.
TEST(ConsoleCommands, ImportKeepsWhatItExtractsInsideThePresetsRoot)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path source =
        std::filesystem::path(KYV_BUNDLE) / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" / "Silk Harp";
    std::ifstream input(source, std::ios::binary);
    const std::string preset((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    const std::string path = (data / "evil.zip").string();
    WriteStoredZip(path, {{"../../escaped", preset}, {(data / "absolute").string(), preset}});
    ASSERT_NE(hosttest::runProgram("unzip", {"-l", path}).out.find("2 files"), std::string::npos);
    // The same preset under a bank's own name is imported: the refusal is the names'.
    const std::string good = (data / "good.zip").string();
    WriteStoredZip(good, {{"KYV/User/Good/Silk Harp", preset}});
    ExpectSession(
        {
            {"import " + path, "Error: An error occured while importing " + path + "\n"},
            {"import " + good, "\n"},
            // The bank named in the preset (Factory) beside the factory one.
            {"list_presets user", "\"Silk Harp\" \"User\" \"KYV V\"\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    EXPECT_FALSE(std::filesystem::exists(data / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(data / "Vorlake" / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(data / "absolute"));
    std::filesystem::remove_all(data);
}

TEST(ConsoleCommands, NextAndPrevWrapAroundTheResults)
{
    const std::filesystem::path data = hosttest::tempDir();
    ExpectSession(
        {
            // The results in the browser's order: the last row, then the first.
            {"load \"Warm Strings Pad\"", "\n"},
            {"next", "Loaded preset: Bright Brass Section\n"},
            {"get_preset", "Bright Brass Section\nFactory\n"},
            {"next", "Loaded preset: Crystal Bells\n"},
            {"prev", "Loaded preset: Bright Brass Section\n"},
            {"prev", "Loaded preset: Warm Strings Pad\n"},
            {"next extra", "Loaded preset: Bright Brass Section\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::filesystem::remove_all(data);
}

// A row whose file was removed outside (the library still lists it) is
// stepped past: the failed step makes it current, so the next step goes on
// from there instead of failing on it again and again.
TEST(ConsoleCommands, NextAndPrevStepPastARowWhoseFileIsGone)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::vector<std::string> environment = {"KYV_PROGRAMDATA_DIR=" + data.string()};
    // Named to come last in the browser's order, after the factory rows.
    ExpectSession({{"saveas Mine Zz1", "saved\n"}, {"saveas Mine Zz2", "saved\n"}, {"saveas Mine Zz3", "saved\n"}},
                  environment);
    ASSERT_TRUE(std::filesystem::remove(data / "Vorlake" / "Presets" / "KYV V" / "User" / "Mine" / "Zz2"));
    ExpectSession(
        {
            {"list_presets user Mine",
             "\"Zz1\" \"Mine\" \"KYV V\"\n\"Zz2\" \"Mine\" \"KYV V\"\n\"Zz3\" \"Mine\" \"KYV V\"\n"},
            {"next", "Loaded preset: Bright Brass Section\n"},
            {"prev", "Loaded preset: Zz3\n"},
            {"prev", "Error: failed to load preset\n"},
            {"prev", "Loaded preset: Zz1\n"},
            {"next", "Error: failed to load preset\n"},
            {"next", "Loaded preset: Zz3\n"},
            {"get_preset", "Zz3\nMine\n"},
        },
        environment);
    std::filesystem::remove_all(data);
}

TEST(ConsoleCommands, ImportPlaylistArchives)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path db = data / "Vorlake" / "Presets" / "db.db3";
    const auto write = [&](const std::string& inFile, const std::string& inInstrument) {
        Vorlake::zip::ZipFile archive;
        archive.AddFile("Live/Live.json",
                        R"({"idx":0,"instrument":")" + inInstrument + R"(","name":"Live","songs":[],"version":2})");
        archive.WriteArchive(data / inFile);
        return (data / inFile).string();
    };
    const std::string live = write("Live.aplst", "KYV V");
    const std::string other = write("Other.aplst", "Other");
    const std::string capitals = write("Caps.APLST", "KYV V");
    ExpectSession(
        {
            {"import " + live, "\n"},
            {"import " + live, "\n"},
            {"import " + other, "Error: Couldn't import playlist\n"},
            // Only the exact extension is a playlist: the rest is a preset or
            // bank file, whose entry is then refused with its reason.
            {"import " + capitals,
             "Error: An error occured while importing " + capitals +
                 ". List of preset in error :\n\"Live.json\": input stream error (\"{\"idx\":0,\"instrument\":\"KYV\" "
                 "is not an unsigned number up to 18446744073709551615 at byte 0)\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()}, 4000);
    const auto rows = hosttest::runProgram("sqlite3", {db.string(), "SELECT name FROM Playlists_V2 ORDER BY name"});
    EXPECT_EQ(rows.out, "Live\nLive (1)\n");
    EXPECT_TRUE(std::filesystem::exists(db.parent_path() / "KYV V" / "Playlists" / "Live (1)" / "Live (1).json"));
    std::filesystem::remove_all(data);
}

// saveas keeps every preset in a file of its own and refuses what the Save As
// popup refuses, with its message: "a/b" was written over "a_b" (and "My/Bank"
// into "My_Bank", ".." over "__", "." over "_"), so one of each pair was lost.
TEST(ConsoleCommands, SaveAsRefusesWhatThePopupRefusesAndNeverOverwritesAnother)
{
    namespace fs = std::filesystem;
    const fs::path data = hosttest::tempDir();
    const fs::path user = data / "Vorlake" / "Presets" / "KYV V" / "User";
    const std::string longest(255, 'n');
    const std::string notAllowed = "Error: This preset name is not allowed.\n";
    // A folder where a preset's file goes: its save fails and says why.
    fs::create_directories(user / "U-Bank01" / "Blocked" / "inside");
    ExpectSession(
        {
            {"saveas U-Bank01 a_b", "saved\n"},
            {"saveas U-Bank01 a/b", notAllowed},
            {"saveas My_Bank x", "saved\n"},
            {"saveas My/Bank x", "Error: This bank name is not allowed.\n"},
            {"saveas U-Bank01 __", "saved\n"},
            {"saveas U-Bank01 ..", notAllowed},
            {"saveas U-Bank01 _", "saved\n"},
            {"saveas U-Bank01 .", notAllowed},
            {"saveas U-Bank01 a\\\\b", notAllowed},
            {"saveas U-Bank01 CON", "Error: This preset name cannot be used because it's reserved by the system.\n"},
            {"saveas U-Bank01 .hidden", "Error: This preset name cannot start or end with a dot.\n"},
            {"saveas U-Bank01 \" padded \"", "Error: This preset name cannot start or end with a space.\n"},
            {"saveas U-Bank01 a:b", notAllowed},
            {"saveas U-Bank01 \"a\\nb\"", notAllowed},
            {"saveas U-Bank01 \"a\tb\"", notAllowed},
            {"saveas Factory x", "Error: Factory is a reserved bank name\n"},
            {"saveas U-Bank01 " + longest, "saved\n"},
            {"saveas U-Bank01 " + longest + "n", "Error: This preset name is too long (at most 255 bytes).\n"},
            {"saveas U-Bank01 Blocked", "Error: could not save Blocked in U-Bank01: rename failed: Is a directory\n"},
            {"load a_b U-Bank01", "\n"},
            {"get_preset", "a_b\nU-Bank01\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(user))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(user).generic_string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"My_Bank/x", "U-Bank01/_", "U-Bank01/__", "U-Bank01/a_b",
                                               "U-Bank01/" + longest}));
    // Each file still holds its own preset.
    const auto rows = hosttest::runProgram("sqlite3", {(data / "Vorlake" / "Presets" / "db.db3").string(),
                                                       "SELECT name FROM Preset_Id WHERE name IN "
                                                       "('a_b', '_', '__', 'x') ORDER BY name"});
    EXPECT_EQ(rows.out, "_\n__\na_b\nx\n");
    fs::remove_all(data);
}

// saveas makes a new preset in the named bank whatever the current preset
// is: with a playlist entry's preset current, the plain save it used rewrote
// that entry's file under the new name, made nothing in the bank and still
// answered "saved". The copy is stamped with the time of the save.
TEST(ConsoleCommands, SaveAsFromAPlaylistEntryMakesANewPresetInTheBank)
{
    namespace fs = std::filesystem;
    using Vorlake::JuceVorlakeLib::PresetData;
    const fs::path data = hosttest::tempDir();
    const fs::path user = data / "Vorlake" / "Presets" / "KYV V" / "User";
    const fs::path entry = user / "Mine" / "Entry";
    ExpectSession({{"saveas Mine Entry", "saved\n"}}, {"KYV_PROGRAMDATA_DIR=" + data.string()});
    ASSERT_TRUE(fs::is_regular_file(entry));
    // The file becomes a playlist entry's copy; its write time is kept, so
    // the library keeps its row and a console load makes it current.
    const auto written = fs::last_write_time(entry);
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(entry, stored, 0));
    stored.mId.mPlaylistPreset = 1;
    stored.mId.mSaveTime = 1000;
    ASSERT_TRUE(PresetData::WritePresetFile(entry, stored));
    fs::last_write_time(entry, written);
    const auto readBytes = [](const fs::path& inPath) {
        std::ifstream in(inPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = readBytes(entry);
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    ExpectSession({{"load Entry Mine", "\n"}, {"saveas Other Copy", "saved\n"}},
                  {"KYV_PROGRAMDATA_DIR=" + data.string()});
    EXPECT_EQ(readBytes(entry), before) << "the entry's file is left as it was";
    PresetData copy;
    ASSERT_TRUE(PresetData::ReadPresetFile(user / "Other" / "Copy", copy, 0)) << "a new preset in the bank";
    EXPECT_EQ(copy.mId.mName, "Copy");
    EXPECT_EQ(copy.mId.mPack, "Other");
    EXPECT_EQ(copy.mId.mPlaylistPreset, 0);
    EXPECT_GE(copy.mId.mSaveTime, now);
    fs::remove_all(data);
}

// A console load names the preset after its file and folder, as the
// browser's load does: a file whose stored name differs (renamed outside)
// loaded under the stored name, which get_preset answered and a later save
// wrote to as a second file.
TEST(ConsoleCommands, LoadNamesThePresetAfterItsFileAndFolder)
{
    namespace fs = std::filesystem;
    using Vorlake::JuceVorlakeLib::PresetData;
    const fs::path data = hosttest::tempDir();
    const fs::path file = data / "Vorlake" / "Presets" / "KYV V" / "User" / "Mine" / "Entry";
    ExpectSession({{"saveas Mine Entry", "saved\n"}}, {"KYV_PROGRAMDATA_DIR=" + data.string()});
    ASSERT_TRUE(fs::is_regular_file(file));
    // Its write time kept: the library keeps the row of the file's name.
    const auto written = fs::last_write_time(file);
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(file, stored, 0));
    stored.mId.mName = "Stored";
    stored.mId.mPack = "Elsewhere";
    ASSERT_TRUE(PresetData::WritePresetFile(file, stored));
    fs::last_write_time(file, written);
    ExpectSession({{"load Entry Mine", "\n"}, {"get_preset", "Entry\nMine\n"}},
                  {"KYV_PROGRAMDATA_DIR=" + data.string()});
    fs::remove_all(data);
}

// list and list_presets give the rows in the browser's order (by name
// here), not in the order the presets entered the library.
TEST(ConsoleCommands, ListsFollowTheBrowsersOrder)
{
    const std::filesystem::path data = hosttest::tempDir();
    ExpectSession(
        {
            {"saveas Mine Zed", "saved\n"},
            {"saveas Mine Alpha", "saved\n"},
            {"saveas Mine Mid", "saved\n"},
            {"list_presets user Mine",
             "\"Alpha\" \"Mine\" \"KYV V\"\n\"Mid\" \"Mine\" \"KYV V\"\n\"Zed\" \"Mine\" \"KYV V\"\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::filesystem::remove_all(data);
}

// An import that left presets out answers an error naming each and why (an
// empty reply was a success), and no bank folder is left for them; list_presets
// quotes names as the console reads them back.
TEST(ConsoleCommands, AnImportThatLeftPresetsOutSaysWhichAndWhy)
{
    namespace fs = std::filesystem;
    const fs::path data = hosttest::tempDir();
    const fs::path user = data / "Vorlake" / "Presets" / "KYV V" / "User";
    const auto archive = [&](const std::string& inFile, const std::string& inBank,
                             const std::vector<std::string>& inNames) {
        Vorlake::zip::ZipFile zip;
        for (std::size_t i = 0; i < inNames.size(); ++i)
            zip.AddFile("KYV/User/Bank/p" + std::to_string(i), remotetest::PresetNamed(inBank, inNames[i]));
        zip.WriteArchive(data / inFile);
        return (data / inFile).string();
    };
    const std::string badBank = archive("bank.zip",
                                        "Bad\x02"
                                        "Bank",
                                        {"Warm", "Airy"});
    const std::string badNames = archive("names.zip", "Mine",
                                         {"\x01"
                                          "Bell",
                                          std::string(300, 'x')});
    const std::string mixed = archive("mixed.zip", "Mixed", {"Fine", "Tab\tBed", "Say \"Hi\""});
    const std::string error = "Error: An error occured while importing ";
    ExpectSession(
        {
            {"import " + badBank, error + badBank +
                                      ". List of preset in error :\n"
                                      "\"Warm\" in bank \"Bad\\x02Bank\": This bank name is not allowed.\n"
                                      "\"Airy\" in bank \"Bad\\x02Bank\": This bank name is not allowed.\n"},
            {"import " + badNames, error + badNames +
                                       ". List of preset in error :\n"
                                       "\"\\x01Bell\" in bank \"Mine\": This preset name is not allowed.\n"
                                       "\"" +
                                       std::string(300, 'x') +
                                       "\" in bank \"Mine\": This preset name is too long (at most 255 bytes).\n"},
            {"import " + mixed, error + mixed +
                                    ". List of preset in error :\n"
                                    "\"Tab\\tBed\" in bank \"Mixed\": This preset name is not allowed.\n"
                                    "2 presets were imported.\n"},
            {"list_presets user", "\"Fine\" \"Mixed\" \"KYV V\"\n\"Say \\\"Hi\\\"\" \"Mixed\" \"KYV V\"\n"},
            {"load \"Say \\\"Hi\\\"\" Mixed", "\n"},
            {"get_preset", "Say \"Hi\"\nMixed\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(user))
        folders.push_back(entry.path().filename().string());
    EXPECT_EQ(folders, std::vector<std::string>{"Mixed"});
    fs::remove_all(data);
}

// A bank of many presets of one name: each takes the next free number (the
// search for it went on from 1 for every preset, minutes for 10,000; the
// benchmark measures the time, this the names).
TEST(ConsoleCommands, ManyPresetsOfOneNameTakeTheNextFreeNumbers)
{
    namespace fs = std::filesystem;
    constexpr int kCount = 1000;
    const fs::path data = hosttest::tempDir();
    const std::string same = (data / "same.zip").string();
    {
        Vorlake::zip::ZipFile zip;
        for (int i = 0; i < kCount; ++i)
            zip.AddFile("KYV/User/Same/p" + std::to_string(i), remotetest::PresetNamed("Same", "Same"));
        zip.WriteArchive(same);
    }
    ExpectSession({{"import " + same, "\n"}, {"import " + same, "\n"}}, {"KYV_PROGRAMDATA_DIR=" + data.string()});
    // The second import is a bank of its own; there "Same" is taken in the
    // first, so the numbers go on after the first's.
    const auto rows = hosttest::runProgram(
        "sqlite3", {(data / "Vorlake" / "Presets" / "db.db3").string(),
                    "SELECT p.name, COUNT(*), COUNT(DISTINCT pi.name), MIN(pi.name), MAX(CAST(SUBSTR(pi.name, 6) AS "
                    "INTEGER)) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name LIKE 'Same%' GROUP "
                    "BY p.name ORDER BY p.name"});
    EXPECT_EQ(rows.out, "Same|1000|1000|Same|999\nSame_1|1000|1000|Same|1998\n") << rows.err;
    fs::remove_all(data);
}

// With the catalogue unusable (here a folder stands where its file goes) a
// load by name says that the library is unavailable: "preset not found" or
// "unknown bank Factory" told the user that the factory preset was gone.
TEST(ConsoleCommands, ALoadWithoutTheCatalogueSaysTheLibraryIsUnavailable)
{
    const std::filesystem::path data = hosttest::tempDir();
    const std::filesystem::path database = data / "Vorlake" / "Presets" / "db.db3";
    std::filesystem::create_directories(database);
    const std::string unavailable = "Error: the preset library is unavailable (" + database.string() +
                                    " cannot be used): presets cannot be "
                                    "found by name.\n";
    ExpectSession(
        {
            {"load \"Crystal Bells\"", unavailable},
            {"load \"Crystal Bells\" Factory", unavailable},
            // The instrument catalogue needs no database.
            {"load \"Crystal Bells\" Factory Nowhere", "Error: unknown instrument Nowhere\n"},
            {"load1 \"\"", "\n"},
            {"get_preset", "Default\nFactory\n"},
        },
        {"KYV_PROGRAMDATA_DIR=" + data.string()});
    std::filesystem::remove_all(data);
}
