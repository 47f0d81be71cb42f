// The factory bank copy of the presets root: the stamp the build writes (made
// here by the build's own script), the copy at first start, the refresh when
// the bundle's bank changed, what of the user's it keeps, and the user's
// presets that an earlier bundle held.
#include "Preset/FactoryBank.h"
#include "Preset/FactoryBankStamp.h"
#include "Preset/PresetLocations.h"

#include "basictools/Resources.h"
#include "tests/platform/win32/TestSupport.h"
#include "tests/support/EndedProcess.h"

#include "preset_file_support.h"
#include "preset_log_capture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using presettest::ReadBytes;
using presettest::TempFolder;
using presettest::WriteBytes;
namespace fs = std::filesystem;

namespace
{

// Path of the factory tree relative to both the bundle's bank and the presets root. The stamp file
// lies directly inside it. Stamp() spells the same path out for the script's TREE argument, so the
// two must change together.
const fs::path kTree = "KYV V/Factory";
using Result = FactoryBankUpdate::Result;

// Every file below a folder with its bytes (symlinks by their target).
std::map<std::string, std::string> Contents(const fs::path& inFolder)
{
    // Keyed by relative path, so two folders compare equal whatever order the iterator visits them
    // in. Empty folders leave no entry and go unnoticed by these comparisons.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(inFolder))
    {
        // The generic form uses forward slashes, matching the keys written in the tests.
        const std::string relative = entry.path().lexically_relative(inFolder).generic_string();
        // Symlinks are tested first because is_regular_file follows a link: a link to a file would
        // otherwise be recorded as the target's bytes and look like a real copy.
        if (entry.is_symlink())
            files[relative] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[relative] = ReadBytes(entry.path());
    }
    return files;
}

// Gives each test a temporary folder with a bundle side, Source(), and a user's side, Root(). A
// test ships a bank into the first, runs Update() to bring it to the second, and compares
// Contents(Root()) with CopyOf() plus whatever of the user's should have survived.
class FactoryBankCopyTest : public ::testing::Test
{
protected:
    fs::path Source() const { return mFolder.Path() / "bundle" / "preset"; }
    fs::path Root() const { return mFolder.Path() / "home" / "Presets"; }

    // Writes the bank's files and stamps them with the build's script.
    void Ship(const std::map<std::string, std::string>& inFiles, const std::string& inVersion = "1.0.0")
    {
        // Starts from an empty folder, so files of an earlier Ship do not linger. Files a test
        // plants in the bundle must therefore be written after Ship, which also keeps them out of
        // the stamp made here.
        fs::remove_all(Source());
        for (const auto& [path, bytes] : inFiles)
            WriteBytes(Source() / path, bytes);
        Stamp(inVersion);
    }
    void Stamp(const std::string& inVersion)
    {
        // The command goes through the shell, and the tree's path contains a space, so each
        // argument holding a path is quoted as a whole, from -D to its end.
        const std::string command = std::string("\"") + KYV_CMAKE_COMMAND + "\" \"-DBANK_DIR=" + Source().string() +
                                    "\" \"-DTREE=KYV V/Factory\" -DVERSION=" + inVersion +
                                    " \"-DOUT=" + (Source() / kTree / ".factory-version").string() + "\" -P \"" +
                                    KYV_FACTORY_STAMP_SCRIPT + "\"";
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // with a bundle that may have no valid stamp. The first failure reported is the one to
        // look at.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    FactoryBankUpdate Update() { return UpdateFactoryBank(Source(), Root(), kTree); }

    // The root's factory files, as the copy should hold them.
    std::map<std::string, std::string> CopyOf(const std::map<std::string, std::string>& inShipped)
    {
        // The stamp belongs to the copy too and is read from the bundle as it is now. Call this
        // while the bank that was copied is still the one shipped; after another Ship the expected
        // stamp would be the wrong one.
        std::map<std::string, std::string> expected = inShipped;
        expected["KYV V/Factory/.factory-version"] = ReadBytes(Source() / kTree / ".factory-version");
        return expected;
    }

    // Two files lie inside the factory tree and one beside it, so the tests also cover bank files
    // that replacing the tree alone would miss.
    const std::map<std::string, std::string> mBank = {
        {"KYV V/Factory/Factory/Default", "default preset"},
        {"KYV V/Factory/Factory/Glass Tine Piano", "piano preset"},
        {"KYV V/presets.featured.xml", "<rootnode/>"},
    };
    // Things of the user's that a copy never touches.
    const std::map<std::string, std::string> mUsers = {
        {"KYV V/User/Mine/Bright Bass", "my preset"},
        {"KYV V/Playlists/Live/1/Bright Bass", "playlist entry"},
        {"FactoryEdit/KYV V/Factory/Factory/Default.info", "favourite"},
        {"KYV V/tags.json", "{}"},
        {"Samples/User/kick.wav", "RIFF"},
    };
    TempFolder mFolder;
};

TEST_F(FactoryBankCopyTest, FirstStartCopiesTheBankAndTouchesNothingElse)
{
    Ship(mBank);
    for (const auto& [path, bytes] : mUsers)
        WriteBytes(Root() / path, bytes);
    // Runs at once, before the update, to record the write times. Comparing bytes alone would not
    // notice a user's file being rewritten with the same content.
    const auto userTimes = [&] {
        std::map<std::string, fs::file_time_type> times;
        for (const auto& [path, bytes] : mUsers)
            times[path] = fs::last_write_time(Root() / path);
        return times;
    }();

    const FactoryBankUpdate update = Update();
    ASSERT_EQ(update.mResult, Result::Copied) << update.mError;
    std::map<std::string, std::string> expected = CopyOf(mBank);
    // insert keeps an existing key, so a path present in both maps would silently keep the bank's
    // bytes. The two maps must share no path.
    expected.insert(mUsers.begin(), mUsers.end());
    EXPECT_EQ(Contents(Root()), expected);
    for (const auto& [path, time] : userTimes)
        EXPECT_EQ(fs::last_write_time(Root() / path), time) << path;
    EXPECT_TRUE(update.mCarried.empty());
    EXPECT_TRUE(update.mSetAside.empty());
    EXPECT_TRUE(update.mMoved.empty());

    // The next start finds the copy up to date and writes nothing.
    const auto copied = fs::last_write_time(Root() / kTree);
    EXPECT_EQ(Update().mResult, Result::UpToDate);
    // A folder's write time changes when an entry in it is created, removed or renamed, so an
    // equal time shows that the tree was not built and put in place again.
    EXPECT_EQ(fs::last_write_time(Root() / kTree), copied);
    EXPECT_EQ(Contents(Root()), expected);
    // The bundle's bank stays as shipped.
    EXPECT_EQ(Contents(Source()), CopyOf(mBank));
}

TEST_F(FactoryBankCopyTest, ChangedBankRefreshesTheCopyAndKeepsTheUsersFolderByteIdentical)
{
    Ship(mBank);
    ASSERT_EQ(Update().mResult, Result::Copied);
    for (const auto& [path, bytes] : mUsers)
        WriteBytes(Root() / path, bytes);

    // The newer build edits a preset, adds one and drops one, at the same version.
    std::map<std::string, std::string> newer = mBank;
    newer["KYV V/Factory/Factory/Default"] = "default preset, edited";
    newer["KYV V/Factory/Factory/Crystal Bells"] = "bells preset";
    // The user did not alter this preset in the copy, so it simply disappears with the refresh. An
    // altered one is set aside instead, as the next test shows.
    newer.erase("KYV V/Factory/Factory/Glass Tine Piano");
    newer["KYV V/presets.featured.xml"] = "<rootnode><item/></rootnode>";
    // Ships as 1.0.0 again, so the version cannot reveal the change; the update has to notice it
    // from the rest of the stamp.
    Ship(newer);

    const FactoryBankUpdate update = Update();
    ASSERT_EQ(update.mResult, Result::Copied) << update.mError;
    std::map<std::string, std::string> expected = CopyOf(newer);
    expected.insert(mUsers.begin(), mUsers.end());
    EXPECT_EQ(Contents(Root()), expected);
    EXPECT_TRUE(update.mCarried.empty());
    EXPECT_TRUE(update.mSetAside.empty());
    // No temporary folder is left beside the tree.
    for (const auto& entry : fs::directory_iterator(Root() / "KYV V"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(FactoryBankCopyTest, WhatTheUserAddedOrChangedInTheCopyStaysTheirs)
{
    Ship(mBank);
    ASSERT_EQ(Update().mResult, Result::Copied);
    // Saved into the factory tree (sound-design mode) or edited by hand.
    WriteBytes(Root() / kTree / "Mine" / "Own Pad", "own pad");
    WriteBytes(Root() / kTree / "Factory" / "Default", "my edit of the default");
    // The newer bank still ships this preset with unchanged bytes. The edit must be set aside all
    // the same, because the bank's file takes its place again.
    WriteBytes(Root() / kTree / "Factory" / "Glass Tine Piano", "my edit of the piano");
    WriteBytes(Root() / "KYV V" / "presets.featured.xml", "<my list/>");
    // A link to a decoy outside the root is kept as a link, never followed.
    WriteBytes(mFolder.Path() / "decoy", "decoy");
    // The link sits where the bank has no file, so it must be carried over like Own Pad. Following
    // it would put a copy of the decoy's bytes in the tree, which Contents would show in place of
    // the "-> " entry.
    fs::create_symlink(mFolder.Path() / "decoy", Root() / kTree / "Mine" / "Link");

    std::map<std::string, std::string> newer = mBank;
    newer["KYV V/Factory/Factory/Default"] = "default preset, edited";
    newer["KYV V/presets.featured.xml"] = "<rootnode><item/></rootnode>";
    Ship(newer);
    const FactoryBankUpdate update = Update();
    ASSERT_EQ(update.mResult, Result::Copied) << update.mError;

    std::map<std::string, std::string> expected = CopyOf(newer);
    // Files in places the bank does not use keep their path inside the refreshed tree.
    expected["KYV V/Factory/Mine/Own Pad"] = "own pad";
    expected["KYV V/Factory/Mine/Link"] = "-> " + (mFolder.Path() / "decoy").string();
    // Where the bank takes a place the user changed, theirs is set aside.
    expected["KYV V/Factory backup/Factory/Default"] = "my edit of the default";
    expected["KYV V/Factory backup/Factory/Glass Tine Piano"] = "my edit of the piano";
    // The backup folder repeats the path below the tree, so KYV V/Factory/Factory/Default becomes
    // KYV V/Factory backup/Factory/Default. This list lies outside the tree and lands directly in
    // the backup folder.
    expected["KYV V/Factory backup/presets.featured.xml"] = "<my list/>";
    EXPECT_EQ(Contents(Root()), expected);
    // Carried are Own Pad and the link; set aside are the two edited presets and the edited list.
    EXPECT_EQ(update.mCarried.size(), 2u);
    EXPECT_EQ(update.mSetAside.size(), 3u);
    EXPECT_EQ(ReadBytes(mFolder.Path() / "decoy"), "decoy");

    // A second refresh with the same edits again keeps both versions of the
    // user's file apart.
    WriteBytes(Root() / kTree / "Factory" / "Default", "my second edit");
    // The bank changes once more, so this update copies again and meets a user's edit whose backup
    // name is already taken.
    newer["KYV V/Factory/Factory/Default"] = "default preset, edited again";
    Ship(newer);
    ASSERT_EQ(Update().mResult, Result::Copied);
    EXPECT_EQ(ReadBytes(Root() / "KYV V/Factory backup/Factory/Default"), "my edit of the default");
    // The earlier backup keeps its plain name and the later one gets the number, so no edit
    // overwrites another.
    EXPECT_EQ(ReadBytes(Root() / "KYV V/Factory backup/Factory/Default (2)"), "my second edit");
    EXPECT_EQ(ReadBytes(Root() / kTree / "Factory" / "Default"), "default preset, edited again");
}

TEST_F(FactoryBankCopyTest, CopyOfALaterVersionIsKeptAndADamagedOneIsMadeAgain)
{
    // The versions are chosen so that comparing them as text would go wrong: 1.10.0 is later than
    // 1.9.7 because 10 > 9, although "1.1" sorts before "1.9".
    Ship(mBank, "1.10.0");
    ASSERT_EQ(Update().mResult, Result::Copied);
    const auto before = Contents(Root());
    Ship({{"KYV V/Factory/Factory/Default", "older default"}}, "1.9.7");
    const auto shipped = Contents(Source());
    EXPECT_EQ(Update().mResult, Result::KeptNewer);
    EXPECT_EQ(Contents(Root()), before);
    // The bundle's bank is the bank, not the user's presets to move.
    EXPECT_EQ(Contents(Source()), shipped);

    // A stamp the copy cannot read counts as no copy; files equal to the bank's
    // are neither carried nor set aside.
    Ship(mBank, "1.10.0");
    // "one" is not a number, so the stamp is refused as a whole, even though the files beside it
    // are intact.
    WriteBytes(Root() / kTree / ".factory-version", "version one\n");
    const FactoryBankUpdate update = Update();
    ASSERT_EQ(update.mResult, Result::Copied) << update.mError;
    EXPECT_TRUE(update.mSetAside.empty());
    EXPECT_TRUE(update.mCarried.empty());
    // The expected files include the bundle's stamp, so this also shows that the damaged stamp was
    // replaced.
    EXPECT_EQ(Contents(Root()), CopyOf(mBank));
}

TEST_F(FactoryBankCopyTest, DamagedBundleLeavesTheEarlierCopyAlone)
{
    Ship(mBank);
    ASSERT_EQ(Update().mResult, Result::Copied);
    const auto before = Contents(Root());
    std::map<std::string, std::string> newer = mBank;
    newer["KYV V/Factory/Factory/Default"] = "default preset, edited";
    // The bank must differ from the copy before a file is removed; with an unchanged stamp the
    // update could answer UpToDate without looking for the file.
    Ship(newer);
    // The stamp names a file the bundle lost.
    fs::remove(Source() / kTree / "Factory" / "Default");
    const FactoryBankUpdate update = Update();
    EXPECT_EQ(update.mResult, Result::Failed);
    EXPECT_NE(update.mError.find("Default"), std::string::npos) << update.mError;
    // The comparison includes the stamp, so the root is still marked as holding the earlier bank
    // and not the one that failed to copy.
    EXPECT_EQ(Contents(Root()), before);

    // A bundle without a stamped bank has nothing to copy.
    fs::remove(Source() / kTree / ".factory-version");
    EXPECT_EQ(Update().mResult, Result::NoBank);
    // Source and root are the same folder here, yet the missing stamp is what gets reported. Only
    // once the bank is stamped again does the same call answer SameFolder.
    EXPECT_EQ(UpdateFactoryBank(Source(), Source(), kTree).mResult, Result::NoBank);
    Ship(mBank);
    EXPECT_EQ(UpdateFactoryBank(Source(), Source(), kTree).mResult, Result::SameFolder);
}

// Two hosts starting at once: each copy is built apart and put in place whole,
// so the root ends with one complete copy and no temporary folder.
TEST_F(FactoryBankCopyTest, StartsAtOnceLeaveOneCompleteCopy)
{
    Ship(mBank);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // Without a root each round is a first start for all four threads; otherwise later rounds
        // would only find the copy up to date.
        fs::remove_all(Root());
        // Sized before the threads start and never grown, so the references they hold stay valid.
        // Each thread writes only its own element, which needs no lock, and the elements are read
        // after the joins.
        std::vector<FactoryBankUpdate> updates(4);
        std::vector<std::thread> starts;
        for (FactoryBankUpdate& update : updates)
            starts.emplace_back([&] { update = Update(); });
        for (std::thread& start : starts)
            start.join();
        // Which start does the copying depends on timing: a late one may find the finished copy.
        // Failed is not accepted, so losing the race must not count as an error.
        for (const FactoryBankUpdate& update : updates)
            EXPECT_TRUE(update.mResult == Result::Copied || update.mResult == Result::UpToDate) << update.mError;
        EXPECT_EQ(Contents(Root()), CopyOf(mBank));
        for (const auto& entry : fs::directory_iterator(Root() / "KYV V"))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// A host killed during its first start leaves its temporary folder; the next
// copy removes it, but never the folder of a copy still running.
TEST_F(FactoryBankCopyTest, CopyRemovesTheHalfCopiesOfEndedStartsOnly)
{
    Ship(mBank);
    const pid_t ended = testsupport::EndedProcessId();
    ASSERT_GT(ended, 0);
    // The folder's name carries the process id of the start that made it. This one belongs to a
    // process that has ended, so the folder is a leftover; the one below carries the test's own
    // id, which is still running.
    const fs::path half = Root() / "KYV V" / (".Factory.new-" + std::to_string(ended) + "-1");
    const fs::path running = Root() / "KYV V" / (".Factory.new-" + std::to_string(::getpid()) + "-99");
    WriteBytes(half / "Factory" / "Default", "half");
    WriteBytes(running / "Factory" / "Default", "running");

    ASSERT_EQ(Update().mResult, Result::Copied);
    EXPECT_FALSE(fs::exists(half));
    EXPECT_TRUE(fs::exists(running));
    // Removed by the test itself, as the update rightly leaves it and Contents would otherwise
    // list its file.
    fs::remove_all(running);
    EXPECT_EQ(Contents(Root()), CopyOf(mBank));
}

TEST_F(FactoryBankCopyTest, UserPresetsOfAnEarlierBundleMoveToTheRootOnce)
{
    Ship(mBank);
    // Planted after Ship, since Ship empties the bundle first. The stamp therefore does not name
    // these files, which is what sets Own Pad apart from the bank's presets in the same tree.
    WriteBytes(Source() / "KYV V/User/Mine/Bright Bass", "my preset");
    WriteBytes(Source() / "KYV V/User/Mine/Clash", "bundle's version");
    WriteBytes(Source() / "FactoryEdit/KYV V/Factory/Factory/Default.info", "favourite");
    WriteBytes(Source() / "tmp/Load/Default", "temporary");
    // Saved into the bundle's factory tree by an earlier build (sound-design mode).
    WriteBytes(Source() / "KYV V/Factory/Mine/Own Pad", "own pad");
    WriteBytes(Root() / "KYV V/User/Mine/Clash", "root's version");

    FactoryBankUpdate update = Update();
    ASSERT_EQ(update.mResult, Result::Copied) << update.mError;
    // Bright Bass, Default.info and Own Pad. Clash is held back by the different file in the root,
    // and the file below tmp does not count.
    EXPECT_EQ(update.mMoved.size(), 3u);
    EXPECT_EQ(ReadBytes(Root() / "KYV V/User/Mine/Bright Bass"), "my preset");
    EXPECT_EQ(ReadBytes(Root() / "KYV V/Factory/Mine/Own Pad"), "own pad");
    // Moved, not copied: once the root has the file it must be gone from the bundle, or the next
    // start would find it there again.
    EXPECT_FALSE(fs::exists(Source() / "KYV V/Factory/Mine/Own Pad"));
    EXPECT_EQ(ReadBytes(Root() / "FactoryEdit/KYV V/Factory/Factory/Default.info"), "favourite");
    EXPECT_FALSE(fs::exists(Source() / "KYV V/User/Mine/Bright Bass"));
    // A different file in its place: both stay, nothing is overwritten.
    ASSERT_EQ(update.mLeftInSource.size(), 1u);
    EXPECT_EQ(update.mLeftInSource[0], Source() / "KYV V/User/Mine/Clash");
    EXPECT_EQ(ReadBytes(Source() / "KYV V/User/Mine/Clash"), "bundle's version");
    EXPECT_EQ(ReadBytes(Root() / "KYV V/User/Mine/Clash"), "root's version");
    // The temporary preset files are not the user's work: left alone.
    EXPECT_TRUE(fs::exists(Source() / "tmp/Load/Default"));

    // Clash still lies in the bundle, but a file left behind neither forces another copy nor
    // counts as moved.
    update = Update();
    EXPECT_EQ(update.mResult, Result::UpToDate);
    EXPECT_TRUE(update.mMoved.empty());
}

TEST_F(FactoryBankCopyTest, StartMovesAndLogsInTheUsersProgramDataFolder)
{
    Ship(mBank);
    WriteBytes(Source() / "KYV V/User/Mine/Bright Bass", "my preset");
    // PrepareFactoryBank takes no paths. It has to find the bank through the resources folder, so
    // this folder is made beside the bundle's preset folder.
    const fs::path resources = Source().parent_path() / "Resources";
    fs::create_directories(resources);
    const fs::path programData = mFolder.Path() / "programdata";
    // Points the program data folder into the temporary folder, so the start does not work on the
    // presets of whoever runs the tests.
    Win32Test::ScopedEnv env("KYV_PROGRAMDATA_DIR", programData.string());
    auto* instance = Vorlake::Resources::GetInstance();
    // Kept as a string of its own because the next line destroys the instance; the pointer above
    // must not be used after that.
    const std::string previous = instance->GetResourcesFolder();
    Vorlake::Resources::DestroyInstance();
    Vorlake::Resources::GetInstance()->SetResourcesFolder(resources.string());
    {
        // Lives only in this block, so capturing ends before the resources are put back.
        presettest::LogCapture log;
        PrepareFactoryBank();
        const fs::path root = programData / "Vorlake" / "Presets";
        EXPECT_EQ(fs::path(GetPresetsRootFolder()), root);
        EXPECT_EQ(ReadBytes(root / "KYV V/Factory/Factory/Default"), "default preset");
        EXPECT_EQ(ReadBytes(root / "KYV V/User/Mine/Bright Bass"), "my preset");
        EXPECT_NE(log.Find("Factory bank copied"), "");
        const std::string moved = log.Find("Moved your file");
        EXPECT_NE(moved.find("Bright Bass"), std::string::npos) << moved;
        // Forgets the first start's lines, so the searches below see only what the second start
        // logs, which must be neither a move nor a copy.
        log.Clear();
        PrepareFactoryBank();
        EXPECT_EQ(log.Find("Moved your file"), "");
        EXPECT_EQ(log.Find("Factory bank copied"), "");
    }
    // The instance is shared by the whole test process, so later tests need the previous folder
    // back. The checks in the block above are EXPECTs, which carry on after a failure, so a failed
    // one does not skip this.
    Vorlake::Resources::DestroyInstance();
    Vorlake::Resources::GetInstance()->SetResourcesFolder(previous);
}

TEST(FactoryBankStampTest, ReadsWhatTheBuildWritesAndRefusesTheRest)
{
    const std::string digest = "0123456789abcdef0123456789abcdef";
    const std::string header = "# comment\r\nversion 1.2.3\ndigest " + digest + "\n";
    // The second argument chooses how much is read: false takes the file list as well, true stops
    // at the header.
    const FactoryBankStamp stamp =
        ParseFactoryBankStamp(header + "later words are ignored\nfile " + digest + " 12 KYV V/Factory/F/A b\n", false);
    EXPECT_EQ(stamp.mVersion, "1.2.3");
    EXPECT_EQ(stamp.mDigest, digest);
    ASSERT_EQ(stamp.mFiles.size(), 1u);
    // The path is the rest of the line after the size, so spaces inside it are kept.
    EXPECT_EQ(stamp.mFiles[0].mPath, "KYV V/Factory/F/A b");
    EXPECT_EQ(stamp.mFiles[0].mSize, 12u);
    ASSERT_NE(stamp.Find("KYV V/Factory/F/A b"), nullptr);
    // Find needs the whole path; the part before the space is not enough.
    EXPECT_EQ(stamp.Find("KYV V/Factory/F/A"), nullptr);
    // The header alone does not read a damaged file list.
    EXPECT_TRUE(ParseFactoryBankStamp(header + "file bad\n", true).mFiles.empty());

    // A valid digest and size, so that only the path appended to it can be the reason for refusal.
    const std::string file = "file " + digest + " 12 ";
    const struct
    {
        // A std::string rather than a const char*, because one row has a zero byte inside its
        // path, where a C string would end.
        std::string mText;
        std::string mWhy;
    } refused[] = {
        {"digest " + digest + "\n", "no version line"},
        {"version 1.0\n", "no digest line"},
        {"version 1..0\ndigest " + digest + "\n", "line 1: the version"},
        {"version 1.0a\ndigest " + digest + "\n", "line 1: the version"},
        {"version 1234567890\ndigest " + digest + "\n", "line 1: the version"},
        {"version 1.0\ndigest " + digest.substr(1) + "\n", "line 2: the digest"},
        {"version 1.0\ndigest 0123456789ABCDEF0123456789ABCDEF\n", "line 2: the digest"},
        {header + "file " + digest + " -1 a\n", "line 4: the file's size"},
        {header + "file " + digest + " 99999999999999999999999 a\n", "line 4: the file's size"},
        {header + "file xyz 12 a\n", "line 4: the file's digest"},
        {header + file + "../outside\n", "line 4: the file's path"},
        {header + file + "KYV V/../../outside\n", "line 4: the file's path"},
        {header + file + "/etc/passwd\n", "line 4: the file's path"},
        {header + file + "a//b\n", "line 4: the file's path"},
        {header + file + "a/./b\n", "line 4: the file's path"},
        {header + file + "a\\b\n", "line 4: the file's path"},
        {header + file + std::string("a\0b", 3) + "\n", "line 4: the file's path"},
        {header + file + "\n", "line 4: the file's path"},
        {header + file + "a\n" + file + "b\n" + file + "a\n", "the file \"a\" is named twice"},
    };
    for (const auto& [text, why] : refused)
    {
        SCOPED_TRACE(text);
        try
        {
            ParseFactoryBankStamp(text, false);
            ADD_FAILURE() << "accepted";
        }
        catch (const FactoryBankStampError& error)
        {
            // rfind with position 0 matches only at the start, so this is a prefix test: the row
            // fixes the line number and the part refused, and the rest of the message is free.
            EXPECT_EQ(std::string(error.what()).rfind(why, 0), 0u) << error.what();
        }
    }
}

TEST(FactoryBankStampTest, VersionsOrderByTheirNumbers)
{
    const struct
    {
        const char* mA;
        const char* mB;
        // The exact result, not just its sign: 1 when mA is later, -1 when it is earlier, 0 when
        // they are equal.
        int mOrder;
    } cases[] = {
        {"1.0.0", "1.0.0", 0}, {"1.0", "1.0.0", 0},   {"1.10", "1.9", 1},    {"1.9.9", "1.10", -1},
        {"2", "1.99.99", 1},   {"0.0.1", "0", 1},     {"10.0", "9.999", 1},  {"1.0.0.1", "1.0.0", 1},
        {"007", "7", 0},       {"1.2", "1.2.0.0", 0}, {"999999999", "1", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mA) + " vs " + c.mB);
        EXPECT_EQ(CompareFactoryBankVersions(c.mA, c.mB), c.mOrder);
        // Swapping the arguments must flip the result, which also catches a shorter version being
        // padded on one side only.
        EXPECT_EQ(CompareFactoryBankVersions(c.mB, c.mA), -c.mOrder);
    }
}

} // namespace
