// The render callback over recording fake hosts: who is processed, the bypass
// copy by channel layout, and instances that are skipped or fail.
#include "Avshim_Describe.h"
#include "FakeHostDouble.h"
#include "tests/basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using avshimtest::FakeHostDouble;
using avshimtest::Instance;
using avshimtest::WithBypass;

namespace
{
constexpr std::int32_t kSamples = 64;

// The context fields of one instance and the buffers they point to.
struct Block
{
    // The context points into this object's own members, so a copied or moved block would still
    // refer to the old one: build it in place and pass its address. Outputs start at 9, a value
    // that neither silence nor the input ramps contain, so an untouched buffer can be told from a
    // written one.
    explicit Block(Avshim_Parameters* inParameters, bool inBypassed = false)
        : mBypass(inBypassed ? 1 : 0), mIn(2, std::vector<float>(kSamples)), mOut(2, std::vector<float>(kSamples, 9.0f))
    {
        for (std::int32_t i = 0; i < kSamples; ++i)
        {
            // The ramps differ in sign and slope, so a copy from the wrong channel shows. At
            // sample 10 they hold 0.1 and -0.2; only sample 0 is the same in both.
            mIn[0][static_cast<std::size_t>(i)] = 0.01f * i;
            mIn[1][static_cast<std::size_t>(i)] = -0.02f * i;
        }
        mInputs = {mIn[0].data(), mIn[1].data()};
        mOutputs = {mOut[0].data(), mOut[1].data()};
        mPrivate.mParameters = inParameters;
        mContext.mBypass = &mBypass;
        mContext.mSampleRate = &mRate;
        mContext.mInputs = mInputs.data();
        mContext.mOutputs = mOutputs.data();
        mContext.mSideChain = &mSideChainBlock;
        mContext.mBufferLength = &mLength;
        mContext.mPrivateData = &mPrivate;
    }
    std::int32_t mBypass;
    float mRate = 48000.0f;
    std::int32_t mLength = kSamples;
    std::int32_t mSideChainBlock = 0;
    std::vector<std::vector<float>> mIn, mOut;
    std::vector<float*> mInputs, mOutputs;
    Avshim_PrivateData mPrivate{};
    // Fields the constructor does not set, such as the MIDI input and the transport node, start
    // out null.
    Avshim_AlgorithmContext mContext{};
};

void Render(std::vector<Block*> inBlocks)
{
    std::vector<void*> contexts;
    for (Block* block : inBlocks)
        contexts.push_back(&block->mContext);
    // The callback takes a begin and an end pointer over an array of context pointers, and handles
    // the instances in that order.
    Avshim_RenderCallback(contexts.data(), contexts.data() + contexts.size());
}

bool IsZero(const std::vector<float>& inChannel)
{
    return std::all_of(inChannel.begin(), inChannel.end(), [](float inSample) { return inSample == 0.0f; });
}

} // namespace

TEST(AvshimRender, UnbypassedInstancesAreProcessedAndSeeNoSideChain)
{
    // With the bypass off, the bypass ID must make no difference to whether the instance is
    // processed.
    for (std::int32_t bypassID : {-1, 7})
    {
        Instance instance(WithBypass(bypassID));
        Block block(&instance.Parameters());
        Render({&block});
        EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"Process"}));
        // The block set this pointer to a real variable, so null here proves that the callback
        // cleared it.
        EXPECT_EQ(block.mContext.mSideChain, nullptr);
    }
}

TEST(AvshimRender, APluginWithItsOwnBypassIsProcessedWhileBypassed)
{
    // The bypass is on, yet Process is still expected, because this plug-in has a bypass parameter
    // with ID 7.
    Instance instance(WithBypass(7));
    Block block(&instance.Parameters(), true);
    Render({&block});
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"Process"}));
}

TEST(AvshimRender, BypassedWithoutAPluginBypassTheInputsAreCopiedByLayout)
{
    Instance instance;
    struct Case
    {
        std::int32_t mLayout;
        int mFirstSource, mSecondSource; // -1: untouched
    };
    // Layouts 1 and 5 copy each input to its own output, layout 2 copies input 0 to both, and
    // layout 0 writes only the first output. For layout 2, sample 10 is 0.1 in both outputs; for
    // layout 0 the second output keeps its 9s.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 0, 0}, Case{0, 0, -1}, Case{5, 0, 1}})
    {
        SCOPED_TRACE(c.mLayout);
        instance.Record().mChannelLayout = c.mLayout;
        Block block(&instance.Parameters(), true);
        Render({&block});
        EXPECT_EQ(block.mOut[0], block.mIn[static_cast<std::size_t>(c.mFirstSource)]);
        if (c.mSecondSource < 0)
            EXPECT_EQ(block.mOut[1], std::vector<float>(kSamples, 9.0f));
        else
            EXPECT_EQ(block.mOut[1], block.mIn[static_cast<std::size_t>(c.mSecondSource)]);
    }
    // The record spans all four layouts, so empty means that no bypassed block reached Process.
    EXPECT_TRUE(instance.Record().mCalls.empty());
}

TEST(AvshimRender, ANullInputChannelGivesSilence)
{
    Instance instance;
    Block block(&instance.Parameters(), true);
    // The context refers to this pointer array, not to a copy, so the change reaches the callback.
    // The samples in mIn[1] stay filled but can no longer be found through it.
    block.mInputs[1] = nullptr;
    Render({&block});
    EXPECT_EQ(block.mOut[0], block.mIn[0]);
    EXPECT_TRUE(IsZero(block.mOut[1]));
}

TEST(AvshimRender, SkippedInstancesGetSilenceNotStaleBuffers)
{
    // No fake host (no plug-in found), a chunk being restored, no private data.
    Avshim_Parameters* alone = static_cast<Avshim_Parameters*>(Avshim_Parameters::Create());
    Block noHost(alone);
    Block noPrivate(nullptr);
    // This removes the private data itself, one step earlier than a private data block whose
    // parameters pointer is null.
    noPrivate.mContext.mPrivateData = nullptr;
    Render({&noHost, &noPrivate});
    EXPECT_TRUE(IsZero(noHost.mOut[0]) && IsZero(noHost.mOut[1]));
    // Without its effect the stem is unknown: only the first channel is surely there.
    EXPECT_TRUE(IsZero(noPrivate.mOut[0]));
    // The block keeps a raw pointer to the parameters, so they are released only after the last
    // render.
    alone->Release();
}

TEST(AvshimRender, AFailingInstanceIsSilencedLoggedOnceAndTheNextOnesPlay)
{
    FakeHostDouble::Options failing;
    failing.mProcessThrows = true;
    // The failing instance sits in the middle, so the third one shows that the loop goes on after
    // an exception.
    Instance first, second(failing), third;
    kyvtest::LineCollector lines;
    CLog::GetInstance()->SetLogInRelease(true, false);
    CLog::GetInstance()->SetOutputListener(&lines);
    // The blocks are new in each round, which brings the 9s back, while the instances live through
    // all three. A log line per failure would therefore give 3, not 1.
    for (int block = 0; block < 3; ++block)
    {
        Block a(&first.Parameters()), b(&second.Parameters()), c(&third.Parameters());
        EXPECT_NO_THROW(Render({&a, &b, &c}));
        EXPECT_TRUE(IsZero(b.mOut[0]) && IsZero(b.mOut[1]));
    }
    // The listener is a local object and the log is a singleton that outlives it, so it must be
    // detached before the test returns.
    CLog::GetInstance()->SetOutputListener(nullptr);
    EXPECT_EQ(first.Record().mCalls.size(), 3u);
    EXPECT_EQ(third.Record().mCalls.size(), 3u);
    int logged = 0;
    for (const std::string& line : lines.Lines())
        logged += line.find("Exception in Process - the plug-in failed to render") != std::string::npos;
    EXPECT_EQ(logged, 1);
}
