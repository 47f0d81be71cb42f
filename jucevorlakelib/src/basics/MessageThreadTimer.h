// Timers that any thread may start and stop, and that leave the toolkit alone
// once it has shut down.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{

// The toolkit's list of timers belongs to the message thread: its timer thread
// reads it while the message thread changes it, and its shutdown frees it. A
// timer started or stopped from another thread (an audio, loader or
// population thread) changes that list under them, and one stopped after the
// shutdown (or at process exit, after the toolkit's static objects are gone)
// uses freed objects.
//
// A MessageThreadTimer is used like juce::Timer. On the message thread (or a
// thread holding the message manager's lock) startTimer and stopTimer act at
// once; elsewhere they post the request to the message thread, which applies
// the latest one. isTimerRunning and getTimerInterval answer with the state
// last asked for, and no callback runs once stopTimer has returned (one
// already running finishes). Without a message manager a start is dropped and
// a stop only clears the state; once the process exits
// (ToolkitTimers::MarkProcessExiting) nothing reaches the toolkit's timers.
// timerCallback always runs on the message thread.
class MessageThreadTimer
{
public:
    MessageThreadTimer();
    MessageThreadTimer(const MessageThreadTimer&) = delete;
    MessageThreadTimer& operator=(const MessageThreadTimer&) = delete;
    virtual ~MessageThreadTimer();

    virtual void timerCallback() = 0;

    void startTimer(int inIntervalMs);
    // 0 or less stops the timer.
    void startTimerHz(int inTimesPerSecond);
    void stopTimer();
    bool isTimerRunning() const;
    // 0 while stopped.
    int getTimerInterval() const;

    struct Core;

private:
    std::shared_ptr<Core> mCore;
};

// Several timers of one object told apart by an id, as juce::MultiTimer, on
// MessageThreadTimer's rules.
class MessageThreadMultiTimer
{
public:
    MessageThreadMultiTimer();
    MessageThreadMultiTimer(const MessageThreadMultiTimer&) = delete;
    MessageThreadMultiTimer& operator=(const MessageThreadMultiTimer&) = delete;
    virtual ~MessageThreadMultiTimer();

    virtual void timerCallback(int inTimerId) = 0;

    void startTimer(int inTimerId, int inIntervalMs);
    void stopTimer(int inTimerId);
    bool isTimerRunning(int inTimerId) const;
    int getTimerInterval(int inTimerId) const;

private:
    class Callback;
    mutable std::mutex mMutex;
    std::map<int, std::unique_ptr<Callback>> mTimers;
};

// The process-wide state the timers above follow.
namespace ToolkitTimers
{
// From now on (the process is exiting) no timer touches the toolkit: its
// static objects may be destroyed before the objects that own timers.
void MarkProcessExiting();
bool IsProcessExiting();
// Registers MarkProcessExiting to run at exit, before the static objects made
// so far are destroyed. Called again once more statics exist (each plug-in
// instance's start calls it).
void WatchProcessExit();
} // namespace ToolkitTimers

} // namespace Vorlake::JuceVorlakeLib
