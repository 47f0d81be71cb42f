// An instance of the real bundle driven as the stand-alone host drives it, so
// that the plug-in makes its console when asked.
#pragma once

#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/standalone/istandalonehost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <future>

namespace remotetest
{

class StandaloneInstance
{
public:
    StandaloneInstance() : mKept(KeepModuleLoaded()), mModule(KYV_BUNDLE), mInstance(mModule, "Standalone Vorlake")
    {
        void* object = nullptr;
        if (mInstance.controller()->queryInterface(standalone::IStandaloneHostLink::iid.toTUID(), &object) ==
            Steinberg::kResultOk)
            mLink = static_cast<standalone::IStandaloneHostLink*>(object);
        if (mLink != nullptr)
            mLink->setHostListener(&mListener);
    }
    ~StandaloneInstance()
    {
        if (mLink == nullptr)
            return;
        mLink->setHostListener(nullptr);
        mLink->release();
    }
    bool IsLinked() const { return mLink != nullptr; }
    // The host stops listening: the plug-in behaves as in an ordinary host.
    void DetachListener() { mLink->setHostListener(nullptr); }
    // The stand-alone host's message 2: a new console in place of the last.
    bool RequestConsole() { return mLink->onHostMessage(standalone::kNewRemote, nullptr, 0) == Steinberg::kResultOk; }
    kyvhost::PluginInstance& Instance() { return mInstance; }
    // Runs the host's run loop (the plug-in's message thread) until the result is there.
    template <class Result>
    bool PumpUntilReady(std::future<Result>& ioFuture, std::chrono::milliseconds inTimeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + inTimeout;
        while (ioFuture.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < end)
            mInstance.runLoop().idle(1);
        return ioFuture.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }

private:
    // The module stays mapped after the instance unloads it, as in the other
    // in-process tests of the bundle: what the GL libraries it brings in hold
    // at exit is then still reachable instead of counted as leaked by the
    // sanitizer build.
    static bool KeepModuleLoaded()
    {
        static void* const handle = dlopen(KYV_BUNDLE_MODULE, RTLD_NOW | RTLD_NODELETE);
        return handle != nullptr;
    }

    class SilentListener : public standalone::IHostListener
    {
    public:
        void PLUGIN_API onPluginMessage(Steinberg::int32, const void*) override {}
    };

    bool mKept;
    kyvhost::PluginModule mModule;
    kyvhost::PluginInstance mInstance;
    standalone::IStandaloneHostLink* mLink = nullptr;
    SilentListener mListener;
};

} // namespace remotetest
