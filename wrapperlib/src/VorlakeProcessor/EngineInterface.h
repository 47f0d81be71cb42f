// The host side of the engine contract: the engine interface itself (included,
// never copied), the host's newest information record, and the process record
// the host fills for every engine block. The engine reads only the fields of
// VorlakeProcessData it names; everything behind them belongs to the host.
#pragma once

#include "engine/include/kyv/ProcessorInterface.h"

#include <cstdint>

namespace Vorlake::WrapperLib
{

namespace VP = ::Vorlake::Processor;

// The information version the host asks the engine for.
inline constexpr int kHostInfoVersion = 5;
// Largest host or engine block the host's channel buffers hold (engine blocks
// must stay below it).
inline constexpr int kMaxBlockSamples = 4096;

// Capacities of the lists of a process record with its own storage.
inline constexpr std::uint32_t kMaxDataMessages = 4096;
inline constexpr std::uint32_t kMaxMidiEvents = 1024;
inline constexpr std::uint32_t kMaxSlotMidiOutputs = 4;
inline constexpr std::uint32_t kMaxParameterChanges = 16384;
inline constexpr std::uint32_t kMaxOutputParameterChanges = 4096;

// Optional export of an engine module that also has a pre-processor.
inline constexpr const char* kGetPreProcessorFactoryName = "GetPreProcessorFactory";

// The host's copy of the engine information, in its newest form. Fields the
// engine's information version does not carry keep their defaults.
using Info_V6 = VP::Info_V6;

// One parameter change or output parameter change (12 bytes): a host id, or an
// engine index inside the engine, -1 for none.
struct ParameterChange
{
    std::int32_t mId;
    std::int32_t mSampleOffset;
    float mValue;
};
static_assert(sizeof(ParameterChange) == 12);

// One data message for the engine; the buffer belongs to the sender.
struct DataMessage
{
    std::uint32_t mId;
    std::uint32_t mSize;
    const void* mBuffer;
};

// Transport of one block for engines of information version 3 and later.
struct TimeBlock
{
    std::uint32_t mOffline = 0;
    float mSampleRate = 44100.0f;
    float mTempo = 120.0f;
    std::uint8_t mPlaying = 0;
    float mMusicalPosition = 0.0f; // quarter notes
};

// One per-slot MIDI output list.
struct SlotMidiOutput
{
    std::uint32_t mCount = 0;
    VP::VorlakeMIDIPacket* mEvents = nullptr;
};

// The process record of every engine block. The engine part (tempo, playing
// flag, audio, MIDI input, feedback channels) is the engine's own record; the
// host part follows it and is never seen by the engine.
struct EngineProcessData : VP::VorlakeProcessData
{
    EngineProcessData();

    // header (tempo and playing flag are the engine record's)
    std::uint32_t mOffline = 0;
    float mSampleRate = 44100.0f;
    // parameter changes for the engine (host ids)
    std::uint32_t mParameterChangeCount = 0;
    ParameterChange* mParameterChanges = nullptr;
    // data messages for the engine (host ids)
    std::uint32_t mDataMessageCount = 0;
    DataMessage* mDataMessages = nullptr;
    // output parameter changes of the engine (host ids)
    std::uint32_t mOutputParameterChangeCount = 0;
    ParameterChange* mOutputParameterChanges = nullptr;
    // engine output messages: an engine-owned array, valid until its next block
    std::uint32_t mEngineOutputMessageCount = 0;
    const VP::OutputDataBlock* mEngineOutputMessages = nullptr;
    // output MIDI events (null: the record has no output MIDI storage)
    std::uint32_t mOutputMidiEventCount = 0;
    VP::VorlakeMIDIPacket* mOutputMidiEvents = nullptr;
    // transport (version 3 and later)
    TimeBlock mTime;
    // aux inputs (version 4 and later)
    const float** mAuxInputs = nullptr;
    int mAuxInputCount = 0;
    // slot MIDI outputs (version 6 and later)
    SlotMidiOutput* mSlotMidiOutputs = nullptr;
    std::uint32_t mSlotMidiOutputCount = 0;
    // position jump inside the block
    std::int32_t mJumpSampleOffset = 0;
    float mJumpPosition = 0.0f;
};

} // namespace Vorlake::WrapperLib
