#include "vst3/CRunLoopBridge.h"

using namespace Steinberg;

CRunLoopBridge::~CRunLoopBridge()
{
    for (auto& [handler, adapter] : mTimers)
        mLoop.UnregisterTimer(adapter.get());
    for (auto& [handler, adapter] : mHandlers)
        mLoop.UnregisterFd(adapter.get());
}

tresult PLUGIN_API CRunLoopBridge::queryInterface(const TUID inIID, void** outObject)
{
    if (outObject == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(inIID, FUnknown::iid) || FUnknownPrivate::iidEqual(inIID, Linux::IRunLoop::iid))
    {
        *outObject = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *outObject = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API CRunLoopBridge::registerEventHandler(Linux::IEventHandler* inHandler, Linux::FileDescriptor inFd)
{
    if (inHandler == nullptr || inFd < 0)
        return kInvalidArgument;
    std::unique_ptr<FdAdapter>& adapter = mHandlers[inHandler];
    if (!adapter)
    {
        adapter = std::make_unique<FdAdapter>();
        adapter->mHandler = inHandler;
    }
    return mLoop.RegisterFd(adapter.get(), inFd) == AAX_SUCCESS ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CRunLoopBridge::unregisterEventHandler(Linux::IEventHandler* inHandler)
{
    const auto it = mHandlers.find(inHandler);
    if (it == mHandlers.end())
        return kInvalidArgument;
    mLoop.UnregisterFd(it->second.get());
    mHandlers.erase(it);
    return kResultOk;
}

tresult PLUGIN_API CRunLoopBridge::registerTimer(Linux::ITimerHandler* inHandler, Linux::TimerInterval inMilliseconds)
{
    if (inHandler == nullptr || inMilliseconds == 0)
        return kInvalidArgument;
    std::unique_ptr<TimerAdapter>& adapter = mTimers[inHandler];
    if (!adapter)
    {
        adapter = std::make_unique<TimerAdapter>();
        adapter->mHandler = inHandler;
    }
    const auto period = static_cast<std::uint32_t>(inMilliseconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : inMilliseconds);
    return mLoop.RegisterTimer(adapter.get(), period) == AAX_SUCCESS ? kResultOk : kResultFalse;
}

tresult PLUGIN_API CRunLoopBridge::unregisterTimer(Linux::ITimerHandler* inHandler)
{
    const auto it = mTimers.find(inHandler);
    if (it == mTimers.end())
        return kInvalidArgument;
    mLoop.UnregisterTimer(it->second.get());
    mTimers.erase(it);
    return kResultOk;
}
