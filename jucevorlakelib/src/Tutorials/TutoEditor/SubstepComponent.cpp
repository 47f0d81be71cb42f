/*
 * Ties a text box, a style box and a remove button to one entry of the current step's text list.
 * The row stores an index, not a pointer, and EditedText looks the entry up again for each edit,
 * so an edit without a matching entry changes nothing. Removing erases the entry and then has the
 * controller refresh everything that shows the step.
 */
#include "Tutorials/TutoEditor/SubstepComponent.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
SubstepComponent::SubstepComponent(int inIndex, TutoEditorController& inController)
    : mIndex(inIndex), mController(inController)
{
    mText.setMultiLine(true, true);
    mText.setReturnKeyStartsNewLine(true);
    mText.addListener(this);
    addAndMakeVisible(mText);

    // The item id is the style value; style 0 ("title") is not offered.
    for (int style = 1; style < kStyleCount; ++style)
        mStyle.addItem(GetStyleName(style), style);
    // The notification is delivered later from the message loop, so the listener added below
    // receives it. comboBoxChanged then stores whichever style is selected at that moment.
    mStyle.setSelectedId(1, juce::sendNotificationAsync);
    mStyle.addListener(this);
    addAndMakeVisible(mStyle);

    mRemove.setLookAndFeel(&mLookAndFeel);
    mRemove.setColour(juce::TextButton::buttonColourId, juce::Colour(kRemoveColour));
    mRemove.addListener(this);
    addAndMakeVisible(mRemove);
}

SubstepComponent::~SubstepComponent()
{
    mRemove.setLookAndFeel(nullptr);
}

// The pointer leads into a vector and is good only until that list changes, so use it at once and
// do not keep it.
SubStep* SubstepComponent::EditedText() const
{
    StepController* step = mController.IsLoaded() ? mController.GetCurrentStepController() : nullptr;
    if (step == nullptr || mIndex < 0 || static_cast<std::size_t>(mIndex) >= step->mSubSteps.size())
        return nullptr;
    return &step->mSubSteps[static_cast<std::size_t>(mIndex)];
}

void SubstepComponent::buttonClicked(juce::Button* inButton)
{
    if (inButton != &mRemove)
        return;
    // The notification rebuilds the editor's rows and so deletes this one:
    // everything needed afterwards is taken first, and nothing of the row is
    // touched once the observers have run.
    TutoEditorController& controller = mController;
    const int index = mIndex;
    StepController* step = controller.IsLoaded() ? controller.GetCurrentStepController() : nullptr;
    if (step == nullptr)
        return;
    // Later texts move down by one: after text 1 of three goes, text 2 is at index 1, so the
    // remaining rows need new indexes.
    if (index >= 0 && static_cast<std::size_t>(index) < step->mSubSteps.size())
        step->mSubSteps.erase(step->mSubSteps.begin() + index);
    controller.NotifyObservers();
    controller.RefreshStepComponents();
}

void SubstepComponent::textEditorTextChanged(juce::TextEditor& inEditor)
{
    if (&inEditor != &mText)
        return;
    if (SubStep* text = EditedText())
        text->mText = mText.getText().toStdString();
}

void SubstepComponent::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox != &mStyle)
        return;
    const int id = mStyle.getSelectedId();
    if (SubStep* text = EditedText(); text != nullptr && id >= 0 && id < kStyleCount)
        text->mStyle = id;
}

void SubstepComponent::resized()
{
    // For a row of 800 by 40 the text takes 700 across, then the style box and the button take 50
    // each, both 20 high and starting at y 10.
    const int w = getWidth();
    const int h = getHeight();
    mText.setBounds(0, 0, 7 * w / 8, h);
    mStyle.setBounds(7 * w / 8, h / 4, w / 16, h / 2);
    mRemove.setBounds(15 * w / 16, h / 4, w / 16, h / 2);
}

void SubstepComponent::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(juce::Colours::white);
}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
