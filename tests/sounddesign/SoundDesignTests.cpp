// The text rules of the fixes, the fixes in memory, the results file, the
// finding tables after a fix, the task runner's refusals and failures, and
// the button shading of the sound-design look.
#include "SoundDesignManager/SDLookAndFeel.h"
#include "SoundDesignManager/SoundDesignChecks.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
fs::path Scratch(const std::string& inName)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path path = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                          ("sounddesign_" + inName + "_" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

Finding MakeFinding(int inType, const std::string& inPack, const std::string& inName, const std::string& inComment)
{
    Finding finding;
    finding.code = inType;
    finding.preset = sounddesigntest::MakePreset(inPack, inName, inComment);
    finding.filePath = "/root/KYV V/Factory/" + inPack + "/" + inName;
    finding.initialFilePath = finding.filePath;
    finding.message = "KYV V/Factory/" + inPack + "/" + inName;
    return finding;
}

// A controller without preset manager or speller: enough for the in-memory fixes.
SoundDesignerModeController& Bare()
{
    static SoundDesignerModeController controller(nullptr, 25, fs::path());
    return controller;
}
} // namespace

TEST(SoundDesignTitleCase, WordsBeginWithCapitalsExceptSmallWordsAndNumbers)
{
    struct Case
    {
        const char* in;
        const char* out;
        bool cased;
    };
    const Case cases[] = {
        {"the big pad of mine", "the Big Pad of Mine", true},
        {"DEEP pad", "DEEP Pad", true},
        {"303 bass line", "303 Bass Line", true},
        // Repeated spaces and a lone bracket stay as they are; the bracket is
        // a word that does not begin with A to Z.
        {"warm  pad", "Warm  Pad", true},
        {"warm  pad (", "Warm  Pad (", false},
        {"big ( pad", "Big ( Pad", false},
        // After an opening bracket the second letter is raised, but the word
        // still does not begin with A to Z.
        {"(soft", "(Soft", false},
        {"(Bright", "(Bright", false},
        {"", "", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TitleCaseName(c.in), c.out) << c.in;
        EXPECT_EQ(IsTitleCased(TitleCaseName(c.in)), c.cased) << c.in;
    }
}

TEST(SoundDesignFixFinding, ChangesThePresetAndItsPath)
{
    struct Case
    {
        int type;
        const char* pack;
        const char* name;
        const char* comment;
        bool result;
        const char* wantPack;
        const char* wantName;
        const char* wantComment;
        const char* wantPath;
    };
    const Case cases[] = {
        {0, "Pads", "Air", "warm pad.", true, "Pads", "Air", "Warm pad.", "/root/KYV V/Factory/Pads/Air"},
        {0, "Pads", "Air", "3 layers.", true, "Pads", "Air", "3 layers.", "/root/KYV V/Factory/Pads/Air"},
        {0, "Pads", "Air", "", false, "Pads", "Air", "", "/root/KYV V/Factory/Pads/Air"},
        {1, "Pads", "Air", "A word  ", true, "Pads", "Air", "A word.", "/root/KYV V/Factory/Pads/Air"},
        {2, "Pads", "Air ( Wide)", "C.", true, "Pads", "Air (Wide)", "C.", "/root/KYV V/Factory/Pads/Air (Wide)"},
        {4, "Pads", "My_Pad", "C.", true, "Pads", "My Pad", "C.", "/root/KYV V/Factory/Pads/My Pad"},
        {5, "Pads", "the big pad of mine", "C.", true, "Pads", "the Big Pad of Mine", "C.",
         "/root/KYV V/Factory/Pads/the Big Pad of Mine"},
        {5, "Pads", "(soft", "C.", false, "Pads", "(Soft", "C.", "/root/KYV V/Factory/Pads/(Soft"},
        {6, "Dark_Pads ", "Night", "C.", true, "Dark Pads", "Night", "C.", "/root/KYV V/Factory/Dark Pads/Night"},
        // No name: nothing is touched.
        {4, "Pads", "", "C.", false, "Pads", "", "C.", "/root/KYV V/Factory/Pads/"},
    };
    for (const Case& c : cases)
    {
        Finding finding = MakeFinding(c.type, c.pack, c.name, c.comment);
        EXPECT_EQ(Bare().FixFinding(finding), c.result) << c.type << " " << c.name;
        EXPECT_EQ(finding.preset.mId.mPack, c.wantPack) << c.type << " " << c.name;
        EXPECT_EQ(finding.preset.mId.mName, c.wantName) << c.type << " " << c.name;
        EXPECT_EQ(finding.preset.mId.mComment, c.wantComment) << c.type << " " << c.name;
        EXPECT_EQ(finding.filePath, c.wantPath) << c.type << " " << c.name;
    }
    // A pack name of only underscores and blanks leaves no name: the fix is
    // refused, so that "Fix All" saves none of its presets out of the pack.
    Finding nameless = MakeFinding(6, "_ _", "Night", "C.");
    EXPECT_FALSE(Bare().FixFinding(nameless));
    EXPECT_EQ(nameless.preset.mId.mPack, "");
}

TEST(SoundDesignFixFinding, FlagsAndParameters)
{
    Finding factory = MakeFinding(8, "Pads", "Air", "C.");
    factory.preset.mId.mFactory = false;
    factory.filePath = "/root/KYV V/User/Pads/Air";
    EXPECT_TRUE(Bare().FixFinding(factory));
    EXPECT_TRUE(factory.preset.mId.mFactory);
    EXPECT_EQ(factory.filePath, "/root/KYV V/Factory/Pads/Air");

    Finding parts = MakeFinding(14, "Pads", "Air", "C.");
    parts.preset.mValues["Part1_OnOff"] = 0.0f;
    EXPECT_TRUE(Bare().FixFinding(parts));
    EXPECT_EQ(parts.preset.mValues["Part1_OnOff"], 0.0f) << "only the multi instrument's parts are switched on";
    parts.preset.mId.mInstrumentId = 60;
    EXPECT_TRUE(Bare().FixFinding(parts));
    EXPECT_EQ(parts.preset.mValues["Part1_OnOff"], 1.0f);

    Finding mappings = MakeFinding(16, "Pads", "Air", "C.");
    mappings.preset.mValues["HardwareMappingChanged"] = 1.0f;
    mappings.preset.mValues["_Slot1_HardwareMappingChanged"] = 1.0f;
    EXPECT_TRUE(Bare().FixFinding(mappings));
    EXPECT_EQ(mappings.preset.mValues.count("HardwareMappingChanged"), 0u);
    EXPECT_EQ(mappings.preset.mValues.count("_Slot1_HardwareMappingChanged"), 0u);

    // Macro ranges are reset by the plug-in (tests/controller): without one
    // the fix fails and leaves the preset as it was.
    Finding macro = MakeFinding(12, "Pads", "Air", "C.");
    macro.preset.mValues["Macro1_MaxValue3"] = 1.5f;
    EXPECT_FALSE(Bare().FixFinding(macro));
    EXPECT_EQ(macro.preset.mValues["Macro1_MaxValue3"], 1.5f);
}

TEST(SoundDesignFindingTable, AFixRemovesItsFindingAndMovesTheOthersOfTheFile)
{
    FindingTable table;
    table.entries[4].push_back(MakeFinding(4, "Pads", "My_Pad", "warm."));
    table.entries[0].push_back(MakeFinding(0, "Pads", "My_Pad", "warm."));
    table.entries[4].push_back(MakeFinding(4, "Pads", "Your_Pad", "C."));
    const std::string found = "/root/KYV V/Factory/Pads/My_Pad";
    PresetData fixed = sounddesigntest::MakePreset("Pads", "My Pad", "warm.");

    EXPECT_TRUE(table.RemoveFinding(4, found));
    EXPECT_FALSE(table.RemoveFinding(4, found));
    table.UpdateFixedFile(found, fixed, "/root/KYV V/Factory/Pads/My Pad");
    ASSERT_EQ(table.Count(4), 1u);
    EXPECT_EQ(table.entries[4].front().preset.mId.mName, "Your_Pad");
    ASSERT_EQ(table.Count(0), 1u);
    EXPECT_EQ(table.entries[0].front().preset.mId.mName, "My Pad");
    EXPECT_EQ(table.entries[0].front().initialFilePath, "/root/KYV V/Factory/Pads/My Pad");
    // The last finding of a type takes the type's entry with it.
    EXPECT_TRUE(table.RemoveFinding(0, "/root/KYV V/Factory/Pads/My Pad"));
    EXPECT_EQ(table.entries.count(0), 0u);
}

TEST(SoundDesignResults, FieldsKeepTheirColumns)
{
    Finding finding = MakeFinding(4, "Pads", "My_Pad", "warm, bright pad\r\nsecond line");
    finding.message = "a, message\nover lines";
    EXPECT_EQ(ValidationResultLine(finding), "My_Pad,Anna Lindqvist,Pads,KYV,Pad,warm bright padsecond line,"
                                             "[Preset] name should not contain _,a messageover lines, Evolving, Dark");
    // The short fields are quoted when they hold a separator.
    finding.preset.mId.mName = "Pad, \"Big\"";
    finding.preset.mId.mCharacteristics = {{"Styles", {"Dark, Deep"}}};
    EXPECT_EQ(ValidationResultLine(finding).substr(0, 15), "\"Pad, \"\"Big\"\"\",");
    EXPECT_NE(ValidationResultLine(finding).find(", \"Dark, Deep\""), std::string::npos);
}

TEST(SoundDesignResults, FileLayoutAndFailures)
{
    const fs::path folder = Scratch("results");
    FindingTable errors;
    FindingTable warnings;
    errors.entries[43].push_back(MakeFinding(43, "Pads", "Broken", "C."));
    warnings.entries[1].push_back(MakeFinding(1, "Pads", "Air", "no end"));
    warnings.entries[0].push_back(MakeFinding(0, "Pads", "Air", "no end"));
    ASSERT_TRUE(WriteValidationResults(folder / "r.csv", "Pads", errors, warnings));
    std::ifstream file(folder / "r.csv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("Validation of bank Pads on ", 0), 0u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles");
    EXPECT_EQ(lines[3].rfind("Broken,", 0), 0u);
    EXPECT_EQ(lines[4], "");
    // Ascending finding type within a table.
    EXPECT_NE(lines[5].find("Comment shoud start with a capital letter"), std::string::npos);
    EXPECT_NE(lines[6].find("Comment shoud finish with '.'"), std::string::npos);
    EXPECT_EQ(lines[7], "");

    EXPECT_FALSE(WriteValidationResults(folder / "missing" / "r.csv", "Pads", errors, warnings));
    // A type without a name fails before anything is written.
    errors.entries[41].push_back(MakeFinding(41, "Pads", "Odd", "C."));
    EXPECT_THROW(WriteValidationResults(folder / "odd.csv", "Pads", errors, warnings), std::out_of_range);
    EXPECT_FALSE(fs::exists(folder / "odd.csv"));
}

TEST(SoundDesignTasks, RefusalsFailuresAndSynchronousRuns)
{
    SoundDesignerModeController controller(nullptr, 25, fs::path());
    std::atomic<bool> release{false};
    controller.RunTask(
        [&release]() {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        true);
    bool secondRan = false;
    controller.RunTask([&secondRan]() { secondRan = true; }, true);
    EXPECT_EQ(controller.GetStatus(), std::make_pair(std::string("A task is running. Wait or cancel it"),
                                                     static_cast<int>(StatusKind::Warning)));
    release = true;
    for (int i = 0; i < 2000 && controller.GetTaskState() != TaskState::Finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(controller.GetTaskState(), TaskState::Finished);
    // Not yet reported: nothing starts and nothing is said.
    controller.RunTask([&secondRan]() { secondRan = true; }, true);
    EXPECT_TRUE(controller.DeliverFinishedTask());
    EXPECT_FALSE(secondRan);

    // An exception leaving a task is an error status; the task still finishes.
    controller.RunTask([]() { throw std::runtime_error("The preset Browser Controller hasn't been created yet"); },
                       true);
    for (int i = 0; i < 2000 && controller.GetTaskState() != TaskState::Finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(controller.GetTaskState(), TaskState::Finished);
    EXPECT_EQ(controller.GetStatus().first, "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(controller.GetStatus().second, StatusKind::Error);
    EXPECT_TRUE(controller.DeliverFinishedTask());

    // A synchronous run ends Idle, so the next asynchronous one starts.
    controller.RunTask([&secondRan]() { secondRan = true; }, false);
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);

    // Without a browser controller the working set cannot be read.
    EXPECT_THROW(controller.GetPackList(), std::runtime_error);
    EXPECT_TRUE(controller.GetSelectedPresets().empty());
    EXPECT_EQ(controller.GetStatus().first, "Please select a pack");
}

TEST(SoundDesignLook, ButtonShading)
{
    const juce::Colour green(0xFF008000);
    EXPECT_EQ(SDLookAndFeel::ButtonColour(green, true, true, false, false), green) << "focus: saturation capped at 1";
    EXPECT_EQ(SDLookAndFeel::ButtonColour(green, false, true, false, false), juce::Colour(0xFF0D800D));
    EXPECT_EQ(SDLookAndFeel::ButtonColour(green, true, false, false, false).getAlpha(), 0x80);
    // Pressed: a dark colour is lightened by a fifth of white, a bright one darkened.
    EXPECT_GT(SDLookAndFeel::ButtonColour(green, true, true, false, true).getGreen(), 0x80);
    const juce::Colour yellow(0xFFFFFF00);
    EXPECT_LT(SDLookAndFeel::ButtonColour(yellow, true, true, false, true).getRed(), 0xFF);
}
