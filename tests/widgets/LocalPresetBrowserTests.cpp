// The local preset manager and its combo box browser built from GUI XML: the
// lists of the factory and user folders, the menu the browser opens, loading,
// saving, deleting with confirmation, the error texts and the handler links.
#include "PresetControlsSupport.h"

#include "actions/LambdaHistory.h"
#include "actions/LocalPresetManager.h"
#include "widgets/LocalPresetComboboxBrowser.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace
{
using namespace presetcontrols;

// Returns the whole file as one string. A file that can't be opened gives an empty string, so a
// check that some text is absent proves something only next to a check that other text is present.
std::string ReadText(const fs::path& inPath)
{
    std::ifstream file(inPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Shared setup: one level parameter that starts at 0.5 and one name parameter, both added before
// any GUI is built. Tests write their preset files first and build afterwards, so that the new
// manager finds them.
class LocalPresetTest : public PresetControlsTest
{
protected:
    LocalPresetTest()
    {
        mLevel = mModel.Add({"Lvl", "Lvl", {}, 0.5f, 0.5f});
        mName = mModel.Add({"Nm", "Nm", {}, 0.0f, 0.0f});
        // The name parameter holds raw bytes, not a number, and needs room for a preset name with
        // its closing zero, because the tests read it back as a C string.
        mModel.SetDataSize(mName, 32);
        // The last two parts must stay equal to the path="local/env" attribute of the managers
        // built below, otherwise the files written here are not the ones they list.
        mPresets = mShared / "KYV V" / "local" / "env";
    }
    // A preset file of one value, with that protection flag.
    void WritePreset(const std::string& inFolder, const std::string& inName, const std::string& inValue,
                     const std::string& inFlag = "Factory")
    {
        // Does nothing when the folder already exists, so a test can write several presets to one
        // folder. A sub folder such as "Factory/Pads" is created with its parents.
        fs::create_directories(mPresets / inFolder);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the next line runs. Folder and flag are independent: a test can put a file flagged
        // Factory in the User folder.
        std::ofstream(mPresets / inFolder / (inName + ".lpr"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"" << inFlag
            << "\"/><size nb-params=\"1\"/><param id=\"0\" value=\"" << inValue << "\"/></rootnode>";
    }
    // Both arguments are pasted as they are into the opening tags, so they must be well formed XML
    // attributes. The manager finds the browser through handler="Browser", which has to match the
    // browser's title.
    bool BuildBrowser(const std::string& inBrowserAttributes, const std::string& inManagerAttributes = {})
    {
        return BuildGui(R"(<localpresetcombobrowser title="Browser" x="0" y="0" w="160" h="24" show-preset-name="1"
                             text-color="FFFFFFFF" )" +
                            inBrowserAttributes + "/>",
                        R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
                             handler="Browser" )" +
                            inManagerAttributes + R"(>
                             <controlled-block preset-name-param="Nm"><controlled param="Lvl"/></controlled-block>
                           </localpresetmanager>)");
    }
    LocalPresetComboboxBrowser& Browser() { return Get<LocalPresetComboboxBrowser>("Browser"); }
    // Looks the manager up on each call, because a rebuild replaces it and a reference kept from
    // before would dangle. A missing listener and one of another type both give null, and the
    // throw ends the test before null is used.
    LocalPresetManager& Manager()
    {
        auto* manager = dynamic_cast<LocalPresetManager*>(mBuilder->FindComponentListener("LPM"));
        if (manager == nullptr)
            throw std::runtime_error("no manager");
        return *manager;
    }
    // The answer to the menu has to be set with Choose or AnswerMenus before this call, as the
    // menu is opened and answered during the press. The answer stays in force, so a second Click
    // without a new Choose repeats it.
    void Click() { Browser().mouseDown(MouseAt(Browser(), 5, 5, juce::ModifierKeys::leftButtonModifier)); }

    int mLevel = -1;
    int mName = -1;
    fs::path mPresets;
};

TEST_F(LocalPresetTest, MenuListsFactoryThenUserPresetsAndSaveFollowsTheCurrentPreset)
{
    // B is written before A so that the expected order A, B shows sorting and not the order of
    // creation.
    WritePreset("Factory", "B", "0.750000");
    WritePreset("Factory", "A", "0.250000");
    WritePreset("User", "Global", "0.125000", "User");
    ASSERT_TRUE(BuildBrowser(R"(show-save="1" use-global="1")")) << Error();
    EXPECT_EQ(Browser().GetText(), "None");

    // A menu is described as it was when it opened, before its answer took effect. Choosing A
    // therefore leaves A unmarked in this menu, and its "(current)" mark first shows in the menu
    // of the next click.
    Choose("A");
    Click();
    EXPECT_EQ(Describe(mMenus.back()), "A|B|--|Global|--|Save(off)|Save As") << "nothing current yet";
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.25f);
    EXPECT_EQ(Browser().GetText(), "A");
    // One index runs over both lists, factory presets first: here A is 0, B is 1 and Global is 2.
    EXPECT_EQ(Browser().GetCurrentIndex(), 0);

    Choose("Global");
    Click();
    EXPECT_EQ(Describe(mMenus.back()), "A(current)|B|--|Global|--|Save(off)|Save As") << "a factory preset is current";
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.125f);
    Choose("");
    Click();
    EXPECT_EQ(Describe(mMenus.back()), "A|B|--|Global(current)|--|Save|Save As") << "the user preset Global is current";

    // Only user rows carry the delete glyph, and with use-global not Global.
    const MenuEntry& global = *FindEntry(mMenus.back(), "Global");
    EXPECT_FALSE(global.mDeletable);
    EXPECT_TRUE(global.mCurrent);
    EXPECT_FALSE(FindEntry(mMenus.back(), "A")->mDeletable);
}

TEST_F(LocalPresetTest, DeleteGlyphIsDrawnOnUserRowsOnly)
{
    WritePreset("Factory", "A", "0.250000");
    WritePreset("User", "Global", "0.125000", "User");
    WritePreset("User", "Lead", "0.5", "User");
    ASSERT_TRUE(BuildBrowser(R"(use-global="1" browser-text-color="FFFF0000")")) << Error();
    // The right end of a row (the glyph's place) has ink only where the glyph is drawn.
    std::map<std::string, int> ink;
    // The rows are painted from inside the callback, while the menu is being answered. Returning 0
    // is the popup menu result for a menu closed without a choice, so nothing is loaded.
    AnswerMenus([&ink](const std::vector<MenuEntry>& inEntries) {
        for (const MenuEntry& entry : inEntries)
        {
            if (entry.mRow == nullptr)
                continue;
            // The fixed size makes the sampled area known: columns 170 to 199 of 200 over 24
            // lines, that is 720 pixels per row. The counts start at 0, since the map creates a
            // missing entry with that value.
            entry.mRow->setSize(200, 24);
            const juce::Image image = sctest::Paint(*entry.mRow, "local_preset_row_" + entry.mText);
            for (int x = 170; x < 200; ++x)
                for (int y = 0; y < 24; ++y)
                    ink[entry.mText] += image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
        }
        return 0;
    });
    Click();
    EXPECT_EQ(ink["A"], 0);
    EXPECT_EQ(ink["Global"], 0);
    EXPECT_GT(ink["Lead"], 0);
}

TEST_F(LocalPresetTest, CurrentRowIsShadedWithTheHoverColourLightened)
{
    WritePreset("Factory", "A", "0.250000");
    WritePreset("Factory", "B", "0.750000");
    ASSERT_TRUE(BuildBrowser(R"(browser-hover-color="FF102030")")) << Error();
    Choose("A");
    Click();
    // Each channel c becomes 255 - (255 - c) x 0.8333333, truncated: 55.8,
    // 69.2 and 82.5 give 55, 69 and 82.
    // Under the pointer every row, the current one too, shows the hover
    // colour itself.
    std::map<std::string, juce::Colour> shade, hovered;
    AnswerMenus([&shade, &hovered](const std::vector<MenuEntry>& inEntries) {
        for (const MenuEntry& entry : inEntries)
            if (entry.mRow != nullptr)
            {
                entry.mRow->setSize(200, 24);
                // The plain look has to be painted before hover is forced. The point near the left
                // edge at half height must show bare background, as the colours are compared
                // exactly.
                shade[entry.mText] = sctest::Paint(*entry.mRow, "local_preset_shade_" + entry.mText).getPixelAt(2, 12);
                auto* row = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(entry.mRow);
                if (row == nullptr)
                    continue;
                row->SetForcedHover(true);
                hovered[entry.mText] = sctest::Paint(*row, "local_preset_hover_" + entry.mText).getPixelAt(2, 12);
                // Hover is taken off again so that the row goes back to the menu in the state it
                // came in.
                row->SetForcedHover(false);
            }
        return 0;
    });
    Click();
    // The red channel as an example: hex 10 is 16, and 255 - 239 x 0.8333333 is 55.8, which is cut
    // to 55 and not rounded to 56.
    EXPECT_EQ(shade["A"], juce::Colour(55, 69, 82)) << shade["A"].toDisplayString(true);
    EXPECT_EQ(shade["B"].getAlpha(), 0) << "a row that is not current has no background";
    for (const char* row : {"A", "B"})
        EXPECT_EQ(hovered[row], juce::Colour(0xFF102030u)) << row << ": " << hovered[row].toDisplayString(true);
}

// A row's hover look is the highlight colour, and none for the no-colour
// value (transparent white); transparent black is a colour like another.
TEST_F(LocalPresetTest, RowsHoverInTheHighlightUnlessItIsTheNoColourValue)
{
    WritePreset("Factory", "A", "0.250000");
    // One way of giving the highlight per case: either through the browser's attribute or, when
    // mLookColour is set, through the colour of the menu itself. mHover counts only when mHovers
    // is true.
    struct Case
    {
        const char* mAttributes;
        std::optional<juce::uint32> mLookColour; // the menu's own highlight
        bool mHovers;
        juce::uint32 mHover;
    };
    // The last two cases both have zero alpha and differ only in their colour channels. A test for
    // transparency alone would treat them alike, so the no-colour value has to be compared as a
    // whole.
    for (const Case& c : {Case{R"(browser-hover-color="FF102030")", {}, true, 0xFF102030u},
                          Case{R"(browser-hover-color="00FFFFFF")", {}, false, 0}, Case{"", 0x00FFFFFFu, false, 0},
                          Case{"", 0x00000000u, true, 0x00000000u}})
    {
        SCOPED_TRACE(std::string(c.mAttributes) + (c.mLookColour ? " look colour" : ""));
        // Every case builds a new browser, so the colour below must be set after the build and
        // before the click that creates the rows.
        ASSERT_TRUE(BuildBrowser(c.mAttributes)) << Error();
        if (c.mLookColour)
            Browser().setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(*c.mLookColour));
        // The optional tells "no row was found" from "the row does not hover". This matters for
        // the last case, whose expected colour, transparent black, is also what a default
        // juce::Colour holds.
        std::optional<bool> hovers;
        juce::Colour hover;
        AnswerMenus([&](const std::vector<MenuEntry>& inEntries) {
            if (const MenuEntry* entry = FindEntry(inEntries, "A"))
                if (auto* row = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(entry->mRow))
                {
                    hovers = row->GetRepaintOnMouseActivity();
                    hover =
                        row->GetLookColour(Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent::kBackgroundColour,
                                           Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent::kHoverLook);
                }
            return 0;
        });
        Click();
        ASSERT_TRUE(hovers.has_value()) << "no row for the preset";
        EXPECT_EQ(*hovers, c.mHovers) << "the row is repainted as the pointer comes and goes";
        if (c.mHovers)
        {
            EXPECT_EQ(hover, juce::Colour(c.mHover)) << hover.toDisplayString(true);
        }
    }
}

TEST_F(LocalPresetTest, SaveAsCreatesTheUserFileAndRefusesAnExistingName)
{
    WritePreset("Factory", "A", "0.250000");
    ASSERT_TRUE(BuildBrowser(R"(show-save="1")")) << Error();
    // 0.625 is five eighths, exact in binary, so the six decimals in the file are known in advance
    // without any rounding.
    mModel.SetValue(mLevel, 0.625f, false);

    Choose("Save As");
    Click();
    ASSERT_TRUE(TextInput().isVisible());
    EXPECT_EQ(TextInput().GetTitlePart()->GetText(), "Save As");
    EnterText("Lead 1");
    const fs::path file = mPresets / "User" / "Lead 1.lpr";
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("<protection flag=\"User\""), std::string::npos) << text;
    EXPECT_NE(text.find("nb-params=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("id=\"0\" value=\"0.625000\""), std::string::npos) << text;
    EXPECT_EQ(Manager().GetUserPresets(), std::vector<std::string>{"Lead 1"});
    EXPECT_EQ(Browser().GetText(), "Lead 1");
    // The one factory preset takes index 0, so the first user preset is 1. Saving also makes the
    // new preset the current one, without a rescan by the test.
    EXPECT_EQ(Browser().GetCurrentIndex(), 1);
    EXPECT_FALSE(Message().isVisible());

    // The level is moved away from the saved value so that an overwrite would show: the file would
    // then hold 0.000000 instead of 0.625000.
    mModel.SetValue(mLevel, 0.0f, false);
    Click();
    EnterText("Lead 1");
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetTitleText(), "Error");
    EXPECT_EQ(Message().GetMessageText(), "Preset already existing. Please choose another name.");
    EXPECT_NE(ReadText(file).find("value=\"0.625000\""), std::string::npos) << "the file is left as it was";
}

TEST_F(LocalPresetTest, DeleteConfirmedAfterARescanDeletesThePresetNamed)
{
    WritePreset("Factory", "A", "0.250000");
    WritePreset("User", "B1", "0.1", "User");
    WritePreset("User", "C1", "0.2", "User");
    ASSERT_TRUE(BuildBrowser({})) << Error();
    // The press lands on the glyph at the right end of the row C1.
    AnswerMenus([](const std::vector<MenuEntry>& inEntries) {
        const MenuEntry* entry = FindEntry(inEntries, "C1");
        juce::Component& row = *entry->mRow;
        // 95 percent of the width falls on the glyph whatever width the row has. The row must get
        // the press before the id is returned, since that press is what turns the choice into a
        // delete instead of a load.
        row.mouseDown(MouseAt(row, 0.95f * static_cast<float>(row.getWidth()), 5.0f));
        return entry->mId;
    });
    Click();
    ASSERT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetMessageText(), "Are you sure you want to remove this preset ?");
    EXPECT_EQ(Message().GetButtonText(1), "Cancel");
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.5f) << "a delete press loads nothing";

    // Button 1 is Cancel and button 0 confirms. The preset must survive the first round, because
    // the second round deletes the same one.
    Message().ClickButton(1);
    EXPECT_TRUE(fs::exists(mPresets / "User" / "C1.lpr")) << "Cancel leaves the preset";

    Click();
    // A new preset sorted before the others moves every index by one.
    WritePreset("User", "A0", "0.3", "User");
    Manager().ScanPresets();
    Message().ClickButton(0);
    EXPECT_FALSE(fs::exists(mPresets / "User" / "C1.lpr"));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "B1.lpr"));
    EXPECT_TRUE(fs::exists(mPresets / "User" / "A0.lpr"));
    // C1 is gone from the list with no further ScanPresets call from the test: the delete itself
    // brings the list up to date.
    EXPECT_EQ(Manager().GetUserPresets(), (std::vector<std::string>{"A0", "B1"}));
}

TEST_F(LocalPresetTest, PresetsOfSubFoldersAreListedUnderTheirFolderName)
{
    WritePreset("Factory", "A", "0.1");
    WritePreset("Factory/Pads", "Warm", "0.2");
    WritePreset("Factory/Pads", "Soft", "0.3");
    WritePreset("User/Pads", "Mine", "0.4", "User");
    ASSERT_TRUE(BuildBrowser(R"(browser-header="Envelopes")", R"(show-subfolders="1")")) << Error();
    // Rows and the browser text use the bare preset name, while the manager's own list keeps the
    // folder in front, as in "Pads/Soft".
    Choose("Warm");
    Click();
    EXPECT_EQ(Describe(mMenus.back()), "Envelopes|A|Pads|Soft|Warm|--|Pads|Mine")
        << "one header per run of a folder, again for the user list";
    EXPECT_TRUE(FindEntry(mMenus.back(), "Mine")->mDeletable);
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.2f);
    EXPECT_EQ(Browser().GetText(), "Warm");
}

TEST_F(LocalPresetTest, ManagerListsFoldersInOrderAndNamesItsErrors)
{
    WritePreset("Factory", "B", "0.1");
    // "Default" is placed ahead of A although it sorts after B by letter. Presets of sub folders
    // follow those that lie directly in the folder.
    WritePreset("Factory", "Default", "0.1");
    WritePreset("Factory", "A", "0.1");
    WritePreset("Factory/Pads", "Soft", "0.1");
    WritePreset("User", "U", "0.1", "User");
    // This file is expected in neither list: the extension is compared with its case, so ".LPR"
    // does not match "lpr".
    std::ofstream(mPresets / "Factory" / "Upper.LPR") << "x";
    ASSERT_TRUE(BuildBrowser({}, R"(show-subfolders="1")")) << Error();
    LocalPresetManager& manager = Manager();
    manager.ScanPresets();
    EXPECT_EQ(manager.GetFactoryPresets(), (std::vector<std::string>{"Default", "A", "B", "Pads/Soft"}));
    EXPECT_EQ(manager.GetUserPresets(), std::vector<std::string>{"U"});
    // Four factory presets take indexes 0 to 3 and U takes 4. Index 5 is past the end and gives an
    // empty name, and that last call also sets the error text checked next.
    EXPECT_EQ(manager.GetPresetNameFromIdx(3), "Soft");
    EXPECT_EQ(manager.GetPresetNameFromIdx(4), "U");
    EXPECT_EQ(manager.GetPresetNameFromIdx(5), "");
    EXPECT_EQ(manager.GetErrorText(), "File not found.");

    // Removing a preset whose file says Factory is refused wherever it lies.
    WritePreset("User", "Sneaky", "0.1", "Factory");
    manager.ScanPresets();
    EXPECT_FALSE(manager.RemoveUserPreset("Sneaky"));
    EXPECT_EQ(manager.GetErrorText(), "Removing factory presets is not allowed.");
    EXPECT_TRUE(fs::exists(mPresets / "User" / "Sneaky.lpr"));

    // A file whose size does not match its values is refused, nothing changes.
    std::ofstream(mPresets / "User" / "Bad.lpr")
        << "<rootnode><size nb-params=\"3\"/><param id=\"0\" value=\"0.9\"/></rootnode>";
    manager.ScanPresets();
    // Index 4 is the first user preset, and after the rescan that is Bad, which sorts before
    // Sneaky and U. The level must stay at 0.5 and not become the file's 0.9.
    EXPECT_FALSE(manager.LoadPreset(4, 0));
    EXPECT_EQ(manager.GetLastError(), LocalPresetManager::kCorrupted);
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.5f);
    EXPECT_FALSE(manager.SavePreset("", 0, true));
    EXPECT_EQ(manager.GetErrorText(), "Invalid file name.");

    // The static overload turns a code into its text without a manager. A code with no text, such
    // as 11 or -1, gives an empty string.
    const std::pair<int, const char*> texts[] = {
        {0, "No error."},
        {1, "Could not load/save parameters."},
        {3, "Could not open file."},
        {5, "Could not read file."},
        {7, "Could not create file."},
        {9, "Could not write in file."},
        {11, ""},
        {-1, ""},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(LocalPresetManager::GetErrorText(code), text) << code;
}

TEST_F(LocalPresetTest, LoadIsOneTransactionAndResetsWhatTheFileDoesNotHold)
{
    // Records the start and end of each transaction in one list, so the test sees their number and
    // order as well as the name and the reverse flag.
    struct Transactions : actiontest::LambdaHistory
    {
        void BeginTransaction(const std::string& inName, bool inReverse) override
        {
            mLog.push_back("begin " + inName + (inReverse ? " reverse" : ""));
        }
        void EndTransaction(bool) override { mLog.push_back("end"); }
        std::vector<std::string> mLog;
    } history;
    mModel.SetUndoSystemGetter(&history);
    // The default 0.4 and the present value 0.9 differ, so the reset is visible. The preset holds
    // only id 0, and a file with fewer values than the block has parameters still loads.
    const int second = mModel.Add({"Lvl2", "Lvl2", {}, 0.4f, 0.9f});
    WritePreset("Factory", "A", "0.250000");
    ASSERT_TRUE(BuildGui(R"(<localpresetcombobrowser title="Browser" x="0" y="0" w="160" h="24"/>)",
                         R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
                              handler="Browser" history-description="Env" reverse-undo="1">
                              <controlled-block><controlled param="Lvl"/><controlled param="Lvl2"/></controlled-block>
                            </localpresetmanager>)"))
        << Error();
    ASSERT_TRUE(Manager().LoadPreset(0, 0));
    // The name joins the history description, a space and the preset name: "Env" and "A" give "Env
    // A". Two parameters change, yet there is a single begin and end pair.
    EXPECT_EQ(history.mLog, (std::vector<std::string>{"begin Env A reverse", "end"}));
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.25f);
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.4f) << "the second parameter goes back to its default";
    // The history is local to this test body while the model is a member of the fixture and lives
    // longer, so the pointer is taken out before it dangles.
    mModel.SetUndoSystemGetter(nullptr);
}

TEST_F(LocalPresetTest, LoadWritesTheNameParameterAndHandlersLeaveWhenDestroyed)
{
    WritePreset("Factory", "A", "0.250000");
    ASSERT_TRUE(BuildBrowser({})) << Error();
    LocalPresetManager& manager = Manager();
    ASSERT_EQ(manager.GetGuiHandlers().size(), 1u);
    EXPECT_EQ(manager.GetGuiHandlers().front(), &Browser());

    ASSERT_TRUE(manager.LoadPreset(0, 0));
    const std::vector<std::uint8_t> name = mModel.GetData(mName);
    // Reads up to the first zero byte, so this also checks that the name was written with an end
    // and nothing was left behind it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), "A");

    struct Counting : LocalPresetManager::GuiHandler
    {
        void OnPresetNameChanged(std::uint64_t, const std::string& inName) override { mNames.push_back(inName); }
        std::vector<std::string> mNames;
    };
    // Declared outside the inner block so that it outlives both the other handler and the first
    // manager; the end of the test looks at it after that manager is gone.
    Counting kept;
    {
        Counting gone;
        manager.AddGuiHandler(&gone);
        manager.AddGuiHandler(&kept);
        EXPECT_EQ(manager.GetGuiHandlers().size(), 3u);
    }
    EXPECT_EQ(manager.GetGuiHandlers().size(), 2u) << "a destroyed handler leaves the list";
    // Writes the name parameter directly, with no preset loaded. Both the added handler and the
    // browser must follow, so the shown name comes from the parameter and not from the preset
    // list.
    mModel.SetData(mName, "Night", 5, true);
    EXPECT_EQ(kept.mNames, std::vector<std::string>{"Night"});
    EXPECT_EQ(Browser().GetText(), "Night");

    // A rebuild destroys the manager: the handler it reached forgets it.
    ASSERT_TRUE(BuildBrowser({})) << Error();
    EXPECT_EQ(kept.mLocalPresetManager, nullptr);
    EXPECT_EQ(Manager().GetGuiHandlers().size(), 1u);
}

TEST_F(LocalPresetTest, SlotsStepThroughPresetsAndSignalsReportTheChoice)
{
    WritePreset("Factory", "A", "0.250000");
    WritePreset("Factory", "B", "0.750000");
    WritePreset("User", "Global", "0.125000", "User");
    // The size element has no count, so this file is listed like any other but can't be loaded.
    std::ofstream(mPresets / "User" / "Broken.lpr") << "<rootnode><size/></rootnode>";
    ASSERT_TRUE(BuildBrowser(R"(use-global="1" custom-item="More...")")) << Error();
    sctest::SignalTrace trace;
    trace.WatchInt(Browser(), "GlobalPresetClicked");
    trace.WatchVoid(Browser(), "CustomItemClicked");

    // From no selection the next preset is the first; both directions wrap.
    sctest::CallSlot<void()>(Browser(), "SetNextItem");
    EXPECT_EQ(Browser().GetText(), "A");
    sctest::CallSlot<void()>(Browser(), "SetPreviousItem");
    sctest::CallSlot<void()>(Browser(), "SetPreviousItem");
    // The indexes are A 0, B 1, Broken 2, Global 3. From A the first step back wraps to Global,
    // the second moves to Broken, which fails to load: the index becomes 2 while the text stays
    // "Global". Two steps forward then go through 3 and wrap to A.
    EXPECT_EQ(Browser().GetCurrentIndex(), 2) << "Broken, Global sort after the factory presets";
    EXPECT_EQ(Browser().GetText(), "Global");
    sctest::CallSlot<void()>(Browser(), "SetNextItem");
    sctest::CallSlot<void()>(Browser(), "SetNextItem");
    EXPECT_EQ(Browser().GetText(), "A");

    Choose("Global");
    Click();
    Choose("B");
    Click();
    Choose("More...");
    Click();
    // The trace was running during the steps above as well, yet holds only the three menu choices:
    // stepping onto Global with the slots sends no GlobalPresetClicked. The argument is 1 for
    // Global and 0 for another preset.
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"GlobalPresetClicked(1)", "GlobalPresetClicked(0)", "CustomItemClicked"}));
    EXPECT_EQ(Describe(mMenus.back()), "A|B(current)|--|Broken|Global|--|More...");

    // A preset that fails to load is reported and changes nothing.
    Choose("Broken");
    Click();
    EXPECT_TRUE(Message().isVisible());
    EXPECT_EQ(Message().GetMessageText(), "Corrupted file.");
    EXPECT_EQ(Browser().GetText(), "B");
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.75f);

    // "LoadGlobal" finds Global among the user presets; "SaveGlobal" overwrites it.
    sctest::CallSlot<void()>(Browser(), "LoadGlobal");
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.125f);
    mModel.SetValue(mLevel, 0.375f, false);
    sctest::CallSlot<void()>(Browser(), "SaveGlobal");
    EXPECT_NE(ReadText(mPresets / "User" / "Global.lpr").find("value=\"0.375000\""), std::string::npos);
    // Clears the selection on both sides: the browser shows "None" and the manager holds an empty
    // name for target 0.
    sctest::CallSlot<void()>(Browser(), "UnselectPreset");
    EXPECT_EQ(Browser().GetText(), "None");
    EXPECT_EQ(Manager().GetCurrentPresetName(0), "");
}

TEST_F(LocalPresetTest, ControlledBrowserFollowsTheTargetParameter)
{
    const int target = mModel.Add({"Target", "Target", {"t0", "t1", "t2"}, 0.0f, 0.0f});
    const int secondName = mModel.Add({"Nm2", "Nm2", {}, 0.0f, 0.0f});
    mModel.SetDataSize(secondName, 32);
    WritePreset("Factory", "A", "0.250000");
    const std::string manager = R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
        handler="Browser"><controlled-block preset-name-param="Nm"><controlled param="Lvl"/></controlled-block>
        <controlled-block preset-name-param="Nm2"><controlled param="Lvl"/></controlled-block></localpresetmanager>)";
    ASSERT_TRUE(BuildGui(R"(<localpresetcombobrowser_controlled title="Browser" x="0" y="0" w="160" h="24"
                              param="Target" target-id-offset="1" show-preset-name="1"/>)",
                         manager))
        << Error();
    // Loads into the second block, so the name goes to Nm2 while the browser still looks at block
    // 0. The load comes before the target changes, so the browser has to fetch the name when it
    // switches.
    ASSERT_TRUE(Manager().LoadPreset(0, 1));
    EXPECT_EQ(Browser().GetText(), "None") << "index 0 is below the offset: target 0";
    // The top value of a three item parameter is item 2, and 2 minus the offset 1 gives target 1.
    // Item 0 would give -1 and is held at 0.
    mModel.SetValue(target, 1.0f, true);
    EXPECT_EQ(Browser().GetTargetId(), 1);
    EXPECT_EQ(Browser().GetText(), "A");
    mModel.SetValue(target, 0.0f, true);
    EXPECT_EQ(Browser().GetTargetId(), 0);

    // Lvl was added without a list of items, so it is continuous and can't select a target; the
    // build fails.
    EXPECT_FALSE(BuildGui(R"(<localpresetcombobrowser_controlled title="Browser" x="0" y="0" w="160" h="24"
                               param="Lvl"/>)",
                          manager));
    EXPECT_NE(Error().find("Local Preset Combo Browser Controlled: parameter must be discrete."), std::string::npos)
        << Error();
}

TEST_F(LocalPresetTest, BuildRefusesAMissingManagerOrAWrongHandler)
{
    EXPECT_FALSE(BuildGui(R"(<localpresetcombobrowser title="Browser" x="0" y="0" w="160" h="24"/>)", ""));
    EXPECT_NE(Error().find("Local Preset Combo Browser : no manager linked."), std::string::npos) << Error();
    EXPECT_FALSE(BuildGui(R"(<smartcomponent title="Plain" x="0" y="0" w="10" h="10"/>)",
                          R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
                               handler="Plain"/>)"));
    EXPECT_NE(Error().find("Mandatory component Plain has wrong type. Must be a GuiHandler."), std::string::npos)
        << Error();
    // An empty piece of the list names no component.
    EXPECT_FALSE(BuildGui(R"(<smartcomponent title="Plain" x="0" y="0" w="10" h="10"/>)",
                          R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
                               handler=",Plain"/>)"));
    // The two spaces in the text surround the empty name. ",Plain" splits into an empty piece and
    // "Plain", and the empty one stops the build before the wrong type of Plain is reported.
    EXPECT_NE(Error().find("Mandatory component  not found"), std::string::npos) << Error();
}

TEST_F(LocalPresetTest, SaveOnlyShownTargetsLeavesHiddenWidgetsOutButKeepsTheirPlaces)
{
    const int second = mModel.Add({"Lvl2", "Lvl2", {}, 0.0f, 0.0f});
    // The order in the controlled block sets the ids: Hidden has place 0 and Shown place 1. The
    // widgets are named here by title, which lets the manager ask whether each is shown.
    ASSERT_TRUE(BuildGui(R"(<knob title="Hidden" x="0" y="0" w="32" h="32" param="Lvl2" hide="1"/>
                            <knob title="Shown" x="40" y="0" w="32" h="32" param="Lvl"/>)",
                         R"(<localpresetmanager title="LPM" extension="lpr" path="local/env" path_shared="1"
                              save-only-shown-targets="1"><controlled-block><controlled name="Hidden"/>
                              <controlled name="Shown"/></controlled-block></localpresetmanager>)"))
        << Error();
    // Widgets count as shown only on screen.
    mRoot->addToDesktop(0);
    mModel.SetValue(mLevel, 0.625f, false);
    mModel.SetValue(second, 0.375f, false);
    ASSERT_TRUE(Manager().SavePreset("Shown", 0, true)) << Manager().GetErrorText();
    const std::string text = ReadText(mPresets / "User" / "Shown.lpr");
    EXPECT_NE(text.find(R"(nb-params="1")"), std::string::npos) << text;
    // One value is written, but under id 1: the hidden widget keeps place 0, so the ids still fit
    // the block when the file is read again.
    EXPECT_NE(text.find(R"(id="1" value="0.625000")"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.375000"), std::string::npos) << text;

    // Loaded back, the value lands on the shown widget's parameter again.
    mModel.SetValue(mLevel, 0.0f, false);
    // The number of factory presets is also the index of the first user preset.
    ASSERT_TRUE(Manager().LoadPreset(Manager().GetFactoryPresets().size(), 0)) << Manager().GetErrorText();
    EXPECT_FLOAT_EQ(Value("Lvl"), 0.625f);
    // The hidden widget's parameter keeps its 0.375 through the load. It is not reset to its
    // default 0, unlike the parameter left out of the file in the transaction test.
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.375f);
}

} // namespace
