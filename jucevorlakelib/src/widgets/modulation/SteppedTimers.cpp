/*
 * Routes the start, stop and query calls of a timer either to JUCE's message-loop timers or to one
 * process-wide table keyed by owner and then by id. While the stepped clock is on, a timer in the
 * table fires only inside AdvanceSteppedClock, which calls timerCallback directly. The two sets
 * are separate, so a timer started in one mode is not seen by calls made in the other.
 */
#include "widgets/modulation/SteppedTimers.h"

#include <map>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
struct Pending
{
    std::int64_t mDue = 0;
    int mInterval = 0;
};

struct SteppedClock
{
    bool mOn = false;
    std::int64_t mNow = 0;
    std::map<SteppedMultiTimer*, std::map<int, Pending>> mTimers;
};

SteppedClock& Clock()
{
    static SteppedClock clock;
    return clock;
}
} // namespace

SteppedMultiTimer::~SteppedMultiTimer()
{
    // Without this the table would keep a pointer to a destroyed owner and the next advance would
    // call it.
    Clock().mTimers.erase(this);
}

void SteppedMultiTimer::StartTimer(int inTimerId, int inIntervalMs)
{
    SteppedClock& clock = Clock();
    if (!clock.mOn)
    {
        startTimer(inTimerId, inIntervalMs);
        return;
    }
    // An interval of 0 would make the timer due again at the same instant, and the loop in
    // AdvanceSteppedClock would never end.
    const int interval = inIntervalMs < 1 ? 1 : inIntervalMs;
    clock.mTimers[this][inTimerId] = {clock.mNow + interval, interval};
}

void SteppedMultiTimer::StopTimer(int inTimerId)
{
    SteppedClock& clock = Clock();
    if (!clock.mOn)
    {
        stopTimer(inTimerId);
        return;
    }
    const auto found = clock.mTimers.find(this);
    if (found != clock.mTimers.end())
        found->second.erase(inTimerId);
}

bool SteppedMultiTimer::IsTimerRunning(int inTimerId) const
{
    const SteppedClock& clock = Clock();
    if (!clock.mOn)
        return isTimerRunning(inTimerId);
    const auto found = clock.mTimers.find(const_cast<SteppedMultiTimer*>(this));
    return found != clock.mTimers.end() && found->second.count(inTimerId) != 0;
}

void SteppedMultiTimer::UseSteppedClock(bool inStepped)
{
    SteppedClock& clock = Clock();
    clock.mOn = inStepped;
    clock.mNow = 0;
    clock.mTimers.clear();
}

void SteppedMultiTimer::AdvanceSteppedClock(int inMilliseconds)
{
    SteppedClock& clock = Clock();
    const std::int64_t end = clock.mNow + inMilliseconds;
    for (;;)
    {
        // The earliest due timer; callbacks may start, stop or destroy timers,
        // so the search starts again after every one.
        SteppedMultiTimer* owner = nullptr;
        int id = 0;
        // One past the end, so a timer due exactly at the end still fires: from 0, an interval of
        // 50 advanced by 100 fires at 50 and at 100.
        std::int64_t due = end + 1;
        for (auto& [timer, pending] : clock.mTimers)
            for (auto& [timerId, entry] : pending)
                if (entry.mDue < due)
                {
                    owner = timer;
                    id = timerId;
                    due = entry.mDue;
                }
        if (owner == nullptr)
            break;
        // The clock stands at the due time during the callback, so a timer started there counts
        // from that moment.
        clock.mNow = due;
        Pending& entry = clock.mTimers[owner][id];
        // Rescheduled before the callback, so that a stop or restart made inside it has the last
        // word. The callback may also erase the entry, so the reference must not be used after it.
        entry.mDue = due + entry.mInterval;
        owner->timerCallback(id);
    }
    clock.mNow = end;
}

} // namespace Vorlake::JuceVorlakeLib
