// The text rules of the batch edits and exports, and the edits that the
// Utilities tab offers no control for (or that need a library of their own):
// the effect-bus copy, the variation conversion, the multi conversion, the
// macro edits, the instrument id and the spell check of a text.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetsResultList.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "SoundDesignManager/SDUtilities.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignManager/TabUtils.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
// A presets root with its database, the manager and a controller over it.
struct Library
{
    // Each library gets a root folder of its own, named after the test and the process id, so test
    // processes running side by side don't share files. A test that needs two libraries at once
    // must give them different names, because the constructor wipes the folder it is about to use.
    explicit Library(const std::string& inName, std::int32_t inInstrument = 25)
    {
        // KYV_TEST_TMP moves the libraries to another place; without it they go to the system's
        // temporary folder.
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                  ("sdutilities_" + inName + "_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an aborted run could carry the same name.
        // Its old database and presets would change the row counts the tests compare.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "packs");
        auto browser = std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mFolder / "db.db3"), std::vector<std::string>{"KYV V"});
        // The raw pointer has to be taken before the move, since the unique_ptr is null
        // afterwards. It doesn't own the controller, so it must not be deleted here.
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetPackImagesFolder(mFolder / "packs");
        mInstrument = inInstrument;
    }
    ~Library()
    {
        // The overload with an error code reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    // The save runs through the manager, so the file and the preset list are both updated. The
    // folder it lands in, Factory or User, follows the manager's mSoundDesign at the time of the
    // call. A failed assertion returns from this helper alone; the calling test goes on.
    void Save(PresetData inPreset)
    {
        ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(inPreset, 0, false, false).mOk) << inPreset.mId.mName;
    }
    // Asks the browser controller for the path instead of building it. The path starts empty, so
    // callers assert that it was filled before they write to it.
    fs::path File(const PresetDataId& inId)
    {
        fs::path path;
        mBrowser->GetPresetFilePath(path, inId, true);
        return path;
    }
    // Builds the path from the names and reads the file itself, so it shows what is on disk
    // whatever the database holds. It looks under Factory, so a preset saved as a user's is not
    // found here. Presets of another instrument need their id passed in, as with 60 for the multi
    // presets. A failed read is recorded as a test failure, but a preset is still returned.
    PresetData Read(const std::string& inPack, const std::string& inName, std::int32_t inInstrument = 25)
    {
        PresetData preset;
        const fs::path path = mFolder / InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inInstrument), true) /
                              "Factory" / inPack / inName;
        EXPECT_TRUE(PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade)) << path;
        return preset;
    }
    // From here on the library's lists fail; its presets stay on disk.
    void BreakLists()
    {
        // The assertions need a void function and leave only this one. Callers therefore check
        // HasFatalFailure afterwards, or they would go on with a library that still works.
        ASSERT_EQ(mBrowser->GetFilterDatabase()->execute("DROP TABLE Subtypes_V2"), 0);
        ASSERT_EQ(mBrowser->GetFilterDatabase()->execute("DROP TABLE Types_V2"), 0);
    }
    // The status a task over the broken lists ends with.
    std::pair<std::string, int> Refusal(const std::string& inNotDone) const
    {
        // The pair has the shape GetStatus returns, text and kind, so both can be compared in one
        // step. The text carries this library's own database path, which is why it can't be a
        // constant.
        return {"The presets could not be read from the preset library (" + mBrowser->GetDatabasePath() +
                    "): " + inNotDone,
                int(StatusKind::Error)};
    }
    fs::path mFolder;
    sounddesigntest::ToolManager mManager;
    Vorlake::WrapperLib::PresetBrowserController* mBrowser = nullptr;
    std::int32_t mInstrument = 25;
};

// Builds a single preset first and turns it into a multi preset by converting it into slot 1. The
// tests find such presets under instrument 60, not under the 25 of the plain ones.
PresetData MultiPreset(const std::string& inPack, const std::string& inName)
{
    PresetData preset = sounddesigntest::MakePreset(inPack, inName, "A multi preset for the tests.");
    preset.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi);
    // Name and pack are set again after the conversion, so the preset is saved under the names the
    // caller asked for whatever the conversion did to its id.
    preset.mId.mName = inName;
    preset.mId.mPack = inPack;
    return preset;
}

// A finding of the given code on the preset read from inFile.
Finding FindingIn(const fs::path& inFile, const PresetData& inPreset, std::int32_t inCode)
{
    // Both paths start out equal. ApplyFix can move filePath to the place where the preset was
    // written, which one of the tests below checks.
    Finding finding;
    finding.code = inCode;
    finding.preset = inPreset;
    finding.filePath = PresetPathToUtf8(inFile);
    finding.initialFilePath = finding.filePath;
    return finding;
}

// Answers yes to the product question, so the variation conversion and its row in the tab can be
// tested without an effect plug-in. The plain controller for instrument 25 is the counterpart that
// gets refused.
class EffectController : public SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    bool IsEffectProduct() const override { return true; }
};

// The messages of one code in a table of findings, in order.
std::vector<std::string> MessagesOf(const FindingTable& inTable, std::int32_t inCode)
{
    // A code without findings gives an empty list. The lookup uses find because operator[] can't
    // be used on the const table and would add an entry on a mutable one.
    std::vector<std::string> messages;
    if (const auto found = inTable.entries.find(inCode); found != inTable.entries.end())
        for (const Finding& finding : found->second)
            messages.push_back(finding.message);
    return messages;
}

// A dictionary with two fixed misspellings that also records what it was asked. The record shows
// how the text was cut into words, including the words found correct, which the result of the
// check leaves out.
class WordList : public IPresetSpellingDictionary
{
public:
    bool IsCorrect(const std::string& inWord) override
    {
        mChecked.push_back(inWord);
        // The second misspelling ends in a mark on purpose: it can only match if the check removes
        // one mark from "wrod!!" and leaves the other.
        return inWord != "teh" && inWord != "wrod!";
    }
    // The suggestion is made from the word itself, so a test can tell that it belongs to the right
    // word.
    std::vector<std::string> Suggest(const std::string& inWord) override { return {inWord + "?"}; }
    std::vector<std::string> mChecked;
};
} // namespace

TEST(SoundDesignNames, AffixesAndRecasing)
{
    struct Affix
    {
        const char* name;
        bool prefix;
        bool add;
        const char* affix;
        const char* out;
    };
    // Adding joins the texts as they are, so the blank has to be part of the affix. Removing takes
    // out one occurrence: "A Pad A" without "A" becomes " Pad A", and the blank behind it stays.
    // An affix that isn't there, or an empty one, leaves the name alone.
    const Affix affixes[] = {
        {"Pad", true, true, "X ", "X Pad"},      {"Pad", false, true, " Z", "Pad Z"},
        {"XmasX", true, false, "X", "masX"},     {"XmasX", false, false, "X", "masX"},
        {"Pad", true, false, "Q", "Pad"},        {"Pad", true, false, "", "Pad"},
        {"A Pad A", true, false, "A", " Pad A"},
    };
    for (const Affix& a : affixes)
        EXPECT_EQ(ApplyAffix(a.name, a.prefix, a.add, a.affix), a.out) << a.name << " / " << a.affix;

    // In these rows the first capital of a word is kept and later ones are lowered, while small
    // letters are not raised: "dEMO" keeps its d and E and becomes "dEmo". A blank or an
    // underscore starts a new word, a hyphen does not, hence "A-b C". A digit doesn't use up the
    // capital, so "8BIT" gives "8Bit".
    const std::pair<const char*, const char*> names[] = {
        {"DEEP BASS", "Deep Bass"}, {"FM_PIANO", "Fm_Piano"},     {"8BIT", "8Bit"}, {"dEMO", "dEmo"},
        {"McCoy", "Mccoy"},         {"ALL_IN ONE", "All_In One"}, {"", ""},         {"A-B C", "A-b C"},
    };
    for (const auto& [in, out] : names)
        EXPECT_EQ(FormatPresetName(in), out) << in;

    // A preset's name is also its file name. The refused ones are empty, hold a path separator or
    // two dots in a row, start with a blank, end with a dot, or are a device name that Windows
    // reserves.
    for (const char* refused : {"", "a/b", "a\\b", "..", "a..b", "../x", " lead", "trail.", "CON"})
        EXPECT_FALSE(IsAcceptedPresetName(refused)) << refused;
    // Some of these are results of the two tables above, such as "masX" and "All_In One", so those
    // edits can yield names that may be saved.
    for (const char* accepted : {"X Pad", "Bell (2)", "masX", "All_In One"})
        EXPECT_TRUE(IsAcceptedPresetName(accepted)) << accepted;
}

TEST(SoundDesignExportText, FieldsCannotShiftColumnsOrLeaveTheFolder)
{
    // The semicolon would start a new column, so it becomes a dot; a comma stays. Each line-break
    // character turns into one blank, which is why "\r\n" leaves two blanks before "long".
    EXPECT_EQ(ExportField("Bright; glassy\nbell,\r\nlong"), "Bright. glassy bell,  long");
    // Blanks alone don't call for quotes. A comma or a quote does: the next case is wrapped as a
    // whole and its inner quotes are doubled, as CSV readers expect.
    EXPECT_EQ(QuotedCsvField("/root/KYV V/Factory/Pads/Plain"), "/root/KYV V/Factory/Pads/Plain");
    EXPECT_EQ(QuotedCsvField("/a,b/\"c\""), "\"/a,b/\"\"c\"\"\"");
    // Separators and the colon turn into underscores, and dots at the start are dropped.
    // "../../etc/x" thus ends as "_.._etc_x", one plain file name inside the export folder. Where
    // nothing is left, as with ".." or an empty key, the name "parameter" takes its place.
    const std::pair<const char*, const char*> files[] = {
        {"Cutoff", "Cutoff"},
        {"_Slot1_Cutoff", "_Slot1_Cutoff"},
        {"../../etc/x", "_.._etc_x"},
        {"..", "parameter"},
        {"", "parameter"},
        {"a/b\\c:d", "a_b_c_d"},
        {"Amp (dB)", "Amp (dB)"},
    };
    for (const auto& [key, file] : files)
        EXPECT_EQ(ParameterFileName(key), file) << key;
}

TEST(SoundDesignFilters, Comparisons)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float value;
        int comparison;
        bool passes;
    };
    // The limit is 0.5, which a float holds exactly, so the equal cases don't depend on rounding.
    // Each operator has one value that passes and one that fails. NaN is equal to nothing, and a
    // comparison number outside the known operators, here 9, lets no preset through.
    const Case cases[] = {
        {0.5f, FilterComparison::Equal, true},          {0.4f, FilterComparison::Equal, false},
        {0.5f, FilterComparison::LessOrEqual, true},    {0.6f, FilterComparison::LessOrEqual, false},
        {0.5f, FilterComparison::GreaterOrEqual, true}, {0.4f, FilterComparison::GreaterOrEqual, false},
        {0.4f, FilterComparison::Less, true},           {0.5f, FilterComparison::Less, false},
        {0.6f, FilterComparison::Greater, true},        {0.5f, FilterComparison::Greater, false},
        {0.4f, FilterComparison::NotEqual, true},       {0.5f, FilterComparison::NotEqual, false},
        {nan, FilterComparison::Equal, false},          {0.5f, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesComparison(c.value, c.comparison, 0.5f), c.passes) << c.value << " op " << c.comparison;
}

TEST(SoundDesignSpelling, OneTrailingMarkIsLeftOut)
{
    WordList speller;
    // The three words cover one mark, two marks and a full stop: "teh," is checked as "teh",
    // "wrod!!" as "wrod!" and "fine." as "fine".
    std::istringstream text("teh, wrod!! fine.");
    const std::vector<MisspelledWord> words = CheckTextSpelling(speller, text);
    EXPECT_EQ(speller.mChecked, (std::vector<std::string>{"teh", "wrod!", "fine"}));
    // Has to stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].mWord, "teh");
    EXPECT_EQ(words[0].mSuggestions, std::vector<std::string>{"teh?"});
    EXPECT_EQ(words[1].mWord, "wrod!");
}

TEST(SoundDesignEffects, DuplicateFxCopiesTheBusToMultiPresetsOnly)
{
    Library library("fx");
    PresetData base = MultiPreset("Bus", "Base");
    // The bus values are put on Base only, so finding them in another preset afterwards proves the
    // copy.
    base.mValues["FXBus1_Mix"] = 0.75f;
    base.mValues["FXBus2_Type"] = 0.25f;
    library.Save(base);
    library.Save(MultiPreset("Bus", "Other"));
    library.Save(sounddesigntest::MakePreset("Bus", "Single", "A single preset of the bus."));
    SoundDesignerModeController controller(&library.mManager, 60, fs::path());
    controller.SelectPack("Bus");
    std::vector<std::string> statuses;
    // GetStatus holds just the latest message. The note about the skipped single preset is
    // replaced by the closing one, so the hook collects the messages along the way.
    controller.SetStatusHook([&statuses](const std::string& inText, int) { statuses.push_back(inText); });

    // A base name that isn't in the pack ends the task with this message, before the run with the
    // real base.
    controller.DuplicateFx("Nobody");
    EXPECT_EQ(controller.GetStatus().first, "Base Preset Nobody not initialized");

    controller.DuplicateFx("Base");
    EXPECT_EQ(controller.GetStatus(),
              std::make_pair(std::string("Duplicate FX from Base: OK"), int(StatusKind::Success)));
    // A single preset in the pack is reported and passed over; it doesn't turn the outcome into a
    // failure.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Preset Single must be an Meridox preset"), statuses.end());
    const PresetData other = library.Read("Bus", "Other", 60);
    EXPECT_FLOAT_EQ(other.mValues.at("FXBus1_Mix"), 0.75f);
    EXPECT_FLOAT_EQ(other.mValues.at("FXBus2_Type"), 0.25f);
    // Read under instrument 25, where the single preset is stored: its file must not have gained
    // any bus value.
    EXPECT_FALSE(library.Read("Bus", "Single").mValues.contains("FXBus1_Mix"));
}

TEST(SoundDesignEffects, VariationConversion)
{
    {
        Library library("novariation");
        SoundDesignerModeController instrument(&library.mManager, 25, fs::path());
        // The order of the checks shows here: a filled name on an instrument is refused because of
        // the product, while an empty name gets the message about the empty variation on the same
        // instrument.
        instrument.ConvertToVariation("Mono");
        EXPECT_EQ(instrument.GetStatus().first, "This instrument is not an FX.");
        instrument.ConvertToVariation("");
        EXPECT_EQ(instrument.GetStatus().first, "Variation is empty.");
    }
    // An effect of three variations: the middle one is index 1 and 0.5.
    constexpr std::int32_t kEffect = 86;
    Library library("variation", kEffect);
    for (const char* name : {"Room", "Hall", "Plate"})
    {
        PresetData preset = sounddesigntest::MakePreset("Src", name, "An effect preset for the tests.");
        // The id has to be changed before the save, as it decides which instrument's folder and
        // list the preset goes into.
        preset.mId.mInstrumentId = kEffect;
        library.Save(preset);
    }
    EffectController controller(&library.mManager, kEffect, fs::path());
    controller.SelectPack("Src");
    // The variation is looked up by name, and an unknown one is refused with that name in the
    // message.
    controller.ConvertToVariation("Nowhere");
    EXPECT_EQ(controller.GetStatus().first, "Variation Nowhere is not a valid variation.");
    controller.ConvertToVariation("MonoToStereo");
    EXPECT_EQ(controller.GetStatus().first,
              "Convert to VariationMonoToStereo: OK (Presets :3 created, 0 replaced, 0 left)");
    // The variation's name is also the pack of the converted presets, so they are read back from
    // there. The id holds the index and the parameter its normalized value: index 1 of 0 to 2
    // gives 1 / 2 = 0.5.
    const PresetData hall = library.Read("MonoToStereo", "Hall", kEffect);
    EXPECT_EQ(hall.mId.mVariation, 1);
    EXPECT_FLOAT_EQ(hall.mValues.at("Variations"), 0.5f);
    EXPECT_EQ(hall.mId.mPack, "MonoToStereo");
    // The selection still stands on Src, so the second run converts the same three presets. Their
    // targets now exist, and the counts move from created to replaced.
    controller.ConvertToVariation("MonoToStereo");
    EXPECT_EQ(controller.GetStatus().first,
              "Convert to VariationMonoToStereo: OK (Presets :0 created, 3 replaced, 0 left)");
    // Replaced in place: one row per converted preset.
    EXPECT_EQ(
        library.mBrowser
            ->GetPresetsByTypesAndPacks(PresetBrowserController::kAnyMode, "MonoToStereo", 2, "", kEffect, "", {}, true)
            .size(),
        3u);
}

// A user preset converted in sound-design mode is saved as a factory preset:
// the user preset of that name already in the variation's bank is the one it
// replaces, so it goes (file and row) and the bank holds the new one only.
TEST(SoundDesignEffects, AConversionReplacesThePresetOfTheOtherFolder)
{
    constexpr std::int32_t kEffect = 86;
    Library library("variationflags", kEffect);
    // With the flag off the saves go to the User folder. It is switched back on before the
    // conversion, which then saves to Factory.
    library.mManager.mSoundDesign = false;
    PresetData source = sounddesigntest::MakePreset("Src", "Room", "A user effect preset.");
    source.mId.mInstrumentId = kEffect;
    library.Save(source);
    PresetData old = sounddesigntest::MakePreset("MonoToStereo", "Room", "The variation's older preset.");
    old.mId.mInstrumentId = kEffect;
    library.Save(old);
    library.mManager.mSoundDesign = true;
    const fs::path instrument = library.mFolder / InstrumentCatalog::GetFullName(kEffect, true);
    // Makes sure the older preset really lies under User; otherwise the check that it is gone
    // would pass without proving anything.
    ASSERT_TRUE(fs::exists(instrument / "User" / "MonoToStereo" / "Room"));

    EffectController controller(&library.mManager, kEffect, fs::path());
    ASSERT_TRUE(controller.SelectPack("Src"));
    controller.ConvertToVariation("MonoToStereo");
    // The older preset counts as replaced although it lay in the other folder, so nothing is
    // reported as created.
    EXPECT_EQ(controller.GetStatus().first,
              "Convert to VariationMonoToStereo: OK (Presets :0 created, 1 replaced, 0 left)");
    EXPECT_FALSE(fs::exists(instrument / "User" / "MonoToStereo" / "Room")) << "the replaced preset stays";
    EXPECT_EQ(library.Read("MonoToStereo", "Room", kEffect).mId.mVariation, 1);
    const std::vector<PresetDataId> rows = library.mBrowser->GetPresetsByTypesAndPacks(
        PresetBrowserController::kAnyMode, "MonoToStereo", 2, "", kEffect, "", {}, true);
    // One row, not two: the User row must have gone along with its file. The assertion also guards
    // the access to the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].mFactory);
    EXPECT_TRUE(fs::exists(instrument / "User" / "Src" / "Room")) << "the source is left in place";
}

// A cancel that comes while a save waits for the message thread refuses the
// save: the effect-bus copy then ends with no end status and the conversion
// with its cancel warning and counts, neither with an error.
TEST(SoundDesignEffects, ACancelDuringASaveIsReportedAsTheCancel)
{
    // This thread is the message thread; the task runs on another, as it
    // does from the tab.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    // The hook asks for the cancel as the first preset comes up, and the task runs on a second
    // thread. This thread sits in join and handles no messages meanwhile, so a save that waits for
    // the message thread can't be served and ends through the cancel. Joining before the return
    // also keeps the captured references valid.
    const auto runCancellingAtTheFirstPreset = [](SoundDesignerModeController& ioController,
                                                  const std::function<void()>& inTask) {
        ioController.SetItemHook([&ioController](std::size_t inIndex) {
            if (inIndex == 0)
                ioController.RequestCancel();
        });
        std::thread([&ioController, &inTask]() { ioController.RunTask(inTask, false); }).join();
        // Takes the hook off again so that a later task on the same controller isn't cancelled as
        // well.
        ioController.SetItemHook(nullptr);
    };

    constexpr std::int32_t kEffect = 86;
    Library effects("variationcancel", kEffect);
    for (const char* name : {"Room", "Hall"})
    {
        PresetData preset = sounddesigntest::MakePreset("Src", name, "An effect preset for the tests.");
        preset.mId.mInstrumentId = kEffect;
        effects.Save(preset);
    }
    EffectController converter(&effects.mManager, kEffect, fs::path());
    converter.SelectPack("Src");
    runCancellingAtTheFirstPreset(converter, [&converter]() { converter.ConvertToVariation("MonoToStereo"); });
    // The preset whose save was refused counts as left, together with the one not reached: 0
    // created, 0 replaced, 2 left.
    EXPECT_EQ(converter.GetStatus(), std::make_pair(std::string("Convertion cancelled (Presets :0 created, 0 replaced, "
                                                                "2 left)"),
                                                    int(StatusKind::Warning)));
    // The target pack's folder must not exist at all, so the refused save left no empty folder
    // behind.
    EXPECT_FALSE(
        fs::exists(effects.mFolder / InstrumentCatalog::GetFullName(kEffect, true) / "Factory" / "MonoToStereo"));

    Library buses("fxcancel");
    buses.Save(MultiPreset("Bus", "Another"));
    PresetData base = MultiPreset("Bus", "Base");
    base.mValues["FXBus1_Mix"] = 0.75f;
    buses.Save(base);
    SoundDesignerModeController copier(&buses.mManager, 60, fs::path());
    copier.SelectPack("Bus");
    // The cancel comes at index 0. If Base stood there, the hook would fire on the source of the
    // copy and no save would be under way, so the test would check something else.
    ASSERT_NE(copier.GetSelectedPresets().front().mName, "Base") << "the first preset is the one saved";
    runCancellingAtTheFirstPreset(copier, [&copier]() { copier.DuplicateFx("Base"); });
    // The text is the one for the running task, without the ": OK" of a finished copy; only the
    // kind tells that it was stopped.
    EXPECT_EQ(copier.GetStatus(), std::make_pair(std::string("Duplicate FX from Base"), int(StatusKind::Warning)));
    EXPECT_FALSE(buses.Read("Bus", "Another", 60).mValues.contains("FXBus1_Mix"));
}

TEST(SoundDesignEffects, TheUtilitiesTabOffersTheVariationRowToEffectsOnly)
{
    // JUCE components and the message loop further down need the toolkit, which has to outlive the
    // tabs built in this test.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    constexpr std::int32_t kEffect = 86;
    Library library("variationrow", kEffect);
    PresetData room = sounddesigntest::MakePreset("Src", "Room", "An effect preset for the tests.");
    room.mId.mInstrumentId = kEffect;
    library.Save(room);
    {
        SoundDesignerModeController instrument(&library.mManager, 25, fs::path());
        TabUtils tab(instrument);
        EXPECT_FALSE(tab.HasVariationRow());
    }
    EffectController effect(&library.mManager, kEffect, fs::path());
    ASSERT_TRUE(effect.SelectPack("Src"));
    TabUtils tab(effect);
    ASSERT_TRUE(tab.HasVariationRow());
    std::vector<std::string> items;
    // The box is read item by item and compared as a list, so the order of the variations counts
    // as well as their names.
    for (int k = 0; k < tab.GetVariationBox().getNumItems(); ++k)
        items.push_back(tab.GetVariationBox().getItemText(k).toStdString());
    std::vector<std::string> names;
    // The catalog may hold empty names. They are left out here because the box doesn't offer them.
    for (const std::string& name : InstrumentVariations().at(kEffect).names)
        if (!name.empty())
            names.push_back(name);
    EXPECT_EQ(items, names);
    // At 17d + 4, beside the box: (2c + f, c) of a 600 x 640 tab.
    tab.setSize(600, 640);
    // With c = 120, f = 60 and d = 20 the left edge is 2 * 120 + 60 = 300 and the top 17 * 20 + 4
    // = 344.
    EXPECT_EQ(tab.GetVariationButton().getBounds(), juce::Rectangle<int>(300, 17 * 20 + 4, 120, 20));
    EXPECT_EQ(tab.GetVariationButton().getButtonText(), "Convert to variation");

    // The text is set without a notification, so the task is started by the button alone.
    tab.GetVariationBox().setText("MonoToStereo", juce::dontSendNotification);
    tab.buttonClicked(&tab.GetVariationButton());
    // The task needs the message loop to get to its end, so this thread dispatches messages in
    // steps of 10 ms. After 500 steps, about five seconds, it gives up, and the status check below
    // then reports what went wrong.
    for (int i = 0; i < 500 && effect.GetTaskState() != TaskState::Finished; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(effect.GetStatus().first,
              "Convert to VariationMonoToStereo: OK (Presets :1 created, 0 replaced, 0 left)");
    EXPECT_EQ(library.Read("MonoToStereo", "Room", kEffect).mId.mPack, "MonoToStereo");
}

TEST(SoundDesignBatch, MultiConversionMacrosAndInstrument)
{
    Library library("batch");
    PresetData macros = sounddesigntest::MakePreset("Mac", "Macro Pad", "A preset with named macros.");
    // The odd casing is what the reformatting has to change; the second preset has no macros, so
    // the rename has to create the name there.
    macros.SetStringValue("__Macro1_Name", "bRIGHT");
    macros.mValues["__Macro1"] = 0.3f;
    library.Save(macros);
    library.Save(sounddesigntest::MakePreset("Mac", "Plain Pad", "A preset without macros at all."));
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    controller.SelectPack("Mac");

    // The first letter is raised here, "bRIGHT" to "Bright", unlike FormatPresetName above, which
    // leaves a small first letter alone.
    controller.ReformatMacroNames();
    EXPECT_EQ(controller.GetStatus().first, "Reformat Macros Done");
    EXPECT_EQ(library.Read("Mac", "Macro Pad").mData.at("__Macro1_Name"), "Bright");

    // The index counts from 0 while the keys count from 1, so index 0 writes "__Macro1_Name". The
    // explicit size_t selects one macro; an empty optional stands for all of them.
    controller.RenameMacros(std::size_t(0));
    EXPECT_EQ(controller.GetStatus().first, "Rename Macros Done");
    EXPECT_EQ(library.Read("Mac", "Plain Pad").mData.at("__Macro1_Name"), "Brightness");

    // All macros of a single preset: removing their keys is the whole reset.
    controller.ResetMacros(std::nullopt);
    EXPECT_EQ(controller.GetStatus().first, "Reset Macros Done");
    EXPECT_FALSE(library.Read("Mac", "Macro Pad").mValues.contains("__Macro1"));

    // One macro of a single preset without a live plug-in: its keys go and the
    // preset stays a single preset of its own instrument.
    PresetData two = library.Read("Mac", "Plain Pad");
    two.mValues["__Macro2"] = 0.4f;
    two.mValues["__Macro3"] = 0.6f;
    // Written straight to the file, since the test needs two more macro values in the preset and
    // no change to the list.
    ASSERT_TRUE(PresetData::WritePresetFile(library.File(two.mId), two));
    // Index 1 is the second macro: "__Macro2" has to go and "__Macro3" has to stay, which an index
    // off by one would turn round or miss.
    controller.ResetMacros(std::size_t(1));
    const PresetData reset = library.Read("Mac", "Plain Pad");
    EXPECT_EQ(reset.mId.mInstrumentId, 25);
    EXPECT_FALSE(reset.mValues.contains("__Macro2"));
    EXPECT_TRUE(reset.mValues.contains("__Macro3"));

    controller.ConvertToMulti();
    EXPECT_EQ(controller.GetStatus().first, "Conversion Done");
    // The converted preset is found under instrument 60. The check after it shows that it was
    // moved there, not copied: the file under the old instrument is gone.
    const PresetData multi = library.Read("Mac", "Macro Pad", 60);
    EXPECT_EQ(multi.mId.mInstrumentId, 60);
    EXPECT_FALSE(fs::exists(library.mFolder / "KYV V" / "Factory" / "Mac" / "Macro Pad"));
}

TEST(SoundDesignFixes, AFixedPresetKeepsTheVersionTextsItWasMadeWith)
{
    Library library("fixversions");
    struct Case
    {
        const char* name;
        const char* fixedName;
        bool multi;
    };
    // Both names hold an underscore that becomes a blank, so the preset ends up in a new file. The
    // multi case adds the versions stored for its parts.
    for (const Case& c : {Case{"Old_Bell", "Old Bell", false}, Case{"Old_Layers", "Old Layers", true}})
    {
        SCOPED_TRACE(c.name);
        PresetData preset = c.multi ? MultiPreset("Keys", c.name)
                                    : sounddesigntest::MakePreset("Keys", c.name, "A preset of an older version.");
        library.Save(preset);
        // Read back from disk so the edits below start from what the save stored, including the
        // parts of a multi preset.
        preset = library.Read("Keys", c.name, c.multi ? 60 : 25);
        const fs::path file = library.File(preset.mId);
        ASSERT_FALSE(file.empty());
        // The old version texts are put in after the save and written directly to the file, so the
        // manager's save has no chance to replace them before the test begins.
        preset.mId.mInstrumentVersion = "1.0.2";
        for (PresetDataId& part : preset.mSlotIds)
            part.mInstrumentVersion = "0.9.1";
        if (c.multi)
        {
            // Without parts the loops over them would run zero times and the multi case would pass
            // without checking a version.
            ASSERT_FALSE(preset.mSlotIds.empty());
            preset.mId.mInstVersionPart1 = "0.9.1";
        }
        ASSERT_TRUE(PresetData::WritePresetFile(file, preset));

        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        Finding finding = FindingIn(file, preset, 4);
        // The two calls belong together in this order: FixFinding corrects the preset held by the
        // finding, then ApplyFix saves it and sets the status.
        ASSERT_TRUE(controller.FixFinding(finding));
        ASSERT_TRUE(controller.ApplyFix(finding, true));
        EXPECT_EQ(controller.GetStatus().first, std::string("Fixed ") + c.fixedName);

        const PresetData fixed = library.Read("Keys", c.fixedName, c.multi ? 60 : 25);
        EXPECT_EQ(fixed.mId.mName, c.fixedName);
        EXPECT_EQ(fixed.mId.mInstrumentVersion, "1.0.2");
        // A lost part would make the loop below shorter and hide itself, so the number of parts is
        // compared first.
        ASSERT_EQ(fixed.mSlotIds.size(), preset.mSlotIds.size());
        for (const PresetDataId& part : fixed.mSlotIds)
            EXPECT_EQ(part.mInstrumentVersion, "0.9.1");
        if (c.multi)
        {
            EXPECT_EQ(fixed.mId.mInstVersionPart1, "0.9.1");
        }
        // The preset now lives under its new name; a leftover file under the old one would be a
        // second copy of it.
        EXPECT_FALSE(fs::exists(file));
    }
}

// A pack name of nothing but underscores and blanks has no name left after
// its fix: a line's Fix keeps the preset in its pack folder and says it failed.
TEST(SoundDesignFixes, ALineFixThatEmptiesThePackNameKeepsThePresetInItsPack)
{
    Library library("emptiedpack");
    // One name has a blank between the underscores and one has none; in both, nothing that could
    // serve as a folder name remains.
    for (const char* pack : {"_ _", "__"})
    {
        SCOPED_TRACE(pack);
        library.Save(sounddesigntest::MakePreset(pack, "Night", "A preset in an odd pack."));
        const PresetData preset = library.Read(pack, "Night");
        const fs::path file = library.File(preset.mId);
        ASSERT_TRUE(fs::is_regular_file(file)) << file;

        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        Finding finding = FindingIn(file, preset, 6);
        // What the line's Fix button runs.
        EXPECT_FALSE(controller.FixFinding(finding));
        EXPECT_FALSE(controller.ApplyFix(finding, true));
        EXPECT_EQ(controller.GetStatus().first, "Error when trying to fix Night");
        EXPECT_TRUE(fs::is_regular_file(file));
        // With an empty pack name the path would lose one level and the preset would land in the
        // folder above its pack, so that spot is checked.
        EXPECT_FALSE(fs::exists(file.parent_path().parent_path() / "Night"));
    }
}

// A fix writes the preset where the save puts it (Factory in sound-design
// mode, User otherwise), which is not always the folder the finding's path
// names: the old file goes exactly when it is not the one just written.
TEST(SoundDesignFixes, AFixKeepsOnlyTheFileTheSaveWrote)
{
    Library library("savedfile");
    struct Case
    {
        std::int32_t code;
        bool soundDesign;
        const char* name;
    };
    // In the first two cases the preset starts under User and is saved under Factory, so the old
    // file has to go. In the third both paths are the same, and deleting the old file would
    // destroy the preset just written.
    for (const Case& c : {Case{8, true, "Flag Moves"}, Case{1, true, "Comment Moves"}, Case{8, false, "Flag Stays"}})
    {
        SCOPED_TRACE(c.name);
        // The comment has no full stop at its end because the case with code 1 needs one to add.
        PresetData preset = sounddesigntest::MakePreset("Keys", c.name, "A preset saved as a user's");
        library.mManager.mSoundDesign = false;
        library.Save(preset);
        // Save works on a copy, so this preset has to be marked as a user's by hand before the
        // finding takes it over.
        preset.mId.mFactory = false;
        const fs::path instrument = library.mFolder / "KYV V";
        const fs::path userFile = preset.mId.GetFilePath(instrument, false);
        const fs::path savedFile = preset.mId.GetFilePath(instrument, c.soundDesign);
        ASSERT_TRUE(fs::is_regular_file(userFile)) << userFile;

        library.mManager.mSoundDesign = c.soundDesign;
        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        Finding finding = FindingIn(userFile, preset, c.code);
        ASSERT_TRUE(controller.FixFinding(finding));
        ASSERT_TRUE(controller.ApplyFix(finding, true));
        EXPECT_EQ(controller.GetStatus().first, std::string("Fixed ") + c.name);
        EXPECT_TRUE(fs::is_regular_file(savedFile)) << "the fixed preset is lost: " << savedFile;
        // Asked only when the paths differ; where they are equal, the check above has already
        // shown that the file is still there.
        if (savedFile != userFile)
            EXPECT_FALSE(fs::exists(userFile)) << "the unfixed copy stays beside the fixed one";
        // The finding has to follow its preset to the new place, so that a later step on it
        // doesn't go to the old path. The text uses forward slashes.
        EXPECT_EQ(finding.filePath, PresetPathToGenericUtf8(savedFile));
    }
}

// Without a preset browser controller the fix is still written before the
// missing controller is reported.
TEST(SoundDesignFixes, AMissingBrowserIsReportedAfterTheSave)
{
    // Sets the folder for the instruments directly, as there is no browser controller to go with
    // it. Saving still works this way, which the assertion below confirms.
    struct NoBrowserManager : sounddesigntest::ToolManager
    {
        explicit NoBrowserManager(const fs::path& inFolder) { mInstrumentFolderBase = inFolder; }
    };
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path folder = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                            ("sdutilities_nobrowser_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    NoBrowserManager manager(folder);
    const PresetData preset = sounddesigntest::MakePreset("Keys", "No Browser", "A comment without its stop");
    ASSERT_TRUE(manager.SavePresetFileAndUpdatePresetList(preset, 0, false, false).mOk);
    const fs::path file = preset.mId.GetFilePath(folder / "KYV V", true);
    ASSERT_TRUE(fs::is_regular_file(file)) << file;

    SoundDesignerModeController controller(&manager, 25, fs::path());
    Finding finding = FindingIn(file, preset, 1);
    ASSERT_TRUE(controller.FixFinding(finding));
    // Caught by hand because the message matters too, and because the test has to go on after the
    // exception to look at the file.
    try
    {
        controller.ApplyFix(finding, true);
        ADD_FAILURE() << "no error without a browser controller";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    PresetData written;
    // Reads the file after the exception: the added full stop proves that the save came first and
    // that the error didn't undo it.
    ASSERT_TRUE(PresetData::ReadPresetFile(file, written, PresetData::kReadUpgrade));
    EXPECT_EQ(written.mId.mComment, "A comment without its stop.");
    std::error_code error;
    fs::remove_all(folder, error);
}

TEST(SoundDesignFilters, AFilteredListDropsTheSelectionOfTheRowsItReplaced)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    Library library("filterselection");
    // The designers alternate, so the filtered list is shorter and its rows hold other presets
    // than before.
    for (const auto& [name, designer] : std::vector<std::pair<std::string, std::string>>{
             {"Amber", "Ann"}, {"Basalt", "Bob"}, {"Cobalt", "Ann"}, {"Dune", "Bob"}})
    {
        PresetData preset = sounddesigntest::MakePreset("Pads", name, "A pad for the filter test.");
        preset.mId.mSoundDesigner = designer;
        library.Save(preset);
    }
    // The browser view with its result list, Bob's two presets selected.
    PresetBrowser view("Browser", &library.mManager);
    // The list is kept in a variable of its own, since the test sets the selection on it and not
    // through the view.
    auto* list = new PresetBrowserResultList(
        "PRL Body", std::make_unique<PresetsResultListController>(library.mBrowser, library.mBrowser->GetModel()),
        ResultListAttributes{}, 2, std::string());
    view.AddSmartChild(list);
    // The view is given its two filter grids by name, next to the result list, before it is told
    // that its children are complete.
    view.AddSmartChild(new SmartFilledComponent("Grid Packs Filter", {}));
    view.AddSmartChild(new SmartFilledComponent("Grid Types Filter", {}));
    view.UpdateAfterChildrenLoading();
    library.mBrowser->setBrowserComponent(&view);
    library.mBrowser->RefreshPresetList(true, false);
    // A reference on purpose: after the filter the same variable shows the new results, which the
    // later size check relies on.
    const std::vector<ResultEntry>& results = library.mBrowser->GetModel()->GetResults();
    ASSERT_EQ(results.size(), 4u);
    std::vector<int> bobs;
    // Bob's rows are searched for by designer, so the test doesn't depend on how the list is
    // sorted.
    for (std::size_t row = 0; row < results.size(); ++row)
        if (results[row].mId.mSoundDesigner == "Bob")
            bobs.push_back(static_cast<int>(row));
    list->SetSelectedRows(bobs, true);
    ASSERT_EQ(view.GetSelectedRows(), bobs);
    int changes = 0;
    // Connected after the selection was made, so that first change isn't counted and the count
    // belongs to the filter.
    view.mResultListSelectionChanged.connect([&changes]() { ++changes; });

    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    // If the list is sorted by name, Bob holds rows 1 and 3. After the filter row 1 shows Cobalt
    // and row 3 is gone, so a kept selection would point to a preset nobody chose.
    controller.FilterBySoundDesigner("Ann");
    EXPECT_EQ(controller.GetStatus().first, "2 presets match. See the result list");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(view.GetResultRows(), (std::vector<std::string>{results[0].mId.mName, results[1].mId.mName}));
    // The rows Bob's presets stood on now show Ann's: none stays selected,
    // and the browser told its listeners.
    EXPECT_TRUE(view.GetSelectedRows().empty());
    // A pending row would be selected later on and bring the lost selection back; -1 means there
    // is none.
    EXPECT_EQ(library.mBrowser->GetModel()->GetPendingRow(), -1);
    EXPECT_GE(changes, 1);
    // A task that works on the browser's selection must now get an empty set, not Ann's presets in
    // Bob's old rows.
    controller.SelectPack(kFromSelection);
    EXPECT_TRUE(controller.GetSelectedPresets().empty());
    // The view is a local declared after the library and is destroyed before it, so the controller
    // must let go of it first.
    library.mBrowser->DetachBrowser();
}

TEST(SoundDesignValidation, TheFileNameCheckTakesThePresetsOwnName)
{
    Library library("validatenames");
    library.Save(sounddesigntest::MakePreset("Keys", "Clean", "A preset whose name changes in its file."));
    // The file keeps its clean name; the preset inside it now has a name no
    // file can carry.
    PresetData preset = library.Read("Keys", "Clean");
    // The path is taken while file and preset still agree on the name; writing to it afterwards
    // keeps the file called "Clean".
    const fs::path file = library.File(preset.mId);
    ASSERT_FALSE(file.empty());
    preset.mId.mName = "Cl*ean";
    ASSERT_TRUE(PresetData::WritePresetFile(file, preset));

    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    ASSERT_TRUE(controller.SelectPack("Keys"));
    controller.ValidatePack();
    const std::vector<std::string> messages = MessagesOf(controller.GetErrors(), 30);
    // Compared as sets, so neither the order nor a repeated message matters. Both the [PDATA] and
    // the [DISK] line have to show the name inside the preset, not the file's.
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()),
              (std::set<std::string>{"Cl*ean - [PDATA]", "Cl*ean - [DISK]"}));
}

TEST(SoundDesignValidation, ThisProductsMacroRuleWarnsAboutDefaultMacroNames)
{
    // A macro still named as in the init preset most likely drives nothing:
    // validating the pack says so once per such preset, as a warning.
    Library library("validatemacros");
    PresetData stale = sounddesigntest::MakePreset("Keys", "Stale", "A preset that kept its default macros.");
    // Two default names in one preset, yet a single message is expected, so the rule warns per
    // preset and not per macro.
    stale.mData["Macro 3 Name"] = "Carr Env RM";
    stale.mData["Macro 4 Name"] = "Mods Env RM";
    library.Save(stale);
    PresetData named = sounddesigntest::MakePreset("Keys", "Named", "A preset whose macros were renamed.");
    named.mData["Macro 3 Name"] = "Brightness";
    // Close to the default but without its last word, so it shows that the rule compares the whole
    // name.
    named.mData["Macro 4 Name"] = "Mods Env";
    library.Save(named);

    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    ASSERT_TRUE(controller.SelectPack("Keys"));
    controller.ValidatePack();
    EXPECT_EQ(MessagesOf(controller.GetWarnings(), 17),
              (std::vector<std::string>{
                  "[KYV] Stale - Default Macro. Probably no real effect => please make sure the macros are "
                  "well connected and update the name to what the macro do."}));
    // The rule must stay a warning: the same code may not turn up among the errors.
    EXPECT_EQ(controller.GetErrors().entries.count(17), 0u);
}

TEST(SoundDesignExportText, SpellFileKeepsItsMessagesAndArtistsNeedABrowser)
{
    Library library("spellfile");
    const fs::path folder = library.mFolder / "export";
    fs::create_directories(folder);
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    controller.SetExportFolder(PresetPathToUtf8(folder));
    Finding finding;
    finding.code = 44;
    finding.message = "Pad - Unknown word in comment : warm;bright\nsecond line";
    // The finding is put into the table by hand, so the export is tested without a spell check
    // having run.
    controller.GetWarnings().entries[44].push_back(finding);
    controller.ExportSpellIssues();
    EXPECT_EQ(controller.GetStatus().first, "Successfully exported spell issues to text");
    std::ifstream in(folder / "preset_spell_issues.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One finding makes one line, so the line break inside the message becomes a blank. The
    // semicolon stays, as this is plain text and not a table with columns.
    EXPECT_EQ(text, "Pad - Unknown word in comment : warm;bright second line\n");

    // No browser controller: the artists export says so, not that a file failed.
    sounddesigntest::ToolManager bare;
    SoundDesignerModeController alone(&bare, 25, fs::path());
    // Called directly, the missing controller comes out as an exception; run through RunTask it
    // ends up as an error status with a text of its own.
    EXPECT_THROW(alone.SelectPack(kFullResultList), std::runtime_error);
    alone.RunTask([&alone]() { alone.ExportArtists(); }, false);
    EXPECT_EQ(alone.GetStatus(), std::make_pair(std::string(kNoBrowserController), int(StatusKind::Error)));
}

TEST(SoundDesignExportText, ExportsRefuseAPresetLibraryThatCannotBeRead)
{
    using Export = void (SoundDesignerModeController::*)();
    // Each export goes with the file it would write: the pack's name plus its own ending.
    const std::vector<std::pair<Export, std::string>> cases{
        {&SoundDesignerModeController::ExportCsv, "Keys.csv"},
        {&SoundDesignerModeController::ExportComments, "Keys_COMMENTS.csv"},
        {&SoundDesignerModeController::ExportArtists, "Keys_ARTISTS.csv"}};
    for (const auto& [run, name] : cases)
    {
        SCOPED_TRACE(name);
        // Built anew for each export because BreakLists ruins the database. The same name can be
        // used again since the previous library is destroyed at the end of its round.
        Library library("unreadable");
        library.Save(sounddesigntest::MakePreset("Keys", "Bell", "A bell for the export test."));
        const fs::path folder = library.mFolder / "export";
        fs::create_directories(folder);
        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        controller.SetExportFolder(PresetPathToUtf8(folder));
        // The pack is selected while the lists still work, so the failure has to come from the
        // export's own reading.
        ASSERT_TRUE(controller.SelectPack("Keys"));
        // The bank's presets are there, but the library's lists now fail.
        library.BreakLists();
        if (HasFatalFailure())
            return;
        (controller.*run)();
        EXPECT_EQ(controller.GetStatus(), library.Refusal("nothing was exported."));
        EXPECT_TRUE(controller.PresetListFailed());
        // The file must not be there at all, not even an empty one that could pass for an export
        // of a pack without presets.
        EXPECT_FALSE(fs::exists(folder / name));
    }
}

// The tasks that act on the working set refuse a library that cannot be
// read: each names the library and what it did not do, writes no file and
// leaves the presets as they were.
TEST(SoundDesignBatch, TasksRefuseAPresetLibraryThatCannotBeRead)
{
    struct Case
    {
        const char* name;
        std::function<void(SoundDesignerModeController&)> run;
        std::string notDone;
    };
    // The end of the message depends on the kind of task: exports say nothing was exported, edits
    // that no preset was changed, and the validation that none was checked.
    const std::vector<Case> cases{
        {"pack description", [](SoundDesignerModeController& c) { c.ExportYaml(); }, "nothing was exported."},
        {"In-App bundle", [](SoundDesignerModeController& c) { c.ExportInApp(); }, "nothing was exported."},
        {"affix", [](SoundDesignerModeController& c) { c.SetAffix(true, true, "New "); }, "no preset was changed."},
        {"macro names", [](SoundDesignerModeController& c) { c.RenameMacros(std::nullopt); }, "no preset was changed."},
        {"parameter", [](SoundDesignerModeController& c) { c.SetParameter("Volume", "0.5", true); },
         "no preset was changed."},
        {"validation", [](SoundDesignerModeController& c) { c.ValidatePack(); }, "no preset was checked."}};
    for (const Case& task : cases)
    {
        SCOPED_TRACE(task.name);
        Library library("unreadable_task");
        library.Save(sounddesigntest::MakePreset("Keys", "Bell", "A bell for the refusal test."));
        const fs::path preset =
            library.mFolder / InstrumentCatalog::GetFullName(25, true) / "Factory" / "Keys" / "Bell";
        ASSERT_TRUE(fs::exists(preset));
        // Reads in binary mode, so the comparison covers every byte of the preset file without any
        // line-end conversion.
        const auto bytesOf = [](const fs::path& inPath) {
            std::ifstream in(inPath, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        const std::string before = bytesOf(preset);
        const fs::path folder = library.mFolder / "export";
        fs::create_directories(folder);
        SoundDesignerModeController controller(&library.mManager, 25, fs::path());
        controller.SetExportFolder(PresetPathToUtf8(folder));
        ASSERT_TRUE(controller.SelectPack("Keys"));
        library.BreakLists();
        if (HasFatalFailure())
            return;
        task.run(controller);
        EXPECT_EQ(controller.GetStatus(), library.Refusal(task.notDone));
        // Looks at the whole folder and not at one file name, so it holds for each task, whatever
        // its export would be called.
        EXPECT_TRUE(fs::is_empty(folder)) << "an export written for presets never read";
        EXPECT_EQ(bytesOf(preset), before);
    }
}

TEST(SoundDesignBatch, InstrumentIdAndFactoryPresetsOnly)
{
    Library library("instrument");
    library.Save(sounddesigntest::MakePreset("Keys", "Bell", "A bell for the instrument test."));
    // Saves the second preset as a user's in the same pack, then turns the flag back on, so the
    // pack holds one preset of each kind.
    library.mManager.mSoundDesign = false;
    library.Save(sounddesigntest::MakePreset("Keys", "Mine", "A user preset of the same pack."));
    library.mManager.mSoundDesign = true;
    SoundDesignerModeController controller(&library.mManager, 25, fs::path());
    // Just the factory preset is expected, although the user preset has the same instrument and
    // pack.
    const std::vector<PresetDataId> all = controller.GetAllPresets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].mName, "Bell");
    EXPECT_TRUE(all[0].mFactory);

    controller.SelectPack("Keys");
    // The two answers are results of this check, so it has to run first, on a selected pack. The
    // pack's instrument is 25, so it is the same throughout and not a shared multi.
    controller.CheckSameInstrument();
    EXPECT_TRUE(controller.IsAllSameInstrument());
    EXPECT_FALSE(controller.IsSharedInstrumentMulti());
}
