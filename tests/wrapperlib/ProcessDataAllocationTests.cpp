// The audio thread allocates and frees nothing once set up: host parameter
// changes (with MIDI controller helpers and macro targets), user-interface
// edits and data blocks, keyboard notes, host MIDI in and out, engine values,
// engine messages that fit the arena, feedback audio and the keyboard echo.
// Allocations are counted only on the thread that asks for it.
#include "processdata_test_support.h"
#include "tests/support/AllocationCounter.h"

#include <cstdint>
#include <optional>
#include <thread>

using kyv::testing::AllocationCounter;
using namespace pdtest;

TEST_F(ProcessDataFixture, AudioThreadNeitherAllocatesNorFreesOnceSetUp)
{
    // The counter sees what a counting thread allocates and frees.
    std::thread([] {
        const AllocationCounter count(AllocationCounter::Threads::ThisThread);
        int* volatile allocated = new int(1);
        delete allocated;
        EXPECT_EQ(count.Allocations(), 1u);
        EXPECT_EQ(count.Releases(), 1u);
    }).join();

    mController.mOutputMidi.mOutputActive = true;
    mController.mOutputMidi.mMidiForwardMode = 1;
    mController.mMapping.AddMapping(kMacro, kVolume, 0.1f);
    mController.mMapping.AddMapping(kMacro, kCutoff, 0.0f);
    const std::uint32_t helper = kFirstHelper + 7;
    SetMidiAssignment(mController.mMidiConfig, 7, 0, static_cast<std::int32_t>(kCutoff));
    mHandler.mFeedbackCount = 1;
    mManager->SetSlotBufferCount(0, 1, 48000.0f);

    std::array<std::uint8_t, 256> engineBytes{};
    const VP::OutputDataBlock engineMessage{static_cast<int>(EngineIdOf(kWave)), 0, engineBytes.size(),
                                            engineBytes.data()};
    HostBlock host(64, 2);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};

    // Edits from the user interface (this thread) before each block.
    auto edit = [&](int inBlock) {
        ASSERT_TRUE(Push(kVolume, 0.5f));
        ASSERT_TRUE(mManager->PushParamDataToProcessorFromUIThread(kWave, data, sizeof data));
        ASSERT_TRUE(Push(Internal(kKeyboardNote1 + static_cast<std::uint32_t>(inBlock % 128)), 0.8f));
    };
    // One block on the audio thread; host inputs are refilled by the host
    // (here before counting starts for the block).
    std::uint64_t allocations = 0;
    std::uint64_t releases = 0;
    auto block = [&](int inBlock, bool inCount) {
        host.mChanges.clearQueue();
        host.AddChange(kVolume, 0, 0.25);
        host.AddChange(kMacro, 0, 0.5);
        host.AddChange(kMacro, 8, 0.6);
        host.AddChange(helper, 4, 0.3);
        host.AddChange(kAllNotesOff, 0, 1.0);
        host.mEvents.clear();
        host.AddNote(true, 60, 1.0f, 2);
        host.AddNote(false, 60, 0.0f, 40);
        host.mOutEvents.clear();
        std::thread audio([&] {
            std::optional<AllocationCounter> count;
            if (inCount)
                count.emplace(AllocationCounter::Threads::ThisThread);
            mManager->SetUpVorlakeProcessData(host.mData, mRecord, 0, &mHandler, true);
            std::int32_t state = kTransitionNone;
            mManager->SetUpMidi(host.mData, &mHandler, mRecord, 0, state);
            mRecord.mOutputParameterChanges[0] = {static_cast<std::int32_t>(EngineIdOf(kVolume)), 0, 0.5f};
            mRecord.mOutputParameterChangeCount = 1;
            mRecord.mEngineOutputMessages = &engineMessage;
            mRecord.mEngineOutputMessageCount = 1;
            mRecord.mOutputMidiEvents[0] = {0x90, 61, 100, 0, 3, VP::kMidiEventKindShort};
            mRecord.mOutputMidiEventCount = 1;
            mManager->TearDownVorlakeProcessData(mRecord, host.mData, 0, &mHandler, true);
            if (count)
            {
                allocations += count->Allocations();
                releases += count->Releases();
            }
        });
        audio.join();
        (void)inBlock;
    };

    edit(0);
    block(0, false); // the first block may set things up
    mManager->timerCallback();
    for (int i = 1; i < 200; ++i)
    {
        edit(i);
        block(i, true);
        if (i % 4 == 0)
            mManager->timerCallback();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(releases, 0u);
    // The blocks did their work.
    EXPECT_GT(mController.mReceivedCount, 0);
    EXPECT_GT(host.mOutEvents.getEventCount(), 0);
}
