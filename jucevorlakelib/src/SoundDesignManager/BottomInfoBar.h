// The status bar at the bottom of the sound-design window: the status text
// flashed in its kind's colour and faded to black, the progress bar and the
// CANCEL button while a task runs. Its timer is the controller's only path to
// the UI: it copies the status and turns a finished task into the observers'
// OnTaskFinished.
#pragma once

#include "SoundDesignManager/SDLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class SoundDesignerModeController;

// The colour of a status kind; another kind keeps inCurrent.
juce::Colour StatusKindColour(int inKind, juce::Colour inCurrent);

class BottomInfoBar : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    static constexpr int kTimerMs = 3;
    static constexpr float kFadeStep = 0.0075f;

    BottomInfoBar(SoundDesignerModeController* inController, std::atomic<double>* inProgress,
                  std::atomic<int>* inState);
    ~BottomInfoBar() override;

    // What UpdateInfoBar asks: CANCEL shown, fade restarted, timer restarted.
    void Restart();
    void ShowHelp(const std::string& inText);
    void HideHelp();

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* inButton) override;
    void timerCallback() override;

    const juce::Label& GetLabel() const { return mLabel; }
    juce::TextButton& GetCancelButton() { return mCancel; }
    float GetFade() const { return mFade; }
    juce::Colour GetStatusColour() const { return mStatusColour; }

private:
    SDLookAndFeel mLookAndFeel;
    float mFade = 0.0f;
    juce::Label mLabel;
    SoundDesignerModeController* mController;
    juce::Colour mStatusColour{0xFF000000};
    juce::Colour mSavedColour{0xFF000000};
    juce::String mSavedText;
    bool mHelpShown = false;
    juce::TextButton mCancel{"CANCEL"};
    std::atomic<double>* mProgressSource;
    std::atomic<int>* mStateSource;
    juce::Colour mBarColour{0xFF03bcfa};
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
