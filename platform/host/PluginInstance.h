// One plug-in instance driven the way a VST 3 host drives it: creation through
// the factory, initialize, controller look-up and connection, component handler,
// state, processing set-up, activation, process, and the orderly teardown.
// Every plug-in result is checked; failures throw HostError with a clear message.
#pragma once

#include <string>
#include <vector>

#include "platform/host/ComponentHandler.h"
#include "platform/host/PluginModule.h"
#include "platform/host/RunLoop.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/plugprovider.h"
#include "platform/vst3/vst3.h"

namespace kyvhost
{

struct BusDescription
{
    std::string name;
    Steinberg::int32 channelCount = 0;
    Steinberg::int32 busType = 0;
    Steinberg::uint32 flags = 0;
};

struct ClassDescription
{
    Steinberg::FUID cid;
    std::string category;
    std::string name;
    Steinberg::int32 cardinality = 0;
    // Only from the factory's newer records; empty otherwise.
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    Steinberg::uint32 classFlags = 0;
};

struct ParameterDescription
{
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    Steinberg::int32 stepCount = 0;
    double defaultNormalized = 0;
    Steinberg::int32 unitId = 0;
    Steinberg::int32 flags = 0;
};

// The process data of one block over the host's own buses, changes, events
// and transport, as both the offline renderer and the live loop send it.
Steinberg::Vst::ProcessData makeProcessData(Steinberg::int32 processMode, Steinberg::int32 numSamples,
                                            std::vector<Steinberg::Vst::AudioBusBuffers>& inputs,
                                            std::vector<Steinberg::Vst::AudioBusBuffers>& outputs,
                                            Steinberg::Vst::IParameterChanges* inChanges,
                                            Steinberg::Vst::IParameterChanges* outChanges,
                                            Steinberg::Vst::IEventList* inEvents, Steinberg::Vst::IEventList* outEvents,
                                            Steinberg::Vst::ProcessContext* context);

// The classes of a factory, newest record kind available first.
std::vector<ClassDescription> listClasses(const PluginModule& module);

class PluginInstance
{
public:
    // Creates the first class of category "Audio Module Class".
    explicit PluginInstance(PluginModule& module, const std::string& hostName = "KYV Host");
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const ClassDescription& description() const { return mClass; }
    Steinberg::Vst::IComponent* component() const { return mProvider.getComponent(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return mProvider.getProcessor(); }
    Steinberg::Vst::IEditController* controller() const { return mProvider.getController(); }
    bool isSingleComponent() const { return mProvider.isSingleComponent(); }
    ComponentHandler& handler() { return *mHandler; }
    // The run loop the plug-in may use for work on the host's thread.
    RunLoop& runLoop() { return mHostContext->runLoop(); }

    std::vector<BusDescription> buses(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) const;
    std::vector<ParameterDescription> parameters() const;
    Steinberg::uint32 latency() const;
    Steinberg::uint32 tail() const;

    // A parameter by decimal id or by title (exact, then ignoring case).
    bool findParameter(const std::string& idOrTitle, Steinberg::Vst::ParamID& id) const;
    // Maps a MIDI controller through the controller's IMidiMapping; false when unmapped.
    bool midiControllerParameter(Steinberg::int16 channel, Steinberg::int16 controller,
                                 Steinberg::Vst::ParamID& id) const;

    std::vector<char> getState() const;
    // Restores the component state and hands it to a separate controller too.
    // A refusal throws HostError with the reason the plug-in gives for it.
    void setState(const std::vector<char>& bytes);
    // The same from a file the plug-in reads as a stream (what: for errors).
    void setStateFromFile(const std::string& path, const std::string& what);
    // A saved state in a file, as --state-in hands it over: a file that cannot
    // be read throws its reader's error, a refusal "The plug-in refused the
    // state in PATH: " and the plug-in's reason.
    // The call returns once the plug-in says the state is applied (a plug-in
    // that applies it on its own threads would otherwise render or draw what
    // it had before).
    void restoreStateFile(const std::string& path);
    // The reason the plug-in gives for the last call of this thread it refused;
    // empty when it gives none.
    std::string lastRefusal() const;
    // Sets a parameter on the controller side (the processor gets it with the next block).
    void setControllerParameter(Steinberg::Vst::ParamID id, double normalized);

    // setupProcessing, bus activation, setActive (true), setProcessing (true);
    // processMode as hosts tell it (kOffline renders, kRealtime plays live).
    void start(double sampleRate, Steinberg::int32 maxBlockSize,
               Steinberg::int32 processMode = Steinberg::Vst::kOffline);
    // setProcessing (false), setActive (false); safe to call twice.
    void stop();
    void process(Steinberg::Vst::ProcessData& data);
    // The same from a host's audio thread: the run loop is left to the host's
    // own thread.
    void processOnAudioThread(Steinberg::Vst::ProcessData& data);

    // Works the run loop while the plug-in is still applying a state or
    // running a preset load (a plug-in that does not say gets none);
    // inWhat names what was waited for in the error after two minutes.
    void waitUntilApplied(const std::string& inWhat);
    // Works the run loop until the plug-in's preset catalogue pass (its own,
    // or another instance's it follows) has ended; an error after two minutes.
    void waitUntilCatalogued();

private:
    // Works the run loop while the plug-in is still applying a restored state.
    void waitForStateApplied(const std::string& path);
    // setState over two streams of the same bytes (the second for a separate controller).
    void setStateFrom(Steinberg::IBStream& component, Steinberg::IBStream& controller);

    ClassDescription mClass;
    Steinberg::IPtr<HostContext> mHostContext;
    Steinberg::IPtr<ComponentHandler> mHandler;
    Steinberg::Vst::PlugProvider mProvider;
    bool mActive = false;
    bool mProcessing = false;
};

} // namespace kyvhost
