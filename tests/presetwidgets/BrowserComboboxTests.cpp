// The combo boxes of the preset dialogs on a page shown on the desktop, so
// that the keyboard focus is real: focus selects the old name (typing
// replaces it), the focus leaving ends the edit, and enabling again puts the
// text back into edit mode and gives the button its room. Over a real
// database: in sound-design mode the banks menu lists the banks that hold
// presets, not every bank the database knows.
#include "PresetWidgetsSupport.h"

#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "tests/support/MessageLoopWaits.h"
#include "widgets/TextBox.h"

namespace presetwidgets
{
namespace
{

// The sound-design answer is a plain flag here, so a test can flip it between two fills of the
// same combobox without building the page again.
class DesignPresetManager : public TestPresetManager
{
public:
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// One combobox row with its two children, whose titles are the row's title plus " text" and "
// button". The children split the 300 pixels without a gap: a 22 wide button leaves 278 for the
// text, a 40 wide one leaves 260.
std::string Combo(const std::string& inTitle, const char* inType, int inY, const std::string& inExtra = "",
                  int inButtonWidth = 22)
{
    const int textWidth = 300 - inButtonWidth;
    return "<browsercombobox title=\"" + inTitle + "\" x=\"0\" y=\"" + std::to_string(inY) +
           "\" w=\"300\" h=\"22\" item-type=\"" + inType + "\" " + inExtra + "><textbox title=\"" + inTitle +
           " text\" editable=\"1\" ellipsize=\"1\" x=\"0\" y=\"0\" w=\"" + std::to_string(textWidth) +
           "\" h=\"22\" text-color=\"FFFFFFFF\"/><button title=\"" + inTitle + " button\" x=\"" +
           std::to_string(textWidth) + "\" y=\"0\" w=\"" + std::to_string(inButtonWidth) +
           "\" h=\"22\"/></browsercombobox>";
}

// The rows are 22 high and start 30 apart, so none covers another. The last text box belongs to no
// combobox: the tests move the focus there to take it away from one.
std::string ComboGui()
{
    std::string xml = "<rootnode><components x=\"0\" y=\"0\">";
    xml += Combo("Pack Selector", "Packs", 0);
    xml += Combo("Type Selector", "Types", 30);
    // This button is 40 wide where the row is only 22 high, so a width reset to the row's height
    // would show up in the test.
    xml += Combo("Fixed Selector", "Packs", 60, R"(fixed-button-w="1")", 40);
    xml += R"(<textbox title="Elsewhere" editable="1" x="0" y="100" w="300" h="22" text-color="FFFFFFFF"/>)";
    xml += SharedPopupsXml();
    xml += "</components></rootnode>";
    return xml;
}

class BrowserComboboxTest : public PresetWidgetTest
{
public:
    void SetUp() override
    {
        // Releases a builder and a root that are already held before new ones are made; with none
        // held, the resets do nothing.
        TearDown();
        mPageManager = std::make_unique<DesignPresetManager>();
        // A fatal assertion inside a helper only returns from that helper. This wrapper ends the
        // setup too, so no test runs on a half-made database.
        ASSERT_NO_FATAL_FAILURE(
            MakeDatabaseOfPresets(mFolder / "db.db3", fs::path(KYV_FIXTURES_DIR) / "presetdb" / "KYV V"));
        {
            // A user bank left without presets.
            PresetBrowserModel model((mFolder / "db.db3").string(), {"KYV V"});
            // An id of 0 counts as failure. The enclosing block ends the model's life before the
            // controller below is given the same database file.
            ASSERT_NE(model.GetOrAddPack("Emptied", false), 0);
        }
        auto controller = std::make_unique<PresetBrowserController>((mFolder / "db.db3").string(), nullptr,
                                                                    std::vector<std::string>{"KYV V"});
        // The page manager takes over the controller on the next line, so the fixture keeps only a
        // plain pointer, good for as long as the manager holds the controller.
        mController = controller.get();
        mPageManager->SetPresetBrowserController(std::move(controller));
        mController->InitFilterControllers();
        mController->AttachPresetManager(mPageManager.get());

        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 200);
        // Being on the desktop gives the root a native peer. Type() sends its keys through that
        // peer, and the focus calls need a component that is really showing.
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before BuildUI reads it.
        std::ofstream(path) << ComboGui();
        mBuilder = std::make_unique<PresetTestBuilder>(mRoot.get(), mModel, mPageManager.get());
        ASSERT_TRUE(mBuilder->BuildUI(path.string(), {}, {}, true, nullptr)) << Error();
        // Borrowed pointers into the built page; they must not be used after TearDown.
        mPacks = &Get<BrowserCombobox>("Pack Selector");
        mTypes = &Get<BrowserCombobox>("Type Selector");
        mFixed = &Get<BrowserCombobox>("Fixed Selector");
        mElsewhere = &Get<TextBox>("Elsewhere");
        // The dialog's focus order makes them focusable.
        for (juce::Component* component : std::initializer_list<juce::Component*>{mPacks, mTypes, mFixed, mElsewhere})
            component->setWantsKeyboardFocus(true);
        Pump();
    }
    void TearDown() override
    {
        // The builder goes first because it was given the root's raw pointer. It was given the
        // page manager's too, and that manager is a member of this derived class, destroyed before
        // the base fixture's own members, so the builder must not be left for the base to destroy.
        mBuilder.reset();
        mRoot.reset();
    }
    static void Pump() { testsupport::PumpPosted(); }
    // Typed as the window delivers it to whatever has the focus.
    void Type(const std::string& inText)
    {
        juce::ComponentPeer* peer = mRoot->getPeer();
        ASSERT_NE(peer, nullptr);
        // One key press per character, each carrying its text character, so that the focused
        // editor inserts it. The plain cast is enough for ASCII text only.
        for (const char c : inText)
            peer->handleKeyPress(juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
        Pump();
    }
    // The range is half open: "Old Bank" selected whole is 0 to 8, and an empty range means that
    // nothing is selected.
    static juce::Range<int> Selection(BrowserCombobox& inCombo)
    {
        return inCombo.GetTextBox()->GetEditor().getHighlightedRegion();
    }

    std::unique_ptr<DesignPresetManager> mPageManager;
    PresetBrowserController* mController = nullptr;
    BrowserCombobox* mPacks = nullptr;
    BrowserCombobox* mTypes = nullptr;
    BrowserCombobox* mFixed = nullptr;
    TextBox* mElsewhere = nullptr;
};

} // namespace

TEST_F(BrowserComboboxTest, FocusSelectsTheOldNameAndLeavingItCommitsTheTypedOne)
{
    // The text goes to the text box alone: the combobox's own text and its
    // text signal stay as they were.
    int signalled = 0;
    DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(mPacks->GetSignal("TextChangedVoid", entry));
    // The cast throws if the signal has another type. The connection is declared after the counter
    // its lambda refers to, so it is cut before the counter goes out of scope.
    boost::signals2::scoped_connection connection =
        boost::any_cast<DeclarativeUI::SignalOf<void()>*>(entry.mValue)->connect([&] { ++signalled; });
    mPacks->SetText("Old Bank");
    EXPECT_EQ(mPacks->GetTextBoxText(), "Old Bank");
    EXPECT_EQ(mPacks->GetTextDrawable().GetText(), "");
    EXPECT_EQ(signalled, 0);
    mPacks->grabKeyboardFocus();
    Pump();
    TextBox& text = *mPacks->GetTextBox();
    ASSERT_TRUE(text.GetEditor().hasKeyboardFocus(false));
    EXPECT_EQ(Selection(*mPacks), juce::Range<int>(0, 8));
    // The exact match below proves the replacement: without the selection, the old name's letters
    // would still be there.
    Type("New");
    EXPECT_EQ(text.GetEditor().getText(), "New");

    mElsewhere->grabKeyboardFocus();
    Pump();
    EXPECT_FALSE(text.GetEditor().hasKeyboardFocus(false));
    EXPECT_FALSE(text.IsEditing());
    EXPECT_EQ(mPacks->GetTextBoxText(), "New");

    // Back again: the name typed last is selected whole.
    mPacks->grabKeyboardFocus();
    Pump();
    EXPECT_EQ(Selection(*mPacks), juce::Range<int>(0, 3));
}

TEST_F(BrowserComboboxTest, EnablingAgainEditsAndTheButtonTakesItsRoomBack)
{
    struct Case
    {
        const char* mName;
        BrowserCombobox* mCombo;
        const char* mText;
        bool mEditable;
        int mButtonWidth;
    };
    // 80 letters in 278 pixels leave less than 3.5 pixels each, so the name has to be shortened.
    // The string must outlive the cases, which hold only its character pointer.
    const std::string longName(80, 'W');
    for (const Case& c : {Case{"packs, short name", mPacks, "Mine", true, 22},
                          Case{"packs, long name", mPacks, longName.c_str(), true, 22},
                          Case{"types, long name", mTypes, longName.c_str(), false, 22},
                          Case{"fixed button, long name", mFixed, longName.c_str(), true, 40}})
    {
        SCOPED_TRACE(c.mName);
        BrowserCombobox& combo = *c.mCombo;
        TextBox& text = *combo.GetTextBox();
        combo.SetText(c.mText);
        // Measured after the text is set, since a long name may change how the row is divided. The
        // widths below are compared with this one, not with the 278 or 260 of the XML.
        const int width = text.getWidth();
        combo.setEnabled(false);
        EXPECT_FALSE(text.IsEditing());
        EXPECT_FALSE(combo.GetButton()->isVisible());
        // The hidden button's room goes to the text.
        EXPECT_EQ(text.getWidth(), width + combo.getHeight());
        EXPECT_EQ(combo.GetButton()->getWidth(), c.mButtonWidth);

        combo.setEnabled(true);
        EXPECT_TRUE(text.IsEditing());
        // Two separate states: the types row is in edit mode after enabling, like the others, yet
        // its text doesn't count as editable.
        EXPECT_EQ(combo.IsTextEditable(), c.mEditable);
        EXPECT_TRUE(combo.GetButton()->isVisible());
        EXPECT_EQ(text.getWidth(), width);
        EXPECT_EQ(combo.GetButton()->getWidth(), c.mButtonWidth);
        EXPECT_EQ(combo.IsNarrowed(), text.IsTextShortened());
        // Enabling takes no focus, and the name is intact.
        EXPECT_FALSE(text.GetEditor().hasKeyboardFocus(false));
        EXPECT_EQ(combo.GetTextBoxText(), c.mText);

        // Edit mode without the focus ends when the focus passes by.
        combo.grabKeyboardFocus();
        mElsewhere->grabKeyboardFocus();
        Pump();
        EXPECT_FALSE(text.IsEditing());
        EXPECT_EQ(combo.GetTextBoxText(), c.mText);
    }
    // Reads as "shortened implies narrowed": a name that fits passes either way, but one cut short
    // must have narrowed the combobox.
    EXPECT_TRUE(mPacks->IsNarrowed() || !mPacks->GetTextBox()->IsTextShortened());
}

// What the combobox's own listeners (a dialog) hear of keys and clicks.
struct HeardCombo : public DeclarativeUI::ISmartComponentListener
{
    HeardCombo() : ISmartComponentListener("Heard") {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        mHeard.push_back("click " + inComponent->getName().toStdString());
    }
    void OnReturnKey(DeclarativeUI::SmartComponent* inComponent) override
    {
        mHeard.push_back("return " + inComponent->getName().toStdString());
    }
    std::vector<std::string> mHeard;
};

TEST_F(BrowserComboboxTest, DownOpensTheMenuAsAButtonClickAndReturnIsPassedOn)
{
    MenuAnswers menus;
    HeardCombo heard;
    mPacks->AddListener(&heard);
    mPacks->FillItems();
    // A copy, so that the iterator into it stays valid when opening the menu fills the items
    // again.
    const std::vector<std::string> items = mPacks->GetItems();
    const auto chosen = std::find(items.begin(), items.end(), "Emptied");
    ASSERT_NE(chosen, items.end());
    // Menu answers count from 1, as 0 is a menu dismissed without a choice: the item at index 2 is
    // answered with 3.
    menus.mAnswer = static_cast<int>(chosen - items.begin()) + 1;
    struct Key
    {
        const char* mName;
        juce::Component* mTarget;
        juce::KeyPress mKey;
        int mMenusShown;
        std::vector<std::string> mHeard;
    };
    const juce::KeyPress down(juce::KeyPress::downKey);
    const juce::KeyPress ret(juce::KeyPress::returnKey);
    // Keys on the button or the text box are expected under the combobox's own name, so a listener
    // never has to know the children.
    const Key keys[] = {
        {"Down on the combobox", mPacks, down, 1, {"click Pack Selector"}},
        {"Down with Shift",
         mPacks,
         juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
         0,
         {}},
        {"Down on its button", mPacks->GetButton(), down, 1, {"click Pack Selector"}},
        {"Return on the combobox", mPacks, ret, 0, {"return Pack Selector"}},
        {"Return on its text box", mPacks->GetTextBox(), ret, 0, {"return Pack Selector"}},
    };
    for (const Key& key : keys)
    {
        SCOPED_TRACE(key.mName);
        // A fresh text for each key tells the outcomes apart: a menu that opened leaves the chosen
        // "Emptied", otherwise "Typed" stays.
        mPacks->SetText("Typed");
        menus.mShown = 0;
        heard.mHeard.clear();
        key.mTarget->keyPressed(key.mKey);
        EXPECT_EQ(menus.mShown, key.mMenusShown);
        EXPECT_EQ(heard.mHeard, key.mHeard);
        EXPECT_EQ(mPacks->GetTextBoxText(), key.mMenusShown > 0 ? "Emptied" : "Typed");
    }

    // Disabled, the hidden button takes no click: no menu.
    menus.mShown = 0;
    mPacks->setEnabled(false);
    mPacks->keyPressed(down);
    EXPECT_EQ(menus.mShown, 0);
    mPacks->setEnabled(true);
    // The listener is local to this test while the combobox lives on until TearDown, so it has to
    // be taken off here.
    mPacks->RemoveListener(&heard);
}

TEST_F(BrowserComboboxTest, SoundDesignBanksAreThoseHoldingPresets)
{
    mPacks->FillItems();
    // Copied, because the second fill below changes the combobox's list; the later list can be a
    // reference, as no fill follows it.
    const std::vector<std::string> user = mPacks->GetItems();
    mPageManager->mSoundDesign = true;
    mPacks->FillItems();
    const std::vector<std::string>& all = mPacks->GetItems();
    EXPECT_EQ(all, mController->GetPackNamesOfPresets(2, PresetBrowserController::kAnyMode, 25));
    // Two empty lists would also compare equal, so the check above counts only together with this
    // one.
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(std::find(all.begin(), all.end(), "Emptied"), all.end());
    EXPECT_NE(std::find(user.begin(), user.end(), "Emptied"), user.end());
}

TEST_F(BrowserComboboxTest, BuildErrorsNameWhatIsMissing)
{
    const std::string text = R"(<textbox title="C text" x="0" y="0" w="278" h="22"/>)";
    const std::string button = R"(<button title="C button" x="278" y="0" w="22" h="22"/>)";
    const auto combo = [](const std::string& inAttributes, const std::string& inChildren) {
        return R"(<browsercombobox title="C" x="0" y="0" w="300" h="22" )" + inAttributes + ">" + inChildren +
               "</browsercombobox>";
    };
    struct Case
    {
        const char* mName;
        std::string mXml;
        bool mController;
        std::string mError;
    };
    // Each case lacks a single thing and is otherwise complete, so the error can only come from
    // that. In the second one a button bears the text box's title: the right title on the wrong
    // type still counts as missing.
    const Case cases[] = {
        {"no item-type", combo("", text + button), true, "Attribute (item-type) required not defined"},
        {"text child of another type",
         combo(R"(item-type="Packs")", R"(<button title="C text" x="0" y="0" w="278" h="22"/>)" + button), true,
         "[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox"},
        {"no text box", combo(R"(item-type="Packs")", button), true,
         "[BrowserCombobox] Missing mandatory component <textbox> in BrowserCombobox"},
        {"no button", combo(R"(item-type="Types")", text), true,
         "[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox"},
        {"no browser controller", combo(R"(item-type="Packs")", text + button), false,
         "The preset Browser Controller hasn't been created yet"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mBuilderManager = test.mController ? mPageManager.get() : nullptr;
        EXPECT_FALSE(Build(test.mXml));
        // Only a part of the error is compared, so the builder may add text around the message.
        EXPECT_NE(Error().find(test.mError), std::string::npos) << Error();
    }
    // Leaves no pointer to this fixture's page manager behind in the base.
    mBuilderManager = nullptr;
}

} // namespace presetwidgets
