/*
 * Lets a host with blocks of any length drive an engine that takes blocks of one fixed size.
 * Process cuts each host block into chunks, gathers samples, MIDI and automation in mEngine at
 * mFillPosition, and calls the block function whenever a block is full. Results pass through
 * mOutput and reach the host one engine block later, except on the aligned path, which delivers
 * them at once. The fill position, undelivered events and automation state survive between calls,
 * so a block begun in one host block is completed in a later one. Configure has to run first, as
 * it sizes the channel buffers.
 */
#include "VorlakeProcessor/Rebufferizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::size_t kChannelBlock = static_cast<std::size_t>(kMaxBlockSamples);
// Half the 32-bit range. When the oldest kept tick gets this far, Process shifts all ticks down,
// long before the counter could wrap and upset the age comparisons.
constexpr std::uint32_t kRebaseTick = 1u << 31;

// A host MIDI event the engine can safely take: a status byte, and data bytes
// in range for channel messages. Anything else is dropped, never indexed.
bool IsPlaceable(const VP::VorlakeMIDIPacket& inEvent)
{
    if (inEvent.mStatus < 0x80)
        return false;
    // Status bytes from 0xF0 up are system messages and pass without a data check. A note-on of
    // 0x90 with a first data byte of 200 is dropped.
    if (inEvent.mStatus < 0xF0 && (inEvent.mData1 > 127 || inEvent.mData2 > 127))
        return false;
    return true;
}

void CopySamples(float* outTarget, const float* inSource, int inCount)
{
    if (outTarget == nullptr || inCount <= 0)
        return;
    // A channel the host leaves out becomes silence; skipping it would leave the samples of an
    // earlier block in the engine's input.
    if (inSource == nullptr)
        std::memset(outTarget, 0, sizeof(float) * static_cast<std::size_t>(inCount));
    else
        std::memcpy(outTarget, inSource, sizeof(float) * static_cast<std::size_t>(inCount));
}

// Appends the source events with offset < count at offset + host position;
// with consume the source keeps the later ones, moved to the front. A host
// record without output MIDI storage still consumes the due events: kept, they
// would stay at offsets of a block already delivered, fill the list and reach
// a later host block at the wrong samples.
void MoveEvents(VP::VorlakeMIDIPacket* ioSource, std::uint32_t& ioSourceCount, VP::VorlakeMIDIPacket* ioTarget,
                std::uint32_t& ioTargetCount, std::uint32_t inCapacity, int inCount, int inHostPosition, bool inConsume)
{
    // For a count of 32 and host position 64, an event at 10 is delivered at 74, while one at 40
    // stays in the source at 8. The kept index never passes the read index, so compacting in place
    // is possible. A due event that finds the target full is dropped.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < ioSourceCount; ++i)
    {
        VP::VorlakeMIDIPacket event = ioSource[i];
        if (event.mSampleOffset < inCount)
        {
            if (ioTarget != nullptr && ioTargetCount < inCapacity)
            {
                event.mSampleOffset += inHostPosition;
                ioTarget[ioTargetCount++] = event;
            }
        }
        else if (inConsume)
        {
            event.mSampleOffset -= inCount;
            ioSource[kept++] = event;
        }
    }
    if (inConsume)
        ioSourceCount = kept;
}
} // namespace

// Both lists get their full size here and are then used through separate counts, so neither grows
// during Process.
Rebufferizer::Rebufferizer() : mPending(kMaxPendingPoints), mCarried(kMaxPendingPoints) {}

Rebufferizer::~Rebufferizer() = default;

void Rebufferizer::SizeChannelBuffers(int inCount, ChannelGroup& ioGroup)
{
    // Each channel gets room for kMaxBlockSamples whatever the engine block size is, which is why
    // SetBlockSize need not resize anything. The pointers are taken after the assignment because
    // it may move the samples. A negative count gives no channels.
    const std::size_t count = static_cast<std::size_t>(std::max(inCount, 0));
    ioGroup.mBlocks.assign(count * kChannelBlock, 0.0f);
    ioGroup.mPointers.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        ioGroup.mPointers[i] = ioGroup.mBlocks.data() + i * kChannelBlock;
}

void Rebufferizer::Configure(const Info_V6& inInfo, std::uint32_t inParameterIdOffset)
{
    mInfo = inInfo;
    SizeChannelBuffers(mInfo.mInputChannelCount, mInputs);
    SizeChannelBuffers(mInfo.mAuxInputCount, mAuxInputs);
    SizeChannelBuffers(mInfo.mOutputChannelCount, mOutputs);
    SizeChannelBuffers(mInfo.mDataOutputStreamCount, mFeedback);

    // The record holds plain pointers into the vectors sized above, so they have to be set again
    // each time the buffers are resized.
    mEngine.mInputs = const_cast<const float**>(mInputs.mPointers.data());
    mEngine.mInputChannelCount = mInfo.mInputChannelCount;
    mEngine.mAuxInputs = const_cast<const float**>(mAuxInputs.mPointers.data());
    mEngine.mAuxInputCount = mInfo.mAuxInputCount;
    mEngine.mOutputs = mOutputs.mPointers.data();
    mEngine.mOutputChannelCount = mInfo.mOutputChannelCount;
    mEngine.mDataOutputs = mFeedback.mPointers.data();
    mEngine.mDataOutputCount = mInfo.mDataOutputStreamCount;

    // The output record shares the engine's outputs and has no inputs.
    mOutput.mInputs = nullptr;
    mOutput.mInputChannelCount = 0;
    mOutput.mAuxInputs = nullptr;
    mOutput.mAuxInputCount = 0;
    // Sharing the sample buffers saves a copy, but ties Process to an order: the old output has to
    // be copied to the host before the engine runs and overwrites it.
    mOutput.mOutputs = mEngine.mOutputs;
    mOutput.mOutputChannelCount = mEngine.mOutputChannelCount;
    mOutput.mDataOutputs = mEngine.mDataOutputs;
    mOutput.mDataOutputCount = mEngine.mDataOutputCount;

    if (mInfo.mSlotMidiOutputCount > 0)
    {
        mEngine.mSlotMidiOutputCount = static_cast<std::uint32_t>(mInfo.mSlotMidiOutputCount);
        mOutput.mSlotMidiOutputCount = mEngine.mSlotMidiOutputCount;
        mEngine.SetSlotMidiOutputCount();
        mOutput.SetSlotMidiOutputCount();
    }
    mOffsetMessages.assign(inParameterIdOffset != 0 ? kMaxOutputParameterChanges : 0, VP::OutputDataBlock{});
    mParameterIdOffset = inParameterIdOffset;
    Reset();
}

void Rebufferizer::Reset()
{
    // Process delivers these buffers before the engine has filled them for the first time, so
    // zeroing them makes the opening block of delay silent.
    std::fill(mOutputs.mBlocks.begin(), mOutputs.mBlocks.end(), 0.0f);
    std::fill(mFeedback.mBlocks.begin(), mFeedback.mBlocks.end(), 0.0f);
    mFillPosition = 0;
    mSnapshot = {};
    mCarriedCount = 0;
}

void Rebufferizer::SetBlockSize(int inBlockSize)
{
    // The size is stored unchecked; Process refuses one that is zero, negative or not below
    // kMaxBlockSamples. Samples already gathered for an unfinished block are abandoned, since
    // filling restarts at 0.
    mInfo.mBlockSize = inBlockSize;
    mFillPosition = 0;
    mSnapshot = {};
}

bool Rebufferizer::SetStandaloneBufferSize(std::optional<std::int32_t> inSize)
{
    // A size that is too large is refused and also clears the one set before, so the delay-free
    // path is off afterwards.
    if (inSize && *inSize >= kMaxBlockSamples)
    {
        mStandaloneSize.reset();
        return false;
    }
    mStandaloneSize = inSize;
    // Delay-free delivery works on whole engine blocks, so gathering has to start at a block
    // boundary. An empty size only switches that path off and leaves a partly filled block in
    // place.
    if (inSize)
        mFillPosition = 0;
    return true;
}

void Rebufferizer::CopyIn(const EngineProcessData& inHost, int inFrom, int inCount)
{
    // Reads the host from inFrom and writes at mFillPosition, so it has to run before the fill
    // position moves on. The channel counts are those Process took from this host block, limited
    // to what Configure allocated.
    for (int ch = 0; ch < mEngine.mInputChannelCount; ++ch)
        CopySamples(mInputs.mPointers[static_cast<std::size_t>(ch)] + mFillPosition,
                    inHost.mInputs != nullptr && inHost.mInputs[ch] != nullptr ? inHost.mInputs[ch] + inFrom : nullptr,
                    inCount);
    for (int ch = 0; ch < mEngine.mAuxInputCount; ++ch)
        CopySamples(mAuxInputs.mPointers[static_cast<std::size_t>(ch)] + mFillPosition,
                    inHost.mAuxInputs != nullptr && inHost.mAuxInputs[ch] != nullptr ? inHost.mAuxInputs[ch] + inFrom
                                                                                     : nullptr,
                    inCount);
}

void Rebufferizer::CopyOut(EngineProcessData& ioHost, ProcessDataWithBuffers& ioSource, int inCount, bool inConsume)
{
    // Samples come from mFillPosition in the source and go to mHostPosition in the host, so both
    // have to stand at the start of the chunk when this is called. Output channels that the host
    // passes as null are skipped.
    const int position = mHostPosition;
    if (ioHost.mOutputs != nullptr)
        for (int ch = 0; ch < ioHost.mOutputChannelCount; ++ch)
            if (ioHost.mOutputs[ch] != nullptr)
                std::memcpy(ioHost.mOutputs[ch] + position, ioSource.mOutputs[ch] + mFillPosition,
                            sizeof(float) * static_cast<std::size_t>(inCount));
    if (ioHost.mDataOutputs != nullptr)
        for (int ch = 0; ch < ioHost.mDataOutputCount; ++ch)
            if (ioHost.mDataOutputs[ch] != nullptr)
                std::memcpy(ioHost.mDataOutputs[ch] + position, ioSource.mDataOutputs[ch] + mFillPosition,
                            sizeof(float) * static_cast<std::size_t>(inCount));

    MoveEvents(ioSource.mOutputMidiEvents, ioSource.mOutputMidiEventCount, ioHost.mOutputMidiEvents,
               ioHost.mOutputMidiEventCount, kMaxMidiEvents, inCount, position, inConsume);
    if (ioHost.mSlotMidiOutputs != nullptr)
    {
        const std::uint32_t slots =
            std::min({ioHost.mSlotMidiOutputCount, ioSource.mSlotMidiOutputCount, kMaxSlotMidiOutputs});
        for (std::uint32_t slot = 0; slot < slots; ++slot)
            MoveEvents(ioSource.mSlotMidiOutputs[slot].mEvents, ioSource.mSlotMidiOutputs[slot].mCount,
                       ioHost.mSlotMidiOutputs[slot].mEvents, ioHost.mSlotMidiOutputs[slot].mCount, kMaxMidiEvents,
                       inCount, position, inConsume);
    }

    // Output parameter changes follow the same rule as MIDI events: due ones move to host offsets,
    // and with consume the later ones stay, counted from the next sample to be delivered.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < ioSource.mOutputParameterChangeCount; ++i)
    {
        ParameterChange change = ioSource.mOutputParameterChanges[i];
        if (change.mSampleOffset < inCount)
        {
            if (ioHost.mOutputParameterChanges != nullptr &&
                ioHost.mOutputParameterChangeCount < kMaxOutputParameterChanges)
            {
                change.mSampleOffset += position;
                ioHost.mOutputParameterChanges[ioHost.mOutputParameterChangeCount++] = change;
            }
        }
        else if (inConsume)
        {
            change.mSampleOffset -= inCount;
            ioSource.mOutputParameterChanges[kept++] = change;
        }
    }
    if (inConsume)
        ioSource.mOutputParameterChangeCount = kept;
}

void Rebufferizer::MoveOutputsToOutputRecord()
{
    // Offsets need no change: filling restarts at 0 after an engine block, so an event at engine
    // offset 10 is due when the tenth sample after the block's first is delivered. MIDI is
    // appended to what is still waiting.
    for (std::uint32_t i = 0; i < mEngine.mOutputMidiEventCount && mOutput.mOutputMidiEventCount < kMaxMidiEvents; ++i)
        mOutput.mOutputMidiEvents[mOutput.mOutputMidiEventCount++] = mEngine.mOutputMidiEvents[i];
    const std::uint32_t slots =
        std::min({mEngine.mSlotMidiOutputCount, mOutput.mSlotMidiOutputCount, kMaxSlotMidiOutputs});
    for (std::uint32_t slot = 0; slot < slots; ++slot)
    {
        const SlotMidiOutput& from = mEngine.mSlotMidiOutputs[slot];
        SlotMidiOutput& to = mOutput.mSlotMidiOutputs[slot];
        for (std::uint32_t i = 0; i < from.mCount && to.mCount < kMaxMidiEvents; ++i)
            to.mEvents[to.mCount++] = from.mEvents[i];
    }
    // Unlike MIDI, the parameter changes replace whatever the output record still held.
    const std::uint32_t changes = std::min(mEngine.mOutputParameterChangeCount, kMaxOutputParameterChanges);
    std::copy_n(mEngine.mOutputParameterChanges, changes, mOutput.mOutputParameterChanges);
    mOutput.mOutputParameterChangeCount = changes;
}

void Rebufferizer::PlaceMidi(const EngineProcessData& inHost, int inFrom, int inLength)
{
    if (inHost.mMidiEvents == nullptr || inHost.mMidiEventCount <= 0)
        return;
    const std::uint32_t queued = static_cast<std::uint32_t>(std::max(mEngine.mMidiEventCount, 0));
    const std::uint32_t room = queued < kMaxMidiEvents ? kMaxMidiEvents - queued : 0;
    const std::uint32_t scanned = std::min(static_cast<std::uint32_t>(inHost.mMidiEventCount), room);
    const int end = inFrom + inLength;
    for (std::uint32_t i = 0; i < scanned; ++i)
    {
        VP::VorlakeMIDIPacket event = inHost.mMidiEvents[i];
        if (!IsPlaceable(event))
            continue;
        const int offset = event.mSampleOffset;
        // The host offset is turned into an offset in the engine block. With a chunk from host
        // sample 28 and filling at 0, an event at 30 lands on 2.
        if (offset >= inFrom && offset < end)
            event.mSampleOffset = offset - inFrom + mFillPosition;
        else if (offset >= mHostSamples && end >= mHostSamples)
            event.mSampleOffset = mFillPosition + mHostSamples - 1 - inFrom;
        else
            continue;
        if (!mEngine.AddMidiInput(event))
            break;
    }
}

int Rebufferizer::FindPending(std::int32_t inId, std::uint32_t inSearchCount) const
{
    // The search limit lets a caller leave out entries added during its own pass. When an id
    // occurs twice, the first entry wins.
    const std::uint32_t count = std::min(inSearchCount, mPendingCount);
    for (std::uint32_t i = 0; i < count; ++i)
        if (mPending[i].mId == inId)
            return static_cast<int>(i);
    return -1;
}

bool Rebufferizer::HostHasChangesFor(const EngineProcessData& inHost, std::int32_t inId) const
{
    for (std::uint32_t i = 0; i < inHost.mParameterChangeCount; ++i)
        if (inHost.mParameterChanges[i].mId == inId)
            return true;
    return false;
}

// Finds a parameter's value at host sample inX from the point before it and the point after it,
// and hands the result to inEmit. That can be no call, one call or several. The points have to be
// in order of offset. When a parameter has no start value yet, this also adds a pending entry, so
// it changes state even when it only serves to look up a value.
template <typename Emit>
void Rebufferizer::ValueAt(const EngineProcessData& inHost, PointRange inPoints, int inX, int inWindow, int inOffset,
                           bool inSplitting, std::uint32_t inSearchCount, Emit&& inEmit)
{
    const ParameterChange* points = inHost.mParameterChanges + inPoints.mBegin;
    const int n = static_cast<int>(inPoints.mEnd - inPoints.mBegin);
    const std::int32_t id = points[0].mId;
    const ParameterChange& last = points[n - 1];

    // Several values at offset 0 all reach the engine, in order.
    if (n >= 2 && points[0].mSampleOffset == 0 && last.mSampleOffset == 0 && inX < inWindow)
    {
        for (int i = 0; i < n; ++i)
            inEmit(points[i].mValue);
        return;
    }

    // The start point is the last host point at or before inX. Failing that, it is the pending
    // value, then, for short host blocks, a value already queued for this engine block, and
    // finally the current value from the callback.
    int index = -1;
    for (int i = 0; i < n && points[i].mSampleOffset <= inX; ++i)
        index = i;
    ParameterChange p{};
    if (index >= 0)
        p = points[index];
    else
    {
        bool found = false;
        const int pending = FindPending(id, inSearchCount);
        if (pending >= 0)
        {
            p = {id, mPending[static_cast<std::size_t>(pending)].mSampleOffset,
                 mPending[static_cast<std::size_t>(pending)].mValue};
            found = true;
        }
        if (!found && inSplitting && mShortBlocks)
            for (std::uint32_t i = 0; i < mEngine.mParameterChangeCount; ++i)
                if (mEngine.mParameterChanges[i].mId == id)
                {
                    p = mEngine.mParameterChanges[i];
                    found = true;
                    break;
                }
        if (!found)
        {
            // The value is remembered as pending, so that later chunks start their ramp from it
            // instead of asking again for a value the engine may have changed meanwhile.
            p = {id, 0, mCurrentValue(mContext, static_cast<std::uint32_t>(id))};
            if (mPendingCount < kMaxPendingPoints)
                mPending[mPendingCount++] = {id, 0, p.mValue, mTick};
        }
    }

    if (inX == last.mSampleOffset)
        inEmit(last.mValue);
    else if (inX == p.mSampleOffset)
        inEmit(p.mValue);
    else if (inX > last.mSampleOffset)
    {
        // Past the last point the value is emitted once more, only if that point lies within the
        // window before inX. With a window of 64 and a last point at 10, position 64 emits it and
        // position 128 emits nothing.
        if (inX - inWindow < last.mSampleOffset)
            inEmit(last.mValue);
    }
    else
    {
        // The next index exists, because inX is below the last point's offset here. From 0 at
        // offset 0 to 1 at offset 100, position 64 gives 0.64.
        const ParameterChange& q = index >= 0 ? points[index + 1] : points[0];
        if (q.mSampleOffset == p.mSampleOffset)
        {
            inEmit(q.mValue);
            return;
        }
        // A start point above inX carries an engine block offset, which has to become a host
        // offset. A value placed at 32 with filling now at 64 lies 32 samples before this host
        // block, at -32. With the next point at 32, position 0 is then halfway along the ramp.
        const int from = (p.mSampleOffset > inX && mShortBlocks) ? p.mSampleOffset - inOffset : p.mSampleOffset;
        const int span = q.mSampleOffset - from;
        // A short block can put the shifted start on Q's own offset: dividing
        // by the empty span would send the engine an infinite or NaN value.
        if (span == 0)
            inEmit(q.mValue);
        else
            inEmit(p.mValue + (q.mValue - p.mValue) * static_cast<float>(inX - from) / static_cast<float>(span));
    }
}

namespace
{
// Calls inVisit(id, begin, end) for each automated parameter: the host lists
// every parameter's points consecutively.
template <typename Visit>
void ForEachAutomatedParameter(const EngineProcessData& inHost, Visit&& inVisit)
{
    // Ids 7, 7, 3 give the ranges 0 to 2 and 2 to 3. A parameter whose points are split into
    // separate runs is visited once for each run.
    const std::uint32_t count = inHost.mParameterChanges != nullptr ? inHost.mParameterChangeCount : 0;
    for (std::uint32_t begin = 0; begin < count;)
    {
        const std::int32_t id = inHost.mParameterChanges[begin].mId;
        std::uint32_t end = begin + 1;
        while (end < count && inHost.mParameterChanges[end].mId == id)
            ++end;
        inVisit(id, begin, end);
        begin = end;
    }
}
} // namespace

void Rebufferizer::SplitParameterChanges(const EngineProcessData& inHost, int inPosition, int inWindow)
{
    ForEachAutomatedParameter(inHost, [&](std::int32_t inId, std::uint32_t inBegin, std::uint32_t inEnd) {
        // The value is taken at the chunk's first host sample and queued at the matching engine
        // offset. One that finds the engine's list full is dropped.
        ValueAt(inHost, {inBegin, inEnd}, inPosition, inWindow, mFillPosition, true, mPendingCount, [&](float inValue) {
            mEngine.AddParameterChange({inId, mFillPosition, inValue});
        });
    });
}

void Rebufferizer::CarryLastValues(const EngineProcessData& inHost)
{
    ForEachAutomatedParameter(inHost, [&](std::int32_t inId, std::uint32_t, std::uint32_t inEnd) {
        // Only the last point matters, as it is where the parameter has to end up. It is stored
        // with offset 0 because it is queued at the start of the next engine block, and a newer
        // value replaces an older one.
        const float value = inHost.mParameterChanges[inEnd - 1].mValue;
        for (std::uint32_t i = 0; i < mCarriedCount; ++i)
            if (mCarried[i].mId == inId)
            {
                mCarried[i].mValue = value;
                return;
            }
        if (mCarriedCount < mCarried.size())
            mCarried[mCarriedCount++] = {inId, 0, value};
    });
}

void Rebufferizer::RecordParameterValues(const EngineProcessData& inHost, int inPosition, int inWindow, int inOffset,
                                         std::uint32_t inSearchCount)
{
    ForEachAutomatedParameter(inHost, [&](std::int32_t inId, std::uint32_t inBegin, std::uint32_t inEnd) {
        ValueAt(inHost, {inBegin, inEnd}, inPosition, inWindow, inOffset, false, inSearchCount, [&](float inValue) {
            // An entry that is updated keeps its tick, so it ages from when it was first recorded;
            // a new one is dated one tick back.
            const int pending = FindPending(inId, inSearchCount);
            if (pending >= 0)
            {
                mPending[static_cast<std::size_t>(pending)].mSampleOffset = inOffset;
                mPending[static_cast<std::size_t>(pending)].mValue = inValue;
            }
            else if (mPendingCount < kMaxPendingPoints)
                mPending[mPendingCount++] = {inId, inOffset, inValue, mTick - 1};
        });
    });
}

bool Rebufferizer::Process(EngineProcessData& ioHost, CurrentValueFunction inCurrentValue, BlockFunction inBlock,
                           void* inContext)
{
    // The host's channels must fit what the engine was set up with.
    if (ioHost.mInputChannelCount > mInfo.mInputChannelCount)
    {
        std::cout << "Data input (" << ioHost.mInputChannelCount << ") bigger than rebufferizer init ("
                  << mInfo.mInputChannelCount << ")" << std::endl;
        return false;
    }
    if (ioHost.mOutputChannelCount > mInfo.mOutputChannelCount)
    {
        std::cout << "Data output (" << ioHost.mOutputChannelCount << ") bigger than rebufferizer init ("
                  << mInfo.mOutputChannelCount << ")" << std::endl;
        return false;
    }
    if (ioHost.mDataOutputCount != mInfo.mDataOutputStreamCount)
    {
        std::cout << "Data feedback (" << ioHost.mDataOutputCount << ") not equal to rebufferizer init ("
                  << mInfo.mDataOutputStreamCount << ")" << std::endl;
        return false;
    }
    // The checks end here and nothing has been changed before them, so a refused host block leaves
    // the gathered samples and the automation as they were.
    const int blockSize = mInfo.mBlockSize;
    if (blockSize <= 0 || blockSize >= kMaxBlockSamples || ioHost.mSampleCount < 0)
    {
        // An engine block of 0 samples would never advance.
        std::cout << "Rebufferizer block size (" << blockSize << ") or host block (" << ioHost.mSampleCount
                  << ") not usable" << std::endl;
        return false;
    }

    const int hostSamples = ioHost.mSampleCount;
    const int version = mInfo.mInfoVersion;
    // The helpers called below read these members instead of taking arguments, so they have to be
    // set before the first chunk. The callback is used only when automation has no other start
    // value.
    mCurrentValue = inCurrentValue;
    mContext = inContext;
    mHostSamples = hostSamples;
    mShortBlocks = hostSamples < blockSize;

    // A stand-alone host's fixed block that is a multiple of K needs no delay.
    const bool aligned = mStandaloneSize && hostSamples == *mStandaloneSize && *mStandaloneSize % blockSize == 0;

    // Header, counts and transport blocks of both records.
    for (ProcessDataWithBuffers* record : {&mEngine, &mOutput})
    {
        record->mOffline = ioHost.mOffline;
        record->mSampleRate = ioHost.mSampleRate;
        record->mTempo = ioHost.mTempo;
        record->mPlaying = ioHost.mPlaying;
        record->mOutputChannelCount = ioHost.mOutputChannelCount;
        record->mDataOutputCount = ioHost.mDataOutputCount;
        record->mSampleCount = blockSize;
        // The info version decides what the engine record carries: time from version 3, auxiliary
        // inputs from 4 and slot MIDI outputs from 6. Below that, the auxiliary and slot counts
        // are 0.
        if (version >= 3)
            record->mTime = ioHost.mTime;
        record->mSlotMidiOutputCount = version >= 6 ? ioHost.mSlotMidiOutputCount : 0;
    }
    mEngine.mInputChannelCount = ioHost.mInputChannelCount;
    mEngine.mAuxInputCount = version >= 4 ? std::min(ioHost.mAuxInputCount, mInfo.mAuxInputCount) : 0;

    // Transport of this host block.
    float tempo = ioHost.mTempo;
    std::uint8_t playing = ioHost.mPlaying;
    float hostPosition = 0.0f;
    float beatsPerSample = 0.0f;
    if (version >= 3)
    {
        tempo = ioHost.mTime.mTempo;
        playing = ioHost.mTime.mPlaying;
        hostPosition = ioHost.mTime.mMusicalPosition;
        // Tempo counts beats per minute, so it is divided by 60 and by the sample rate. At tempo
        // 120 and 48000 samples per second, one sample is about 0.0000417 beats.
        beatsPerSample = (0.016666668f / ioHost.mTime.mSampleRate) * tempo;
    }

    // New automation of a parameter supersedes the value carried for it.
    std::uint32_t carried = 0;
    for (std::uint32_t i = 0; i < mCarriedCount; ++i)
        if (!HostHasChangesFor(ioHost, mCarried[i].mId))
            mCarried[carried++] = mCarried[i];
    mCarriedCount = carried;

    // The host block in the engine's fixed chunks, each with the events and
    // automation that fall in it.
    mEngineBlockCount = 0;
    int window = blockSize;
    int remaining = hostSamples;
    mHostPosition = 0;
    while (remaining > 0)
    {
        const int g = mHostPosition;
        // Transport is taken at the block's first sample, because the block may be completed by a
        // later host block whose transport has already moved on. While stopped, the position is 0.
        if (mFillPosition == 0)
            mSnapshot = {tempo, playing != 0 ? static_cast<float>(g) * beatsPerSample + hostPosition : 0.0f, playing};

        // Pending automation: values recorded at the end of the last host block
        // start the next engine block; old entries age out.
        if (mOldestKeptTick != mTick - 1 && mPendingCount > 0 && mPending[0].mSampleOffset == -1)
        {
            for (std::uint32_t i = 0; i < mPendingCount; ++i)
            {
                // An offset of -1 means the sample just before this engine block, so it is raised
                // to 0, the block's start. Parameters with new host automation are left out, since
                // their own points decide the value.
                const ParameterPoint& point = mPending[i];
                if (point.mTick > mOldestKeptTick && !HostHasChangesFor(ioHost, point.mId))
                    mEngine.AddParameterChange({point.mId, std::max(point.mSampleOffset, 0), point.mValue});
            }
            // Points dated before the current tick have now had their turn: they fail the age test
            // from here on and are dropped at the end of the call.
            mOldestKeptTick = mTick - 1;
        }
        else if (mEngineBlockCount == 0)
        {
            // With short host blocks the tick advances for each chunk, so an entry has to outlive
            // all chunks of one engine block: 256 samples filled by blocks of 64 keep 5 ticks. The
            // test that mTick exceeds keep stops the unsigned subtraction from wrapping.
            const std::uint32_t keep = mShortBlocks ? static_cast<std::uint32_t>(blockSize / hostSamples + 1) : 2u;
            if (mOldestKeptTick < mTick && mTick > keep && mOldestKeptTick < mTick - keep)
                mOldestKeptTick = mTick - keep;
        }
        if (mShortBlocks)
            ++mTick;
        // What automation reached when an earlier host block ended inside the
        // last engine block. Without it the engine would keep the value of that
        // block's start for good (a pedal stuck part way down), and the sound
        // would depend on where the host's blocks happen to end.
        if (mFillPosition == 0)
        {
            for (std::uint32_t i = 0; i < mCarriedCount; ++i)
                mEngine.AddParameterChange(mCarried[i]);
            mCarriedCount = 0;
        }

        // With an engine block of 64 and host blocks of 100, the first call runs one block and
        // leaves 36 samples waiting. The second needs 28 to complete that block, runs another 64
        // and leaves 8.
        const int needed = blockSize - mFillPosition;
        if (remaining >= needed)
        {
            CopyIn(ioHost, g, needed);
            // With long host blocks, automation is sampled only where an engine block starts.
            // Short ones contribute a value for each chunk, as several of them make up one block.
            if (mFillPosition == 0 || mShortBlocks)
                SplitParameterChanges(ioHost, g, needed);
            PlaceMidi(ioHost, g, needed);
            if (!aligned)
                CopyOut(ioHost, mOutput, needed, true);

            // The header was overwritten with this host block's transport, so the values from the
            // start of the engine block are put back before the engine sees them.
            mEngine.mTempo = mSnapshot.mTempo;
            mEngine.mPlaying = mSnapshot.mPlaying;
            if (version >= 3)
            {
                mEngine.mTime.mTempo = mSnapshot.mTempo;
                mEngine.mTime.mPlaying = mSnapshot.mPlaying;
                mEngine.mTime.mMusicalPosition = mSnapshot.mPosition;
            }
            // The host's position is compared with the one expected from the block's start. With a
            // start at 4.0, 48 samples gathered and the tempo and rate above, 4.002 is expected; a
            // host that reports 8.0 has jumped, and the engine is told at which sample. Tiny
            // rounding differences stay below the limit.
            if (playing != 0 && mFillPosition != 0 && g == 0 &&
                std::fabs(static_cast<float>(mFillPosition) * beatsPerSample + mSnapshot.mPosition - hostPosition) >=
                    1e-5f)
            {
                mEngine.mJumpSampleOffset = mFillPosition;
                mEngine.mJumpPosition = hostPosition;
            }
            else
            {
                mEngine.mJumpSampleOffset = 0;
                mEngine.mJumpPosition = mSnapshot.mPosition;
            }

            inBlock(inContext, mEngine);
            ++mEngineBlockCount;
            if (!mShortBlocks)
                ++mTick;
            // The input lists are emptied only after the engine has run, because they collect
            // events over all the chunks that fill one block.
            mEngine.mParameterChangeCount = 0;
            mEngine.mMidiEventCount = 0;
            // The aligned path writes the new block straight to the host, at the position it was
            // read from, so this has to come before mHostPosition advances. Otherwise the results
            // wait in the output record while the next block fills.
            if (aligned)
                CopyOut(ioHost, mEngine, needed, false);
            else
                MoveOutputsToOutputRecord();
            mHostPosition += needed;
            remaining -= needed;
            mFillPosition = 0;
        }
        else
        {
            CopyIn(ioHost, g, remaining);
            if (mEngine.mParameterChangeCount == 0 || mShortBlocks)
                SplitParameterChanges(ioHost, g, needed);
            PlaceMidi(ioHost, g, remaining);
            // The engine does not run here. The host still gets output for these samples, taken
            // from the previous block at the current fill position, so this precedes the advance.
            CopyOut(ioHost, mOutput, remaining, true);
            mFillPosition += remaining;
            mHostPosition += remaining;
            window = remaining;
            remaining = 0;
        }

        // Keep what the automation reached at the end of this chunk.
        if (mPendingCount > 0)
        {
            // Pending offsets are moved to host positions so that they compare with the host's
            // points. In a second chunk of 64 samples, an entry at -1 becomes 64, the chunk's
            // first sample. Entries added while recording are already in place and are left out of
            // both loops.
            const std::uint32_t existing = mPendingCount;
            for (std::uint32_t i = 0; i < existing; ++i)
                mPending[i].mSampleOffset += mHostPosition - window + 1;
            RecordParameterValues(ioHost, mHostPosition - 1, window - 1, mFillPosition - 1, existing);
            // Entries without new automation move along too, so each one sits on the last sample
            // gathered, or at -1 when a block has just been completed.
            for (std::uint32_t i = 0; i < existing; ++i)
                mPending[i].mSampleOffset = mFillPosition - 1;
        }
    }

    // Drop what aged out; keep the ticks far from wrapping.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < mPendingCount; ++i)
        if (mPending[i].mTick > mOldestKeptTick)
            mPending[kept++] = mPending[i];
    for (std::uint32_t i = kept; i < mPendingCount; ++i)
        mPending[i] = ParameterPoint{};
    mPendingCount = kept;
    if (mOldestKeptTick >= kRebaseTick)
    {
        // Subtracting the same amount everywhere leaves the age comparisons unchanged. The entries
        // still listed are newer than the oldest kept tick, so none of them goes below zero.
        mTick -= mOldestKeptTick;
        for (std::uint32_t i = 0; i < mPendingCount; ++i)
            mPending[i].mTick -= mOldestKeptTick;
        mOldestKeptTick = 0;
    }

    // What the automation reached at the end of the host block.
    RecordParameterValues(ioHost, mHostPosition - 1, window - 1, mFillPosition - 1, mPendingCount);
    // The unfinished engine block took its automation at earlier samples, so the final values are
    // kept for the start of the block after it. At a block boundary, the pending entries at -1 do
    // this instead.
    if (mFillPosition != 0)
        CarryLastValues(ioHost);
    return true;
}

} // namespace Vorlake::WrapperLib
