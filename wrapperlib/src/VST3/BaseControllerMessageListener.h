// Carries work of the controller from any thread to the UI toolkit's message
// thread, and the pump that lets the host's run loop dispatch the toolkit's
// messages (a plug-in on Linux has no message loop of its own).
#pragma once

#include "Params/BaseParameter.h"
#include "platform/vst3/fobject.h"
#include "platform/vst3/linuxrunloop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// Message kinds the controller handles on the message thread.
enum ControllerMessageKind : int
{
    kMessageSetParamValue = 0,
    kMessagePerformEdit = 1,
    kMessageApplyReceivedState = 2,
    kMessageNotifyAllParams = 3,
    kMessageSampleRateWarning = 4,
    kMessageLoadMonoStereoDefault = 5,
    // Closes the "Unsupported Sample Rate" popup once a supported rate is
    // set: the popup is a toolkit component, and a host that sets the rate
    // from another thread would otherwise touch it off the message thread
    // (a crash).
    kMessageCloseSampleRateWarning = 6,
};

class BaseControllerMessageListener : public juce::MessageListener, public juce::MultiTimer
{
public:
    // Timer 0 retires the engines a hand-over took out of service, every
    // 10 ms while a swap is pending; the swap's last retirement stops it.
    static constexpr int kEngineSwapTimer = 0;
    static constexpr int kEngineSwapTimerPeriodMs = 10;

    struct ControllerMessage : public juce::Message
    {
        ControllerMessage(int inKind, int inFirst, int inSecond, const ParamValue& inValue)
            : mKind(inKind), mFirst(inFirst), mSecond(inSecond), mValue(inValue)
        {
        }
        int mKind;
        int mFirst;
        int mSecond;
        ParamValue mValue;
    };

    explicit BaseControllerMessageListener(BaseController* inController);
    ~BaseControllerMessageListener() override;

    // Posts a message to the toolkit's queue when the caller is not on the
    // message thread and a message manager exists; otherwise delivers it now.
    void PostMessageToMessageQueue(int inKind, int inFirst, int inSecond, const ParamValue& inValue);
    // Messages that arrive after this are ignored.
    void DetachController() { mController.store(nullptr); }
    BaseController* GetController() const { return mController.load(); }

    void handleMessage(const juce::Message& inMessage) override;
    void timerCallback(int inTimerId) override;

private:
    std::atomic<BaseController*> mController;
};

// A timer on the host's run loop that dispatches the toolkit's pending
// messages on the host's UI thread, and a handler of the toolkit's own queue
// descriptors there, so that a message posted from another thread (a console
// line, a parameter from the audio thread) is dispatched at once rather than
// at the next tick.
class JuceMessagePump : public Steinberg::FObject,
                        public Steinberg::Linux::ITimerHandler,
                        public Steinberg::Linux::IEventHandler
{
public:
    static constexpr Steinberg::Linux::TimerInterval kIntervalMs = 10;
    // Messages dispatched per tick at most, so a flood cannot hold the host's thread.
    static constexpr int kMaxMessagesPerTick = 256;

    // Dispatches what is pending now; returns the number of messages handled.
    static int DispatchPending(int inMaxMessages = kMaxMessagesPerTick);

    void PLUGIN_API onTimer() override;
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor inFd) override;
    // The descriptors of the toolkit's message queue, to watch on the host's run loop.
    static std::vector<int> QueueDescriptors();

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
    DEF_INTERFACE(Steinberg::Linux::IEventHandler)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)
};

} // namespace Vorlake::WrapperLib
