// Layouts that move their children smoothly instead of placing them at once:
// "animated-layout" glides its stacked children to their new places whenever
// it is recomputed, "component-animator" moves them only when its "animate"
// slot is called, optionally back and forth between two key positions.
#pragma once

#include "actions/Layout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The motion engine the two animated layouts share: a list of moves driven
// by a timer, positions interpolated linearly over the duration, sizes
// changed at once.
class MovingLayout : public Layout, protected juce::Timer
{
public:
    // Steady-clock nanoseconds; tests replace it with a stepped clock.
    using Clock = std::function<std::int64_t()>;

    struct Move
    {
        std::int32_t mFromX = 0;
        std::int32_t mFromY = 0;
        std::int32_t mToX = 0;
        std::int32_t mToY = 0;
        // Steps applied; -1 once the move is finished.
        std::int32_t mTicks = 0;
        // Index in the layout's children, -1 when not one of them.
        std::int32_t mChild = -1;
        std::int64_t mLastTime = 0;
        double mElapsed = 0.0;
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComponent;

        bool IsFinished() const { return mTicks < 0; }
    };

    MovingLayout(const std::string& inTitle, LayoutConfig inConfig);
    ~MovingLayout() override;

    // One timer step (the timer calls it; tests step it themselves).
    void Step();

    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void SetContainerSize(int inWidth, int inHeight) override;

    void SetTiming(std::int32_t inDurationMs, std::int32_t inSteps);
    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    std::int32_t GetDuration() const { return mDuration; }
    std::int32_t GetSteps() const { return mSteps; }
    const std::vector<Move>& GetMoves() const { return mMoves; }
    bool IsMoving() const { return isTimerRunning(); }
    int GetInterval() const { return getTimerInterval(); }
    juce::Point<int> GetDeferredSize() const { return {mDeferredWidth, mDeferredHeight}; }

protected:
    void timerCallback() override { Step(); }
    // Without a duration or a step there is no motion to play: moves and
    // deferred sizes take effect at once.
    bool Animates() const { return mDuration > 0 && mSteps > 0; }
    std::int32_t ChildIndex(const DeclarativeUI::SmartComponent* inChild) const;
    bool IsItem(const DeclarativeUI::SmartComponent* inComponent) const { return ChildIndex(inComponent) >= 0; }
    void AppendMove(DeclarativeUI::SmartComponent& ioChild, juce::Point<int> inFrom, juce::Point<int> inTo);
    // The stacking pass: records the stacked bounds in the container, sizes
    // it to inTotal along the main axis and hands every child its stacked
    // top-left point.
    void StackChildren(std::int32_t inTotal,
                       const std::function<void(DeclarativeUI::SmartComponent&, int, int)>& inPlace);
    // Hides the children whose hiding waited for a motion, when none runs: a
    // resize with no motion to end would otherwise leave a child shown that
    // its page hid, for good.
    void ReleaseHeldBackWhenIdle();

    std::int32_t mDeferredWidth = -1;
    std::int32_t mDeferredHeight = -1;
    std::int32_t mDuration = 500;
    std::int32_t mSteps = 10;
    std::vector<Move> mMoves;

private:
    // Returns whether the move is finished.
    bool StepMove(std::size_t inIndex, std::int64_t inNow);
    void ApplyDeferredSize();
    void ShowRequestedVisibilities();

    Clock mClock;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mHeldBack;
};

class AnimatedLayout : public MovingLayout
{
public:
    static std::unique_ptr<AnimatedLayout> Create(const XmlNode& inNode, const std::string& inTitle,
                                                  DeclarativeUI::UIBuilder& ioBuilder);
    using MovingLayout::MovingLayout;

    void ResizeLayout(DeclarativeUI::SmartComponent* inComponent) override;
    void SetComponentBounds(DeclarativeUI::SmartComponent* inChild, int inX, int inY, int inWidth,
                            int inHeight) override;
};

class ComponentAnimator : public MovingLayout
{
public:
    // Fractions of the container's size.
    struct KeyPositions
    {
        float mInitialX = 0.0f;
        float mInitialY = 0.0f;
        float mFinalX = 0.0f;
        float mFinalY = 0.0f;
    };

    static std::unique_ptr<ComponentAnimator> Create(const XmlNode& inNode, const std::string& inTitle,
                                                     DeclarativeUI::UIBuilder& ioBuilder);
    ComponentAnimator(const std::string& inTitle, LayoutConfig inConfig);

    // The "animate" slot.
    void AnimateLayout();

    void PerformLayout(bool /*inFillCross*/) override {}
    void ResizeLayout(DeclarativeUI::SmartComponent* inComponent) override;
    std::int32_t GetTotalHeight() override;
    std::int32_t GetTotalWidth() override;

    void SetKeyPositions(const std::string& inTitle, const KeyPositions& inPositions)
    {
        mKeyPositions[inTitle] = inPositions;
    }
    const std::map<std::string, KeyPositions>& GetKeyPositions() const { return mKeyPositions; }

private:
    void MoveComponent(DeclarativeUI::SmartComponent& ioChild, int inX, int inY, int inWidth, int inHeight);

    std::map<std::string, KeyPositions> mKeyPositions;
};

// Registers "animated-layout" and "component-animator" with the action factory.
void RegisterAnimatedLayoutActions();

} // namespace Vorlake::JuceVorlakeLib
