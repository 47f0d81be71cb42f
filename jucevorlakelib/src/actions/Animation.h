// The "animation" action: plays one widget's show, hide or button on/off
// transition in fixed steps on a timer, fading its alpha along an easing curve
// and/or showing the frames of an image strip instead of its content.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SmartComponent;
class SShared;
} // namespace DeclarativeUI

struct AnimationSettings
{
    std::int32_t mTimeMs = 0;
    std::int32_t mSteps = 0;
    std::string mType;
    std::string mImagePath;
    std::string mImageExtension = ".png";
    bool mReversed = false;
    bool mResetStepAtEnd = true;
    bool mPreloadImages = true;
    bool mDrawAsImage = false;
    float mAlphaBegin = -1.0f;
    float mAlphaEnd = -1.0f;
    int mEasing = 0;
    bool mTrigOnSignal = false;
    bool mTrigEvenOnFirstTime = false;
    bool mLoop = false;
    bool mRealTime = false;
};

class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  private juce::Timer
{
public:
    // Steady-clock nanoseconds; tests replace it with a stepped clock.
    using Clock = std::function<std::int64_t()>;

    static std::unique_ptr<Animation> Create(const XmlNode& inNode, const std::string& inTitle,
                                             DeclarativeUI::SmartComponent* inWidget, DeclarativeUI::SShared& ioShared);
    static AnimationSettings ReadSettings(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    Animation(const std::string& inTitle, DeclarativeUI::SmartComponent* inWidget, const AnimationSettings& inSettings);
    ~Animation() override;

    // Returns whether the caller's visibility change may go ahead.
    bool Start(bool inVisible);
    // One step (the timer calls it; tests step it themselves).
    void Step();

    void TrigAnimation();
    void SetImagePath(const std::string& inPath);
    void SetRelativeSpeed(double inSpeed);
    void SetReversed(int inReversed);

    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnToggleStateChanged(DeclarativeUI::SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    bool IsRunning() const { return isTimerRunning(); }
    int GetInterval() const { return getTimerInterval(); }
    std::int32_t GetCurrentStep() const { return mCurrentStep; }
    bool GetTargetVisible() const { return mTargetVisible; }
    bool IsCancelled() const { return mCancelled; }
    bool IsEnabled() const { return mEnabled; }
    const AnimationSettings& GetSettings() const { return mSettings; }

private:
    void timerCallback() override { Step(); }
    void End();
    void AnimatedStart();
    void RestartTimer(int inMilliseconds);
    int StepInterval() const;
    std::int64_t ElapsedMs() const;
    bool LoadStrip();
    void ShowFrame(int inStep);

    DeclarativeUI::SignalOf<void()> mStarted;
    DeclarativeUI::SignalOf<void()> mEnded;
    DeclarativeUI::SignalOf<void()> mLastStep;
    bool mEnabled = true;
    DeclarativeUI::SmartComponent* mWidget = nullptr;
    AnimationSettings mSettings;
    std::int64_t mStartTime = 0;
    float mSpeed = 1.0f;
    bool mSpeedWasSet = false;
    bool mFirstRequestSeen = false;
    std::int32_t mCurrentStep = 0;
    // Before any request the widget's own visibility at construction stands in,
    // so an on/off animation never hides a button nobody asked to hide.
    bool mTargetVisible = false;
    bool mCancelled = false;
    bool mPendingVisible = false;
    Clock mClock;
};

void RegisterAnimationActions();

} // namespace Vorlake::JuceVorlakeLib
