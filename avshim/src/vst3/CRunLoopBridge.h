// The run loop a Linux VST 3 plug-in asks its host context for (timers and
// file-descriptor handlers on the host's main thread), served by the AAX
// host's run loop.
#pragma once

#include "platform/aax/AAX_IHostRunLoop.h"
#include "platform/vst3/linuxrunloop.h"

#include <map>
#include <memory>

class CRunLoopBridge final : public Steinberg::Linux::IRunLoop
{
public:
    explicit CRunLoopBridge(AAX_IHostRunLoop& inLoop) : mLoop(inLoop) {}
    // Takes every handler off the host's loop.
    ~CRunLoopBridge();
    CRunLoopBridge(const CRunLoopBridge&) = delete;
    CRunLoopBridge& operator=(const CRunLoopBridge&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIID, void** outObject) override;
    // Not counted: the loader that owns it outlives every plug-in object.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* inHandler,
                                                       Steinberg::Linux::FileDescriptor inFd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* inHandler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* inHandler,
                                                Steinberg::Linux::TimerInterval inMilliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* inHandler) override;

private:
    struct TimerAdapter final : AAX_IRunLoopTimer
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mHandler;
        void OnRunLoopTimer() override
        {
            // The handler may take itself off the loop (and this adapter with it) while it runs.
            const Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler = mHandler;
            handler->onTimer();
        }
    };
    struct FdAdapter final : AAX_IRunLoopFdHandler
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> mHandler;
        void OnRunLoopFd(int inFd) override
        {
            const Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler = mHandler;
            handler->onFDIsSet(inFd);
        }
    };

    AAX_IHostRunLoop& mLoop;
    std::map<Steinberg::Linux::ITimerHandler*, std::unique_ptr<TimerAdapter>> mTimers;
    std::map<Steinberg::Linux::IEventHandler*, std::unique_ptr<FdAdapter>> mHandlers;
};
