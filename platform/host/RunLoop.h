// The host's run loop: plug-ins register timers and file-descriptor handlers, and
// the host calls them on its own thread whenever it idles (between blocks, after
// loading state, while settling).
#pragma once

#include <chrono>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/linuxrunloop.h"

namespace kyvhost
{

class RunLoop : public Steinberg::FObject, public Steinberg::Linux::IRunLoop
{
public:
    ~RunLoop() override;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Calls the handlers whose descriptors are readable and the timers that are due;
    // waits at most waitMilliseconds for something to do. Returns the number of calls.
    int idle(int waitMilliseconds = 0);
    // Idles until the given time has passed.
    void settle(int milliseconds);
    bool empty() const { return mTimers.empty() && mHandlers.empty(); }
    // Forgets every registration (the plug-in is going away).
    void clear();

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::IRunLoop)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    struct Handler
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
    };
    std::vector<Timer> mTimers;
    std::vector<Handler> mHandlers;
};

// The context our host hands to plug-ins: the host application, with the run loop.
class HostContext : public Steinberg::Vst::HostApplication
{
public:
    explicit HostContext(const std::string& name);
    RunLoop& runLoop() { return *mRunLoop; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    Steinberg::IPtr<RunLoop> mRunLoop;
};

} // namespace kyvhost
