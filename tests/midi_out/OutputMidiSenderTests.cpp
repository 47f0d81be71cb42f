// The output MIDI manager's audio-side queues against its sender thread
// "OutputMidiMgr": a processing thread pushing parameter packets and notes
// while the sender drains them and the message thread sends SysEx through the
// same port. Run in the ordinary tree and again under ThreadSanitizer.
#include "Midi/OutputMidiManager.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

using namespace Vorlake::WrapperLib;

namespace
{

// Counts what it is sent; only the send lock keeps its two senders apart, so
// a sender outside the lock shows as a race on the counters.
struct Counts
{
    std::uint64_t mMessages = 0;
    std::uint64_t mShortMessages = 0;
    std::uint64_t mBytes = 0;
};

class CountingPort final : public IMidiOutputPort
{
public:
    explicit CountingPort(Counts& ioCounts) : mCounts(ioCounts) {}
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override
    {
        ++mCounts.mMessages;
        mCounts.mBytes += static_cast<std::uint64_t>(inMessage.getRawDataSize());
        if (inMessage.getRawDataSize() == 3)
            ++mCounts.mShortMessages;
        return true;
    }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    std::int32_t GetLockState() override { return 0; }

private:
    Counts& mCounts;
};

class NoPorts final : public IMidiOutputPortFactory
{
public:
    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string&) override { return nullptr; }
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t) override { return nullptr; }
    std::string GetOpenErrorMessage(const std::string&) override { return {}; }
};

bool WaitUntil(const std::function<bool()>& inDone, std::chrono::seconds inTimeout)
{
    const auto end = std::chrono::steady_clock::now() + inTimeout;
    while (!inDone())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(OutputMidiSender, AMillionPacketsAndTheNotesAgainstTheSender)
{
    constexpr std::uint64_t kPackets = 1'000'000;
    constexpr std::uint64_t kNotes = 20'000;
    constexpr int kPacketsPerBlock = 64;
    auto manager = std::make_unique<OutputMidiManager>(nullptr, std::make_unique<NoPorts>());
    Counts counts;
    manager->SetOutputPort(std::make_unique<CountingPort>(counts));
    manager->SetOutputActiveForTest(true);

    // The processing thread: a block's packets and notes, then the wake.
    std::atomic<bool> produced{false};
    std::uint64_t refused = 0;
    std::thread audio([&] {
        std::uint64_t packets = 0;
        std::uint64_t notes = 0;
        while (packets < kPackets || notes < kNotes)
        {
            for (int i = 0; i < kPacketsPerBlock && packets < kPackets; ++i)
            {
                const MidiOutputParameterPacket packet{static_cast<std::int32_t>(packets % 4000),
                                                       static_cast<float>(packets % 128) / 127.0f, 0};
                if (manager->AddParameterPacketOnAudioMidiOutputQueue(packet))
                    ++packets;
                else
                    ++refused;
            }
            if (notes < kNotes)
            {
                const bool on = notes % 2 == 0;
                if (manager->AddMidiNoteOnAudioMidiOutputQueue(static_cast<std::int32_t>(60 + notes % 12), on ? 100 : 0,
                                                               on, 1, 0))
                    ++notes;
            }
            if (!manager->IsParameterQueueEmpty() || !manager->IsNoteQueueEmpty())
                manager->Wake();
        }
        produced.store(true, std::memory_order_release);
    });

    // The message thread meanwhile sends SysEx through the same port.
    ControllerAction action;
    action.mType = kActionSetValue;
    action.mVersion = 1;
    action.mParamId = 1;
    action.mItemId = 5;
    int sysex = 0;
    while (!produced.load(std::memory_order_acquire))
    {
        manager->SendSysexAction(action, ParamValue(static_cast<float>(sysex % 128) / 127.0f));
        ++sysex;
        std::this_thread::yield();
    }
    audio.join();
    manager->Wake();
    ASSERT_TRUE(WaitUntil([&] { return manager->GetRelayedPacketCount() == kPackets; }, std::chrono::seconds(60)))
        << manager->GetRelayedPacketCount() << " packets relayed";
    // Joining the sender: everything it sent is counted now.
    manager.reset();
    EXPECT_EQ(counts.mShortMessages, kNotes);
    EXPECT_EQ(counts.mMessages, kNotes + static_cast<std::uint64_t>(sysex));
    EXPECT_EQ(counts.mBytes, kNotes * 3 + static_cast<std::uint64_t>(sysex) * 10);
    // Refusals are the processing thread's business: counted, never waited for.
    RecordProperty("refused", static_cast<int>(refused));
}

TEST(OutputMidiSender, DestroyedWhileTheSenderSleepsOrWorks)
{
    for (int round = 0; round < 50; ++round)
    {
        auto manager = std::make_unique<OutputMidiManager>(nullptr, std::make_unique<NoPorts>());
        for (int i = 0; i < round * 10; ++i)
            manager->AddParameterPacketOnAudioMidiOutputQueue({i, 0.5f, 0});
        if (round % 2 == 0)
            manager->Wake();
        manager.reset();
    }
    SUCCEED();
}
