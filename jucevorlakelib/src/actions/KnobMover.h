// The "knob-mover" action: plays a show or hide animation over a group of
// real controls by drawing look-alike fakes in an overlay, never touching the
// controls or their parameters.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Slider;
namespace DeclarativeUI
{
class SShared;
}

// Draws the real slider's image for its own current value.
class FakeSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeSlider(Slider* inReal);
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RefreshBounds();

    float mTarget = 0.0f;
    float mStart = 1.0f;
    float mCurrent = 1.0f;
    Slider* mReal = nullptr;
};

// Draws what the real component draws as its content.
class FakeComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeComponent(DeclarativeUI::SmartComponent* inReal);
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RefreshBounds();

    DeclarativeUI::SmartComponent* mReal = nullptr;
};

class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  private juce::Timer
{
public:
    static std::unique_ptr<KnobMover> Create(const XmlNode& inNode, const std::string& inName,
                                             DeclarativeUI::SmartComponent* inContainer,
                                             DeclarativeUI::SShared& ioShared);

    KnobMover(const std::string& inName, DeclarativeUI::SmartComponent* inContainer, std::int32_t inTimeMs,
              std::int32_t inSteps, const std::string& inType);
    ~KnobMover() override;

    void GetComponents(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void StartAnimation();
    void StopAnimation() { stopTimer(); }
    // One timer step (the timer calls it; tests step it themselves).
    void Step();
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    bool IsRunning() const { return isTimerRunning(); }
    int GetInterval() const { return getTimerInterval(); }
    std::int32_t GetStepCounter() const { return mCounter; }
    std::int32_t GetSteps() const { return mSteps; }
    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeKnobs() const { return mFakeKnobs; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const { return mFakeComponents; }

private:
    void timerCallback() override { Step(); }
    void DestroyFakes();
    // Listens to a real control so that its deletion ends the mover.
    void WatchReal(DeclarativeUI::SmartComponent* inReal);

    DeclarativeUI::SignalOf<void()> mEnded;
    DeclarativeUI::SignalOf<void()> mLastStep;
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    std::int32_t mTimeMs = 0;
    std::int32_t mSteps = 1;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeKnobs;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    std::int32_t mCounter = 0;
};

void RegisterKnobMoverAction();

} // namespace Vorlake::JuceVorlakeLib
