// The checks before a save, saving into files and database rows, a failed save,
// importing banks with unique bank and preset names and their images, look-ups
// for export, and the id the save popup prepares.
#include "PresetSavingSupport.h"

#include "Preset/BankLock.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetSaveAsHelper.h"
#include "basictools/Exception.h"
#include "tests/support/FileSizeLimit.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace savingtest
{
namespace
{

std::string ReadAll(const std::filesystem::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every file under a folder, relative to it.
std::vector<std::string> FilesUnder(const std::filesystem::path& inFolder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(inFolder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

struct CheckCase
{
    std::string label;
    std::string name;
    std::string author;
    std::string bank;
    std::string type;
    bool soundDesign;
    bool ok;
    std::string title;
    std::string message;
};

} // namespace

TEST(PresetSaveCheck, EachRuleGivesItsTitleAndMessage)
{
    const std::string missing = "Missing information";
    const std::string canceled = "Action canceled";
    const std::vector<CheckCase> cases = {
        {"all filled", "Lead", "Ann", "Pads", "Bass", false, true, "", ""},
        {"no name", "", "", "", "", false, false, missing, "Preset's name is mandatory"},
        {"no author", "Lead", "", "Pads", "Bass", false, false, missing, "Author's name is mandatory"},
        {"no bank", "Lead", "Ann", "", "Bass", false, false, missing, "Bank's name is mandatory"},
        {"no type", "Lead", "Ann", "Pads", "", false, false, missing, "Type's name is mandatory"},
        {"reserved bank", "Lead", "Ann", "FACTORY", "Bass", false, false, "Reserved bank name",
         "FACTORY is a reserved bank name"},
        {"reserved bank in sound design", "Lead", "Ann", "FACTORY", "Bass", true, true, "", ""},
        {"bank with space", "Lead", "Ann", " Pads", "Bass", false, false, canceled,
         "This bank name cannot start or end with a space."},
        {"bank with dot", "Lead", "Ann", "Pads.", "Bass", false, false, canceled,
         "This bank name cannot start or end with a dot."},
        {"system bank", "Lead", "Ann", "com1", "Bass", false, false, canceled,
         "This bank name cannot be used because it's reserved by the system."},
        {"bank leading out", "Lead", "Ann", "a/../../b", "Bass", false, false, canceled,
         "This bank name is not allowed."},
        {"bank with backslash", "Lead", "Ann", "a\\b", "Bass", false, false, canceled,
         "This bank name is not allowed."},
        {"bank before name", "CON", "Ann", ".Pads", "Bass", false, false, canceled,
         "This bank name cannot start or end with a dot."},
        {"name with space", "Lead ", "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name cannot start or end with a space."},
        {"system name", "nul", "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name cannot be used because it's reserved by the system."},
        {"name leading out", "x/../../../etc/passwd", "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name is not allowed."},
        {"name with control character", std::string("Le\0ad", 5), "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name is not allowed."},
        {"name with colon", "C:Lead", "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name is not allowed."},
        // A name is a file name: 255 bytes fit in one, 256 do not.
        {"name of 255 bytes", std::string(255, 'n'), "Ann", "Pads", "Bass", false, true, "", ""},
        {"name of 256 bytes", std::string(256, 'n'), "Ann", "Pads", "Bass", false, false, canceled,
         "This preset name is too long (at most 255 bytes)."},
        {"bank of 256 bytes", "Lead", "Ann", std::string(256, 'b'), "Bass", false, false, canceled,
         "This bank name is too long (at most 255 bytes)."},
    };
    TestManager manager;
    for (const CheckCase& check : cases)
    {
        SCOPED_TRACE(check.label);
        manager.mSoundDesign = check.soundDesign;
        PresetDataId id(check.bank, check.name, check.type, check.author);
        const IPresetManager::SaveCheckResult result = manager.CheckPresetBeforeSave(id);
        EXPECT_EQ(result.mOk, check.ok);
        EXPECT_EQ(result.mTitle, check.title);
        EXPECT_EQ(result.mMessage, check.message);
    }
}

TEST_F(SavingTest, SaveWritesTheCapturedValuesRegistersTheRowAndMakesItCurrent)
{
    mManager.Wrapper().mLive = {{"Cutoff", 0.5f}, {"Gain", 0.875f}};
    PresetData preset = MakePreset("Mine", "Bright Bass");
    preset.mId.mArtist = "Someone";
    ASSERT_TRUE(mManager.SavePreset(preset, 0, true));

    const std::filesystem::path file = UserFile("Mine", "Bright Bass");
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(file, stored, 0));
    EXPECT_EQ(stored.mValues.at("Cutoff"), 0.5f);
    EXPECT_EQ(stored.mValues.at("Gain"), 0.875f);
    EXPECT_FALSE(stored.mId.mFactory);
    EXPECT_TRUE(stored.mId.mArtist.empty());
    EXPECT_EQ(stored.mId.mInstrumentVersion, kProductVersionText);

    // One row of the database file, under the file's resolved path, stamped with its write time.
    ASSERT_EQ(DatabaseRows("SELECT name, file_path, time_last_save > 0 FROM Preset_Id"),
              std::vector<std::string>{"Bright Bass|" + std::filesystem::canonical(file).generic_string() + "|1"});
    EXPECT_EQ(mBrowser->mPresetListRefreshes, 1);
    EXPECT_EQ(mBrowser->mSmartFilterUpdates, 1);
    EXPECT_EQ(mBrowser->mForcedSmartFilterUpdates, 0);

    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Bright Bass");
    EXPECT_EQ(mManager.GetCurrentFilePath(), file);
    EXPECT_FALSE(mManager.IsModified());
    // Another preset became current: one undoable preset change.
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"begin preset change", "end preset change"}));
    EXPECT_TRUE(mManager.PresetFileExists(preset.mId));

    // Saving it again replaces the file and keeps one row, without another preset change.
    mManager.mCalls.clear();
    mManager.Wrapper().mLive["Gain"] = 0.25f;
    ASSERT_TRUE(mManager.SavePreset(preset, 0, true));
    ASSERT_TRUE(PresetData::ReadPresetFile(file, stored, 0));
    EXPECT_EQ(stored.mValues.at("Gain"), 0.25f);
    EXPECT_EQ(PresetRowCount(), 1u);
    EXPECT_TRUE(mManager.mCalls.empty());
}

TEST_F(SavingTest, SavedPresetsAreListedInThePresetMenusUnlessHidden)
{
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Mine", "Bright Bass"), 0, true));
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Other", "Dark Bass"), 0, true));
    IPresetBrowserQueries* queries = mManager.FindPresetBrowserQueries();
    ASSERT_EQ(queries, mBrowser);
    EXPECT_EQ(queries->GetPackNames(IPresetBrowserQueries::kUserBanks, 2, kProductInstrumentId),
              (std::vector<std::string>{"Mine", "Other"}));
    DatabaseRows("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = 'Dark Bass'");
    EXPECT_EQ(queries->GetPackNames(IPresetBrowserQueries::kUserBanks, 2, kProductInstrumentId),
              std::vector<std::string>{"Mine"});
    const std::vector<PresetDataId> bass = queries->GetPresetsByTypesAndPacks(
        2, "", IPresetBrowserQueries::kAllBanks, "Bass", kProductInstrumentId, "", {}, true);
    ASSERT_EQ(bass.size(), 1u);
    EXPECT_EQ(bass[0].mName, "Bright Bass");
}

TEST_F(SavingTest, SoundDesignSavesGoToFactoryBanksAndKeepTheArtist)
{
    mManager.mSoundDesign = true;
    PresetData preset = MakePreset("Pads", "Glass");
    preset.mId.mArtist = "Someone";
    ASSERT_TRUE(mManager.SavePreset(preset, 0, false));
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(mScratch.Path() / "KYV V" / "Factory" / "Pads" / "Glass", stored, 0));
    EXPECT_TRUE(stored.mId.mFactory);
    EXPECT_EQ(stored.mId.mArtist, "Someone");
    // Not made current.
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mName.empty());
}

TEST_F(SavingTest, AFailedSaveChangesNothingAndLogs)
{
    LogCapture log;
    const PresetData before = mManager.GetCurrentPreset();
    // The bank's folder cannot be made: a file holds its place.
    std::filesystem::create_directories(mScratch.Path() / "KYV V" / "User");
    std::ofstream(mScratch.Path() / "KYV V" / "User" / "Blocked") << "x";
    EXPECT_FALSE(mManager.SavePreset(MakePreset("Blocked", "Lead"), 0, true));
    EXPECT_EQ(PresetRowCount(), 0u);
    EXPECT_EQ(mBrowser->mPresetListRefreshes, 0);
    EXPECT_FALSE(mManager.GetCurrentPreset().IsDifferentFrom(before));
    EXPECT_TRUE(mManager.mCalls.empty());
    EXPECT_TRUE(log.Contains("could not save to file p : Lead"));

    const IPresetManager::SaveFileResult result =
        mManager.SavePresetFileAndUpdatePresetList(MakePreset("Blocked", "Lead"), 0, false, true);
    EXPECT_FALSE(result.mOk);
    EXPECT_TRUE(result.mPath.empty());
}

TEST_F(SavingTest, AFailedOverwriteLeavesThePreviousFileIntact)
{
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Mine", "Lead"), 0, false));
    const std::filesystem::path file = UserFile("Mine", "Lead");
    const std::string previous = ReadAll(file);
    ASSERT_FALSE(previous.empty());

    // A much larger preset cannot be written within the file size limit.
    struct FsLimit
    {
        FsLimit(rlim_t inLimit)
        {
            getrlimit(RLIMIT_FSIZE, &mSaved);
            mHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = mSaved;
            limit.rlim_cur = inLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FsLimit()
        {
            setrlimit(RLIMIT_FSIZE, &mSaved);
            std::signal(SIGXFSZ, mHandler);
        }
        rlimit mSaved{};
        void (*mHandler)(int) = nullptr;
    };
    class WideWrapper : public FakeWrapper
    {
    public:
        using FakeWrapper::FakeWrapper;
        ParamIds GetParamIds(std::uint32_t, int) override
        {
            ParamIds ids;
            for (std::uint32_t i = 0; i < 2002; ++i)
                ids.push_back(i);
            return ids;
        }
        std::string GetParamNameOfId(std::uint32_t inParamId) override
        {
            return inParamId < 2 ? FakeWrapper::GetParamNameOfId(inParamId) : "Extra" + std::to_string(inParamId - 2);
        }
    };
    mManager.SetPresetParamWrapper(std::make_unique<WideWrapper>(&mManager));
    bool saved = true;
    {
        FsLimit limit(previous.size() + 64);
        saved = mManager.SavePreset(MakePreset("Mine", "Lead"), 0, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(file), previous);
    // Nothing but the preset itself is left in its folder.
    EXPECT_EQ(FilesUnder(file.parent_path()), std::vector<std::string>{"Lead"});
}

// The lock a save, an import and a rename take on their banks (in other
// instances: other objects, which exclude each other as processes do). One
// bank is one lock whatever the case of its letters, as its folder is on the
// product's platforms; a taker that waited in vain is refused with the bank's
// name; a rename's two banks are taken together or not at all; a folder
// that cannot hold lock files leaves the work to go on as before.
TEST(BankLockTest, OneBankOneLockRefusedWithItsNameAfterTheWait)
{
    using namespace std::chrono_literals;
    Scratch scratch("banklock");
    const std::filesystem::path database = scratch.Path() / "db.db3";
    {
        const BankLock save(database, {"Pads"});
        EXPECT_EQ(save.GetRefusal(), "");
        EXPECT_TRUE(save.Covers("PADS"));
        const BankLock other(database, {"pads"}, 0ms);
        EXPECT_EQ(other.GetRefusal().rfind("another instance is still changing the bank pads (", 0), 0u)
            << other.GetRefusal();
        EXPECT_FALSE(other.Covers("pads"));
        const BankLock rename(database, {"Leads", "Pads"}, 0ms);
        EXPECT_NE(rename.GetRefusal().find("the bank Pads"), std::string::npos) << rename.GetRefusal();
        EXPECT_FALSE(rename.Covers("Leads")) << "nothing is held of a refused rename";
        const BankLock leads(database, {"Leads"}, 0ms);
        EXPECT_EQ(leads.GetRefusal().empty(), !save.Covers("Leads"));
    }
    const BankLock rename(database, {"Leads", "Pads"}, 0ms);
    EXPECT_EQ(rename.GetRefusal(), "") << "the locks go with their objects";
    EXPECT_TRUE(rename.Covers("Leads") && rename.Covers("Pads"));

    const std::filesystem::path refusing = scratch.Path() / "other.db3";
    std::ofstream(scratch.Path() / "other.db3-banks") << "a file where the lock folder would be";
    const BankLock unlocked(refusing, {"Pads"}, 0ms);
    EXPECT_EQ(unlocked.GetRefusal(), "");
}

TEST(PresetSavingWithoutWrapper, SavingNeedsTheParameterWrapper)
{
    class BareManager : public IPresetManager
    {
    public:
        BareManager() : IPresetManager(nullptr) {}
    } manager;
    EXPECT_THROW(manager.SavePreset(MakePreset("Mine", "Lead"), 0, false), Vorlake::CException);
    EXPECT_THROW(manager.SavePresetFileAndUpdatePresetList(MakePreset("Mine", "Lead"), 0, false, false),
                 Vorlake::CException);
}

TEST_F(SavingTest, ImportingTwiceGivesTheSecondBankAUniqueName)
{
    std::vector<PresetData> bank = {MakePreset("Pads", "Warm"), MakePreset("Pads", "Airy")};
    std::vector<PresetData> first = bank;
    first[1].mId.mFactory = true; // imported presets become user presets
    mManager.AddPresetsToDataBase(first, false);
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"), (std::vector<std::string>{"User/Pads/Airy", "User/Pads/Warm"}));

    std::vector<PresetData> second = bank;
    mManager.AddPresetsToDataBase(second, false);
    EXPECT_EQ(second[0].mId.mPack, "Pads_1");
    EXPECT_EQ(second[1].mId.mPack, "Pads_1");
    EXPECT_EQ(second[0].mId.mName, "Warm");
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"),
              (std::vector<std::string>{"User/Pads/Airy", "User/Pads/Warm", "User/Pads_1/Airy", "User/Pads_1/Warm"}));
    EXPECT_EQ(PresetRowCount(), 4u);
    // A third import takes the next free bank name.
    std::vector<PresetData> third = bank;
    mManager.AddPresetsToDataBase(third, false);
    EXPECT_EQ(third[0].mId.mPack, "Pads_2");

    // Lists are not refreshed per preset; the filters are refreshed once per import, forced.
    EXPECT_EQ(mBrowser->mPresetListRefreshes, 0);
    EXPECT_EQ(mBrowser->mForcedSmartFilterUpdates, 3);
    EXPECT_EQ(mBrowser->mSmartFilterUpdates, 3);
    EXPECT_FALSE(mManager.IsSkipRefresh());
}

// A process that ends in the middle of an import (killed, or the host gone)
// leaves every preset it had written with its row: the browser lists what is
// on disk. The import's process is a child here, ended as the third preset is
// about to be written.
TEST_F(SavingTest, AnImportEndedMidwayLeavesEveryWrittenPresetListed)
{
    class EndingWrapper : public FakeWrapper
    {
    public:
        EndingWrapper(IPresetManager* inManager, std::filesystem::path inBank)
            : FakeWrapper(inManager), mBank(std::move(inBank))
        {
        }
        std::string GetInstrumentVersion(std::int32_t inInstrumentId) override
        {
            if (std::filesystem::exists(mBank) && FilesUnder(mBank).size() == 2)
                ::_exit(0);
            return FakeWrapper::GetInstrumentVersion(inInstrumentId);
        }

    private:
        std::filesystem::path mBank;
    };

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        mManager.SetPresetParamWrapper(std::make_unique<EndingWrapper>(&mManager, UserFile("Pads", "")));
        std::vector<PresetData> bank = {MakePreset("Pads", "Warm"), MakePreset("Pads", "Airy"),
                                        MakePreset("Pads", "Deep"), MakePreset("Pads", "Wide")};
        mManager.AddPresetsToDataBase(bank, false);
        ::_exit(1); // the import was to end before its third preset
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(FilesUnder(UserFile("Pads", "")), (std::vector<std::string>{"Airy", "Warm"}));
    EXPECT_EQ(DatabaseRows("SELECT name FROM Preset_Id ORDER BY name"), (std::vector<std::string>{"Airy", "Warm"}));
}

// Files of the user's that the database does not list (put into the bank
// since the last scan, or unreadable) are never replaced by an import: the
// imported preset takes the next free name.
TEST_F(SavingTest, AnImportNeverReplacesAFileTheDatabaseDoesNotList)
{
    const auto writeRaw = [](const std::filesystem::path& inPath, const std::string& inText) {
        std::filesystem::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    };
    const std::filesystem::path mine = UserFile("Pads", "Warm");
    const std::filesystem::path alsoMine = UserFile("Pads_1", "Warm");
    writeRaw(mine, "the user's own Warm");
    writeRaw(alsoMine, "another Warm of the user's");
    ASSERT_EQ(PresetRowCount(), 0u);

    std::vector<PresetData> bank = {MakePreset("Pads", "Warm"), MakePreset("Pads", "Airy")};
    mManager.AddPresetsToDataBase(bank, false);
    EXPECT_EQ(ReadAll(mine), "the user's own Warm");
    EXPECT_EQ(ReadAll(alsoMine), "another Warm of the user's");
    EXPECT_EQ(bank[0].mId.mPack, "Pads");
    EXPECT_EQ(bank[0].mId.mName, "Warm_1");
    EXPECT_EQ(bank[1].mId.mName, "Airy");
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"),
              (std::vector<std::string>{"User/Pads/Airy", "User/Pads/Warm", "User/Pads/Warm_1", "User/Pads_1/Warm"}));
    EXPECT_EQ(PresetRowCount(), 2u);

    // Imported again: the free name is free of files and of listed presets.
    std::vector<PresetData> again = {MakePreset("Pads", "Warm")};
    mManager.AddPresetsToDataBase(again, false);
    EXPECT_EQ(again[0].mId.mPack, "Pads");
    EXPECT_EQ(again[0].mId.mName, "Warm_2");
    EXPECT_EQ(ReadAll(mine), "the user's own Warm");
}

TEST_F(SavingTest, ImportedPresetsWhoseNameIsTakenInTheBankGetTheFirstFreeName)
{
    // "Lead_1" exists elsewhere, so the second "Lead_3" of the bank becomes "Lead_2".
    std::vector<PresetData> other = {MakePreset("Other", "Lead_1")};
    mManager.AddPresetsToDataBase(other, false);
    std::vector<PresetData> bank = {MakePreset("Pads", "Lead_3"), MakePreset("Pads", "Lead_3")};
    mManager.AddPresetsToDataBase(bank, true);
    EXPECT_EQ(bank[0].mId.mName, "Lead_3");
    EXPECT_EQ(bank[1].mId.mName, "Lead_2");
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V" / "User" / "Pads"), (std::vector<std::string>{"Lead_2", "Lead_3"}));
}

TEST_F(SavingTest, UniqueNamesFollowTheSuffixRules)
{
    std::vector<PresetData> existing = {MakePreset("Pads", "Lead"), MakePreset("Pads_1", "Lead_1"),
                                        MakePreset("Twenty Four Characters", "Bass_"),
                                        MakePreset("Twenty Four Characters", "Bass_x")};
    // One at a time, so that none of them is renamed.
    for (PresetData& preset : existing)
    {
        std::vector<PresetData> one = {preset};
        mManager.AddPresetsToDataBase(one, false);
    }
    ASSERT_EQ(PresetRowCount(), 4u);
    const std::string longBank = "Twenty Four Characters";
    ASSERT_EQ(longBank.size(), 22u);
    std::vector<PresetData> filler = {MakePreset(longBank + "xy", "Keys")};
    mManager.AddPresetsToDataBase(filler, false);
    // 24 characters in 28 bytes.
    const std::string accented = "\u00c9t\u00e9 \u00e0 la Plage \u00c9t\u00e9 Night";
    std::vector<PresetData> accentedBank = {MakePreset(accented, "Keys")};
    mManager.AddPresetsToDataBase(accentedBank, false);

    struct NameCase
    {
        bool bank;
        std::string name;
        std::string expected;
    };
    const std::vector<NameCase> cases = {
        {true, "Pads", "Pads_2"},                                              // Pads and Pads_1 exist
        {true, "Pads_7", "Pads_7"},                                            // free as it is
        {true, "Pads_1", "Pads_2"},                                            // the base of Pads_1 is Pads
        {true, "Keys", "Keys"},                                                // no pack of that name
        {true, longBank + "xy", longBank + "_1"},                              // cut to 24 characters with its suffix
        {true, accented, "\u00c9t\u00e9 \u00e0 la Plage \u00c9t\u00e9 Nig_1"}, // characters, not bytes
        {false, "Lead", "Lead_2"},                                             // Lead and Lead_1 exist
        {false, "Bass_", "Bass__1"},                                           // a trailing "_" is no suffix
        {false, "Bass_x", "Bass_x_1"},                                         // neither are letters
    };
    for (const NameCase& check : cases)
    {
        SCOPED_TRACE(check.name);
        std::string name = check.name;
        if (check.bank)
            mManager.MakeUniqueBankName(name);
        else
            mManager.MakeUniquePresetName(name);
        EXPECT_EQ(name, check.expected);
    }

    TestManager alone;
    std::string name = "Pads";
    alone.MakeUniqueBankName(name);
    EXPECT_EQ(name, "Pads");
}

TEST_F(SavingTest, TheWaitingBankImageTakesTheBankName)
{
    const std::filesystem::path packs = mScratch.Path() / "packs";
    std::vector<PresetData> first = {MakePreset("Pads", "Warm")};
    mManager.AddPresetsToDataBase(first, false);
    EXPECT_EQ(FilesUnder(packs), std::vector<std::string>{}); // no image waited

    std::ofstream(packs / "__Bank_Image") << "first image";
    std::ofstream(packs / "Pads_1.png") << "stale image";
    std::vector<PresetData> second = {MakePreset("Pads", "Warm")};
    mManager.AddPresetsToDataBase(second, false);
    EXPECT_EQ(FilesUnder(packs), std::vector<std::string>{"Pads_1.png"});
    EXPECT_EQ(ReadAll(packs / "Pads_1.png"), "first image");
}

TEST_F(SavingTest, ImportedNamesThatWouldLeaveTheirFolderAreRefused)
{
    LogCapture log;
    const std::filesystem::path packs = mScratch.Path() / "packs";
    std::ofstream(packs / "__Bank_Image") << "image";
    std::vector<PresetData> bank = {MakePreset("../../Escaped", "Warm")};
    mManager.AddPresetsToDataBase(bank, false);
    // The refused bank leaves the image waiting for the next import.
    EXPECT_EQ(FilesUnder(packs), std::vector<std::string>{"__Bank_Image"});
    std::vector<PresetData> names = {MakePreset("Pads", "../../../Escaped"), MakePreset("Pads", "Fine")};
    mManager.AddPresetsToDataBase(names, false);

    // Only the acceptable preset was written, and every file stayed inside the scratch folder.
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"), std::vector<std::string>{"User/Pads/Fine"});
    EXPECT_FALSE(std::filesystem::exists(mScratch.Path().parent_path() / "Escaped"));
    EXPECT_FALSE(std::filesystem::exists(mScratch.Path() / "Escaped.png"));
    EXPECT_EQ(FilesUnder(packs), std::vector<std::string>{"Pads.png"});
    EXPECT_TRUE(log.Contains("Import : This bank name is not allowed."));
    EXPECT_TRUE(log.Contains("Import : This preset name is not allowed."));
    ASSERT_EQ(DatabaseRows("SELECT name FROM Preset_Id"), std::vector<std::string>{"Fine"});
}

// The presets an import leaves out come back with where they were in the list
// and why, whatever the reason: a refused bank, a refused or too long name, a
// save that failed (with the system's reason). Nothing is left on disk for them.
TEST_F(SavingTest, AnImportReturnsThePresetsItLeftOutAndWhy)
{
    std::filesystem::create_directories(UserFile("Pads", "Blocked") / "inside");
    struct RefusalCase
    {
        std::vector<std::string> bankAndNames; // the bank, then the names
        std::vector<std::pair<std::size_t, std::string>> refused;
    };
    const std::vector<RefusalCase> cases = {
        {{"Bad\x02"
          "Bank",
          "Warm", "Airy"},
         {{0, "This bank name is not allowed."}, {1, "This bank name is not allowed."}}},
        {{"Pads", "Fine",
          "\x01"
          "Bell",
          std::string(300, 'x'), "Blocked"},
         {{1, "This preset name is not allowed."},
          {2, "This preset name is too long (at most 255 bytes)."},
          {3, "could not save to file: rename failed: Is a directory"}}},
        {{"Keys", "One", "Two"}, {}},
    };
    for (const RefusalCase& check : cases)
    {
        SCOPED_TRACE(check.bankAndNames.front());
        std::vector<PresetData> bank;
        for (std::size_t i = 1; i < check.bankAndNames.size(); ++i)
            bank.push_back(MakePreset(check.bankAndNames.front(), check.bankAndNames[i]));
        const auto refusals = mManager.AddPresetsToDataBase(bank, false);
        std::vector<std::pair<std::size_t, std::string>> got;
        for (const auto& refusal : refusals)
        {
            EXPECT_EQ(refusal.mId.mName, bank[refusal.mIndex].mId.mName);
            got.emplace_back(refusal.mIndex, refusal.mReason);
        }
        EXPECT_EQ(got, check.refused);
    }
    EXPECT_FALSE(std::filesystem::exists(mScratch.Path() / "KYV V" / "User" /
                                         "Bad\x02"
                                         "Bank"));
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"),
              (std::vector<std::string>{"User/Keys/One", "User/Keys/Two", "User/Pads/Fine"}));
    EXPECT_FALSE(mManager.IsSkipRefresh());
}

// Many presets of one name take the numbers one after another, skipping the
// ones taken anywhere, as a search from 1 for each of them gives (it only
// no longer asks the database again for every number below).
TEST_F(SavingTest, ManyImportedPresetsOfOneNameTakeTheNextFreeNumbers)
{
    std::vector<PresetData> taken = {MakePreset("Pads", "Same"), MakePreset("Elsewhere", "Same_3")};
    for (PresetData& preset : taken)
    {
        std::vector<PresetData> one = {preset};
        mManager.AddPresetsToDataBase(one, false);
    }
    constexpr std::size_t kCount = 200;
    std::vector<PresetData> bank(kCount, MakePreset("Pads", "Same"));
    bank.push_back(MakePreset("Pads", "Same_1"));
    bank.push_back(MakePreset("Pads", "Other"));
    ASSERT_TRUE(mManager.AddPresetsToDataBase(bank, false).empty());
    // The bank is renamed (Pads holds a Same), so the first keeps its name.
    std::vector<std::string> expected = {"Same"};
    std::size_t last = 0;
    for (std::size_t n = 1; expected.size() < kCount; ++n)
        if (n != 3)
            expected.push_back("Same_" + std::to_string(last = n));
    // A later "Same_1" has the same base: it goes on from there too.
    expected.push_back("Same_" + std::to_string(last + 1));
    expected.push_back("Other");
    std::vector<std::string> names;
    for (const PresetData& preset : bank)
    {
        EXPECT_EQ(preset.mId.mPack, "Pads_1");
        names.push_back(preset.mId.mName);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(PresetRowCount(), kCount + 4);
}

// A save that fails says why (the system's reason), and a bank folder made
// for it alone goes again.
TEST_F(SavingTest, AFailedSaveIntoANewBankSaysWhyAndLeavesNoFolder)
{
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Pads", "Lead"), 0, false));
    bool saved = true;
    {
        const testsupport::FileSizeLimit full;
        saved = mManager.SavePreset(MakePreset("Brand New", "Lead"), 0, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(mManager.GetLastSaveError(), "write failed: File too large");
    EXPECT_EQ(FilesUnder(mScratch.Path() / "KYV V"), std::vector<std::string>{"User/Pads/Lead"});
    EXPECT_FALSE(std::filesystem::exists(UserFile("Brand New", "Lead").parent_path()));
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Brand New", "Lead"), 0, false));
    EXPECT_EQ(mManager.GetLastSaveError(), "");
}

// A name whose file would be another preset's file is never saved: "a/b"
// would overwrite "a_b", ".." would overwrite "__".
TEST_F(SavingTest, ANameWhoseFileIsAnotherPresetsIsNotSaved)
{
    ASSERT_TRUE(mManager.SavePreset(MakePreset("Pads", "a_b"), 0, false));
    ASSERT_TRUE(mManager.SavePreset(MakePreset("__", "x"), 0, false));
    const std::string before = ReadAll(UserFile("Pads", "a_b"));
    for (const auto& [bank, name] : std::vector<std::pair<std::string, std::string>>{{"Pads", "a/b"}, {"..", "x"}})
    {
        SCOPED_TRACE(bank + " " + name);
        const IPresetManager::SaveFileResult result =
            mManager.SavePresetFileAndUpdatePresetList(MakePreset(bank, name), 0, false, false);
        EXPECT_FALSE(result.mOk);
        EXPECT_NE(result.mError.find("is another preset's"), std::string::npos) << result.mError;
    }
    EXPECT_EQ(ReadAll(UserFile("Pads", "a_b")), before);
    EXPECT_EQ(DatabaseRows("SELECT name FROM Preset_Id ORDER BY name"), (std::vector<std::string>{"a_b", "x"}));
}

TEST_F(SavingTest, AnImportGoesOnAfterAPresetThatCannotBeSaved)
{
    LogCapture log;
    std::filesystem::create_directories(mScratch.Path() / "KYV V" / "User" / "Pads");
    std::filesystem::create_directories(mScratch.Path() / "KYV V" / "User" / "Pads" / "Blocked" / "inside");
    std::vector<PresetData> bank = {MakePreset("Pads", "Blocked"), MakePreset("Pads", "Fine")};
    mManager.AddPresetsToDataBase(bank, false);
    EXPECT_TRUE(log.Contains("Import : could not save to file p : Blocked"));
    EXPECT_TRUE(log.Contains("rename failed: Is a directory"));
    EXPECT_EQ(DatabaseRows("SELECT name FROM Preset_Id"), std::vector<std::string>{"Fine"});
    EXPECT_FALSE(mManager.IsSkipRefresh());
}

TEST_F(SavingTest, PresetsAreReadForExportThroughTheDatabase)
{
    EXPECT_FALSE(mManager.ReadPresetForExport(MakePreset("Pads", "Warm").mId).mValid);
    std::vector<PresetData> bank = {MakePreset("Pads", "Warm")};
    bank[0].mValues["Cutoff"] = 0.375f;
    mManager.AddPresetsToDataBase(bank, true);
    const IPresetManager::ReadForExportResult read = mManager.ReadPresetForExport(MakePreset("Pads", "Warm").mId);
    ASSERT_TRUE(read.mValid);
    EXPECT_EQ(read.mPreset.mValues.at("Cutoff"), 0.375f);
    EXPECT_TRUE(mManager.PresetFileExists(bank[0].mId));
    EXPECT_FALSE(mManager.PresetFileExists(MakePreset("Pads", "Cold").mId));

    TestManager alone;
    EXPECT_FALSE(alone.ReadPresetForExport(bank[0].mId).mValid);
}

TEST_F(SavingTest, ABankExportCarriesTheCurrentValuesOfTheCurrentPreset)
{
    mManager.SetCurrentPreset(MakePreset("Pads", "Warm"), "/current", 0);
    mManager.Wrapper().mLive = {{"Cutoff", 0.875f}, {"Gain", 0.0625f}};
    std::vector<PresetData> presets = {MakePreset("Pads", "Cold"), MakePreset("Pads", "Warm")};
    const std::filesystem::path zip = mScratch.Path() / "bank.zip";
    const auto [ok, message] = mManager.AddPresetFilesToExport(zip, presets);
    ASSERT_TRUE(ok) << message;

    std::vector<PresetData> imported;
    std::vector<PresetDataId> refused;
    PresetBankFolders folders{mScratch.Path() / "import", mScratch.Path() / "packs"};
    ASSERT_TRUE(Import(
        zip, imported, refused, [](PresetData&, std::vector<FileToImport>&) {}, folders));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].mValues.at("Cutoff"), 0.75f);
    EXPECT_EQ(imported[1].mId.mName, "Warm");
    EXPECT_EQ(imported[1].mValues.at("Cutoff"), 0.875f);
    EXPECT_EQ(imported[1].mValues.at("Gain"), 0.0625f);

    std::vector<PresetData> none;
    const auto [emptyOk, emptyMessage] = mManager.AddPresetFilesToExport(mScratch.Path() / "empty.zip", none);
    EXPECT_FALSE(emptyOk);
    EXPECT_EQ(emptyMessage, "Cannot export an empty preset list");
}

TEST(PresetSaveAs, TheIdToSaveIsStampedAndMarkedByMode)
{
    class Popup : public PresetSaveAsHelper
    {
    public:
        using PresetSaveAsHelper::PresetSaveAsHelper;
        bool RefuseSave(const PresetDataId&) override { return false; }
        bool RefuseExistingTarget(const PresetDataId&) override { return false; }
        bool ConfirmFactoryOverwrite(const PresetDataId&) override { return true; }
        bool ConfirmOverwrite(const PresetDataId&) override { return true; }
    };
    TestManager manager;
    PresetDataId factory("Factory Pads", "Glass", "Pad", "Ann");
    factory.mFactory = true;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());

    const PresetDataId user = Popup(&manager, factory).MakeIdToSave();
    EXPECT_FALSE(user.mFactory);
    EXPECT_TRUE(user.mOriginalFactory);
    EXPECT_EQ(user.mOriginalPackName, "Factory Pads");
    EXPECT_EQ(user.mOriginalPresetName, "Glass");
    EXPECT_GE(user.mSaveTime, now);
    EXPECT_LE(user.mSaveTime, now + 5);

    PresetDataId plain("Mine", "Lead", "Lead", "Ann");
    const PresetDataId saved = Popup(&manager, plain).MakeIdToSave();
    EXPECT_FALSE(saved.mFactory);
    EXPECT_FALSE(saved.mOriginalFactory);

    LogCapture log;
    manager.mSoundDesign = true;
    EXPECT_TRUE(Popup(&manager, plain).MakeIdToSave().mFactory);
    EXPECT_TRUE(log.Contains("Sound Design Mode : save into Factory"));
}

} // namespace savingtest
