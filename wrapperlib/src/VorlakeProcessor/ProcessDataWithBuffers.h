// A process record that owns the storage of its lists: what the engine host
// hands to its engines and what the rebufferizer keeps between engine blocks.
// Channel buffers are not part of it; whoever fills it points the channel
// tables at buffers of its own.
#pragma once

#include "VorlakeProcessor/EngineInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vorlake::WrapperLib
{

// One slot MIDI output list as seen by a writer; invalid for an unknown slot.
struct SlotMidiOutputView
{
    SlotMidiOutput* mList = nullptr;
    std::uint32_t mCapacity = 0;
    bool mValid = false;
};

class ProcessDataWithBuffers : public EngineProcessData
{
public:
    ProcessDataWithBuffers();
    ~ProcessDataWithBuffers();
    ProcessDataWithBuffers(const ProcessDataWithBuffers&) = delete;
    ProcessDataWithBuffers& operator=(const ProcessDataWithBuffers&) = delete;

    // The writable MIDI input list (the engine record sees it read-only).
    VP::VorlakeMIDIPacket* MidiInputStorage() { return mMidiInputStorage; }
    // Appends one MIDI input event; false when the list is full.
    bool AddMidiInput(const VP::VorlakeMIDIPacket& inEvent);
    // Appends one parameter change; false when the list is full.
    bool AddParameterChange(const ParameterChange& inChange);
    // Appends one data message; false when the list is full.
    bool AddDataMessage(const DataMessage& inMessage);

    // With the slot MIDI output count already stored: logs when it is above
    // what the record holds and empties the lists that exist.
    void SetSlotMidiOutputCount();
    std::uint32_t GetFreeParameterCapacity() const;
    SlotMidiOutputView GetSlotMidiOutput(std::uint32_t inIndex);

    // Empties every list (input and output).
    void ClearLists();

private:
    struct Storage;
    std::unique_ptr<Storage> mStorage;
    VP::VorlakeMIDIPacket* mMidiInputStorage = nullptr;
};

} // namespace Vorlake::WrapperLib
