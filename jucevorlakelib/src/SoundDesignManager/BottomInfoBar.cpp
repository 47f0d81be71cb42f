/*
 * Shows the status of a SoundDesignerModeController, and the progress of its running task, by
 * polling. Restart begins a cycle: each timer tick copies the status text and colour, then acts on
 * the shared atomic task state. While that state is Running the tick only repaints; on Finished it
 * hands the result to the controller; in other states it advances the fade until the timer stops.
 * The bar reads both atomics and writes neither, and paint picks between progress and status from
 * the same state.
 */
#include "SoundDesignManager/BottomInfoBar.h"

#include "SoundDesignManager/SoundDesignerModeController.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

juce::Colour StatusKindColour(int inKind, juce::Colour inCurrent)
{
    switch (inKind)
    {
        case StatusKind::Error:
            return juce::Colour(0xFFFF0000);
        case StatusKind::Success:
            return juce::Colour(0xFF008000);
        case StatusKind::Warning:
            return juce::Colour(0xFFFF8C00);
        case StatusKind::Progress:
            return juce::Colour(0xFF0000FF);
        case StatusKind::Notice:
            return juce::Colour(0xFFDAA520);
        default:
            return inCurrent;
    }
}

// The three pointers are kept, not owned, and may be null. A controller that is given must outlive
// the bar, since the destructor calls it again.
BottomInfoBar::BottomInfoBar(SoundDesignerModeController* inController, std::atomic<double>* inProgress,
                             std::atomic<int>* inState)
    : mController(inController), mProgressSource(inProgress), mStateSource(inState)
{
    mLabel.setText("Please select a Pack and press Validate", juce::dontSendNotification);
    mLabel.setFont(juce::Font(20.0f));
    mLabel.setJustificationType(juce::Justification::centred);
    mLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(mLabel);
    mCancel.setColour(juce::TextButton::buttonColourId, mBarColour);
    mCancel.setColour(juce::TextButton::buttonOnColourId, mBarColour);
    mCancel.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mCancel.setLookAndFeel(&mLookAndFeel);
    // Added hidden: the button appears with the first Restart.
    addChildComponent(mCancel);
    mCancel.addListener(this);
    if (mController != nullptr)
        mController->SetInfoBar(this);
}

BottomInfoBar::~BottomInfoBar()
{
    stopTimer();
    // Unregisters only while this bar is still the registered one, so a bar that took its place
    // stays connected.
    if (mController != nullptr && mController->GetInfoBar() == this)
        mController->SetInfoBar(nullptr);
    mCancel.setLookAndFeel(nullptr);
}

void BottomInfoBar::Restart()
{
    // The split layout is set whatever the task state; the first tick that finds the task neither
    // Running nor Finished gives the label its full width back. At width 400 the label gets 300
    // and the button 100.
    mCancel.setVisible(true);
    const int w = getWidth();
    const int h = getHeight();
    mLabel.setBounds(0, 0, static_cast<int>(0.75 * w), h);
    mCancel.setBounds(static_cast<int>(0.75 * w), 0, static_cast<int>(0.25 * w), h);
    mFade = 0.0f;
    startTimer(kTimerMs);
}

void BottomInfoBar::ShowHelp(const std::string& inText)
{
    // One text and one colour are saved, so HideHelp has to come before the next ShowHelp.
    mSavedColour = mStatusColour;
    mSavedText = mLabel.getText();
    mLabel.setText(juce::String::fromUTF8(inText.c_str()), juce::dontSendNotification);
    mStatusColour = StatusKindColour(StatusKind::Notice, mStatusColour);
    mHelpShown = true;
    repaint();
}

void BottomInfoBar::HideHelp()
{
    mHelpShown = false;
    mLabel.setText(mSavedText, juce::dontSendNotification);
    mStatusColour = mSavedColour;
    repaint();
}

void BottomInfoBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    if (mStateSource != nullptr && mStateSource->load() == TaskState::Running)
    {
        mLabel.setBounds(0, 0, static_cast<int>(0.75 * w), h);
        mCancel.setBounds(static_cast<int>(0.75 * w), 0, static_cast<int>(0.25 * w), h);
    }
    else
        mLabel.setBounds(0, 0, w, h);
}

void BottomInfoBar::buttonClicked(juce::Button* inButton)
{
    // Only asks for the stop: ValidatePack and FixAll test the request before each item, so the
    // item in hand is completed first.
    if (inButton == &mCancel && mController != nullptr)
        mController->RequestCancel();
}

void BottomInfoBar::timerCallback()
{
    if (mController == nullptr)
        return;
    const auto [text, kind] = mController->GetStatus();
    mLabel.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
    mStatusColour = StatusKindColour(kind, mStatusColour);
    const int state = mStateSource != nullptr ? mStateSource->load() : TaskState::Idle;
    if (state == TaskState::Running)
    {
        repaint();
        return;
    }
    // The timer keeps running here, so a status set after the read above still reaches the label
    // on the next tick.
    if (state == TaskState::Finished)
    {
        mController->DeliverFinishedTask();
        repaint();
        return;
    }
    mCancel.setVisible(false);
    mLabel.setBounds(0, 0, getWidth(), getHeight());
    mFade += kFadeStep;
    // About 100 steps of 0.0075 reach 0.75, then the fade jumps to its end value.
    if (mFade >= 0.75f)
    {
        mFade = 1.0f;
        stopTimer();
    }
    repaint();
}

void BottomInfoBar::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (mStateSource != nullptr && mStateSource->load() == TaskState::Running)
    {
        g.fillAll(juce::Colours::black);
        const double progress = mProgressSource != nullptr ? mProgressSource->load() : 0.0;
        const int limit = static_cast<int>(std::lround(0.75 * w));
        // Clamped because progress is a sum of rounded steps and may pass 1. At width 400,
        // progress 0.5 fills 150 of the 300 pixels beside the button.
        const int p = std::clamp(static_cast<int>(std::lround(progress * 0.75 * w)), 0, limit);
        g.setColour(mBarColour);
        g.fillRect(0, 0, p, h);
        return;
    }
    const juce::uint8 alpha = mFade <= 0.0f   ? 0
                              : mFade >= 1.0f ? 255
                                              : static_cast<juce::uint8>(std::lround(255.0f * mFade));
    // With help shown the overlay has the Notice colour, so the bar stays gold at any fade value;
    // black would hide it once the fade has ended.
    const juce::Colour over = (mHelpShown ? juce::Colour(0xFFDAA520) : juce::Colours::black).withAlpha(alpha);
    g.fillAll(mStatusColour.overlaidWith(over));
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
