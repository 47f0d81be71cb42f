// A MIDI output port factory for tests: it lists given device names, and its
// ports record every message sent and every lock call instead of reaching a
// device.
#pragma once

#include "Midi/MidiOutputPorts.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace kyvtest
{

// Opening a port, by name or by index, and using it both write into one record, which the factory
// and its ports hold through shared pointers, so it outlives whichever of them goes first. The
// device names and the failure threshold are read from that record at each call, so a change to it
// also reaches ports already open. Entries of several ports mix in call order, with no mark of
// which port made them.
struct RecordedPorts
{
    std::vector<std::string> mDeviceNames;
    // One entry per opened port: the device name.
    std::vector<std::string> mOpened;
    // The raw bytes of each accepted message; a failed send adds nothing.
    std::vector<std::vector<std::uint8_t>> mMessages;
    // Names of the calls other than sends, queries such as CanSpeak included.
    std::vector<std::string> mLockCalls;
    // Sends fail from this message on (-1: never).
    int mFailFrom = -1;
};

class RecordingMidiOutputPort final : public Vorlake::WrapperLib::IMidiOutputPort
{
public:
    explicit RecordingMidiOutputPort(std::shared_ptr<RecordedPorts> inRecord) : mRecord(std::move(inRecord)) {}
    bool LockPort() override { return Record("LockPort"); }
    bool UnlockPort() override { return Record("UnlockPort"); }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        // The count of stored messages is the index of this one: with mFailFrom = 2 the first two
        // are stored, and the third fails. As a failure leaves the count at 2, later sends fail
        // too.
        if (mRecord->mFailFrom >= 0 && static_cast<int>(mRecord->mMessages.size()) >= mRecord->mFailFrom)
            return false;
        mRecord->mMessages.emplace_back(inMessage.getRawData(), inMessage.getRawData() + inMessage.getRawDataSize());
        return true;
    }
    bool SendSoftDisconnect() override { return Record("SendSoftDisconnect"); }
    bool CanSpeak() override { return Record("CanSpeak"); }
    std::int32_t GetLockState() override
    {
        // The answer stays 0 even after LockPort; only the call is noted.
        Record("GetLockState");
        return 0;
    }

private:
    bool Record(const char* inCall)
    {
        mRecord->mLockCalls.emplace_back(inCall);
        return true;
    }
    std::shared_ptr<RecordedPorts> mRecord;
};

class RecordingMidiOutputPortFactory final : public Vorlake::WrapperLib::IMidiOutputPortFactory
{
public:
    explicit RecordingMidiOutputPortFactory(std::shared_ptr<RecordedPorts> inRecord) : mRecord(std::move(inRecord)) {}
    std::unique_ptr<Vorlake::WrapperLib::IMidiOutputPort> OpenPortByName(const std::string& inName) override
    {
        for (const std::string& device : mRecord->mDeviceNames)
            if (device == inName)
            {
                mRecord->mOpened.push_back(inName);
                return std::make_unique<RecordingMidiOutputPort>(mRecord);
            }
        return nullptr;
    }
    std::unique_ptr<Vorlake::WrapperLib::IMidiOutputPort> OpenPortByIndex(std::int32_t inIndex) override
    {
        // With two devices, 0 and 1 open a port, while -1 and 2 give null and leave mOpened as it
        // was.
        if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mRecord->mDeviceNames.size())
            return nullptr;
        return OpenPortByName(mRecord->mDeviceNames[static_cast<std::size_t>(inIndex)]);
    }
    std::string GetOpenErrorMessage(const std::string& inName) override { return "Couldn't open port " + inName + "."; }

private:
    std::shared_ptr<RecordedPorts> mRecord;
};

} // namespace kyvtest
