// The files a bank archive carries beside its presets, imported through the
// console of a copy of the real bundle (kyv-host standalone): a file no sample
// of its preset names never replaces the user's files and the reply names it,
// the preset coming in without it (as the editor's Import does); a file whose
// path leads out of its folder is refused with its reason; a sample goes into
// the samples folder under a name of its own.
#include "HostTestSupport.h"
#include "IpcTestSupport.h"
#include "RemoteTestSupport.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Samples/ISamplesManager.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::FileToImport;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

std::string Bytes(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConsoleBankFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = hosttest::tempDir();
        mBundle = mFolder / "KYV V.vst3";
        hosttest::copyBundle(KYV_BUNDLE, mBundle.string());
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    fs::path Data() const { return mFolder / "data"; }
    fs::path Root() const { return Data() / "Vorlake" / "Presets"; }
    fs::path FactoryPreset() const
    {
        return mBundle / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" / "Silk Harp";
    }

    // One stand-alone session typing the lines; what the console printed
    // after its creation.
    std::string Session(const std::vector<std::string>& inLines, int inSettleMs = 0) const
    {
        ipctest::PipeFolder pipes;
        std::vector<std::string> args = {"standalone", mBundle.string(), "--send",
                                         "2",          "--settle",       std::to_string(inSettleMs)};
        for (const std::string& line : inLines)
            args.insert(args.end(), {"--console", line});
        const auto result =
            hosttest::runHost(args, remotetest::HostEnvironment({"KYV_PROGRAMDATA_DIR=" + Data().string()}));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string marker = "Sent 2: changed\n";
        const auto start = result.out.find(marker);
        EXPECT_NE(start, std::string::npos) << result.out;
        return start == std::string::npos ? result.out : result.out.substr(start + marker.size());
    }

    // A bank of one preset entry: the preset's archive, then its files.
    fs::path WriteBank(const std::string& inName, const std::string& inEntry, const std::string& inPreset,
                       const std::vector<FileToImport>& inFiles) const
    {
        std::ostringstream stream(std::ios::binary);
        stream << inPreset;
        Vorlake::JuceVorlakeLib::WriteFilesToImportToStream(stream, inFiles);
        Vorlake::zip::ZipFile archive;
        EXPECT_TRUE(archive.AddFile(inEntry, stream.str()));
        const fs::path path = mFolder / inName;
        archive.WriteArchive(path);
        return path;
    }

    fs::path mFolder;
    fs::path mBundle;
};

// Six banks whose preset carries one file named after a file of the presets
// root: the database, a user preset, a tag file, the factory copy of a preset,
// the featured list and a playlist. Each target keeps its bytes (the
// database the rows it had), each reply names the file refused, and each
// preset is imported without its file.
TEST_F(ConsoleBankFiles, FilesNoSampleNamesReplaceNothingAndTheReplyNamesThem)
{
    fs::create_directories(Root() / "KYV V" / "User" / "U-Bank01");
    fs::copy_file(FactoryPreset(), Root() / "KYV V" / "User" / "U-Bank01" / "My Harp");
    // The first start makes the database, the tag files and the factory
    // copy; the playlist comes from an import.
    Vorlake::zip::ZipFile playlist;
    playlist.AddFile("Live/Live.json", R"({"idx":0,"instrument":"KYV V","name":"Live","songs":[],"version":2})");
    playlist.WriteArchive(mFolder / "Live.aplst");
    EXPECT_EQ(Session({"import " + (mFolder / "Live.aplst").string()}, 4000), "\n");

    const std::vector<std::string> targets = {"db.db3",
                                              "KYV V/User/U-Bank01/My Harp",
                                              "Shared/Tags/Red.json",
                                              "KYV V/Factory/Factory/Silk Harp",
                                              "KYV V/presets.featured.xml",
                                              "KYV V/Playlists/Live/Live.json"};
    std::map<std::string, std::string> before;
    for (const std::string& target : targets)
    {
        ASSERT_TRUE(fs::is_regular_file(Root() / target)) << target;
        before[target] = Bytes(Root() / target);
    }
    const auto rows = [this] {
        return hosttest::runProgram("sqlite3", {(Root() / "db.db3").string(), "SELECT COUNT(*) FROM Preset_Id"}).out;
    };
    const std::string rowsBefore = rows();
    ASSERT_NE(rowsBefore, "0\n");

    const std::string preset = Bytes(FactoryPreset());
    std::vector<std::string> lines;
    std::string expected;
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const fs::path bank = WriteBank("hidden" + std::to_string(i) + ".zip", "KYV V/User/Evil/Silk Harp", preset,
                                        {FileToImport{targets[i], "HOSTILE " + targets[i]}});
        lines.push_back("import " + bank.string());
        expected += "Error: An error occured while importing " + bank.string() +
                    ".\nNot written from preset \"Silk Harp\" (no sample of the preset names it): " + targets[i] +
                    "\n1 preset was imported.\n";
    }
    lines.push_back("list_presets user");
    const std::string replies = Session(lines);
    ASSERT_EQ(replies.substr(0, std::min(replies.size(), expected.size())), expected);
    // The six presets came in (a bank of a name already taken gets one of its own).
    const std::string listed = replies.substr(expected.size());
    std::size_t imported = 0;
    for (std::size_t at = listed.find("\"Silk Harp\""); at != std::string::npos;
         at = listed.find("\"Silk Harp\"", at + 1))
        ++imported;
    EXPECT_EQ(imported, targets.size()) << listed;
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        const std::string now = Bytes(Root() / target);
        EXPECT_EQ(now.find("HOSTILE"), std::string::npos);
        if (target != "db.db3")
        {
            EXPECT_EQ(now, before[target]);
        }
    }
    // The database's own rows are all there, with the imported presets' (its
    // status rows change at every start).
    EXPECT_EQ(std::stoul(rows()), std::stoul(rowsBefore) + targets.size());
    // No hostile byte anywhere below the data folder.
    for (const auto& entry : fs::recursive_directory_iterator(Data()))
        if (entry.is_regular_file())
        {
            EXPECT_EQ(Bytes(entry.path()).find("HOSTILE"), std::string::npos) << entry.path();
        }
}

// A preset whose file would be written outside its folder (a path up the
// tree, an absolute path to a decoy of the test): not imported, nothing
// written, and the reply gives the reason, not only the log.
TEST_F(ConsoleBankFiles, AFileLeadingOutOfItsFolderIsRefusedWithItsReason)
{
    const std::string preset = Bytes(FactoryPreset());
    const fs::path decoy = mFolder / "decoy.wav";
    const std::vector<std::string> paths = {"../Samples/x.wav", decoy.string()};
    std::vector<std::string> lines;
    std::string expected;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        const fs::path bank = WriteBank("outside" + std::to_string(i) + ".zip", "KYV V/User/Evil/Silk Harp", preset,
                                        {FileToImport{paths[i], "HOSTILE"}});
        lines.push_back("import " + bank.string());
        expected += "Error: An error occured while importing " + bank.string() +
                    ". List of preset in error :\n\"Silk Harp\": the additional file \"" + paths[i] +
                    "\" would be written outside its folder\n";
    }
    EXPECT_EQ(Session(lines), expected);
    EXPECT_FALSE(fs::exists(decoy));
    for (const auto& entry : fs::recursive_directory_iterator(mFolder))
        if (entry.is_regular_file() && entry.path().extension() != ".zip")
        {
            EXPECT_EQ(Bytes(entry.path()).find("HOSTILE"), std::string::npos) << entry.path();
        }
}

// A sampler preset whose record names the sample the bank carries: the file
// goes into the sampler's samples folder, under a numbered name of its own
// when a different file has the name, and the imported preset's record names
// that file; the file that was there keeps its bytes.
TEST_F(ConsoleBankFiles, ASampleImportsIntoTheSamplesFolderUnderANameOfItsOwn)
{
    // A sampler of the catalogue, with the sample settings of its actions file.
    std::ofstream(mBundle / "Contents" / "Resources" / "Istrel_actions.xml")
        << R"(<rootnode><samplesmanager extension=".wav;.aif">
  <sample param="Sample 1" processor_param="Path 1" export-subfolder="S"/>
</samplesmanager></rootnode>)";
    const fs::path samples = Data() / "Vorlake" / "Samples" / "Istrel";
    fs::create_directories(samples / "User" / "S" / "B");
    std::ofstream(samples / "User" / "S" / "B" / "kick.aif", std::ios::binary) << "the user's own kick";

    using Record = Vorlake::JuceVorlakeLib::ISamplesManager;
    PresetData sampler(PresetDataId("B", "Drum Kit", "Keys", "Test"));
    sampler.mId.mInstrumentId = 10;
    sampler.mData["Sample 1"] = Record::SerializeAudioSample(Record::AudioSample("User/S/B/kick.aif", 0));
    std::ostringstream preset(std::ios::binary);
    Vorlake::JuceVorlakeLib::WritePresetDataToStream(preset, sampler);
    const fs::path bank = WriteBank("sampler.zip", "Istrel/User/B/Drum Kit", preset.str(),
                                    {FileToImport{"User/S/B/kick.aif", "the bank's kick"}});

    EXPECT_EQ(Session({"import " + bank.string()}), "\n");
    EXPECT_EQ(Bytes(samples / "User" / "S" / "B" / "kick.aif"), "the user's own kick");
    EXPECT_EQ(Bytes(samples / "User" / "S" / "B" / "kick_1.aif"), "the bank's kick");
    // The imported preset's record follows its file.
    std::vector<fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
        if (entry.path().filename() == "Drum Kit")
            written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(written[0], read, 0));
    ASSERT_EQ(read.mData.count("Sample 1"), 1u);
    EXPECT_EQ(std::string(Record::DeserializeAudioSample(read.mData.at("Sample 1")).mPath.mText),
              "User/S/B/kick_1.aif");
}

} // namespace
