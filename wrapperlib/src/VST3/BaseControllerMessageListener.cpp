#include "VST3/BaseControllerMessageListener.h"

#include "VST3/BaseController.h"
#include "basictools/Log.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
// The toolkit's own dispatch step of its Linux message queue.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Vorlake::WrapperLib
{

BaseControllerMessageListener::BaseControllerMessageListener(BaseController* inController) : mController(inController)
{
}

BaseControllerMessageListener::~BaseControllerMessageListener()
{
    mController.store(nullptr);
    stopTimer(0);
    stopTimer(1);
    stopTimer(2);
    stopTimer(3);
    stopTimer(4);
}

void BaseControllerMessageListener::PostMessageToMessageQueue(int inKind, int inFirst, int inSecond,
                                                              const ParamValue& inValue)
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && !manager->isThisTheMessageThread())
    {
        postMessage(new ControllerMessage(inKind, inFirst, inSecond, inValue));
        return;
    }
    const ControllerMessage message(inKind, inFirst, inSecond, inValue);
    handleMessage(message);
}

void BaseControllerMessageListener::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const ControllerMessage*>(&inMessage);
    BaseController* controller = mController.load();
    if (message == nullptr || controller == nullptr)
        return;
    try
    {
        controller->HandleControllerMessage(message->mKind, message->mFirst, message->mSecond, message->mValue);
    }
    catch (const std::exception& error)
    {
        CLog::Write("message", kLogError, "[BaseControllerMessageListener] message ", message->mKind,
                    " failed: ", error.what());
    }
    catch (...)
    {
        CLog::Write("message", kLogError, "[BaseControllerMessageListener] message ", message->mKind, " failed");
    }
}

void BaseControllerMessageListener::timerCallback(int inTimerId)
{
    // Timer 0 runs until nothing is pending: the retirement stops it then.
    if (inTimerId == kEngineSwapTimer)
    {
        if (BaseController* controller = mController.load())
            controller->FinishEngineSwap();
        else
            stopTimer(inTimerId);
        return;
    }
    // The deferred work of the other timers (hardware browsing, hardware
    // parts) belongs to services that start them; without such a service
    // there is nothing to do.
    // Timer 2 is never started: the editor's root is a child of the plug-in
    // view, never a top-level desktop component, so a timer that grabs the
    // keyboard focus until the root becomes one would take the focus from
    // the host's windows every 50 ms for as long as the editor is open.
    // Timer 4's release of finished preview streams runs in the streamer's
    // own housekeeping timer (AudioPreviewHousekeeping).
    // Timer 1 goes on until the browser can be browsed: the sync stops it
    // once it has brought the hardware in step.
    if (inTimerId != 1)
        stopTimer(inTimerId);
    // Timer 1: a browsing button held long brings the hardware in step with the browser.
    if (inTimerId == 1)
    {
        BaseController* controller = mController.load();
        try
        {
            if (controller == nullptr)
                stopTimer(inTimerId);
            else
                controller->SyncBrowserSelection(true);
        }
        catch (const std::exception& error)
        {
            // Stopped: the same error would be logged at every period.
            stopTimer(inTimerId);
            CLog::Write("message", kLogError, "Hardware browsing timer: ", error.what());
        }
    }
    // Timer 3: the parts tab of a hardware controller is held long.
    if (inTimerId == 3)
        if (BaseController* controller = mController.load())
        {
            // Stepping the part needs the browser controller: a timer must not throw.
            try
            {
                controller->OnControllerTabLongPress();
            }
            catch (const std::exception& error)
            {
                CLog::Write("message", kLogError, "Parts tab long press: ", error.what());
            }
        }
}

int JuceMessagePump::DispatchPending(int inMaxMessages)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 0;
    int count = 0;
    try
    {
        while (count < inMaxMessages && juce::dispatchNextMessageOnSystemQueue(true))
            ++count;
    }
    catch (...)
    {
        CLog::Write("message", kLogError, "[JuceMessagePump] a message callback threw");
    }
    return count;
}

void PLUGIN_API JuceMessagePump::onTimer()
{
    DispatchPending();
}

void PLUGIN_API JuceMessagePump::onFDIsSet(Steinberg::Linux::FileDescriptor)
{
    DispatchPending();
}

std::vector<int> JuceMessagePump::QueueDescriptors()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return {};
    return juce::LinuxEventLoopInternal::getRegisteredFds();
}

} // namespace Vorlake::WrapperLib
