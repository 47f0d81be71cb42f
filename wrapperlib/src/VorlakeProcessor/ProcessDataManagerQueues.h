// The stores between the user-interface thread and the processing threads of
// the engine slots: lock-free queues of fixed capacity, the output message
// queue with its arena, and the feedback audio rings read by the displays.
// The processing threads never lock, wait or free here; allocation and release
// happen on the user-interface thread.
#pragma once

#include "VorlakeProcessor/EngineInterface.h"
#include "VorlakeProcessor/SpscQueue.h"
#include "basictools/DisplayStreams.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake::WrapperLib
{

// Slots that have queues (slot 3 has queues that nobody drains).
inline constexpr std::uint32_t kQueueSlotCount = 4;

// -- Queue elements -----------------------------------------------------------------

// A data block for the engine: the data is a heap block owned by whoever holds
// the element (the queue entry, then the process record, then the release queue).
struct DataMessageEntry
{
    std::int32_t mEngineParamId = -1;
    std::size_t mSize = 0;
    std::uint8_t* mData = nullptr;
};

// A user-interface edit of a float parameter.
struct ParamInputEntry
{
    std::int32_t mInstrumentId = 0;
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
};

// A value that one slot's processing sends to another slot's engine.
struct ParamForwardEntry
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
    std::int32_t mSampleOffset = 0;
};

// A value reported to the user interface (the offset is not used there).
struct ParamOutputPacket
{
    std::int32_t mParamId = -1;
    std::int32_t mSampleOffset = 0;
    float mValue = 0.0f;
};

// A data block that the engine reported, copied for the user interface.
struct OutputMessage
{
    std::int32_t mParamId = -1;
    bool mInArena = false;
    std::size_t mSize = 0;
    std::uint8_t* mData = nullptr;
};

using EngineMidiPacket = VP::VorlakeMIDIPacket;

// -- Output messages with their arena -------------------------------------------------

// The queue of engine output messages of one slot. Messages of at most
// kMaxArenaMessage bytes are copied into a ring arena in order; larger ones (or
// ones that find no room) take a heap block. The writer position W belongs to
// the processing thread, the reader position R to the user-interface thread.
class MessageOutputQueue
{
public:
    static constexpr std::size_t kCapacity = 512;
    static constexpr std::size_t kArenaWrapLimit = 32768;
    static constexpr std::size_t kMaxArenaMessage = 8192;
    static constexpr std::size_t kArenaSize = kArenaWrapLimit + kMaxArenaMessage + 1;

    enum class PushResult
    {
        kPushed,
        kQueueFull,  // no free place: nothing copied
        kNoArenaRoom // arena-only message without room: nothing copied
    };

    MessageOutputQueue() = default;
    MessageOutputQueue(const MessageOutputQueue&) = delete;
    MessageOutputQueue& operator=(const MessageOutputQueue&) = delete;

    // Processing thread: copies the data (arena, else a new heap block unless
    // arena-only) and queues the message.
    PushResult Push(std::int32_t inParamId, const void* inData, std::size_t inSize, bool inArenaOnly);
    // User-interface thread: the next message. An arena message that does not
    // sit where the reader expects it throws std::logic_error("forgot to free").
    bool Pop(OutputMessage& outMessage);
    // User-interface thread: gives the message's data back and clears the
    // record. Throws std::logic_error "invalid free" (no data) or "double free".
    void Release(OutputMessage& ioMessage);
    // User-interface thread: pops and releases everything.
    void Drain();

    bool HasFreeSlot() const { return mQueue.WriteAvailable() > 0; }
    std::size_t ReadAvailable() const { return mQueue.ReadAvailable(); }
    std::size_t GetWriterPosition() const { return mWriter; }
    std::size_t GetReaderPosition() const { return mReader.load(std::memory_order_acquire); }
    bool IsInArena(const void* inData) const
    {
        const auto* p = static_cast<const std::uint8_t*>(inData);
        return p >= mArena && p < mArena + kArenaSize;
    }

private:
    std::uint8_t* AllocateInArena(std::size_t inSize);
    std::size_t ExpectedReadPosition(std::size_t inReader) const { return inReader <= kArenaWrapLimit ? inReader : 0; }

    SpscQueue<OutputMessage, kCapacity> mQueue;
    std::size_t mWriter = 0;             // processing thread only
    std::atomic<std::size_t> mReader{0}; // written by the user-interface thread
    alignas(64) std::uint8_t mArena[kArenaSize]{};
};

// -- Feedback audio streams -----------------------------------------------------------

// Single-producer single-consumer ring of floats; holds capacity - 1 samples.
class FeedbackRing
{
public:
    explicit FeedbackRing(std::size_t inCapacity);

    // Producer: writes at most the free room; returns the number written.
    std::size_t Write(const float* inSource, std::size_t inCount);
    // Consumer: copies up to inMaximum samples; returns the number copied.
    std::size_t Read(float* outDestination, std::size_t inMaximum);
    std::size_t GetCapacity() const { return mCapacity; }
    std::size_t Available() const;

private:
    std::atomic<std::size_t> mWrite{0};
    std::atomic<std::size_t> mRead{0};
    std::size_t mCapacity;
    std::unique_ptr<float[]> mStorage;
};

// One feedback stream of a slot: the ring, replaced under the spin lock when
// the sample rate changes (never while the slot processes). Display widgets
// read it once its address is published; it leaves the registry before it goes.
struct FeedbackStream final : IDisplayStream
{
    FeedbackStream() = default;
    ~FeedbackStream() override { DisplayStreams::Withdraw(this); }
    FeedbackStream(const FeedbackStream&) = delete;
    FeedbackStream& operator=(const FeedbackStream&) = delete;
    float GetStreamSampleRate() const override;
    std::size_t ReadStream(float* outDestination, std::size_t inMaximum) override
    {
        return Read(outDestination, inMaximum);
    }

    std::atomic<std::int32_t> mSpinLock{0};
    std::unique_ptr<FeedbackRing> mRing;
    float mSampleRate = 0.0f;

    void Lock();
    void Unlock() { mSpinLock.store(0, std::memory_order_release); }
    // Display side: reads under the spin lock; 0 without ring.
    std::size_t Read(float* outDestination, std::size_t inMaximum);
};

// -- The queues of one slot ----------------------------------------------------------

struct SlotQueues
{
    static constexpr std::size_t kMessageInputCapacity = 4096;
    static constexpr std::size_t kParamInputCapacity = 16384;
    static constexpr std::size_t kParamForwardCapacity = 1792;
    static constexpr std::size_t kMidiCapacity = 1024;
    static constexpr std::size_t kParamOutputCapacity = 4096;
    static constexpr std::size_t kMessageReleaseCapacity = 4096;

    SpscQueue<DataMessageEntry, kMessageInputCapacity> mMessageInputQueue;
    SpscQueue<ParamInputEntry, kParamInputCapacity> mParamInputQueue;
    // One forward queue per sending slot, so that each has a single producer
    // even when several slots process at once.
    SpscQueue<ParamForwardEntry, kParamForwardCapacity> mParamForwardQueue[kQueueSlotCount];
    SpscQueue<EngineMidiPacket, kMidiCapacity> mKeyboardMidiQueue;
    SpscQueue<EngineMidiPacket, kMidiCapacity> mDeferredMidiQueue;
    MessageOutputQueue mMessageOutputQueue;
    SpscQueue<ParamOutputPacket, kParamOutputCapacity> mParamOutputQueue;
    SpscQueue<DataMessageEntry, kMessageReleaseCapacity> mMessageReleaseQueue;
    // Consumed data blocks that found the release queue full (processing
    // thread only); handed to the release queue at a later block.
    DataMessageEntry mUnreleased[kMessageReleaseCapacity];
    std::uint32_t mUnreleasedCount = 0;
    // Data blocks allocated by the user-interface thread and still unfreed
    // (queued, being processed or waiting for release). Capped at what the
    // release queue and the waiting list can hold together, so the processing
    // thread can always hand a consumed block back: a block it could not hand
    // back would be lost. Touched by the user-interface thread only.
    static constexpr std::size_t kMaxDataBlocksHeld = 2 * kMessageReleaseCapacity;
    std::size_t mDataBlocksHeld = 0;

    std::vector<std::unique_ptr<FeedbackStream>> mFeedbackStreams;
};

// Every queue of every slot, one allocation.
struct QueueBlock
{
    SlotQueues mSlots[kQueueSlotCount];
};

} // namespace Vorlake::WrapperLib
