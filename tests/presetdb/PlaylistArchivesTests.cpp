// Playlist archives on a real data folder: export to a zip file read back with
// unzip, import on the worker thread into the folder's database (read back with
// sqlite3), refusal of archives whose names lead elsewhere, paste of copied
// entries, and the migration of legacy projects at the database population.
#include "presetdb_support.h"

#include "XmlTestSupport.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistArchiveFiles.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistLegacyImporter.h"
#include "basictools/Resources.h"
#include "tests/support/DeflatedArchive.h"
#include "ziptool/src/ZipFile.h"
#include "Json/JsonData.h"
#include "Json/PlaylistFile.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <regex>
#include <set>
#include <thread>

#include <sys/stat.h>

using namespace presetdbtest;
using namespace Vorlake::JuceVorlakeLib;
namespace Legacy = Vorlake::JuceVorlakeLib::UserPresets::PlaylistLegacyImporter;

namespace
{
// A zip archive with any names, unsafe ones included.
std::string RawZip(const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    // Packs each pair as a raw deflate stream and hands it to kyvtest::DeflatedArchive with the
    // checksum and size of the uncompressed data. The names go through untouched and in the order
    // given, so a test can store "../evil.txt" or put "Zed" in front of "Alpha".
    std::vector<kyvtest::DeflatedEntry> entries;
    for (const auto& [name, data] : inEntries)
    {
        z_stream stream{};
        // The negative window size makes zlib write bare deflate data without its own header and
        // trailer. That is the form a zip entry holds; the CRC travels in the entry record
        // instead.
        deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest size the stream can reach, so the one deflate call with
        // Z_FINISH below fits without a loop. The string is cut to the real length afterwards.
        std::string deflated(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
        // The zlib input pointer is not const by default, hence the cast; deflate only reads from
        // it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
        stream.avail_out = static_cast<uInt>(deflated.size());
        deflate(&stream, Z_FINISH);
        deflated.resize(stream.total_out);
        deflateEnd(&stream);
        entries.push_back(
            {name, deflated, Vorlake::zip::ZipFile::ComputeCrc32(data), static_cast<std::uint32_t>(data.size())});
    }
    return kyvtest::DeflatedArchive(entries);
}

// Returns what the command prints on its standard output, or an empty string if the pipe cannot be
// opened. The exit status is not looked at, so an empty result may also come from a command that
// failed. Tests that expect an empty answer pair it with checks on the disk.
std::string RunCommand(const std::string& inCommand)
{
    std::string output;
    FILE* pipe = popen(inCommand.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    while (const std::size_t read = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, read);
    pclose(pipe);
    return output;
}

// Single quotes keep the shell from splitting names with spaces or parentheses, such as "KYV V" or
// "Live (1)". The path itself must hold no single quote.
std::string Quoted(const fs::path& inPath)
{
    return "'" + inPath.string() + "'";
}

// The entry names of an archive as unzip lists them.
std::set<std::string> UnzipNames(const fs::path& inZip)
{
    // With -Z1 unzip prints one bare name per line, and folder entries end in "/". The set drops
    // the stored order and any repeated name.
    std::set<std::string> names;
    std::istringstream lines(RunCommand("unzip -Z1 " + Quoted(inZip)));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.insert(line);
    return names;
}

// Every line of the playlists and init categories.
class PlaylistLog : public kyvtest::LineCollector
{
public:
    // CLog is one shared object and takes one listener at a time, so keep a single PlaylistLog
    // alive per scope. Lines gather from construction on, which is why tests create it just before
    // the call they examine, or after the setup whose output they do not care about.
    PlaylistLog()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        for (const char* category : {"playlists", "init"})
            log->SetCategoryLevel(category, kLogDebug);
        log->SetOutputListener(this);
    }
    ~PlaylistLog() override
    {
        // The listener is detached before anything else, so no line reaches an object that is
        // going away. The levels go back to a fixed warning level, not to values read at
        // construction.
        CLog::GetInstance()->SetOutputListener(nullptr);
        for (const char* category : {"playlists", "init"})
            CLog::GetInstance()->SetCategoryLevel(category, kLogWarning);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    // The log keeps the address of this object, so a copy would not be the registered listener,
    // yet its destructor would detach the real one.
    PlaylistLog(const PlaylistLog&) = delete;
    PlaylistLog& operator=(const PlaylistLog&) = delete;
    bool Has(const std::string& inText)
    {
        for (const std::string& line : Lines())
            if (line.find(inText) != std::string::npos)
                return true;
        return false;
    }
    // The text written after the source location that names the operation:
    // "PlaylistControllerArchives.cpp:<line> [<operation>] <text>".
    bool HasLocated(const std::string& inOperation, const std::string& inText)
    {
        // Example: in "| PlaylistControllerArchives.cpp:120 [Export] text" the search starts
        // behind the colon, skips the digits 120 and stops at the blank. That must be the very
        // position where " [Export] text" begins, so the operation has to follow the line number
        // directly, and the number itself may change freely.
        const std::string file = "| PlaylistControllerArchives.cpp:";
        const std::string named = " [" + inOperation + "] " + inText;
        for (const std::string& line : Lines())
        {
            const std::size_t from = line.find(file);
            const std::size_t at = line.find(named);
            if (from != std::string::npos && at != std::string::npos &&
                line.find_first_not_of("0123456789", from + file.size()) == at)
                return true;
        }
        return false;
    }
};

class ArchivesController : public PlaylistController
{
public:
    using PlaylistController::PlaylistController;
    // When set, ProcessPresetsFromImport reports failure without calling the base, which lets a
    // test break an import at its scan step. It is read at the time of the call, so it can be
    // switched between imports.
    bool mFailScan = false;

protected:
    // Reports success without loading, so the tests need nothing that could play a preset.
    bool LoadPresetFile(const std::string&) override { return true; }
    bool ProcessPresetsFromImport() override { return !mFailScan && PlaylistController::ProcessPresetsFromImport(); }
};

// Keeps the data folder one level below the temporary folder. Archives, decoys and resources lie
// beside it, so a test can wipe the data and still have its archive, or notice a file that was
// written outside.
class PlaylistArchivesTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        // Links in the temporary path are resolved once, because tests compare path strings with
        // logged messages and stored paths. The folder has to exist for fs::canonical, so the base
        // SetUp runs first.
        mFolder = fs::canonical(mFolder);
        mData = mFolder / "data";
        fs::create_directories(mData);
    }
    void TearDown() override
    {
        // The playlists hold a plain pointer to the browser controller and must go before it. Both
        // go before the base class tears down.
        mPlaylists.reset();
        mController.reset();
        PresetDbTest::TearDown();
    }
    fs::path Db() const { return mData / "db.db3"; }
    fs::path WritePreset(const std::string& inName)
    {
        // The bank name in the preset matches its folder, "User/Mine". The returned path is the
        // one a playlist entry can be made from.
        PresetData preset(PresetDataId("Mine", inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        const fs::path file = mData / "KYV V" / "User" / "Mine" / inName;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        return file;
    }
    void Populate()
    {
        // The population runs on a controller of its own, in an inner scope, with the test's
        // controllers closed. It is destroyed before Open makes new ones, so those start from the
        // finished database and hold no state from before the scan.
        mPlaylists.reset();
        mController.reset();
        {
            PresetBrowserController pass(Db().string(), nullptr, {"KYV V"});
            pass.Initialize(true, false, false);
        }
        Open();
    }
    void Open()
    {
        // Assigning mController destroys the previous one, so the playlists that point to it are
        // dropped first. This matters when Open is called a second time.
        mPlaylists.reset();
        mController =
            std::make_unique<PresetBrowserController>(Db().string(), nullptr, std::vector<std::string>{"KYV V"});
        mPlaylists = std::make_unique<ArchivesController>(mController.get());
    }
    PlaylistFile File(const std::string& inName)
    {
        // Serves both for a playlist that is about to be made and for reading one back from disk.
        // It needs mController, so Populate or Open must have run before.
        return PlaylistFile(inName, "KYV V", mController.get(), mController->GetUsableModel(), true, false);
    }
    // "Live": song "Intro" with P1, P2 and song "Outro" with P3.
    void MakeLive()
    {
        for (const char* name : {"P1", "P2", "P3"})
            WritePreset(name);
        // The population comes after the presets are written, so that the scan meets them, and
        // before File, which uses the controller it creates.
        Populate();
        PlaylistFile file = File("Live");
        // Both presets go in through this reference before the next AddSong, so nothing here
        // depends on a song staying at the same address when another is added.
        JsonData::Song& intro = file.AddSong("Intro", -1);
        file.AddPreset((mData / "KYV V/User/Mine/P1").string(), intro, -1);
        file.AddPreset((mData / "KYV V/User/Mine/P2").string(), intro, -1);
        JsonData::Song& outro = file.AddSong("Outro", -1);
        file.AddPreset((mData / "KYV V/User/Mine/P3").string(), outro, -1);
        file.Save(true);
        // The playlist was saved through PlaylistFile and not through mPlaylists, so the
        // controller is asked to read its list again.
        mPlaylists->GetPlaylistNamesAndIndices();
    }
    fs::path Playlists() const { return mData / "KYV V" / "Playlists"; }
    std::vector<std::string> Sql(const std::string& inSql)
    {
        // A separate sqlite3 process reads the file, so the answer shows what is stored and not
        // what the controllers remember. The statement stands in double quotes for the shell:
        // write SQL strings with single quotes and avoid double quotes, "$" and backticks. Each
        // row becomes one string.
        std::vector<std::string> rows;
        std::istringstream lines(RunCommand("sqlite3 " + Quoted(Db()) + " \"" + inSql + "\""));
        for (std::string line; std::getline(lines, line);)
            rows.push_back(line);
        return rows;
    }
    std::set<std::string> Uuids(const std::string& inPlaylist)
    {
        // The rows come back as a set, so its size is the number of different identifiers.
        // Expecting 3 therefore also shows that no two entries share one.
        const auto rows = Sql("SELECT pp.uuid FROM Playlist_Presets pp JOIN Playlists_V2 p ON p.key_id = "
                              "pp.playlist_key WHERE p.name = '" +
                              inPlaylist + "'");
        return {rows.begin(), rows.end()};
    }
    bool Import(const fs::path& inArchive) { return mPlaylists->ImportAndWait(inArchive.wstring()); }
    // Exports Live to a file outside the data folder.
    fs::path ExportLive(const std::string& inFile = "Live.aplst")
    {
        // Written beside the data folder, so it survives a test that removes mData and imports
        // into an empty one.
        const fs::path zip = mFolder / inFile;
        EXPECT_TRUE(mPlaylists->Export("Live", zip.string(), "Live"));
        return zip;
    }
    // Every file below the folder (relative, generic).
    static std::set<std::string> FilesBelow(const fs::path& inFolder)
    {
        // Folders are listed as well as files. A missing folder gives an empty set, the same as an
        // empty one, so add an fs::exists check where the difference matters. Links to folders are
        // listed but not entered, which is the iterator's default.
        std::set<std::string> files;
        if (fs::exists(inFolder))
            for (const auto& entry : fs::recursive_directory_iterator(inFolder))
                files.insert(entry.path().lexically_relative(inFolder).generic_string());
        return files;
    }

    // Sets up the JUCE message loop that imports and callAsync use. It is declared before the
    // controllers, so it is destroyed after them.
    const juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mData;
    // Declared before mPlaylists, so that even without TearDown the members are destroyed in the
    // needed order, playlists first.
    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<ArchivesController> mPlaylists;
};

// -- Export ------------------------------------------------------------------------------------------

TEST_F(PlaylistArchivesTest, ExportListsTheJsonSongsEntriesAndPresets)
{
    MakeLive();
    // A link inside the folder leads to a decoy beside it: it stays out.
    fs::create_directories(mFolder / "decoy");
    xmltest::WriteBytes(mFolder / "decoy" / "secret", "secret");
    fs::create_directory_symlink(mFolder / "decoy", Playlists() / "Live" / "Intro" / "link");
    const fs::path zip = ExportLive();
    std::set<std::string> expected{"Live/Live.json", "Live/Intro/", "Live/Outro/"};
    PlaylistFile file = File("Live");
    for (const JsonData::Song& song : file.GetData().songs)
        for (const JsonData::PlaylistPreset& entry : song.presets)
        {
            expected.insert("Live/" + song.name + "/" + entry.uuid + "/");
            expected.insert("Live/" + song.name + "/" + entry.uuid + "/" + entry.name);
        }
    // Three fixed names plus two for each of P1, P2 and P3 make 3 + 3 * 2 = 9. If the playlist
    // were read back empty, the set would stop at 3 and the comparison could pass for an empty
    // archive.
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(UnzipNames(zip), expected);
    // Only the archive itself is left beside it.
    EXPECT_EQ(FilesBelow(mFolder).count("Live.aplst"), 1u);
    // A leftover ".part" file would mean that an intermediate file was not renamed or removed.
    for (const std::string& name : FilesBelow(mFolder))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(PlaylistArchivesTest, FailedExportLeavesNoFileAndKeepsAnEarlierOne)
{
    MakeLive();
    PlaylistLog log;
    // The folder of the target does not exist.
    const fs::path missing = mFolder / "nowhere" / "Live.aplst";
    EXPECT_FALSE(mPlaylists->Export("Live", missing.string(), "Live"));
    // A failed export must not create the folder it was pointed to either.
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_TRUE(log.HasLocated("Export", "[PlaylistFile::Export] Couldn't zip : " + missing.string() + " : "));
    // An unknown playlist or a root name with a separator: an earlier file stays as it was.
    const fs::path earlier = mFolder / "Earlier.aplst";
    xmltest::WriteBytes(earlier, "earlier");
    // Two separate refusals against the same target: first the playlist is unknown, then the
    // playlist exists but the root name would lead out of the archive's own folder. The earlier
    // file has to come through both with its bytes unchanged.
    EXPECT_FALSE(mPlaylists->Export("Nope", earlier.string(), "Nope"));
    EXPECT_FALSE(mPlaylists->Export("Live", earlier.string(), "../Live"));
    EXPECT_EQ(xmltest::ReadBytes(earlier), "earlier");
    EXPECT_EQ(FilesBelow(mFolder).count("Earlier.aplst"), 1u);
    EXPECT_TRUE(mPlaylists->GetPlaylistNames() == std::vector<std::string>{"Live"});
}

// -- Import ------------------------------------------------------------------------------------------

TEST_F(PlaylistArchivesTest, ImportKeepsIdentifiersThenRenamesOnAClash)
{
    MakeLive();
    const fs::path zip = ExportLive();
    // Read now, because the database these identifiers come from is deleted below.
    const std::set<std::string> exported = Uuids("Live");
    ASSERT_EQ(exported.size(), 3u);

    // A clean data folder: the same name and identifiers.
    mPlaylists.reset();
    // Both controllers are closed before the data folder goes, since the database file lies inside
    // it.
    mController.reset();
    fs::remove_all(mData);
    fs::create_directories(mData);
    Populate();
    ASSERT_TRUE(Import(zip));
    EXPECT_EQ(Uuids("Live"), exported);
    // Counts the preset rows under the playlist's folder: one for each of P1, P2 and P3. This
    // shows that the import scanned the copied files into the database and did not stop at the
    // playlist row.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/Playlists/Live/%'"),
              std::vector<std::string>{"3"});
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
    EXPECT_TRUE(mPlaylists->PlaylistExists("Live"));

    // Again: "Live (1)" with three new identifiers its entries point to.
    ASSERT_TRUE(Import(zip));
    EXPECT_TRUE(fs::exists(Playlists() / "Live (1)" / "Live (1).json"));
    // The JSON file takes the new name together with the folder. A file still called "Live.json"
    // inside "Live (1)" would no longer match its folder.
    EXPECT_FALSE(fs::exists(Playlists() / "Live (1)" / "Live.json"));
    const std::set<std::string> renamed = Uuids("Live (1)");
    ASSERT_EQ(renamed.size(), 3u);
    // Four groups of four lowercase hex digits, as in "0a1b-2c3d-4e5f-6789".
    const std::regex pattern("^[0-9a-f]{4}(-[0-9a-f]{4}){3}$");
    PlaylistFile file = File("Live (1)");
    for (const JsonData::Song& song : file.GetData().songs)
        for (const JsonData::PlaylistPreset& entry : song.presets)
        {
            EXPECT_TRUE(std::regex_match(entry.uuid, pattern)) << entry.uuid;
            // The old identifiers still belong to "Live", so the second copy may not reuse them.
            // The three checks that follow from here tie the JSON entry, the database row and the
            // folder on disk to the same new identifier.
            EXPECT_EQ(exported.count(entry.uuid), 0u);
            EXPECT_EQ(renamed.count(entry.uuid), 1u);
            EXPECT_TRUE(fs::exists(Playlists() / "Live (1)" / song.name / entry.uuid / entry.name)) << entry.path;
        }
    EXPECT_TRUE(mPlaylists->PlaylistExists("Live (1)"));
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
}

// An import unpacks beside the playlists' folders, under a name no playlist
// takes: a playlist named "tmp" stays whole through an import and is
// imported itself, and a folder an interrupted import left becomes no playlist.
TEST_F(PlaylistArchivesTest, ImportKeepsAPlaylistOfAnyNameAndLeavesNoPlaylistBehind)
{
    MakeLive();
    const fs::path zip = ExportLive();
    {
        PlaylistFile file = File("tmp");
        JsonData::Song& song = file.AddSong("Mine", -1);
        file.AddPreset((mData / "KYV V/User/Mine/P1").string(), song, -1);
        file.Save(true);
        ASSERT_TRUE(file.WasWritten());
    }
    mPlaylists->GetPlaylistNamesAndIndices();
    const std::set<std::string> kept = FilesBelow(Playlists() / "tmp");
    // Makes sure the snapshot holds something; two empty sets would also compare equal in the
    // checks below.
    ASSERT_EQ(kept.count("tmp.json"), 1u);
    ASSERT_TRUE(Import(zip));
    EXPECT_EQ(FilesBelow(Playlists() / "tmp"), kept);
    EXPECT_TRUE(mPlaylists->PlaylistExists("tmp"));
    EXPECT_TRUE(mPlaylists->PlaylistExists("Live (1)"));

    // Importing the playlist called "tmp" itself: the name is taken, so the copy becomes "tmp (1)"
    // and the original keeps its files.
    const fs::path tmpZip = mFolder / "tmp.aplst";
    ASSERT_TRUE(mPlaylists->Export("tmp", tmpZip.string(), "tmp"));
    ASSERT_TRUE(Import(tmpZip));
    EXPECT_EQ(FilesBelow(Playlists() / "tmp"), kept);
    EXPECT_TRUE(fs::is_regular_file(Playlists() / "tmp (1)" / "tmp (1).json"));
    EXPECT_TRUE(mPlaylists->PlaylistExists("tmp (1)"));

    // What an interrupted import left: the next population makes nothing of it.
    fs::create_directories(Playlists() / kPlaylistImportFolder);
    // Puts a complete, readable playlist inside the import folder. The population could load it if
    // it looked there, so its absence afterwards is not due to broken content.
    fs::copy(Playlists() / "tmp", Playlists() / kPlaylistImportFolder / "tmp", fs::copy_options::recursive);
    Populate();
    EXPECT_FALSE(mPlaylists->PlaylistExists(kPlaylistImportFolder));
    EXPECT_TRUE(mPlaylists->PlaylistExists("tmp"));
    EXPECT_EQ(FilesBelow(Playlists() / "tmp"), kept);
}

TEST_F(PlaylistArchivesTest, ImportUnderAnotherFileNameKeepsTheFolderName)
{
    MakeLive();
    const fs::path zip = ExportLive("Other.zip");
    PlaylistLog log;
    ASSERT_TRUE(Import(zip));
    // The archive is called "Other" but its top folder is "Live". The folder name wins, and since
    // "Live" exists already the result is "Live (1)"; the file name appears in the warning alone.
    EXPECT_TRUE(log.Has("[PlaylistController::Import] Playlist filename has been changed from Live to Other"));
    EXPECT_TRUE(fs::exists(Playlists() / "Live (1)" / "Live (1).json"));
    EXPECT_FALSE(fs::exists(Playlists() / "Other"));
}

// An archive named after none of its folders, with two top-level folders:
// the first name in byte order decides, not the order the archive stores.
TEST_F(PlaylistArchivesTest, ImportTakesTheTopFolderOfTheFirstNameInByteOrder)
{
    MakeLive();
    const auto json = [](const std::string& inName) {
        return R"({"version":2,"name":")" + inName + R"(","instrument":"KYV V","idx":0,"songs":[]})";
    };
    const fs::path zip = mFolder / "Mixed.aplst";
    // "Zed" is stored first, but "A" sorts before "Z", so "Alpha" must be chosen. With the stored
    // order deciding, the log line would name Zed.
    xmltest::WriteBytes(zip, RawZip({{"Zed/Zed.json", json("Zed")}, {"Alpha/Alpha.json", json("Alpha")}}));
    PlaylistLog log;
    ASSERT_TRUE(Import(zip));
    EXPECT_TRUE(log.Has("[PlaylistController::Import] Playlist filename has been changed from Alpha to Mixed"));
    EXPECT_TRUE(fs::exists(Playlists() / "Alpha" / "Alpha.json"));
    EXPECT_FALSE(fs::exists(Playlists() / "Zed"));
}

TEST_F(PlaylistArchivesTest, ArchivesLeadingOutsideAreRefusedWhole)
{
    MakeLive();
    // The decoy folder exists already, so an entry that got out would find a place to land and be
    // seen there.
    const fs::path decoy = mFolder / "decoy";
    fs::create_directories(decoy);
    // Valid and for the right instrument, so the bad entry name is the one reason left to refuse
    // the archive.
    const std::string json = R"({"version":2,"name":"Bad","instrument":"KYV V","idx":0,"songs":[]})";
    // One case for each way out: parent steps, an absolute path, backslashes, steps back through
    // the archive's own folder, and a drive letter. Backslashes and "C:" are ordinary characters
    // in a POSIX file name, yet they have to be refused here too.
    const std::vector<std::string> evil{"../evil.txt", "../../decoy/evil.txt",      (decoy / "abs.txt").string(),
                                        "a\\..\\b",    "Bad/../../../decoy/up.txt", "C:/evil.txt"};
    const auto before = Sql("SELECT COUNT(*) FROM Playlists_V2");
    for (const std::string& name : evil)
    {
        SCOPED_TRACE(name);
        const fs::path zip = mFolder / "Bad.aplst";
        // The harmless entries come first in byte order: nothing of them is written either.
        xmltest::WriteBytes(zip,
                            RawZip({{"Bad/Bad.json", json}, {"Bad/S/0000-0000-0000-0000/x", "x"}, {name, "evil"}}));
        PlaylistLog log;
        EXPECT_FALSE(Import(zip));
        EXPECT_TRUE(log.Has("[PlaylistController::Import] Couldn't unzip : "));
        EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
        EXPECT_FALSE(fs::exists(Playlists() / "Bad"));
        EXPECT_TRUE(FilesBelow(decoy).empty());
        // These are the places plain parent steps would reach: "../evil.txt" goes from the import
        // folder to the playlists folder, and one step more would reach the instrument's folder.
        EXPECT_FALSE(fs::exists(Playlists() / "evil.txt"));
        EXPECT_FALSE(fs::exists(mData / "KYV V" / "evil.txt"));
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM Playlists_V2"), before);
    }
}

TEST_F(PlaylistArchivesTest, ImportRefusesWrongInstrumentsAndMissingJson)
{
    MakeLive();
    // The message depends on how far the file gets. A readable instrument that differs is named,
    // even when it is the number 5. A missing instrument or a root that is an array counts as
    // invalid, and text that ends too early fails to load.
    const struct
    {
        std::string json;
        std::string message;
    } cases[] = {
        {R"({"version":2,"name":"Set","instrument":"Other","idx":0,"songs":[]})",
         "[PlaylistController::Import] Wrong instrument : Other | KYV V"},
        {R"({"version":2,"name":"Set","instrument":5,"idx":0,"songs":[]})",
         "[PlaylistController::Import] Wrong instrument : 5 | KYV V"},
        {R"({"version":2,"name":"Set","idx":0})", "[PlaylistController::Import] Invalid Json file : "},
        {R"([1,2])", "[PlaylistController::Import] Invalid Json file : "},
        {R"({"version":2,)", "[PlaylistController::Import] Failed to load : "},
    };
    const auto before = Sql("SELECT COUNT(*) FROM Playlists_V2");
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.json);
        const fs::path zip = mFolder / "Set.aplst";
        xmltest::WriteBytes(zip, RawZip({{"Set/Set.json", item.json}}));
        PlaylistLog log;
        EXPECT_FALSE(Import(zip));
        EXPECT_TRUE(log.HasLocated("ImportInNewThread", item.message));
        EXPECT_FALSE(fs::exists(Playlists() / "Set"));
        EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM Playlists_V2"), before);
    }
    const fs::path zip = mFolder / "Set.aplst";
    // The top folder is "Set", so the import looks for "Set/Set.json". Another JSON file beside
    // that name does not count.
    xmltest::WriteBytes(zip, RawZip({{"Set/Other.json", "{}"}}));
    PlaylistLog log;
    EXPECT_FALSE(Import(zip));
    // The quotes around the path belong to the expected text.
    EXPECT_TRUE(log.Has("[PlaylistController::Import] The playlist doesn't contain any JSON file : \"" +
                        (Playlists() / kPlaylistImportFolder / "Set" / "Set.json").string() + "\""));
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
    // A name made of the archive's top folder is checked like a typed one.
    xmltest::WriteBytes(zip, RawZip({{"../Set.json", "{}"}}));
    EXPECT_FALSE(Import(zip));
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
}

TEST_F(PlaylistArchivesTest, FailedScanRemovesTheImportedPlaylist)
{
    MakeLive();
    const fs::path zip = ExportLive();
    // The scan comes after the files are in place, so failing it tests the undoing: the folder
    // "Live (1)" and its database row must both be gone, while the "Live" that was there before
    // stays.
    mPlaylists->mFailScan = true;
    EXPECT_FALSE(Import(zip));
    EXPECT_FALSE(fs::exists(Playlists() / "Live (1)"));
    EXPECT_TRUE(Sql("SELECT key_id FROM Playlists_V2 WHERE name = 'Live (1)'").empty());
    EXPECT_TRUE(fs::exists(Playlists() / "Live" / "Live.json"));
}

TEST_F(PlaylistArchivesTest, OnlyOneImportRunsAtATime)
{
    MakeLive();
    const fs::path zip = ExportLive();
    // A second import asked for while one runs (from a message it dispatches) is refused.
    bool nested = true;
    // Both flags start at the value that would fail the test. If the message were never
    // dispatched, the check on ran would catch it, and nested could not pass by accident.
    bool ran = false;
    // The message is queued here and runs while the import below waits for its worker. The nested
    // call therefore arrives on the message thread with the first import still under way.
    juce::MessageManager::callAsync([&] {
        ran = true;
        nested = Import(zip);
    });
    EXPECT_TRUE(Import(zip));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(nested);
    // And off the message thread nothing starts.
    bool offThread = true;
    // Joined at once, so offThread is written before it is read and no two calls overlap.
    std::thread([&] { offThread = Import(zip); }).join();
    EXPECT_FALSE(offThread);
    EXPECT_TRUE(Import(zip));
    // Two of the four calls succeed: the first makes "Live (1)" and this last one "Live (2)". The
    // refused calls must not use up a name, so there is no "Live (3)".
    EXPECT_TRUE(fs::exists(Playlists() / "Live (2)"));
    EXPECT_FALSE(fs::exists(Playlists() / "Live (3)"));
}

// -- Paste -------------------------------------------------------------------------------------------

TEST_F(PlaylistArchivesTest, PasteAppendsOrRefusesWithoutTrace)
{
    MakeLive();
    ASSERT_TRUE(mPlaylists->SetCurrentPlaylist("Live"));
    // [Intro],P1,P2,[Outro],P3
    ASSERT_EQ(mPlaylists->GetElements().size(), 5u);
    // Positions count the song headers too, so 1 is P1 and not P2.
    mPlaylists->CopyElements({1});
    const std::string json = (Playlists() / "Live" / "Live.json").string();
    const std::string before = xmltest::ReadBytes(json);
    const auto files = FilesBelow(Playlists());
    const auto rows = Sql("SELECT COUNT(*) FROM Preset_Id");

    // The five elements have positions 0 to 4, so 5 is already out of range and is not taken as an
    // append. An empty name stands for the current playlist, as the pastes below show.
    EXPECT_FALSE(mPlaylists->PasteCopiedElements("", 5));
    EXPECT_FALSE(mPlaylists->PasteCopiedElements("Live", 40));
    EXPECT_EQ(FilesBelow(Playlists()), files);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id"), rows);
    EXPECT_EQ(xmltest::ReadBytes(json), before);

    // -2 appends after the last element, twice under two identifiers.
    ASSERT_TRUE(mPlaylists->PasteCopiedElements("", -2));
    // The element list is refreshed after each paste, so the next paste and the checks see the new
    // entry.
    mPlaylists->RefreshCurrentPlaylist();
    ASSERT_TRUE(mPlaylists->PasteCopiedElements("", -2));
    mPlaylists->RefreshCurrentPlaylist();
    const auto& elements = mPlaylists->GetElements();
    ASSERT_EQ(elements.size(), 7u);
    EXPECT_EQ(elements[5].entry.name, "P1");
    EXPECT_EQ(elements[6].entry.name, "P1");
    // The entry lands behind P3, so it belongs to the song that holds the last element.
    EXPECT_EQ(elements[5].entry.songName, "Outro");
    EXPECT_NE(elements[5].entry.uuid, elements[6].entry.uuid);
    EXPECT_NE(elements[5].entry.uuid, elements[1].entry.uuid);
    // Each paste makes a file of its own, under its own identifier in the folder of the song it
    // joined. With the three original entries this gives 3 + 2 = 5 identifiers.
    for (const int i : {5, 6})
        EXPECT_TRUE(fs::exists(Playlists() / "Live" / "Outro" / elements[i].entry.uuid / "P1"));
    EXPECT_EQ(Uuids("Live").size(), 5u);
    // 0 goes right after the first element.
    ASSERT_TRUE(mPlaylists->PasteCopiedElements("Live", 0));
    mPlaylists->RefreshCurrentPlaylist();
    // The first element is the [Intro] header at position 0, so the new P1 is at 1 and the earlier
    // elements move down by one.
    EXPECT_EQ(mPlaylists->GetElements()[1].entry.name, "P1");
    EXPECT_EQ(mPlaylists->GetElements().size(), 8u);
}

TEST_F(PlaylistArchivesTest, PasteOfAVanishedPresetChangesNothing)
{
    MakeLive();
    ASSERT_TRUE(mPlaylists->SetCurrentPlaylist("Live"));
    // P2 is still there, P3's copy goes: the copy of P2 made first is taken back.
    mPlaylists->CopyElements({2, 4});
    // Held as a copy of the string, since the expected log line needs it after the paste.
    const std::string vanished = mPlaylists->GetElements()[4].entry.filePath;
    // Removed before the snapshot below, so the file lists before and after the paste can be
    // compared directly. P2 is copied first and P3 fails, which means the paste has work to undo.
    fs::remove(vanished);
    const std::string json = (Playlists() / "Live" / "Live.json").string();
    const std::string before = xmltest::ReadBytes(json);
    const auto files = FilesBelow(Playlists());
    const auto rows = Sql("SELECT COUNT(*) FROM Preset_Id");
    PlaylistLog log;
    EXPECT_FALSE(mPlaylists->PasteCopiedElements("Live", -2));
    EXPECT_TRUE(log.HasLocated("PasteCopiedElements",
                               "[PlaylistController::PasteCopiedElements] Failed to copy file : " + vanished + " to "));
    EXPECT_EQ(xmltest::ReadBytes(json), before);
    EXPECT_EQ(FilesBelow(Playlists()), files);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Preset_Id"), rows);
}

// -- Legacy projects -----------------------------------------------------------------------------------

class LegacyProjectsTest : public PlaylistArchivesTest
{
protected:
    void SetUp() override
    {
        PlaylistArchivesTest::SetUp();
        mResources = mFolder / "resources";
        mProjects = mResources / "projects";
        fs::create_directories(mProjects);
        PresetData preset(PresetDataId("Mine", "Lead", "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        // A real preset file is written once and kept as bytes. Archives can then carry a preset
        // the importer is able to read, next to entries that are not presets.
        const fs::path scratch = mFolder / "scratch" / "Lead";
        fs::create_directories(scratch.parent_path());
        ASSERT_TRUE(PresetData::WritePresetFile(scratch, preset));
        mPresetBytes = xmltest::ReadBytes(scratch);
    }
    // A project archive: a bundle folder of another name holding the concert.
    void WriteProject(const std::string& inName, const std::string& inConcert,
                      const std::vector<std::pair<std::string, std::string>>& inFiles)
    {
        // File paths in inFiles are relative to the folder that holds the concert file, so
        // "Pads/Lead" answers to the playlist "Pads" with the preset path "Lead".
        std::vector<std::pair<std::string, std::string>> entries{
            {"Old.meridoxconcert/Playlist/plugin.concert.xml", inConcert}};
        for (const auto& [path, bytes] : inFiles)
            entries.emplace_back("Old.meridoxconcert/Playlist/" + path, bytes);
        xmltest::WriteBytes(mProjects / (inName + ".aplst"), RawZip(entries));
    }
    fs::path mResources;
    fs::path mProjects;
    std::string mPresetBytes;
};

TEST_F(LegacyProjectsTest, ProjectsBecomePlaylistsOnceWithTheirBackup)
{
    xmltest::WriteBytes(mProjects / "project_info.xml", "<rootnode/>");
    // Two presets are good: one in a subfolder without a name, one with the name "Two". The other
    // two try to leave the folder, one by its path and one by its name.
    WriteProject(
        "A",
        R"(<rootnode><playlist name="Pads" notes="n"><preset path="sub/Lead"/><preset path="Lead" name="Two"/>)"
        R"(<preset path="../../x"/><preset path="Lead" name="../y"/></playlist><other/></rootnode>)",
        {{"Pads/sub/Lead", mPresetBytes}, {"Pads/Lead", mPresetBytes}});
    xmltest::WriteBytes(mProjects / "Demo Playlist.aplst", RawZip({{"Demo/x", "demo"}}));
    xmltest::WriteBytes(mResources / "ProjectsBackup.zip", "an earlier backup");
    xmltest::WriteBytes(mFolder / "x", "decoy");
    Populate();

    PlaylistLog log;
    Legacy::LegacyPlaylistMap migrated;
    ASSERT_TRUE(Legacy::ImportLegacyMeridox(migrated, mResources, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::UpdatePathPresetToMove] Preset Pads/../../x"));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::UpdatePathPresetToMove] Preset Pads/Lead named ../y"));
    ASSERT_EQ(migrated.count("A"), 1u);
    ASSERT_EQ(migrated["A"].size(), 1u);
    const auto& entries = migrated["A"][0].presets;
    // The refused entries stay in the list with the path the file gave them; they are left out of
    // the copying. The database check further down accordingly finds two identifiers and not four.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Lead");
    EXPECT_EQ(entries[1].name, "Two");
    EXPECT_EQ(entries[2].path, "../../x");
    EXPECT_EQ(xmltest::ReadBytes(mFolder / "x"), "decoy");
    EXPECT_FALSE(fs::exists(mProjects));
    // The new backup takes the plain name and the earlier one moves on to "(1)", so neither
    // overwrites the other.
    EXPECT_EQ(xmltest::ReadBytes(mResources / "ProjectsBackup (1).zip"), "an earlier backup");
    const std::set<std::string> backup = UnzipNames(mResources / "ProjectsBackup.zip");
    for (const char* name :
         {"projects/", "projects/project_info.xml", "projects/A.aplst", "projects/Demo Playlist.aplst"})
        EXPECT_EQ(backup.count(name), 1u) << name;

    mPlaylists->SaveLegacyPlaylists(migrated);
    // One line per playlist written, not one from the controller and one from the file.
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& inLine) { return inLine.find("Saving playlist A") != std::string::npos; }),
        1);
    // The playlist is looked for after a fresh population, which shows that the written files
    // alone are enough to bring it back.
    Populate();
    EXPECT_TRUE(mPlaylists->PlaylistExists("A"));
    EXPECT_EQ(Uuids("A"), (std::set<std::string>{entries[0].id, entries[1].id}));
    EXPECT_TRUE(fs::exists(Playlists() / "A" / "Pads" / entries[0].id / "Lead"));
    EXPECT_TRUE(fs::exists(Playlists() / "A" / "Pads" / entries[1].id / "Two"));

    // Done: nothing more happens.
    Legacy::LegacyPlaylistMap again;
    // The projects folder is gone after the first run, which counts as success with nothing to
    // report.
    EXPECT_TRUE(Legacy::ImportLegacyMeridox(again, mResources, mData));
    EXPECT_TRUE(again.empty());
}

TEST_F(LegacyProjectsTest, ConcertArchivesImportAsPlaylists)
{
    Populate();
    const std::string concert = R"(<rootnode><playlist name="Pads"><preset path="Lead"/></playlist></rootnode>)";
    // A bundle holds the concert file and the one preset it names; the top folder's name is the
    // part that varies.
    const auto bundle = [&](const std::string& inFolder) {
        return RawZip(
            {{inFolder + "/Playlist/plugin.concert.xml", concert}, {inFolder + "/Playlist/Pads/Lead", mPresetBytes}});
    };
    // The bundle named after the archive.
    xmltest::WriteBytes(mFolder / "Y.zip", bundle("Y.aplst"));
    ASSERT_TRUE(Import(mFolder / "Y.zip"));
    EXPECT_TRUE(mPlaylists->PlaylistExists("Y"));
    // One identifier for the single preset shows that the entry reached the database and not just
    // the playlist's name.
    EXPECT_EQ(Uuids("Y").size(), 1u);
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
    // Another name: the bundle's own name wins, with the warning.
    xmltest::WriteBytes(mFolder / "Z.zip", bundle("X.aplst"));
    // Stays alive to the end of the test, so it also collects the lines of the unreadable concert
    // below.
    PlaylistLog log;
    ASSERT_TRUE(Import(mFolder / "Z.zip"));
    EXPECT_TRUE(log.Has("[PlaylistController::Import] Playlist filename has been changed from X.aplst to Z"));
    // The ".aplst" ending of the bundle folder is dropped from the playlist's name.
    EXPECT_TRUE(mPlaylists->PlaylistExists("X"));
    // Again: a unique name.
    ASSERT_TRUE(Import(mFolder / "Y.zip"));
    EXPECT_TRUE(mPlaylists->PlaylistExists("Y (1)"));
    // A concert that cannot be read leaves nothing behind.
    xmltest::WriteBytes(mFolder / "W.zip", RawZip({{"W.aplst/Playlist/plugin.concert.xml", "<rootnode>"}}));
    // The root element is never closed, so parsing fails after the archive has been unpacked. The
    // import has files to clear away in this case.
    EXPECT_FALSE(Import(mFolder / "W.zip"));
    EXPECT_TRUE(log.HasLocated("ImportLegacy", "[PlaylistController::ImportLegacy] Couldn't parse : "));
    EXPECT_FALSE(fs::exists(Playlists() / "W"));
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
}

TEST_F(LegacyProjectsTest, ConcertWhosePlaylistFileCannotBeWrittenFailsAndLeavesNothing)
{
    Populate();
    // A set named after the playlist's own file: its copied presets take the
    // folder "Y/Y.json", so the playlist file cannot be written there.
    xmltest::WriteBytes(mFolder / "Y.zip",
                        RawZip({{"Y.aplst/Playlist/plugin.concert.xml",
                                 R"(<rootnode><playlist name="Y.json"><preset path="Lead"/></playlist></rootnode>)"},
                                {"Y.aplst/Playlist/Y.json/Lead", mPresetBytes}}));
    PlaylistLog log;
    EXPECT_FALSE(Import(mFolder / "Y.zip"));
    EXPECT_TRUE(log.Has("[PlaylistController::SaveLegacyPlaylists] Y"));
    // The presets are already copied when the playlist file fails, so the import must take back
    // the folder as well as any database row and its own unpacking folder.
    EXPECT_FALSE(mPlaylists->PlaylistExists("Y"));
    EXPECT_FALSE(fs::exists(Playlists() / "Y"));
    EXPECT_TRUE(Sql("SELECT key_id FROM Playlists_V2 WHERE name = 'Y'").empty());
    EXPECT_FALSE(fs::exists(Playlists() / kPlaylistImportFolder));
}

TEST_F(LegacyProjectsTest, PendingStatesKeepTheFolder)
{
    // Without the marker nothing is read, written or removed.
    WriteProject("A", R"(<rootnode><playlist name="Pads"><preset path="Lead"/></playlist></rootnode>)",
                 {{"Pads/Lead", mPresetBytes}});
    Legacy::LegacyPlaylistMap migrated;
    // A missing marker is an ordinary state and gives true; the checks below show that the archive
    // is neither read nor backed up.
    EXPECT_TRUE(Legacy::ImportLegacyMeridox(migrated, mResources, mData));
    EXPECT_TRUE(migrated.empty());
    EXPECT_EQ(FilesBelow(mProjects), std::set<std::string>{"A.aplst"});
    EXPECT_FALSE(fs::exists(mResources / "ProjectsBackup.zip"));

    // An archive leading outside is refused whole, the others still migrate.
    xmltest::WriteBytes(mProjects / "project_info.xml", "");
    // The concert in B is readable by itself. The second entry alone makes the archive
    // unacceptable, and the first must not be used in spite of it.
    xmltest::WriteBytes(mProjects / "B.aplst", RawZip({{"B.aplst/Playlist/plugin.concert.xml", "<rootnode/>"},
                                                       {"../../escaped.txt", "evil"}}));
    PlaylistLog log;
    // One refused project does not turn the result to false. The map was still empty from the call
    // above, so A comes from this run.
    EXPECT_TRUE(Legacy::ImportLegacyMeridox(migrated, mResources, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::UnzipAndRenameProject] Failed to unzip "));
    EXPECT_FALSE(fs::exists(mFolder / "escaped.txt"));
    EXPECT_FALSE(fs::exists(mResources / "escaped.txt"));
    EXPECT_EQ(migrated.count("A"), 1u);
    EXPECT_EQ(migrated.count("B"), 0u);
}

TEST_F(LegacyProjectsTest, ABackupThatCannotBeWrittenKeepsTheProjects)
{
    xmltest::WriteBytes(mProjects / "project_info.xml", "");
    WriteProject("A", R"(<rootnode><playlist name="Pads"><preset path="Lead"/></playlist></rootnode>)",
                 {{"Pads/Lead", mPresetBytes}});
    xmltest::WriteBytes(mResources / "ProjectsBackup.zip", "an earlier backup");
    // The new backup's place is taken by a folder: the writer fails.
    fs::create_directories(mResources / "ProjectsBackup.zip.new" / "blocker");
    PlaylistLog log;
    Legacy::LegacyPlaylistMap migrated;
    // The result is false although A is in the map: the playlists were read, but the projects may
    // not be removed without a backup. A caller cannot take false to mean that nothing was
    // migrated.
    EXPECT_FALSE(Legacy::ImportLegacyMeridox(migrated, mResources, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::BackupFolder] Couldn't archive : "));
    EXPECT_EQ(migrated.count("A"), 1u);
    EXPECT_TRUE(fs::exists(mProjects / "A.aplst"));
    EXPECT_TRUE(fs::exists(mProjects / "project_info.xml"));
    EXPECT_EQ(xmltest::ReadBytes(mResources / "ProjectsBackup.zip"), "an earlier backup");
    // The earlier backup keeps its plain name too; it is moved aside only when a new one can take
    // its place.
    EXPECT_FALSE(fs::exists(mResources / "ProjectsBackup (1).zip"));
    // Still pending: the next population migrates the project again, under a new name.
    fs::remove_all(mResources / "ProjectsBackup.zip.new");
    Legacy::LegacyPlaylistMap again;
    EXPECT_TRUE(Legacy::ImportLegacyMeridox(again, mResources, mData));
    // The first run already used the name "A", and the projects folder still held the archive, so
    // the same project now comes back with a suffix.
    EXPECT_EQ(again.count("A (1)"), 1u);
    EXPECT_FALSE(fs::exists(mProjects));
}

TEST_F(LegacyProjectsTest, ProjectNamesThatAreNoFolderAreSkipped)
{
    // "..aplst" and "...aplst" list as the projects "." and "..": their
    // extraction folders would be the projects folder and the resources
    // folder, which the import clears.
    xmltest::WriteBytes(mProjects / "project_info.xml", "");
    const std::string concert = R"(<rootnode><playlist name="Pads"><preset path="Lead"/></playlist></rootnode>)";
    WriteProject("A", concert, {{"Pads/Lead", mPresetBytes}});
    WriteProject(".", concert, {{"Pads/Lead", mPresetBytes}});
    WriteProject("..", concert, {{"Pads/Lead", mPresetBytes}});
    xmltest::WriteBytes(mResources / "keep.txt", "the user's");
    PlaylistLog log;
    Legacy::LegacyPlaylistMap migrated;
    // Skipping a project is not a failure, so the run goes on to the backup and to removing the
    // projects folder.
    EXPECT_TRUE(Legacy::ImportLegacyMeridox(migrated, mResources, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox] Can't load project .. : the name is not a folder of "));
    EXPECT_EQ(xmltest::ReadBytes(mResources / "keep.txt"), "the user's");
    EXPECT_EQ(migrated.size(), 1u);
    EXPECT_EQ(migrated.count("A"), 1u);
    // The skipped archives are in the backup as well, so their content is not lost when the folder
    // is removed.
    const std::set<std::string> backup = UnzipNames(mResources / "ProjectsBackup.zip");
    for (const char* name : {"projects/A.aplst", "projects/..aplst", "projects/...aplst"})
        EXPECT_EQ(backup.count(name), 1u) << name;
}

TEST_F(LegacyProjectsTest, ConcertFilesAreReadAsRecords)
{
    // A playlist is added to the list once it has been read in full. In the fourth case "A" is
    // complete before the nameless one fails, so one remains although the result is false; in the
    // fifth the preset without a path fails inside "A", so none does. A playlist without presets
    // is valid, a file without playlists is not.
    const struct
    {
        std::string xml;
        bool ok;
        std::size_t playlists;
    } cases[] = {
        {R"(<rootnode><playlist name="A"><preset path="a/b/c"/><preset path="d" name="N"/></playlist>)"
         R"(<playlist name="Empty"/></rootnode>)",
         true, 2},
        {R"(<rootnode><other/></rootnode>)", false, 0},
        {R"(<notroot/>)", false, 0},
        {R"(<rootnode><playlist name="A"/><playlist/></rootnode>)", false, 1},
        {R"(<rootnode><playlist name="A"><preset/></playlist></rootnode>)", false, 0},
        {R"(<rootnode><playlist)", false, 0},
        {"", false, 0},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.xml);
        const fs::path file = mFolder / "plugin.concert.xml";
        xmltest::WriteBytes(file, item.xml);
        std::vector<Legacy::LegacyPlaylistInfo> info;
        EXPECT_EQ(Legacy::ParseFromFile(info, file.string()), item.ok);
        EXPECT_EQ(info.size(), item.playlists);
    }
    // The loop left the text of its last case in the file, so the first case is written again.
    xmltest::WriteBytes(mFolder / "plugin.concert.xml", cases[0].xml);
    std::vector<Legacy::LegacyPlaylistInfo> info;
    ASSERT_TRUE(Legacy::ParseFromFile(info, (mFolder / "plugin.concert.xml").string()));
    // Without a name the last part of the path is used: "a/b/c" gives "c".
    EXPECT_EQ(info[0].presets[0].name, "c");
    EXPECT_EQ(info[0].presets[1].name, "N");
    // Indices start at 0 and count presets within their playlist, and playlists within the file.
    EXPECT_EQ(info[0].presets[1].index, 1);
    EXPECT_EQ(info[1].index, 1);
    EXPECT_NE(info[0].presets[0].id, info[0].presets[1].id);
    EXPECT_TRUE(std::regex_match(info[0].presets[0].id, std::regex("^[0-9a-f]{4}(-[0-9a-f]{4}){3}$")));
}

TEST_F(LegacyProjectsTest, UniqueNamesLookAtEveryInstrument)
{
    // Bare folders are enough to take a name; there is no playlist file in them and no database.
    // "Set" and "Set (1)" are both taken, so the counter goes on to "Set (2)" and the suffix is
    // replaced, not repeated.
    fs::create_directories(mData / "KYV V" / "Playlists" / "Set");
    fs::create_directories(mData / "KYV V" / "Playlists" / "Set (1)");
    std::string name = "Set";
    Legacy::MakeUniquePlaylistName(name, mData);
    EXPECT_EQ(name, "Set (2)");
    name = "Free";
    Legacy::MakeUniquePlaylistName(name, mData);
    EXPECT_EQ(name, "Free");
}

TEST_F(LegacyProjectsTest, SuffixesLookAtEveryInstrumentInTurn)
{
    // Another instrument holds the first suffixed name: the second suffix
    // goes behind it, with the counter running on.
    const std::string other = InstrumentCatalog::GetFullName(1, true);
    // An empty name would drop out of the path below and turn the test into the root folder case
    // that follows.
    ASSERT_FALSE(other.empty());
    fs::create_directories(mData / "KYV V" / "Playlists" / "Set");
    fs::create_directories(mData / other / "Playlists" / "Set (1)");
    std::string name = "Set";
    Legacy::MakeUniquePlaylistName(name, mData);
    // The search finds "Set" taken and moves to "Set (1)". The other instrument holds that, so the
    // counter, now at 2, is added to the name as it stands. Within a single instrument the same
    // clash gives "Set (2)".
    EXPECT_EQ(name, "Set (1) (2)");
    // Catalogue entry 0 has no name: its playlists are the root's own "Playlists".
    fs::create_directories(mData / "Playlists");
    xmltest::WriteBytes(mData / "Playlists" / "Loose", "a file counts too");
    name = "Loose";
    Legacy::MakeUniquePlaylistName(name, mData);
    EXPECT_EQ(name, "Loose (1)");
}

TEST_F(LegacyProjectsTest, ProjectListingAppendsAndCountsTheWholeList)
{
    xmltest::WriteBytes(mProjects / "A.aplst", "");
    xmltest::WriteBytes(mProjects / "b.zip", "");
    xmltest::WriteBytes(mProjects / "C.APLST", "");
    // A folder with the right ending is listed like a file, while "b.zip" and the upper-case
    // ending of "C.APLST" are passed over. That leaves A and D.
    fs::create_directories(mProjects / "D.aplst");
    xmltest::WriteBytes(mFolder / "plain", "");
    // The result tells whether the list holds anything at the end, not whether this call found
    // something: a missing folder gives false with an empty list but true when "Kept" was already
    // in it.
    const struct
    {
        fs::path folder;
        std::vector<std::string> before;
        bool ok;
        std::set<std::string> after;
        const char* logged;
    } cases[] = {
        {mProjects, {}, true, {"A", "D"}, nullptr},
        {mFolder / "missing", {}, false, {}, "Project folder does not exist."},
        {mFolder / "missing", {"Kept"}, true, {"Kept"}, "Project folder does not exist."},
        {mFolder / "plain", {}, false, {}, "Failed to find/create project directory: "},
        {mResources, {}, false, {}, "No project detected "},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.folder.string() + " with " + std::to_string(item.before.size()));
        PlaylistLog log;
        std::vector<std::string> names = item.before;
        EXPECT_EQ(Legacy::GetAvailableProjectsMeridox(item.folder.generic_string(), names), item.ok);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), item.after);
        if (item.logged != nullptr)
        {
            EXPECT_TRUE(log.Has(std::string("[ImportLegacyMeridox::GetAvailableProjectsMeridox] ") + item.logged));
        }
        // This message goes with each false result, including those where another reason was
        // logged before it.
        EXPECT_EQ(log.Has("No project detected"), !item.ok);
    }
}

TEST_F(LegacyProjectsTest, BundlesTakeTheProjectName)
{
    // A top folder ending in ".meridoxconcert" or ".aplst" is taken as the bundle and becomes
    // "P.aplst". A folder without such an ending keeps its name, and the call still succeeds.
    const struct
    {
        std::string entry;
        bool renamed;
    } cases[] = {
        {"Old.meridoxconcert/Playlist/plugin.concert.xml", true},
        {"Other.aplst/Playlist/plugin.concert.xml", true},
        // Already named after the project: moved onto itself.
        {"P.aplst/Playlist/plugin.concert.xml", true},
        {"Loose/Playlist/plugin.concert.xml", false},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.entry);
        const fs::path folder = mFolder / "extract";
        // Without this, the "P.aplst" folder of an earlier case would still be there when the last
        // case expects none.
        fs::remove_all(folder);
        xmltest::WriteBytes(mFolder / "P.aplst", RawZip({{item.entry, "<rootnode/>"}}));
        PlaylistLog log;
        ASSERT_TRUE(Legacy::UnzipAndRenameProject("P", mFolder / "P.aplst", folder.string()));
        EXPECT_EQ(log.Has("[ImportLegacyMeridox::UnzipAndRenameProject] Renaming "), item.renamed);
        EXPECT_EQ(fs::exists(folder / "P.aplst" / "Playlist" / "plugin.concert.xml"), item.renamed);
    }
}

TEST_F(LegacyProjectsTest, PlansCopyReadablePresetsOnly)
{
    const fs::path concert = mFolder / "concert";
    fs::create_directories(concert / "Pads" / "sub");
    xmltest::WriteBytes(concert / "Pads" / "Lead", mPresetBytes);
    xmltest::WriteBytes(concert / "Pads" / "sub" / "Lead", mPresetBytes);
    xmltest::WriteBytes(concert / "Pads" / "Bad", "not a preset");
    // The index is 0 for all entries, since the plan is told apart by path, name and identifier.
    const auto entry = [](const std::string& inPath, const std::string& inName, const std::string& inId) {
        return Legacy::LegacyPresetEntry{0, inPath, inName, inId};
    };
    std::vector<Legacy::LegacyPlaylistInfo> lists{{0,
                                                   "Pads",
                                                   "",
                                                   {entry("Lead", "Lead", "id-1"), entry("Bad", "Bad", "id-2"),
                                                    entry("Gone", "Gone", "id-3"), entry("sub/Lead", "Lead", "id-4")}}};
    Legacy::PresetsToMove destination{"Set", {}};
    PlaylistLog log;
    // This call checks the presets and fills in the moves; nothing is copied until CopyPlaylists
    // runs below. It succeeds as long as some preset can be read.
    ASSERT_TRUE(Legacy::UpdatePathPresetToMove(concert.string(), lists, destination, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::UpdatePathPresetToMove] Preset " + (concert / "Pads" / "Bad").string() +
                        " could not be read"));
    // Unreadable entries keep the path the file gave them; the two of one
    // name are copied into their own id folders.
    const auto& entries = lists[0].presets;
    const fs::path set = Playlists() / "Set" / "Pads";
    EXPECT_EQ(entries[0].path, (set / "id-1" / "Lead").string());
    EXPECT_EQ(entries[1].path, "Bad");
    EXPECT_EQ(entries[2].path, "Gone");
    EXPECT_EQ(entries[3].path, (set / "id-4" / "Lead").string());
    ASSERT_EQ(destination.moves.size(), 2u);
    // Moves are numbered apart from entries: "Bad" and "Gone" get none, so the second move belongs
    // to the fourth entry.
    EXPECT_EQ(destination.moves[1].source, (concert / "Pads" / "sub" / "Lead").string());
    EXPECT_EQ(destination.moves[1].targetFolder, (set / "id-4").string());
    ASSERT_TRUE(Legacy::CopyPlaylists(destination.moves));
    EXPECT_EQ(xmltest::ReadBytes(set / "id-4" / "Lead"), xmltest::ReadBytes(concert / "Pads" / "sub" / "Lead"));

    // Nothing readable: no plan, and the earlier moves stay.
    std::vector<Legacy::LegacyPlaylistInfo> bad{{0, "Pads", "", {entry("Bad", "Bad", "id-5")}}};
    EXPECT_FALSE(Legacy::UpdatePathPresetToMove(concert.string(), bad, destination, mData));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::UpdatePathPresetToMove] No preset to move from playlists "));
    // Plans are added to the destination, so a second list that yields nothing must leave the two
    // moves of the first one in place.
    EXPECT_EQ(destination.moves.size(), 2u);
    EXPECT_EQ(bad[0].presets[0].path, "Bad");
}

TEST_F(LegacyProjectsTest, ClearPathRemovesTheFolderNotWhatLinksLeadTo)
{
    const fs::path folder = mFolder / "stale";
    fs::create_directories(mFolder / "decoy");
    fs::create_directories(folder / "a");
    xmltest::WriteBytes(mFolder / "decoy" / "file", "decoy");
    xmltest::WriteBytes(folder / "a" / "b", "x");
    // The link leads to a folder with content. Following it while clearing would delete the decoy
    // file checked below.
    fs::create_directory_symlink(mFolder / "decoy", folder / "link");
    PlaylistLog log;
    EXPECT_TRUE(Legacy::ClearPath(folder));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(xmltest::ReadBytes(mFolder / "decoy" / "file"), "decoy");
    // Nothing there counts as cleared.
    EXPECT_TRUE(Legacy::ClearPath(folder));
    EXPECT_TRUE(log.Has("[ImportLegacyMeridox::ClearPath] The directory doesn't exist : \"" + folder.string() + "\""));
}

TEST_F(LegacyProjectsTest, CopiesReplaceWhatIsAtTheTarget)
{
    const fs::path source = mFolder / "source";
    xmltest::WriteBytes(source, "new preset");
    const fs::path target = mFolder / "out" / "id";
    fs::create_directories(target);
    // A file there is overwritten; a link there is replaced, its target kept.
    xmltest::WriteBytes(target / "Kept", "old preset");
    xmltest::WriteBytes(mFolder / "decoy", "decoy");
    fs::create_symlink(mFolder / "decoy", target / "Linked");
    // Each move names the source, the folder to create and the full target file. The third one
    // starts without "made" or "made/a", so missing parents have to be created too.
    ASSERT_TRUE(Legacy::CopyPlaylists(
        {{source.string(), target.string(), (target / "Kept").string()},
         {source.string(), target.string(), (target / "Linked").string()},
         {source.string(), (mFolder / "made" / "a").string(), (mFolder / "made" / "a" / "N").string()}}));
    EXPECT_EQ(xmltest::ReadBytes(target / "Kept"), "new preset");
    // Writing through the link would give the same bytes when read back, so the link itself and
    // the file it led to are both checked.
    EXPECT_FALSE(fs::is_symlink(target / "Linked"));
    EXPECT_EQ(xmltest::ReadBytes(target / "Linked"), "new preset");
    EXPECT_EQ(xmltest::ReadBytes(mFolder / "decoy"), "decoy");
    EXPECT_EQ(xmltest::ReadBytes(mFolder / "made" / "a" / "N"), "new preset");

    // Opening a FIFO for reading normally waits for a writer, and there is none. A copy that did
    // not turn such a source down beforehand would hang here.
    ASSERT_EQ(mkfifo((mFolder / "fifo").c_str(), 0600), 0);
    // A plain file where a parent folder is needed, so creating "blocker/sub" must fail.
    xmltest::WriteBytes(mFolder / "blocker", "");
    const struct
    {
        fs::path source;
        fs::path folder;
        const char* logged;
    } failures[] = {
        {mFolder / "missing", target, "Couldn't copy file : \n"},
        {mFolder / "fifo", target, "Couldn't copy file : \n"},
        {source, mFolder / "blocker" / "sub", "Couldn't create directory : "},
    };
    for (const auto& item : failures)
    {
        SCOPED_TRACE(item.source.string());
        PlaylistLog log;
        EXPECT_FALSE(
            Legacy::CopyPlaylists({{item.source.string(), item.folder.string(), (item.folder / "F").string()}}));
        EXPECT_TRUE(log.Has(std::string("[ImportLegacyMeridox::CopyPlaylists] ") + item.logged));
    }
}

// -- The join helper --------------------------------------------------------------------------------

TEST(PlaylistPathsTest, JoinsStayUnderTheirRoot)
{
    const fs::path root = MakeTempFolder();
    fs::create_directories(root / "in");
    fs::create_directories(root / "out");
    // The link lies under the root but leads beside it, so the joined text looks harmless and only
    // resolving the link shows where it goes.
    fs::create_directory_symlink(root / "out", root / "in" / "link");
    // A piece may contain "/" between proper names. Parent steps, absolute paths, backslashes,
    // drive letters, ".", an empty piece and the empty part in "a//b" are refused, while blanks
    // and parentheses are fine.
    const struct
    {
        std::vector<std::string> pieces;
        bool kept;
    } cases[] = {
        {{"a", "b/c"}, true}, {{"a", "../b"}, false}, {{".."}, false},      {{"/abs"}, false},
        {{"a\\b"}, false},    {{"C:x"}, false},       {{"a//b"}, false},    {{""}, false},
        {{"."}, false},       {{"link", "x"}, false}, {{"Live (1)"}, true},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.pieces.front());
        std::optional<fs::path> joined;
        // The pieces are passed as a braced list, whose length is fixed in the source, so one and
        // two pieces need a call each. A case with three would need another branch here.
        if (item.pieces.size() == 1)
            joined = UserPresets::JoinKeptUnder(root / "in", {item.pieces[0]});
        else
            joined = UserPresets::JoinKeptUnder(root / "in", {item.pieces[0], item.pieces[1]});
        EXPECT_EQ(joined.has_value(), item.kept);
    }
    // This test has no fixture to clean up after it, so it removes its own folder.
    fs::remove_all(root);
}

} // namespace
