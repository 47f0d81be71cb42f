// The preset browser's search bar, key by key, on a page shown on the desktop
// so that the keyboard focus is real: every key goes the way a window's keys
// go (the focused component's key listeners, then the component, then its
// parents). The arrows lead from the text onto the active-filter chips, Tab
// leaves the editor for the bar, Backspace and Delete on the bar are the
// "DeleteKeyPressed" signal, Return on the bar edits the whole text, Escape
// closes the proposals and selects the text; the proposals close when the
// focus leaves for the result list; the accessible texts name the filters.
#include "PresetWidgetsSupport.h"

#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"

#include <algorithm>
#include <functional>

namespace presetwidgets
{
namespace
{

// The user's screen-reader switch, on for the tests that read announcements.
class AccessiblePresetManager : public TestPresetManager
{
public:
    bool IsAccessibilityMode() override { return mAccessible; }
    bool mAccessible = true;
};

std::string SearchGui()
{
    const std::string look = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                             R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                             R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                             R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";
    std::string xml = "<rootnode><components x=\"0\" y=\"0\">";
    xml += R"(<presetbrowser title="Browser" x="0" y="0" w="600" h="400">)";
    xml += R"(<presetbrowserresultlistheader title="PRL Header" x="0" y="0" w="400" h="30" )" + look + ">";
    for (const char* button : {"PRL Header Favorites Button", "PRL Header Featured Button"})
        xml += std::string("<button title=\"") + button + R"(" x="0" y="0" w="20" h="20"/>)";
    xml += "</presetbrowserresultlistheader>";
    xml += R"(<presetbrowserresultlist title="PRL Body" x="0" y="30" w="400" h="200" )" + look + "/>";
    xml += R"(<smartsearchbarpresetbrowser title="searchbar" x="0" y="240" w="300" h="24" refresh-delay="1"/>)";
    xml += R"(<activefilterscomponent title="Active Filters" x="0" y="270" w="400" item-h="30" )"
           R"(text-color="FFFFFFFF" item-bg-color="FF603020" item-active-color="FF603020"/>)";
    for (const char* list : {"List Types Filter", "List Packs Filter"})
        xml += std::string("<smartfilledcomponent title=\"") + list +
               R"(" x="0" y="310" w="400" item-h="30" text-color="FFFFFFFF"/>)";
    xml += "</presetbrowser>";
    // The types list of the home page: the chips follow its selection.
    xml += R"(<smartfilledcomponent title="Home Types Filter" x="400" y="0" w="200" item-h="30" )"
           R"(text-color="FFFFFFFF"/>)";
    xml += R"(<search-result-dialog title="SearchResultDialog" x="0" y="0" w="600" h="300">)";
    for (const char* zone : {"Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist"})
        xml += std::string("<smartcomponent title=\"") + zone + R"( Filter Zone" x="0" y="0" w="600" h="45">)" +
               "<smartcomponent title=\"" + zone + R"( Filter Result" x="0" y="0" w="600" h="45"/>)" +
               "</smartcomponent>";
    xml += "</search-result-dialog>";
    xml += SharedPopupsXml();
    xml += "</components></rootnode>";
    return xml;
}

class SearchBarKeysTest : public PresetWidgetTest
{
public:
    void SetUp() override
    {
        TearDown();
        // A manager of its own: the filters' selection is kept in its preferences.
        mPageManager = std::make_unique<AccessiblePresetManager>();
        // The six fixture presets: types Lead, Pad, Bass and Keys.
        ASSERT_NO_FATAL_FAILURE(
            MakeDatabaseOfPresets(mFolder / "db.db3", fs::path(KYV_FIXTURES_DIR) / "presetdb" / "KYV V"));
        auto controller = std::make_unique<PresetBrowserController>((mFolder / "db.db3").string(), nullptr,
                                                                    std::vector<std::string>{"KYV V"});
        mController = controller.get();
        mPageManager->SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->UpdateSmartFilledControllers(false, true);
        mController->AttachPresetManager(mPageManager.get());

        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(600, 400);
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << SearchGui();
        mBuilder = std::make_unique<PresetTestBuilder>(mRoot.get(), mModel, mPageManager.get());
        {
            // The chips row finds the browser's filters through the build.
            const ScopedFilterOwner owner(mBuilder->GetShared(), mController);
            ASSERT_TRUE(mBuilder->BuildUI(path.string(), {}, {}, true, nullptr)) << Error();
        }
        mController->UpdateSmartFilledControllers(false, true);
        mBar = &Get<SmartSearchBarPresetBrowser>("searchbar");
        mChips = &Get<ActiveFiltersComponent>("Active Filters");
        ASSERT_NE(mBar->GetDialog(), nullptr);
        mDeletes = 0;
        RegistryEntry entry;
        ASSERT_TRUE(mBar->GetSignal("DeleteKeyPressed", entry));
        mDeleteConnection = boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([this] { ++mDeletes; });
    }
    void TearDown() override
    {
        mDeleteConnection.disconnect();
        mBuilder.reset();
        mRoot.reset();
    }
    // The types toggled in the types filter, whose selection the chips show;
    // the number of chips then.
    std::size_t ToggleTypes(const std::vector<std::string>& inTypes)
    {
        SmartFilledController* types = mController->GetFilterController(SearchFilters::FilterTypes);
        if (types == nullptr)
            return 0;
        for (const std::string& type : inTypes)
            types->ToggleSelectedName(type, true, true);
        Settle();
        return mChips->GetVisibleNames().size();
    }
    // The posted work run and the bar's search and Return delays over (their
    // timers fired), with what those posted in turn.
    void Settle()
    {
        PumpPosted();
        EXPECT_TRUE(PumpUntil([this] {
            return !mBar->isTimerRunning(SmartSearchBar::kSearchTimer) &&
                   !mBar->isTimerRunning(SmartSearchBar::kReturnTimer);
        })) << "the search bar's delays did not end";
        PumpPosted();
    }
    // The editor focused with the text and the caret where given.
    void EditText(const std::string& inText, int inCaret)
    {
        mBar->SetText(inText);
        mBar->GetEditor().setText(juce::String::fromUTF8(inText.c_str()), false);
        mBar->GrabEditorFocus();
        mBar->GetEditor().setCaretPosition(inCaret);
        ASSERT_TRUE(mBar->GetEditor().hasKeyboardFocus(false));
    }
    void FocusBar()
    {
        mBar->grabKeyboardFocus();
        ASSERT_TRUE(mBar->hasKeyboardFocus(false));
    }
    // A key as the window delivers it to whatever has the focus.
    bool Key(int inCode)
    {
        juce::ComponentPeer* peer = mRoot->getPeer();
        const bool handled = peer != nullptr && peer->handleKeyPress(juce::KeyPress(inCode));
        Settle();
        return handled;
    }
    // Where the keyboard focus is, in the words of the table below.
    std::string Focus() const
    {
        if (mBar->GetEditor().hasKeyboardFocus(false))
            return "editor";
        if (mBar->hasKeyboardFocus(false))
            return "bar";
        const std::size_t shown = mChips->GetVisibleNames().size();
        for (std::size_t i = 0; i < shown; ++i)
            if (mChips->GetElement(i).hasKeyboardFocus(true))
                return "chip " + mChips->GetElement(i).GetText();
        for (const SearchResultComponent* result : mBar->GetDialog()->GetResults())
            if (result->hasKeyboardFocus(true))
                return "proposal " + result->GetProposal().mName;
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? "other " + focused->getName().toStdString() : "none";
    }
    // The text typed: the proposals open once the typing pauses.
    void ShowProposals(const std::string& inText)
    {
        EditText(inText, static_cast<int>(inText.size()));
        Settle();
        mBar->RefreshSearch();
        ASSERT_TRUE(mBar->GetDialog()->IsShown());
    }

    std::unique_ptr<AccessiblePresetManager> mPageManager;
    PresetBrowserController* mController = nullptr;
    SmartSearchBarPresetBrowser* mBar = nullptr;
    ActiveFiltersComponent* mChips = nullptr;
    int mDeletes = 0;
    boost::signals2::connection mDeleteConnection;
};

} // namespace

TEST_F(SearchBarKeysTest, EachKeyDoesItsOwnThing)
{
    struct Case
    {
        const char* label;
        std::function<void(SearchBarKeysTest&)> arrange;
        int key;
        bool handled;
        std::string focus;
        int deletes;
        std::string announcement;
    };
    using T = SearchBarKeysTest;
    const auto chips = [](T& t) { ASSERT_EQ(t.ToggleTypes({"Lead", "Pad"}), 2u); };
    const std::vector<Case> cases = {
        {"Left at the caret's start goes to the last chip",
         [&](T& t) {
             chips(t);
             t.EditText("ab", 0);
         },
         juce::KeyPress::leftKey, true, "chip Pad", 0, ""},
        {"Right at the text's end goes to the first chip",
         [&](T& t) {
             chips(t);
             t.EditText("ab", 2);
         },
         juce::KeyPress::rightKey, true, "chip Lead", 0, ""},
        {"Left inside the text moves the caret",
         [&](T& t) {
             chips(t);
             t.EditText("ab", 1);
         },
         juce::KeyPress::leftKey, true, "editor", 0, ""},
        {"Left without chips says so", [](T& t) { t.EditText("ab", 0); }, juce::KeyPress::leftKey, true, "editor", 0,
         "No active filter"},
        {"Tab leaves the editor for the bar", [](T& t) { t.EditText("ab", 1); }, juce::KeyPress::tabKey, true, "bar", 0,
         ""},
        {"Backspace on the bar is the delete signal", [](T& t) { t.FocusBar(); }, juce::KeyPress::backspaceKey, true,
         "bar", 1, ""},
        {"Delete on the bar is the delete signal", [](T& t) { t.FocusBar(); }, juce::KeyPress::deleteKey, true, "bar",
         1, ""},
        {"Backspace in the editor deletes a character", [](T& t) { t.EditText("ab", 2); }, juce::KeyPress::backspaceKey,
         true, "editor", 0, ""},
        {"Return on the bar edits the whole text",
         [](T& t) {
             t.mBar->SetText("pad");
             t.mBar->GetEditor().setText("pad", false);
             t.FocusBar();
         },
         juce::KeyPress::returnKey, true, "editor", 0, ""},
        {"Right on the bar goes to the first chip",
         [&](T& t) {
             chips(t);
             t.FocusBar();
         },
         juce::KeyPress::rightKey, true, "chip Lead", 0, ""},
        {"Left on the bar goes to the last chip",
         [&](T& t) {
             chips(t);
             t.FocusBar();
         },
         juce::KeyPress::leftKey, true, "chip Pad", 0, ""},
        {"Left on the bar without chips says so", [](T& t) { t.FocusBar(); }, juce::KeyPress::leftKey, true, "bar", 0,
         "No active filter"},
        {"Down without proposals says so", [](T& t) { t.EditText("zzz", 3); }, juce::KeyPress::downKey, true, "editor",
         0, "No filter found"},
        {"Down with proposals goes to the first one", [](T& t) { t.ShowProposals("lead"); }, juce::KeyPress::downKey,
         true, "proposal Lead", 0, ""},
        {"Up does nothing", [](T& t) { t.EditText("ab", 1); }, juce::KeyPress::upKey, true, "editor", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SetUp();
        if (HasFatalFailure())
            return;
        c.arrange(*this);
        EXPECT_EQ(Key(c.key), c.handled);
        EXPECT_EQ(Focus(), c.focus);
        EXPECT_EQ(mDeletes, c.deletes);
        EXPECT_EQ(mBar->GetLastAnnouncement(), c.announcement);
        TearDown();
    }
}

// Walking the chips is the browser view's filter browsing: a chip taking the
// focus starts it, and the keys that leave the chips for the search field end
// it first, each change told once through "FilterBrowsing"; a key that moves
// between chips leaves it on.
TEST_F(SearchBarKeysTest, LeavingTheChipsEndsFilterBrowsingOnce)
{
    struct Case
    {
        const char* label;
        int toChips; // the key on the bar that brings the focus onto a chip
        int key;
        std::string focus;
        std::vector<int> told;
    };
    const std::vector<Case> cases = {
        {"Right on the last chip", juce::KeyPress::leftKey, juce::KeyPress::rightKey, "editor", {1, 0}},
        {"Left on the first chip", juce::KeyPress::rightKey, juce::KeyPress::leftKey, "editor", {1, 0}},
        {"Tab on a chip", juce::KeyPress::rightKey, juce::KeyPress::tabKey, "editor", {1, 0}},
        {"Right on the first chip goes on to the next",
         juce::KeyPress::rightKey,
         juce::KeyPress::rightKey,
         "chip Pad",
         {1}},
        {"Left on the last chip goes back to the one before",
         juce::KeyPress::leftKey,
         juce::KeyPress::leftKey,
         "chip Lead",
         {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        SetUp();
        if (HasFatalFailure())
            return;
        auto& browser = Get<PresetBrowser>("Browser");
        std::vector<int> told;
        RegistryEntry entry;
        ASSERT_TRUE(browser.GetSignal("FilterBrowsing", entry));
        boost::signals2::scoped_connection connection =
            boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inOn) { told.push_back(inOn); });
        ASSERT_EQ(ToggleTypes({"Lead", "Pad"}), 2u);
        FocusBar();
        EXPECT_FALSE(browser.IsFilterBrowsing()) << "the search field is not filter browsing";
        ASSERT_TRUE(Key(c.toChips));
        ASSERT_EQ(Focus().rfind("chip ", 0), 0u) << Focus();
        EXPECT_TRUE(browser.IsFilterBrowsing());
        EXPECT_TRUE(Key(c.key));
        EXPECT_EQ(Focus(), c.focus);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(browser.IsFilterBrowsing(), c.told.back() == 1);
        connection.disconnect();
        TearDown();
    }
}

TEST_F(SearchBarKeysTest, TheKeysChangeTheTextAsTheyShould)
{
    // Backspace in the editor is the editor's.
    EditText("ab", 2);
    Key(juce::KeyPress::backspaceKey);
    EXPECT_EQ(mBar->GetEditor().getText(), "a");
    // Return on the bar: the whole text selected in the editor. The field
    // shows what it holds (a loss of focus commits what the editor shows).
    mBar->SetText("pad");
    mBar->GetEditor().setText("pad", false);
    FocusBar();
    Key(juce::KeyPress::returnKey);
    EXPECT_EQ(mBar->GetEditor().getHighlightedRegion(), juce::Range<int>(0, 3));
    // Escape with proposals: closed, the text selected, the focus kept.
    ShowProposals("lead");
    Key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(mBar->GetDialog()->IsShown());
    EXPECT_EQ(Focus(), "editor");
    EXPECT_EQ(mBar->GetEditor().getHighlightedRegion(), juce::Range<int>(0, 4));
    EXPECT_EQ(mBar->GetEditor().getText(), "lead");
}

TEST_F(SearchBarKeysTest, TheProposalsCloseWhenTheFocusLeaves)
{
    ShowProposals("lead");
    Get<SmartComponent>("PRL Body").setWantsKeyboardFocus(true);
    Get<SmartComponent>("PRL Body").grabKeyboardFocus();
    Settle();
    EXPECT_FALSE(mBar->GetDialog()->IsShown()) << "focus is on " << Focus();
    // From a proposal to the result list: closed too, and nothing selected.
    ShowProposals("lead");
    Key(juce::KeyPress::downKey);
    ASSERT_EQ(Focus(), "proposal Lead");
    Get<SmartComponent>("PRL Body").grabKeyboardFocus();
    Settle();
    EXPECT_FALSE(mBar->GetDialog()->IsShown());
    EXPECT_EQ(mBar->GetDialog()->GetSelectedIndex(), -1);
    // Into the proposals the dialog stays.
    ShowProposals("lead");
    Key(juce::KeyPress::downKey);
    EXPECT_TRUE(mBar->GetDialog()->IsShown());
    // Edit mode entered again (a click back into the bar) starts afresh;
    // leaving it keeps what is shown.
    ShowProposals("lead");
    mBar->SetEditing(false);
    EXPECT_TRUE(mBar->GetDialog()->IsShown());
    mBar->SetEditing(true);
    EXPECT_FALSE(mBar->GetDialog()->IsShown());
    EXPECT_TRUE(mBar->IsEditing());
}

TEST_F(SearchBarKeysTest, AClickShowsTheProposalsAgainAndALayoutOrACloseHidesThem)
{
    const auto click = [this] {
        const juce::Point<float> at(5.0f, 5.0f);
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                     juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, mBar, mBar,
                                     juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        mBar->mouseDown(event);
    };
    SearchResultDialog& dialog = *mBar->GetDialog();
    ShowProposals("lead");
    dialog.Hide();
    click();
    EXPECT_TRUE(dialog.IsShown()) << "a click into the bar searches its text again";
    dialog.LayoutChildren();
    EXPECT_FALSE(dialog.IsShown()) << "a new layout puts the proposals away";
    ShowProposals("lead");
    dialog.CloseComponent();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(dialog.isVisible());
    // An empty bar has nothing to propose.
    EditText("", 0);
    click();
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(SearchBarKeysTest, AScreenReadersPressOnAProposalAppliesItAsAClickDoes)
{
    ShowProposals("lead");
    SearchResultComponent& proposal = *mBar->GetDialog()->GetResults().front();
    const SearchProposal chosen = proposal.GetProposal();
    ASSERT_EQ(chosen.mCode, static_cast<int>(SearchFilterType::Type)) << chosen.mName;
    {
        const auto handler = proposal.createAccessibilityHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
        EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    }
    EXPECT_FALSE(mBar->GetDialog()->IsShown());
    EXPECT_EQ(mBar->GetEditor().getText(), "");
    const auto types = mController->GetFilterByName("Types")->GetSelectedNames();
    EXPECT_NE(std::find(types.begin(), types.end(), chosen.mName), types.end()) << chosen.mName;
}

TEST_F(SearchBarKeysTest, TheAccessibleTextsNameTheActiveFilters)
{
    FocusBar();
    EXPECT_EQ(mBar->getTitle().toStdString(), "Preset Searchbar : Currently  no active filters.");
    EXPECT_EQ(mBar->GetEditor().getTitle().toStdString(),
              "Search editor, Currently  no active filters. Type in to search presets then press Enter to apply "
              "filter, use arrow keys to select filters or tab to exit the editor. ");
    ASSERT_EQ(ToggleTypes({"Pad", "Lead"}), 2u);
    EditText("dark", 4);
    mBar->SetText("dark");
    FocusBar();
    EXPECT_EQ(mBar->getTitle().toStdString(), "Preset Searchbar : Currently 2 Active filters : Lead, Pad, ");
    EXPECT_EQ(mBar->GetEditor().getTitle().toStdString(),
              "Search editor, Currently 2 Active filters : Lead, Pad,  Press Enter to filter by current name : dark, "
              "type in to change it, use arrow keys to select filters or tab to exit the editor. ");
    // Without a screen reader nothing is announced.
    mPageManager->mAccessible = false;
    ASSERT_EQ(ToggleTypes({"Pad", "Lead"}), 0u);
    FocusBar();
    Key(juce::KeyPress::leftKey);
    EXPECT_EQ(mBar->GetLastAnnouncement(), "");
}

} // namespace presetwidgets
