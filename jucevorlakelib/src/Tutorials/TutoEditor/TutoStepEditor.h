// The tutorial editor's right-hand panel: the current step's title, texts,
// switch slots, components, zones and preloaded preset, and a spell check of
// its texts. It holds no tutorial data of its own: every edit goes into the
// controller's current step, and every change of the controller comes back
// through its observer list.
#pragma once

#include "Tutorials/TutoEditor/SubstepComponent.h"
#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class TutoStepEditor : public juce::Component,
                       public juce::Button::Listener,
                       public juce::TextEditor::Listener,
                       public juce::ComboBox::Listener,
                       public TutoCompObserver
{
public:
    static constexpr int kSlotCount = 6;
    static constexpr const char* kWrongTitleMessage = "Wrong character in step name !";
    static constexpr const char* kNoComponentText = "Select Component";

    explicit TutoStepEditor(TutoEditorController& inController);
    ~TutoStepEditor() override;
    TutoStepEditor(const TutoStepEditor&) = delete;
    TutoStepEditor& operator=(const TutoStepEditor&) = delete;

    // Rebuilds the rows and shows the current step.
    void Update() override;

    void buttonClicked(juce::Button* inButton) override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    void resized() override;
    void paint(juce::Graphics& ioGraphics) override;

    // True when every character may stand in a step title or a tutorial name.
    static bool IsAllowedTitle(const std::string& inText);

    // -- The children, for the window and for tests -------------------------------
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextEditor& GetTitleEditor() { return mTitleEditor; }
    juce::Label& GetPresetLabel() { return mPresetLabel; }
    juce::TextButton& GetSavePresetButton() { return mSavePresetButton; }
    juce::TextButton& GetSlotButton(int inKey) { return *mSlotButtons.at(inKey); }
    juce::ComboBox& GetSlotBox(int inKey) { return *mSlotBoxes.at(inKey); }
    const std::vector<std::unique_ptr<SubstepComponent>>& GetRows() const { return mRows; }
    juce::Viewport& GetRowsViewport() { return mRowsViewport; }
    juce::Label& GetSpellLabel() { return mSpellLabel; }
    juce::TextButton& GetCheckSpellButton() { return mCheckSpellButton; }
    juce::Viewport& GetWarningsViewport() { return mWarningsViewport; }
    const std::vector<std::unique_ptr<juce::Label>>& GetWarningLabels() const { return mWarningLabels; }
    juce::TextButton& GetAddTextButton() { return mAddTextButton; }
    juce::TextButton& GetComponentSelectionButton() { return mComponentSelectionButton; }
    juce::TextButton& GetZonesButton() { return mZonesButton; }
    int GetButtonWidth() const { return mButtonWidth; }

    static constexpr juce::uint32 kBackgroundColour = 0xFF27272D;
    static constexpr juce::uint32 kAddTextColour = 0xFF008000;
    static constexpr juce::uint32 kSlotColour = 0xFF006400;
    static constexpr juce::uint32 kModeColour = 0xFF00008B;

private:
    void RefreshSlotButtons();
    void LeaveZoneEditing();
    void ValidateTitle();
    void CheckSpell();
    void OnSlotButton(int inKey);
    void OnComponentSelection();
    void OnZonesEditor();
    void OnAddText();

    TutoEditorController& mController;
    TELookAndFeel mLookAndFeel;

    juce::Label mTitleLabel{{}, "Step Title "};
    juce::TextEditor mTitleEditor;
    juce::Label mPresetLabel;
    juce::TextButton mSavePresetButton{"Save current state as preloaded preset"};

    std::map<int, std::unique_ptr<juce::TextButton>> mSlotButtons;
    std::map<int, std::unique_ptr<juce::ComboBox>> mSlotBoxes;

    // The list outlives its viewport and its rows (members end in reverse).
    juce::Component mRowsList;
    std::vector<std::unique_ptr<SubstepComponent>> mRows;
    juce::Viewport mRowsViewport;

    juce::Label mSpellLabel{{}, "Spell warnings:"};
    juce::TextButton mCheckSpellButton{"Check Spell"};
    juce::Component mWarningsList;
    std::vector<std::unique_ptr<juce::Label>> mWarningLabels;
    juce::Viewport mWarningsViewport;

    juce::TextButton mAddTextButton{"Add Text"};
    juce::TextButton mComponentSelectionButton{"Component Selection"};
    juce::TextButton mZonesButton{"Zones Editor"};

    int mButtonWidth = 50;
    juce::Colour mBackgroundColour{kBackgroundColour};
    int mBottomRowHeight = 30;
    int mTitleItemWidth = 250;
    int mTitleRowHeight = 30;
    int mWarningLineHeight = 16;
    int mRowHeight = 60;
    int mRowGap = 5;
    int mMargin = 10;
};
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
