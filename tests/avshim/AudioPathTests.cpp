// The audio path of the shell over the recording plug-in loaded in this
// process: nothing allocated after the first block, and blocks rendered while
// another thread edits parameters and runs the editor's timer.
#include "RecordingSession.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using avshimtest::kBlock;
using avshimtest::RecordingSession;

// Each test builds its own session, feeds it numbered blocks and compares output samples with
// 0.125, which is an input of 0.25 at half level. Around those blocks the tests drop an input,
// request restarts, restore states or edit from a second thread, so the same figure shows that
// playback survived.
TEST(AvshimAudioPath, AllocatesNothingAfterTheFirstBlock)
{
    RecordingSession session;
    ASSERT_NE(session.Host().Loader(), nullptr);
    session.Render(0);
    // Created after block 0, so what the first block sets up is not counted.
    kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
    for (int block = 1; block < 50; ++block)
        session.Render(block);
    EXPECT_EQ(counter.Allocations(), 0u);
    // Checked separately because a block that only frees memory would pass the allocation check.
    EXPECT_EQ(counter.Releases(), 0u);
    // The recording plug-in plays its input at half level.
    EXPECT_FLOAT_EQ(session.Output(0)[10], 0.125f);
}

TEST(AvshimAudioPath, AMissingAaxChannelIsSilenceToThePlugin)
{
    RecordingSession session;
    session.DropInput(1);
    session.Render(0);
    session.Render(1);
    EXPECT_FLOAT_EQ(session.Output(0)[5], 0.125f);
    // Exact comparison: the silent channel must hold true zeros, while channel 0 above still
    // plays.
    EXPECT_TRUE(std::all_of(session.Output(1).begin(), session.Output(1).end(),
                            [](float inSample) { return inSample == 0.0f; }));
}

TEST(AvshimAudioPath, RestartFlagsAreAnsweredAsTheyAreHandled)
{
    RecordingSession session;
    CVST3Loader* loader = session.Host().Loader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->restartComponent(Steinberg::Vst::kIoChanged | Steinberg::Vst::kMidiCCAssignmentChanged),
              Steinberg::kResultOk);
    // A flag that is not acted on must be answered with kResultFalse, not reported as done.
    EXPECT_EQ(loader->restartComponent(Steinberg::Vst::kReloadComponent), Steinberg::kResultFalse);
    // The buses were prepared again: blocks still play.
    session.Render(0);
    EXPECT_FLOAT_EQ(session.Output(0)[3], 0.125f);
}

TEST(AvshimAudioPath, ChangesQueuedBeforeAStateRestoreNeverReachThePlugin)
{
    // The process id keeps test processes running at the same time from sharing a log.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("avshim_restore_" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(log);
    RecordingSession session;
    ::setenv("KYV_RECORDING_LOG", log.c_str(), 1);
    // Queued but not yet rendered, so the restore below has to discard it.
    session.Host().AddInputChangeForProcessing(3, 0.75);
    // A state block: its 4-byte length, the state, and the 56 bytes its size also counts.
    std::vector<unsigned char> block(4 + 60, 0);
    session.Host().SetState(static_cast<std::uint32_t>(block.size()), block.data());
    session.Render(0);
    session.Host().AddInputChangeForProcessing(4, 0.5);
    session.Render(1);
    ::unsetenv("KYV_RECORDING_LOG");
    std::ifstream file(log);
    std::vector<std::string> changes;
    for (std::string line; std::getline(file, line);)
        if (line.rfind("change 3 ", 0) == 0 || line.rfind("change 4 ", 0) == 0)
            changes.push_back(line);
    std::filesystem::remove(log);
    // Comparing the whole list proves both halves: change 3 is gone, and the queue still delivers
    // change 4 once after the restore.
    EXPECT_EQ(changes, (std::vector<std::string>{"change 4 0.5 @0"}));
}

TEST(AvshimAudioPath, TheStateBlockIsItsLengthThenTheControllersState)
{
    RecordingSession session;
    // Starts at -1 so that a size query that writes nothing fails the check below, before the
    // value is cast to an unsigned buffer size.
    std::int32_t size = -1;
    session.Host().GetState(size, nullptr);
    ASSERT_GE(size, 60);
    // With this filler, length bytes left unwritten would read as 0xEEEEEEEE and fail the sum
    // below.
    std::vector<unsigned char> block(static_cast<std::size_t>(size), 0xEE);
    std::int32_t written = size;
    session.Host().GetState(written, block.data());
    EXPECT_EQ(written, size);
    // Lowest byte first: a state of 84 bytes is stored as 84, 0, 0, 0 in a block of 144. The top
    // byte is made unsigned before the shift, as 0x80 or more would not fit a signed int.
    const std::uint32_t length = block[0] | (block[1] << 8) | (block[2] << 16) | (std::uint32_t(block[3]) << 24);
    EXPECT_EQ(length + 60, static_cast<std::uint32_t>(size));
    // A block whose length says more than it holds is refused, not read past.
    std::vector<unsigned char> lying(4 + 60, 0);
    // Declares 65535 bytes in a block of 64.
    lying[0] = 0xFF;
    lying[1] = 0xFF;
    EXPECT_FALSE(session.Host().SetState(static_cast<std::uint32_t>(lying.size()), lying.data()));
}

TEST(AvshimAudioPath, BlocksRenderWhileTheUiThreadEditsAndTicks)
{
    RecordingSession session;
    session.Render(0);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        CVST3Loader* loader = session.Host().Loader();
        for (int i = 0; !done.load(); ++i)
        {
            loader->beginEdit(static_cast<Steinberg::Vst::ParamID>(i % 10));
            // The ids cycle through 0 to 9 and the values through 0 to 0.98, so each stays within
            // the normalized range; i = 53 sets id 3 to 0.06.
            loader->performEdit(static_cast<Steinberg::Vst::ParamID>(i % 10), (i % 50) / 50.0);
            loader->endEdit(static_cast<Steinberg::Vst::ParamID>(i % 10));
            session.Host().TimerWakeup();
        }
    });
    for (int block = 1; block < 400; ++block)
        session.Render(block);
    // Set before the join, or the loop in the thread would never end. The thread uses the session
    // by reference and so must finish before the session is destroyed.
    done = true;
    ui.join();
    EXPECT_FLOAT_EQ(session.Output(1)[kBlock - 1], 0.125f);
}
