// The sample steps of bank export, bank import and hardware transfer, over a
// temporary samples root.
#include "Samples/SampleExportHelper.h"

#include "tests/jucevorlakelib/preset_log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::FileToImport;
using Vorlake::JuceVorlakeLib::PresetData;
namespace fs = std::filesystem;
using Record = Vorlake::JuceVorlakeLib::ISamplesManager;

namespace
{

// The byte form in which a preset stores a sample record; the tests put it straight into mData
// under the parameter name.
std::string Serialized(const std::string& inPath)
{
    return Record::SerializeAudioSample(Record::AudioSample(inPath, 0));
}

// Gives each test its own folder, named after the test, with the samples root one level below it.
// That extra level lets a path that climbs out of the root still land inside mBase, where a test
// can look for it and TearDown removes it.
class SampleExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBase = fs::temp_directory_path() /
                ("kyv_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files left by an interrupted run would count as name clashes in the import tests.
        fs::remove_all(mBase);
        fs::create_directories(mBase / "Samples");
        // Done after the folders exist, since canonical fails on a missing path. Without it,
        // expected and returned paths could differ where the temporary folder is a symbolic link.
        mBase = fs::canonical(mBase);
        mRoot = (mBase / "Samples").generic_string();
        // The three lists run in parallel: index 0 is "Sample A" with "Path A" and subfolder "S",
        // index 1 is "Sample B" with "Path B" and no subfolder.
        mInfo.mSampleParamNames = {"Sample A", "Sample B"};
        mInfo.mProcessorParamNames = {"Path A", "Path B"};
        mInfo.mExportSubfolders = {"S", ""};
        mInfo.mSamplesRootFolder = mRoot;
        // The pack name becomes the bank folder in the destinations, as the last B in User/S/B.
        mPreset.mId.mPack = "B";
    }
    void TearDown() override { fs::remove_all(mBase); }

    void WriteFile(const std::string& inRelative, const std::string& inBytes)
    {
        const fs::path path = fs::path(mRoot) / inRelative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next call. Binary mode keeps them exact, which matters because import compares
        // contents.
        std::ofstream(path, std::ios::binary) << inBytes;
    }
    // Reads back a record of mPreset after a call has rewritten it. It also checks kind and folder
    // index, so each use proves that the new record is relative to the first samples folder. A
    // parameter missing from the preset makes at() throw.
    std::string RecordPath(const std::string& inParam)
    {
        const auto sample = Record::DeserializeAudioSample(mPreset.mData.at(inParam));
        EXPECT_EQ(sample.mKind, 0);
        EXPECT_EQ(sample.mFolderIndex, 0);
        // Copied into a string because the record is local to this method.
        return std::string(sample.mPath.mText);
    }

    fs::path mBase;
    std::string mRoot;
    SampleExportInfo mInfo;
    PresetData mPreset;
};

TEST_F(SampleExportTest, ExportListsBankPlacesAndRewritesRecords)
{
    mPreset.mData["Sample A"] = Serialized("User/mine/b.wav");
    mPreset.mData["Sample B"] = Serialized("Factory/Pads/a.wav");
    std::vector<SampleFileTransfer> files;
    SampleExportHelper::CollectSamplesForExport(mPreset, files, mInfo, "");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].mSource, fs::path(mRoot + "/User/mine/b.wav"));
    // A User file is regrouped as User, subfolder, pack, file name, so its own folder "mine" is
    // dropped. A Factory file keeps its place, as the second entry shows.
    EXPECT_EQ(files[0].mDestination, fs::path("User/S/B/b.wav"));
    EXPECT_EQ(files[0].mRoot, fs::path(mRoot));
    EXPECT_EQ(RecordPath("Sample A"), "User/S/B/b.wav");
    EXPECT_EQ(files[1].mDestination, fs::path("Factory/Pads/a.wav"));
    EXPECT_EQ(RecordPath("Sample B"), "Factory/Pads/a.wav");

    // A full path is never filtered by folder and has no root; no subfolder gives User/B.
    mInfo.mIgnoredExportFolders = {"x"};
    // The leading dot belongs to the stored extension; the rows below show that case matters,
    // since d.TXT is still exported.
    mInfo.mIgnoredExportExtensions = {".txt"};
    mPreset.mData["Sample A"] = Serialized("/x/c.wav");
    mPreset.mData["Sample B"] = Serialized("User/mine/c.wav");
    files.clear();
    SampleExportHelper::CollectSamplesForExport(mPreset, files, mInfo, "");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].mSource, fs::path("/x/c.wav"));
    EXPECT_EQ(files[0].mDestination, fs::path("User/S/B/c.wav"));
    EXPECT_TRUE(files[0].mRoot.empty());
    EXPECT_EQ(files[1].mDestination, fs::path("User/B/c.wav"));

    // Skipped: an ignored folder, an exact ignored extension, an empty record.
    const std::pair<const char*, std::size_t> cases[] = {
        {"User/x/d.wav", 0}, {"User/mine/d.txt", 0}, {"User/mine/d.TXT", 1}, {"", 0}};
    // These presets hold no data for "Sample B", so a parameter that the preset lacks must be
    // passed over without adding an entry.
    for (const auto& [path, count] : cases)
    {
        PresetData preset;
        preset.mData["Sample A"] = Serialized(path);
        files.clear();
        SampleExportHelper::CollectSamplesForExport(preset, files, mInfo, "");
        EXPECT_EQ(files.size(), count) << path;
    }
}

TEST_F(SampleExportTest, ImportPlacesNewFilesAndResolvesNameClashes)
{
    // Three files that the first three rows collide with. Whether a clash matters depends on the
    // bytes and, as the kick.wav row shows, on the extension.
    WriteFile("User/S/B/kick.aif", "old aif");
    WriteFile("User/S/B/same.aif", "same bytes");
    WriteFile("User/S/B/kick.wav", "old wav");
    // A different .aif under a taken name gets the number 1, and an identical one is reused. A
    // taken .wav name keeps the file on disk even though the bytes differ. A User file from
    // another folder moves to User/S/B, while a Factory file stays where its record says.
    const struct
    {
        const char* mRecord;
        std::string mBytes;
        const char* mRecordAfter;
        std::string mWrittenTo; // empty: nothing written
    } cases[] = {
        {"User/S/B/kick.aif", "new aif", "User/S/B/kick_1.aif", mRoot + "/User/S/B/kick_1.aif"},
        {"User/S/B/same.aif", "same bytes", "User/S/B/same.aif", ""},
        {"User/S/B/kick.wav", "new wav", "User/S/B/kick.wav", ""},
        {"User/other/fresh.wav", "fresh", "User/S/B/fresh.wav", mRoot + "/User/S/B/fresh.wav"},
        {"Factory/f.wav", "factory", "Factory/f.wav", mRoot + "/Factory/f.wav"},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mPack = "B";
        preset.mData["Sample A"] = Serialized(c.mRecord);
        // The second entry belongs to no record of the preset, so it must come through with its
        // path unchanged.
        std::vector<FileToImport> files = {{fs::path(c.mRecord), c.mBytes}, {fs::path("User/unused.wav"), "x"}};
        EXPECT_TRUE(SampleExportHelper::ImportSamples(preset, files, mInfo, "")) << c.mRecord;
        const auto sample = Record::DeserializeAudioSample(preset.mData.at("Sample A"));
        EXPECT_EQ(std::string(sample.mPath.mText), c.mRecordAfter) << c.mRecord;
        // An entry that needs no writing is removed from the list, which leaves the unused one
        // alone. An entry that stays has its path replaced by the full destination.
        ASSERT_EQ(files.size(), c.mWrittenTo.empty() ? 1u : 2u) << c.mRecord;
        if (!c.mWrittenTo.empty())
        {
            EXPECT_EQ(files[0].path, fs::path(c.mWrittenTo)) << c.mRecord;
        }
        EXPECT_EQ(files.back().path, fs::path("User/unused.wav"));
    }
    // An identical numbered file already there: nothing written, record points to it.
    WriteFile("User/S/B/kick_1.aif", "new aif");
    PresetData preset;
    preset.mId.mPack = "B";
    preset.mData["Sample A"] = Serialized("User/S/B/kick.aif");
    std::vector<FileToImport> files = {{fs::path("User/S/B/kick.aif"), "new aif"}};
    EXPECT_TRUE(SampleExportHelper::ImportSamples(preset, files, mInfo, ""));
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(std::string(Record::DeserializeAudioSample(preset.mData.at("Sample A")).mPath.mText),
              "User/S/B/kick_1.aif");
}

TEST_F(SampleExportTest, ImportRefusesEverythingOutsideTheSamplesRoot)
{
    // Must exist before the calls, because the message is looked up in it after the loop.
    presettest::LogCapture log;
    const struct
    {
        const char* mRecord;
        const char* mBank;
    } cases[] = {
        {"Factory/../../x.wav", "B"},
        {"User/../../y.wav", "B"},
        {"User/mine/z.wav", "../../.."},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mPack = c.mBank;
        preset.mData["Sample B"] = Serialized(c.mRecord);
        std::vector<FileToImport> files = {{fs::path(c.mRecord), "evil"}};
        EXPECT_FALSE(SampleExportHelper::ImportSamples(preset, files, mInfo, "")) << c.mRecord;
        // The refused entry is taken out of the list, so a caller that goes on to write the list
        // cannot write it.
        EXPECT_TRUE(files.empty()) << c.mRecord;
    }
    EXPECT_NE(log.Find("outside the samples folder"), "");
    EXPECT_FALSE(fs::exists(mBase / "x.wav"));
}

TEST_F(SampleExportTest, ImportGivesUpAfterTheLastNumberedName)
{
    WriteFile("User/S/B/loop.aif", "old");
    // The loop includes the last number, and all contents differ from "new", so no name is free
    // and no file can be reused as identical.
    for (int n = 1; n <= SampleExportHelper::kMaxNumberedName; ++n)
        WriteFile("User/S/B/loop_" + std::to_string(n) + ".aif", "old");
    presettest::LogCapture log;
    mPreset.mData["Sample A"] = Serialized("User/S/B/loop.aif");
    std::vector<FileToImport> files = {{fs::path("User/S/B/loop.aif"), "new"}};
    EXPECT_FALSE(SampleExportHelper::ImportSamples(mPreset, files, mInfo, ""));
    EXPECT_TRUE(files.empty());
    // The failure leaves the record as it was, so it still names the older file.
    EXPECT_EQ(std::string(Record::DeserializeAudioSample(mPreset.mData.at("Sample A")).mPath.mText),
              "User/S/B/loop.aif");
    EXPECT_NE(log.Find("No free numbered name for sample"), "");
}

TEST_F(SampleExportTest, HardwareListsEachFileOnceAndNeedsTheRoot)
{
    // No sample file is created in this test: listing works from the records, and the folder
    // checked on disk is the samples root.
    mPreset.mData["Sample A"] = Serialized("Factory/kick.wav");
    mPreset.mData["Sample B"] = Serialized("Factory/kick.wav");
    std::vector<SampleFileTransfer> files;
    ASSERT_TRUE(SampleExportHelper::CollectSamplesForHardware(mPreset, files, mInfo, ""));
    // Both parameters name the same file, so one transfer serves the two records.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mSource, fs::path(mRoot) / "Factory/kick.wav");
    EXPECT_EQ(files[0].mDestination, fs::path("Factory/kick.wav"));

    mPreset.mData["Sample B"] = Serialized("/x/snare.wav");
    files.clear();
    ASSERT_TRUE(SampleExportHelper::CollectSamplesForHardware(mPreset, files, mInfo, ""));
    ASSERT_EQ(files.size(), 2u);
    // A file given by full path gets a place under User, as in bank export. "Sample B" has no
    // subfolder, so the pack follows directly, and the record is rewritten to match.
    EXPECT_EQ(files[1].mDestination, fs::path("User/B/snare.wav"));
    EXPECT_EQ(RecordPath("Sample B"), "User/B/snare.wav");

    presettest::LogCapture log;
    // A root that does not exist fails the whole call before anything is listed.
    mInfo.mSamplesRootFolder = mRoot + "/missing";
    files.clear();
    EXPECT_FALSE(SampleExportHelper::CollectSamplesForHardware(mPreset, files, mInfo, ""));
    EXPECT_TRUE(files.empty());
    EXPECT_NE(log.Find("Samples folder not found"), "");
}

TEST(SampleExportNames, NumberedFileName)
{
    // The number goes between stem and extension and the folder is kept; without an extension it
    // simply ends the name.
    EXPECT_EQ(SampleExportHelper::MakeNumberedFileName("Samples/kick.wav", 2), fs::path("Samples/kick_2.wav"));
    EXPECT_EQ(SampleExportHelper::MakeNumberedFileName("Samples/noext", 10), fs::path("Samples/noext_10"));
}

} // namespace
