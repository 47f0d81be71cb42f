/*
 * Points the list pointers of a process record into one block that the record owns, so filling the
 * lists needs no allocation. The add methods append at the current count and return false, leaving
 * the record as it was, once the fixed capacity is reached. Clearing resets counts and leaves the
 * old entries in memory, so a reader has to go by the counts. Slot MIDI lists are reached through
 * a view, which is invalid for a slot that does not exist.
 */
#include "VorlakeProcessor/ProcessDataWithBuffers.h"

#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{

EngineProcessData::EngineProcessData() : VP::VorlakeProcessData{}
{
    mTempo = 120.0f;
    mPlaying = 0;
}

// All lists of one record in a single zeroed block.
struct ProcessDataWithBuffers::Storage
{
    DataMessage mDataMessages[kMaxDataMessages];
    VP::VorlakeMIDIPacket mMidiInput[kMaxMidiEvents];
    VP::VorlakeMIDIPacket mMidiOutput[kMaxMidiEvents];
    VP::VorlakeMIDIPacket mSlotMidi[kMaxSlotMidiOutputs][kMaxMidiEvents];
    SlotMidiOutput mSlotLists[kMaxSlotMidiOutputs];
    ParameterChange mParameterChanges[kMaxParameterChanges];
    ParameterChange mOutputParameterChanges[kMaxOutputParameterChanges];
};

ProcessDataWithBuffers::ProcessDataWithBuffers() : mStorage(std::make_unique<Storage>())
{
    Storage& s = *mStorage;
    mDataMessages = s.mDataMessages;
    mMidiInputStorage = s.mMidiInput;
    mMidiEvents = s.mMidiInput;
    mOutputMidiEvents = s.mMidiOutput;
    // Each slot list gets its own row of kMaxMidiEvents packets, so a slot that fills up cannot
    // run into its neighbour's events.
    for (std::uint32_t i = 0; i < kMaxSlotMidiOutputs; ++i)
        s.mSlotLists[i] = SlotMidiOutput{0, s.mSlotMidi[i]};
    mSlotMidiOutputs = s.mSlotLists;
    mParameterChanges = s.mParameterChanges;
    mOutputParameterChanges = s.mOutputParameterChanges;
}

ProcessDataWithBuffers::~ProcessDataWithBuffers() = default;

bool ProcessDataWithBuffers::AddMidiInput(const VP::VorlakeMIDIPacket& inEvent)
{
    // This count is signed, unlike the other list counts, so a negative value is treated like a
    // full list and never used as an index.
    if (mMidiEventCount < 0 || static_cast<std::uint32_t>(mMidiEventCount) >= kMaxMidiEvents)
        return false;
    mMidiInputStorage[mMidiEventCount++] = inEvent;
    return true;
}

bool ProcessDataWithBuffers::AddParameterChange(const ParameterChange& inChange)
{
    if (mParameterChangeCount >= kMaxParameterChanges)
        return false;
    mParameterChanges[mParameterChangeCount++] = inChange;
    return true;
}

bool ProcessDataWithBuffers::AddDataMessage(const DataMessage& inMessage)
{
    if (mDataMessageCount >= kMaxDataMessages)
        return false;
    mDataMessages[mDataMessageCount++] = inMessage;
    return true;
}

void ProcessDataWithBuffers::SetSlotMidiOutputCount()
{
    if (mSlotMidiOutputCount > kMaxSlotMidiOutputs)
        CLog::Write("midi", kLogError, "The engine requires ", mSlotMidiOutputCount,
                    " slot midi outputs, but ProcessDataWithBuffers supports a maximum of ", kMaxSlotMidiOutputs);
    const std::uint32_t existing = std::min(mSlotMidiOutputCount, kMaxSlotMidiOutputs);
    for (std::uint32_t i = 0; i < existing; ++i)
        mSlotMidiOutputs[i].mCount = 0;
}

std::uint32_t ProcessDataWithBuffers::GetFreeParameterCapacity() const
{
    // The counts are unsigned: without the comparison, a count above the maximum would wrap to a
    // huge free capacity.
    return mParameterChangeCount >= kMaxParameterChanges ? 0 : kMaxParameterChanges - mParameterChangeCount;
}

SlotMidiOutputView ProcessDataWithBuffers::GetSlotMidiOutput(std::uint32_t inIndex)
{
    // A count above the lists that exist is kept in the record, but only the
    // existing lists are ever handed out.
    if (inIndex >= mSlotMidiOutputCount || inIndex >= kMaxSlotMidiOutputs)
    {
        CLog::Write("midi", kLogError, "Trying to access a midi output buffer for an unknown slot");
        return {};
    }
    return {&mSlotMidiOutputs[inIndex], kMaxMidiEvents, true};
}

void ProcessDataWithBuffers::ClearLists()
{
    mMidiEventCount = 0;
    mParameterChangeCount = 0;
    mDataMessageCount = 0;
    mOutputParameterChangeCount = 0;
    mEngineOutputMessageCount = 0;
    mEngineOutputMessages = nullptr;
    mOutputMidiEventCount = 0;
    // Every list is emptied, not just the first mSlotMidiOutputCount, so a later rise of that
    // count exposes no old events.
    for (std::uint32_t i = 0; i < kMaxSlotMidiOutputs; ++i)
        mSlotMidiOutputs[i].mCount = 0;
}

} // namespace Vorlake::WrapperLib
