/*
 * Carries engine messages and feedback audio from a processing thread to the user interface. A
 * message is pushed into arena or heap storage, popped on the other side and released there before
 * the next arena message is popped, because one reader position frees the arena in order. Writer
 * and reader apply the same wrap rule separately, so neither has to tell the other where a block
 * was placed. The feedback ring publishes an index only after the samples are copied, and the
 * stream around it adds a spin lock for its readers.
 */
#include "VorlakeProcessor/ProcessDataManagerQueues.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace Vorlake::WrapperLib
{

// -- MessageOutputQueue ---------------------------------------------------------------

std::uint8_t* MessageOutputQueue::AllocateInArena(std::size_t inSize)
{
    // A block may start as high as 32768, so its size is capped: 32768 + 8192 = 40960 still lies
    // inside the 40961-byte arena.
    if (inSize > kMaxArenaMessage)
        return nullptr;
    // Acquire pairs with the exchange in Release, so the user interface has finished with the
    // bytes before they are overwritten here.
    const std::size_t reader = mReader.load(std::memory_order_acquire);
    std::size_t& writer = mWriter;
    if (writer < reader)
    {
        // Behind the reader: the block must end before it (equal would read as empty).
        if (writer <= kArenaWrapLimit && writer + inSize < reader)
        {
            std::uint8_t* block = mArena + writer;
            writer += inSize;
            return block;
        }
        return nullptr;
    }
    if (writer <= kArenaWrapLimit)
    {
        std::uint8_t* block = mArena + writer;
        writer += inSize;
        return block;
    }
    // Past the wrap limit the block goes to the start, if it ends before the reader. With the
    // writer at 33000 and the reader at 500, 499 bytes fit and the writer becomes 499; 500 bytes
    // are refused, as equal positions would read as empty.
    if (inSize < reader)
    {
        writer = inSize;
        return mArena;
    }
    return nullptr;
}

MessageOutputQueue::PushResult MessageOutputQueue::Push(std::int32_t inParamId, const void* inData, std::size_t inSize,
                                                        bool inArenaOnly)
{
    // Tested first, so a full queue costs neither arena space nor a heap block.
    if (!HasFreeSlot())
        return PushResult::kQueueFull;
    OutputMessage message;
    message.mParamId = inParamId;
    message.mSize = inSize;
    // The arena position is only advanced once the message is sure to be queued.
    const std::size_t writerBefore = mWriter;
    message.mData = AllocateInArena(inSize);
    message.mInArena = message.mData != nullptr;
    if (!message.mInArena)
    {
        // Null stands for a crowded arena as well as for more than 8192 bytes, so retrying an
        // arena-only push of a larger message cannot help.
        if (inArenaOnly)
            return PushResult::kNoArenaRoom;
        message.mData = new std::uint8_t[inSize == 0 ? 1 : inSize];
    }
    if (inSize != 0 && inData != nullptr)
        std::memcpy(message.mData, inData, inSize);
    if (!mQueue.Push(message))
    {
        // Cannot happen with one producer (room was checked); undo anyway.
        if (message.mInArena)
            mWriter = writerBefore;
        else
            delete[] message.mData;
        return PushResult::kQueueFull;
    }
    return PushResult::kPushed;
}

bool MessageOutputQueue::Pop(OutputMessage& outMessage)
{
    if (!mQueue.Pop(outMessage))
        return false;
    if (outMessage.mInArena)
    {
        // Only Release moves this position. A second arena message popped while a non-empty one is
        // still held therefore lies further on and throws.
        const std::size_t expected = ExpectedReadPosition(mReader.load(std::memory_order_relaxed));
        if (outMessage.mData != mArena + expected)
            throw std::logic_error("forgot to free");
    }
    return true;
}

void MessageOutputQueue::Release(OutputMessage& ioMessage)
{
    if (ioMessage.mData == nullptr)
        throw std::logic_error("invalid free");
    if (!ioMessage.mInArena)
    {
        delete[] ioMessage.mData;
    }
    else
    {
        const std::size_t reader = mReader.load(std::memory_order_relaxed);
        if (ioMessage.mData != mArena + ExpectedReadPosition(reader))
            throw std::logic_error("double free");
        // Mirrors the writer's wrap: a reader at 32768 freeing 8192 bytes moves to 40960, which is
        // past the limit, so the next arena message is expected at index 0 and freeing 100 bytes
        // there gives 100.
        const std::size_t next = reader <= kArenaWrapLimit ? reader + ioMessage.mSize : ioMessage.mSize;
        // Release order: the writer may reuse the bytes only after we are done with them.
        mReader.exchange(next, std::memory_order_acq_rel);
    }
    // Clearing the pointer makes a second Release of this record end in "invalid free".
    ioMessage = OutputMessage{};
}

void MessageOutputQueue::Drain()
{
    OutputMessage message;
    while (Pop(message))
        Release(message);
}

// -- FeedbackRing ---------------------------------------------------------------------

FeedbackRing::FeedbackRing(std::size_t inCapacity)
    : mCapacity(std::max<std::size_t>(inCapacity, 1)), mStorage(std::make_unique<float[]>(mCapacity))
{
}

std::size_t FeedbackRing::Available() const
{
    const std::size_t write = mWrite.load(std::memory_order_acquire);
    const std::size_t read = mRead.load(std::memory_order_acquire);
    return write >= read ? write - read : write + mCapacity - read;
}

std::size_t FeedbackRing::Write(const float* inSource, std::size_t inCount)
{
    const std::size_t write = mWrite.load(std::memory_order_relaxed);
    const std::size_t read = mRead.load(std::memory_order_acquire);
    const std::size_t used = write >= read ? write - read : write + mCapacity - read;
    // One place stays empty so that a full ring differs from an empty one. With capacity 8, write
    // 6 and read 3, three are used and four fit: two at the end, two at the start, next index 2.
    const std::size_t count = std::min(inCount, mCapacity - 1 - used);
    const std::size_t first = std::min(count, mCapacity - write);
    std::copy_n(inSource, first, mStorage.get() + write);
    std::copy_n(inSource + first, count - first, mStorage.get());
    std::size_t next = write + count;
    if (next >= mCapacity)
        next -= mCapacity;
    mWrite.store(next, std::memory_order_release);
    return count;
}

std::size_t FeedbackRing::Read(float* outDestination, std::size_t inMaximum)
{
    const std::size_t read = mRead.load(std::memory_order_relaxed);
    const std::size_t write = mWrite.load(std::memory_order_acquire);
    const std::size_t available = write >= read ? write - read : write + mCapacity - read;
    const std::size_t count = std::min(available, inMaximum);
    if (count == 0)
        return 0;
    const std::size_t first = std::min(count, mCapacity - read);
    std::copy_n(mStorage.get() + read, first, outDestination);
    std::copy_n(mStorage.get(), count - first, outDestination + first);
    std::size_t next = read + count;
    if (next >= mCapacity)
        next -= mCapacity;
    // Release order hands the places back to the producer only after the samples have been copied
    // out.
    mRead.store(next, std::memory_order_release);
    return count;
}

// -- FeedbackStream -------------------------------------------------------------------

// Taken by the displays and by the ring swap of a rate change, never by the
// audio thread (which writes the ring without it): a waiter may sleep.
void FeedbackStream::Lock()
{
    // Not recursive: a thread that already holds the lock would wait here forever.
    while (mSpinLock.exchange(1, std::memory_order_acquire) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

float FeedbackStream::GetStreamSampleRate() const
{
    auto& self = const_cast<FeedbackStream&>(*this);
    self.Lock();
    const float rate = mSampleRate;
    self.Unlock();
    return rate;
}

std::size_t FeedbackStream::Read(float* outDestination, std::size_t inMaximum)
{
    Lock();
    // The lock keeps the ring from being replaced during the copy and lets one display at a time
    // act as its consumer. Displays share one read position, so samples taken by one are gone for
    // the others.
    const std::size_t count = mRing ? mRing->Read(outDestination, inMaximum) : 0;
    Unlock();
    return count;
}

} // namespace Vorlake::WrapperLib
