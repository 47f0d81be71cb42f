// The "Utilities" page of the sound-design window: one row per batch
// operation on the working set (name affix, "AAA -> Aaa", instrument id,
// macros, one parameter got or set, the designer filter). The page holds no
// preset data: a press hands the controls' values to the controller, which
// reports through its status and the info bar.
#pragma once

#include "SoundDesignManager/SDLookAndFeel.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignManager/TypeaheadEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class TabUtils : public juce::Component,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public ObserverSoundDesigner
{
public:
    explicit TabUtils(SoundDesignerModeController& inController);
    ~TabUtils() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    void OnPackSelected() override {}
    void OnTaskFinished(int&) override {}

    // The controls, for tools and tests that press them.
    juce::TextEditor& GetAffixField() { return mAffixField; }
    juce::ComboBox& GetPositionBox() { return mPositionBox; }
    juce::ComboBox& GetActionBox() { return mActionBox; }
    juce::TextButton& GetAffixButton() { return mAffixButton; }
    juce::TextButton& GetFormatButton() { return mFormatButton; }
    juce::TextButton& GetCheckButton() { return mCheckButton; }
    TypeaheadEditor& GetParameterField() { return mParameterField; }
    juce::ComboBox& GetOperatorBox() { return mOperatorBox; }
    juce::TextEditor& GetValueField() { return mValueField; }
    juce::TextButton& GetGetSetButton() { return mGetSetButton; }
    juce::TextButton& GetResetButton() { return mResetButton; }
    juce::ComboBox& GetInstrumentBox() { return mInstrumentBox; }
    juce::TextButton& GetInstrumentButton() { return mInstrumentButton; }
    std::array<juce::TextButton, 5>& GetMacroResetButtons() { return mMacroResetButtons; }
    std::array<juce::TextButton, 5>& GetMacroRenameButtons() { return mMacroRenameButtons; }
    juce::TextButton& GetMacroFormatButton() { return mMacroFormatButton; }
    juce::ComboBox& GetDesignerBox() { return mDesignerBox; }
    // The variation row: built for an effect product whose variations the
    // browser does not show, absent otherwise.
    bool HasVariationRow() const { return mHasVariationRow; }
    juce::ComboBox& GetVariationBox() { return mVariationBox; }
    juce::TextButton& GetVariationButton() { return mVariationButton; }

private:
    void SetUpButton(juce::TextButton& ioButton, const juce::String& inText, juce::Colour inColour);
    void SetUpBox(juce::ComboBox& ioBox);
    void RefreshResultList();
    void GetOrSetParameter();
    void ResetMacrosNow(SoundDesignerModeController::MacroSelector inSelector);
    void Press(juce::Button* inButton);

    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController* mController;
    juce::Label mAffixLabel;
    juce::TextEditor mAffixField;
    juce::ComboBox mPositionBox;
    juce::ComboBox mActionBox;
    juce::TextButton mAffixButton;
    juce::Label mFormatLabel;
    juce::TextButton mFormatButton;
    juce::TextButton mCheckButton;
    juce::Label mParameterLabel;
    TypeaheadEditor mParameterField;
    juce::ComboBox mOperatorBox;
    juce::TextEditor mValueField;
    juce::TextButton mGetSetButton;
    juce::TextButton mResetButton;
    juce::Label mInstrumentLabel;
    juce::ComboBox mInstrumentBox;
    juce::TextButton mInstrumentButton;
    juce::Label mMacroResetLabel;
    std::array<juce::TextButton, 5> mMacroResetButtons;
    juce::Label mMacroRenameLabel;
    std::array<juce::TextButton, 5> mMacroRenameButtons;
    juce::TextButton mMacroFormatButton;
    juce::Label mDesignerLabel;
    juce::ComboBox mDesignerBox;
    bool mHasVariationRow = false;
    juce::Label mVariationLabel;
    juce::ComboBox mVariationBox;
    juce::TextButton mVariationButton;
    juce::Colour mBackground{0xFF27272d};
    int mLineThickness = 2;
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
