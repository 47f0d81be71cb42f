// The editor's preset browser keys on a small GUI with the components they
// click by name: the library button shows the browser page, Ctrl+F puts the
// keys into its search field, Ctrl+Alt+L and Ctrl+Alt+n choose the liked
// presets and tag n; a GUI without those components takes the keys and
// does nothing.
#include "PresetWidgetsSupport.h"

#include "GUI/BrowserShortcuts.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "UserPresets/TagsListComponent.h"
#include "UserPresets/UserPresetsWidgets.h"

#include "tests/support/MessageLoopWaits.h"
#include <algorithm>

namespace presetwidgets
{
namespace
{

using Vorlake::WrapperLib::BrowserShortcut;
using Vorlake::WrapperLib::BrowserShortcutOfKey;
using Vorlake::WrapperLib::RunBrowserShortcut;

// Lets the fixture create the playlist controller itself, at a point of its own choosing after
// construction.
class ShortcutController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    // The pointer that CreatePlaylistController returns goes into mPlaylistController, which owns
    // it from then on; a second call would replace and delete the first one.
    void MakePlaylists() { mPlaylistController.reset(CreatePlaylistController()); }
};

// The page as the product lays it out: hidden until the library button shows it.
std::string ShortcutGui(bool inWithBrowser)
{
    // Adjacent literals join into one attribute string, used by both the result list and its
    // header. It ends in a space, so the closing bracket or slash can follow directly.
    const std::string look = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                             R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                             R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                             R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";
    std::string xml = "<rootnode><components x=\"0\" y=\"0\">";
    xml += R"(<button title="Home Tab" x="50" y="0" w="40" h="20" text="Home"/>)";
    xml += R"(<smartcomponent title="Home Page" x="0" y="20" w="600" h="380"/>)";
    xml += R"(<button title="Toolbar_Preset_Lib" x="0" y="0" w="40" h="20" text="Lib"/>)";
    // The hide attribute gives the tests their starting point: the page must be invisible before a
    // key opens it.
    xml += R"(<smartcomponent title="Library Page" x="0" y="20" w="600" h="380" hide="1">)";
    // Without the browser the page still exists but is empty, and the library button stays in
    // place. A key can then open the page and still find nothing to act on.
    if (inWithBrowser)
    {
        xml += R"(<presetbrowser title="Browser" x="0" y="0" w="600" h="380">)";
        xml += R"(<presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="400" h="30" )" + look + ">";
        for (const char* button : {"PRL Header Favorites Button", "PRL Header Featured Button"})
            xml += std::string("<button title=\"") + button + R"(" x="0" y="0" w="20" h="20"/>)";
        xml += "</presetbrowserresultlistheader>";
        xml += R"(<presetbrowserresultlist title="PRL Body" x="0" y="30" w="400" h="250" )" + look + "/>";
        xml += R"(<button title="All Sounds Button" x="0" y="290" w="80" h="20" text="All"/>)";
        xml += R"(<button title="Liked Sounds Button" x="90" y="290" w="80" h="20" text="Liked"/>)";
        xml += R"(<smartsearchbarpresetbrowser title="searchbar" x="0" y="320" w="300" h="24" refresh-delay="1"/>)";
        xml += R"(<tagslistcomponent title="Tags List" x="400" y="0" w="200" h="300" item-h="30" tag-icon-x="8" )"
               R"(text-color="FFE0E0E0" bg-color="FF101010" item-active-color="FF304060"/>)";
        for (const char* list : {"List Types Filter", "List Packs Filter"})
            xml += std::string("<smartfilledcomponent title=\"") + list +
                   R"(" x="0" y="350" w="400" item-h="30" text-color="FFFFFFFF"/>)";
        xml += "</presetbrowser>";
    }
    xml += "</smartcomponent>";
    if (inWithBrowser)
    {
        xml += R"(<search-result-dialog title="SearchResultDialog" x="0" y="0" w="600" h="300">)";
        // The name is put in front of the fixed endings, so "Type" gives a zone titled "Type
        // Filter Zone" that holds a "Type Filter Result".
        for (const char* zone : {"Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist"})
            xml += std::string("<smartcomponent title=\"") + zone + R"( Filter Zone" x="0" y="0" w="600" h="45">)" +
                   "<smartcomponent title=\"" + zone + R"( Filter Result" x="0" y="0" w="600" h="45"/>)" +
                   "</smartcomponent>";
        xml += "</search-result-dialog>";
    }
    xml += SharedPopupsXml();
    // The group pairs each tab button with its page. Opening the library page through its button
    // therefore also hides "Home Page", which the Ctrl+F test checks.
    xml += "</components><actions><tabbed_group title=\"Pages\">";
    xml += R"(<controller control="Home Tab" component="Home Page"/>)";
    xml += R"(<controller control="Toolbar_Preset_Lib" component="Library Page"/>)";
    xml += "</tabbed_group></actions></rootnode>";
    return xml;
}

// Fixture with a real database file in mFolder and a controller owned by the preset manager. SetUp
// builds no GUI; each test calls BuildShown first, with or without the browser.
class BrowserShortcutsTest : public PresetWidgetTest
{
protected:
    void SetUp() override
    {
        RegisterUserPresetsWidgets();
        {
            // The inner block destroys this model, once it has filled the database, before the
            // controller is given the same file.
            PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
            model.AddInstrumentsAndVariations({25});
        }
        auto controller = std::make_unique<ShortcutController>((mFolder / "db.db3").string(), nullptr,
                                                               std::vector<std::string>{"KYV V"});
        // The raw pointer is taken before the move, because the local unique_ptr is null
        // afterwards. The manager owns the controller; mController only borrows it.
        mController = controller.get();
        mShortcutManager.SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->UpdateSmartFilledControllers(false, true);
        mController->AttachPresetManager(&mShortcutManager);
        mController->MakePlaylists();
        // The default tags are synced first and the list is reloaded after that, so the list model
        // picks them up. The tag test needs at least three.
        mController->SyncDefaultTags();
        mController->GetTagsList().Reload();
        mBuilderManager = &mShortcutManager;
    }
    void TearDown() override
    {
        // The builder was given a raw pointer to the root, so it goes first. Both must go here and
        // not in the destructors: members of this class, such as mShortcutManager, are destroyed
        // before those of the base, and the widgets would outlive their manager.
        mBuilder.reset();
        PresetWidgetTest::mRoot.reset();
    }

    // The GUI on the desktop, as in a host window: keys reach only what is shown.
    bool BuildShown(bool inWithBrowser)
    {
        // Assigning a new root deletes the old one, so a builder from an earlier call has to be
        // gone by then.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(600, 400);
        // Being on the desktop gives the root a native window. Without one, JUCE reports
        // isShowing() as false for everything inside it, and no component could take the keyboard
        // focus.
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so
        // BuildUI reads a complete file.
        std::ofstream(path) << ShortcutGui(inWithBrowser);
        mBuilder = std::make_unique<PresetTestBuilder>(mRoot.get(), mModel, &mShortcutManager);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // What the key told the user (empty when it acted).
    std::string Press(const juce::KeyPress& inKey)
    {
        const BrowserShortcut shortcut = BrowserShortcutOfKey(inKey);
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in one that
        // returns a value. The explicit return below therefore keeps an unknown key from being
        // run.
        EXPECT_NE(shortcut.mKind, BrowserShortcut::kNone) << inKey.getTextDescription();
        if (shortcut.mKind == BrowserShortcut::kNone)
            return {};
        const std::string told = RunBrowserShortcut(shortcut, *mBuilder, *mController);
        // Work that the shortcut posted to the message loop is done before returning, so callers
        // can check the outcome at once.
        testsupport::PumpPosted();
        return told;
    }
    // As typed on the keyboard: to whatever has the keyboard focus.
    static void Type(const std::string& inText)
    {
        for (char c : inText)
        {
            // The focus is looked up again for each character, so a shortcut that left it in the
            // wrong place shows up as text missing from the search field.
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            // A fatal failure here ends only Type, not the test that called it.
            ASSERT_NE(focused, nullptr) << "no focus for " << c;
            // The third argument is the text character, which is what a JUCE text editor inserts;
            // the key code alone would add nothing.
            focused->keyPressed(juce::KeyPress(c, 0, c));
        }
        // The field reports each change from the message loop.
        testsupport::PumpPosted();
    }

    TestPresetManager mShortcutManager;
    // Borrowed from mShortcutManager and set in SetUp.
    ShortcutController* mController = nullptr;
};

const juce::ModifierKeys kCtrl(juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys kCtrlAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys kCtrlShiftAlt(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier |
                                       juce::ModifierKeys::shiftModifier);

TEST(BrowserShortcutKeys, EachKeyIsItsShortcutAndNoOther)
{
    // The expected mTag is 0 for all kinds but kTag, and mSaveAs is true for Shift with S alone.
    struct Case
    {
        juce::KeyPress mKey;
        BrowserShortcut::Kind mKind;
        int mTag;
        bool mSaveAs;
    };
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // Letter case and the text character make no difference, but the modifiers do: Shift or Alt
    // added to Ctrl+F gives no shortcut, while Shift added to Ctrl+Alt is accepted for L and the
    // number pad and turns S into "save as". Tags count from 1, so 0 is no shortcut.
    for (const Case& c : {
             Case{juce::KeyPress('f', kCtrl, 'f'), BrowserShortcut::kSearch, 0, false},
             Case{juce::KeyPress('F', kCtrl, 0), BrowserShortcut::kSearch, 0, false},
             Case{juce::KeyPress('f', ctrlShift, 0), BrowserShortcut::kNone, 0, false},
             Case{juce::KeyPress('f', kCtrlAlt, 0), BrowserShortcut::kNone, 0, false},
             Case{juce::KeyPress('l', kCtrlAlt, 0), BrowserShortcut::kLiked, 0, false},
             Case{juce::KeyPress('L', kCtrlShiftAlt, 0), BrowserShortcut::kLiked, 0, false},
             Case{juce::KeyPress('l', alt, 0), BrowserShortcut::kNone, 0, false},
             Case{juce::KeyPress('1', kCtrlAlt, 0), BrowserShortcut::kTag, 1, false},
             Case{juce::KeyPress('9', kCtrlAlt, 0), BrowserShortcut::kTag, 9, false},
             Case{juce::KeyPress('0', kCtrlAlt, 0), BrowserShortcut::kNone, 0, false},
             Case{juce::KeyPress(juce::KeyPress::numberPad1, kCtrlAlt, 0), BrowserShortcut::kTag, 1, false},
             Case{juce::KeyPress(juce::KeyPress::numberPad9, kCtrlShiftAlt, 0), BrowserShortcut::kTag, 9, false},
             Case{juce::KeyPress('3', kCtrl, 0), BrowserShortcut::kNone, 0, false},
             Case{juce::KeyPress('s', kCtrlAlt, 0), BrowserShortcut::kSave, 0, false},
             Case{juce::KeyPress('S', kCtrlShiftAlt, 0), BrowserShortcut::kSave, 0, true},
             Case{juce::KeyPress('s', kCtrl, 0), BrowserShortcut::kNone, 0, false},
         })
    {
        const BrowserShortcut shortcut = BrowserShortcutOfKey(c.mKey);
        EXPECT_EQ(shortcut.mKind, c.mKind) << c.mKey.getTextDescription();
        EXPECT_EQ(shortcut.mTag, c.mTag) << c.mKey.getTextDescription();
        EXPECT_EQ(shortcut.mSaveAs, c.mSaveAs) << c.mKey.getTextDescription();
    }
}

TEST_F(BrowserShortcutsTest, CtrlFShowsThePageWithTheSearchFieldTakingTheKeys)
{
    ASSERT_TRUE(BuildShown(true)) << Error();
    auto& page = Get<SmartComponent>("Library Page");
    auto& search = Get<SmartSearchBarPresetBrowser>("searchbar");
    // The false keeps the editor from sending a change notification, so this text is only a
    // starting state and starts no search.
    search.GetEditor().setText("Old", false);
    // Both pages are checked beforehand, so that the later checks prove the key made the switch.
    ASSERT_FALSE(page.isVisible());
    ASSERT_TRUE(Get<SmartComponent>("Home Page").isVisible());

    Press(juce::KeyPress('f', kCtrl, 'f'));
    EXPECT_TRUE(page.isShowing());
    EXPECT_FALSE(Get<SmartComponent>("Home Page").isVisible());
    EXPECT_TRUE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Toolbar_Preset_Lib").GetToggleState());
    // The false asks whether the editor itself has the focus, not one of its children; Type
    // depends on this.
    EXPECT_TRUE(search.GetEditor().hasKeyboardFocus(false));
    // The old text is selected: what is typed replaces it.
    Type("Pad");
    EXPECT_EQ(search.GetEditor().getText().toStdString(), "Pad");

    // Again on the open page: the page stays open (no second click closes it).
    Press(juce::KeyPress('f', kCtrl, 'f'));
    EXPECT_TRUE(page.isShowing());
    EXPECT_TRUE(search.GetEditor().hasKeyboardFocus(false));
    // The second press selects the whole text again: three characters, "Pad". That is why "Glass"
    // replaces it and is not appended.
    EXPECT_EQ(search.GetEditor().getHighlightedRegion().getLength(), 3);
    Type("Glass");
    EXPECT_EQ(search.GetEditor().getText().toStdString(), "Glass");
}

TEST_F(BrowserShortcutsTest, CtrlAltLAndDigitsChooseLikedAndTagN)
{
    ASSERT_TRUE(BuildShown(true)) << Error();
    auto& tags = Get<TagsListComponent>("Tags List");
    // Fatal, because mTags[2] is read below.
    ASSERT_GE(tags.GetModel().mTags.size(), 3u);

    // An empty answer means the shortcut acted. Key 3 is the third tag, which is index 2 in mTags.
    EXPECT_EQ(Press(juce::KeyPress('3', kCtrlAlt, 0)), "");
    EXPECT_TRUE(Get<SmartComponent>("Library Page").isShowing());
    EXPECT_EQ(mController->GetListMode(), 2);
    EXPECT_EQ(tags.GetModel().mSelectedTag, tags.GetModel().mTags[2].name);

    // The arrows marked row 2: the liked presets leave no row marked, and the
    // next arrow starts again from the top.
    ASSERT_TRUE(tags.FocusItem(1));
    // Down moves the focus from row 1 to row 2, so there is a marked row for the liked shortcut to
    // clear.
    ASSERT_TRUE(tags.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    ASSERT_EQ(tags.GetFocusedIndex(), 2);
    // Set by hand so that the check for an empty value below proves a reset.
    tags.mNavigationIndex = 2;
    Press(juce::KeyPress('l', kCtrlAlt, 0));
    EXPECT_EQ(mController->GetListMode(), 1);
    // kLiked stands in the place of a tag name and matches no row, so no row may look active.
    EXPECT_EQ(tags.GetModel().mSelectedTag, TagsListModel::kLiked);
    EXPECT_EQ(tags.GetFocusedIndex(), -1);
    EXPECT_TRUE(tags.GetFocusSet().empty());
    EXPECT_FALSE(tags.mNavigationIndex.has_value());
    for (int i = 0; i < tags.GetItemCount(); ++i)
        EXPECT_FALSE(tags.IsItemActive(i)) << "row " << i;
    // With the focused index at -1, one step down lands on row 0.
    EXPECT_TRUE(tags.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(tags.GetFocusedIndex(), 0);

    // A tag the list does not have leaves the list and its selection as they
    // are (no tag scope without a tag) and says why: a hidden tag, or none.
    const int mode = mController->GetListMode();
    // This total decides which of the two messages is expected; the number of rows shown can be
    // smaller, as tags can be hidden.
    const std::size_t all = mController->GetUsableModel()->GetTags(false).size();
    const int shown = tags.GetItemCount();
    // With fewer than nine rows, both shown + 1 and 9 lie past the end of the list, and both can
    // still be typed as a single digit.
    ASSERT_LT(shown, 9);
    for (const int number : {shown + 1, 9})
    {
        SCOPED_TRACE(number);
        // The number pad codes are consecutive, so 9 gives numberPad1 + 8, which is numberPad9.
        const std::string told = Press(juce::KeyPress(juce::KeyPress::numberPad1 + number - 1, kCtrlAlt, 0));
        EXPECT_EQ(mController->GetListMode(), mode);
        EXPECT_EQ(tags.GetModel().mSelectedTag, TagsListModel::kLiked);
        // With 5 rows shown of 7 tags, 6 exists but is hidden and gets the "in the tag list"
        // message, while 9 is beyond the library and gets the "the library has 7 tags" message.
        const std::string expected =
            std::size_t(number) > all
                ? "No tag " + std::to_string(number) + ": the library has " + std::to_string(all) + " tags."
                : "No tag " + std::to_string(number) + " in the tag list (" + std::to_string(shown) +
                      " shown; Edit shows the hidden tags).";
        EXPECT_EQ(told, expected);
    }
}

// The build keeps the browser's toolbar parts it finds with their classes:
// the search bar, the tags list and the two buttons.
TEST_F(BrowserShortcutsTest, TheBuildCachesTheBrowsersToolbarParts)
{
    ASSERT_TRUE(BuildShown(true)) << Error();
    // The addresses are compared, so the cache must hold the very component of the built GUI. A
    // title this GUI lacks gives a null pointer.
    for (const char* title : {"searchbar", "Tags List", "All Sounds Button", "Toolbar_Preset_Lib"})
        EXPECT_EQ(mBuilder->GetCachedToolbarComponent(title), &Get<SmartComponent>(title)) << title;
    EXPECT_EQ(mBuilder->GetCachedToolbarComponent("ToolbarPreset"), nullptr);
}

TEST_F(BrowserShortcutsTest, AGuiWithoutTheBrowserTakesTheKeysAndSaysSoOnce)
{
    ASSERT_TRUE(BuildShown(false)) << Error();
    // The second round repeats all five keys, which shows whether a message is logged once or at
    // each press.
    for (int round = 0; round < 2; ++round)
        for (const juce::KeyPress& key :
             {juce::KeyPress('f', kCtrl, 'f'), juce::KeyPress('l', kCtrlAlt, 0), juce::KeyPress('2', kCtrlAlt, 0),
              juce::KeyPress('s', kCtrlAlt, 0), juce::KeyPress('s', kCtrlShiftAlt, 0)})
            Press(key);
    // The library button is there: the page opens, even with nothing on it.
    EXPECT_TRUE(Get<SmartComponent>("Library Page").isShowing());
    const std::vector<std::string> lines = mLog.Take();
    // Counts the log lines that contain the text; a line with it twice still counts once.
    const auto count = [&lines](const std::string& inText) {
        return std::count_if(lines.begin(), lines.end(),
                             [&inText](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    };
    // At most one line for each missing component, however many of the ten presses looked for it.
    for (const char* name : {"All Sounds Button", "searchbar", "Tags List"})
        EXPECT_LE(count(std::string("the GUI has no component \"") + name + "\""), 1) << name;
    // This message is not held back after the first time: two save keys in two rounds give four
    // lines.
    EXPECT_EQ(count("no preset toolbar to save from"), 4);
}

} // namespace
} // namespace presetwidgets
