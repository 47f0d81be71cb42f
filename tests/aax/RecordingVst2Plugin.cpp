// A VST 2 instrument for the AAX shell's tests, exporting VSTPluginMain: vendor
// "Vorlake", vendor version 0x010203, two parameters, a 300x200 editor, a
// chunk of $KYV_RECORDING_VST2_CHUNK bytes (16 by default; a negative count is
// answered as that length, a count followed by "null" with no bytes). Each
// process call asks the host for the time info and sends one MIDI event of
// byteSize 32;
// what it sees is kept in a record the tests read (KyvRecordingVst2Record).
// A vendor string of $KYV_RECORDING_VST2_LONG_VENDOR fills the whole buffer
// the host gave with no terminating zero (the host must stay inside it).
// With $KYV_RECORDING_VST2_NO_RECT its editor gives no rectangle.
#include "platform/vst2/aeffect.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// VSTPluginMain builds a Plugin for each call and hands the host the AEffect inside it, whose
// object field leads the callbacks back to the Plugin. Dispatcher and ProcessReplacing note what
// they see in gRecord, a single record for all instances that outlives them. The tests read it in
// place through an exported pointer and clear it between cases. Nothing locks it, so it should be
// read while no callback runs.
#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// Handed out as an untyped pointer, so the reader must declare the same members in the same order.
// The -1 values mean "nothing seen yet", since 0 is a possible flag word or size.
struct Record
{
    int mBlocks = 0;
    VstInt32 mLastFlags = -1;
    double mLastTempo = 0.0;
    int mEvents = 0;
    unsigned char mLastMidi[4] = {};
    VstInt32 mLastEventFlags = -1;
    int mIdles = 0;
    int mEditOpens = 0;
    int mEditCloses = 0;
    VstIntPtr mLastSetChunkSize = -1;
    std::vector<int> mOpcodes;
};
Record gRecord;

struct Plugin
{
    AEffect mEffect{};
    audioMasterCallback mHost = nullptr;
    float mParams[2] = {0.25f, 0.5f};
    // Top, left, bottom, right: 200 is the height and 300 the width.
    ERect mRect{0, 0, 200, 300};
    // Keeps the chunk's bytes alive after the dispatcher returns, as the host gets only a pointer;
    // the next effGetChunk overwrites them.
    std::vector<char> mChunk;
};

// No length is passed: the caller's buffer must have room for the text and its zero, 10 bytes for
// "Recording".
void Text(void* outBuffer, const char* inText)
{
    std::strcpy(static_cast<char*>(outBuffer), inText);
}

VstIntPtr Dispatcher(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float)
{
    auto* plugin = static_cast<Plugin*>(inEffect->object);
    // Noted before the switch, so opcodes answered by the default case are seen too.
    gRecord.mOpcodes.push_back(inOpcode);
    switch (inOpcode)
    {
        case effClose:
            // The AEffect is a member of the Plugin, so the host's own pointer is dead after this
            // call.
            delete plugin;
            return 0;
        case effGetVendorString:
            if (std::getenv("KYV_RECORDING_VST2_LONG_VENDOR") != nullptr)
                std::memset(inPtr, 'v', 256);
            else
                Text(inPtr, "Vorlake");
            return 1;
        case effGetEffectName:
        case effGetProductString:
            Text(inPtr, "Recording");
            return 1;
        case effGetVendorVersion:
            return 0x010203;
        case effGetParamName:
            Text(inPtr, inIndex == 0 ? "Alpha" : "Beta");
            return 0;
        case effEditGetRect:
            if (std::getenv("KYV_RECORDING_VST2_NO_RECT") != nullptr)
                return 0;
            *static_cast<ERect**>(inPtr) = &plugin->mRect;
            return 1;
        case effEditOpen:
            ++gRecord.mEditOpens;
            return 1;
        case effEditClose:
            ++gRecord.mEditCloses;
            return 0;
        case effEditIdle:
            ++gRecord.mIdles;
            return 0;
        case effGetChunk:
        {
            const char* size = std::getenv("KYV_RECORDING_VST2_CHUNK");
            // Number parsing stops at the first other character, so "8null" is 8 bytes long and
            // also holds the word looked for below: the host gets a null pointer with the length
            // 8.
            const long length = size != nullptr ? std::atol(size) : 16;
            // Returns before the host's pointer is written, so it keeps whatever the host put
            // there.
            if (length < 0)
                return static_cast<VstIntPtr>(length);
            plugin->mChunk.assign(static_cast<std::size_t>(length), 'c');
            *static_cast<void**>(inPtr) =
                std::strstr(size != nullptr ? size : "", "null") != nullptr ? nullptr : plugin->mChunk.data();
            return static_cast<VstIntPtr>(plugin->mChunk.size());
        }
        case effSetChunk:
            // Only the size is kept; the bytes aren't read, and a later effGetChunk doesn't give
            // them back.
            gRecord.mLastSetChunkSize = inValue;
            return 1;
        case effProcessEvents:
        {
            const auto* events = static_cast<const VstEvents*>(inPtr);
            for (VstInt32 i = 0; i < events->numEvents; ++i)
            {
                const auto* midi = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
                // Counts over all calls, while the MIDI bytes and flags are those of the last
                // event only.
                ++gRecord.mEvents;
                std::memcpy(gRecord.mLastMidi, midi->midiData, 4);
                gRecord.mLastEventFlags = midi->flags;
            }
            return 1;
        }
        default:
            return 0;
    }
}

void ProcessReplacing(AEffect* inEffect, float**, float** outOutputs, VstInt32 inFrames)
{
    auto* plugin = static_cast<Plugin*>(inEffect->object);
    ++gRecord.mBlocks;
    // A host may answer with no time info; flags and tempo then keep the values of an earlier
    // block.
    if (auto* time = reinterpret_cast<VstTimeInfo*>(plugin->mHost(inEffect, audioMasterGetTime, 0, 0, nullptr, 0)))
    {
        gRecord.mLastFlags = time->flags;
        gRecord.mLastTempo = time->tempo;
    }
    // A note-on for note 64 with velocity 90 at frame 7, values a test can look for. Event and
    // list live on the stack, so the host must copy what it needs before the call returns.
    VstMidiEvent out{};
    out.type = kVstMidiType;
    out.byteSize = 32;
    out.deltaFrames = 7;
    out.midiData[0] = static_cast<char>(0x90);
    out.midiData[1] = 64;
    out.midiData[2] = 90;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&out);
    plugin->mHost(inEffect, audioMasterProcessEvents, 0, 0, &events, 0);
    // A constant level in both outputs, whatever the input; without output buffers the loop is
    // skipped.
    for (int c = 0; c < 2 && outOutputs != nullptr; ++c)
        for (VstInt32 s = 0; s < inFrames; ++s)
            outOutputs[c][s] = 0.125f;
}

void SetParameter(AEffect* inEffect, VstInt32 inIndex, float inValue)
{
    // Masking keeps the index inside the two-element array: 2 lands on 0 and 3 on 1.
    static_cast<Plugin*>(inEffect->object)->mParams[inIndex & 1] = inValue;
}

float GetParameter(AEffect* inEffect, VstInt32 inIndex)
{
    return static_cast<Plugin*>(inEffect->object)->mParams[inIndex & 1];
}
} // namespace

RECORDING_EXPORT const void* KyvRecordingVst2Record()
{
    // The live record, not a copy; its address stays the same, also over a reset.
    return &gRecord;
}

RECORDING_EXPORT void KyvRecordingVst2Reset()
{
    gRecord = Record();
}

RECORDING_EXPORT AEffect* VSTPluginMain(audioMasterCallback inHost)
{
    // Asks the host's version before an effect exists, hence the null effect. An answer of 0
    // refuses the load with nothing allocated yet.
    if (inHost == nullptr || inHost(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
        return nullptr;
    // Owned by the host from here on, until it sends effClose.
    auto* plugin = new Plugin;
    plugin->mHost = inHost;
    AEffect& effect = plugin->mEffect;
    effect.magic = kEffectMagic;
    effect.dispatcher = Dispatcher;
    effect.setParameter = SetParameter;
    effect.getParameter = GetParameter;
    effect.processReplacing = ProcessReplacing;
    effect.numParams = 2;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
    effect.object = plugin;
    effect.uniqueID = ('K' << 24) | ('y' << 16) | ('v' << 8) | '1';
    return &effect;
}
