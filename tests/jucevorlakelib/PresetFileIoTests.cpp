// Preset files on disk: reading, writing with its read-back check, saving
// under the name-derived path, aligning the stored name with the file, the
// favourite side files and the preset locations.
#include "Preset/PresetArchive.h"
#include "Preset/PresetLocations.h"

#include "basictools/Resources.h"
#include "tests/platform/win32/TestSupport.h"

#include "preset_file_support.h"
#include "preset_log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Vorlake::JuceVorlakeLib;
using presettest::Fixture;
using presettest::LogCapture;
using presettest::ReadBytes;
using presettest::TempFolder;
using presettest::WriteBytes;

namespace
{

// The pack comes first and the name second, both here and in PresetDataId. The tests change single
// fields of this preset, so an edit here reaches all of them that start from it.
PresetData MakePreset(const std::string& inPack, const std::string& inName)
{
    PresetData preset(PresetDataId(inPack, inName, "Lead", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mVariation = 0;
    // 0.123456789 has more digits than a float can hold. A form on disk that kept too few digits
    // would give back a different float after the round trip.
    preset.mValues = {{"Volume", 0.5f}, {"Cutoff", 0.123456789f}};
    preset.mData = {{"__Macro1_Name", "Brightness"}};
    return preset;
}

// Folders are listed as well as files, at every depth. The iteration order is unspecified by the
// standard, so the result is sorted before anyone compares it with a fixed list.
std::vector<std::filesystem::path> FolderContents(const std::filesystem::path& inFolder)
{
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inFolder))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(PresetFileTest, WritesReadsBackAndReplacesAtomically)
{
    TempFolder folder;
    LogCapture log;
    // None of the folders below the temporary one exist yet, so the write has to create the whole
    // chain itself.
    const auto path = folder.Path() / "KYV V" / "User" / "MyPack" / "Lead";
    PresetData preset = MakePreset("MyPack", "Lead");
    // A NaN compares unequal even to itself, so it could not pass a plain equality check after
    // reading back. The write replaces it with 0 in the caller's own object, which is why the
    // preset is passed as non-const and checked right after the call.
    preset.mValues["Broken"] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
    EXPECT_EQ(preset.mValues.at("Broken"), 0.0f);
    EXPECT_NE(log.Find("save preset to file : "), "");

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_FALSE(preset.IsDifferentFrom(read));
    EXPECT_NE(log.Find("+ preset Lead in bank MyPack from file \""), "");

    // Saving again replaces the file and leaves no temporary file behind.
    log.Clear();
    // 0.75 has an exact binary form, so the equality check after the second read needs no
    // tolerance.
    preset.mValues["Volume"] = 0.75f;
    ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
    EXPECT_NE(log.Find("Writing preset to a file that already exists.\""), "");
    // The listing covers the whole pack folder, so a single entry equal to the path proves that
    // neither a temporary file nor a second copy sits beside the preset.
    EXPECT_EQ(FolderContents(path.parent_path()), std::vector<std::filesystem::path>{path});
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, 0));
    EXPECT_EQ(read.mValues.at("Volume"), 0.75f);
}

TEST(PresetFileTest, FailedWritesAndReadsChangeNothing)
{
    TempFolder folder;
    LogCapture log;

    // A folder cannot be replaced by a preset: the save fails, the folder stays.
    const auto blocked = folder.Path() / "Pack" / "Taken";
    // The inner folder makes the target non-empty. An empty directory could be removed to make
    // room for the file, while this one has contents whose survival can be checked.
    std::filesystem::create_directories(blocked / "inside");
    PresetData preset = MakePreset("Pack", "Taken");
    EXPECT_FALSE(PresetData::WritePresetFile(blocked, preset));
    EXPECT_NE(log.Find("Failed to write data to \""), "");
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));

    EXPECT_FALSE(PresetData::WritePresetFile("", preset));
    EXPECT_NE(log.Find("Couldn't write preset file, empty path"), "");

    // A missing file and a damaged one: false, a line naming the file, the target untouched.
    PresetData target = MakePreset("Keep", "Me");
    // This run-time flag is checked on its own, apart from IsDifferentFrom. It has to stay true
    // through all the failed reads and become false only with the successful read at the end of
    // the test.
    target.mFxDryWetRescaled = true;
    const PresetData before = target;
    EXPECT_FALSE(PresetData::ReadPresetFile(folder.Path() / "missing", target, 0));
    EXPECT_NE(log.Find("Could not read preset. File not found: \""), "");
    // Something there that does not open as a file reads as not found too.
    const auto unopenable = folder.Path() / "AFolder";
    std::filesystem::create_directories(unopenable);
    EXPECT_FALSE(PresetData::ReadPresetFile(unopenable, target, 0));
    EXPECT_NE(log.Find("Could not read preset. File not found: \"" + unopenable.string()), "");

    const auto damaged = folder.Path() / "Pack" / "Damaged";
    PresetData good = MakePreset("Pack", "Damaged");
    ASSERT_TRUE(PresetData::WritePresetFile(damaged, good));
    const std::string bytes = ReadBytes(damaged);
    // Only the first half of a valid file is kept, so the archive starts correctly and then ends
    // in the middle of its data.
    WriteBytes(damaged, bytes.substr(0, bytes.size() / 2));
    // Clearing the log makes the searches below see only what this one read reports.
    log.Clear();
    // The file system check can rewrite a file to match its place on disk, so it is switched on
    // here on purpose: a read that fails must leave the bytes of the damaged file as they are.
    EXPECT_FALSE(PresetData::ReadPresetFile(damaged, target, PresetData::kReadCheckFileSystem));
    // The line ends with the message; where the archive broke follows on a line of its own.
    std::string line = log.Find("Invalid preset : could not read data \"\"");
    // The line end is stripped, in either the \n or the \r\n form, so that the message text itself
    // can be compared with the end of the line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::string ending = "Damaged\"\" with error : input stream error";
    // The size test has to come first because the subtraction is unsigned. With an empty line, 0
    // minus the 41 characters of the ending would wrap to a huge position and compare would throw
    // std::out_of_range instead of failing the check.
    EXPECT_TRUE(line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
        << line;
    EXPECT_NE(log.Find("Damaged\": the archive ends at byte "), "") << "the detail is lost";
    EXPECT_FALSE(target.IsDifferentFrom(before));
    EXPECT_TRUE(target.mFxDryWetRescaled);
    EXPECT_EQ(ReadBytes(damaged), bytes.substr(0, bytes.size() / 2));

    // The id is filled beforehand so that a failed read that still wrote into it would show.
    PresetDataId id("Keep", "Id", "", "");
    EXPECT_FALSE(PresetData::ReadPresetId(damaged, id, 0));
    EXPECT_EQ(id.mName, "Id");

    // A successful read into a used object resets its run-time state.
    ASSERT_TRUE(PresetData::WritePresetFile(damaged, good));
    ASSERT_TRUE(PresetData::ReadPresetFile(damaged, target, 0));
    EXPECT_FALSE(target.mFxDryWetRescaled);
}

TEST(PresetFileTest, SavesUnderTheNameDerivedPath)
{
    TempFolder folder;
    LogCapture log;
    // Taken literally, the slash would add a folder level and give Bass/1. In the derived path it
    // becomes an underscore, so the file is User/MyPack/Bass_1.
    PresetData preset = MakePreset("MyPack", "Bass/1");
    ASSERT_TRUE(preset.SaveToFile(folder.Path().string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() / "User" / "MyPack" / "Bass_1"));

    const auto full = folder.Path() / "elsewhere" / "file";
    // Here the given path is used as it is, with no pack or name added. The call also creates the
    // folder elsewhere, which the change of the current folder further down relies on.
    ASSERT_TRUE(preset.SaveToFileFromFullPath(full.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(full));

    PresetData noPack = MakePreset("", "Lead");
    EXPECT_FALSE(noPack.SaveToFile(folder.Path().string()));
    EXPECT_NE(log.Find("can not save a preset that has no pack nor preset name : p : Lead"), "");
    // With an empty pack the derived path would collapse to User/Lead, which is where a stray file
    // would turn up.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "User" / "Lead"));
    EXPECT_FALSE(preset.SaveToFileFromFullPath(""));
    EXPECT_NE(log.Find("can not save a preset with an empty path"), "");

    // An empty or relative root or path is taken from the current folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process. The results are kept in variables and the
    // old folder is restored before anything is checked, so later path lookups and other tests are
    // not affected.
    std::filesystem::current_path(folder.Path() / "elsewhere");
    const bool empty = preset.SaveToFile("");
    const bool relativeRoot = preset.SaveToFile("relative/root");
    const bool relativePath = preset.SaveToFileFromFullPath("relative/file");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(relativeRoot);
    EXPECT_TRUE(relativePath);
    const auto here = folder.Path() / "elsewhere";
    EXPECT_TRUE(std::filesystem::is_regular_file(here / "User" / "MyPack" / "Bass_1"));
    EXPECT_TRUE(std::filesystem::is_regular_file(here / "relative" / "root" / "User" / "MyPack" / "Bass_1"));
    EXPECT_TRUE(std::filesystem::is_regular_file(here / "relative" / "file"));
}

TEST(PresetFileTest, StoredNameAndPackFollowTheFilesPlace)
{
    TempFolder folder;
    LogCapture log;
    const auto path = folder.Path() / "MyPack" / "Lead";
    // Both stored fields disagree with the path: the file is MyPack/Lead, while the preset inside
    // says Other and Lead 2.
    PresetData preset = MakePreset("Other", "Lead 2");
    ASSERT_TRUE(PresetData::WritePresetFile(path, preset));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, PresetData::kReadCheckFileSystem));
    EXPECT_EQ(read.mId.mName, "Lead");
    EXPECT_EQ(read.mId.mPack, "MyPack");
    // Reading again without the check shows what is on disk. The name is Lead now, so the earlier
    // read corrected the file as well as the object, and the values came through that rewrite
    // unchanged.
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, stored, 0));
    EXPECT_EQ(stored.mId.mName, "Lead");
    EXPECT_EQ(stored.mValues, preset.mValues);

    // A playlist preset keeps its pack whatever folder holds it.
    PresetData playlist = MakePreset("Songs", "Lead");
    // The name already equals the file name and the pack of a playlist preset is exempt, so
    // nothing is left to align. The byte comparison below proves that the file is not rewritten in
    // that case.
    playlist.mId.mPlaylistPreset = 1;
    ASSERT_TRUE(PresetData::WritePresetFile(path, playlist));
    const std::string before = ReadBytes(path);
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetId(path, id, PresetData::kReadCheckFileSystem));
    EXPECT_EQ(id.mPack, "Songs");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(PresetFileTest, ReadsOldVersionsAndCompletesThem)
{
    // The version-3 fixture has no variation: reading computes it.
    PresetData preset;
    ASSERT_TRUE(PresetData::ReadPresetFile(Fixture("version3"), preset, PresetData::kReadUpgrade));
    EXPECT_NE(preset.mId.mVariation, -1);
    EXPECT_EQ(preset.mId.mName, "Lead v3");
    EXPECT_FALSE(PresetData::ReadPresetFile(Fixture("version10"), preset, 0));
}

// -- Side files and locations -------------------------------------------------------

TEST(PresetLocationsTest, SideFilePaths)
{
    // FactoryEdit goes in front of the KYV V folder and .info is appended to the full name, so
    // Lead 1.5 becomes Lead 1.5.info; replacing the extension would have given Lead 1.info. The
    // pack Vintage Factory maps to the folder Factory, other packs keep their name, and a path
    // with no folder above Factory yields an empty path.
    const struct
    {
        const char* preset;
        const char* info;
    } cases[] = {
        {"/r/KYV V/Factory/Vintage Factory/Lead 1.5", "/r/FactoryEdit/KYV V/Factory/Factory/Lead 1.5.info"},
        {"/r/KYV V/Factory/Factory/Lead", "/r/FactoryEdit/KYV V/Factory/Factory/Lead.info"},
        {"/r/KYV V/Factory/Other Pack/Lead", "/r/FactoryEdit/KYV V/Factory/Other Pack/Lead.info"},
        {"KYV V/Factory/Pack/Lead", "FactoryEdit/KYV V/Factory/Pack/Lead.info"},
        {"Factory/Pack/Lead", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPresetInfoFilePath(c.preset), std::filesystem::path(c.info)) << c.preset;
}

TEST(PresetLocationsTest, FavouritesOfFactoryPresetsLiveInSideFiles)
{
    TempFolder folder;
    const auto presetPath = folder.Path() / "KYV V" / "Factory" / "Vintage Factory" / "Lead 1.5";
    PresetData preset = MakePreset("Vintage Factory", "Lead 1.5");
    preset.mId.mFactory = true;
    ASSERT_TRUE(PresetData::WritePresetFile(presetPath, preset));

    // Without a side file the read returns false and the flag keeps the value it had.
    PresetDataId id = preset.mId;
    EXPECT_FALSE(ReadPresetInfoFile(presetPath, id));
    EXPECT_FALSE(id.mFavorite);

    // The flag is set only in this copy of the id and the preset file is not written again. When
    // the reads below report a favourite, it can only come from the side file.
    id.mFavorite = true;
    ASSERT_TRUE(WritePresetInfoFile(presetPath, id));
    const auto info = folder.Path() / "FactoryEdit" / "KYV V" / "Factory" / "Factory" / "Lead 1.5.info";
    // The complete content is compared, so any change to the side file's format fails here.
    EXPECT_EQ(ReadBytes(info), "22 serialization::archive 10 0 7 1\n");

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(presetPath, read, 0));
    EXPECT_TRUE(read.mId.mFavorite);
    PresetDataId head;
    ASSERT_TRUE(PresetData::ReadPresetId(presetPath, head, 0));
    EXPECT_TRUE(head.mFavorite);

    // A damaged side file leaves the flag as the preset file has it.
    WriteBytes(info, "22 serialization::archive 10 0 7");
    PresetDataId other = preset.mId;
    EXPECT_FALSE(ReadPresetInfoFile(presetPath, other));
    EXPECT_FALSE(other.mFavorite);

    // A side file whose folder cannot be made is not stored.
    WriteBytes(folder.Path() / "FactoryEdit" / "Blocked", "file");
    EXPECT_FALSE(WritePresetInfoFile(folder.Path() / "Blocked" / "Factory" / "Pack" / "Lead", id));
}

TEST(PresetLocationsTest, VersionComparison)
{
    LogCapture log;
    // Parts are compared as numbers: 1.10 beats 1.9 because 10 is greater than 9, although a text
    // comparison would say the opposite. A third part does not count, so 1.9.9 is not greater than
    // 1.9. Empty text, a single number and a part too large for a 32-bit integer all give false.
    const struct
    {
        const char* a;
        const char* b;
        bool greater;
    } cases[] = {
        {"2.0", "1.9", true},   {"1.10", "1.9", true}, {"1.9.9", "1.9", false},
        {"a.b", "1.0", false},  {"1", "0.1", false},   {"1.13.4.6366", "1.12", true},
        {"-1.5", "0.0", false}, {"", "", false},       {"1.99999999999", "1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionAStrictlyGreaterThanVersionB(c.a, c.b), c.greater) << c.a << " > " << c.b;
    EXPECT_NE(log.Find("Invalid version string : a.b"), "");
    // The warning is the text alone, without a source location before it.
    EXPECT_EQ(log.Find(".cpp:"), "");
    // The closing newline limits the search to the version 1 alone; without it, a line about
    // 1.99999999999 would match too. A version with a single number is therefore turned down
    // without this warning.
    EXPECT_EQ(log.Find("Invalid version string : 1\n"), "");
}

TEST(PresetLocationsTest, MeridoxVersionsAreStampedOnlyIntoInstrument60)
{
    PresetDataId id;
    // For instrument 25 both fields stay empty, even for a factory preset and with the last
    // argument true.
    id.mFactory = true;
    SetMeridoxVersions(25, id, true);
    EXPECT_TRUE(id.mMeridoxVersionFirst.empty() && id.mMeridoxVersionLast.empty());

    SetMeridoxVersions(60, id, false);
    EXPECT_EQ(id.mMeridoxVersionFirst, kProgramBuildVersion);
    EXPECT_TRUE(id.mMeridoxVersionLast.empty());

    id.mMeridoxVersionFirst = "1.0.0.1";
    SetMeridoxVersions(60, id, false);
    EXPECT_EQ(id.mMeridoxVersionFirst, "1.0.0.1");
    SetMeridoxVersions(60, id, true);
    EXPECT_EQ(id.mMeridoxVersionLast, kProgramBuildVersion);
}

TEST(PresetLocationsTest, RootIsTheUsersFolderAndTheBundleOnlyTheBanksSource)
{
    TempFolder folder;
    auto* resources = Vorlake::Resources::GetInstance();
    // DestroyInstance discards the shared instance together with its folder, so the value is saved
    // here and set again at the end for the tests that follow.
    const std::string previous = resources->GetResourcesFolder();
    const auto resourcesFolder = folder.Path() / "install" / "resources";
    std::filesystem::create_directories(resourcesFolder);
    std::filesystem::create_directories(folder.Path() / "install" / "preset");
    const auto programData = folder.Path() / "programdata";
    {
        // The variable is set before the instance is recreated, so nothing held from the earlier
        // environment can carry over. The inner block ends the override before the next case
        // begins.
        Win32Test::ScopedEnv env("KYV_PROGRAMDATA_DIR", programData.string());
        Vorlake::Resources::DestroyInstance();
        Vorlake::Resources::GetInstance()->SetResourcesFolder(resourcesFolder.string());

        // The user's folder is made and used even where the bundle ships presets:
        // the installation stays as it was shipped.
        const std::string root = GetPresetsRootFolder();
        EXPECT_EQ(std::filesystem::path(root), programData / "Vorlake" / "Presets");
        EXPECT_TRUE(std::filesystem::is_directory(root));
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "install" / "preset"));
        EXPECT_EQ(std::filesystem::path(GetFactoryBankSourceFolder()), folder.Path() / "install" / "preset");
        // The path lies in a tmp folder beside resources, and the _fx argument leaves no trace in
        // the file name.
        EXPECT_EQ(std::filesystem::path(GetDefaultPresetPrefPath("_fx")),
                  folder.Path() / "install" / "tmp" / "defaultpreset.pref");
    }
    {
        // Without a program-data folder the bundle's folder is the only place left.
        Win32Test::ScopedEnv env("KYV_PROGRAMDATA_DIR", std::string());
        Vorlake::Resources::DestroyInstance();
        Vorlake::Resources::GetInstance()->SetResourcesFolder(resourcesFolder.string());
        EXPECT_EQ(std::filesystem::path(GetPresetsRootFolder()), folder.Path() / "install" / "preset");
    }

    Vorlake::Resources::DestroyInstance();
    Vorlake::Resources::GetInstance()->SetResourcesFolder(previous);
    // These checks need a state without a resources folder, which holds only if none was set
    // before the test. Both functions then return an empty string and not a path relative to the
    // current folder.
    if (previous.empty())
    {
        EXPECT_EQ(GetDefaultPresetPrefPath(""), "");
        EXPECT_EQ(GetFactoryBankSourceFolder(), "");
    }
}

} // namespace
