// The rebufferizer through a handler: latency, independence from the host's
// block pattern, chunking, MIDI placement, automation and its interpolation,
// stand-alone hosts, channel checks and output events.
#include "EngineHostTestSupport.h"

#include "VorlakeProcessor/MultiPlugInHandler.h"
#include "VorlakeProcessor/ProcessorFactories.h"
#include "engine/ParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

using namespace enginehosttest;

namespace
{
constexpr float kRate = 48000.0f;

// Bundles a journal, a fixture factory and an initialised handler, so a test can call Process at
// once and then read what the engine received from mLog. The handler holds pointers into the other
// two members, so an Engine has to stay where it was built for as long as it is in use.
struct Engine
{
    explicit Engine(FixtureConfig inConfig = {}) : mFactory("Fixture", std::move(inConfig), &mLog)
    {
        mHandler = std::make_unique<WL::PlugInHandler>("Fixture", 25, &mFactory, nullptr);
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
        // cannot be used in a constructor. A failed setup is therefore reported, but the test body
        // still runs.
        EXPECT_TRUE(mHandler->InitProcessor(false));
        EXPECT_TRUE(mHandler->SetUpProcessing(&kRate));
    }
    WL::PlugInHandler& Handler() { return *mHandler; }
    // The declaration order matters: mFactory's initialiser takes the address of mLog, and
    // destruction in reverse order ends the handler first, then the factory, then the journal they
    // write to.
    FixtureJournal mLog;
    FixtureFactory mFactory;
    std::unique_ptr<WL::PlugInHandler> mHandler;
};

std::vector<float> Ramp(int inCount)
{
    std::vector<float> signal(static_cast<std::size_t>(inCount));
    // The sine repeats about every 628 samples, but the linear term lifts each period by about
    // 0.63. Output displaced by a whole period would therefore still differ from the reference.
    for (int i = 0; i < inCount; ++i)
        signal[static_cast<std::size_t>(i)] = std::sin(0.01f * static_cast<float>(i)) + 0.001f * static_cast<float>(i);
    return signal;
}

// MIDI events as absolute positions: engine block index x 32 + offset.
std::vector<std::pair<int, int>> MidiPositions(const FixtureJournal& inLog)
{
    std::vector<std::pair<int, int>> positions;
    // Holds only while each journal block is a full 32 samples and none is missing. For example,
    // an event at offset 5 of block 16 gives 16 * 32 + 5 = 517, the host position it was sent at.
    for (std::size_t b = 0; b < inLog.mBlocks.size(); ++b)
        for (const auto& event : inLog.mBlocks[b].mMidi)
            positions.emplace_back(static_cast<int>(b) * 32 + event.mSampleOffset, event.mData1);
    return positions;
}

// Host block with one parameter's automation points.
void AddPoints(HostRecord& ioHost, std::int32_t inId, const std::vector<std::pair<int, float>>& inPoints)
{
    for (const auto& [offset, value] : inPoints)
        ioHost.mData.AddParameterChange({inId, offset, value});
}

// Operator 1 as a sine carrier at full level with fast envelopes.
void SineCarrierPatch(WL::PlugInHandler& ioHandler)
{
    namespace P = Oskelund::KyvSynth::Params;
    const std::vector<std::pair<unsigned, float>> values = {{P::kTuning, 0.5f},
                                                            {P::kKeyTranspose, 0.5f},
                                                            {P::kNumPoly, 1.0f},
                                                            {P::kDacMode, 1.0f},
                                                            {P::kModLevel, 0.5f},
                                                            {P::kMasterVol, 0.4376f},
                                                            {P::OpIndex(0, P::kOpMute), 1.0f},
                                                            {P::OpIndex(0, P::kOpOutputLevel), 1.0f},
                                                            {P::OpIndex(0, P::kOpFreqCoarse), 2.5f / 66},
                                                            {P::OpIndex(0, P::kOpDetune), 0.5f},
                                                            {P::OpIndex(0, P::kOpCarrierPan), 0.5f}};
    for (const auto& [index, value] : values)
        ioHandler.SendParameterChange({static_cast<std::int32_t>(index), 0, value});
    // All four rates go to 1.0; the first three levels are 1.0 and the fourth is 0.0, which is
    // what the k < 3 test selects.
    for (int k = 0; k < 4; ++k)
    {
        ioHandler.SendParameterChange({static_cast<std::int32_t>(P::OpEnvIndex(0, P::kEnvKyvRate1 + k)), 0, 1.0f});
        ioHandler.SendParameterChange(
            {static_cast<std::int32_t>(P::OpEnvIndex(0, P::kEnvKyvLevel1 + k)), 0, k < 3 ? 1.0f : 0.0f});
    }
    const std::uint8_t matrix[6] = {1, 0, 0, 0, 0, 0};
    // SetData takes the size by address, so it needs a variable of its own and cannot be written
    // as a literal in the call.
    const std::int32_t size = 6;
    ioHandler.SetData(P::kAlgMatrix, matrix, &size);
}

// Returns the first change for the index, even if the block holds several, and null if it holds
// none, so callers assert on the pointer before reading it. The result points into the journal's
// record; use it before more blocks are processed.
const BlockRecord::Change* FindChange(const BlockRecord& inBlock, unsigned inIndex)
{
    for (const auto& change : inBlock.mChanges)
        if (change.mIndex == inIndex)
            return &change;
    return nullptr;
}
} // namespace

// None of the host block sizes 100, 13 and 512 in sequence keeps the host aligned to 32 samples,
// yet the delay must stay constant. The impulse at 5 has to come out at 37 and the one at 700 at
// 732. The comparison is exact because the samples should pass through without any arithmetic.
TEST(Rebufferizer, LatencyIsExactlyOneEngineBlock)
{
    Engine engine;
    HostRecord host;
    std::vector<float> signal(2000, 0.0f);
    signal[5] = 1.0f;
    signal[700] = 0.5f;
    std::vector<float> feedback;
    const std::vector<float> out = Render(engine.Handler(), host, signal, {100, 13, 512}, {}, 2000, &feedback);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // The condition also keeps the index valid: i is unsigned, so i - 32 would wrap to a huge
        // value for the first 32 samples.
        const float expected = i >= 32 ? signal[i - 32] : 0.0f;
        ASSERT_EQ(out[i], expected) << i;
    }
    // The feedback channel (the engine's sample counter) lags by the same block.
    for (std::size_t i = 32; i < feedback.size(); ++i)
        ASSERT_EQ(feedback[i], static_cast<float>(i - 32)) << i;
}

TEST(Rebufferizer, OutputDoesNotDependOnTheHostBlockPattern)
{
    // 6016 is 188 * 32, so the run ends on an engine block boundary. The last event, at 5999, lies
    // in block 187 (5984 to 6015), which is complete by then and therefore in the journal.
    const std::vector<float> signal = Ramp(6016);
    // The positions probe engine block edges: 0 and 31 are the first and last samples of block 0,
    // 32 opens block 1, and 4095 is the last sample of block 127. 517 lies inside block 16.
    const std::vector<TimedEvent> events = {{0, 0x90, 60, 100},  {31, 0x90, 61, 90},  {32, 0x80, 60, 0},
                                            {517, 0x90, 62, 80}, {4095, 0x80, 61, 0}, {5999, 0x80, 62, 0}};
    // Covers host blocks larger than, equal to and smaller than an engine block, down to single
    // samples. 33 followed by 31 crosses a boundary by one sample and then lands on the next one
    // at 64.
    const std::vector<std::vector<int>> patterns = {{512}, {17, 100, 1, 4096}, {32},      {16},
                                                    {1},   {33, 31, 4000},     {17, 1, 3}};
    std::vector<float> reference;
    std::vector<std::pair<int, int>> referenceMidi;
    for (const auto& pattern : patterns)
    {
        Engine engine;
        HostRecord host;
        const std::vector<float> out = Render(engine.Handler(), host, signal, pattern, events, 6016);
        const auto midi = MidiPositions(engine.mLog);
        // The first pattern becomes the reference and is the only one whose MIDI is checked
        // against the sent positions; the others only have to match it. The positions are equal
        // without adding 32, since the engine sees events in step with its input and the delay
        // shows only at the output.
        if (reference.empty())
        {
            reference = out;
            referenceMidi = midi;
            // Fatal, because the loop below indexes midi by the event count.
            ASSERT_EQ(midi.size(), events.size());
            for (std::size_t i = 0; i < events.size(); ++i)
                EXPECT_EQ(midi[i].first, events[i].mPosition);
            continue;
        }
        EXPECT_EQ(out, reference) << "pattern starting with " << pattern[0];
        EXPECT_EQ(midi, referenceMidi) << "pattern starting with " << pattern[0];
    }
}

TEST(Rebufferizer, RealEngineOutputDoesNotDependOnTheHostBlockPattern)
{
    // Declared before the factory pair so that it is destroyed after it, and after the handlers,
    // which live only inside the loop.
    Vorlake::SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_PROCESSOR_MODULE);
    ASSERT_TRUE(pair);
    const std::vector<TimedEvent> events = {
        {3, 0x90, 60, 100}, {700, 0x90, 67, 90}, {2500, 0x80, 60, 0}, {4100, 0x80, 67, 0}, {4500, 0x90, 64, 127}};
    const std::vector<float> silence(8192, 0.0f);
    std::vector<float> referenceLeft;
    std::vector<float> referenceRight;
    for (const std::vector<int>& pattern :
         {std::vector<int>{512}, std::vector<int>{17, 100, 1, 4096}, std::vector<int>{17, 1, 3}})
    {
        WL::PlugInHandler handler("KYV V", 25, pair.mProcessorFactory.get(), nullptr, pair.mModule);
        ASSERT_TRUE(handler.InitProcessor(false));
        ASSERT_TRUE(handler.SetUpProcessing(&kRate));
        // Each pattern gets a new handler and so needs the patch again. The runs are comparable
        // only if the engine starts each of them from the same state.
        SineCarrierPatch(handler);
        HostRecord host(0, 2, 1);
        std::vector<float> right;
        const std::vector<float> left = Render(handler, host, silence, pattern, events, 8192, nullptr, &right);
        if (referenceLeft.empty())
        {
            referenceLeft = left;
            referenceRight = right;
            float peak = 0.0f;
            for (float sample : left)
                peak = std::max(peak, std::fabs(sample));
            // Without this check an engine that produced nothing would pass, because the later
            // patterns would compare silence with silence.
            EXPECT_GT(peak, 0.001f); // the notes sound
            // The first note arrives at sample 3, but the one-block delay means nothing may be
            // heard before sample 32.
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(left[static_cast<std::size_t>(i)], 0.0f);
            continue;
        }
        EXPECT_EQ(left, referenceLeft);
        EXPECT_EQ(right, referenceRight);
    }
}

TEST(Rebufferizer, ChunksOfAHostBlockThatStartsInsideAnEngineBlock)
{
    Engine engine;
    HostRecord host;
    // 20 samples do not fill an engine block, so Process succeeds without running the engine and
    // the samples wait in the buffer.
    host.Begin(20);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    EXPECT_EQ(engine.Handler().GetRebufferizer().GetFillPosition(), 20);
    EXPECT_EQ(engine.Handler().GetRebufferizer().GetEngineBlockCount(), 0u);
    // The 100 samples split into 12 that complete the waiting block, two full blocks of 32, and 24
    // left over: three engine blocks and a fill position of 24.
    host.Begin(100);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    EXPECT_EQ(engine.Handler().GetRebufferizer().GetEngineBlockCount(), 3u);
    EXPECT_EQ(engine.Handler().GetRebufferizer().GetFillPosition(), 24);
    // An empty host block is accepted. The block count falls to 0 because it covers the latest
    // Process call and not the total, while the journal still holds the earlier three.
    host.Begin(0);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    EXPECT_EQ(engine.Handler().GetRebufferizer().GetEngineBlockCount(), 0u);
    EXPECT_EQ(engine.mLog.mBlocks.size(), 3u);
    for (const BlockRecord& block : engine.mLog.mBlocks)
        EXPECT_EQ(block.mSampleCount, 32);
}

TEST(Rebufferizer, MidiPlacementAtTheEdgesAndUnsafeEventsDropped)
{
    Engine engine;
    HostRecord host;
    // p = 16 at entry.
    host.Begin(16);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    host.Begin(16);
    const std::vector<VP::VorlakeMIDIPacket> events = {
        {0x90, 60, 100, 0, 15, 3}, // last sample of the host block
        {0x90, 61, 100, 0, 40, 3}, // beyond the block: lands on the last sample
        {0x90, 62, 100, 0, -1, 3}, // negative offset: dropped
        {0x90, 200, 100, 0, 3, 3}, // pitch out of range: dropped
        {0x90, 63, 255, 0, 3, 3},  // velocity out of range: dropped
        {0x40, 63, 1, 0, 3, 3},    // no status byte: dropped
        {0xB0, 7, 127, 0, 0, 3},   // first sample
    };
    for (const auto& event : events)
        host.mData.AddMidiInput(event);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    // The two host blocks of 16 make exactly one engine block, and host offset n of the second one
    // becomes engine offset 16 + n. Offset 15 gives 31, offset 40 is first held to 15 and also
    // gives 31, and offset 0 gives 16.
    ASSERT_EQ(engine.mLog.mBlocks.size(), 1u);
    const auto& midi = engine.mLog.mBlocks[0].mMidi;
    ASSERT_EQ(midi.size(), 3u);
    EXPECT_EQ(midi[0].mData1, 60);
    EXPECT_EQ(midi[0].mSampleOffset, 31);
    EXPECT_EQ(midi[1].mData1, 61);
    EXPECT_EQ(midi[1].mSampleOffset, 31);
    // Events keep the order in which the host added them and are not sorted by time: this one at
    // offset 16 follows two at offset 31.
    EXPECT_EQ(midi[2].mStatus, 0xB0);
    EXPECT_EQ(midi[2].mSampleOffset, 16);
}

TEST(Rebufferizer, AutomationRampIsInterpolatedPerEngineBlock)
{
    Engine engine;
    HostRecord host;
    host.Begin(64);
    // The engine gets one value per block, taken at the block's first sample. Block 0 starts on
    // the point at 0 and gets 0.0; block 1 starts at 32, between the points, and gets 32 / 63,
    // about 0.508.
    AddPoints(host, 2, {{0, 0.0f}, {63, 1.0f}});
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    ASSERT_EQ(engine.mLog.mBlocks.size(), 2u);
    ASSERT_NE(FindChange(engine.mLog.mBlocks[0], 2), nullptr);
    EXPECT_EQ(FindChange(engine.mLog.mBlocks[0], 2)->mValue, 0.0f);
    ASSERT_NE(FindChange(engine.mLog.mBlocks[1], 2), nullptr);
    EXPECT_FLOAT_EQ(FindChange(engine.mLog.mBlocks[1], 2)->mValue, 32.0f / 63.0f);

    // The end of the ramp is kept at offset -1 and starts the next engine block.
    const WL::Rebufferizer& rebufferizer = engine.Handler().GetRebufferizer();
    // The point at 63 lies one sample before the end of the 64-sample host block, so in the next
    // block's coordinates it is 63 - 64 = -1. It has to be carried over because no engine block
    // started at or after it, and the engine has so far seen only 0.508.
    ASSERT_EQ(rebufferizer.GetPendingCount(), 1u);
    EXPECT_EQ(rebufferizer.GetPending(0).mSampleOffset, -1);
    EXPECT_EQ(rebufferizer.GetPending(0).mValue, 1.0f);
    host.Begin(64);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    ASSERT_EQ(engine.mLog.mBlocks.size(), 4u);
    // Block 2 delivers the missing end value once. Block 3 must stay empty, since a value that has
    // arrived is not sent again.
    ASSERT_EQ(engine.mLog.mBlocks[2].mChanges.size(), 1u);
    EXPECT_EQ(engine.mLog.mBlocks[2].mChanges[0].mIndex, 2u);
    EXPECT_EQ(engine.mLog.mBlocks[2].mChanges[0].mValue, 1.0f);
    EXPECT_TRUE(engine.mLog.mBlocks[3].mChanges.empty());
    // Then it ages out.
    host.Begin(64);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    EXPECT_EQ(rebufferizer.GetPendingCount(), 0u);
}

TEST(Rebufferizer, SeveralValuesAtOffsetZeroAllArriveInOrder)
{
    Engine engine;
    HostRecord host;
    // 40 samples complete one engine block and leave 8 waiting. The point at 30 lies inside that
    // block, but the block's value is taken at offset 0, where the approach to 0.5 has not begun,
    // hence the 0.0 expected below.
    host.Begin(40);
    AddPoints(host, 1, {{0, 0.25f}, {0, 0.75f}});
    AddPoints(host, 0, {{30, 0.5f}});
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    ASSERT_EQ(engine.mLog.mBlocks.size(), 1u);
    const auto& changes = engine.mLog.mBlocks[0].mChanges;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].mIndex, 1u);
    EXPECT_EQ(changes[0].mValue, 0.25f);
    EXPECT_EQ(changes[1].mIndex, 1u);
    EXPECT_EQ(changes[1].mValue, 0.75f);
    // The later point of parameter 0 is approached from the engine's current value.
    EXPECT_EQ(changes[2].mIndex, 0u);
    EXPECT_EQ(changes[2].mValue, 0.0f);
}

TEST(Rebufferizer, AutomationInShortHostBlocksReachesTheEngine)
{
    // Host blocks of K/2: each engine block gets the value of its start.
    Engine engine;
    HostRecord host;
    const float values[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (float value : values)
    {
        host.Begin(16);
        AddPoints(host, 0, {{0, value}});
        ASSERT_TRUE(engine.Handler().Process(host.mData));
    }
    // Four host blocks of 16 make two engine blocks. Those start on the first and third points, so
    // values[2 * b] picks 0.1 and 0.3, while 0.2 and 0.4 fall in the middle of a block.
    ASSERT_EQ(engine.mLog.mBlocks.size(), 2u);
    for (std::size_t b = 0; b < 2; ++b)
    {
        const auto& changes = engine.mLog.mBlocks[b].mChanges;
        ASSERT_FALSE(changes.empty()) << b;
        EXPECT_EQ(changes.front().mValue, values[2 * b]) << b;
        // The number of changes is left open: more may follow the first, and the last of them must
        // still belong to parameter 0.
        EXPECT_EQ(changes.back().mIndex, 0u);
    }
}

TEST(Rebufferizer, AutomationEndsOnItsLastValueWhereverHostBlocksEnd)
{
    // A pedal pressed once (one point) in host blocks that end inside engine
    // blocks: the engine must end up with the pressed value, as with blocks of
    // K, at every position of the point in the pattern.
    for (const std::vector<int>& pattern : {std::vector<int>{17, 1, 3}, std::vector<int>{100}, std::vector<int>{5}})
        for (int at = 0; at < 200; ++at)
        {
            // An ASSERT failure ends the whole test, so the trace is needed to tell which of the
            // 600 combinations of pattern and position it was.
            SCOPED_TRACE("point at " + std::to_string(at) + ", blocks starting with " + std::to_string(pattern[0]));
            Engine engine;
            HostRecord host;
            int position = 0;
            // Runs to at least 400 samples, or 12 engine blocks. The latest point, at 199, lies in
            // block 6, so there is ample room for its value to arrive and for a wrong later value
            // to show.
            for (std::size_t b = 0; position < 400; ++b)
            {
                // The pattern repeats. 17 + 1 + 3 is 21, which shares no factor with 32, and
                // neither does 5, so those two patterns bring host block starts to each position
                // within an engine block.
                const int samples = pattern[b % pattern.size()];
                host.Begin(samples);
                // The half-open range gives the point to exactly one host block. With the pattern
                // 17, 1, 3 and a point at 20, that is the third block, covering 18 to 20, at
                // offset 2.
                if (at >= position && at < position + samples)
                    AddPoints(host, 2, {{at - position, 1.0f}});
                ASSERT_TRUE(engine.Handler().Process(host.mData));
                position += samples;
            }
            const BlockRecord::Change* last = nullptr;
            // Starts at the block count as a marker for not found. That is at least 12, while the
            // limit below is at most 199 / 32 + 1 = 7, so a value that does not arrive fails the
            // check.
            std::size_t firstPressed = engine.mLog.mBlocks.size();
            for (std::size_t b = 0; b < engine.mLog.mBlocks.size(); ++b)
                for (const auto& change : engine.mLog.mBlocks[b].mChanges)
                    if (change.mIndex == 2)
                    {
                        // Overwritten by each later change, because the engine may first receive
                        // values from the ramp towards the point; only the one it ends on has to
                        // be 1.0.
                        last = &change;
                        if (change.mValue == 1.0f)
                            firstPressed = std::min(firstPressed, b);
                    }
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->mValue, 1.0f);
            // No later than the engine block after the one holding the point.
            EXPECT_LE(firstPressed, static_cast<std::size_t>(at / 32 + 1));
        }
}

TEST(Rebufferizer, StandaloneHostWithAlignedBlocksHasNoDelay)
{
    LogLines log;
    Engine engine;
    // 512 is 16 * 32, so each host block consists of whole engine blocks and nothing has to wait
    // for the next call. The impulse at 3 therefore comes out at 3 and not at 35.
    ASSERT_TRUE(engine.Handler().SetStandaloneBufferSize(512));
    HostRecord host;
    std::vector<float> signal(1024, 0.0f);
    signal[3] = 1.0f;
    const std::vector<float> out = Render(engine.Handler(), host, signal, {512}, {}, 1024);
    EXPECT_EQ(out, signal);

    // 256 is also a multiple of 32, but a stand-alone host must keep to the size it announced, so
    // Process refuses the block.
    host.Begin(256);
    EXPECT_FALSE(engine.Handler().Process(host.mData));
    EXPECT_EQ(log.Count("Standalone error: called setUpProcessing with a buffer size of 512, but called process with "
                        "a buffer size of 256."),
              1u);
}

TEST(Rebufferizer, ChannelCountsAreCheckedBeforeAnything)
{
    // One channel layout with a single wrong count, and the error it must give. Inputs and outputs
    // are refused for being bigger than the set-up; the feedback count has to match exactly, so
    // too few is an error as well.
    struct Case
    {
        int mInputs;
        int mOutputs;
        int mFeedback;
        const char* mText;
    };
    const std::vector<Case> cases = {
        {3, 2, 1, "Data input (3) bigger than rebufferizer init (2)"},
        {2, 3, 1, "Data output (3) bigger than rebufferizer init (2)"},
        {2, 2, 0, "Data feedback (0) not equal to rebufferizer init (1)"},
    };
    for (const Case& c : cases)
    {
        LogLines log;
        Engine engine;
        HostRecord host(c.mInputs, c.mOutputs, c.mFeedback);
        host.Begin(64);
        EXPECT_FALSE(engine.Handler().Process(host.mData));
        EXPECT_NE(log.Stdout().find(c.mText), std::string::npos) << c.mText;
        // A refused block must leave no trace: the engine has not run, and the output still holds
        // the fill value checked next.
        EXPECT_TRUE(engine.mLog.mBlocks.empty());
        EXPECT_EQ(host.mOut[0][0], -999.0f); // outputs untouched
    }
}

TEST(Rebufferizer, EngineOutputEventsReachTheHost)
{
    FixtureConfig config;
    config.mOutputMidiEvents = 2;
    config.mOutputChanges = 1;
    Engine engine(config);
    HostRecord host;
    host.Begin(64);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    // MIDI output comes from the engine's own list at the end of the host block.
    ASSERT_EQ(host.mData.mOutputMidiEventCount, 4u);
    EXPECT_EQ(host.mData.mOutputMidiEvents[0].mData1, 60);
    EXPECT_EQ(host.mData.mOutputMidiEvents[1].mData1, 61);
    // Output parameter changes come one engine block later, at host positions.
    ASSERT_EQ(host.mData.mOutputParameterChangeCount, 1u);
    EXPECT_EQ(host.mData.mOutputParameterChanges[0].mSampleOffset, 32);
    EXPECT_EQ(host.mData.mOutputParameterChanges[0].mValue, 1.0f); // the first engine block's

    // A full engine MIDI list is cut at the capacity with one error line.
    LogLines log;
    FixtureConfig flood;
    flood.mOutputMidiEvents = 700;
    Engine noisy(flood);
    host.Begin(64);
    ASSERT_TRUE(noisy.Handler().Process(host.mData));
    // Two engine blocks of 700 events make 1400. The list keeps 1024 and the remaining 376 are
    // reported together in one line for the whole host block.
    EXPECT_EQ(host.mData.mOutputMidiEventCount, WL::kMaxMidiEvents);
    EXPECT_EQ(log.Count("Failed to push Midi Output from engine, queue is full. 376 packets lost."), 1u);
}

// An engine behind an id offset (a pre-processor) hands out its messages
// renamed: a flood beyond the prepared store keeps what fits, ids renamed, and
// says how many went.
TEST(Rebufferizer, RenamedEngineMessagesBeyondTheStoreAreLostWithALine)
{
    FixtureJournal journal;
    FixtureConfig config;
    config.mOutputMessages = 5000;
    FixtureFactory factory("Fixture", config, &journal);
    // Built by hand because Engine creates a plain PlugInHandler. The order of journal, factory
    // and handler is the same as there, for the same lifetime reasons.
    WL::PrePlugInHandler handler("Fixture", 25, &factory, nullptr);
    handler.SetParameterIdOffset(100);
    ASSERT_TRUE(handler.InitProcessor(false));
    ASSERT_TRUE(handler.SetUpProcessing(&kRate));

    LogLines log;
    HostRecord host;
    host.Begin(64);
    ASSERT_TRUE(handler.Process(host.mData));
    // Fatal, since entry 4095 is read below. Of the 5000 messages 4096 fit, which leaves the 904
    // named in the log line.
    ASSERT_EQ(host.mData.mEngineOutputMessageCount, WL::kMaxOutputParameterChanges);
    EXPECT_EQ(host.mData.mEngineOutputMessages[0].mIndex, 100);
    // The fixture's message ids cycle through 0, 1 and 2, and the offset of 100 is added to each.
    // 4095 is divisible by 3, so the last stored message has id 100.
    EXPECT_EQ(host.mData.mEngineOutputMessages[4095].mIndex, 100 + 4095 % 3);
    EXPECT_EQ(log.Count("Failed to rename output messages from engine, store is full. 904 messages lost."), 1u);
}

TEST(Rebufferizer, DataMessagesAndInvalidParameterIds)
{
    LogLines log;
    Engine engine;
    HostRecord host;
    host.Begin(32);
    host.mData.AddDataMessage({4, 2, "hi"});
    // The invalid id comes before a valid one on purpose: it must be logged and skipped without
    // stopping the change behind it, which is the only one the engine block records.
    host.mData.AddParameterChange({-1, 0, 0.5f});
    host.mData.AddParameterChange({1, 0, 0.5f});
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    EXPECT_NE(std::find(engine.mLog.mCalls.begin(), engine.mLog.mCalls.end(), "SetData 4 2 hi"),
              engine.mLog.mCalls.end());
    EXPECT_EQ(log.Count("Trying to send param id -1 to engine"), 1u);
    ASSERT_EQ(engine.mLog.mBlocks.size(), 1u);
    ASSERT_EQ(engine.mLog.mBlocks[0].mChanges.size(), 1u);
    EXPECT_EQ(engine.mLog.mBlocks[0].mChanges[0].mIndex, 1u);
}

TEST(Rebufferizer, DenormalModeIsRestoredAfterEachBlock)
{
    Engine engine;
    HostRecord host;
    // The register belongs to the thread, so a mode left behind by Process would alter the host's
    // own arithmetic. Both readings have to come from the thread that calls Process.
    const unsigned before = _mm_getcsr();
    host.Begin(64);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    constexpr unsigned kExceptionFlags = 0x3F; // sticky status bits, set by any arithmetic
    // The mask removes only the six low status bits. The denormal, rounding and exception mask
    // settings lie above them and must be unchanged.
    EXPECT_EQ(_mm_getcsr() & ~kExceptionFlags, before & ~kExceptionFlags);
}

TEST(Rebufferizer, TransportSnapshotAndPositionJumps)
{
    Engine engine;
    HostRecord host;
    // Beats for one sample, a minute per 60 s being 0.016666668: about 4.86e-5. Near 2.0 that is
    // some 200 float steps, so the four-step tolerance of EXPECT_FLOAT_EQ absorbs rounding and
    // still catches a slip of one sample.
    const float beatsPerSample = (0.016666668f / 48000.0f) * 140.0f;
    auto block = [&](int inSamples, float inPosition) {
        host.Begin(inSamples);
        host.mData.mTime = {0, 48000.0f, 140.0f, 1, inPosition};
        EXPECT_TRUE(engine.Handler().Process(host.mData));
    };
    block(16, 2.0f);
    // Continuous transport: the block that completes the engine block keeps its snapshot.
    block(32, 2.0f + 16 * beatsPerSample);
    // A reference to the live record, so each later read describes the engine block that ran last.
    // After two host blocks of 16 and 32 samples that is block 0, which began at position 2.0,
    // with 16 samples of block 1 waiting.
    const WL::ProcessDataWithBuffers& record = engine.Handler().GetRebufferizer().GetEngineRecord();
    ASSERT_EQ(engine.mLog.mBlocks.size(), 1u);
    EXPECT_EQ(engine.mLog.mBlocks[0].mTempo, 140.0f);
    EXPECT_EQ(engine.mLog.mBlocks[0].mPlaying, 1);
    EXPECT_EQ(record.mJumpSampleOffset, 0);
    EXPECT_FLOAT_EQ(record.mTime.mMusicalPosition, 2.0f);
    // The host jumps: the engine block that straddles it says where.
    block(32, 10.0f);
    ASSERT_EQ(engine.mLog.mBlocks.size(), 2u);
    // Block 1 already held 16 samples from before the jump, so the new position takes effect at
    // its offset 16. Its own start still counts from the old transport, 32 samples after 2.0.
    EXPECT_EQ(record.mJumpSampleOffset, 16);
    EXPECT_FLOAT_EQ(record.mJumpPosition, 10.0f);
    EXPECT_FLOAT_EQ(record.mTime.mMusicalPosition, 2.0f + 32 * beatsPerSample); // where that engine block began
}

TEST(Rebufferizer, SecondGenerationEngineDeliversNoMidiOutput)
{
    // A second-generation engine has no output MIDI call: the host's output
    // list must come back empty, not with what the host left in it.
    HostRecord host;
    host.Begin(64);
    host.mData.mOutputMidiEvents[0] = {0x90, 64, 100, 0, 0, VP::kMidiEventKindShort};
    host.mData.mOutputMidiEventCount = 1; // left over from the host's last block
    host.mData.AddMidiInput({0x90, 60, 100, 0, 40, VP::kMidiEventKindShort});
    FixtureConfig secondGeneration;
    secondGeneration.mGeneration = secondGeneration.mInfoVersion = 2;
    Engine engine(secondGeneration);
    ASSERT_TRUE(engine.Handler().Process(host.mData));
    ASSERT_EQ(engine.mLog.mBlocks.size(), 2u);
    EXPECT_EQ(engine.mLog.mBlocks[0].mSampleCount, 32);
    ASSERT_EQ(engine.mLog.mBlocks[1].mMidi.size(), 1u);
    // Host offset 40 lies in the second engine block, which starts at 32, so the event arrives
    // there at offset 8.
    EXPECT_EQ(engine.mLog.mBlocks[1].mMidi[0].mSampleOffset, 8);
    EXPECT_EQ(host.mData.mOutputMidiEventCount, 0u);
}

TEST(ProcessDataWithBuffers, SlotMidiOutputsAndParameterRoom)
{
    LogLines log;
    WL::ProcessDataWithBuffers record;
    EXPECT_EQ(record.mSampleRate, 44100.0f);
    EXPECT_EQ(record.mTempo, 120.0f);
    EXPECT_EQ(record.mTime.mTempo, 120.0f);

    // More slot outputs than the record holds: one error, and only the lists
    // that exist are emptied and handed out.
    for (std::uint32_t slot = 0; slot < WL::kMaxSlotMidiOutputs; ++slot)
        record.mSlotMidiOutputs[slot].mCount = 3;
    record.mSlotMidiOutputCount = 6;
    record.SetSlotMidiOutputCount();
    EXPECT_EQ(log.Count("The engine requires 6 slot midi outputs, but ProcessDataWithBuffers supports a maximum of 4"),
              1u);
    for (std::uint32_t slot = 0; slot < WL::kMaxSlotMidiOutputs; ++slot)
        EXPECT_EQ(record.mSlotMidiOutputs[slot].mCount, 0u) << slot;
    // A slot is valid only if its index is below both the announced count and the four lists that
    // exist. With 6 announced, index 4 is refused for lack of a list; with 2 announced, index 2 is
    // refused although its list exists.
    const struct
    {
        std::uint32_t mSlotCount;
        std::uint32_t mIndex;
        bool mValid;
    } cases[] = {{6, 3, true}, {6, 4, false}, {6, 5, false}, {2, 1, true}, {2, 2, false}, {0, 0, false}};
    std::size_t refusals = 0;
    for (const auto& c : cases)
    {
        record.mSlotMidiOutputCount = c.mSlotCount;
        const WL::SlotMidiOutputView view = record.GetSlotMidiOutput(c.mIndex);
        EXPECT_EQ(view.mValid, c.mValid) << c.mSlotCount << " " << c.mIndex;
        if (c.mValid)
        {
            EXPECT_EQ(view.mList, &record.mSlotMidiOutputs[c.mIndex]);
            EXPECT_EQ(view.mCapacity, WL::kMaxMidiEvents);
        }
        else
        {
            EXPECT_EQ(view.mList, nullptr);
            ++refusals;
        }
    }
    // One line per refused access: four of the six cases are invalid.
    EXPECT_EQ(log.Count("Trying to access a midi output buffer for an unknown slot"), refusals);

    EXPECT_EQ(record.GetFreeParameterCapacity(), WL::kMaxParameterChanges);
    record.AddParameterChange({1, 0, 0.5f});
    EXPECT_EQ(record.GetFreeParameterCapacity(), WL::kMaxParameterChanges - 1);
    // Adds until the record refuses. The failed call must not raise the count, because the free
    // capacity is unsigned and has to end at exactly 0.
    while (record.AddParameterChange({1, 0, 0.5f}))
    {
    }
    EXPECT_EQ(record.mParameterChangeCount, WL::kMaxParameterChanges);
    EXPECT_EQ(record.GetFreeParameterCapacity(), 0u);
}
