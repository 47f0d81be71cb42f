// The host's run loop: timers and file-descriptor handlers that the host calls
// on its main thread, where a Windows plug-in would use the message loop.
// Reached by a query of the host interface for IID_IAAXHostRunLoop.
#pragma once

#include "platform/aax/ACF.h"

constexpr acfIID IID_IAAXHostRunLoop = AAX_FourCC("AXrl");

class AAX_IRunLoopTimer
{
public:
    virtual void OnRunLoopTimer() = 0;

protected:
    ~AAX_IRunLoopTimer() = default;
};

class AAX_IRunLoopFdHandler
{
public:
    virtual void OnRunLoopFd(int inFd) = 0;

protected:
    ~AAX_IRunLoopFdHandler() = default;
};

class AAX_IHostRunLoop : public IACFUnknown
{
public:
    // A timer every inMilliseconds until unregistered; registering it again changes its period.
    virtual AAX_Result RegisterTimer(AAX_IRunLoopTimer* inTimer, std::uint32_t inMilliseconds) = 0;
    virtual AAX_Result UnregisterTimer(AAX_IRunLoopTimer* inTimer) = 0;
    // The handler is called whenever the descriptor is readable; one handler may watch several.
    virtual AAX_Result RegisterFd(AAX_IRunLoopFdHandler* inHandler, int inFd) = 0;
    // Every descriptor of the handler.
    virtual AAX_Result UnregisterFd(AAX_IRunLoopFdHandler* inHandler) = 0;
};
