// The tutorial editor's step panel under the shared Xvfb, over a controller
// on a small GUI with buttons to switch and a zone picker: the title check,
// the text rows, the switch slots, the edit-mode buttons, the spell warnings
// and a picture of the panel with a loaded tutorial.
#include "Tutorials/TutoEditor/TutoStepEditor.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "Preset/PresetSpelling.h"
#include "TutoEditorFixture.h"
#include "tests/support/MessageLoopWaits.h"

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;
using tutoeditortest::TutoEditorFixture;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;

namespace
{
// Eight buttons stand for switch signals, two more than the panel has slots, so a test can see
// which signals get a slot. The zone picker starts hidden and covers the whole panel; entering
// zone mode has to show it. "Label C" is no switch and serves as the component that a step
// highlights.
constexpr const char* kGui = R"(
  <smartcomponent title="Main Panel" x="0" y="0" w="400" h="300" bg-color="#FFFFFF">
    <button title="S1" x="0" y="0" w="40" h="20" text="1"/>
    <button title="S2" x="40" y="0" w="40" h="20" text="2"/>
    <button title="S3" x="80" y="0" w="40" h="20" text="3"/>
    <button title="S4" x="120" y="0" w="40" h="20" text="4"/>
    <button title="S5" x="160" y="0" w="40" h="20" text="5"/>
    <button title="S6" x="200" y="0" w="40" h="20" text="6"/>
    <button title="S7" x="240" y="0" w="40" h="20" text="7"/>
    <button title="S8" x="280" y="0" w="40" h="20" text="8"/>
    <smartcomponent title="Label C" x="150" y="40" w="60" h="20" text="C"/>
    <tuto_zones_selection title="Zone Picker" x="0" y="0" w="400" h="300" hide="1"/>
  </smartcomponent>)";

// Lets queued toolkit messages (text changes, clicks, box changes) arrive.
void Pump()
{
    testsupport::PumpPosted();
}

// Holds a controller and a step panel over a freshly built GUI, and reads the result from both
// ends. A test calls Open with the step XML, works the panel's own widgets, pumps the message
// loop, then compares what the panel shows (Rows, the editors and buttons) with what the step
// stores (Texts, Current, TitleAttribute). Changes made straight through the controller, such as
// SelectStep, must reach the panel as well, so tests mix the two ways.
class TutoStepEditorTest : public TutoEditorFixture
{
protected:
    // The panel's buttons are clicked as a user does; the fixture's Click
    // takes a component of the GUI by name.
    using TutoEditorFixture::Click;
    static void Click(juce::Button& ioButton)
    {
        // triggerClick only posts the click, so the handler has not run when it returns; the pump
        // delivers it. The handler may delete the very button, as a row's remove button does, so
        // ioButton must not be touched after the pump.
        ioButton.triggerClick();
        Pump();
    }
    ~TutoStepEditorTest() override
    {
        // The panel was built on a reference to the controller and goes first. The builder lives
        // in the base fixture and still has the controller as its listener, so that pointer is
        // cleared before the controller is destroyed. The builder is tested for null because a
        // test can end before Open has built the GUI.
        mEditor.reset();
        if (mBuilder)
            mBuilder->SetTutorialEditorListener(nullptr);
        mController.reset();
    }
    // A tutorial of the given steps, the GUI, the runtime, the controller and
    // the panel at the size the window gives it at 1920 by 1080.
    void Open(const std::string& inSteps)
    {
        // The file is written in both cases, but an empty inSteps leaves it unloaded, which gives
        // a panel over a controller without a tutorial.
        const fs::path path = mTutorials / "T.xml";
        WriteTutorial("T", inSteps);
        BuildWithRuntime(kGui);
        // A failed ASSERT inside a helper leaves only that helper. Without this check Open would
        // go on to use a GUI that was not built.
        if (HasFatalFailure())
            return;
        auto& shared = mBuilder->GetShared();
        // The picker is looked up by its title in the built GUI, so the controller can only be
        // made after BuildWithRuntime. It gets plain pointers to the action, the picker and the
        // builder's shared data, which therefore have to outlive it.
        mController =
            std::make_unique<TutoEditorController>(nullptr, mAction.get(), &Picker(), &shared, false, mPresetsRoot);
        mBuilder->SetTutorialEditorListener(mController.get());
        // The panel exists before the tutorial is loaded, so its first content comes from the
        // controller's refresh and not from its constructor.
        mEditor = std::make_unique<TutoStepEditor>(*mController);
        mEditor->setSize(960, 864);
        Pump();
        if (!inSteps.empty())
            mController->LoadTutoFromPath(path.string());
        Pump();
    }
    TutoZoneSelection& Picker() { return Get<TutoZoneSelection>("Zone Picker"); }
    // The pointer is followed without a check, so this is for tests that have loaded a tutorial;
    // after Open("") it must not be called.
    StepController& Current() { return *mController->GetCurrentStepController(); }
    // The rows as "name|text|style id".
    std::vector<std::string> Rows()
    {
        // Reads what the panel displays. A body of style "tips" with the text "one" in second
        // place gives "Substep 1|one|7".
        std::vector<std::string> rows;
        for (const auto& row : mEditor->GetRows())
            rows.push_back(row->getName().toStdString() + "|" + row->GetTextEditor().getText().toStdString() + "|" +
                           std::to_string(row->GetStyleBox().getSelectedId()));
        return rows;
    }
    std::vector<std::string> Texts()
    {
        // Reads the step's own data in the form "text|style id", without the row name. Comparing
        // it with Rows shows whether an edit got from the widget into the step.
        std::vector<std::string> texts;
        for (const SubStep& text : Current().mSubSteps)
            texts.push_back(text.mText + "|" + std::to_string(text.mStyle));
        return texts;
    }
    std::string TitleAttribute()
    {
        // "(none)" keeps a missing attribute apart from an empty one: clearing a title must give
        // "", while a step that never had the attribute must give "(none)".
        XmlAttribute* title = Current().GetElement()->first_attribute("title");
        return title != nullptr ? title->value() : "(none)";
    }
    void Type(const std::string& inTitle)
    {
        // The conversion from UTF-8 turns the two bytes C3 A9 into one accented letter, which is
        // what the title check has to judge. The true asks for a change notification, as typing
        // would give; it arrives with the pump.
        mEditor->GetTitleEditor().setText(juce::String::fromUTF8(inTitle.c_str()), true);
        Pump();
    }

    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<TutoStepEditor> mEditor;
};
} // namespace

TEST_F(TutoStepEditorTest, TitlesOfTheAllowedCharactersOnly)
{
    Open(R"(<screen cond="next" title="First"/><screen cond="next"/>)");
    EXPECT_EQ(mEditor->GetTitleLabel().getText(), "Step 1 title ");
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), "First");
    // One typed title, with the text the editor must show afterwards and the title the step must
    // hold. The last two differ when a title is refused: the editor shows the message while the
    // step keeps its old title.
    struct Case
    {
        const char* mTyped;
        const char* mShown;
        const char* mStored;
    };
    // The cases run in order on the same step and build on each other. The three refused titles,
    // with a colon, an accented letter and a tab, expect the first row's title to be still stored.
    // The empty title is accepted and stored as empty, and "Again" is the value that the checks
    // after the loop rely on.
    const Case cases[] = {
        {"Intro (part 1) [a]{b} & it's_x-y.z", "Intro (part 1) [a]{b} & it's_x-y.z",
         "Intro (part 1) [a]{b} & it's_x-y.z"},
        {"Intro: part", TutoStepEditor::kWrongTitleMessage, "Intro (part 1) [a]{b} & it's_x-y.z"},
        {"Caf\xC3\xA9", TutoStepEditor::kWrongTitleMessage, "Intro (part 1) [a]{b} & it's_x-y.z"},
        {"Tab\there", TutoStepEditor::kWrongTitleMessage, "Intro (part 1) [a]{b} & it's_x-y.z"},
        {"", "", ""},
        {"Again", "Again", "Again"},
    };
    for (const Case& test : cases)
    {
        Type(test.mTyped);
        EXPECT_EQ(mEditor->GetTitleEditor().getText().toStdString(), test.mShown) << test.mTyped;
        // The title is held twice, in the step's member and in its XML attribute. Both are
        // checked, since a change to one alone would show or save a different title.
        EXPECT_EQ(Current().mTitle, test.mStored) << test.mTyped;
        EXPECT_EQ(TitleAttribute(), test.mStored) << test.mTyped;
    }
    // Typing after the message gives an invalid text again: it stays.
    mEditor->GetTitleEditor().setText(TutoStepEditor::kWrongTitleMessage, false);
    // The message was set without a notification, so the inserted "x" is the one change the panel
    // gets to see. The message followed by "x" fails the check, the plain message comes back, and
    // the stored title is still "Again".
    mEditor->GetTitleEditor().moveCaretToEnd();
    mEditor->GetTitleEditor().insertTextAtCaret("x");
    Pump();
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), TutoStepEditor::kWrongTitleMessage);
    EXPECT_EQ(Current().mTitle, "Again");

    // A step without a title attribute gets none.
    mController->SelectStep(1);
    Pump();
    // Steps are counted from 0 in the controller and from 1 on screen, so SelectStep(1) shows
    // "Step 2 title ".
    EXPECT_EQ(mEditor->GetTitleLabel().getText(), "Step 2 title ");
    Type("Second");
    EXPECT_EQ(Current().mTitle, "Second");
    EXPECT_EQ(TitleAttribute(), "(none)");
    ASSERT_TRUE(mController->SaveTutorial());
    // The file is read back from disk to show that the accepted title, and not the refused ones
    // typed before it, was written. The empty second iterator marks the end of the stream, so the
    // whole file is taken.
    std::ifstream file(mTutorials / "T.xml");
    const std::string saved{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(saved.find("title=\"Again\""), std::string::npos) << saved;
}

TEST_F(TutoStepEditorTest, TitlesLoseTheirLineBreaksWhenShown)
{
    // The second title reads on screen as the first: it loses its breaks all
    // the same.
    Open("<screen cond=\"next\" title=\"Two lines\"/><screen cond=\"next\" title=\"Two&#10; lines&#13;&#10;\"/>"
         "<screen cond=\"next\" title=\"Bad: one\"/>");
    mController->SelectStep(1);
    Pump();
    // The stored title is "Two", a line feed, " lines", a carriage return and a line feed. Only
    // the break characters go; the space after the first break stays and gives "Two lines".
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), "Two lines");
    EXPECT_EQ(Current().mTitle, "Two lines");
    // Showing the step is enough to change its stored title: nothing was typed, yet the member and
    // the attribute have both lost the breaks.
    EXPECT_EQ(TitleAttribute(), "Two lines");
    // A stored title of other characters shows the message and is kept.
    mController->SelectStep(2);
    Pump();
    // The colon makes this title invalid. Putting the message into the editor must not count as an
    // edit, or merely selecting the step would overwrite its title.
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), TutoStepEditor::kWrongTitleMessage);
    EXPECT_EQ(Current().mTitle, "Bad: one");
}

TEST_F(TutoStepEditorTest, TextRowsAddEditAndRemove)
{
    Open(R"(<screen cond="next" title="A"/><screen cond="next" title="B">
              <body style="header" text="zero"/><body style="tips" text="one"/><body style="image" path="two.png"/>
            </screen>)");
    EXPECT_TRUE(Rows().empty());
    Click(mEditor->GetAddTextButton());
    // A new text starts empty with style id 1, "header", in the row and in the step alike.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Substep 0||1"}));
    EXPECT_EQ(mEditor->GetRows()[0]->GetStyleBox().getText(), "header");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"|1"}));

    mController->SelectStep(1);
    Pump();
    // Header, tips and image have the style ids 1, 7 and 8. An image body has no text, so its row
    // shows the path in the text's place.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Substep 0|zero|1", "Substep 1|one|7", "Substep 2|two.png|8"}));
    // Typing and a style reach the step at once.
    SubstepComponent& second = *mEditor->GetRows()[1];
    // Both edits are notified later, so one pump delivers the two of them. The reference to the
    // row is not used beyond this point, because removing a text rebuilds rows; the code below
    // asks GetRows again each time.
    second.GetTextEditor().setText("one more", true);
    second.GetStyleBox().setSelectedId(4, juce::sendNotificationAsync);
    Pump();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"zero|1", "one more|4", "two.png|8"}));

    // The row whose button is clicked is deleted by the refresh it starts.
    Click(mEditor->GetRows()[0]->GetRemoveButton());
    // The rows are numbered anew after a removal: "one more" was Substep 1 and is now Substep 0,
    // so a row's name is its current position and no lasting identity.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Substep 0|one more|4", "Substep 1|two.png|8"}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"one more|4", "two.png|8"}));
    Click(mEditor->GetRows()[1]->GetRemoveButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Substep 0|one more|4"}));
    // The remaining row has moved up to the top of the list, where the removed one stood.
    EXPECT_EQ(mEditor->GetRows()[0]->getBounds(), juce::Rectangle<int>(0, 0, 920, 60));
}

TEST_F(TutoStepEditorTest, WithoutATutorialNothingIsEdited)
{
    Open("");
    EXPECT_FALSE(mController->IsLoaded());
    Click(mEditor->GetAddTextButton());
    EXPECT_TRUE(Rows().empty());
    // The title check works on the editor's text and needs no step: the colon brings the message,
    // and the valid title after it simply stays in the editor.
    Type("Any: title");
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), TutoStepEditor::kWrongTitleMessage);
    Type("Any title");
    EXPECT_EQ(mEditor->GetTitleEditor().getText(), "Any title");
    // Two clicks enter and leave zone mode. Neither may rely on a current step, and the caption
    // ends as it does after a normal exit.
    Click(mEditor->GetZonesButton());
    Click(mEditor->GetZonesButton());
    EXPECT_EQ(mEditor->GetZonesButton().getButtonText(), "Zones Selection");
    Click(mEditor->GetCheckSpellButton());
    EXPECT_TRUE(mEditor->GetWarningLabels().empty());
}

TEST_F(TutoStepEditorTest, EditModeButtons)
{
    Open(R"(<screen cond="next" title="A" components="Label C"><zone x="1" y="2" w="3" h="4"/></screen>)");
    juce::TextButton& zones = mEditor->GetZonesButton();
    juce::TextButton& components = mEditor->GetComponentSelectionButton();
    // This caption appears only before the first use; once zone mode has been left, the button
    // reads "Zones Selection".
    EXPECT_EQ(zones.getButtonText(), "Zones Editor");

    Click(zones);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeZones);
    EXPECT_EQ(zones.getButtonText(), "Save Zones");
    EXPECT_TRUE(zones.getToggleState());
    EXPECT_TRUE(Picker().isVisible());
    // Drawn in the picker, stored in the step when leaving.
    TutoZone drawn;
    // Both rectangles are set because the comparison below reads mScaledArea.
    drawn.mArea = drawn.mScaledArea = {10, 20, 30, 40};
    Picker().GetZones().push_back(drawn);
    Click(zones);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeNone);
    EXPECT_EQ(zones.getButtonText(), "Zones Selection");
    EXPECT_FALSE(zones.getToggleState());
    EXPECT_FALSE(Picker().isVisible());
    // The zone from the file and the drawn one make two. So entering the mode has put the step's
    // zone into the picker, and leaving it has copied the picker's list back instead of adding to
    // the old one.
    ASSERT_EQ(Current().mZones.size(), Picker().GetZones().size());
    ASSERT_EQ(Current().mZones.size(), 2u);
    for (std::size_t i = 0; i < Current().mZones.size(); ++i)
        EXPECT_EQ(Current().mZones[i].mScaledArea, Picker().GetZones()[i].mScaledArea);

    Click(components);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeComponents);
    // The highlight comes from the step's components attribute as soon as the mode starts, without
    // a click on the label.
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("Label C")));
    // Zones over components: the components button goes off.
    Click(zones);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeZones);
    EXPECT_FALSE(components.getToggleState());
    EXPECT_FALSE(mController->IsHighlighted(&Get<SmartComponent>("Label C")));
    // The modes exclude each other in both directions. Going straight from zones to components
    // must also reset the zone button's caption and toggle, though that button was not clicked.
    Click(components);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeComponents);
    EXPECT_EQ(zones.getButtonText(), "Zones Selection");
    EXPECT_FALSE(zones.getToggleState());
    Click(components);
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeNone);
    EXPECT_FALSE(components.getToggleState());
}

TEST_F(TutoStepEditorTest, SwitchSlots)
{
    std::string signals;
    // Written from S8 down to S1, so slots filled in file order would start with S8. S2 alone is
    // off, which shows that each slot takes the value of its own signal.
    for (int i = 8; i >= 1; --i)
        signals += "<signal dest=\"S" + std::to_string(i) + "\" slot=\"" + (i == 2 ? "SwitchOff" : "SwitchOn") + "\"/>";
    Open("<screen cond=\"next\" title=\"A\">" + signals + "</screen><screen cond=\"next\" title=\"B\"/>");
    // The first six in name order fill the slots.
    for (int key = 0; key < TutoStepEditor::kSlotCount; ++key)
    {
        EXPECT_EQ(mEditor->GetSlotButton(key).getButtonText(), "S" + juce::String(key + 1)) << key;
        EXPECT_TRUE(mEditor->GetSlotBox(key).isVisible()) << key;
        EXPECT_EQ(mEditor->GetSlotBox(key).getSelectedId(), key == 1 ? kSwitchOff : kSwitchOn) << key;
    }
    // S7 and S8 have no slot, yet they must stay in the step: a refresh that wrote the slots back
    // as the full list would drop them.
    EXPECT_EQ(Current().mSignals.size(), 8u) << "refreshes change no signal";
    EXPECT_EQ(Current().mSignals.at("S2"), kSwitchOff);

    // A slot's value is written into the step.
    mEditor->GetSlotBox(3).setSelectedId(kSwitchOff, juce::sendNotificationAsync);
    Pump();
    // Slot 3 holds S4, as slots count from 0. The new value must be in the step's signals and in
    // the controller's slot list alike.
    EXPECT_EQ(Current().mSignals.at("S4"), kSwitchOff);
    EXPECT_EQ(mController->GetSwitchSlots().at(3).mSlot, kSwitchOff);

    Click(mEditor->GetSlotButton(2));
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeSwitches);
    EXPECT_EQ(mController->GetSelectedSwitchKey(), 2);
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("S3")));
    EXPECT_EQ(mEditor->GetZonesButton().getButtonText(), "Zones Selection") << "zone editing is left";
    Click(mEditor->GetSlotButton(2));
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeNone);
    EXPECT_FALSE(mEditor->GetSlotButton(2).getToggleState());
    EXPECT_FALSE(mController->IsHighlighted(&Get<SmartComponent>("S3")));
    // A click on another slot while one is selected moves the selection and stays in switch mode;
    // only a second click on the same slot leaves it.
    Click(mEditor->GetSlotButton(1));
    Click(mEditor->GetSlotButton(2));
    EXPECT_EQ(mController->GetEditMode(), TutoEditorController::kModeSwitches);
    EXPECT_EQ(mController->GetSelectedSwitchKey(), 2);
    EXPECT_FALSE(mEditor->GetSlotButton(1).getToggleState());
    EXPECT_TRUE(mEditor->GetSlotButton(2).getToggleState());

    // A step without signals shows empty slots.
    mController->SelectStep(1);
    Pump();
    for (int key = 0; key < TutoStepEditor::kSlotCount; ++key)
    {
        EXPECT_EQ(mEditor->GetSlotButton(key).getButtonText(), TutoStepEditor::kNoComponentText) << key;
        EXPECT_FALSE(mEditor->GetSlotBox(key).isVisible()) << key;
    }
}

TEST_F(TutoStepEditorTest, SpellWarningsListEveryTextsLines)
{
    if (!fs::exists(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultAffixFile))
        GTEST_SKIP() << "no system dictionary";
    Open(
        R"(<screen cond="next" title="A"><body style="header" text="Teh sound"/><body style="body" text="Fine words, and anothr"/></screen>)");
    // The checker is given a folder with a "dictionary" subfolder that holds en_US.aff and
    // en_US.dic, so the system's files are copied into that layout under the test's own folder.
    const fs::path resources = mFolder / "dictionaries";
    fs::create_directories(resources / "dictionary");
    fs::copy_file(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultAffixFile,
                  resources / "dictionary" / "en_US.aff");
    fs::copy_file(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultDictionaryFile,
                  resources / "dictionary" / "en_US.dic");
    ASSERT_TRUE(mController->OpenSpellChecker(resources.string()));
    // This line belongs to no text. The two labels expected after the click show that a check
    // empties the list before it adds its findings.
    mController->GetSpellWarnings().push_back("stale line");
    Click(mEditor->GetCheckSpellButton());
    const auto& labels = mEditor->GetWarningLabels();
    ASSERT_EQ(labels.size(), 2u);
    // The suggestions after the arrow depend on the installed dictionary, so only the misspelt
    // word and the arrow are compared.
    EXPECT_TRUE(labels[0]->getText().startsWith("Teh -> ")) << labels[0]->getText();
    EXPECT_TRUE(labels[1]->getText().startsWith("anothr -> ")) << labels[1]->getText();
    EXPECT_EQ(labels[1]->getBounds(), juce::Rectangle<int>(0, 16, 920, 16));
    // The lines are drawn in the warnings area below "Check Spell".
    const juce::Image image = sctest::Paint(*mEditor, "tuto_step_editor_spell");
    // The label sits inside a viewport, so its bounds are converted to the panel's coordinates
    // before pixels of the panel's picture are read. Over 20 of them must differ from the
    // background, which shows that the text is drawn and not covered or clipped.
    const juce::Rectangle<int> line = mEditor->getLocalArea(labels[0].get(), labels[0]->getLocalBounds());
    int inked = 0;
    for (int y = line.getY(); y < line.getBottom(); ++y)
        for (int x = line.getX(); x < line.getX() + 200; ++x)
            inked += image.getPixelAt(x, y).getARGB() != TutoStepEditor::kBackgroundColour ? 1 : 0;
    EXPECT_GT(inked, 20);
    // A refresh leaves them; the next check replaces them.
    mController->NotifyObservers();
    EXPECT_EQ(mEditor->GetWarningLabels().size(), 2u);
    // The corrected text has to reach the step before the check runs, hence the pump in between.
    // One warning is then left, from the second text.
    mEditor->GetRows()[0]->GetTextEditor().setText("The sound", true);
    Pump();
    Click(mEditor->GetCheckSpellButton());
    ASSERT_EQ(mEditor->GetWarningLabels().size(), 1u);
    EXPECT_TRUE(mEditor->GetWarningLabels()[0]->getText().startsWith("anothr -> "));
}

TEST_F(TutoStepEditorTest, PanelPictureWithATwoStepTutorial)
{
    Open(R"(<screen cond="next" title="Welcome to the synth" preset="/KYV V/Tutorials/T_Step1">
              <body style="header" text="Hello"/><body style="body" text="This tour shows the main panel."/>
              <signal dest="S1" slot="SwitchOn"/><signal dest="S2" slot="SwitchOff"/>
            </screen><screen cond="next" title="Second"/>)");
    EXPECT_EQ(mEditor->GetPresetLabel().getText(), "Preload preset: /KYV V/Tutorials/T_Step1");
    // The layout at 960 by 864.
    EXPECT_EQ(mEditor->GetButtonWidth(), 160);
    // Slots are 120 wide and start 130 apart from x 20, so slot 5 starts at 670. Each box lies
    // directly under its button, at 50 + 30 = 80.
    EXPECT_EQ(mEditor->GetSlotButton(5).getBounds(), juce::Rectangle<int>(20 + 5 * 130, 50, 120, 30));
    EXPECT_EQ(mEditor->GetSlotBox(1).getBounds(), juce::Rectangle<int>(150, 80, 120, 30));
    EXPECT_EQ(mEditor->GetRowsViewport().getBounds(), juce::Rectangle<int>(20, 115, 930, 720 - 50 - 115));
    EXPECT_EQ(mEditor->GetAddTextButton().getBounds(), juce::Rectangle<int>(0, 834, 160, 30));
    // The bottom row is made of 160 wide columns, a sixth of 960, and is 30 high from 834 to 864.
    // This button is in column 4 (640) and the zones button in column 5 (800), which ends at the
    // panel's right edge.
    EXPECT_EQ(mEditor->GetComponentSelectionButton().getBounds(), juce::Rectangle<int>(640, 834, 160, 30));
    EXPECT_EQ(mEditor->GetZonesButton().getBounds(), juce::Rectangle<int>(800, 834, 160, 30));
    EXPECT_EQ(mEditor->GetWarningsViewport().getBounds(), juce::Rectangle<int>(0, 700, 940, 124));
    EXPECT_EQ(mEditor->GetRows()[1]->GetStyleBox().getBounds(), juce::Rectangle<int>(805, 15, 57, 30));

    const juce::Image image = sctest::Paint(*mEditor, "tuto_step_editor");
    // Samples a point 3 pixels in from the left edge at half height, clear of the centred caption.
    // For the add button at (0, 834) and 30 high that is (3, 849) in the panel.
    const auto colourAt = [&](juce::Component& inChild) {
        const juce::Point<int> at = mEditor->getLocalPoint(&inChild, juce::Point<int>(3, inChild.getHeight() / 2));
        return image.getPixelAt(at.x, at.y).getARGB();
    };
    EXPECT_EQ(image.getPixelAt(480, 850).getARGB(), TutoStepEditor::kBackgroundColour);
    // The buttons carry their colours; the editor's look draws every button
    // with its own dark fill, as the product's does.
    const auto colours = [](juce::Button& inButton) {
        return std::make_pair(inButton.findColour(juce::TextButton::buttonColourId).getARGB(),
                              inButton.findColour(juce::TextButton::buttonOnColourId).getARGB());
    };
    const auto pair = [](juce::uint32 inColour) { return std::make_pair(inColour, inColour); };
    EXPECT_EQ(colours(mEditor->GetAddTextButton()), pair(TutoStepEditor::kAddTextColour));
    EXPECT_EQ(colours(mEditor->GetSlotButton(4)), pair(TutoStepEditor::kSlotColour));
    EXPECT_EQ(colours(mEditor->GetZonesButton()), pair(TutoStepEditor::kModeColour));
    // Only the normal colour is compared here, whereas the buttons above must have the same colour
    // for both states.
    EXPECT_EQ(colours(mEditor->GetRows()[0]->GetRemoveButton()).first, SubstepComponent::kRemoveColour);
    EXPECT_EQ(colourAt(mEditor->GetAddTextButton()), 0xFF1B1B20u) << std::hex << colourAt(mEditor->GetAddTextButton());
    EXPECT_EQ(colourAt(mEditor->GetRows()[0]->GetRemoveButton()), 0xFF1B1B20u);
}
