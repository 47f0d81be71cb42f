// The tutorial editor window's content: the toolbar at the top left, the list
// of the open tutorial's steps below it with New Step, Move Up and Move Down,
// and the step editor on the right. Every panel follows the controller; the
// rows are rebuilt on each of its notifications.
#pragma once

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoEditorToolbar.h"
#include "Tutorials/TutoEditor/TutoStepEditor.h"
#include "Tutorials/TutoEditor/TutoStepItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

class ContentWindow : public juce::Component, public juce::Button::Listener, public TutoCompObserver
{
public:
    static constexpr juce::uint32 kBackground = 0xFF1B1B20;
    static constexpr juce::uint32 kNewStepOn = 0xFF008000;
    static constexpr juce::uint32 kMoveColour = 0xFF00008B;
    static constexpr int kToolbarHeight = 30;
    static constexpr int kRowHeight = 35;
    static constexpr int kButtonHeight = 30;

    explicit ContentWindow(TutoEditorController& inController);
    ~ContentWindow() override;

    void Update() override;
    void resized() override;
    void paint(juce::Graphics& ioGraphics) override;
    void buttonClicked(juce::Button* inButton) override;

    // The current step one place up or down the list and in the document;
    // nothing at either end or without a current step.
    void MoveCurrentStep(bool inDown);

    TutoEditorToolbar& GetToolbar() { return *mToolbar; }
    TutoStepEditor& GetStepEditor() { return *mStepEditor; }
    juce::Component& GetStepList() { return mStepList; }
    juce::Viewport& GetViewport() { return mViewport; }
    juce::TextButton& GetNewStepButton() { return mNewStepButton; }
    juce::TextButton& GetMoveUpButton() { return mMoveUpButton; }
    juce::TextButton& GetMoveDownButton() { return mMoveDownButton; }
    // The rows in list order.
    const std::vector<std::unique_ptr<TutoStepItem>>& GetRows() const { return mRows; }

private:
    TELookAndFeel mLookAndFeel;
    TutoEditorController* mController;
    juce::Colour mBackground{kBackground};
    std::unique_ptr<TutoEditorToolbar> mToolbar;
    std::unique_ptr<TutoStepEditor> mStepEditor;
    juce::Component mStepList;
    juce::Viewport mViewport;
    juce::TextButton mNewStepButton{"New Step"};
    juce::TextButton mMoveUpButton{"Move Up"};
    juce::TextButton mMoveDownButton{"Move Down"};
    int mRowCount = 0;
    // Owned here, shown by the list component; destroyed before it.
    std::vector<std::unique_ptr<TutoStepItem>> mRows;
};

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
