// Turns the AAX MIDI packets of one block into what a VST 3 plug-in takes:
// note and polyphonic pressure events, and parameter changes for mapped
// controllers, channel pressure, pitch bend and program changes.
#pragma once

#include "platform/aax/AAX_IController.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/parameterchanges.h"

class CFakeHostVST3;
class CVST3Loader;

class CHandleMidi
{
public:
    // One block's packets (audio thread). Events go to the event list (none
    // when the plug-in has no event input), changes into the parameter
    // changes, program changes into the loader's input queue, controller
    // values into the fake host's ring for the edit controller.
    static void PushInputMidiEvents(AAX_IMIDINode* inNode, Steinberg::Vst::EventList* ioEvents,
                                    Steinberg::Vst::ParameterChanges& ioChanges, CVST3Loader& ioLoader,
                                    CFakeHostVST3& ioFakeHost);
};
