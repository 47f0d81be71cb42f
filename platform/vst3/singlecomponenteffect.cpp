/*
 * Supplies the bus handling and the plain default answers on which a combined effect is built. A
 * subclass adds its buses with the add methods; they land in one of four lists, chosen by media
 * type and direction, and the host's bus calls reach those lists through getBusList. Processing
 * and state are left to the subclass: process, setState and getState answer kNotImplemented here.
 * The buses last until they are removed or terminate is called.
 */
#include "platform/vst3/singlecomponenteffect.h"

namespace Steinberg
{
namespace Vst
{

SingleComponentEffect::SingleComponentEffect() = default;
SingleComponentEffect::~SingleComponentEffect() = default;

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    // The controller base does the whole job, as the component side has nothing of its own to set
    // up.
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // The lists are empty afterwards, so a subclass that adds its buses in initialize does not
    // collect duplicates when it is initialised again.
    removeAllBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
    return kNotImplemented;
}
tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

// Maps a type and direction to its list and returns null for any other combination. Callers must
// test for null before they use an index.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    // An unknown type or direction counts as having no buses, not as an error.
    return list ? int32(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info)
{
    BusList* list = getBusList(type, dir);
    // The null test has to come first, because the range test already reads the list.
    if (!list || index < 0 || index >= int32(list->size()))
        return kInvalidArgument;
    Bus* bus = (*list)[size_t(index)].get();
    // Type and direction come from the request, which picked the list; the bus object is then
    // asked to fill in its own details.
    info.mediaType = type;
    info.direction = dir;
    return bus->getInfo(info) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    if (!list || index < 0 || index >= int32(list->size()))
        return kInvalidArgument;
    (*list)[size_t(index)]->setActive(state);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool)
{
    // Accepts the change without storing it; a subclass that has to react overrides this.
    return kResultOk;
}
tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}
tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

// Applies the wanted arrangements from bus 0 upwards. All checks come before the first change, so
// a refused call leaves the buses as they were. With two input buses, numIns 3 gives kResultFalse,
// while numIns 1 changes bus 0 and leaves bus 1 alone.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns < 0 || numOuts < 0)
        return kInvalidArgument;
    if (numIns > int32(audioInputs.size()) || numOuts > int32(audioOutputs.size()))
        return kResultFalse;
    // A null array is accepted as long as its count is 0.
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // The lists hold the base type Bus, so the cast finds the audio buses and an entry of another
    // kind is passed over.
    for (int32 i = 0; i < numIns; ++i)
        if (auto* bus = dynamic_cast<AudioBus*>(audioInputs[size_t(i)].get()))
            bus->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        if (auto* bus = dynamic_cast<AudioBus*>(audioOutputs[size_t(i)].get()))
            bus->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    if (!list || index < 0 || index >= int32(list->size()))
        return kInvalidArgument;
    auto* bus = dynamic_cast<AudioBus*>((*list)[size_t(index)].get());
    // An existing bus that is not an AudioBus has no arrangement to report; arr is then left
    // unchanged.
    if (!bus)
        return kResultFalse;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // Asks the virtual method, so a subclass that accepts more sample sizes there widens this
    // check as well.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Stored only once accepted; a refused setup leaves the previous values in force.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool)
{
    return kNotImplemented;
}
tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
    return kNotImplemented;
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    // The list takes over the reference that came with new, so no release is needed here. The
    // returned pointer carries no reference for the caller and must not be used after the bus has
    // been removed. The other add methods work the same way.
    audioInputs.push_back(owned<Bus>(bus));
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    auto* bus = new AudioBus(name, busType, flags, arr);
    audioOutputs.push_back(owned<Bus>(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    // Stored as a plain Bus, like the audio buses, so that the shared index and activation code
    // works on both kinds.
    eventInputs.push_back(owned<Bus>(bus));
    return bus;
}

EventBus* SingleComponentEffect::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    auto* bus = new EventBus(name, busType, flags, channels);
    eventOutputs.push_back(owned<Bus>(bus));
    return bus;
}

tresult SingleComponentEffect::removeAudioBusses()
{
    // Drops the lists' references, so pointers returned earlier by addAudioInput and
    // addAudioOutput may dangle from here on.
    audioInputs.clear();
    audioOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
    return kResultOk;
}

tresult SingleComponentEffect::removeAllBusses()
{
    // Ends with four empty lists and can be repeated, since clearing an empty list does nothing.
    removeAudioBusses();
    removeEventBusses();
    return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
