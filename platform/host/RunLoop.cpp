/*
 * Keeps two lists, timers and descriptor handlers, which registration fills and idle() works
 * through: it polls the descriptors, then calls the timers that have come due. settle() repeats
 * idle() until a deadline. The lists have no lock, so registering, unregistering and idling belong
 * on one thread. HostContext owns one loop and hands it out when asked for the IRunLoop interface.
 */
#include "platform/host/RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <thread>

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Linux;

RunLoop::~RunLoop() = default;

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    mHandlers.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const auto before = mHandlers.size();
    // Drops every registration of this handler, whatever its descriptor; kResultFalse means there
    // was none.
    mHandlers.erase(std::remove_if(mHandlers.begin(), mHandlers.end(),
                                   [handler](const Handler& h) { return h.handler.get() == handler; }),
                    mHandlers.end());
    return mHandlers.size() != before ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    // Intervals are capped at one hour; the first call comes a full interval after registration.
    const auto interval = std::chrono::milliseconds(std::min<TimerInterval>(milliseconds, 3600000));
    mTimers.push_back({handler, interval, Clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto before = mTimers.size();
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(),
                                 [handler](const Timer& t) { return t.handler.get() == handler; }),
                  mTimers.end());
    return mTimers.size() != before ? kResultTrue : kResultFalse;
}

int RunLoop::idle(int waitMilliseconds)
{
    int calls = 0;
    // Descriptors first; a handler may unregister itself or others while it runs.
    std::vector<pollfd> fds;
    // Filled in the order of mHandlers, so that index i means the same registration in both lists
    // below.
    for (const auto& h : mHandlers)
        fds.push_back({h.fd, POLLIN, 0});
    int wait = std::max(waitMilliseconds, 0);
    const auto now = Clock::now();
    // The wait shrinks to the nearest due time: asked for 10 ms with a timer due in 3, it waits 3;
    // an overdue timer makes it 0.
    for (const auto& t : mTimers)
        wait = std::min<int>(wait, int(std::max<long long>(
                                       0, std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count())));
    if (!fds.empty())
    {
        if (poll(fds.data(), fds.size(), wait) > 0)
        {
            // Iterates over a copy, since a callback may change mHandlers; the copy's references
            // also keep the handlers alive meanwhile.
            const auto handlers = mHandlers;
            for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
            {
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                {
                    handlers[i].handler->onFDIsSet(handlers[i].fd);
                    ++calls;
                }
            }
        }
    }
    else if (wait > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    const auto timers = mTimers;
    for (const auto& t : timers)
    {
        // Missed periods are not made up: a 10 ms timer reached 35 ms late is called once, then is
        // due 10 ms from now.
        if (Clock::now() < t.due)
            continue;
        // An earlier callback in this round may have unregistered this timer, which the copy still
        // lists.
        const bool stillRegistered =
            std::any_of(mTimers.begin(), mTimers.end(), [&t](const Timer& live) { return live.handler == t.handler; });
        if (!stillRegistered)
            continue;
        // Reschedule before the call: the handler may unregister or re-register.
        for (auto& live : mTimers)
            if (live.handler == t.handler)
                live.due = Clock::now() + live.interval;
        t.handler->onTimer();
        ++calls;
    }
    return calls;
}

void RunLoop::settle(int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    do
    {
        // idle() can return early, hence the loop; zero or negative time still gives one pass.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        idle(int(std::clamp<long long>(left, 0, 10)));
    } while (Clock::now() < end);
}

void RunLoop::clear()
{
    mTimers.clear();
    mHandlers.clear();
}

HostContext::HostContext(const std::string& name) : HostApplication(name), mRunLoop(owned(new RunLoop)) {}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj)
{
    if (obj && FUnknownPrivate::iidEqual(iid, IRunLoop::iid))
    {
        // The caller receives a reference of its own, which it must release.
        mRunLoop->addRef();
        *obj = static_cast<IRunLoop*>(mRunLoop.get());
        return kResultOk;
    }
    return HostApplication::queryInterface(iid, obj);
}

} // namespace kyvhost
