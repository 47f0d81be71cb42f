// Audio processing: speaker arrangements, set-up, per-block data and the processor.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{
namespace Vst
{

// Declarations suffice here, since ProcessData holds pointers to these two; code that calls them
// needs their own headers.
class IParameterChanges;
class IEventList;

namespace SpeakerArr
{
constexpr Speaker kSpeakerL = 1 << 0;
constexpr Speaker kSpeakerR = 1 << 1;
constexpr Speaker kSpeakerC = 1 << 2;
constexpr Speaker kSpeakerLfe = 1 << 3;
constexpr Speaker kSpeakerLs = 1 << 4;
constexpr Speaker kSpeakerRs = 1 << 5;
constexpr Speaker kSpeakerM = 1 << 19;
constexpr SpeakerArrangement kEmpty = 0;
// Mono has its own bit, 19, instead of reusing the left speaker. It therefore shares no bit with
// kStereo, and a mask test cannot mistake one for the other.
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement k51 = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs;

// Counts the set bits, one per speaker. kStereo is binary 11 and gives 2; k51 has bits 0 to 5 set
// and gives 6; kEmpty skips the loop and gives 0.
inline int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    while (arr)
    {
        count += int32(arr & 1u);
        // The type is unsigned, so zeros move in from the top and the loop ends after at most 64
        // turns.
        arr >>= 1;
    }
    return count;
}
} // namespace SpeakerArr

enum SymbolicSampleSizes
{
    kSample32 = 0,
    kSample64
};
enum ProcessModes
{
    kRealtime = 0,
    kPrefetch,
    kOffline
};
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = kMaxInt32u;

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels = 0;
    // One bit per channel, with channel 0 in the lowest bit: the value 3 marks the first two
    // channels as silent.
    uint64 silenceFlags = 0;
    // Both members share the same storage. ProcessData::symbolicSampleSize tells which one to
    // read: channelBuffers32 for kSample32, channelBuffers64 for kSample64.
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
    AudioBusBuffers() : channelBuffers32(nullptr) {}
};

struct Chord
{
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

struct FrameRate
{
    uint32 framesPerSecond;
    uint32 flags;
};

// Unlike ProcessData, this record has no default values, so a plain local variable starts with
// undefined contents. Value-initialise it before setting single fields.
struct ProcessContext
{
    // Listed by meaning and not by bit position: kContTimeValid is bit 17 yet stands before bit 9.
    // Take the next free bit from the values, not from the last line.
    enum StatesAndFlags
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kContTimeValid = 1 << 17,
        kProjectTimeMusicValid = 1 << 9,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTempoValid = 1 << 10,
        kTimeSigValid = 1 << 13,
        kChordValid = 1 << 18,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
    };
    // Combines transport states with flags that tell which fields below the host filled in. A
    // reader tests the flag first, for example kTempoValid before tempo.
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// The defaults describe an empty real-time block without buses. The record owns nothing it points
// at, so whoever fills it must keep the buffers, queues and context alive until process returns.
struct ProcessData
{
    int32 processMode = kRealtime;
    int32 symbolicSampleSize = kSample32;
    int32 numSamples = 0;
    int32 numInputs = 0;
    int32 numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    ProcessContext* processContext = nullptr;
};

class IAudioProcessor : public FUnknown
{
public:
    // Each array has as many entries as the count beside it, one arrangement per bus.
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                  int32 numOuts) = 0;
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 PLUGIN_API getLatencySamples() = 0;
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;
    virtual uint32 PLUGIN_API getTailSamples() = 0;
    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};

protected:
    ~IAudioProcessor() = default;
};

class IProcessContextRequirements : public FUnknown
{
public:
    // These bits are numbered apart from ProcessContext::StatesAndFlags: tempo is bit 6 here and
    // bit 10 there. The two sets must not be mixed.
    enum Flags
    {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;
    static constexpr FUID iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};

protected:
    ~IProcessContextRequirements() = default;
};

} // namespace Vst
} // namespace Steinberg
