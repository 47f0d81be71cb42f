// The sliding tab group: page changes of a parameter-driven tab group shown
// as a slide of the old page out and the new page in, with an easing curve
// and a motion blur on the pages that support it.
#pragma once

#include "actions/TabbedGroup.h"

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// A component that can be drawn with a motion blur while it moves. It keeps
// the blur state; the container widgets draw it.
class BlurableComponent : public SmartComponent
{
public:
    enum class Axis
    {
        None,
        Horizontal,
        Vertical
    };
    using SmartComponent::SmartComponent;

    void SetMotionBlur(float inAmount, bool inHorizontal);
    void EndMotionBlur();

    Axis GetBlurAxis() const { return mAxis; }
    float GetBlurRadius() const { return mRadius; }
    bool mNeedsRender = false;

private:
    Axis mAxis = Axis::None;
    float mRadius = 0.0f;
    bool mSavedClicks = true;
    bool mSavedChildClicks = true;
};

class SlidingTabbedGroupControlled : public TabbedGroupControlled, private juce::Timer
{
public:
    static constexpr int kTickMs = 50;

    using TabbedGroupControlled::TabbedGroupControlled;
    ~SlidingTabbedGroupControlled() override;

    void SelectPage(int inIndex, bool inFromButton) override;
    void InitFromXml(const XmlNode* inNode, SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;
    // One timer step (the timer calls it; tests step it themselves).
    void Tick();

    bool IsSliding() const { return isTimerRunning(); }
    int GetSteps() const { return mSteps; }
    int GetCurrentPage() const { return mCurrent; }
    int GetTargetPage() const { return mTarget; }
    bool IsBackward() const { return mBackward; }

private:
    void timerCallback() override { Tick(); }
    SmartComponent* FirstOf(int inPage) const;
    // Without two steps there is nothing to animate: the switch ends at once.
    void SwitchAtOnce();

    int mSlideTime = 0;
    int mSteps = 1;
    int mEasing = 0;
    int mCurrent = 0;
    int mTarget = 0;
    int mStep = 0;
    float mLastEased = 0.0f;
    bool mBackward = true;
    bool mInitialised = false;
    bool mCircular = false;
    bool mHorizontal = false;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
