// The audio path of the shell over the recording plug-in loaded in this
// process: nothing allocated after the first block, and blocks rendered while
// another thread edits parameters and runs the editor's timer.
#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "platform/aax/probe/ProbeHost.h"
#include "tests/support/AllocationCounter.h"
#include "vst3/CFakeHostVST3.h"

#include <dlfcn.h>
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

namespace
{
constexpr std::int32_t kBlock = 256;

class PacketNode final : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &mStream; }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket*) override { return AAX_SUCCESS; }
    AAX_ITransport* GetTransport() override { return nullptr; }
    // A note, a mapped controller and a pitch bend in every block.
    void Fill(int inBlock)
    {
        const unsigned char pitch = static_cast<unsigned char>(48 + inBlock % 24);
        mPackets[0] = {0, 3, {0x90, pitch, 100, 0}, false};
        mPackets[1] = {100, 3, {0xB0, 7, static_cast<unsigned char>(inBlock % 128), 0}, false};
        mPackets[2] = {150, 3, {0xE0, 0, static_cast<unsigned char>(inBlock % 128), 0}, false};
        mPackets[3] = {200, 3, {0x80, pitch, 0, 0}, false};
        mStream.mBufferSize = 4;
        mStream.mBuffer = mPackets;
    }

private:
    AAX_CMidiPacket mPackets[4];
    AAX_CMidiStream mStream;
};

// One instance of the shell over the recording plug-in, and its context.
class Session
{
public:
    Session() : mController(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo)
    {
        // The module stays mapped when the shell frees it, so that what it
        // allocated for good stays reachable for the leak check.
        static void* const pinned =
            ::dlopen(RECORDING_BUNDLE "/Contents/x86_64-linux/KYV V.so", RTLD_NOW | RTLD_NODELETE);
        (void)pinned;
        ::unsetenv("KYV_RECORDING_LOG");
        ::unsetenv("KYV_RECORDING_VENDOR");
        mParameters = new Avshim_Parameters([](Avshim_Parameters& inOwner) {
            auto host = std::make_unique<CFakeHostVST3>(&inOwner, RECORDING_BUNDLE);
            host->Init();
            return host;
        });
        mController.SetEffectParameters(mParameters);
        mParameters->Initialize(&mController);
        mController.Pump();
        mParameters->ResetFieldData(kField_PrivateData, mPrivate, sizeof mPrivate);
        for (int c = 0; c < 2; ++c)
        {
            mIn[c].assign(kBlock, 0.25f);
            mOut[c].assign(kBlock, 0.0f);
            mInputs[c] = mIn[c].data();
            mOutputs[c] = mOut[c].data();
        }
        mContext.mBypass = &mBypass;
        mContext.mSampleRate = &mRate;
        mContext.mMidiInput = &mNode;
        mContext.mInputs = mInputs;
        mContext.mOutputs = mOutputs;
        mContext.mSideChain = &mSideChain;
        mContext.mBufferLength = &mLength;
        mContext.mPrivateData = reinterpret_cast<Avshim_PrivateData*>(mPrivate);
    }
    ~Session() { mParameters->Release(); }

    void Render(int inBlock)
    {
        mNode.Fill(inBlock);
        mContext.mSideChain = &mSideChain;
        void* instances[1] = {&mContext};
        Avshim_RenderCallback(instances, instances + 1);
    }
    CFakeHostVST3& Host() { return *static_cast<CFakeHostVST3*>(mParameters->GetFakeHost()); }
    void DropInput(int inChannel) { mInputs[inChannel] = nullptr; }
    const std::vector<float>& Output(int inChannel) const { return mOut[inChannel]; }

private:
    AaxProbe::Controller mController;
    Avshim_Parameters* mParameters = nullptr;
    alignas(8) unsigned char mPrivate[8] = {};
    std::int32_t mBypass = 0;
    float mRate = 48000.0f;
    std::int32_t mLength = kBlock;
    std::int32_t mSideChain = 0;
    PacketNode mNode;
    std::vector<float> mIn[2], mOut[2];
    float* mInputs[2] = {};
    float* mOutputs[2] = {};
    Avshim_AlgorithmContext mContext{};
};
} // namespace

TEST(AvshimAudioPath, AllocatesNothingAfterTheFirstBlock)
{
    Session session;
    ASSERT_NE(session.Host().Loader(), nullptr);
    session.Render(0);
    kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
    for (int block = 1; block < 50; ++block)
        session.Render(block);
    EXPECT_EQ(counter.Allocations(), 0u);
    EXPECT_EQ(counter.Releases(), 0u);
    // The recording plug-in plays its input at half level.
    EXPECT_FLOAT_EQ(session.Output(0)[10], 0.125f);
}

TEST(AvshimAudioPath, AMissingAaxChannelIsSilenceToThePlugin)
{
    Session session;
    session.DropInput(1);
    session.Render(0);
    session.Render(1);
    EXPECT_FLOAT_EQ(session.Output(0)[5], 0.125f);
    EXPECT_TRUE(std::all_of(session.Output(1).begin(), session.Output(1).end(),
                            [](float inSample) { return inSample == 0.0f; }));
}

TEST(AvshimAudioPath, RestartFlagsAreAnsweredAsTheyAreHandled)
{
    Session session;
    CVST3Loader* loader = session.Host().Loader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->restartComponent(Steinberg::Vst::kIoChanged | Steinberg::Vst::kMidiCCAssignmentChanged),
              Steinberg::kResultOk);
    EXPECT_EQ(loader->restartComponent(Steinberg::Vst::kReloadComponent), Steinberg::kResultFalse);
    // The buses were prepared again: blocks still play.
    session.Render(0);
    EXPECT_FLOAT_EQ(session.Output(0)[3], 0.125f);
}

TEST(AvshimAudioPath, ChangesQueuedBeforeAStateRestoreNeverReachThePlugin)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("avshim_restore_" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(log);
    Session session;
    ::setenv("KYV_RECORDING_LOG", log.c_str(), 1);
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
    EXPECT_EQ(changes, (std::vector<std::string>{"change 4 0.5 @0"}));
}

TEST(AvshimAudioPath, TheStateBlockIsItsLengthThenTheControllersState)
{
    Session session;
    std::int32_t size = -1;
    session.Host().GetState(size, nullptr);
    ASSERT_GE(size, 60);
    std::vector<unsigned char> block(static_cast<std::size_t>(size), 0xEE);
    std::int32_t written = 0;
    session.Host().GetState(written, block.data());
    EXPECT_EQ(written, size);
    const std::uint32_t length = block[0] | (block[1] << 8) | (block[2] << 16) | (std::uint32_t(block[3]) << 24);
    EXPECT_EQ(length + 60, static_cast<std::uint32_t>(size));
    // A block whose length says more than it holds is refused, not read past.
    std::vector<unsigned char> lying(4 + 60, 0);
    lying[0] = 0xFF;
    lying[1] = 0xFF;
    EXPECT_NO_THROW(session.Host().SetState(static_cast<std::uint32_t>(lying.size()), lying.data()));
}

TEST(AvshimAudioPath, BlocksRenderWhileTheUiThreadEditsAndTicks)
{
    Session session;
    session.Render(0);
    std::atomic<bool> done{false};
    std::thread ui([&] {
        CVST3Loader* loader = session.Host().Loader();
        for (int i = 0; !done.load(); ++i)
        {
            loader->beginEdit(static_cast<Steinberg::Vst::ParamID>(i % 10));
            loader->performEdit(static_cast<Steinberg::Vst::ParamID>(i % 10), (i % 50) / 50.0);
            loader->endEdit(static_cast<Steinberg::Vst::ParamID>(i % 10));
            session.Host().TimerWakeup();
        }
    });
    for (int block = 1; block < 400; ++block)
        session.Render(block);
    done = true;
    ui.join();
    EXPECT_FLOAT_EQ(session.Output(1)[kBlock - 1], 0.125f);
}
