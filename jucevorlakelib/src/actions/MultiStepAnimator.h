// The "ms-component-animator" action: moves and resizes a set of widgets
// inside a root widget through a sequence of steps, forwards or backwards,
// drawing each through a transform that maps its real bounds onto the
// animated rectangle. Rectangles are fractions of the root's size, so the
// animation follows the root when it is resized.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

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
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI

class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public DeclarativeUI::IViewControlled,
                                      private juce::Timer
{
public:
    // Steady-clock nanoseconds; tests replace it with a stepped clock.
    using Clock = std::function<std::int64_t()>;
    static constexpr int kTickMs = 40;

    // One step of a widget; rectangles are fractions of the root's size.
    struct StepRecord
    {
        juce::Rectangle<double> mStart;
        juce::Rectangle<double> mEnd;
        double mDurationMs = 0.0;
        int mEasing = 0;
        bool mDrawAsImage = true;
        bool mToFront = false;
        bool mNoStart = false;
    };

    // The step a widget is moving through; rectangles in pixels.
    struct Running
    {
        std::int32_t mStep = -1;
        // 1 forwards, 0 backwards.
        std::int32_t mDirection = 1;
        juce::Rectangle<double> mStart;
        juce::Rectangle<double> mEnd;
        double mDurationMs = 0.0;
        int mEasing = 0;
        std::int64_t mLastTime = 0;
        double mElapsed = 0.0;
        bool mRunning = false;
    };

    static std::unique_ptr<MultipleStepComponentAnimator> Create(const XmlNode& inNode, const std::string& inTitle,
                                                                 DeclarativeUI::UIBuilder& ioBuilder);
    MultipleStepComponentAnimator(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                  DeclarativeUI::SmartComponent* inRoot, const std::vector<int>& inParamIds);
    ~MultipleStepComponentAnimator() override;

    // Of the bound parameters, the last whose name holds "Disable" switches the
    // animation off, else the last whose name holds "Position" chooses the
    // direction; a name missing from inNames is the parameter's own.
    void AssignParameterRoles(const std::vector<std::string>& inNames);
    void AddWidget(DeclarativeUI::SmartComponent* inWidget, std::vector<StepRecord> inSteps, int inInitialStep);
    void SetOneWay(bool inOneWay) { mOneWay = inOneWay; }
    // While set, a step change puts the widgets at once where it ends (a running move ends there too).
    void SetImmediate(bool inImmediate) { mImmediate = inImmediate; }
    bool IsImmediate() const { return mImmediate; }

    // The "animate" slot: 1 (or more) forwards, 0 (or less) backwards.
    void AnimateAll(int inDirection);
    // The "interuptVoid" slot.
    void Interrupt();
    // One timer step (the timer calls it; tests step it themselves).
    void Tick();

    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnAllGUILoaded() override;
    void UpdateViewFromModel(int inParamId) override;

    void SetClock(Clock inClock) { mClock = std::move(inClock); }
    bool IsTicking() const { return isTimerRunning(); }
    bool IsDisabled() const { return mDisabled; }
    bool GetDirection() const { return mDirection; }
    int GetDisableId() const { return mDisableId; }
    int GetPositionId() const { return mPositionId; }
    // The widget's current step, -1 when it has none.
    int GetCurrentStep(const DeclarativeUI::SmartComponent* inWidget) const;
    const std::map<DeclarativeUI::SmartComponent*, Running>& GetRunning() const { return mRunning; }
    // A step's rectangle in pixels of the root's current size.
    juce::Rectangle<double> ToPixels(const juce::Rectangle<double>& inFractions) const;

private:
    void timerCallback() override { Tick(); }
    void AnimateOne(DeclarativeUI::SmartComponent* inWidget, int inDirection);
    void StartNextStep(DeclarativeUI::SmartComponent* inWidget, int inDirection, int inIndex);
    void TickOne(DeclarativeUI::SmartComponent* inWidget, Running& ioRunning, std::int64_t inNow);
    void PlaceAtStep(DeclarativeUI::SmartComponent* inWidget, int inIndex, bool inEnd);
    void Stopped();
    void ForgetRunning();

    DeclarativeUI::SmartComponent* mRoot;
    std::int32_t mDisableId = -1;
    std::int32_t mPositionId = -1;
    bool mDisabled = false;
    bool mOneWay = false;
    bool mImmediate = false;
    bool mGuiLoaded = false;
    bool mDirection = false;
    std::map<DeclarativeUI::SmartComponent*, Running> mRunning;
    std::map<DeclarativeUI::SmartComponent*, std::vector<StepRecord>> mSteps;
    std::map<DeclarativeUI::SmartComponent*, int> mInitialSteps;
    std::map<DeclarativeUI::SmartComponent*, int> mCurrentSteps;
    DeclarativeUI::SignalOf<void(int)> mIsRunning;
    DeclarativeUI::SignalOf<void()> mEnded;
    DeclarativeUI::SignalOf<void(int)> mDirectionSignal;
    Clock mClock;
};

// Puts the widget's real bounds onto inShown through its transform (scale,
// then translation); a side of zero length keeps its scale.
void ShowBoundsAt(juce::Component& ioWidget, const juce::Rectangle<double>& inShown);

void RegisterMultiStepAnimatorAction();

} // namespace Vorlake::JuceVorlakeLib
