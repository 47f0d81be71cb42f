// One row of the tutorial editor's step list.
#pragma once

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

// One row of the step list: the step's number and title, "Remove", the
// current step framed. A click on the row selects its step.
class TutoStepItem : public juce::ToggleButton, public juce::Button::Listener
{
public:
    static constexpr int kTitleLength = 50;
    static constexpr juce::uint32 kBackground = 0xFF27272D;
    static constexpr juce::uint32 kCurrentBorder = 0xFF007491;
    static constexpr juce::uint32 kHover = 0xFF47474D;
    static constexpr juce::uint32 kRemoveOn = 0xFF8B0000;

    TutoStepItem(TutoEditorController& inController, int inNumber, const std::string& inTitle, int inStepId,
                 bool inCurrent);
    ~TutoStepItem() override;

    // The first 50 characters of a title with its line feeds removed.
    static juce::String ShownTitle(const std::string& inTitle);

    void resized() override;
    void paintButton(juce::Graphics& ioGraphics, bool inHighlighted, bool inDown) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void buttonClicked(juce::Button* inButton) override;

    int GetStepId() const { return mStepId; }
    bool IsCurrent() const { return mCurrent; }
    bool IsHovered() const { return mHover; }
    juce::Label& GetNumberLabel() { return mNumberLabel; }
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextButton& GetRemoveButton() { return mRemoveButton; }

private:
    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    juce::Label mNumberLabel;
    juce::Label mTitleLabel;
    juce::TextButton mRemoveButton{"Remove"};
    int mStepId;
    bool mHover = false;
    bool mCurrent;
};

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
