// The popups laid out in GUI XML: their mandatory parts, the text input's
// Ok / Return / Cancel, the pack name box and the progress popup's Cancel.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"
#include "tests/support/MessagePopupParts.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "dialogs/PopupsHelper.h"
#include "dialogs/XmlPopups.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include <optional>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::BrowserComboboxMessagePopup;
using Vorlake::JuceVorlakeLib::PopupsHelper;
using Vorlake::JuceVorlakeLib::ProgressBarPopup;
using Vorlake::JuceVorlakeLib::TextBox;
using Vorlake::JuceVorlakeLib::TextInputPopup;

// Title, message and two buttons named after the popup, plus its own parts.
std::string Popup(const std::string& inTag, const std::string& inTitle, const std::string& inOwnParts,
                  const std::string& inAttributes = {})
{
    // The own parts land between the message and the buttons, and inAttributes is raw text inside
    // the opening tag. Fixed parts take the popup's title as a prefix, so a popup titled
    // "TextInputPopup" has a first button titled "TextInputPopup Buttons 1", which is the name the
    // tests look up.
    return "<components x=\"0\" y=\"0\"><" + inTag + " title=\"" + inTitle + "\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" " +
           inAttributes + ">" + "<smartcomponent title=\"" + inTitle + " Title\" x=\"0\" y=\"0\" w=\"400\" h=\"30\"/>" +
           "<smartcomponent title=\"" + inTitle + " Message\" x=\"0\" y=\"40\" w=\"400\" h=\"40\"/>" + inOwnParts +
           "<button title=\"" + inTitle + " Buttons 1\" x=\"300\" y=\"160\" w=\"90\" h=\"30\"/>" + "<button title=\"" +
           inTitle + " Buttons 2\" x=\"200\" y=\"160\" w=\"90\" h=\"30\"/>" + "</" + inTag + "></components>";
}

// The title does not follow the popup's own title, so the same entry serves "TextInputPopup" and
// "Rename TextInputPopup".
const std::string kEntry = R"(<textbox title="TextInputPopup Text Entry" editable="1" x="0" y="90" w="400" h="30"/>)";
const std::string kPackBox = R"(<browsercombobox title="BrowserComboboxMessagePopup Save Pack Selector" x="0" y="90"
        w="400" h="30" item-type="Packs"><textbox title="Pack text" editable="1" x="0" y="0" w="370" h="30"/>
        <button title="Pack button" x="370" y="0" w="30" h="30"/></browsercombobox>)";
// The right name on a component of another class.
const std::string kPackTextBox =
    R"(<textbox title="BrowserComboboxMessagePopup Save Pack Selector" editable="1" x="0" y="90" w="400" h="30"/>)";

// The preset dialogs' combo box needs a browser controller; this one has no
// database behind it.
class PackListManager : public Vorlake::JuceVorlakeLib::IPresetManager
{
public:
    PackListManager() : IPresetManager(nullptr)
    {
        // The controller gets a pointer back to this manager, and its ownership passes to the
        // manager with the unique_ptr.
        SetPresetBrowserController(std::make_unique<Vorlake::JuceVorlakeLib::PresetBrowserController>(
            std::string(), this, std::vector<std::string>{"KYV V"}));
    }
};

class XmlPopups : public UIBuilderTest
{
protected:
    XmlPopups() { Vorlake::JuceVorlakeLib::RegisterControlWidgets(); }
    // The widgets go before the manager they use.
    ~XmlPopups() override
    {
        // C++ destroys mPresets, a member of this class, before the members inherited from the
        // fixture. Without these resets the builder and the widgets would outlive the manager
        // whose address they were given.
        mBuilder.reset();
        mRoot.reset();
    }
    // A build whose widgets find the preset manager above.
    bool BuildWithPresets(const std::string& inBody)
    {
        const std::string path = Write("gui.xml", "<rootnode>" + inBody + "</rootnode>");
        // Replaces the fixture's builder with one that holds the address of mPresets, which
        // therefore has to stay alive as long as the builder.
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0, &mPresets);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    PackListManager mPresets;
    // The popup's own click path.
    template <class T>
    void Click(T& ioPopup, int inButton)
    {
        // Slots count from 0 while the XML titles count from 1: slot 0 is "Buttons 1", slot 1 is
        // "Buttons 2".
        ioPopup.OnButtonClicked(ioPopup.GetButtonSlot(inButton).mButton);
    }
};

TEST_F(XmlPopups, MandatoryPartsFailTheBuild)
{
    // Each row breaks one rule: a part is left out, the title lacks the required ending, or the
    // right name sits on the wrong class. The last kind shows that finding a component by its
    // title is not enough; its type has to match too.
    const struct
    {
        const char* mCase;
        std::string mGui;
        const char* mError;
    } cases[] = {
        {"text input without its entry", Popup("text-input-popup", "TextInputPopup", ""),
         "Missing mandatory TextBox in TextInputPopup"},
        {"text input named otherwise", Popup("text-input-popup", "Rename Popup", kEntry),
         "Popup title must have the format \"<some optional string> TextInputPopup\""},
        {"pack popup without its selector", Popup("combobox-popup", "BrowserComboboxMessagePopup", ""),
         "Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup"},
        {"pack selector of another class", Popup("combobox-popup", "BrowserComboboxMessagePopup", kPackTextBox),
         "Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup"},
        {"progress popup without its bar", Popup("progressbar-popup", "Scan ProgressBarPopup", ""),
         "Missing mandatory ProgressBar in ProgressBarPopup"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        NewRoot();
        EXPECT_FALSE(Build(c.mGui));
        // A substring search, so the error may carry further text around the expected message; the
        // full text is printed on failure.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // The entry has a fixed name whatever the popup's title.
    NewRoot();
    // The counterpart of the "Rename Popup" row: the same entry builds once the title ends in
    // "TextInputPopup" after its optional prefix.
    ASSERT_TRUE(Build(Popup("text-input-popup", "Rename TextInputPopup", kEntry))) << Error();
    EXPECT_NE(Get<TextInputPopup>("Rename TextInputPopup").GetTextEntry(), nullptr);
}

TEST_F(XmlPopups, TextInputOkTrimsReturnPassesTheTextAsTyped)
{
    ASSERT_TRUE(Build(Popup("text-input-popup", "TextInputPopup", kEntry))) << Error();
    auto& popup = Get<TextInputPopup>("TextInputPopup");
    TextBox& entry = *popup.GetTextEntry();
    EXPECT_EQ(Get("TextInputPopup Buttons 1").GetText(), "Ok");
    EXPECT_EQ(Get("TextInputPopup Buttons 2").GetText(), "Cancel");
    EXPECT_TRUE(Get("TextInputPopup Buttons 2").isVisible());
    const auto pressOk = [&] { Click(popup, 0); };
    // Calls the editor's listener method directly, so the test needs neither a real key event nor
    // keyboard focus.
    const auto pressReturn = [&] { entry.textEditorReturnKeyPressed(entry.GetEditor()); };
    // A click on Cancel or beside the entry validates it by its loss of
    // focus: that keeps the text but answers nothing.
    const auto loseFocus = [&] {
        entry.SetValidateOnFocusLoss(true);
        entry.textEditorFocusLost(entry.GetEditor());
    };
    // mReceived is what the callback got, and stays empty when it was not called. A callback
    // answering false keeps the popup open; without a callback the popup closes and mAnswer has no
    // effect. In the focus row a callback is set and would answer true, so the empty text and the
    // open popup prove that it was not called.
    const struct
    {
        const char* mCase;
        std::function<void()> mPress;
        bool mHasCallback;
        bool mAnswer;
        const char* mReceived;
        bool mStaysOpen;
    } cases[] = {
        {"ok", pressOk, true, true, "a", false},
        {"return", pressReturn, true, true, "  a  ", false},
        {"ok refused", pressOk, true, false, "a", true},
        {"return refused", pressReturn, true, false, "  a  ", true},
        {"ok without callback", pressOk, false, true, "", false},
        {"return without callback", pressReturn, false, true, "", false},
        {"focus lost", loseFocus, true, true, "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        std::string received;
        // The popup is shared by all rows, and the callback of the previous row refers to a string
        // that has since gone out of scope, so it must be dropped before anything can call it.
        popup.mOnValidate = nullptr;
        if (c.mHasCallback)
            popup.mOnValidate = [&, answer = c.mAnswer](const std::string& inText) {
                received = inText;
                return answer;
            };
        // The spaces tell the two paths apart: Ok hands over "a", Return hands over "  a  "
        // unchanged.
        entry.SetText("  a  ");
        popup.OpenComponent();
        c.mPress();
        EXPECT_EQ(received, c.mReceived);
        EXPECT_EQ(popup.isVisible(), c.mStaysOpen);
        // Rows that leave the popup open would otherwise pass their state on to the next row.
        popup.CloseComponent();
    }
}

TEST_F(XmlPopups, TextInputCancelEscapeAndTheEditDelay)
{
    ASSERT_TRUE(Build(Popup("text-input-popup", "TextInputPopup", kEntry))) << Error();
    auto& popup = Get<TextInputPopup>("TextInputPopup");
    int cancels = 0;
    // The counter lives outside the loop, so the expected values are running totals: 0 after the
    // pass with an empty function, 1 after the pass with a callback.
    for (const bool withCallback : {false, true})
    {
        SCOPED_TRACE(withCallback);
        popup.SetCancelCallback(withCallback ? std::function<void()>([&] { ++cancels; }) : std::function<void()>());
        popup.OpenComponent();
        Click(popup, 1);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(cancels, withCallback ? 1 : 0);
    }
    // Escape in the entry closes, as from any watched part.
    TextBox& entry = *popup.GetTextEntry();
    popup.OpenComponent();
    // Opening does not start editing at once; it starts a timer, and the timer's callback puts the
    // entry in edit mode.
    EXPECT_TRUE(popup.IsEditTimerRunning());
    entry.textEditorEscapeKeyPressed(entry.GetEditor());
    EXPECT_FALSE(popup.isVisible());
    // Closed within the delay: never put in edit mode.
    EXPECT_FALSE(popup.IsEditTimerRunning());
    EXPECT_FALSE(entry.IsEditing());
    popup.OpenComponent();
    // Calling the timer's callback by hand stands for the delay running out, so the test does not
    // wait or need a message loop.
    popup.timerCallback();
    EXPECT_TRUE(entry.IsEditing());
    EXPECT_FALSE(popup.IsEditTimerRunning());
    // With nothing highlighted, typing adds to the text in the entry instead of replacing it.
    EXPECT_TRUE(entry.GetEditor().getHighlightedRegion().isEmpty());
}

TEST_F(XmlPopups, PackNameBoxFiltersAndRefusesHiddenNames)
{
    ASSERT_TRUE(BuildWithPresets(Popup("combobox-popup", "BrowserComboboxMessagePopup", kPackBox))) << Error();
    auto& popup = Get<BrowserComboboxMessagePopup>("BrowserComboboxMessagePopup");
    // The popup hands out two parts: the selector itself and the text box nested in it, which
    // holds the typed name.
    EXPECT_EQ(popup.GetPackSelector(), &Get("BrowserComboboxMessagePopup Save Pack Selector"));
    ASSERT_NE(popup.GetPackTextBox(), nullptr);
    EXPECT_EQ(popup.GetPackTextBox(), &Get("Pack text"));
    TextBox& box = *popup.GetPackTextBox();
    // Names are cut at 32 characters, so the 33rd is dropped.
    EXPECT_EQ(box.Type(std::string(33, 'p')), std::string(32, 'p'));
    // The slash and the colon are removed, not replaced, and the characters around them close up.
    EXPECT_EQ(box.Type("My/Pack:1"), "MyPack1");
    EXPECT_EQ(box.Type("Pads (2) & [Keys]"), "Pads (2) & [Keys]");

    // The name is settled first, the typed text or else the default, and then checked. A leading
    // dot is refused, as in ".." or ".cache". The row with no text and the default "." shows that
    // the check covers the default as well. An empty result is accepted and reaches the callback.
    const struct
    {
        const char* mCase;
        const char* mText;
        const char* mDefault;
        bool mHasCallback;
        // Optional, to tell a callback that received an empty name from one that was not called:
        // "empty without default" expects "", a refusal expects no value.
        std::optional<std::string> mReceived;
        bool mStaysOpen;
    } cases[] = {
        {"typed name", "Pads", "", true, "Pads", false},
        {"empty takes the default", "", "My Pack", true, "My Pack", false},
        {"empty without default", "", "", true, "", false},
        {"dots only", "..", "", true, std::nullopt, true},
        {"hidden name", ".cache", "", true, std::nullopt, true},
        {"hidden default", "", ".", true, std::nullopt, true},
        {"no callback: closes", "Pads", "", false, std::nullopt, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        std::optional<std::string> received;
        popup.mOnValidate = nullptr;
        if (c.mHasCallback)
            popup.mOnValidate = [&](const std::string& inName) { received = inName; };
        popup.mDefaultText = c.mDefault;
        box.SetText(c.mText);
        popup.OpenComponent();
        // Starts after the popup is open, so that the lines examined come from the click.
        uitest::LogCapture log;
        Click(popup, 0);
        bool logged = false;
        // The text searched for depends on the row: the refusal message if a callback is set,
        // otherwise the one about the missing callback.
        for (const uitest::LogLine& line : log.TakeLines())
            logged = logged || line.mText.find(c.mHasCallback ? "pack name refused" : "validated without a callback") !=
                                   std::string::npos;
        // A refusal and a missing callback are logged, nothing else.
        EXPECT_EQ(logged, c.mStaysOpen || !c.mHasCallback);
        EXPECT_EQ(received, c.mReceived);
        EXPECT_EQ(popup.isVisible(), c.mStaysOpen);
        // A refusal says why in the popup itself.
        if (c.mStaysOpen && c.mHasCallback)
        {
            ASSERT_NE(popup.GetMessagePart(), nullptr);
            EXPECT_EQ(popup.GetMessagePart()->GetText(), BrowserComboboxMessagePopup::kRefusedPackText);
            // Emptied so that the next refused row cannot pass on the text left by this one.
            popup.GetMessagePart()->SetText("");
        }
        popup.CloseComponent();
    }
}

TEST_F(XmlPopups, PackPopupKeys)
{
    // The first pass uses the default key handling; the second captures all keys and turns off
    // closing on Escape.
    for (const bool captureAll : {false, true})
    {
        SCOPED_TRACE(captureAll);
        NewRoot();
        ASSERT_TRUE(BuildWithPresets(Popup("combobox-popup", "BrowserComboboxMessagePopup", kPackBox,
                                           captureAll ? R"(capture-all-keys="1" close-on-escape="0")" : "")))
            << Error();
        auto& popup = Get<BrowserComboboxMessagePopup>("BrowserComboboxMessagePopup");
        int validations = 0;
        popup.mOnValidate = [&](const std::string&) { ++validations; };
        popup.GetPackTextBox()->SetText("Pads");
        popup.OpenComponent();
        // Return with Shift held does not validate, so the count stays at 0 and the popup stays
        // open for the keys that follow.
        popup.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ(validations, 0);
        // An unrelated key is reported as handled only when all keys are captured.
        EXPECT_EQ(popup.keyPressed(juce::KeyPress('q')), captureAll);
        // Escape counts as handled in both passes, but closes the popup only in the first.
        EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        EXPECT_EQ(popup.isVisible(), captureAll);
        // Needed for the first pass, where Escape has closed the popup; in the second it is still
        // open.
        popup.OpenComponent();
        EXPECT_TRUE(popup.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        EXPECT_EQ(validations, 1);
        EXPECT_FALSE(popup.isVisible());
    }
}

TEST_F(XmlPopups, ProgressCancelMarksCallsAndCloses)
{
    // Unlike the text entry, the bar carries the popup's full title as a prefix.
    const std::string bar = R"(<statusbar title="Scan ProgressBarPopup ProgressBar" x="0" y="90" w="400" h="20"/>)";
    for (const bool withCallback : {false, true})
    {
        SCOPED_TRACE(withCallback);
        NewRoot();
        ASSERT_TRUE(Build(Popup("progressbar-popup", "Scan ProgressBarPopup", bar))) << Error();
        auto& popup = Get<ProgressBarPopup>("Scan ProgressBarPopup");
        ASSERT_NE(popup.mProgressBar, nullptr);
        EXPECT_EQ(Get("Scan ProgressBarPopup Buttons 1").GetText(), "Cancel");
        int cancels = 0;
        if (withCallback)
            popup.mOnCancel = [&] { ++cancels; };
        popup.OpenComponent();
        // Slot 0 is Cancel in this popup, whereas in the text input it is Ok.
        Click(popup, 0);
        // The flag is set with or without a callback, so code that polls it also learns of the
        // cancel.
        EXPECT_TRUE(popup.mCancelled);
        EXPECT_EQ(cancels, withCallback ? 1 : 0);
        EXPECT_FALSE(popup.isVisible());
    }
}

TEST_F(XmlPopups, PopupsHelperFindsThePopupsAndShowsATitledMessage)
{
    // No progress popup is laid out, so the helper must return null for it. The text input has no
    // buttons and still builds, unlike one without its entry.
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <message-popup title="MessagePopup" x="0" y="0" w="400" h="200">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 400, 200) + R"(</message-popup>
        <text-input-popup title="TextInputPopup" x="0" y="0" w="400" h="200">
          <smartcomponent title="TextInputPopup Title" x="0" y="0" w="400" h="30"/>
          <smartcomponent title="TextInputPopup Message" x="0" y="40" w="400" h="40"/>)" +
                      kEntry + R"(</text-input-popup></components>)"))
        << Error();
    // The popups' titles here do not carry the prefix "Main ", and the helper is still expected to
    // find them.
    PopupsHelper helper("Main ");
    helper.Init(*mBuilder);
    ASSERT_NE(helper.GetMessagePopup(), nullptr);
    EXPECT_NE(helper.GetTextInputPopup(), nullptr);
    EXPECT_EQ(helper.GetProgressBarPopup(), nullptr);
    MessagePopup& popup = *helper.GetMessagePopup();
    // Sets up a second button beforehand, so the later check that button 1 is hidden proves that
    // ShowTextInPopup clears what an earlier use left.
    popup.SetButton(
        1, "Retry", [] { return true; }, true);
    helper.ShowTextInPopup("Preset saved", "");
    EXPECT_TRUE(popup.isVisible());
    // Opened as a top-level component: the panel over the editor takes the
    // clicks beside the popup, and the popup has the keyboard.
    EXPECT_TRUE(popup.GetTransparentPanel().isVisible());
    EXPECT_TRUE(popup.isAlwaysOnTop());
    EXPECT_EQ(popup.GetTitleText(), "Preset saved");
    EXPECT_EQ(popup.GetMessageText(), "");
    EXPECT_EQ(popup.GetButtonText(0), "Ok");
    EXPECT_TRUE(popup.IsButtonShown(0));
    EXPECT_FALSE(popup.IsButtonShown(1));
    popup.ClickButton(0);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.GetTransparentPanel().isVisible());
    // Without popups nothing happens.
    PopupsHelper empty;
    // Init was not called on this helper, so it has no popup to show the text in and must simply
    // return.
    empty.ShowTextInPopup("Nothing", "at all");
}

} // namespace
