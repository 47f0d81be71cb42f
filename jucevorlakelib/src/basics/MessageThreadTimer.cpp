#include "basics/MessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace
{

std::atomic<bool> sProcessExiting{false};

void MarkExiting()
{
    sProcessExiting.store(true);
}

// Whether this thread may change the toolkit's timers now.
bool MayTouchTimersHere()
{
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

bool ToolkitRuns()
{
    return !sProcessExiting.load() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

} // namespace

// The toolkit's timer, shared with the messages posted for it: the owner may
// go (on any thread) while a request or a callback is on its way.
struct MessageThreadTimer::Core : juce::Timer, std::enable_shared_from_this<Core>
{
    explicit Core(MessageThreadTimer& inOwner) : mOwner(&inOwner) {}

    void timerCallback() override
    {
        // A release elsewhere during the callback leaves the object alive.
        const std::shared_ptr<Core> self = shared_from_this();
        const std::lock_guard<std::recursive_mutex> lock(mOwnerMutex);
        if (mOwner != nullptr && mWanted.load() > 0)
            mOwner->timerCallback();
    }

    // On the message thread: the toolkit's timer follows the state asked for.
    void Apply()
    {
        const int wanted = mWanted.load();
        if (wanted > 0)
            juce::Timer::startTimer(wanted);
        else
            juce::Timer::stopTimer();
    }

    // From another thread: the message thread applies the latest request.
    // One message on its way serves every request made before it runs.
    void Post()
    {
        if (mPosted.exchange(true))
            return;
        std::weak_ptr<Core> weak = weak_from_this();
        const bool posted = juce::MessageManager::callAsync([weak] {
            if (const std::shared_ptr<Core> core = weak.lock())
            {
                core->mPosted.store(false);
                if (ToolkitRuns())
                    core->Apply();
            }
        });
        if (!posted)
            mPosted.store(false);
    }

    void Request(int inIntervalMs)
    {
        mWanted.store(inIntervalMs);
        if (!ToolkitRuns())
            return;
        if (MayTouchTimersHere())
        {
            Apply();
            return;
        }
        Post();
        // A stop from another thread returns once a callback running on the
        // message thread has finished: an owner stopping its timer in its
        // destructor is not called while it goes.
        if (inIntervalMs == 0)
            const std::lock_guard<std::recursive_mutex> wait(mOwnerMutex);
    }

    std::recursive_mutex mOwnerMutex;
    MessageThreadTimer* mOwner;
    std::atomic<int> mWanted{0};
    std::atomic<bool> mPosted{false};
};

namespace
{

// Timers left as they are at process exit: reachable, so that a leak checker
// does not count them, and never destroyed, as their destructor would use the
// toolkit.
void KeepAtExit(std::shared_ptr<MessageThreadTimer::Core> inCore)
{
    static std::mutex* const sMutex = new std::mutex;
    static auto* const sKept = new std::vector<std::shared_ptr<MessageThreadTimer::Core>>;
    const std::lock_guard<std::mutex> lock(*sMutex);
    sKept->push_back(std::move(inCore));
}

} // namespace

MessageThreadTimer::MessageThreadTimer() : mCore(std::make_shared<Core>(*this))
{
    // The toolkit's statics were made before the first timer: the process
    // exit is seen before they are destroyed, whoever owns the timers.
    static const bool sWatched = (ToolkitTimers::WatchProcessExit(), true);
    (void)sWatched;
}

MessageThreadTimer::~MessageThreadTimer()
{
    {
        // Waits for a callback running on the message thread.
        const std::lock_guard<std::recursive_mutex> lock(mCore->mOwnerMutex);
        mCore->mOwner = nullptr;
        mCore->mWanted.store(0);
    }
    if (sProcessExiting.load())
    {
        KeepAtExit(std::move(mCore));
        return;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || MayTouchTimersHere())
    {
        mCore.reset();
        return;
    }
    // The toolkit's timer is stopped and freed on the message thread; if
    // nothing can be posted any more the toolkit is going and it goes here.
    std::shared_ptr<Core> core = std::move(mCore);
    juce::MessageManager::callAsync([core] { core->Apply(); });
}

void MessageThreadTimer::startTimer(int inIntervalMs)
{
    mCore->Request(std::max(1, inIntervalMs));
}

void MessageThreadTimer::startTimerHz(int inTimesPerSecond)
{
    if (inTimesPerSecond > 0)
        startTimer(1000 / inTimesPerSecond);
    else
        stopTimer();
}

void MessageThreadTimer::stopTimer()
{
    mCore->Request(0);
}

bool MessageThreadTimer::isTimerRunning() const
{
    return mCore->mWanted.load() > 0;
}

int MessageThreadTimer::getTimerInterval() const
{
    return mCore->mWanted.load();
}

// -- MessageThreadMultiTimer ----------------------------------------------------------------------

class MessageThreadMultiTimer::Callback final : public MessageThreadTimer
{
public:
    Callback(MessageThreadMultiTimer& inOwner, int inId) : mOwner(inOwner), mId(inId) {}
    void timerCallback() override { mOwner.timerCallback(mId); }

private:
    MessageThreadMultiTimer& mOwner;
    const int mId;
};

MessageThreadMultiTimer::MessageThreadMultiTimer() = default;

MessageThreadMultiTimer::~MessageThreadMultiTimer()
{
    std::map<int, std::unique_ptr<Callback>> timers;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        timers.swap(mTimers);
    }
}

void MessageThreadMultiTimer::startTimer(int inTimerId, int inIntervalMs)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    std::unique_ptr<Callback>& timer = mTimers[inTimerId];
    if (!timer)
        timer = std::make_unique<Callback>(*this, inTimerId);
    timer->startTimer(inIntervalMs);
}

void MessageThreadMultiTimer::stopTimer(int inTimerId)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (const auto found = mTimers.find(inTimerId); found != mTimers.end())
        found->second->stopTimer();
}

bool MessageThreadMultiTimer::isTimerRunning(int inTimerId) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mTimers.find(inTimerId);
    return found != mTimers.end() && found->second->isTimerRunning();
}

int MessageThreadMultiTimer::getTimerInterval(int inTimerId) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mTimers.find(inTimerId);
    return found != mTimers.end() ? found->second->getTimerInterval() : 0;
}

// -- ToolkitTimers --------------------------------------------------------------------------------

namespace ToolkitTimers
{

void MarkProcessExiting()
{
    MarkExiting();
}

bool IsProcessExiting()
{
    return sProcessExiting.load();
}

void WatchProcessExit()
{
    std::atexit(&MarkExiting);
}

} // namespace ToolkitTimers

} // namespace Vorlake::JuceVorlakeLib
