// One row of the step editor's text list: the text of the current step at
// one index, its style and a "Remove" button. Edits go straight into the
// controller's current step; the row itself is rebuilt on every refresh.
#pragma once

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class SubstepComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::TextEditor::Listener,
                         public juce::ComboBox::Listener,
                         public TutoCompObserver
{
public:
    SubstepComponent(int inIndex, TutoEditorController& inController);
    ~SubstepComponent() override;
    SubstepComponent(const SubstepComponent&) = delete;
    SubstepComponent& operator=(const SubstepComponent&) = delete;

    // The row follows its editor, never the controller.
    void Update() override {}

    void buttonClicked(juce::Button* inButton) override;
    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;
    void resized() override;
    void paint(juce::Graphics& ioGraphics) override;

    int GetIndex() const { return mIndex; }
    juce::TextEditor& GetTextEditor() { return mText; }
    juce::ComboBox& GetStyleBox() { return mStyle; }
    juce::TextButton& GetRemoveButton() { return mRemove; }

    static constexpr juce::uint32 kRemoveColour = 0xFF8B0000;

private:
    // The text this row edits, or null without a loaded tutorial, a current
    // step or a text at the index.
    SubStep* EditedText() const;

    int mIndex = 0;
    TutoEditorController& mController;
    TELookAndFeel mLookAndFeel;
    juce::TextEditor mText;
    juce::ComboBox mStyle;
    juce::TextButton mRemove{"Remove"};
    juce::Colour mColour{0xFF27272D};
};
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
