// Offline rendering of notes, a MIDI file and parameter settings through a plug-in
// instance, block by block (block sizes may vary to exercise rebuffering).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host/PluginInstance.h"
#include "platform/host/WavFile.h"

namespace kyvhost
{

struct NoteSpec
{
    int pitch = 60;
    double start = 0;
    double length = 1;
    int velocity = 100;
    int channel = 0;
};

struct ParamSpec
{
    std::string idOrTitle;
    double value = 0;
};

// A MIDI controller message the host delivers through the plug-in's MIDI mapping:
// channel 0..15, controller 0..129, value 0..1, at a time in seconds.
struct ControllerSpec
{
    double seconds = 0;
    int channel = 0;
    int controller = 0;
    double value = 0;
};

// A host parameter change at a time in seconds; the value is passed on unchecked
// so that refusals by the plug-in can be seen.
struct TimedParamSpec
{
    std::string idOrTitle;
    double value = 0;
    double seconds = 0;
};

// A preset loaded by name at a time in seconds, as a user picks it while the
// audio plays.
struct PresetLoadSpec
{
    double seconds = 0;
    std::string name;
};

struct RenderOptions
{
    double sampleRate = 48000;
    std::vector<Steinberg::int32> blockSizes{512}; // used in turn, cycling
    double seconds = -1;                           // < 0: until the last note ends, plus one second
    std::vector<NoteSpec> notes;
    // Quarter notes per minute told to the plug-in; with a MIDI file its
    // tempo map is told instead.
    double tempo = 120;
    std::string midiPath;
    std::vector<ParamSpec> params;
    std::vector<ControllerSpec> controllers;
    std::vector<TimedParamSpec> hostEdits;
    // Changes sent only in the processor's parameter queue, never to the controller.
    std::vector<TimedParamSpec> queueEdits;
    // Told of every controller-side parameter change the host makes during the render.
    std::function<void(const std::string&)> report;
    // Paced like a live host: each block is due when its audio would be
    // played, and the host's run loop works (the plug-in's timers and posted
    // messages) until the next one is due.
    bool realtime = false;
    // Times in seconds where the host re-activates the plug-in at the same rate
    // (setProcessing and setActive off, setupProcessing, setActive and
    // setProcessing on), as hosts do when the buffer size changes.
    std::vector<double> reactivations;
    // Presets loaded while the render plays. With any, the render is live: the
    // blocks run on an audio thread of their own at the pace of playback,
    // while the host's thread works the run loop (the plug-in's message
    // thread) and asks for each load once its time has been played, so that
    // what a load does to the sound is heard as a listener hears it.
    // Controller-side changes (--set, --cc, the values the processor
    // reports) are handed to the host's thread, and reach the processor with
    // the next block after it.
    std::vector<PresetLoadSpec> presetLoads;
    // Loads a preset by name on the host's thread, working the run loop until
    // the load is over; returns what went wrong, empty when it loaded.
    std::function<std::string(const std::string&)> loadPreset;
};

// Parsers of the command-line forms; they throw HostError with the offending text.
NoteSpec parseNote(const std::string& text);                            // PITCH:START_S:LENGTH_S:VELOCITY
std::vector<Steinberg::int32> parseBlockSizes(const std::string& text); // N or N,N,...
ParamSpec parseParam(const std::string& text);                          // ID_OR_TITLE=NORMALISED
// CHANNEL:CONTROLLER:VALUE@SECONDS (channel 1..16, controller 0..129, value 0..127).
ControllerSpec parseController(const std::string& text);
// CHANNEL:NUMBER:VALUE@SECONDS (number and value 0..16383) as the four controller
// messages of an NRPN (or RPN) with both data entry bytes.
std::vector<ControllerSpec> parseNrpn(const std::string& text, bool registered);
// CHANNEL:MSB:LSB@SECONDS as bank select MSB (controller 0) then LSB (32).
std::vector<ControllerSpec> parseBankSelect(const std::string& text);
// ID_OR_TITLE=VALUE@SECONDS.
TimedParamSpec parseTimedParam(const std::string& text);
// SECONDS:NAME (the name is everything after the first colon).
PresetLoadSpec parsePresetLoad(const std::string& text);
double parseNumber(const std::string& text, const std::string& what);
// A tempo from 10 to 999 BPM.
bool isValidTempo(double bpm);
// A whole number of Hz from 8000 to 768000.
bool isValidSampleRate(double rate);

// Receives each rendered block: `frames` samples of the left and the right side.
using BlockSink = std::function<void(const float* left, const float* right, Steinberg::int32 frames)>;

// What a render produced, for the checks a user needs.
struct RenderSummary
{
    Steinberg::int64 frames = 0;
    size_t notesRequested = 0; // note-ons from --note and the MIDI file
    size_t nonFinite = 0;      // samples that are not numbers
    float peak = 0;            // largest absolute finite sample
    // Whether the render requested notes but every sample is (near) zero.
    bool silentDespiteNotes() const { return notesRequested > 0 && peak < 1e-5f; }
};

// Renders stereo float blocks into the sink as they are made (a mono output is
// copied to both sides). The instance must be created but not started; it is
// stopped again afterwards.
RenderSummary render(PluginInstance& instance, const RenderOptions& options, const BlockSink& sink);
// The same, into memory.
WavData render(PluginInstance& instance, const RenderOptions& options);

} // namespace kyvhost
