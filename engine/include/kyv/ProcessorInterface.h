// SPDX-License-Identifier: GPL-3.0-or-later
// The one contract between the engine module and its host: interfaces and plain
// records that both sides compile separately and exchange as raw pointers. The
// order of the virtual operations and the layout of every record are binding;
// the static_asserts below pin the layout on every build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorlake::Processor
{

class IProcessor;

// Identification and creation of processors. Returned by GetProcessorFactory.
class IProcessorFactory
{
public:
    virtual int GetInterfaceVersion() = 0;
    virtual IProcessor* CreateProcessor() = 0;
    virtual ~IProcessorFactory() = default;
};

// Information records. Each generation repeats the fields of the previous one so
// that the host can copy as many bytes as the version field announces.
struct Info
{
    int mParameterNumber;
    int mOutputChannelCount;
    int mInputChannelCount;
};

struct Info_V2
{
    int mParameterNumber;
    int mOutputChannelCount;
    int mInputChannelCount;
    int mDataOutputStreamCount;
    int mBlockSize;
    int mInfoVersion;
};

struct Info_V3
{
    int mParameterNumber;
    int mOutputChannelCount;
    int mInputChannelCount;
    int mDataOutputStreamCount;
    int mBlockSize;
    int mInfoVersion;
};

struct Info_V4
{
    int mParameterNumber;
    int mOutputChannelCount;
    int mInputChannelCount;
    int mDataOutputStreamCount;
    int mBlockSize;
    int mInfoVersion;
    int mExtensionV4;
};

struct Info_V5
{
    int mParameterNumber;
    int mOutputChannelCount;
    int mInputChannelCount;
    int mDataOutputStreamCount;
    int mBlockSize;
    int mInfoVersion;
    int mExtensionV4;
    uint8_t mExtensionV5;
};

// The record of interface generations 6 to 9: every field of the earlier
// records, the number of slot MIDI outputs and the supported sample-rate range.
// Engines of those generations own one and hand out a pointer to it.
struct Info_V6
{
    virtual ~Info_V6() = default;

    int mParameterNumber = 0;
    int mOutputChannelCount = 0;
    int mInputChannelCount = 0;
    int mDataOutputStreamCount = 0; // feedback channels
    int mBlockSize = 0;
    int mInfoVersion = 0; // processing kind
    int mAuxInputCount = 0;
    uint8_t mMidiOutputInProcessData = 0;
    int mSlotMidiOutputCount = 0;
    float mMinSampleRate = 44100.0f;
    float mMaxSampleRate = 384000.0f;
};

// Kinds reported in ParameterInfo::mKind.
constexpr int kParameterKindData = 0;
constexpr int kParameterKindValue = 1;

// Filled by GetParameterInfo; the caller presets it (zero name, 0..1, step count
// 0, default 0, kind 1, data size 0) and the engine overwrites only what it knows.
struct ParameterInfo
{
    char mName[256];
    float mMinimum;
    float mMaximum;
    int mStepCount;
    float mDefault;
    int mKind;
    uint32_t mPadding;
    uint64_t mDataSize;
};

// Event kind of a MIDI short message, the only kind the engine reads.
constexpr uint64_t kMidiEventKindShort = 3;

// One MIDI event in or out of the engine.
struct VorlakeMIDIPacket
{
    uint8_t mStatus;
    uint8_t mData1;
    uint8_t mData2;
    uint8_t mSpare;
    int mSampleOffset;
    uint64_t mKind;
};

// One output parameter change carrying a data block owned by the processor.
struct OutputDataBlock
{
    int mIndex;
    uint32_t mPadding;
    uint64_t mSize;
    const void* mData;
};

// Process record filled by the host before each ProcessV5 call. The engine reads
// or writes only the named fields; the host-owned ones are opaque to it.
struct VorlakeProcessData
{
    const float** mInputs;  // host
    int mInputChannelCount; // host
    int mHostReserved0;
    float** mOutputs; // 2 channel pointers, 32 samples each
    void* mHostReserved1;
    int mHostReserved2;
    int mOutputChannelCount; // the engine renders only when 2
    int mSampleCount;        // the engine renders only when 32
    int mHostReserved3;
    int mMidiEventCount;
    int mHostReserved4;
    const VorlakeMIDIPacket* mMidiEvents;
    void* mHostLists[10]; // host-side parameter and event lists
    float** mDataOutputs; // buffer 0: the 32-sample oscilloscope stream
    int mDataOutputCount;
    int mHostReserved5;
    void* mHostReserved6;
    float mTempo;     // beats per minute
    uint8_t mPlaying; // transport running
};

// Host callback handed to Initialize.
class IProcessorHandler
{
public:
    // kind: 1 warning, 2 error, anything else notice.
    virtual void OnEngineLog(const char* inText, int inKind) = 0;
    virtual void DumpData(const void* inData, int inSize) = 0;
    virtual ~IProcessorHandler() = default;
};

// First generation: fourteen operations.
class IProcessor
{
public:
    virtual const Info* GetInfo(int inWantedVersion) = 0;
    virtual bool Process(void* inData) = 0;
    virtual bool SetSampleRate(const float* inRate) = 0;
    virtual bool Initialize(IProcessorHandler* inHandler, void* inContext, bool inFlag) = 0;
    virtual bool Terminate() = 0;
    virtual bool Reserved1() { return true; }
    virtual bool Reserved2() { return true; }
    virtual bool GetParameterValue(unsigned inIndex, float* outValue) = 0;
    virtual bool SetParameterValue(unsigned inIndex, float inValue) = 0;
    virtual bool GetData(unsigned /*inIndex*/, void* /*outBuffer*/, unsigned* /*ioSize*/) { return false; }
    virtual bool SetData(int /*inIndex*/, const void* /*inBuffer*/, const int* /*inSize*/) { return false; }
    virtual bool GetParameterInfo(unsigned inIndex, ParameterInfo* outInfo) = 0;
    virtual bool GetParameterInfoWithId(unsigned inIndex, int* outId, ParameterInfo* outInfo)
    {
        if (!GetParameterInfo(inIndex, outInfo))
            return false;
        *outId = static_cast<int>(inIndex);
        return true;
    }
    virtual ~IProcessor() = default;
};

class IProcessor_V2 : public IProcessor
{
public:
    virtual int GetInterfaceVersion() = 0;
    virtual int GetParameterCount() = 0;
    virtual bool ProcessV2(void* inData) = 0;
    virtual bool SendMidiEvent(const VorlakeMIDIPacket* inEvent) = 0;
    virtual bool Reset() = 0;
    virtual bool Reserved3() = 0;
    virtual bool Reserved4() = 0;
};

class IProcessor_V3 : public IProcessor_V2
{
public:
    virtual bool BeginParameterChanges() = 0;
    virtual bool EndParameterChanges() = 0;
    virtual bool GetOutputData(void** outData, int* outCount) = 0;
    virtual bool GetOutputParameterChanges(const OutputDataBlock** outEntries, int* outCount) = 0;
    virtual bool GetOutputMidiEvents(const VorlakeMIDIPacket** outEvents, int* outCount) = 0;
    virtual int GetBlockSize(float inRate) = 0;
    virtual bool ProcessV3(void* inData) = 0;

    // The information record of this generation; the host writes the block
    // size it sets processing up with back into the record of the engine's
    // own generation.
    Info_V3 mInfoV3{};
};

class IProcessor_V4 : public IProcessor_V3
{
public:
    virtual bool ProcessV5(VorlakeProcessData* ioData) = 0;
    virtual int GetLatencySamples() = 0;

    Info_V4 mInfoV4{};
};

class IProcessor_V5 : public IProcessor_V4
{
public:
    virtual int GetExtraLatency() = 0;

    Info_V5 mInfoV5{};
};

// Generation 6: one record for every later generation, kept by the engine and
// reached through mInfoV6 (which the host overwrites when it sets processing
// up); the block operation of processing kinds 6 and 7; the engine cache.
class IProcessor_V6 : public IProcessor_V5
{
public:
    virtual const Info_V6* GetInfo_V6() = 0;
    virtual bool ProcessV6(VorlakeProcessData* ioData) = 0;
    // The instance is put aside in the host's engine cache, or taken back.
    virtual bool EnterCache() = 0;
    virtual bool LeaveCache() = 0;

    Info_V6* mInfoV6 = nullptr;
};

// Generation 7: loading in the background.
class IProcessor_V7 : public IProcessor_V6
{
public:
    // True while a background load runs (asked once per block).
    virtual bool IsLoadingAsync() = 0;
    // One step of the background load: the host calls it once per block while
    // the engine loads and its slot does not process (keep it short).
    virtual bool StepAsyncLoading() = 0;
};

// Generation 8: the block operation of processing kinds 8 and 9.
class IProcessor_V8 : public IProcessor_V7
{
public:
    virtual bool ProcessV8(VorlakeProcessData* ioData) = 0;
};

// Generation 9: the record with the engine's own sample-rate range.
class IProcessor_V9 : public IProcessor_V8
{
public:
    virtual const Info_V6* GetInfo_V9() = 0;
};

// Name of the module's only export.
constexpr const char* kGetProcessorFactoryName = "GetProcessorFactory";
using GetProcessorFactoryFn = IProcessorFactory* (*)();

// Layout pins: both sides of the interface must agree on these.
static_assert(sizeof(int) == 4 && sizeof(void*) == 8 && sizeof(bool) == 1);
static_assert(sizeof(Info) == 12);
static_assert(sizeof(Info_V2) == 24 && sizeof(Info_V3) == 24);
static_assert(sizeof(Info_V4) == 28);
static_assert(sizeof(Info_V5) == 32);
static_assert(offsetof(Info_V5, mDataOutputStreamCount) == 12);
static_assert(offsetof(Info_V5, mBlockSize) == 16);
static_assert(offsetof(Info_V5, mInfoVersion) == 20);
static_assert(offsetof(Info_V5, mExtensionV4) == 24);
static_assert(offsetof(Info_V5, mExtensionV5) == 28);
static_assert(sizeof(ParameterInfo) == 288);
static_assert(offsetof(ParameterInfo, mMinimum) == 256);
static_assert(offsetof(ParameterInfo, mMaximum) == 260);
static_assert(offsetof(ParameterInfo, mStepCount) == 264);
static_assert(offsetof(ParameterInfo, mDefault) == 268);
static_assert(offsetof(ParameterInfo, mKind) == 272);
static_assert(offsetof(ParameterInfo, mDataSize) == 280);
static_assert(sizeof(VorlakeMIDIPacket) == 16);
static_assert(offsetof(VorlakeMIDIPacket, mSampleOffset) == 4);
static_assert(offsetof(VorlakeMIDIPacket, mKind) == 8);
static_assert(sizeof(OutputDataBlock) == 24);
static_assert(offsetof(OutputDataBlock, mSize) == 8);
static_assert(offsetof(OutputDataBlock, mData) == 16);
static_assert(offsetof(VorlakeProcessData, mOutputs) == 16);
static_assert(offsetof(VorlakeProcessData, mOutputChannelCount) == 36);
static_assert(offsetof(VorlakeProcessData, mSampleCount) == 40);
static_assert(offsetof(VorlakeProcessData, mMidiEventCount) == 48);
static_assert(offsetof(VorlakeProcessData, mMidiEvents) == 56);
static_assert(offsetof(VorlakeProcessData, mDataOutputs) == 144);
static_assert(offsetof(VorlakeProcessData, mDataOutputCount) == 152);
static_assert(offsetof(VorlakeProcessData, mTempo) == 168);
static_assert(offsetof(VorlakeProcessData, mPlaying) == 172);

} // namespace Vorlake::Processor
