/*
 * Plays a timed animation on one widget: a fade, the frames of an image strip, or both. A
 * visibility request enters through CanChangeVisibility, which passes it, holds it back or hands
 * it to Start; Start decides whether the change matches the animation's type, and AnimatedStart
 * then takes the first Step. Step draws one step and re-arms the timer until the steps run out and
 * End settles the final visibility. A button toggle goes straight to Step instead. These paths
 * share the current step, the start time and the target visibility, so a new run must reset the
 * step and stop the old timer first.
 */
#include "actions/Animation.h"

#include "actions/EasingCurve.h"
#include "widgets/Button.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kStripKey = "img-path";
constexpr std::string_view kElement = "animation";

// Nanoseconds from a monotonic clock, so a change of the system time cannot make a running
// animation jump.
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// Turns the XML element into settings. The time, the step count and the type are required; the
// rest falls back to the defaults given here.
AnimationSettings Animation::ReadSettings(const XmlNode& inNode, SShared& ioShared)
{
    AnimationSettings settings;
    const auto& constants = ioShared.mDoubleConstants;
    settings.mTimeMs =
        XMLUtils::GetRequiredAttributeWithMax<std::int32_t>("time-ms", &inNode, nullptr, constants, kElement);
    settings.mSteps =
        XMLUtils::GetRequiredAttributeWithMax<std::int32_t>("nb-step", &inNode, nullptr, constants, kElement);
    settings.mType = XMLUtils::GetRequiredAttribute(ioShared, "type", &inNode, nullptr, kElement);
    settings.mImagePath = ioShared.ExpandBase(XMLUtils::GetStringAttribute("img-path", &inNode, nullptr, ""));
    if (!settings.mImagePath.empty())
    {
        settings.mImageExtension =
            ioShared.ExpandBase(XMLUtils::GetStringAttribute("img-ext", &inNode, nullptr, ".png"));
        // Accepts the extension with or without its dot: "png" becomes ".png".
        if (settings.mImageExtension.empty() || settings.mImageExtension.front() != '.')
            settings.mImageExtension.insert(0, ".");
    }
    settings.mReversed = XMLUtils::GetBoolAttribute("reverse", &inNode, nullptr, false);
    settings.mResetStepAtEnd = XMLUtils::GetBoolAttribute("reset-step-at-end", &inNode, nullptr, true);
    const bool fading = XMLUtils::GetBoolAttribute("alpha-fading", &inNode, nullptr, false);
    settings.mPreloadImages = XMLUtils::GetBoolAttribute("preload-images", &inNode, nullptr, true);
    settings.mDrawAsImage = XMLUtils::GetBoolAttribute("draw-as-image", &inNode, nullptr, false);
    const bool show = settings.mType == "show";
    // -1 marks an alpha as unset, and Step fades only when both ends are 0 or more. With
    // alpha-fading, "show" runs from 0 to 1 and the other types from 1 to 0; without it, giving
    // only alpha-begin or only alpha-end yields no fade.
    const float defaultBegin = fading ? (show ? 0.0f : 1.0f) : -1.0f;
    const float defaultEnd = fading ? (show ? 1.0f : 0.0f) : -1.0f;
    settings.mAlphaBegin =
        XMLUtils::GetAttributeWithMax<float>("alpha-begin", &inNode, nullptr, defaultBegin, constants);
    settings.mAlphaEnd = XMLUtils::GetAttributeWithMax<float>("alpha-end", &inNode, nullptr, defaultEnd, constants);
    // Only the element's own attribute names the curve: no style, no constants.
    if (const XmlAttribute* easing = inNode.first_attribute("easing"))
        settings.mEasing = EasingCurve::FromName(XmlValue(easing));
    settings.mTrigOnSignal = XMLUtils::GetBoolAttribute("trig-on-signal", &inNode, nullptr, false);
    settings.mTrigEvenOnFirstTime = XMLUtils::GetBoolAttribute("trig-even-on-first-time", &inNode, nullptr, false);
    settings.mLoop = XMLUtils::GetBoolAttribute("loop", &inNode, nullptr, false);
    settings.mRealTime = XMLUtils::GetBoolAttribute("real-time", &inNode, nullptr, false);
    return settings;
}

std::unique_ptr<Animation> Animation::Create(const XmlNode& inNode, const std::string& inTitle,
                                             SmartComponent* inWidget, SShared& ioShared)
{
    const AnimationSettings settings = ReadSettings(inNode, ioShared);
    if (settings.mType == "on" || settings.mType == "off")
    {
        // OnToggleStateChanged reads the toggle state through ButtonBase, so "on" and "off" could
        // never start on another widget.
        if (dynamic_cast<JuceVorlakeLib::ButtonBase*>(inWidget) == nullptr)
            KYV_THROW(inTitle, " should be a button to have access to type on or off");
    }
    else if (settings.mType != "show" && settings.mType != "hide")
        KYV_THROW("Type not known for animation ", inTitle, ". Enabled are show or hide");
    return std::make_unique<Animation>(inTitle, inWidget, settings);
}

Animation::Animation(const std::string& inTitle, SmartComponent* inWidget, const AnimationSettings& inSettings)
    : ISmartComponentListener(inTitle), mWidget(inWidget), mSettings(inSettings), mClock(SteadyNow)
{
    // Taken from the widget as it is now, so that later requests are compared with its real state.
    mTargetVisible = mWidget->isVisible();
    mWidget->AddListener(this);
    if (!mSettings.mImagePath.empty() && !LoadStrip())
        KYV_THROW("Can't find image strip ", mSettings.mImagePath, " for slider ", mWidget->getName().toStdString());
    RegisterSignal<void()>("AnimationStarted", &mStarted);
    RegisterSignal<void()>("AnimationEnded", &mEnded);
    RegisterSignal<void()>("AnimationLastStep", &mLastStep);
    RegisterSlot<void()>("TrigAnimation", [this] { TrigAnimation(); });
    RegisterSlot<void(const std::string&)>("SetImgPath", [this](const std::string& inPath) { SetImagePath(inPath); });
    // Only sets a flag: a run in progress plays on, and the next Start uses the flag up.
    RegisterSlot<void()>("CancelAnimation", [this] { mCancelled = true; });
    RegisterSlot<void()>("ResetAnimationCancelled", [this] { mCancelled = false; });
    RegisterSlot<void(double)>("SetRelativeSpeed", [this](double inSpeed) { SetRelativeSpeed(inSpeed); });
    RegisterSlot<void(int)>("SetReversed", [this](int inReversed) { SetReversed(inReversed); });
    RegisterSlot<void(int)>("SetEnabled", [this](int inEnabled) { mEnabled = inEnabled != 0; });
}

Animation::~Animation()
{
    stopTimer();
    // The pointer is null once OnSmartComponentDeleted has seen the widget go, and then there is
    // no listener list left to leave.
    if (mWidget != nullptr)
        mWidget->RemoveListener(this);
    DisconnectIncomingConnections();
}

bool Animation::LoadStrip()
{
    return mWidget->LoadNamedImageStrip(kStripKey, mSettings.mImagePath + mSettings.mImageExtension);
}

std::int64_t Animation::ElapsedMs() const
{
    return (mClock() - mStartTime) / 1'000'000;
}

// Milliseconds between two steps. The duration is spread over the gaps between steps, not over the
// steps: 500 ms and 11 steps give 50 ms at speed 1 and 25 ms at speed 2. A speed of zero or less
// gives 1 instead of being divided by.
int Animation::StepInterval() const
{
    // A single step has no interval to spread over: it ends on the next tick.
    const float divisor = static_cast<float>(std::max(mSettings.mSteps - 1, 1)) * mSpeed;
    if (divisor <= 0.0f)
        return 1;
    return std::max(1, static_cast<int>(static_cast<float>(mSettings.mTimeMs) / divisor));
}

// SetRelativeSpeed may pass zero or a negative remainder when the current interval is already used
// up; the next step then comes after 1 ms.
void Animation::RestartTimer(int inMilliseconds)
{
    startTimer(std::max(1, inMilliseconds));
}

// True lets the caller apply the change itself; false holds it back because nothing has to change,
// the signal is awaited, or Start has dealt with it.
bool Animation::CanChangeVisibility(SmartComponent* /*inComponent*/, bool inVisible)
{
    if (!mEnabled)
        return true;
    // The first request normally sets up the initial state of the GUI, so it is recorded and
    // passed on without an animation unless the settings ask for one.
    if (!mFirstRequestSeen)
    {
        mFirstRequestSeen = true;
        if (!mSettings.mTrigEvenOnFirstTime)
        {
            mTargetVisible = inVisible;
            return true;
        }
    }
    // A repeated request for the state already aimed at must not restart the run in progress.
    if (inVisible == mTargetVisible)
        return false;
    if (mSettings.mTrigOnSignal)
    {
        mPendingVisible = inVisible;
        // Only the direction the type animates waits for TrigAnimation. With type "show", hiding
        // passes at once, while showing is stored in mPendingVisible and held back.
        if ((inVisible && mSettings.mType == "hide") || (!inVisible && mSettings.mType == "show"))
        {
            mTargetVisible = inVisible;
            return true;
        }
        return false;
    }
    return Start(inVisible);
}

// Returns true when the caller still has to apply the visibility. Only "show" on showing and
// "hide" on hiding animate; a hiding widget stays visible until End.
bool Animation::Start(bool inVisible)
{
    if (!mEnabled || mWidget == nullptr)
        return false;
    // The cancellation covers one start: the request is dropped, the target stays as it was, and
    // the following start plays again.
    if (mCancelled)
    {
        mCancelled = false;
        return false;
    }
    mTargetVisible = inVisible;
    CLog::Write("gui", kLogNotice, "I'm visible ", inVisible ? 1 : 0, " :", mWidget->getName().toStdString(),
                " for animation ", GetListenerName());
    mCurrentStep = 0;
    mStartTime = mClock();
    stopTimer();
    const std::string& type = mSettings.mType;
    if (inVisible)
    {
        // The qualified call runs JUCE's own setVisible rather than an override. The widget has to
        // be visible before the first step, or the steps would draw nothing.
        mWidget->juce::Component::setVisible(true);
        if (type == "hide")
            return true;
        if (type != "show")
            return false;
    }
    else if (type != "hide")
        return true;
    AnimatedStart();
    return false;
}

void Animation::AnimatedStart()
{
    if (mSettings.mPreloadImages)
        for (int frame = 0; frame < mSettings.mSteps && !mSettings.mImagePath.empty(); ++frame)
            (void)mWidget->GetNamedImageFrame(kStripKey, frame);
    if (mSettings.mDrawAsImage)
        mWidget->SetCachedImageInUse(true, true);
    mStarted();
    // At speed 0 the run is prepared but paused; SetRelativeSpeed takes the first step once the
    // speed is no longer 0.
    if (mSpeed == 0.0f)
        return;
    Step();
}

void Animation::OnToggleStateChanged(SmartComponent* inComponent)
{
    const auto* button = dynamic_cast<JuceVorlakeLib::ButtonBase*>(inComponent);
    if (button == nullptr)
        return;
    const bool on = button->GetToggleState();
    // Each type reacts to one direction of the toggle: "on" plays when the button goes on, "off"
    // when it goes off. Start is bypassed, so AnimationStarted is not sent.
    if ((on && mSettings.mType == "on") || (!on && mSettings.mType == "off"))
    {
        mCurrentStep = 0;
        stopTimer();
        Step();
    }
}

void Animation::ShowFrame(int inStep)
{
    // Reversed, 10 steps map step 0 to frame 9 and step 9 to frame 0.
    const int frame = mSettings.mReversed ? mSettings.mSteps - inStep - 1 : inStep;
    mWidget->SetBackgroundDrawable(mWidget->GetNamedImageFrame(kStripKey, frame), false);
}

void Animation::Step()
{
    if (mWidget == nullptr)
        return;
    const std::int32_t steps = mSettings.mSteps;
    std::int32_t step = mCurrentStep;
    // A real-time animation of no duration counts its ticks: the elapsed
    // share of 0 ms is infinite, and its conversion to a step undefined.
    if (mSettings.mRealTime && mSettings.mTimeMs > 0)
    {
        // The step follows the clock, so late ticks skip frames instead of stretching the run: 250
        // ms into 500 ms with 10 steps is step 5, and at 500 ms step 10 ends it.
        step = static_cast<std::int32_t>(static_cast<float>(ElapsedMs()) / static_cast<float>(mSettings.mTimeMs) *
                                         static_cast<float>(steps));
        mCurrentStep = step;
    }
    if (step >= steps)
    {
        End();
        return;
    }
    if (step == steps - 1)
        mLastStep();
    if (mSettings.mAlphaBegin >= 0.0f && mSettings.mAlphaEnd >= 0.0f)
    {
        // One step is its own last: it shows the end of the fade.
        const float position = steps > 1 ? static_cast<float>(step) / static_cast<float>(steps - 1) : 1.0f;
        // The easing is applied to the interpolated alpha, not to the position: step 1 of 5 in a
        // fade from 1 to 0 hands 0.75 to the curve. The clamp keeps a curve that overshoots within
        // the range of an alpha.
        const float alpha = EasingCurve::Evaluate(
            position * (mSettings.mAlphaEnd - mSettings.mAlphaBegin) + mSettings.mAlphaBegin, mSettings.mEasing);
        mWidget->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
    }
    if (!mSettings.mImagePath.empty() && !mSettings.mDrawAsImage)
        ShowFrame(step);
    mWidget->repaint();
    // After the last step this equals the step count, so the next tick ends the run and the last
    // frame stays for one interval.
    ++mCurrentStep;
    // Once a speed has been set, the start time marks the latest step, which lets SetRelativeSpeed
    // subtract the part of the interval already spent.
    if (mSpeedWasSet)
        mStartTime = mClock();
    // A single-step animation is over once its one frame is shown.
    if (steps <= 1 && !mSettings.mRealTime)
    {
        End();
        return;
    }
    RestartTimer(StepInterval());
}

void Animation::End()
{
    mEnded();
    if (mSettings.mResetStepAtEnd)
        mCurrentStep = 0;
    if (mSettings.mDrawAsImage)
        mWidget->SetCachedImageInUse(false, true);
    stopTimer();
    // A hide takes effect only here, after its last step has been shown.
    if (!mTargetVisible)
        mWidget->juce::Component::setVisible(false);
    // Looping goes through Start again, so a pending CancelAnimation ends the loop: Start returns
    // early and the timer is already stopped.
    if (mSettings.mLoop)
    {
        // A loop over nothing to show would restart without end on one call.
        if (mSettings.mSteps > 0)
            Start(mTargetVisible);
        return;
    }
    // Without the reset, the last frame stays as the widget's background.
    if (mSettings.mResetStepAtEnd)
    {
        mWidget->SetBackgroundDrawable(juce::Image(), false);
        mWidget->repaint();
    }
}

void Animation::TrigAnimation()
{
    if (mSettings.mTrigOnSignal)
        Start(mPendingVisible);
}

void Animation::SetImagePath(const std::string& inPath)
{
    if (mWidget == nullptr)
        return;
    mSettings.mImagePath = inPath;
    // A strip that fails to load is only logged here, while the constructor throws for it.
    if (inPath.empty() || !LoadStrip())
        CLog::Write("gui", kLogError, "Can't find image strip ", inPath, " for slider ",
                    mWidget->getName().toStdString());
    if (!inPath.empty() && !mSettings.mDrawAsImage)
    {
        ShowFrame(mCurrentStep);
        mWidget->repaint();
    }
}

void Animation::SetRelativeSpeed(double inSpeed)
{
    mSpeedWasSet = true;
    // Zero pauses: the current step is kept, and the next speed other than 0 resumes from it.
    if (inSpeed == 0.0)
    {
        stopTimer();
        mSpeed = 0.0f;
        return;
    }
    const float previous = mSpeed;
    mSpeed = static_cast<float>(inSpeed);
    // A change between two speeds keeps the time already waited: 20 ms after a step, going from a
    // 50 ms to a 25 ms interval leaves 5 ms.
    if (previous == 0.0f)
        Step();
    else
        RestartTimer(StepInterval() - static_cast<int>(ElapsedMs()));
}

void Animation::SetReversed(int inReversed)
{
    const bool reversed = inReversed > 0;
    if (reversed == mSettings.mReversed)
        return;
    mSettings.mReversed = reversed;
    // Mirroring the step keeps the picture in place while the direction turns: with 10 steps, step
    // 3 becomes 6, which reversed is frame 3 again. When idle, a new run starts instead.
    if (isTimerRunning())
        mCurrentStep = mSettings.mSteps - mCurrentStep - 1;
    else
        Start(true);
}

void Animation::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != mWidget)
        return;
    stopTimer();
    // Step, Start and SetImagePath test for null, so later calls do nothing instead of reaching
    // the deleted widget.
    mWidget = nullptr;
}

void RegisterAnimationActions()
{
    // Repeated calls, even from several threads, register the creator once.
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("animation", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle) {
            SmartComponent* widget =
                ioBuilder.GetWidgetFromAttribute(inNode.first_attribute("component"), "component", "animation", true);
            return Animation::Create(inNode, inTitle, widget, ioBuilder.GetShared());
        });
    });
}

} // namespace Vorlake::JuceVorlakeLib
