// Bank export and import: the archive's entries, the name rules of imported
// presets, additional files and pack images, and crafted archives that try to
// write outside the presets root or carry damaged presets.
#include "Preset/PresetBank.h"

#include "ziptool/src/ZipFile.h"

#include "preset_file_support.h"
#include "preset_log_capture.h"
#include "tests/support/DeflatedArchive.h"
#include "tests/support/MemoryCeiling.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

using namespace Vorlake::JuceVorlakeLib;
using presettest::LogCapture;
using presettest::ReadBytes;
using presettest::TempFolder;
using presettest::WriteBytes;

namespace
{

PresetData MakePreset(const std::string& inPack, const std::string& inName, bool inFactory = false)
{
    PresetData preset(PresetDataId(inPack, inName, "Lead", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mVariation = 0;
    preset.mId.mFactory = inFactory;
    preset.mValues = {{"Volume", 0.5f}};
    return preset;
}

std::string PresetBytes(PresetData inPreset, const std::vector<FileToImport>& inFiles = {})
{
    std::ostringstream stream(std::ios::binary);
    WritePresetDataToStream(stream, inPreset);
    if (!inFiles.empty())
        WriteFilesToImportToStream(stream, inFiles);
    return stream.str();
}

std::string RunCommand(const std::string& inCommand)
{
    std::string output;
    FILE* pipe = ::popen(inCommand.c_str(), "r");
    if (pipe == nullptr)
        return output;
    std::array<char, 4096> buffer;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    ::pclose(pipe);
    return output;
}

// What a sample step does with the files it claims: gives them a full path,
// here below inFolder.
ImportFilesCallback PlaceUnder(const std::filesystem::path& inFolder)
{
    return [inFolder](PresetData&, std::vector<FileToImport>& ioFiles) {
        for (FileToImport& file : ioFiles)
            file.path = inFolder / file.path;
    };
}

struct BankFixture
{
    TempFolder folder;
    PresetBankFolders folders;
    std::filesystem::path archive;

    BankFixture()
    {
        folders.presetsRoot = folder.Path() / "root";
        folders.packImagesFolder = folder.Path() / "images";
        archive = folder.Path() / "bank.zip";
        std::filesystem::create_directories(folders.presetsRoot);
    }

    void WriteArchive(const std::map<std::string, std::string>& inEntries) const
    {
        Vorlake::zip::ZipFile zip;
        for (const auto& [name, bytes] : inEntries)
            EXPECT_TRUE(zip.AddFile(name, bytes)) << name;
        zip.WriteArchive(archive);
    }
};

TEST(PresetBankTest, ExportsPresetsFilesAndPackImageAndImportsThemBack)
{
    BankFixture bank;
    LogCapture log;
    WriteBytes(bank.folders.packImagesFolder / "Factory.png", "PNG image bytes");
    const auto sample = bank.folder.Path() / "source" / "kick.wav";
    WriteBytes(sample, std::string("RIFF\0\x01", 6));

    std::vector<PresetData> presets{MakePreset("Factory", "Lead", true), MakePreset("Factory", "Pad"),
                                    MakePreset("Factory", "Lead")};
    const auto callback = [&](PresetData& inPreset, std::vector<FileToExport>& ioFiles) {
        if (inPreset.mId.mName == "Pad")
            ioFiles.push_back(FileToExport{sample, "Samples/Factory/kick.wav", {}});
    };
    const auto [exported, message] = Export(bank.archive, presets, callback, bank.folders);
    ASSERT_TRUE(exported) << message;
    EXPECT_TRUE(message.empty());

    // The caller's factory preset became a user preset made from a factory one.
    EXPECT_FALSE(presets[0].mId.mFactory);
    EXPECT_TRUE(presets[0].mId.mOriginalFactory);
    EXPECT_EQ(presets[0].mId.mOriginalPackName, "Factory");
    EXPECT_EQ(presets[0].mId.mOriginalPresetName, "Lead");
    // The duplicate pack and name was skipped.
    EXPECT_NE(log.Find("This file KYV/User/Factory/Lead is already in the ZipFile"), "");

    const std::string listing = RunCommand("unzip -l '" + bank.archive.string() + "' 2>&1");
    for (const char* entry : {"KYV/User/Factory/Lead", "KYV/User/Factory/Pad", "Factory.png"})
        EXPECT_NE(listing.find(entry), std::string::npos) << entry << "\n" << listing;
    EXPECT_NE(listing.find("3 files"), std::string::npos) << listing;

    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(bank.archive);
    EXPECT_EQ(zip.mFiles.at("Factory.png"),
              "22 serialization::archive 10 0 0 1 1 0 1 11 Factory.png 15 PNG image bytes\n");

    std::vector<PresetData> imported{MakePreset("Existing", "One")};
    std::vector<PresetDataId> refused;
    std::vector<std::string> seenFiles;
    const auto samples = bank.folder.Path() / "samples";
    const auto importCallback = [&](PresetData& inPreset, std::vector<FileToImport>& ioFiles) {
        for (const auto& file : ioFiles)
            seenFiles.push_back(inPreset.mId.mName + ":" + file.path.string());
        PlaceUnder(samples)(inPreset, ioFiles);
    };
    ASSERT_TRUE(Import(bank.archive, imported, refused, importCallback, bank.folders));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(imported[0].mId.mName, "One");
    EXPECT_EQ(imported[1].mId.mName, "Lead");
    EXPECT_TRUE(imported[1].mId.mOriginalFactory);
    EXPECT_EQ(imported[2].mId.mName, "Pad");
    EXPECT_EQ(imported[2].mValues, presets[1].mValues);
    // The callback sees the bank's own path and gives the file its place.
    EXPECT_EQ(seenFiles, std::vector<std::string>{"Pad:Samples/Factory/kick.wav"});
    EXPECT_EQ(ReadBytes(samples / "Samples" / "Factory" / "kick.wav"), std::string("RIFF\0\x01", 6));
    EXPECT_EQ(ReadBytes(bank.folders.packImagesFolder / "__Bank_Image"), "PNG image bytes");

    // A second import appends again: duplicates are the caller's business. The
    // file's place is taken now: that preset is refused, the file kept.
    WriteBytes(samples / "Samples" / "Factory" / "kick.wav", "the user's own kick");
    std::vector<std::string> refusedFiles;
    ASSERT_TRUE(Import(bank.archive, imported, refused, PlaceUnder(samples), bank.folders, nullptr, &refusedFiles));
    EXPECT_EQ(imported.size(), 4u);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].mName, "Pad");
    EXPECT_EQ(ReadBytes(samples / "Samples" / "Factory" / "kick.wav"), "the user's own kick");
    EXPECT_EQ(refusedFiles,
              std::vector<std::string>{"preset \"Pad\": \"" + (samples / "Samples/Factory/kick.wav").generic_string() +
                                       "\" (a file of that name is already there)"});
}

// An archive's file that no sample step placed (the callback left it at the
// bank's relative path) is never written: whatever it names below the presets
// root (the database, a user or factory preset, a tag, the featured list, a
// playlist) keeps its bytes, the preset comes in without it, and the refusal
// names the file.
TEST(PresetBankTest, FilesNoSampleStepPlacedAreRefusedAndReplaceNothing)
{
    BankFixture bank;
    LogCapture log;
    const std::vector<std::string> targets = {"db.db3",
                                              "KYV V/User/U-Bank01/My Harp",
                                              "Shared/Tags/Red.json",
                                              "KYV V/Factory/Factory/Silk Harp",
                                              "KYV V/presets.featured.xml",
                                              "KYV V/Playlists/Live/Live.json"};
    std::vector<FileToImport> files;
    for (const std::string& target : targets)
    {
        WriteBytes(bank.folders.presetsRoot / target, "the user's " + target);
        files.push_back(FileToImport{target, "hostile bytes"});
    }
    bank.WriteArchive({{"KYV/User/Pack/Evil", PresetBytes(MakePreset("Pack", "Evil"), files)}});
    // With no callback, and with one that places nothing (a sample step for a
    // preset none of whose records names the files).
    const ImportFilesCallback keep = [](PresetData&, std::vector<FileToImport>&) {};
    for (const ImportFilesCallback& callback : {ImportFilesCallback(), keep})
    {
        std::vector<PresetData> presets;
        std::vector<PresetDataId> refused;
        std::vector<std::string> refusedFiles;
        EXPECT_FALSE(Import(bank.archive, presets, refused, callback, bank.folders, nullptr, &refusedFiles));
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0].mId.mName, "Evil");
        EXPECT_TRUE(refused.empty());
        ASSERT_EQ(refusedFiles.size(), targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
        {
            SCOPED_TRACE(targets[i]);
            EXPECT_EQ(ReadBytes(bank.folders.presetsRoot / targets[i]), "the user's " + targets[i]);
            EXPECT_EQ(refusedFiles[i], "preset \"Evil\": \"" + targets[i] + "\" (no sample of the preset names it)");
            EXPECT_NE(log.Find("Additional file " + targets[i] + " of preset Evil refused"), "");
        }
    }
    // Nothing new anywhere (no temporary file either).
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bank.folders.presetsRoot))
        count += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(count, targets.size());
}

TEST(PresetBankTest, ExportKeepsTheTargetUntilTheNewArchiveIsComplete)
{
    BankFixture bank;
    LogCapture log;
    WriteBytes(bank.archive, "previous bank");

    std::vector<PresetData> none;
    EXPECT_EQ(Export(bank.archive, none, nullptr, bank.folders),
              (std::pair<bool, std::string>{false, "Cannot export an empty preset list"}));
    EXPECT_EQ(ReadBytes(bank.archive), "previous bank");

    // A target that cannot be replaced is reported, not claimed as written.
    std::filesystem::create_directories(bank.folder.Path() / "folder.zip" / "inside");
    std::vector<PresetData> presets{MakePreset("Pack", "Lead")};
    const auto [written, message] = Export(bank.folder.Path() / "folder.zip", presets, nullptr, bank.folders);
    EXPECT_FALSE(written);
    EXPECT_EQ(message, "Cannot write the file " + (bank.folder.Path() / "folder.zip").generic_string());
    EXPECT_TRUE(std::filesystem::is_directory(bank.folder.Path() / "folder.zip" / "inside"));

    // Without pack images the export still succeeds.
    PresetBankFolders noImages = bank.folders;
    noImages.packImagesFolder.clear();
    ASSERT_TRUE(Export(bank.archive, presets, nullptr, noImages).first);
    EXPECT_NE(log.Find("No bank image found in path : Pack.png. error : "), "");
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(bank.archive);
    EXPECT_EQ(zip.mFiles.size(), 1u);
}

// Export and import agree on the largest bank: one over it is not written
// (and says so), one at it exports and imports back.
TEST(PresetBankTest, ABankTooLargeToImportAgainIsNotExported)
{
    BankFixture bank;
    LogCapture log;
    const auto sample = bank.folder.Path() / "source" / "big.wav";
    WriteBytes(sample, std::string(3000, 'x'));
    const auto callback = [&](PresetData&, std::vector<FileToExport>& ioFiles) {
        ioFiles.push_back(FileToExport{sample, "Samples/Pack/big.wav", {}});
    };
    std::vector<PresetData> presets{MakePreset("Pack", "Lead")};
    PresetBankFolders small = bank.folders;
    small.maxBankBytes = 2000;
    const auto [written, message] = Export(bank.archive, presets, callback, small);
    EXPECT_FALSE(written);
    EXPECT_NE(message.find("too large to be imported again"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(bank.archive));
    EXPECT_NE(log.Find("a bank may hold to be imported"), "");

    small.maxBankBytes = 4000;
    ASSERT_TRUE(Export(bank.archive, presets, callback, small).first);
    std::vector<PresetData> imported;
    std::vector<PresetDataId> refused;
    Import(bank.archive, imported, refused, nullptr, small);
    EXPECT_EQ(imported.size(), 1u);

    // One sample larger than a whole bank may hold (a sparse file: no disk
    // taken) is not read, and the bank is refused rather than exported without it.
    const auto huge = bank.folder.Path() / "source" / "huge.wav";
    WriteBytes(huge, "x");
    std::filesystem::resize_file(huge, bank.folders.maxBankBytes + 1);
    const auto withHuge = [&](PresetData&, std::vector<FileToExport>& ioFiles) {
        ioFiles.push_back(FileToExport{huge, "Samples/Pack/huge.wav", {}});
    };
    const auto other = bank.folder.Path() / "huge.zip";
    const auto [hugeWritten, hugeMessage] = Export(other, presets, withHuge, bank.folders);
    EXPECT_FALSE(hugeWritten);
    EXPECT_NE(hugeMessage.find("too large to be imported again"), std::string::npos) << hugeMessage;
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(PresetBankTest, SingleSlotCompanionPresetsAreExportedAsTheirSlot)
{
    BankFixture bank;
    PresetData container(PresetDataId("Multis", "Container", "", "Ann"));
    container.mId.mInstrumentId = 60;
    container.mId.mMode = PresetDataId::eMode_Single;
    PresetDataId inner("Inner Pack", "Inner", "Lead", "Ann");
    inner.mInstrumentId = 25;
    container.mSlotIds = {inner};
    container.mSlotPartIds = {{}};
    container.mValues = {{"_Slot1_Volume", 0.25f}};
    std::vector<PresetData> presets{container};
    ASSERT_TRUE(Export(bank.archive, presets, nullptr, bank.folders).first);
    EXPECT_EQ(presets[0].mId.mInstrumentId, 25);
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(bank.archive);
    ASSERT_EQ(zip.mFiles.size(), 1u);
    EXPECT_EQ(zip.mFiles.begin()->first, "KYV/User/Inner Pack/Inner");
}

TEST(PresetBankTest, ImportedNamesAreTrimmedAndCut)
{
    BankFixture bank;
    LogCapture log;
    PresetData longPack = MakePreset("  My Pack Name That Is Far Too Long  ", " Lead ");
    longPack.mId.mPlaylistPreset = 3;
    PresetData blankName = MakePreset("Pack", "   ");
    std::string accentedPack = "Pack ";
    for (int i = 0; i < 25; ++i)
        accentedPack += "\xc3\xa9";
    PresetData accented = MakePreset(accentedPack, "X");
    bank.WriteArchive({{"KYV/User/a/1", PresetBytes(longPack)},
                       {"KYV/User/a/2", PresetBytes(blankName)},
                       {"KYV/User/a/3", PresetBytes(accented)}});

    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    log.Clear();
    ASSERT_TRUE(Import(bank.archive, presets, refused, nullptr, bank.folders));
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].mId.mPack, "My Pack Name That Is Far");
    EXPECT_EQ(presets[0].mId.mName, "Lead");
    EXPECT_EQ(presets[0].mId.mPlaylistPreset, 0);
    // 24 characters, not bytes: "Pack " and nineteen two-byte letters.
    EXPECT_EQ(presets[1].mId.mPack, accentedPack.substr(0, 5 + 19 * 2));
    EXPECT_EQ(log.Find("Couldn't import file"), "");
}

TEST(PresetBankTest, CraftedBanksAreRefusedAndWriteNothingOutsideTheRoot)
{
    BankFixture bank;
    LogCapture log;
    const auto outside = bank.folder.Path() / "outside.txt";
    const std::string good = PresetBytes(MakePreset("Pack", "Good"));
    std::string truncated = good.substr(0, good.size() / 2);
    std::string hugeLength = good;
    hugeLength.replace(hugeLength.find("4 Good"), 6, "18446744073709551615 Good");

    const std::map<std::string, std::string> entries = {
        {"KYV/User/Pack/Good", good},
        {"KYV/User/Pack/a", PresetBytes(MakePreset("Pack", "../../outside.txt"))},
        {"KYV/User/Pack/b", PresetBytes(MakePreset("..", "Name"))},
        {"KYV/User/Pack/c", PresetBytes(MakePreset("Pack", "Files"), {FileToImport{"../outside.txt", "x"}})},
        {"KYV/User/Pack/d", PresetBytes(MakePreset("Pack", "Files"), {FileToImport{outside, "x"}})},
        {"KYV/User/Pack/e", PresetBytes(MakePreset("Pack", "Files"), {FileToImport{"a/../../outside.txt", "x"}})},
        {"KYV/User/Pack/f", PresetBytes(MakePreset("Pack", "Files"), {FileToImport{"a\\..\\..\\outside.txt", "x"}})},
        {"KYV/User/Pack/g", truncated},
        {"KYV/User/Pack/h", hugeLength},
        {"KYV/User/Pack/i", "not an archive at all"},
        {"KYV/User/Pack/j", PresetBytes(MakePreset("Pack", "Name\\..\\x"))},
    };
    bank.WriteArchive(entries);

    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    EXPECT_FALSE(Import(bank.archive, presets, refused, nullptr, bank.folders));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mId.mName, "Good");
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(std::filesystem::exists(outside));
    for (const auto& [name, bytes] : entries)
    {
        if (name == "KYV/User/Pack/Good")
            continue;
        EXPECT_NE(log.Find("Couldn't import file: " + name + " With error : "), "") << name;
    }
    // The line ends with the message; where the archive broke follows on its own.
    const std::string cut = log.Find("Couldn't import file: KYV/User/Pack/g With error : ");
    const std::string message = "With error : input stream error\n";
    ASSERT_GE(cut.size(), message.size());
    EXPECT_EQ(cut.substr(cut.size() - message.size()), message) << cut;
    EXPECT_NE(log.Find("(KYV/User/Pack/g: "), "");
    // Nothing at all was written: no file appeared under the test folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bank.folder.Path()))
        EXPECT_TRUE(entry.path() == bank.archive || entry.is_directory()) << entry.path();

    // Not a zip file, and not a regular file.
    WriteBytes(bank.archive, "garbage");
    EXPECT_FALSE(Import(bank.archive, presets, refused, nullptr, bank.folders));
    EXPECT_NE(log.Find("Couldn't read the bank archive \""), "");
    EXPECT_FALSE(Import(bank.folder.Path(), presets, refused, nullptr, bank.folders));
    EXPECT_NE(log.Find("can only import regular files : "), "");
    EXPECT_EQ(presets.size(), 1u);
}

// The fuzz target's seed banks stay banks the plug-in imports whole: a preset
// with its additional file, a plain one and the pack image, stored or deflated.
TEST(PresetBankTest, TheSeedBanksOfTheFuzzCorpusImport)
{
    const std::filesystem::path seeds = std::filesystem::path(KYV_FIXTURES_DIR) / "fuzz" / "zip";
    const struct
    {
        const char* mFile;
        std::size_t mPresets;
        bool mWithFile;
    } cases[] = {{"bank.zip", 2, true}, {"bank-deflated.zip", 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        BankFixture bank;
        std::filesystem::copy_file(seeds / c.mFile, bank.archive);
        std::vector<PresetData> presets;
        std::vector<PresetDataId> refused;
        EXPECT_TRUE(Import(bank.archive, presets, refused, PlaceUnder(bank.folders.presetsRoot), bank.folders));
        ASSERT_EQ(presets.size(), c.mPresets);
        EXPECT_EQ(presets.back().mId.mName, "Warm Marimba");
        EXPECT_EQ(presets.back().mId.mPack, "Factory"); // the pack the preset names
        EXPECT_TRUE(refused.empty());
        EXPECT_EQ(std::filesystem::exists(bank.folders.presetsRoot / "Samples" / "Pack" / "kick.wav"), c.mWithFile);
        EXPECT_TRUE(std::filesystem::exists(bank.folders.packImagesFolder / kImportedBankImageName));
    }
}

// The bank of the fuzz corpus whose entries are named "../x" and "/abs/x" (and
// whose preset names additional files outside the root): the whole archive is
// refused before anything is imported, and the message names the entry.
TEST(PresetBankTest, TheTraversalBankOfTheFuzzCorpusIsRefusedWithItsReason)
{
    BankFixture bank;
    LogCapture log;
    std::filesystem::copy_file(std::filesystem::path(KYV_FIXTURES_DIR) / "fuzz" / "zip" / "traversal.zip",
                               bank.archive);
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    EXPECT_FALSE(Import(bank.archive, presets, refused, nullptr, bank.folders));
    EXPECT_TRUE(presets.empty());
    EXPECT_NE(log.Find("Couldn't read the bank archive \"" + bank.archive.string() + "\""), "");
    EXPECT_NE(log.Find("the zip archive holds an entry with an unsafe name \"../x\""), "");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bank.folder.Path()))
        EXPECT_TRUE(entry.path() == bank.archive || entry.is_directory()) << entry.path();
}

TEST(PresetBankTest, ABankThatInflatesFarBeyondItsSizeIsRefusedWithinAMemoryCeiling)
{
    // 1.5 MB of archive whose three entries inflate to 500 MB each.
    BankFixture bank;
    constexpr std::uint32_t kHalfGigabyte = 500u * 1024 * 1024;
    const std::string data = kyvtest::DeflatedZeros(kHalfGigabyte);
    const std::uint32_t crc = kyvtest::Crc32OfZeros(kHalfGigabyte);
    std::vector<kyvtest::DeflatedEntry> entries;
    for (const char* name : {"KYV/User/Pack/A", "KYV/User/Pack/B", "Pack.png"})
        entries.push_back({name, data, crc, kHalfGigabyte});
    WriteBytes(bank.archive, kyvtest::DeflatedArchive(entries));
    ASSERT_LT(std::filesystem::file_size(bank.archive), 2u * 1024 * 1024);

    const auto run = kyvtest::RunUnderMemoryCeiling(200ull * 1024 * 1024, [&] {
        LogCapture log;
        std::vector<PresetData> presets{MakePreset("Existing", "One")};
        std::vector<PresetDataId> refused;
        const bool imported = Import(bank.archive, presets, refused, nullptr, bank.folders);
        return std::string(imported ? "imported" : "refused") + " " + std::to_string(presets.size()) + " " +
               std::to_string(refused.size()) + "\n" + log.Find("Couldn't read the bank archive");
    });
    ASSERT_TRUE(run.mCompleted) << run.mReport;
    EXPECT_EQ(run.mReport.substr(0, run.mReport.find('\n')), "refused 1 0") << run.mReport;
    // The message names the bank and why it was refused.
    EXPECT_NE(run.mReport.find(bank.archive.string()), std::string::npos) << run.mReport;
    EXPECT_NE(run.mReport.find("1572864000 bytes once extracted, more than the limit of"), std::string::npos)
        << run.mReport;
    EXPECT_LT(run.mPeakGrowthKb, 200 * 1024);
    // Nothing was written.
    EXPECT_FALSE(std::filesystem::exists(bank.folders.packImagesFolder));
    EXPECT_TRUE(std::filesystem::is_empty(bank.folders.presetsRoot));
}

TEST(PresetBankTest, PresetsWhoseFilesCannotBeWrittenAreReportedByTheirIds)
{
    BankFixture bank;
    LogCapture log;
    std::filesystem::create_directories(bank.folders.presetsRoot / "Samples" / "taken" / "inside");
    // A plain file where the additional file's folder belongs.
    WriteBytes(bank.folders.presetsRoot / "Samples" / "plain", "keep");
    bank.WriteArchive(
        {{"KYV/User/Pack/Blocked", PresetBytes(MakePreset("Pack", "Blocked"), {FileToImport{"Samples/taken", "x"}})},
         {"KYV/User/Pack/UnderAFile",
          PresetBytes(MakePreset("Pack", "UnderAFile"), {FileToImport{"Samples/plain/x.wav", "y"}})},
         {"Pack.png", "22 serialization::archive 10 0 0 1 1 0 1 8 Pack.png 3 img\n"}});
    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    EXPECT_TRUE(Import(bank.archive, presets, refused, PlaceUnder(bank.folders.presetsRoot), bank.folders));
    EXPECT_TRUE(presets.empty());
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].mName, "Blocked");
    EXPECT_EQ(refused[1].mName, "UnderAFile");
    EXPECT_EQ(ReadBytes(bank.folders.presetsRoot / "Samples" / "plain"), "keep");
    EXPECT_NE(log.Find("Couldn't import additional file: "), "");
    EXPECT_EQ(ReadBytes(bank.folders.packImagesFolder / "__Bank_Image"), "img");
}

TEST(PresetBankTest, StreamHelpers)
{
    std::istringstream text(std::string(20000, 'a') + "end");
    EXPECT_EQ(ReadStreamToString(text), std::string(20000, 'a') + "end");

    // Unreadable sources are left out; nothing is written when none is read.
    TempFolder folder;
    LogCapture log;
    std::ostringstream empty;
    AddFilesToStream(empty, {FileToExport{folder.Path() / "missing", "dest", {}}});
    EXPECT_TRUE(empty.str().empty());
    EXPECT_NE(log.Find("Couldn't find file to export: "), "");

    // Present but not readable as a file (a folder): left out, and said so.
    const std::filesystem::path folderSource = folder.Path() / "a folder";
    std::filesystem::create_directories(folderSource);
    std::ostringstream none;
    AddFilesToStream(none, {FileToExport{folderSource, "dest", {}}});
    EXPECT_TRUE(none.str().empty());
    EXPECT_NE(log.Find("Failed to read file for export: " + folderSource.string()), "");

    std::istringstream bad("22 serialization::archive 10 0 0 5");
    std::vector<FileToImport> files;
    EXPECT_FALSE(ReadBankImage(bad, files));
    EXPECT_NE(log.Find("Failed to read bank image in imported archive. With error : input stream error"), "");
}

} // namespace
