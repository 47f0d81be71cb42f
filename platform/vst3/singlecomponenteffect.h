// One object that is component, audio processor and edit controller at once.
// Hosts find no separate controller class (getControllerClassId answers
// kNotImplemented) and query the component itself for IEditController.
#pragma once

#include "platform/vst3/editcontroller.h"
#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/vstbus.h"

namespace Steinberg
{
namespace Vst
{

// Derive from this class, add buses and override at least process. The controller base brings the
// object identity and the reference count; the three further interfaces are added to that same
// object, so all parts share one lifetime.
class SingleComponentEffect : public EditControllerEx1,
                              public IComponent,
                              public IAudioProcessor,
                              public IProcessContextRequirements
{
public:
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    // EditControllerEx1 and IComponent both declare initialize and terminate. One override serves
    // both, so the object must be initialised once, not once for each role.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Removes every bus, then terminates the controller part.
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    // The index counts within one type and direction, starting at 0; a value outside the list
    // gives kInvalidArgument.
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    // Passes the new state to the bus alone. A subclass that allocates per bus has to override
    // this to hear of it.
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // One state serves component and controller.
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    // Accepts kSample32 only. Overriding it also changes what setupProcessing lets through.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    // Zero reports no delay; a subclass that looks ahead or buffers must override this.
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(ProcessData& data) override;
    // Tells the host that nothing sounds on after the input ends; effects such as reverbs need
    // their own answer.
    uint32 PLUGIN_API getTailSamples() override { return kNoTail; }

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override { return processContextRequirements; }

    // The add methods append, so the order of the calls fixes the index by which the host
    // addresses each bus.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    tresult removeAudioBusses();
    tresult removeEventBusses();
    tresult removeAllBusses();
    // Gives direct access to a member list, or null for an unknown pair; the list belongs to this
    // object.
    BusList* getBusList(MediaType type, BusDirection dir);

    // Ids not listed here go on to EditControllerEx1, which is how a query on the component can
    // reach IEditController.
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponent)
    DEF_INTERFACE(IAudioProcessor)
    DEF_INTERFACE(IProcessContextRequirements)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

protected:
    // Each list is built with the type and direction under which getBusList returns it; the two
    // must stay in step.
    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};
    // Values in force until setupProcessing accepts others: realtime, 32-bit samples, blocks of up
    // to 1024 samples at 44100 Hz.
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    // Zero asks the host for no process context fields; a subclass sets the flags for those it
    // reads.
    uint32 processContextRequirements = 0;
};

} // namespace Vst
} // namespace Steinberg
