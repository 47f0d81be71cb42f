// The timers of the modulation widgets: juce::MultiTimer timers that a test
// can run from a stepped clock instead of the message loop, so the hover and
// drag delays (50, 100, 150 and 300 ms) are exercised without waiting.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{

class SteppedMultiTimer : public juce::MultiTimer
{
public:
    SteppedMultiTimer() = default;
    ~SteppedMultiTimer() override;
    SteppedMultiTimer(const SteppedMultiTimer&) = delete;
    SteppedMultiTimer& operator=(const SteppedMultiTimer&) = delete;

    void StartTimer(int inTimerId, int inIntervalMs);
    void StopTimer(int inTimerId);
    bool IsTimerRunning(int inTimerId) const;

    // Switches every timer of the process between the message loop (false,
    // the default) and the stepped clock. Message thread only.
    static void UseSteppedClock(bool inStepped);
    // Moves the stepped clock forward, firing every timer that falls due on
    // the way, in time order (a timer that stays running fires again after
    // its interval).
    static void AdvanceSteppedClock(int inMilliseconds);
};

} // namespace Vorlake::JuceVorlakeLib
