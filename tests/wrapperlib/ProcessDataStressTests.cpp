// The user interface edits while the audio thread processes a million blocks:
// every accepted edit reaches the engine once, every data block arrives intact
// and is freed, and engine values come back. Run in the ThreadSanitizer build
// (-DENABLE_TSAN=ON) to check the queue discipline.
#include "processdata_test_support.h"

#include <thread>

using namespace pdtest;

namespace
{

// What the stand-in engine saw.
struct EngineTally
{
    long mValues = 0;
    long mDataBlocks = 0;
    long mCorruptBlocks = 0;
    long mNotes = 0;
};

// One block as the mixer runs it, with a stand-in engine in the middle.
void RunBlock(ProcessDataManager& ioManager, HostBlock& ioHost, ProcessDataWithBuffers& ioRecord,
              IEngineSlotHandler& ioHandler, long inBlock, EngineTally& ioTally,
              const VP::OutputDataBlock& inEngineMessage)
{
    ioManager.SetUpVorlakeProcessData(ioHost.mData, ioRecord, 0, &ioHandler, true);
    std::int32_t state = kTransitionNone;
    ioManager.SetUpMidi(ioHost.mData, &ioHandler, ioRecord, 0, state);
    for (std::uint32_t i = 0; i < ioRecord.mParameterChangeCount; ++i)
        if (ioRecord.mParameterChanges[i].mId == static_cast<std::int32_t>(EngineIdOf(kVolume)))
            ++ioTally.mValues;
    for (std::uint32_t i = 0; i < ioRecord.mDataMessageCount; ++i)
    {
        const DataMessage& message = ioRecord.mDataMessages[i];
        const auto* bytes = static_cast<const std::uint8_t*>(message.mBuffer);
        ++ioTally.mDataBlocks;
        for (std::uint32_t b = 1; b < message.mSize; ++b)
            if (bytes[b] != bytes[0])
            {
                ++ioTally.mCorruptBlocks;
                break;
            }
    }
    ioTally.mNotes += ioRecord.mMidiEventCount;
    ioRecord.mOutputParameterChanges[0] = {static_cast<std::int32_t>(EngineIdOf(kVolume)), 0,
                                           static_cast<float>(inBlock % 100) / 100.0f};
    ioRecord.mOutputParameterChangeCount = 1;
    if (inBlock % 64 == 0)
    {
        ioRecord.mEngineOutputMessages = &inEngineMessage;
        ioRecord.mEngineOutputMessageCount = 1;
    }
    ioManager.TearDownVorlakeProcessData(ioRecord, ioHost.mData, 0, &ioHandler, true);
}

} // namespace

TEST_F(ProcessDataFixture, UserInterfaceEditsWhileTheAudioThreadProcessesAMillionBlocks)
{
    constexpr long kBlocks = 1000000;
    mController.mKeepReceived = false;
    mController.mOutputMidi.mOutputActive = true;
    std::array<std::uint8_t, 64> engineBytes{};
    const VP::OutputDataBlock engineMessage{static_cast<int>(EngineIdOf(kWave)), 0, engineBytes.size(),
                                            engineBytes.data()};

    std::atomic<bool> done{false};
    EngineTally tally;
    std::thread audio([&] {
        HostBlock host(32);
        for (long block = 0; block < kBlocks; ++block)
            RunBlock(*mManager, host, mRecord, mHandler, block, tally, engineMessage);
        done.store(true, std::memory_order_release);
    });

    // This thread is the user-interface (message) thread: edits and timer ticks.
    long values = 0;
    long dataBlocks = 0;
    long notes = 0;
    std::array<std::uint8_t, 8> bytes{};
    MidiOutputParameterPacket hardware;
    for (long i = 0; !done.load(std::memory_order_acquire); ++i)
    {
        if (Push(kVolume, static_cast<float>(i % 128) / 127.0f))
            ++values;
        bytes.fill(static_cast<std::uint8_t>(i));
        if (i % 3 == 0 && mManager->PushParamDataToProcessorFromUIThread(kWave, bytes.data(), bytes.size()))
            ++dataBlocks;
        if (i % 5 == 0 && Push(Internal(kKeyboardNote1 + static_cast<std::uint32_t>(i % 128)), (i % 2) * 1.0f))
            ++notes;
        if (i % 16 == 0)
        {
            mManager->timerCallback();
            while (mController.mOutputMidi.PopParameter(hardware))
            {
            }
            std::this_thread::yield();
        }
    }
    audio.join();

    // The audio thread has stopped: this thread takes its place for the rest.
    HostBlock host(32);
    auto& queues = mManager->GetSlotQueues(0);
    for (long block = kBlocks;
         !queues.mParamInputQueue.Empty() || !queues.mMessageInputQueue.Empty() || !queues.mKeyboardMidiQueue.Empty();
         ++block)
        RunBlock(*mManager, host, mRecord, mHandler, block, tally, engineMessage);
    for (int tick = 0; tick < 64; ++tick)
        mManager->timerCallback();

    EXPECT_GT(values, 0);
    EXPECT_EQ(tally.mValues, values);
    EXPECT_EQ(tally.mDataBlocks, dataBlocks);
    EXPECT_EQ(tally.mCorruptBlocks, 0);
    // Keyboard notes may be dropped by a full queue or record (by design), never invented.
    EXPECT_GT(tally.mNotes, 0);
    EXPECT_LE(tally.mNotes, notes);
    EXPECT_TRUE(queues.mMessageReleaseQueue.Empty());
    EXPECT_TRUE(queues.mParamOutputQueue.Empty());
    EXPECT_EQ(queues.mMessageOutputQueue.ReadAvailable(), 0u);
    EXPECT_GT(mController.mReceivedCount, 0);
}
