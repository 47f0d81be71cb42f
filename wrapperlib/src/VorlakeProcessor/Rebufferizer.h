// Feeds an engine that works in blocks of one fixed size (K samples) from host
// blocks of any size: joins and cuts the host's audio into engine blocks,
// places MIDI and automation inside them, carries the transport across them,
// and hands the engine's output back one engine block later (or at once when
// a stand-alone host's fixed block is a multiple of K). Everything is sized at
// set-up; processing only copies.
#pragma once

#include "VorlakeProcessor/ProcessDataWithBuffers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Vorlake::WrapperLib
{

class Rebufferizer
{
public:
    // Maps a host parameter id to the engine's current value.
    using CurrentValueFunction = float (*)(void* inContext, std::uint32_t inHostId);
    // Runs one engine block on the engine record.
    using BlockFunction = bool (*)(void* inContext, ProcessDataWithBuffers& ioEngineRecord);

    // One remembered automation value {id, offset, value, creation tick}.
    struct ParameterPoint
    {
        std::int32_t mId = -1;
        std::int32_t mSampleOffset = 0;
        float mValue = 0.0f;
        std::uint32_t mTick = 0;
    };
    static constexpr std::uint32_t kMaxPendingPoints = 16384;

    Rebufferizer();
    ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    // Set-up from the engine information: channel buffers, slot MIDI outputs,
    // the parameter id offset, then Reset.
    void Configure(const Info_V6& inInfo, std::uint32_t inParameterIdOffset);
    // Silences every output and feedback buffer and starts a new engine block.
    void Reset();
    // A new engine block size (1 to 4095); the fill position and the transport
    // snapshot start again.
    void SetBlockSize(int inBlockSize);
    // The fixed host block of a stand-alone host (empty: none). Sizes of 4096
    // and more are refused (false, no size); a size starts a new engine block.
    bool SetStandaloneBufferSize(std::optional<std::int32_t> inSize);

    // One host block.
    bool Process(EngineProcessData& ioHost, CurrentValueFunction inCurrentValue, BlockFunction inBlock,
                 void* inContext);

    int GetBlockSize() const { return mInfo.mBlockSize; }
    int GetFillPosition() const { return mFillPosition; }
    std::optional<std::int32_t> GetStandaloneBufferSize() const { return mStandaloneSize; }
    std::uint32_t GetParameterIdOffset() const { return mParameterIdOffset; }
    // Engine blocks run by the last Process call.
    std::uint32_t GetEngineBlockCount() const { return mEngineBlockCount; }
    std::uint32_t GetPendingCount() const { return mPendingCount; }
    const ParameterPoint& GetPending(std::uint32_t inIndex) const { return mPending[inIndex]; }
    ProcessDataWithBuffers& GetEngineRecord() { return mEngine; }
    const Info_V6& GetInfo() const { return mInfo; }
    // Storage for engine output messages renamed to host ids (only used when
    // the parameter id offset is not 0, so the engine's own array stays as is).
    VP::OutputDataBlock* OffsetMessageStorage() { return mOffsetMessages.data(); }
    std::uint32_t OffsetMessageCapacity() const { return static_cast<std::uint32_t>(mOffsetMessages.size()); }

private:
    struct ChannelGroup
    {
        std::vector<float> mBlocks;
        std::vector<float*> mPointers;
    };
    struct Snapshot
    {
        float mTempo = 0.0f;
        float mPosition = 0.0f;
        std::uint8_t mPlaying = 0;
    };
    // What one automated parameter's points give at a position.
    struct PointRange
    {
        std::uint32_t mBegin;
        std::uint32_t mEnd;
    };

    static void SizeChannelBuffers(int inCount, ChannelGroup& ioGroup);
    void CopyIn(const EngineProcessData& inHost, int inFrom, int inCount);
    void CopyOut(EngineProcessData& ioHost, ProcessDataWithBuffers& ioSource, int inCount, bool inConsume);
    void MoveOutputsToOutputRecord();
    void PlaceMidi(const EngineProcessData& inHost, int inFrom, int inLength);
    void SplitParameterChanges(const EngineProcessData& inHost, int inPosition, int inWindow);
    void RecordParameterValues(const EngineProcessData& inHost, int inPosition, int inWindow, int inOffset,
                               std::uint32_t inSearchCount);
    // Values of one parameter at position x: calls inEmit(value) for each value.
    template <typename Emit>
    void ValueAt(const EngineProcessData& inHost, PointRange inPoints, int inX, int inWindow, int inOffset,
                 bool inSplitting, std::uint32_t inSearchCount, Emit&& inEmit);
    int FindPending(std::int32_t inId, std::uint32_t inSearchCount) const;
    bool HostHasChangesFor(const EngineProcessData& inHost, std::int32_t inId) const;
    void CarryLastValues(const EngineProcessData& inHost);

    Info_V6 mInfo;
    ChannelGroup mInputs;
    ChannelGroup mAuxInputs;
    ChannelGroup mOutputs;
    ChannelGroup mFeedback;
    ProcessDataWithBuffers mEngine;
    ProcessDataWithBuffers mOutput;
    std::vector<ParameterPoint> mPending;
    std::uint32_t mPendingCount = 0;
    // The last value of each parameter the host automated in a block that
    // ended inside an engine block: they start the next engine block, unless
    // the host automates that parameter again first.
    std::vector<ParameterChange> mCarried;
    std::uint32_t mCarriedCount = 0;
    std::vector<VP::OutputDataBlock> mOffsetMessages;

    int mFillPosition = 0;
    std::uint32_t mParameterIdOffset = 0;
    Snapshot mSnapshot;
    std::optional<std::int32_t> mStandaloneSize;
    std::uint32_t mEngineBlockCount = 0;
    std::uint32_t mTick = 1;
    std::uint32_t mOldestKeptTick = 0;

    // State of the current Process call.
    CurrentValueFunction mCurrentValue = nullptr;
    void* mContext = nullptr;
    int mHostSamples = 0;
    int mHostPosition = 0; // G: host position of the current chunk
    bool mShortBlocks = false;
};

} // namespace Vorlake::WrapperLib
