/*
 * Shows the controller's current step and turns clicks, typing and box choices into changes of
 * that step or of the controller's edit mode. Update is the way back: it discards the text rows,
 * builds new ones from the step, then refreshes title, preset and slots and lays everything out
 * again. Slot selection, component selection and zone editing exclude each other, so the handler
 * of each one switches off the buttons of the others. Many setters here suppress their
 * notification, since an announced change would come back to this panel as if the author had made
 * it.
 */
#include "Tutorials/TutoEditor/TutoStepEditor.h"

#include "Tutorials/TutoZoneSelection.h"

#include "DeclarativeUI/SmartComponent.h"
#include "NameValidator.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
namespace
{
// Both states get the same colour, so toggling does not change the button's base colour. With
// inToggles the button flips its own state before buttonClicked runs, which OnZonesEditor relies
// on.
void Colour(juce::TextButton& ioButton, juce::uint32 inColour, bool inToggles)
{
    ioButton.setColour(juce::TextButton::buttonColourId, juce::Colour(inColour));
    ioButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(inColour));
    ioButton.setClickingTogglesState(inToggles);
}

// The breaks are dropped and no space takes their place: "A\r\nB" becomes "AB".
std::string WithoutLineBreaks(std::string inText)
{
    inText.erase(
        std::remove_if(inText.begin(), inText.end(), [](char inChar) { return inChar == '\r' || inChar == '\n'; }),
        inText.end());
    return inText;
}
} // namespace

// Builds the fixed children and registers as observer last, when everything Update touches exists.
// The text rows are not built here but in Update.
TutoStepEditor::TutoStepEditor(TutoEditorController& inController) : mController(inController)
{
    addAndMakeVisible(mTitleLabel);
    mTitleEditor.addListener(this);
    addAndMakeVisible(mTitleEditor);
    addAndMakeVisible(mPresetLabel);
    mSavePresetButton.addListener(this);
    addAndMakeVisible(mSavePresetButton);

    // Keys 0 to 5 tie a button and the box below it to the controller's switch slot of the same
    // key. The maps are filled once and their entries stay, so at() with these keys cannot fail
    // later.
    for (int key = 0; key < kSlotCount; ++key)
    {
        auto button = std::make_unique<juce::TextButton>(kNoComponentText);
        button->setLookAndFeel(&mLookAndFeel);
        Colour(*button, kSlotColour, true);
        button->addListener(this);
        addAndMakeVisible(*button);
        mSlotButtons.emplace(key, std::move(button));

        auto box = std::make_unique<juce::ComboBox>();
        box->addItem(GetSwitchSlotName(kSwitchOn), kSwitchOn);
        box->addItem(GetSwitchSlotName(kSwitchOff), kSwitchOff);
        // The notification is delivered later, when the listener added on the next line is already
        // in place. comboBoxChanged drops it while the slot has no component.
        box->setSelectedId(kSwitchOn, juce::sendNotificationAsync);
        box->addListener(this);
        // Added without being shown: RefreshSlotButtons makes the box visible once its slot has a
        // component.
        addChildComponent(*box);
        mSlotBoxes.emplace(key, std::move(box));
    }

    // The false leaves ownership with this panel; the viewport must not delete a list that is a
    // plain member.
    mRowsViewport.setViewedComponent(&mRowsList, false);
    mRowsViewport.setScrollBarThickness(5);
    addAndMakeVisible(mRowsViewport);

    addAndMakeVisible(mSpellLabel);
    mCheckSpellButton.addListener(this);
    addAndMakeVisible(mCheckSpellButton);
    mWarningsViewport.setViewedComponent(&mWarningsList, false);
    mWarningsViewport.setScrollBarThickness(4);
    // Warnings scroll vertically only.
    mWarningsViewport.setScrollBarsShown(true, false);
    addAndMakeVisible(mWarningsViewport);

    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
    {
        button->setLookAndFeel(&mLookAndFeel);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    Colour(mAddTextButton, kAddTextColour, false);
    Colour(mComponentSelectionButton, kModeColour, true);
    Colour(mZonesButton, kModeColour, true);

    mController.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor()
{
    // The editor ends right before its controller: no dangling observer is
    // left for a notification on the way.
    mController.RemoveObserver(this);
    // The buttons end after the look they point at would otherwise.
    for (auto& [key, button] : mSlotButtons)
        button->setLookAndFeel(nullptr);
    for (juce::TextButton* button : {&mAddTextButton, &mComponentSelectionButton, &mZonesButton})
        button->setLookAndFeel(nullptr);
}

// Empty text passes, since there is no character to reject.
bool TutoStepEditor::IsAllowedTitle(const std::string& inText)
{
    return inText.find_first_not_of(kFileNameCharacters) == std::string::npos;
}

// -- Refresh ----------------------------------------------------------------------------------------

void TutoStepEditor::Update()
{
    // This may run inside a row's own handler ("Remove"): the rows go first
    // and nothing below reaches back into them.
    mRows.clear();
    // May be null; the panel then shows no rows, an empty title and no preset.
    StepController* step = mController.GetCurrentStepController();
    if (step != nullptr)
        for (std::size_t i = 0; i < step->mSubSteps.size(); ++i)
        {
            // Row i stands for mSubSteps[i] and is given that position as its index, so the rows
            // have to be rebuilt whenever texts are added, removed or reordered.
            const SubStep& text = step->mSubSteps[i];
            auto row = std::make_unique<SubstepComponent>(static_cast<int>(i), mController);
            row->GetTextEditor().setText(text.mText, false);
            row->GetStyleBox().setSelectedId(text.mStyle, juce::sendNotificationAsync);
            row->setName("Substep " + juce::String(static_cast<int>(i)));
            mRowsList.addAndMakeVisible(*row);
            mRows.push_back(std::move(row));
        }

    // Set without the editor's own (later) notification and checked here:
    // a title whose line breaks leave it reading as the text already shown
    // would otherwise send none and keep its breaks.
    mTitleEditor.setText(step != nullptr ? WithoutLineBreaks(step->mTitle) : std::string(), false);
    // This also writes the shown title back: a step title "In\ntro" is displayed and then stored
    // as "Intro".
    ValidateTitle();

    mTitleLabel.setText("Step " + juce::String(mController.GetCurrentStepPosition()) + " title ",
                        juce::dontSendNotification);
    mPresetLabel.setText(step != nullptr && !step->mPreset.empty() ? "Preload preset: " + step->mPreset : std::string(),
                         juce::dontSendNotification);
    RefreshSlotButtons();
    // Last, so the title label's width is the one of its new text.
    resized();
}

// Brings each slot's button and box in line with the controller. It leaves toggle states alone;
// those belong to the click handlers.
void TutoStepEditor::RefreshSlotButtons()
{
    const std::map<int, TutoEditorController::SwitchSlot>& slots = mController.GetSwitchSlots();
    for (int key = 0; key < kSlotCount; ++key)
    {
        juce::TextButton& button = *mSlotButtons.at(key);
        juce::ComboBox& box = *mSlotBoxes.at(key);
        // Null means that no component is set for this key. The slot map is read only past this
        // check, because at() throws for a key the map lacks.
        const DeclarativeUI::SmartComponent* component = mController.GetSwitchComponent(key);
        if (component == nullptr)
        {
            button.setButtonText(kNoComponentText);
            box.setVisible(false);
            continue;
        }
        button.setButtonText(component->getName());
        box.setVisible(true);
        // A changed selection reaches comboBoxChanged later and is written to the controller
        // again; an unchanged one sends nothing, so the exchange comes to rest.
        box.setSelectedId(slots.at(key).mSlot, juce::sendNotificationAsync);
    }
}

// -- Buttons ----------------------------------------------------------------------------------------

void TutoStepEditor::buttonClicked(juce::Button* inButton)
{
    // Slot buttons are recognised by address, as their text changes with the component.
    for (const auto& [key, button] : mSlotButtons)
        if (button.get() == inButton)
        {
            OnSlotButton(key);
            return;
        }
    if (inButton == &mAddTextButton)
        OnAddText();
    else if (inButton == &mComponentSelectionButton)
        OnComponentSelection();
    else if (inButton == &mSavePresetButton)
    {
        // A failure to write the preset is told to the author, not thrown
        // through the toolkit's click handling.
        mController.RunFileOperation("Save preset", [this] { mController.SaveStepPreset(); });
        // Shows the step's preset name as it stands after the save.
        Update();
    }
    else if (inButton == &mZonesButton)
        OnZonesEditor();
    else if (inButton == &mCheckSpellButton)
        CheckSpell();
}

// A click on the slot already being edited ends switch editing; a click on another one moves the
// selection there. With slot 2 selected, clicking 2 gives kModeNone and an unlit button, while
// clicking 4 keeps kModeSwitches and selects key 4.
void TutoStepEditor::OnSlotButton(int inKey)
{
    for (const auto& [key, button] : mSlotButtons)
    {
        if (key != inKey)
        {
            button->setToggleState(false, juce::dontSendNotification);
            continue;
        }
        // Has to be worked out before the two setters below, which overwrite the mode and the key
        // it compares.
        const bool again = mController.GetEditMode() == TutoEditorController::kModeSwitches &&
                           mController.GetSelectedSwitchKey() == key;
        mController.SetEditMode(again ? TutoEditorController::kModeNone : TutoEditorController::kModeSwitches);
        mController.SetSelectedSwitchKey(key);
        // The button shows the mode it left, whatever its toggle said before.
        button->setToggleState(!again, juce::dontSendNotification);
        mController.RefreshHighlights();
        mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
        LeaveZoneEditing();
        RefreshSlotButtons();
    }
}

void TutoStepEditor::OnAddText()
{
    // IsLoaded is asked first, so the current step is not requested before a tutorial is loaded.
    if (StepController* step = mController.IsLoaded() ? mController.GetCurrentStepController() : nullptr)
    {
        // The new text starts empty with style 1; Update then gives it a row like the others.
        step->AddSubstep({std::string(), 1});
        mController.NotifyObservers();
        mController.RefreshStepComponents();
    }
    Update();
}

// Works as a switch: a second click in component mode returns to kModeNone. Either way the slot
// selection falls back to key 0, the slot buttons go off and zone editing is left.
void TutoStepEditor::OnComponentSelection()
{
    // Read before SetEditMode replaces the mode.
    const bool again = mController.GetEditMode() == TutoEditorController::kModeComponents;
    mController.SetEditMode(again ? TutoEditorController::kModeNone : TutoEditorController::kModeComponents);
    mController.SetSelectedSwitchKey(0);
    mComponentSelectionButton.setToggleState(!again, juce::dontSendNotification);
    mController.RefreshHighlights();
    for (const auto& [key, button] : mSlotButtons)
        button->setToggleState(false, juce::dontSendNotification);
    RefreshSlotButtons();
    LeaveZoneEditing();
}

// The first click enters zone mode and renames the button to "Save Zones"; the second returns to
// kModeNone and stores the zones through LeaveZoneEditing.
void TutoStepEditor::OnZonesEditor()
{
    // The button has already flipped when this runs, so true means it was just switched on. The
    // mode below, in contrast, is still the one from before the click.
    const bool on = mZonesButton.getToggleState();
    const bool again = mController.GetEditMode() == TutoEditorController::kModeZones;
    mController.SetEditMode(again ? TutoEditorController::kModeNone : TutoEditorController::kModeZones);
    mController.SetSelectedSwitchKey(0);
    mController.RefreshHighlights();
    if (on)
    {
        mZonesButton.setButtonText("Save Zones");
        mComponentSelectionButton.setToggleState(false, juce::dontSendNotification);
        for (const auto& [key, button] : mSlotButtons)
            button->setToggleState(false, juce::dontSendNotification);
        RefreshSlotButtons();
    }
    else
        LeaveZoneEditing();
}

// Copies the picker's zones into the current step and resets the button. The handlers of the other
// two modes call it as well, so changing mode keeps zones drawn so far. The copy replaces the
// step's whole zone list and does not ask whether zone editing was on, so the picker has to hold
// the current step's zones at every call.
void TutoStepEditor::LeaveZoneEditing()
{
    TutoZoneSelection* picker = mController.GetZonePicker();
    // Without a step or a picker nothing is copied, but the button is still reset below.
    if (StepController* step = mController.GetCurrentStepController(); step != nullptr && picker != nullptr)
        step->mZones = picker->GetZones();
    mZonesButton.setButtonText("Zones Selection");
    mZonesButton.setToggleState(false, juce::dontSendNotification);
}

// -- Title, switches and spelling ---------------------------------------------------------------------

void TutoStepEditor::textEditorTextChanged(juce::TextEditor& inEditor)
{
    if (&inEditor == &mTitleEditor)
        ValidateTitle();
}

// Runs on each change of the title field and at each Update. An allowed title goes straight into
// the step; otherwise the field shows the message and the step keeps the last title it accepted.
void TutoStepEditor::ValidateTitle()
{
    const std::string text = mTitleEditor.getText().toStdString();
    if (!IsAllowedTitle(text))
    {
        // Set without notification, or the message itself would come back here to be checked as a
        // title.
        mTitleEditor.setText(kWrongTitleMessage, false);
        return;
    }
    if (StepController* step = mController.IsLoaded() ? mController.GetCurrentStepController() : nullptr)
        step->SetTitle(text, mController.GetDocument());
}

// Stores the chosen state for the slot's component. It also runs for selections made by code,
// since those are announced asynchronously, so the checks below must tolerate a slot that has been
// emptied meanwhile.
void TutoStepEditor::comboBoxChanged(juce::ComboBox* inBox)
{
    const auto found = std::find_if(mSlotBoxes.begin(), mSlotBoxes.end(),
                                    [inBox](const auto& inEntry) { return inEntry.second.get() == inBox; });
    if (found == mSlotBoxes.end())
        return;
    const int key = found->first;
    if (mController.GetSwitchComponent(key) == nullptr)
        return;
    const std::string slotName = inBox->getText().toStdString();
    // An id of 0 is how the combo box reports that no item is selected.
    if (inBox->getSelectedId() == 0 || slotName.empty())
        return;
    // The entry's name is the one the step's signals are keyed by.
    const std::string name = mController.GetSwitchSlots().at(key).mName;
    // The step's entry under this name is removed before the controller gets the new slot. Erasing
    // a name that has no entry does nothing.
    if (StepController* step = mController.IsLoaded() ? mController.GetCurrentStepController() : nullptr)
        step->mSignals.erase(name);
    // The number comes from the item's text, the same names GetSwitchSlotName supplied when the
    // box was filled.
    mController.SetSwitchSlot(name, GetSwitchSlotNumber(slotName));
}

// Checks the text as it stands in the rows' editors and shows one label for each warning line. The
// controller's list is emptied first, so warnings of an earlier check do not linger.
void TutoStepEditor::CheckSpell()
{
    mController.GetSpellWarnings().clear();
    for (const std::unique_ptr<SubstepComponent>& row : mRows)
        mController.CheckSpell(row->GetTextEditor().getText().toStdString());
    mWarningLabels.clear();
    for (const std::string& line : mController.GetSpellWarnings())
    {
        auto label = std::make_unique<juce::Label>(juce::String(), line);
        label->setFont(juce::Font(static_cast<float>(mWarningLineHeight)));
        mWarningsList.addAndMakeVisible(*label);
        mWarningLabels.push_back(std::move(label));
    }
    // New labels have no size until the layout gives them one and fits the list's height to their
    // number.
    resized();
    repaint();
}

// -- Layout -------------------------------------------------------------------------------------------

void TutoStepEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = mMargin;
    // Whole-number division: a width of 1200 gives bottom buttons of 200. The value is kept in a
    // member for GetButtonWidth.
    mButtonWidth = w / 6;
    const int b = mButtonWidth;
    const int y1 = 2 * m + mTitleRowHeight;
    const int y2 = y1 + 30;
    const int y3 = y2 + 35;

    const int titleWidth = m + mTitleLabel.getFont().getStringWidth(mTitleLabel.getText());
    mTitleLabel.setBounds(m, 0, titleWidth, mTitleRowHeight);
    mTitleEditor.setBounds(titleWidth + 2 * m, 0, mTitleItemWidth, mTitleRowHeight);
    mPresetLabel.setBounds((w - mTitleItemWidth) / 2, 0, mTitleItemWidth, mTitleRowHeight);
    mSavePresetButton.setBounds(w - mTitleItemWidth, 0, mTitleItemWidth, mTitleRowHeight);

    for (int key = 0; key < kSlotCount; ++key)
    {
        // At a width of 1200 the slots are 150 wide and 160 apart: slot 0 starts at 20, slot 5 at
        // 820.
        const int x = 2 * m + key * (w / 8 + m);
        mSlotButtons.at(key)->setBounds(x, y1, w / 8, 30);
        mSlotBoxes.at(key)->setBounds(x, y2, w / 8, 30);
    }

    // Subtracting y3 fixes the bottom edge of the rows instead of their height. For a height of
    // 800, y3 is 115 and the rows get 666 - 20 - 30 - 115 = 501, so they end at 616.
    const int rowsHeight = static_cast<int>(0.8333333f * static_cast<float>(h)) - 2 * m - mBottomRowHeight - y3;
    mRowsViewport.setBounds(2 * m, y3, w - 3 * m, rowsHeight);
    // One margin narrower than the viewport, which leaves room for the vertical scroll bar beside
    // the rows.
    const int listWidth = w - 4 * m;
    // Each row takes 65 with its gap: three rows make a list of 195, with rows at 0, 65 and 130.
    mRowsList.setSize(listWidth, (mRowHeight + mRowGap) * static_cast<int>(mRows.size()));
    for (std::size_t i = 0; i < mRows.size(); ++i)
        mRows[i]->setBounds(0, (mRowHeight + mRowGap) * static_cast<int>(i), listWidth, mRowHeight);

    const int yb = mRowsViewport.getBottom();
    const int spellWidth = mSpellLabel.getFont().getStringWidth(mSpellLabel.getText());
    mSpellLabel.setBounds(0, yb + m, spellWidth, 20);
    mCheckSpellButton.setBounds(spellWidth + m, yb + m, spellWidth, 20);
    // The height makes the warnings end one margin above the bottom buttons: at a height of 800
    // they run from 646 to 760, and the buttons start at 770.
    mWarningsViewport.setBounds(0, yb + m + 20, w - 2 * m, h - 2 * m - mBottomRowHeight - yb - 20);
    mWarningsList.setSize(w, mWarningLineHeight * static_cast<int>(mWarningLabels.size()));
    for (std::size_t j = 0; j < mWarningLabels.size(); ++j)
        mWarningLabels[j]->setBounds(0, mWarningLineHeight * static_cast<int>(j), listWidth, mWarningLineHeight);

    mAddTextButton.setBounds(0, h - mBottomRowHeight, b, mBottomRowHeight);
    // The two mode buttons sit side by side at the right edge, at 800 and 1000 for a width of
    // 1200.
    mComponentSelectionButton.setBounds(w - 2 * b, h - mBottomRowHeight, b, mBottomRowHeight);
    mZonesButton.setBounds(w - b, h - mBottomRowHeight, b, mBottomRowHeight);
}

void TutoStepEditor::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackgroundColour);
}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
