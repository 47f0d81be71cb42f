// Offline rendering of notes, a MIDI file and parameter settings through a plug-in
// instance, block by block (block sizes may vary to exercise rebuffering).
#pragma once

#include <string>
#include <vector>

#include "platform/host/PluginInstance.h"
#include "platform/host/WavFile.h"

namespace kyvhost {

struct NoteSpec {
    int pitch = 60;
    double start = 0;
    double length = 1;
    int velocity = 100;
    int channel = 0;
};

struct ParamSpec {
    std::string idOrTitle;
    double value = 0;
};

struct RenderOptions {
    double sampleRate = 48000;
    std::vector<Steinberg::int32> blockSizes{512};  // used in turn, cycling
    double seconds = -1;                             // < 0: until the last note ends, plus one second
    std::vector<NoteSpec> notes;
    std::string midiPath;
    std::vector<ParamSpec> params;
};

// Parsers of the command-line forms; they throw HostError with the offending text.
NoteSpec parseNote(const std::string& text);                       // PITCH:START_S:LENGTH_S:VELOCITY
std::vector<Steinberg::int32> parseBlockSizes(const std::string& text);  // N or N,N,...
ParamSpec parseParam(const std::string& text);                     // ID_OR_TITLE=NORMALISED
double parseNumber(const std::string& text, const std::string& what);
// A whole number of Hz from 8000 to 768000.
bool isValidSampleRate(double rate);

// Renders into stereo float samples (a mono output is copied to both sides).
// The instance must be created but not started; it is stopped again afterwards.
WavData render(PluginInstance& instance, const RenderOptions& options);

}  // namespace kyvhost
