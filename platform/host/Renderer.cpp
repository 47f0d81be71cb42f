/*
 * Turns notes, a MIDI file, controller moves and parameter edits into one time-ordered list and
 * plays it through a plug-in block by block, handing the audio to a sink. The parse functions
 * check command texts and yield the specs that RenderOptions carries. schedule() converts these to
 * sample positions, TempoMap supplies tempo and musical time, and render() cuts the blocks and
 * fills the plug-in's queues. Without preset loads all of it runs on the calling thread. With them
 * the blocks run on a second thread, while the caller's thread serves the controller, the run loop
 * and the loads.
 */
#include "platform/host/Renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/host/HostError.h"
#include "platform/host/MidiFile.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/parameterchanges.h"

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Accepts the text only if strtod consumes all of it: "1.5x" stops one character early and is
// refused. The isfinite test turns away "nan", "inf" and overflowing input such as "1e999", so
// callers can range-check the result with plain comparisons.
double parseNumber(const std::string& text, const std::string& what)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (text.empty() || end != begin + text.size() || !std::isfinite(value))
        throw HostError("Invalid " + what + ": \"" + text + "\"");
    return value;
}

// A NaN fails both comparisons and so counts as invalid.
bool isValidTempo(double bpm)
{
    return bpm >= 10 && bpm <= 999;
}

bool isValidSampleRate(double rate)
{
    // Times are turned into sample positions with this rate, and only whole rates pass: 44100
    // does, 44100.5 does not.
    return rate >= 8000 && rate <= 768000 && rate == std::floor(rate);
}

// "60:0.5:1:100" gives pitch 60, start 0.5 s, length 1 s and velocity 100. The channel is not part
// of the text and keeps the default of NoteSpec. Velocity 0 is refused, since in MIDI it turns a
// note-on into a note-off.
NoteSpec parseNote(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    if (parts.size() != 4)
        throw HostError("Invalid note \"" + text + "\": expected PITCH:START_S:LENGTH_S:VELOCITY");
    NoteSpec note;
    const double pitch = parseNumber(parts[0], "note pitch in \"" + text + "\"");
    note.start = parseNumber(parts[1], "note start in \"" + text + "\"");
    note.length = parseNumber(parts[2], "note length in \"" + text + "\"");
    const double velocity = parseNumber(parts[3], "note velocity in \"" + text + "\"");
    if (pitch != std::floor(pitch) || pitch < 0 || pitch > 127)
        throw HostError("Invalid note \"" + text + "\": the pitch must be a whole number from 0 to 127");
    if (note.start < 0)
        throw HostError("Invalid note \"" + text + "\": the start must not be negative");
    if (note.length <= 0)
        throw HostError("Invalid note \"" + text + "\": the length must be above 0");
    if (velocity != std::floor(velocity) || velocity < 1 || velocity > 127)
        throw HostError("Invalid note \"" + text + "\": the velocity must be a whole number from 1 to 127");
    note.pitch = int(pitch);
    note.velocity = int(velocity);
    return note;
}

// "64,128,1" gives three sizes, which render() uses in turn. An empty entry, as in "64,,128",
// fails in parseNumber; an empty text yields no entry at all and is caught after the loop.
std::vector<int32> parseBlockSizes(const std::string& text)
{
    std::vector<int32> sizes;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
    {
        const double v = parseNumber(part, "block size in \"" + text + "\"");
        // Tested while still a double, so the conversion to int32 below cannot overflow.
        if (v != std::floor(v) || v < 1 || v > 1048576)
            throw HostError("Invalid block size \"" + part + "\": expected a whole number from 1 to 1048576");
        sizes.push_back(int32(v));
    }
    if (sizes.empty())
        throw HostError("Invalid block size \"" + text + "\"");
    return sizes;
}

ParamSpec parseParam(const std::string& text)
{
    // The last '=' separates, so a title may itself contain one: "A=B=0.5" sets "A=B" to 0.5.
    const size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0)
        throw HostError("Invalid parameter setting \"" + text + "\": expected ID_OR_TITLE=NORMALISED");
    ParamSpec spec;
    spec.idOrTitle = text.substr(0, eq);
    spec.value = parseNumber(text.substr(eq + 1), "parameter value in \"" + text + "\"");
    if (spec.value < 0 || spec.value > 1)
        throw HostError("Invalid parameter setting \"" + text + "\": the value must be from 0 to 1");
    return spec;
}

namespace
{

// "A:B:C@SECONDS" into three whole numbers within their ranges and a time.
struct TripleAt
{
    int a = 0, b = 0, c = 0;
    double seconds = 0;
};
// Shared by the three MIDI forms below. The text is cut at its last '@' into fields and time, and
// the fields are then split at ':'. Both ends of each range in limits are allowed; form and names
// serve only the error messages.
TripleAt parseTripleAt(const std::string& text, const char* form, const int (&limits)[3][2],
                       const char* const (&names)[3])
{
    const size_t at = text.rfind('@');
    if (at == std::string::npos)
        throw HostError("Invalid \"" + text + "\": expected " + form);
    TripleAt out;
    out.seconds = parseNumber(text.substr(at + 1), "time in \"" + text + "\"");
    if (out.seconds < 0)
        throw HostError("Invalid \"" + text + "\": the time must not be negative");
    std::vector<std::string> parts;
    std::stringstream in(text.substr(0, at));
    std::string part;
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    if (parts.size() != 3)
        throw HostError("Invalid \"" + text + "\": expected " + form);
    int* fields[3] = {&out.a, &out.b, &out.c};
    for (int i = 0; i < 3; ++i)
    {
        const double v = parseNumber(parts[size_t(i)], std::string(names[i]) + " in \"" + text + "\"");
        // The range is checked before the conversion to int, so a huge number is refused rather
        // than overflowing.
        if (v != std::floor(v) || v < limits[i][0] || v > limits[i][1])
            throw HostError("Invalid \"" + text + "\": the " + names[i] + " must be a whole number from " +
                            std::to_string(limits[i][0]) + " to " + std::to_string(limits[i][1]));
        *fields[i] = int(v);
    }
    return out;
}

} // namespace

ControllerSpec parseController(const std::string& text)
{
    static const int limits[3][2] = {{1, 16}, {0, 129}, {0, 127}};
    static const char* const names[3] = {"channel", "controller", "value"};
    const TripleAt t = parseTripleAt(text, "CHANNEL:CONTROLLER:VALUE@SECONDS", limits, names);
    return {t.seconds, t.a - 1, t.b, t.c / 127.0};
}

// One parameter number message is four controller moves: number high and low, then data high and
// low, 7 bits each. "1:300:1000@2" unregistered sends 99=2, 98=44 (2*128+44=300), 6=7 and 38=104
// (7*128+104=1000), each divided by 127. The number must come before the data that applies to it;
// all four share one time, so schedule() keeps their order by sequence number.
std::vector<ControllerSpec> parseNrpn(const std::string& text, bool registered)
{
    static const int limits[3][2] = {{1, 16}, {0, 16383}, {0, 16383}};
    static const char* const names[3] = {"channel", "number", "value"};
    const TripleAt t = parseTripleAt(text, "CHANNEL:NUMBER:VALUE@SECONDS", limits, names);
    const int channel = t.a - 1;
    return {{t.seconds, channel, registered ? 101 : 99, (t.b >> 7) / 127.0},
            {t.seconds, channel, registered ? 100 : 98, (t.b & 127) / 127.0},
            {t.seconds, channel, 6, (t.c >> 7) / 127.0},
            {t.seconds, channel, 38, (t.c & 127) / 127.0}};
}

// Controllers 0 and 32 carry the high and low half of the bank number. No program change is added.
std::vector<ControllerSpec> parseBankSelect(const std::string& text)
{
    static const int limits[3][2] = {{1, 16}, {0, 127}, {0, 127}};
    static const char* const names[3] = {"channel", "bank MSB", "bank LSB"};
    const TripleAt t = parseTripleAt(text, "CHANNEL:MSB:LSB@SECONDS", limits, names);
    return {{t.seconds, t.a - 1, 0, t.b / 127.0}, {t.seconds, t.a - 1, 32, t.c / 127.0}};
}

PresetLoadSpec parsePresetLoad(const std::string& text)
{
    // The first ':' separates here, because a time holds none and a name may: "1.5:Bass: Deep"
    // loads "Bass: Deep" at 1.5 s.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw HostError("Invalid preset load \"" + text + "\": expected SECONDS:NAME");
    PresetLoadSpec spec;
    spec.seconds = parseNumber(text.substr(0, colon), "preset load time in \"" + text + "\"");
    if (spec.seconds < 0)
        throw HostError("Invalid preset load \"" + text + "\": the time must not be negative");
    spec.name = text.substr(colon + 1);
    for (const char c : spec.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw HostError("Invalid preset load \"" + text + "\": the name holds a control character");
    return spec;
}

// Cut from the right: the last '@', then the last '=' before it, so titles may hold both signs.
// The value's range is not checked here: schedule() drops such queue edits, while host edits still
// go to the controller, which may refuse them.
TimedParamSpec parseTimedParam(const std::string& text)
{
    const size_t at = text.rfind('@');
    const size_t eq = text.rfind('=', at);
    if (at == std::string::npos || eq == std::string::npos || eq == 0 || eq > at)
        throw HostError("Invalid parameter change \"" + text + "\": expected ID_OR_TITLE=VALUE@SECONDS");
    TimedParamSpec spec;
    spec.idOrTitle = text.substr(0, eq);
    spec.value = parseNumber(text.substr(eq + 1, at - eq - 1), "parameter value in \"" + text + "\"");
    spec.seconds = parseNumber(text.substr(at + 1), "time in \"" + text + "\"");
    if (spec.seconds < 0)
        throw HostError("Invalid parameter change \"" + text + "\": the time must not be negative");
    return spec;
}

namespace
{

// One item for the plug-in at an absolute sample position. The kind decides which fields count:
// pitch and velocity for notes and poly pressure, param and value for the two parameter kinds,
// sysex for data. The sysex bytes are owned here, and render() passes the plug-in a pointer to
// them, so the list must outlive the process call.
struct Scheduled
{
    // kControllerParam: a value the host also hands the controller (setParamNormalized)
    // before the block, as it does for mapped MIDI controllers and its own edits.
    enum Kind
    {
        kNoteOn,
        kNoteOff,
        kParam,
        kPolyPressure,
        kSysex,
        kControllerParam
    };
    Scheduled(int64 s, int p, uint64 q, Kind k) : sample(s), priority(p), sequence(q), kind(k) {}
    int64 sample;
    int priority; // note-offs first at equal times, so repeated notes retrigger
    // Unique and rising in the order the items are made; it settles ties in time and priority.
    uint64 sequence;
    Kind kind;
    int16 channel = 0;
    int16 pitch = 0;
    float velocity = 0;
    ParamID param = 0;
    double value = 0;
    std::vector<uint8> sysex;
};

// Rounds to the nearest sample: 0.0001 s at 44100 Hz is 4.41 and gives 4. Notes, edits, tempo
// changes, loads and the total length all go through here, so equal times land on equal samples.
int64 toSample(double seconds, double rate)
{
    return int64(std::llround(seconds * rate));
}

// The tempo at each moment and the quarter notes played up to it. A change
// takes effect from the sample its time rounds to, where a block starts.
class TempoMap
{
public:
    // Needs at least one change, in time order, the first at 0 s. Each entry of mQuarters builds
    // on the one before, so the loop must run forwards. With 120 BPM from 0 s and 60 BPM from 2 s,
    // mQuarters is {0, 4}, and the position at 3 s is 4 + 1 * 60 / 60 = 5 quarters.
    TempoMap(std::vector<TempoChange> changes, double sampleRate) : mChanges(std::move(changes))
    {
        for (size_t i = 0; i < mChanges.size(); ++i)
        {
            mQuarters.push_back(i == 0 ? 0.0 : quartersAt(mChanges[i].seconds, i - 1));
            mSamples.push_back(toSample(mChanges[i].seconds, sampleRate));
        }
    }
    double bpmAt(int64 sample) const { return mChanges[changeAt(sample)].bpm; }
    // Picks the change by sample and not by seconds, so that position and bpmAt() switch tempo on
    // the same sample.
    double quartersAt(int64 sample, double sampleRate) const
    {
        return quartersAt(double(sample) / sampleRate, changeAt(sample));
    }
    // The sample of the first change after `sample`, or -1.
    int64 nextChange(int64 sample) const
    {
        const size_t next = changeAt(sample) + 1;
        return next < mSamples.size() ? mSamples[next] : -1;
    }

private:
    // The last change at or before `sample` (a file may hold many).
    size_t changeAt(int64 sample) const
    {
        // The search starts at the second entry, so the result is at least index 0 even for a
        // sample before the first change. If several changes round to one sample, upper_bound
        // passes them all and the last one applies.
        const auto after = std::upper_bound(mSamples.begin() + 1, mSamples.end(), sample);
        return size_t(after - mSamples.begin()) - 1;
    }
    double quartersAt(double seconds, size_t change) const
    {
        return mQuarters[change] + (seconds - mChanges[change].seconds) * mChanges[change].bpm / 60.0;
    }
    std::vector<TempoChange> mChanges; // the first at 0 s
    // Quarter notes played when each change begins; this and mSamples run parallel to mChanges.
    std::vector<double> mQuarters;
    std::vector<int64> mSamples;
};

// Builds the sorted event list and reports two more results: the latest end time in endSeconds and
// the tempo list in tempos. The instance is only asked to look up parameters here; nothing is sent
// to it yet. A parameter name that cannot be resolved throws HostError.
std::vector<Scheduled> schedule(PluginInstance& instance, const RenderOptions& options, double& endSeconds,
                                std::vector<TempoChange>& tempos)
{
    std::vector<Scheduled> events;
    uint64 sequence = 0;
    endSeconds = 0;
    tempos = {TempoChange{0, options.tempo}};
    for (const NoteSpec& note : options.notes)
    {
        Scheduled on{toSample(note.start, options.sampleRate), 1, sequence++, Scheduled::kNoteOn};
        on.channel = int16(note.channel);
        on.pitch = int16(note.pitch);
        on.velocity = float(note.velocity) / 127.0f;
        // The end is rounded as one sum, not as start plus rounded length. A note from 0.1 s
        // lasting 0.2 s therefore ends on the sample where a note at 0.3 s begins: 14400 at 48
        // kHz.
        Scheduled off{toSample(note.start + note.length, options.sampleRate), 0, sequence++, Scheduled::kNoteOff};
        off.channel = on.channel;
        off.pitch = on.pitch;
        events.push_back(on);
        events.push_back(off);
        endSeconds = std::max(endSeconds, note.start + note.length);
    }
    if (!options.midiPath.empty())
    {
        const MidiFile midi = readMidiFile(options.midiPath);
        endSeconds = std::max(endSeconds, midi.lengthSeconds);
        // The file's tempo list takes the place of options.tempo, also for the notes given
        // separately.
        tempos = midi.tempos;
        for (const MidiEvent& m : midi.events)
        {
            Scheduled s{toSample(m.seconds, options.sampleRate), 1, sequence++, Scheduled::kNoteOn};
            // The high four bits of a channel message give its type, the low four its channel, 0
            // to 15. System exclusive has no channel, so it is told apart by the whole status byte
            // first.
            const int type = m.status & 0xF0;
            const int16 channel = int16(m.status & 0x0F);
            s.channel = channel;
            if (m.status == 0xF0)
            {
                s.kind = Scheduled::kSysex;
                s.sysex = m.sysex;
            }
            else if (type == 0x90 && m.data2 > 0)
            {
                s.pitch = m.data1;
                s.velocity = float(m.data2) / 127.0f;
            }
            else if (type == 0x80 || type == 0x90)
            {
                // A note-on with velocity 0 is MIDI's other way to write a note-off, so type 0x90
                // arrives here too.
                s.kind = Scheduled::kNoteOff;
                s.pitch = m.data1;
                s.velocity = float(m.data2) / 127.0f;
            }
            else if (type == 0xA0)
            {
                s.kind = Scheduled::kPolyPressure;
                s.pitch = m.data1;
                s.velocity = float(m.data2) / 127.0f;
            }
            else
            {
                // Controllers reach the plug-in as parameter changes through its MIDI mapping.
                int16 controllerNumber = -1;
                double value = 0;
                if (type == 0xB0)
                {
                    controllerNumber = m.data1;
                    value = m.data2 / 127.0;
                }
                else if (type == 0xD0)
                {
                    // Channel pressure and program change carry a single data byte, so their value
                    // is in data1 and not in data2.
                    controllerNumber = kAfterTouch;
                    value = m.data1 / 127.0;
                }
                else if (type == 0xE0)
                {
                    controllerNumber = kPitchBend;
                    // Two 7-bit halves, the low one first in the message. The centre position, 0
                    // and 64, gives 64 * 128 = 8192, and 8192 / 16383 is just above 0.5.
                    value = ((int(m.data2) << 7) | m.data1) / 16383.0;
                }
                else if (type == 0xC0)
                {
                    controllerNumber = kCtrlProgramChange;
                    value = m.data1 / 127.0;
                }
                ParamID id = 0;
                // Message types without a controller number and controllers the plug-in does not
                // map are dropped. The sequence number already used leaves a gap, which does not
                // disturb the sorting.
                if (controllerNumber < 0 || !instance.midiControllerParameter(channel, controllerNumber, id))
                    continue;
                s.kind = Scheduled::kParam;
                s.param = id;
                s.value = value;
            }
            events.push_back(std::move(s));
        }
    }
    for (const ControllerSpec& c : options.controllers)
    {
        ParamID id = 0;
        // An unmapped controller is reported and skipped rather than failing the render. It does
        // not lengthen the render either, since endSeconds is only updated for mapped ones.
        if (!instance.midiControllerParameter(int16(c.channel), int16(c.controller), id))
        {
            if (options.report)
                options.report("Controller: channel " + std::to_string(c.channel + 1) + " controller " +
                               std::to_string(c.controller) + " is not mapped");
            continue;
        }
        // Unlike the controllers of a MIDI file, which go to the processor's queue alone, these
        // are also set on the controller.
        Scheduled s{toSample(c.seconds, options.sampleRate), 1, sequence++, Scheduled::kControllerParam};
        s.param = id;
        s.value = c.value;
        events.push_back(s);
        endSeconds = std::max(endSeconds, c.seconds);
    }
    // Host edits go to the controller and the processor's queue; queue edits
    // only to the queue (values a parameter cannot hold are not queued).
    const auto timedEdits = [&](const std::vector<TimedParamSpec>& inEdits, Scheduled::Kind inKind) {
        for (const TimedParamSpec& p : inEdits)
        {
            ParamID id = 0;
            if (!instance.findParameter(p.idOrTitle, id))
            {
                // A number that names no parameter is still sent, so that the plug-in's answer shows.
                char* end = nullptr;
                const unsigned long long raw = std::strtoull(p.idOrTitle.c_str(), &end, 10);
                // The whole text must be a number that fits in 32 bits: "4294967295" is sent as an
                // ID, while "4294967296" and a mistyped title throw.
                if (p.idOrTitle.empty() || *end != '\0' || raw > 0xFFFFFFFFull)
                    throw HostError("The plug-in has no parameter \"" + p.idOrTitle + "\"");
                id = ParamID(raw);
            }
            // Skipped before endSeconds is touched, so a dropped edit does not lengthen the
            // render. Host edits pass whatever their value, because the controller is to give its
            // answer.
            if (inKind == Scheduled::kParam && (p.value < 0 || p.value > 1))
                continue;
            Scheduled s{toSample(p.seconds, options.sampleRate), 1, sequence++, inKind};
            s.param = id;
            s.value = p.value;
            events.push_back(s);
            endSeconds = std::max(endSeconds, p.seconds);
        }
    };
    // Host edits take lower sequence numbers, so at the same sample they come before queue edits.
    timedEdits(options.hostEdits, Scheduled::kControllerParam);
    timedEdits(options.queueEdits, Scheduled::kParam);
    // Sorts by time, then note-offs before the rest, then order of creation. If one note ends and
    // the same pitch starts at sample 48000, the off has priority 0 and the on 1, so the new note
    // is not cut by the old one's end.
    std::stable_sort(events.begin(), events.end(), [](const Scheduled& a, const Scheduled& b) {
        if (a.sample != b.sample)
            return a.sample < b.sample;
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return a.sequence < b.sequence;
    });
    return events;
}

} // namespace

// Validates everything before instance.start(), so a bad option throws with the plug-in not yet
// started. The sink gets pointers into buffers that the next block overwrites and must copy what
// it keeps. With preset loads it is called on the audio thread, and an exception it throws there
// is passed on to the caller.
RenderSummary render(PluginInstance& instance, const RenderOptions& options, const BlockSink& sink)
{
    if (!isValidSampleRate(options.sampleRate))
        throw HostError("Invalid sample rate " + std::to_string(options.sampleRate) +
                        ": expected a whole number of Hz from 8000 to 768000");
    if (options.blockSizes.empty())
        throw HostError("No block size given");

    std::vector<std::pair<ParamID, double>> initialParams;
    for (const ParamSpec& spec : options.params)
    {
        ParamID id = 0;
        if (!instance.findParameter(spec.idOrTitle, id))
            throw HostError("The plug-in has no parameter \"" + spec.idOrTitle + "\"");
        // The controller learns the value now, before processing starts. The processor gets it
        // from initialParams at offset 0 of the first block.
        instance.setControllerParameter(id, spec.value);
        initialParams.emplace_back(id, spec.value);
    }

    double endSeconds = 0;
    if (!isValidTempo(options.tempo))
        throw HostError("Invalid tempo " + std::to_string(options.tempo) + ": expected 10 to 999 BPM");
    std::vector<TempoChange> tempoChanges;
    std::vector<Scheduled> events = schedule(instance, options, endSeconds, tempoChanges);
    const TempoMap tempoMap(std::move(tempoChanges), options.sampleRate);
    for (const PresetLoadSpec& load : options.presetLoads)
        endSeconds = std::max(endSeconds, load.seconds);
    // A negative length asks for an automatic one: a second past the last event, so events ending
    // at 2.5 s give 3.5 s, and an empty list gives 1 s.
    const double seconds = options.seconds >= 0 ? options.seconds : std::max(1.0, endSeconds + 1.0);
    // Checked before the conversion to frames, which keeps the product with the sample rate well
    // inside int64.
    if (seconds > 24 * 3600)
        throw HostError("Invalid length: at most 24 hours can be rendered");
    const int64 totalFrames = toSample(seconds, options.sampleRate);
    // Two channels of 4-byte samples must fit the 32-bit sizes of a WAV file. That allows
    // 536870880 frames, a little over 3 hours at 48 kHz.
    if (totalFrames * 2 * 4 > int64(0xFFFFFF00))
        throw HostError("Invalid length: " + std::to_string(seconds) + " s at " +
                        std::to_string(int(options.sampleRate)) + " Hz is too long for a WAV file");

    const auto inputBuses = instance.buses(kAudio, kInput);
    const auto outputBuses = instance.buses(kAudio, kOutput);
    // The block loop reads channel 0 of output bus 0 without asking again, so it must exist.
    if (outputBuses.empty() || outputBuses[0].channelCount < 1)
        throw HostError("The plug-in has no audio output to render");
    // The largest size given bounds each block: it is announced to the plug-in at start and sets
    // the length of the buffers.
    const int32 maxBlock = *std::max_element(options.blockSizes.begin(), options.blockSizes.end());

    // Buffers for every channel of every bus; only output bus 0 is kept.
    auto makeBuffers = [maxBlock](const std::vector<BusDescription>& buses, std::vector<std::vector<float>>& storage,
                                  std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& out) {
        for (const auto& bus : buses)
        {
            pointers.emplace_back();
            for (int32 c = 0; c < bus.channelCount; ++c)
            {
                storage.emplace_back(size_t(maxBlock), 0.0f);
                pointers.back().push_back(nullptr);
            }
        }
        // The addresses are filled in a second pass, once both lists have their final size.
        // Channels are taken in bus order: buses with 2 and 1 channels use storage 0 and 1, then
        // 2.
        size_t s = 0;
        for (auto& busPointers : pointers)
            for (auto& p : busPointers)
                p = storage[s++].data();
        out.resize(buses.size());
        for (size_t b = 0; b < buses.size(); ++b)
        {
            out[b].numChannels = buses[b].channelCount;
            out[b].silenceFlags = 0;
            // A bus without channels gets a null list. For the others the plug-in reads the
            // pointer lists directly, so storage and pointers must stay unchanged until processing
            // ends.
            out[b].channelBuffers32 = pointers[b].empty() ? nullptr : pointers[b].data();
        }
    };
    std::vector<std::vector<float>> inStorage, outStorage;
    std::vector<std::vector<float*>> inPointers, outPointers;
    std::vector<AudioBusBuffers> inBuffers, outBuffers;
    makeBuffers(inputBuses, inStorage, inPointers, inBuffers);
    makeBuffers(outputBuses, outStorage, outPointers, outBuffers);

    // owned() takes over the reference that new created, so the lists are released on each way
    // out, also by an exception. They are reused from block to block and cleared at the start of
    // each one.
    IPtr<ParameterChanges> inChanges = owned(new ParameterChanges(64));
    IPtr<ParameterChanges> outChanges = owned(new ParameterChanges(64));
    IPtr<EventList> inEvents = owned(new EventList(4096));
    IPtr<EventList> outEvents = owned(new EventList(4096));

    ProcessContext context{};
    context.sampleRate = options.sampleRate;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    // These flags tell the plug-in which fields it may read. Tempo, musical position and sample
    // times are refreshed for each block; the time signature stays 4/4.
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid | ProcessContext::kContTimeValid;

    RenderSummary summary;
    // Counts the note-ons in the whole list, also those that lie past the end of a render with a
    // fixed length.
    for (const Scheduled& s : events)
        summary.notesRequested += s.kind == Scheduled::kNoteOn ? 1 : 0;

    // Preset loads alone decide whether the second thread and real-time processing are used.
    const bool live = !options.presetLoads.empty();
    if (live && !options.reactivations.empty())
        throw HostError("--reactivate cannot be combined with --preset-at");
    if (live && !options.loadPreset)
        throw HostError("No way to load presets was given");
    std::vector<std::pair<int64, std::string>> loads;
    for (const PresetLoadSpec& load : options.presetLoads)
        loads.emplace_back(toSample(load.seconds, options.sampleRate), load.name);
    // Stable, so loads with the same time are asked in the order given.
    std::stable_sort(loads.begin(), loads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Live: what the controller must get is handed to the host's thread.
    std::mutex hostCallsMutex;
    std::vector<std::function<void()>> hostCalls;
    const auto onHostThread = [&](std::function<void()> call) {
        std::lock_guard<std::mutex> lock(hostCallsMutex);
        hostCalls.push_back(std::move(call));
    };
    const auto runHostCalls = [&] {
        // The list is swapped out so that the calls run without the lock: the audio thread can go
        // on queueing, and a call may itself use onHostThread without locking the mutex twice.
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(hostCallsMutex);
            calls.swap(hostCalls);
        }
        for (const auto& call : calls)
            call();
    };
    // A host edit on the controller; true when the processor is to get it.
    const auto controllerEdit = [&instance, &options](ParamID id, double value) {
        // The controller is asked even about values outside 0 to 1, so that its answer can be
        // reported.
        const tresult result = instance.controller()->setParamNormalized(id, value);
        if (options.report)
        {
            char line[160];
            std::snprintf(line, sizeof line, "setParamNormalized %u %f %s", unsigned(id), value,
                          result == kResultOk ? "ok" : "refused");
            options.report(line);
        }
        // Values a parameter cannot hold never reach the processor.
        return result == kResultOk && value >= 0 && value <= 1;
    };
    // Shared by both threads: the block loop publishes the end of the last finished block in
    // played, and the host's thread sets stopLive to end the loop early.
    std::atomic<int64> played{0};
    std::atomic<bool> stopLive{false};

    instance.start(options.sampleRate, maxBlock, live ? kRealtime : kOffline);
    const auto started = std::chrono::steady_clock::now();
    // The block loop for both modes, run on the calling thread or on the audio thread. In live
    // mode it must not call the controller itself; what the controller needs goes through
    // onHostThread.
    const auto renderBlocks = [&] {
        std::vector<int64> reactivations;
        for (double at : options.reactivations)
            reactivations.push_back(toSample(at, options.sampleRate));
        std::sort(reactivations.begin(), reactivations.end());
        size_t nextReactivation = 0;
        size_t nextEvent = 0;
        size_t blockIndex = 0;
        int64 position = 0;
        bool first = true;
        while (position < totalFrames && !stopLive.load())
        {
            // Blocks are cut at these positions, so the restart falls on the exact sample. A time
            // at or past the end is not reached, and repeated times restart once each.
            for (; nextReactivation < reactivations.size() && reactivations[nextReactivation] <= position;
                 ++nextReactivation)
            {
                instance.stop();
                instance.start(options.sampleRate, maxBlock);
            }
            int64 blockEnd = totalFrames;
            if (nextReactivation < reactivations.size())
                blockEnd = std::min(blockEnd, reactivations[nextReactivation]);
            // The test against position also discards the -1 for "no further change". Both cuts
            // lie beyond position, so a block has at least one frame and the loop advances.
            if (const int64 tempoChange = tempoMap.nextChange(position); tempoChange > position)
                blockEnd = std::min(blockEnd, tempoChange);
            // Sizes are taken in rotation and shortened at a cut. At position 1000 with size 512
            // and a tempo change at 1200, the block has 200 frames, and the next starts at 1200
            // with the next size in the list.
            const int32 blockSize = int32(
                std::min<int64>(options.blockSizes[blockIndex++ % options.blockSizes.size()], blockEnd - position));
            inChanges->clearQueue();
            outChanges->clearQueue();
            inEvents->clear();
            outEvents->clear();
            int32 index = 0;
            if (first)
            {
                for (const auto& [id, value] : initialParams)
                    if (auto* q = inChanges->addParameterData(id, index))
                        q->addPoint(0, value, index);
                first = false;
            }
            // Edits waiting in the handler apply from the start of this block. In live mode this
            // is also how scheduled host edits reach the processor.
            for (const auto& [id, value] : instance.handler().takePendingEdits())
                if (auto* q = inChanges->addParameterData(id, index))
                    q->addPoint(0, value, index);

            // The list is sorted, so one index moving forwards suffices. An event exactly at the
            // end of the block belongs to the next one.
            while (nextEvent < events.size() && events[nextEvent].sample < position + blockSize)
            {
                const Scheduled& s = events[nextEvent++];
                // Offsets count from the start of the block: sample 1100 in a block from 1000 is
                // offset 100.
                const int32 offset = int32(std::max<int64>(0, s.sample - position));
                if (s.kind == Scheduled::kControllerParam)
                {
                    if (live)
                    {
                        const ParamID id = s.param;
                        const double value = s.value;
                        // Runs later on the host's thread, so id and value are copied. If the
                        // controller accepts, the edit enters the handler's queue and reaches the
                        // processor at offset 0 of a later block, not at its exact sample.
                        onHostThread([&instance, controllerEdit, id, value] {
                            if (controllerEdit(id, value))
                                instance.handler().queueForProcessor(id, value);
                        });
                    }
                    else if (controllerEdit(s.param, s.value))
                        if (auto* q = inChanges->addParameterData(s.param, index))
                            q->addPoint(offset, s.value, index);
                    continue;
                }
                if (s.kind == Scheduled::kParam)
                {
                    if (auto* q = inChanges->addParameterData(s.param, index))
                        q->addPoint(offset, s.value, index);
                    continue;
                }
                Event e{};
                e.busIndex = 0;
                e.sampleOffset = offset;
                e.ppqPosition = tempoMap.quartersAt(s.sample, options.sampleRate);
                switch (s.kind)
                {
                    case Scheduled::kNoteOn:
                        e.type = Event::kNoteOnEvent;
                        // In order: channel, pitch, tuning, velocity, length, note ID. The ID -1
                        // means none is given, so a note-off is matched by channel and pitch. The
                        // note-off record below orders its fields differently.
                        e.noteOn = {s.channel, s.pitch, 0.0f, s.velocity, 0, -1};
                        break;
                    case Scheduled::kNoteOff:
                        e.type = Event::kNoteOffEvent;
                        e.noteOff = {s.channel, s.pitch, s.velocity, -1, 0.0f};
                        break;
                    case Scheduled::kPolyPressure:
                        e.type = Event::kPolyPressureEvent;
                        e.polyPressure = {s.channel, s.pitch, s.velocity, -1};
                        break;
                    case Scheduled::kSysex:
                        e.type = Event::kDataEvent;
                        // Only the pointer is handed over; the bytes stay in the event list, which
                        // is not changed while blocks run.
                        e.data = {uint32(s.sysex.size()), DataEvent::kMidiSysEx, s.sysex.data()};
                        break;
                    default:
                        break;
                }
                inEvents->addEvent(e);
            }

            // A plug-in that leaves its output untouched then gives silence instead of the
            // previous block. Inputs are cleared each time as well, in case the plug-in wrote into
            // them.
            for (auto& channel : outStorage)
                std::fill(channel.begin(), channel.begin() + blockSize, 0.0f);
            for (auto& channel : inStorage)
                std::fill(channel.begin(), channel.begin() + blockSize, 0.0f);
            context.projectTimeSamples = position;
            context.continousTimeSamples = position;
            // The tempo in effect where the block starts (a block ends where the tempo changes).
            context.tempo = tempoMap.bpmAt(position);
            context.projectTimeMusic = tempoMap.quartersAt(position, options.sampleRate);

            ProcessData data = makeProcessData(live ? kRealtime : kOffline, blockSize, inBuffers, outBuffers, inChanges,
                                               outChanges, inEvents, outEvents, &context);
            if (live)
                instance.processOnAudioThread(data);
            else
                instance.process(data);

            // Values the processor reports go back to the controller, as hosts do.
            std::vector<std::pair<ParamID, ParamValue>> reported;
            forEachLastValue(outChanges, [&](ParamID id, ParamValue value) { reported.emplace_back(id, value); });
            // Holds its own copy of the values, because in live mode it runs on the host's thread,
            // perhaps after this block's list is gone.
            const auto report = [&instance, reported] {
                for (const auto& [id, value] : reported)
                    instance.controller()->setParamNormalized(id, value);
            };
            if (live)
            {
                if (!reported.empty())
                    onHostThread(report);
            }
            else
                report();

            // Our own channel count: a plug-in may have scribbled over the buffer record.
            const int32 channels = outputBuses[0].channelCount;
            float* left = outPointers[0][0];
            // A mono output is handed to the sink as both sides. Channels beyond the second are
            // processed but not passed on.
            float* right = channels > 1 ? outPointers[0][1] : left;
            for (const float* side : {left, right})
                for (int32 i = 0; i < blockSize; ++i)
                {
                    // NaN and infinity are counted apart, so one infinite sample does not hide the
                    // peak of the rest.
                    if (!std::isfinite(side[i]))
                        ++summary.nonFinite;
                    else
                        summary.peak = std::max(summary.peak, std::fabs(side[i]));
                }
            sink(left, right, blockSize);
            position += blockSize;
            // Published after the sink has taken the block; the host's thread compares this with
            // the times of the loads.
            played.store(position);
            // The next block is due once this one has been played.
            const auto due = started + std::chrono::microseconds(int64(double(position) * 1e6 / options.sampleRate));
            // The due time is reckoned from the start of the render, so small delays do not add
            // up: position 48000 at 48 kHz is due 1 s after the start. Live mode only sleeps,
            // since the host's thread serves the run loop. Otherwise the wait itself serves it,
            // rounded up to whole milliseconds so that a remainder of 0.4 ms does not become a
            // wait of 0.
            if (live)
                std::this_thread::sleep_until(due);
            else if (options.realtime)
                for (auto now = std::chrono::steady_clock::now(); now < due; now = std::chrono::steady_clock::now())
                    instance.runLoop().idle(int(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()));
        }
    };
    // From here the plug-in is started, so an exception must pass through stop() on its way to the
    // caller.
    try
    {
        if (!live)
            renderBlocks();
        else
        {
            // The host's thread: the run loop, the controller's calls and the
            // loads, each asked once the audio has played up to its time.
            std::atomic<bool> finished{false};
            // An exception leaving a thread's function would end the program, so it is carried
            // over in this variable. It is read only after join().
            std::exception_ptr audioError;
            std::thread audio([&] {
                try
                {
                    renderBlocks();
                }
                catch (...)
                {
                    audioError = std::current_exception();
                }
                finished = true;
            });
            std::string loadError;
            size_t nextLoad = 0;
            try
            {
                while (!finished.load())
                {
                    // Done before a load is considered, so controller changes already queued are
                    // applied ahead of the preset.
                    runHostCalls();
                    if (nextLoad < loads.size() && played.load() >= loads[nextLoad].first)
                    {
                        // A plain reference: the lambda below may not capture a structured binding.
                        const std::string& name = loads[nextLoad++].second;
                        // The audio time when the load is asked and when it is over.
                        const auto reportAt = [&](const char* inWhat) {
                            if (!options.report)
                                return;
                            char line[64];
                            std::snprintf(line, sizeof line, " at %.3f s", double(played.load()) / options.sampleRate);
                            options.report(inWhat + (" \"" + name + "\"") + line);
                        };
                        reportAt("loading preset");
                        // An empty result means success, any other text is the reason for failure.
                        // The call occupies this thread while the audio thread goes on playing,
                        // hence the two reports with their audio times.
                        loadError = options.loadPreset(name);
                        if (loadError.empty())
                            reportAt("loaded preset");
                        if (!loadError.empty())
                        {
                            loadError = "The preset \"" + name + "\" could not be loaded: " + loadError;
                            break;
                        }
                        // Goes round again without idling, so that a second load already due
                        // follows at once.
                        continue;
                    }
                    instance.runLoop().idle(1);
                }
            }
            catch (...)
            {
                // The audio thread uses this function's variables, and destroying a thread that is
                // still joinable ends the program. It must therefore be stopped and joined before
                // the exception leaves.
                stopLive = true;
                audio.join();
                throw;
            }
            // A failed load ends the playing early. Without one the loop above ended because the
            // audio thread had finished, and the flag changes nothing.
            stopLive = !loadError.empty();
            audio.join();
            // The last blocks may have queued calls after the loop's final pass; with the audio
            // thread joined, no more can come.
            runHostCalls();
            // An error from the audio thread is reported ahead of a failed load.
            if (audioError)
                std::rethrow_exception(audioError);
            if (!loadError.empty())
                throw HostError(loadError);
            // A load whose time was not reached before the audio ended is only reported; the
            // render still counts as complete.
            for (; nextLoad < loads.size(); ++nextLoad)
                if (options.report)
                    options.report("preset \"" + loads[nextLoad].second + "\" not loaded: its time is past the end");
        }
    }
    catch (...)
    {
        instance.stop();
        throw;
    }
    instance.stop();
    // Whatever ends the block loop early also throws, so a normal return has rendered the full
    // length.
    summary.frames = totalFrames;
    return summary;
}

// Collects the render in memory. The sink appends copies, as the block buffers are reused, and a
// mono output fills both channels alike. The summary is not passed on; a caller who needs peak or
// counts uses the other overload.
WavData render(PluginInstance& instance, const RenderOptions& options)
{
    WavData wav;
    wav.channels = 2;
    wav.sampleRate = options.sampleRate;
    wav.samples.resize(2);
    render(instance, options, [&wav](const float* left, const float* right, int32 frames) {
        wav.samples[0].insert(wav.samples[0].end(), left, left + frames);
        wav.samples[1].insert(wav.samples[1].end(), right, right + frames);
    });
    return wav;
}

} // namespace kyvhost
