#include "Tutorials/TutoEditor/TutoStepItem.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

TutoStepItem::TutoStepItem(TutoEditorController& inController, int inNumber, const std::string& inTitle, int inStepId,
                           bool inCurrent)
    : juce::ToggleButton("Step " + juce::String(inNumber)), mController(&inController), mStepId(inStepId),
      mCurrent(inCurrent)
{
    mNumberLabel.setText("Step " + juce::String(inNumber) + ": ", juce::dontSendNotification);
    mTitleLabel.setText(ShownTitle(inTitle), juce::dontSendNotification);
    // Clicks on the texts select the row.
    for (juce::Label* label : {&mNumberLabel, &mTitleLabel})
    {
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    mRemoveButton.setLookAndFeel(&mLookAndFeel);
    mRemoveButton.setColour(juce::TextButton::buttonColourId,
                            mLookAndFeel.findColour(juce::TextButton::buttonColourId));
    mRemoveButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(kRemoveOn));
    mRemoveButton.addListener(this);
    addAndMakeVisible(mRemoveButton);
    addListener(this);
}

TutoStepItem::~TutoStepItem()
{
    mRemoveButton.removeListener(this);
    removeListener(this);
    mRemoveButton.setLookAndFeel(nullptr);
}

juce::String TutoStepItem::ShownTitle(const std::string& inTitle)
{
    // Cut on characters, not bytes: a title with accents or typographic
    // quotes keeps its 50 characters and never ends in half of one.
    return juce::String::fromUTF8(inTitle.data(), static_cast<int>(inTitle.size()))
        .substring(0, static_cast<int>(kTitleLength))
        .removeCharacters("\n");
}

void TutoStepItem::resized()
{
    const int w = getWidth();
    const int y = (getHeight() - 20) / 2;
    mNumberLabel.setBounds(20, y, 50, 20);
    mTitleLabel.setBounds(90, y, std::min(w / 2, 400), 20);
    mRemoveButton.setBounds(w - 70, y, 50, 20);
}

void TutoStepItem::paintButton(juce::Graphics& ioGraphics, bool /*inHighlighted*/, bool /*inDown*/)
{
    ioGraphics.fillAll(juce::Colour(kBackground));
    if (mHover)
        ioGraphics.fillAll(juce::Colour(kHover));
    if (mCurrent)
    {
        ioGraphics.setColour(juce::Colour(kCurrentBorder));
        ioGraphics.drawRect(getLocalBounds(), 2);
    }
    ioGraphics.setColour(juce::Colours::white);
}

void TutoStepItem::mouseEnter(const juce::MouseEvent& inEvent)
{
    mHover = true;
    juce::ToggleButton::mouseEnter(inEvent);
    repaint();
}

void TutoStepItem::mouseExit(const juce::MouseEvent& inEvent)
{
    mHover = false;
    juce::ToggleButton::mouseExit(inEvent);
    repaint();
}

void TutoStepItem::buttonClicked(juce::Button* inButton)
{
    // Either call makes the controller notify its observers, which rebuild
    // every row: this row is gone when it returns, so nothing of it is read
    // afterwards.
    TutoEditorController* controller = mController;
    const int id = mStepId;
    if (inButton == &mRemoveButton)
        controller->DeleteStep(id);
    else if (inButton == this)
        controller->SelectStep(id);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
