// Dialogs: button layout, modal results answered by a provider, validation
// of the Ok / Cancel dialog, non-modal tear-down and the XML entries.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "../DeclarativeUI/UiLogCapture.h"
#include "actions/Dialogs.h"
#include "graphics/AColour.h"
#include "tests/support/MessageLoopWaits.h"
#include "widgets/Button.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::OkCancelDialog;
using Vorlake::JuceVorlakeLib::VorlakeDialog;

// Answers the modal loop for the test's lifetime.
struct ScopedProvider
{
    // The provider is a static setting shared by the dialogs, and the destructor clears it instead
    // of restoring an earlier one. Where two of these live in the same scope, as in some tests
    // below, the later one replaces the earlier.
    explicit ScopedProvider(VorlakeDialog::ModalProvider inProvider)
    {
        VorlakeDialog::SetModalProvider(std::move(inProvider));
    }
    ~ScopedProvider() { VorlakeDialog::SetModalProvider(nullptr); }
};

// Calls the dialog's listener directly instead of triggering the button, so the dialog has handled
// the click on return. The button's own state is bypassed: a toggle does not flip, and a click on
// a disabled button still reaches the dialog.
void Click(VorlakeDialog& ioDialog, juce::Button& ioButton)
{
    ioDialog.buttonClicked(&ioButton);
}

// Sig must be the signal's exact signature, since boost::any_cast to a different pointer type
// throws. ASSERT_TRUE leaves this helper and not the calling test, which goes on with the failure
// recorded; it also requires the helper to return void.
template <class Sig, class F>
void Connect(SmartComponent& ioComponent, const std::string& inName, F inSlot)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioComponent.GetSignal(inName, entry)) << inName;
    boost::any_cast<SignalOf<Sig>*>(entry.mValue)->connect(inSlot);
}

// Needed wherever an effect is posted instead of done at once, such as a text change in a field or
// the tear-down of a non-modal window.
void RunMessages()
{
    testsupport::PumpPosted();
}

// A dialog inside a parent, as the builder leaves it.
struct Host
{
    // The order of the members matters, as they are destroyed in reverse: the dialog in mOwned
    // goes first, then the parent it sits in, and JUCE itself last.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SmartComponent mParent{"Parent"};
    Host() { mParent.setSize(800, 600); }
    // Gives the dialog its parent before UpdateAfterChildrenLoading, the order a build would
    // produce. The parent does not own it; mOwned does, and it holds one dialog at a time, so
    // adopting a second destroys the first and leaves references to it dangling.
    template <class T>
    T& Adopt(std::unique_ptr<T> inDialog)
    {
        T& dialog = *inDialog;
        mParent.addChildComponent(dialog);
        mOwned = std::move(inDialog);
        dialog.UpdateAfterChildrenLoading();
        return dialog;
    }
    std::unique_ptr<VorlakeDialog> mOwned;
};

TEST(VorlakeDialogLayout, ButtonsAreRightAlignedAndShrinkWhenTheyDoNotFit)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const struct
    {
        int mWidth;
        int mCount;
        int mButtonWidth;
    } cases[] = {{300, 4, 55}, {600, 3, 80}, {200, 2, 80}, {199, 2, 79}};
    // The width is the smaller of 80 and the dialog's share per button less a gap of 20: 300 / 4 -
    // 20 = 55. The last two cases sit on the boundary: 200 / 2 - 20 is still 80, while 199 / 2
    // rounds down to 99 and gives 79.
    for (const auto& c : cases)
    {
        VorlakeDialog dialog("D", c.mWidth, 100, nullptr, false);
        for (int i = 0; i < c.mCount; ++i)
            dialog.AddButton("B" + std::to_string(i), {});
        // Read back once the whole row is in place, since each added button can shrink and move
        // those before it.
        for (int i = 0; i < c.mCount; ++i)
        {
            const auto bounds = dialog.GetButton(i).getBounds();
            SCOPED_TRACE(std::to_string(c.mWidth) + " px, button " + std::to_string(i));
            EXPECT_EQ(bounds.getWidth(), c.mButtonWidth);
            // At 300 pixels the four buttons start at 0, 75, 150 and 225, and the last ends at
            // 280, one gap short of the right edge.
            EXPECT_EQ(bounds.getX(), c.mWidth - (c.mButtonWidth + 20) * (c.mCount - i));
            EXPECT_EQ(bounds.getY(), 100 + 5 - 32);
            EXPECT_EQ(bounds.getHeight(), 22);
        }
    }
}

TEST(OkCancelDialogModal, ResultIsTheIndexOfTheClosingButton)
{
    // The result is 1 for Cancel, 2 for Ok and -1 when no button closed the dialog; 0 belongs to
    // the button that starts hidden. The Ok callback returns true to let the dialog close.
    Host host;
    int okCalls = 0;
    auto& dialog = host.Adopt(std::make_unique<OkCancelDialog>("Save Dialog", "Name the config", [&](VorlakeDialog&) {
        ++okCalls;
        return true;
    }));
    dialog.AddTextField("Name", "Name", "");
    const struct
    {
        const char* mCase;
        std::function<void(OkCancelDialog&)> mUser;
        int mResult;
        int mOkCalls;
    } cases[] = {
        {"cancel", [](OkCancelDialog& d) { Click(d, d.GetCancelButton()); }, 1, 0},
        {"ok with a valid name",
         [](OkCancelDialog& d) {
             d.FindTextField("Name")->setText("Bright Pad", true);
             Click(d, d.GetOkButton());
         },
         2, 1},
        {"window closed", [](OkCancelDialog& d) { d.Close(); }, -1, 0},
        {"ok with an invalid name, then cancel",
         [](OkCancelDialog& d) {
             // The slash is refused before the Ok callback is reached, so okCalls stays 0 and the
             // dialog stays open. Cancel must still get the user out, invalid text or not.
             d.FindTextField("Name")->setText("a/b", true);
             Click(d, d.GetOkButton());
             EXPECT_TRUE(d.IsOpen());
             Click(d, d.GetCancelButton());
         },
         1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        okCalls = 0;
        bool shown = false;
        // ShowTemporaryDialog runs this in place of the modal loop, so visibility has to be
        // sampled in here; by the time the call returns, dialog and panel are hidden again. The
        // static_cast holds because the dialog being opened is the OkCancelDialog above.
        ScopedProvider provider([&](VorlakeDialog& ioOpen) {
            shown = ioOpen.isVisible() && dialog.GetTransparentPanel().isVisible();
            c.mUser(static_cast<OkCancelDialog&>(ioOpen));
        });
        EXPECT_EQ(dialog.ShowTemporaryDialog(), c.mResult);
        EXPECT_EQ(okCalls, c.mOkCalls);
        EXPECT_TRUE(shown);
        // Closed: no window, panel and dialog hidden.
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.GetTransparentPanel().isVisible());
        EXPECT_EQ(dialog.getParentComponent(), &host.mParent);
    }
    // The cases share one dialog, and the last of them left "a/b" in the field. The text reads
    // back although it was refused and then cancelled. Reordering the cases changes this value.
    EXPECT_EQ(dialog.GetAttributeValue("Name"), "a/b");
    // An unknown name reads empty, and the log says where it was asked.
    uitest::LogCapture log;
    EXPECT_EQ(dialog.GetAttributeValue("Nope"), "");
    const std::vector<uitest::LogLine> lines = log.TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mCategory, "gui");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // What follows the colon is left open, and the message itself is searched for separately.
    EXPECT_EQ(lines[0].mText.rfind("Dialogs.cpp:", 0), 0u) << lines[0].mText;
    EXPECT_NE(lines[0].mText.find(" [GetAttributeValue] Attribute Nope not found for dialog "), std::string::npos)
        << lines[0].mText;
}

TEST(OkCancelDialogValidation, InvalidTextShowsWhyAndKeepsOkDisabled)
{
    Host host;
    auto& dialog = host.Adopt(std::make_unique<OkCancelDialog>("Dlg", "Describe", [](VorlakeDialog&) { return true; }));
    juce::TextEditor& field = dialog.AddTextField("Name", "Name", "");
    const struct
    {
        std::string mText;
        const char* mMessage;
    } cases[] = {
        {"", "Please enter a name for this config"},
        {"bad/name", "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
        {"..", "Please use alphanumeric characters or any of ' _-.&(){}[]'"},
    };
    // The last text, "..", consists of a character the message lists as allowed and is refused all
    // the same, so the check goes beyond the character set. Empty text has a message of its own.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        int result = 0;
        // No messages are pumped in here, so the text change posted by setText cannot enable Ok
        // again between the click and the checks. The 7 shows that the provider ran to its end, as
        // -1 alone would not.
        ScopedProvider provider([&](VorlakeDialog& ioOpen) {
            field.setText(c.mText, true);
            Click(ioOpen, dialog.GetOkButton());
            EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), c.mMessage);
            EXPECT_EQ(dialog.GetDescriptionLabel().findColour(juce::Label::textColourId), juce::Colour(0xFFFF0000));
            EXPECT_FALSE(dialog.GetOkButton().isEnabled());
            // A second Ok with the same text changes nothing.
            Click(ioOpen, dialog.GetOkButton());
            EXPECT_FALSE(dialog.GetOkButton().isEnabled());
            result = 7;
            dialog.Close();
        });
        EXPECT_EQ(dialog.ShowTemporaryDialog(), -1);
        EXPECT_EQ(result, 7);
    }
    // Typing again enables Ok; a valid name then closes with Ok.
    ScopedProvider provider([&](VorlakeDialog& ioOpen) {
        // JUCE reports a text change through a posted message, so the messages must run before Ok
        // is checked; without that the button could still be disabled from the attempt before.
        field.setText("x", true);
        RunMessages();
        EXPECT_TRUE(dialog.GetOkButton().isEnabled());
        Click(ioOpen, dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.ShowTemporaryDialog(), 2);

    // The limit is the dialog's maximum text length, not the field's.
    dialog.SetMaxTextLength(4);
    // Takes over from the provider above, which is still alive. The field was added before the
    // limit was set and accepts all five characters; the refusal comes when Ok is clicked, since 5
    // exceeds 4.
    ScopedProvider tooLong([&](VorlakeDialog& ioOpen) {
        field.setText("abcde", true);
        Click(ioOpen, dialog.GetOkButton());
        EXPECT_EQ(dialog.GetDescriptionLabel().getText().toStdString(), "The name's length cannot exceed 4 characters");
        dialog.Close();
    });
    EXPECT_EQ(dialog.ShowTemporaryDialog(), -1);
}

TEST(OkCancelDialogKeys, ReturnClicksOkOnlyWithTextAndEscapeCancels)
{
    Host host;
    int okCalls = 0;
    auto& dialog = host.Adopt(std::make_unique<OkCancelDialog>("Dlg", "Describe", [&](VorlakeDialog&) {
        ++okCalls;
        return true;
    }));
    juce::TextEditor& field = dialog.AddTextField("Name", "Name", "");
    // The first Return comes with an empty field. The messages are pumped before okCalls is read,
    // or a click that had merely been posted would go unnoticed. With "Lead" in the field the same
    // key goes through Ok and closes with 2.
    ScopedProvider provider([&](VorlakeDialog& ioOpen) {
        dialog.textEditorReturnKeyPressed(field);
        RunMessages();
        EXPECT_EQ(okCalls, 0);
        field.setText("Lead", true);
        ioOpen.textEditorReturnKeyPressed(field);
        RunMessages();
    });
    EXPECT_EQ(dialog.ShowTemporaryDialog(), 2);
    EXPECT_EQ(okCalls, 1);

    // Escape ends with Cancel's index, 1. okCalls is not reset in between, so the 1 expected below
    // means no further call.
    ScopedProvider escape([&](VorlakeDialog& ioOpen) {
        ioOpen.textEditorEscapeKeyPressed(field);
        RunMessages();
    });
    EXPECT_EQ(dialog.ShowTemporaryDialog(), 1);
    EXPECT_EQ(okCalls, 1);
}

TEST(OkCancelDialogButtons, DontShowStartsHiddenAndCollectsValuesByName)
{
    Host host;
    // The last two arguments caption Ok and Cancel in that order, while the buttons are indexed
    // the other way round, Cancel at 1 and Ok at 2. The hidden button counts as well, hence three.
    auto& dialog = host.Adopt(std::make_unique<OkCancelDialog>(
        "Dlg", "Describe", [](VorlakeDialog&) { return true; }, "Save", "Discard"));
    EXPECT_EQ(dialog.GetButtonCount(), 3);
    EXPECT_EQ(dialog.GetDontShowButton().getButtonText(), "Don't show this again");
    EXPECT_FALSE(dialog.GetDontShowButton().isVisible());
    EXPECT_EQ(dialog.GetCancelButton().getButtonText(), "Discard");
    EXPECT_EQ(dialog.GetOkButton().getButtonText(), "Save");
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), juce::Rectangle<int>(10, 5, 580, 50));

    int toggled = 0;
    // Returning false keeps the dialog open after the toggle is clicked; otherwise the Ok click
    // that follows could not be the one that closes it.
    auto& toggle = dialog.AddToggle("Remember", "Remember", [&](VorlakeDialog&) {
        ++toggled;
        return false;
    });
    juce::ComboBox& combo = dialog.AddComboBox("Bank", {"User", "Factory"});
    // Selects by item id, not by position. Id 2 is "Factory", the second item, as the value read
    // back below confirms; in JUCE an id of 0 stands for no selection.
    combo.setSelectedId(2, juce::dontSendNotification);
    juce::TextEditor& field = dialog.AddTextField("Name", "Name", "Pad");
    // The description ends at 5 + 50 = 55, and the field starts 5 pixels below it.
    EXPECT_EQ(field.getY(), 5 + 55);
    EXPECT_EQ(field.getX(), 20);
    ScopedProvider provider([&](VorlakeDialog& ioOpen) {
        // Set by hand because Click tells the dialog and does not flip the button. No notification
        // is sent, so the callback runs once, from the click.
        toggle.setToggleState(true, juce::dontSendNotification);
        Click(ioOpen, toggle);
        Click(ioOpen, dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.ShowTemporaryDialog(), 2);
    EXPECT_EQ(toggled, 1);
    // Values come back as text: "1" for a toggle that is on, the item's text and not its id for
    // the combo box, and the untouched starting text for the field.
    EXPECT_EQ(dialog.GetAttributeValue("Remember"), "1");
    EXPECT_EQ(dialog.GetAttributeValue("Bank"), "Factory");
    EXPECT_EQ(dialog.GetAttributeValue("Name"), "Pad");
}

TEST(VorlakeDialogNonModal, CloseButtonEmitsCollectsAndTearsDownOnTheNextMessage)
{
    Host host;
    auto& dialog = host.Adopt(std::make_unique<VorlakeDialog>("Tool", 300, 120, nullptr, false));
    // Non-modal means that no loop runs inside the call that opens the dialog, not that the rest
    // of the editor stays usable: the window still enters JUCE's modal state and blocks the
    // parent. The provider below fails the test if a loop is asked for.
    dialog.SetModal(false);
    dialog.AddTextField("Note", "Note", "hello", 25, 32, {});
    int closeSignals = 0;
    // Starts at -1, which is neither the 1 sent on showing nor the 0 sent on hiding, so a signal
    // that did not arrive is told apart from both. The slots are connected before the dialog
    // opens, or the first 1 would be missed.
    int lastShown = -1;
    Connect<void()>(dialog, "ButtonClosePressed", [&] { ++closeSignals; });
    Connect<void(int)>(dialog, "IsShown", [&](int inShown) { lastShown = inShown; });
    ScopedProvider provider([](VorlakeDialog&) { ADD_FAILURE() << "a non-modal dialog runs no loop"; });
    dialog.OpenComponent();
    ASSERT_TRUE(dialog.IsOpen());
    EXPECT_EQ(lastShown, 1);
    EXPECT_TRUE(dialog.GetWindow()->isVisible());
    EXPECT_TRUE(dialog.GetTransparentPanel().isVisible());
    // The rest of the editor is held back while the window is open.
    EXPECT_TRUE(dialog.GetWindow()->isCurrentlyModal());
    EXPECT_TRUE(host.mParent.isCurrentlyBlockedByAnotherModalComponent());
    // The signal, the hiding and the collecting of field values are done when this returns. The
    // window itself has to wait, since destroying it here would delete the object whose member
    // function is still running.
    dialog.GetWindow()->closeButtonPressed();
    EXPECT_EQ(closeSignals, 1);
    EXPECT_FALSE(host.mParent.isCurrentlyBlockedByAnotherModalComponent()) << "released once hidden";
    EXPECT_EQ(dialog.GetAttributeValue("Note"), "hello");
    // Torn down only once the message loop turns.
    EXPECT_TRUE(dialog.IsOpen());
    RunMessages();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_FALSE(dialog.GetTransparentPanel().isVisible());
    EXPECT_EQ(lastShown, 0);
}

TEST_F(UIBuilderTest, DialogTagsBuildTheirDialogsUnderASmartParent)
{
    Vorlake::JuceVorlakeLib::RegisterDialogWidgets();
    // A title names the component and does not stand in for the window's caption, so leaving out
    // window-title fails the build.
    EXPECT_FALSE(
        Build(R"(<components x="0" y="0"><okcanceldialog title="Save" x="0" y="0" w="600" h="130"/></components>)"));
    EXPECT_NE(Error().find("Attribute (window-title) required not defined"), std::string::npos) << Error();

    // The second build gets its own root, so nothing the failed one may have added is found under
    // it.
    NewRoot();
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <okcanceldialog title="Save" window-title="Save config" label="Name it" x="0" y="0" w="600" h="130"/>
        <dialog title="Tool" window-title="Tool" modal="0" darkening-parent="1" edit-length="12" x="0" y="0" w="300" h="100"/>
        </components>)"))
        << Error();
    auto& save = Get<OkCancelDialog>("Save");
    EXPECT_EQ(save.GetWindowTitle(), "Save config");
    EXPECT_EQ(save.GetDescriptionLabel().getText(), "Name it");
    auto& tool = Get<VorlakeDialog>("Tool");
    EXPECT_FALSE(tool.IsModal());
    EXPECT_EQ(tool.GetMaxTextLength(), 12);
    // The panel is a sibling of the dialog, not a child, and takes its name from the dialog's
    // title plus a fixed suffix.
    EXPECT_EQ(tool.GetTransparentPanel().getParentComponent(), tool.getParentComponent());
    EXPECT_EQ(tool.GetTransparentPanel().getName(), "Tool_TransparentPanel");

    {
        // The braces end this provider before the next one is installed. Cancel keeps index 1 in a
        // dialog built from XML.
        ScopedProvider provider([&](VorlakeDialog& ioOpen) { Click(ioOpen, save.GetCancelButton()); });
        EXPECT_EQ(save.ShowTemporaryDialog(), 1);
    }
    // Its "Don't show this again", once shown, closes it as the first button.
    save.GetDontShowButton().setVisible(true);
    ScopedProvider provider([&](VorlakeDialog& ioOpen) { Click(ioOpen, save.GetDontShowButton()); });
    EXPECT_EQ(save.ShowTemporaryDialog(), 0);
}

} // namespace

namespace
{
// A caller's component of a given height.
std::unique_ptr<juce::Component> Content(int inHeight)
{
    // The caller hands the component over through the unique_ptr and reaches it later through
    // GetCustomContent. The width is fixed; the tests vary the height.
    auto content = std::make_unique<juce::Component>();
    content->setSize(200, inHeight);
    return content;
}
} // namespace

TEST(VorlakeDialogContent, DialogFollowsItsContentAndOkRunsTheContentCallback)
{
    Host host;
    auto& plain = host.Adopt(std::make_unique<VorlakeDialog>("Plain", 300, 50, nullptr, false));
    plain.AddButton("Close", [](VorlakeDialog&) { return true; });
    plain.SetCustomContent(Content(100), {});
    // Requested 300 x 50 below a 100-pixel content.
    EXPECT_EQ(plain.getHeight(), 150);
    EXPECT_EQ(plain.GetCustomContent()->getX(), 10);
    // Resized later by its owner: content height plus the button row.
    plain.GetCustomContent()->setSize(200, 60);
    // 60 for the content plus 30 for the button row; the height of 50 asked for at construction no
    // longer counts.
    EXPECT_EQ(plain.getHeight(), 90);

    int contentCalls = 0;
    // Here the content is set before the dialog has a parent, the reverse of the order used above,
    // so it has to survive Adopt.
    auto dialog = std::make_unique<OkCancelDialog>("Curve", "Edit the curve", [](VorlakeDialog&) { return true; });
    dialog->SetCustomContent(Content(40), [&](VorlakeDialog&) {
        ++contentCalls;
        return true;
    });
    // Adopting this dialog destroys the plain one together with its content, so plain must not be
    // used from here on.
    auto& okCancel = host.Adopt(std::move(dialog));
    const struct
    {
        const char* mCase;
        int mButton;
        int mResult;
        int mCalls;
    } cases[] = {{"cancel", OkCancelDialog::kCancelButton, 1, 0}, {"ok", OkCancelDialog::kOkButton, 2, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        contentCalls = 0;
        // The index pressed is also the expected result. Ok runs the content's callback once,
        // while Cancel closes without calling it.
        ScopedProvider provider([&](VorlakeDialog& ioDialog) { ioDialog.PressButton(c.mButton); });
        EXPECT_EQ(okCancel.ShowTemporaryDialog(), c.mResult);
        EXPECT_EQ(contentCalls, c.mCalls);
    }
}

TEST(VorlakeDialogWindow, NonModalWindowTakesTheNamedWindowColour)
{
    Host host;
    auto& dialog = host.Adopt(std::make_unique<VorlakeDialog>("Tool", 300, 100, nullptr, false));
    dialog.SetModal(false);
    // AColour is one shared instance. The colour must be in place before the window is made, and
    // it is set to another value at the end because this one would otherwise carry over into later
    // tests.
    Vorlake::JuceVorlakeLib::AColour::GetInstance()->SetColour("window-bg", juce::Colour(0xFF102030));
    dialog.ShowNonModalDialog();
    ASSERT_NE(dialog.GetWindow(), nullptr);
    EXPECT_EQ(dialog.GetWindow()->getBackgroundColour(), juce::Colour(0xFF102030));
    // Built in code and never titled: the window carries the dialog's name.
    EXPECT_EQ(dialog.GetWindow()->getName(), "Tool");
    // With no component to centre on it opens in the middle of the screen,
    // not at its corner.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        // Two pixels of slack allow for odd sizes, whose halves are rounded. With no display
        // present the position is not checked.
        const juce::Point<int> centre = dialog.GetWindow()->getBounds().getCentre();
        EXPECT_LE(centre.getDistanceFrom(display->userArea.getCentre()), 2)
            << dialog.GetWindow()->getBounds().toString() << " on " << display->userArea.toString();
    }
    Vorlake::JuceVorlakeLib::AColour::GetInstance()->SetColour("window-bg", juce::Colour(0xFF27272D));
    // The messages are pumped so that the window is torn down while Host still keeps JUCE alive.
    dialog.Close();
    RunMessages();
}

TEST_F(UIBuilderTest, DialogsTakeCentreAndAlwaysOnTopFromTheBuildContext)
{
    Vorlake::JuceVorlakeLib::RegisterDialogWidgets();
    const std::string gui = R"(<components x="0" y="0">
        <dialog title="Tool" window-title="Tool" x="0" y="0" w="300" h="100"/>
        <okcanceldialog title="Save" window-title="Save" x="0" y="0" w="600" h="130"/>
        </components>)";
    SmartComponent centre("Centre");
    const struct
    {
        const char* mCase;
        juce::Component* mCentre;
        bool mForbidOnTop;
    } cases[] = {{"defaults", nullptr, false}, {"given centre, no always-on-top", &centre, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        NewRoot();
        const std::string path = Write("gui.xml", "<rootnode>" + gui + "</rootnode>");
        // Built by hand instead of through Build, because the shared settings have to be filled in
        // after the builder exists and before BuildUI creates the dialogs that take them.
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        mBuilder->GetShared().mDialogCentreComponent = c.mCentre;
        mBuilder->GetShared().mNoAlwaysOnTopDialogs = c.mForbidOnTop;
        ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << Error();
        // With no centre component given, the dialogs centre on the root. The always-on-top
        // setting is a prohibition, so its expected value is inverted below.
        juce::Component* expected = c.mCentre != nullptr ? c.mCentre : mRoot.get();
        EXPECT_EQ(Get<VorlakeDialog>("Tool").GetCentreComponent(), expected);
        EXPECT_EQ(Get<VorlakeDialog>("Tool").IsAlwaysOnTop(), !c.mForbidOnTop);
        EXPECT_EQ(Get<OkCancelDialog>("Save").GetCentreComponent(), expected);
    }
}
