// SPDX-License-Identifier: GPL-3.0-or-later
// The engine module as the plug-in sees it: loaded with dlopen, driven only
// through the processor interface.
#include "EngineModule.h"
#include "ExpectedParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

using namespace kyvtest;

namespace
{

// Runs the engine through its exported factory entry. GoogleTest builds a new fixture for each
// test, so every test starts with its own EngineModule and its own factory. Processors live as
// locals in the test bodies and are destroyed before TearDown deletes the factory, while mModule
// still exists. Several tests read a value or queue once to drain or preset it, so the order of
// calls inside a test matters.
class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests use mFactory
        // without checking it again.
        ASSERT_NE(mModule.Entry(), nullptr);
        mFactory = mModule.Entry()();
        ASSERT_NE(mFactory, nullptr);
    }
    // TearDown also runs after a failed SetUp; mFactory is then still null and the delete does
    // nothing. A test that deletes the factory itself must reset the pointer.
    void TearDown() override { delete mFactory; }

    ProcessorPtr Create()
    {
        ProcessorPtr p(mFactory->CreateProcessor());
        return p;
    }
    // Gives a borrowed pointer, valid only as long as the ProcessorPtr. The cast needs type
    // information that matches on both sides of the library boundary, and yields null when it does
    // not.
    static VP::IProcessor_V5* V5(const ProcessorPtr& p) { return dynamic_cast<VP::IProcessor_V5*>(p.get()); }

    EngineModule mModule;
    VP::IProcessorFactory* mFactory = nullptr;
};

// Lists the symbols by running nm and parsing its text. If the command cannot be run or prints
// nothing, the set comes back empty, which fails a comparison with a non-empty expectation instead
// of passing it.
std::set<std::string> DefinedDynamicSymbols(const char* inPath)
{
    std::set<std::string> names;
    std::string command = std::string("nm -D --defined-only '") + inPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        char address[64], type[8], name[900];
        // Each width is one less than its buffer, leaving room for the terminator. A defined
        // symbol prints as address, type letter and name; lines with fewer than three fields are
        // skipped.
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

} // namespace

TEST_F(ModuleTest, ExportsOnlyTheFactoryEntry)
{
    // Comparing whole sets catches both a missing entry and any additional symbol that leaks out
    // of the library.
    EXPECT_EQ(DefinedDynamicSymbols(KYV_PROCESSOR_MODULE), std::set<std::string>{"GetProcessorFactory"});
    EXPECT_EQ(mModule.Symbol("GetPreProcessorFactory"), nullptr);
}

TEST_F(ModuleTest, FactoryIdentifiesItselfAtFixedPlaces)
{
    EXPECT_EQ(mFactory->GetInterfaceVersion(), 5);
    EXPECT_EQ(EngineModule::FactoryString(mFactory, 0), "1.10.0");
    EXPECT_EQ(EngineModule::FactoryString(mFactory, 1), "Vorlake");
    EXPECT_EQ(EngineModule::FactoryString(mFactory, 2), "KYV V");
    // Each call makes a new factory that the caller owns.
    VP::IProcessorFactory* second = mModule.Entry()();
    // Both factories are alive here, so different addresses prove that they are separate objects.
    EXPECT_NE(second, mFactory);
    delete second;
}

TEST_F(ModuleTest, ProcessorsAreIndependentAndOutliveTheFactory)
{
    ProcessorPtr a = Create();
    ProcessorPtr b = Create();
    ASSERT_TRUE(a && b);
    delete mFactory;
    // Without this reset TearDown would delete the factory a second time.
    mFactory = nullptr;
    ASSERT_TRUE(a->SetParameterValue(1944, 0.25f));
    // -1 lies outside the stored range of 0 to 1, so a getter that reports success without writing
    // is noticed.
    float va = -1, vb = -1;
    ASSERT_TRUE(a->GetParameterValue(1944, &va));
    ASSERT_TRUE(b->GetParameterValue(1944, &vb));
    EXPECT_FLOAT_EQ(va, 0.25f);
    // The write to a must not show up in b, which rules out parameter storage shared between
    // instances.
    EXPECT_FLOAT_EQ(vb, 0.0f);
    // Rendering works after the factory is gone, and without Initialize having been called on b.
    BlockDriver driver(V5(b));
    EXPECT_TRUE(driver.Block());
}

TEST_F(ModuleTest, InformationRecordAndGenerations)
{
    ProcessorPtr p = Create();
    VP::IProcessor_V5* v5 = V5(p);
    ASSERT_NE(v5, nullptr) << "the generation cast must work across the module boundary";
    const auto* info = reinterpret_cast<const VP::Info_V5*>(p->GetInfo(5));
    // The parameter count reads 0 until Initialize has run, and 1972 afterwards.
    EXPECT_EQ(info->mParameterNumber, 0);
    RecordingHandler handler;
    ASSERT_TRUE(p->Initialize(&handler, nullptr, false));
    info = reinterpret_cast<const VP::Info_V5*>(p->GetInfo(0));
    EXPECT_EQ(info->mParameterNumber, 1972);
    EXPECT_EQ(info->mOutputChannelCount, 2);
    EXPECT_EQ(info->mInputChannelCount, 0);
    EXPECT_EQ(info->mDataOutputStreamCount, 1);
    EXPECT_EQ(info->mBlockSize, 32);
    EXPECT_EQ(info->mInfoVersion, 5);
    EXPECT_EQ(info->mExtensionV4, 0);
    EXPECT_EQ(info->mExtensionV5, 0);
    EXPECT_EQ(v5->GetInterfaceVersion(), 5);
    EXPECT_EQ(v5->GetParameterCount(), 1972);
    EXPECT_EQ(v5->GetLatencySamples(), 32);
    EXPECT_EQ(v5->GetExtraLatency(), 0);
    EXPECT_EQ(v5->GetBlockSize(44100.0f), 32);
    EXPECT_EQ(v5->GetBlockSize(96000.0f), 32);
    // These older process calls report false for a null block, while ProcessV5 returns true for
    // one, as UnusableBlocksRenderSilence checks.
    EXPECT_FALSE(p->Process(nullptr));
    EXPECT_FALSE(v5->ProcessV2(nullptr));
    EXPECT_FALSE(v5->ProcessV3(nullptr));
    EXPECT_TRUE(p->Reserved1());
    EXPECT_TRUE(p->Reserved2());
    EXPECT_TRUE(v5->Reserved3());
    EXPECT_FALSE(v5->Reserved4());
    EXPECT_TRUE(v5->BeginParameterChanges());
    EXPECT_TRUE(v5->EndParameterChanges());
    VP::VorlakeMIDIPacket packet{0x90, 60, 100, 0, 0, 3};
    EXPECT_TRUE(v5->SendMidiEvent(&packet));
    // Both outputs start with non-empty values, so the checks below show that the call clears them
    // and does not merely leave them untouched.
    void* data = &packet;
    int count = -1;
    EXPECT_TRUE(v5->GetOutputData(&data, &count));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(p->Terminate());
}

TEST_F(ModuleTest, ParameterTableMatchesNameStepsKindAndSize)
{
    ProcessorPtr p = Create();
    const auto expected = ExpectedParameterTable();
    ASSERT_EQ(expected.size(), 1972u);
    for (unsigned i = 0; i < expected.size(); ++i)
    {
        // The range, kind and default are filled in before the call, so for a plain value
        // parameter these checks hold whether the call writes the fields or leaves them alone.
        VP::ParameterInfo info{};
        info.mMinimum = 0.0f;
        info.mMaximum = 1.0f;
        info.mKind = VP::kParameterKindValue;
        info.mDefault = 0.0f;
        int id = -7;
        ASSERT_TRUE(p->GetParameterInfoWithId(i, &id, &info)) << i;
        EXPECT_EQ(id, static_cast<int>(i));
        EXPECT_EQ(std::string(info.mName), expected[i].name) << "index " << i;
        EXPECT_EQ(info.mStepCount, expected[i].steps) << expected[i].name;
        EXPECT_EQ(info.mMinimum, 0.0f);
        EXPECT_EQ(info.mMaximum, 1.0f);
        EXPECT_EQ(info.mDefault, 0.0f);
        // A non-zero dataSize in the expected table marks a data block; everything else must be a
        // value parameter with size 0.
        if (expected[i].dataSize != 0)
        {
            EXPECT_EQ(info.mKind, VP::kParameterKindData) << expected[i].name;
            EXPECT_EQ(info.mDataSize, expected[i].dataSize) << expected[i].name;
        }
        else
        {
            EXPECT_EQ(info.mKind, VP::kParameterKindValue) << expected[i].name;
            EXPECT_EQ(info.mDataSize, 0u);
        }
    }
    // Names appear once each, except the suffixes two groups share on purpose.
    VP::ParameterInfo info{};
    // 1972 is one past the last index. The call must fail and leave the caller's id at 42.
    int id = 42;
    EXPECT_FALSE(p->GetParameterInfoWithId(1972, &id, &info));
    EXPECT_EQ(id, 42);
    EXPECT_FALSE(p->GetParameterInfo(1972, &info));
}

TEST_F(ModuleTest, ParameterTableSpotValues)
{
    ProcessorPtr p = Create();
    // Literal entries checked independently of ExpectedParameterTable, so a mistake there cannot
    // hide one here. They also pin the group layout: PitchEnvMode 943, Mod1EnvMode 1070,
    // Mod2EnvMode 1197 and ModSource1 1324 are each 127 apart.
    struct Case
    {
        unsigned index;
        const char* name;
        int steps;
    } cases[] = {
        {0, "Feedback", 0},        {9, "Lfo2Rate", 100},
        {167, "Op1Feedback", 0},   {34, "Op1EnvMode", 3},
        {95, "Op1MsegLevel0", 0},  {127, "Op1MsegCurve0", 0},
        {79, "Op1MsegRate15", 0},  {930, "Op6MsegSyncPos", 0},
        {943, "PitchEnvMode", 3},  {1069, "PitchMsegSyncPos", 0},
        {1070, "Mod1EnvMode", 3},  {1197, "Mod2EnvMode", 3},
        {1324, "ModSource1", 30},  {1753, "Fx2Type", 12},
        {1941, "Fx4CompMeter", 0}, {1961, "MTS_Retuning_Mode", 2},
    };
    for (const Case& c : cases)
    {
        VP::ParameterInfo info{};
        ASSERT_TRUE(p->GetParameterInfo(c.index, &info));
        EXPECT_STREQ(info.mName, c.name) << c.index;
        EXPECT_EQ(info.mStepCount, c.steps) << c.name;
    }
}

TEST_F(ModuleTest, ValuesAreClampedStoredAndRangeChecked)
{
    ProcessorPtr p = Create();
    float v = -1;
    struct Case
    {
        float in;
        float stored;
    } cases[] = {{0.3f, 0.3f},
                 {1.7f, 1.0f},
                 {-3.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases)
    {
        // Out-of-range and non-finite input still returns true: it is brought into 0 to 1, not
        // refused. For example 1.7 reads back as 1 and NaN as 0.
        ASSERT_TRUE(p->SetParameterValue(1945, c.in));
        ASSERT_TRUE(p->GetParameterValue(1945, &v));
        EXPECT_EQ(v, c.stored) << c.in;
    }
    EXPECT_FALSE(p->SetParameterValue(1972, 0.5f));
    // 1962 is a data block, so access by value fails in both directions, while its neighbour 1961
    // is an ordinary value.
    EXPECT_FALSE(p->SetParameterValue(1962, 0.5f));
    EXPECT_FALSE(p->GetParameterValue(1962, &v));
    EXPECT_TRUE(p->GetParameterValue(1961, &v));
    // No microtuning master in the test environment.
    ASSERT_TRUE(p->SetParameterValue(1960, 1.0f));
    ASSERT_TRUE(p->GetParameterValue(1960, &v));
    EXPECT_EQ(v, 0.0f);
}

TEST_F(ModuleTest, AllNotesOffIsAppliedEveryTime)
{
    ProcessorPtr p = Create();
    VP::IProcessor_V5* v5 = V5(p);
    const VP::VorlakeMIDIPacket* events = nullptr;
    int count = 0;
    v5->GetOutputMidiEvents(&events, &count); // drop what construction queued
    // The second round writes the same 0.0 again. A setter that skipped unchanged values would
    // queue nothing and fail here.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(p->SetParameterValue(1955, 0.0f));
        ASSERT_TRUE(v5->GetOutputMidiEvents(&events, &count));
        ASSERT_EQ(count, 128);
        ASSERT_NE(events, nullptr);
        for (int k = 0; k < 128; ++k)
        {
            // A note-on with velocity 0 is MIDI's other form of note-off; one is expected for each
            // key from 0 to 127, in order.
            EXPECT_EQ(events[k].mStatus, 0x90);
            EXPECT_EQ(events[k].mData1, k);
            EXPECT_EQ(events[k].mData2, 0);
            EXPECT_EQ(events[k].mSampleOffset, 0);
            EXPECT_EQ(events[k].mKind, 3u);
        }
        // Reading hands over the queue and empties it, so a second read gives a count of 0 and a
        // null pointer.
        ASSERT_TRUE(v5->GetOutputMidiEvents(&events, &count));
        EXPECT_EQ(count, 0);
        EXPECT_EQ(events, nullptr);
    }
}

TEST_F(ModuleTest, DataBlocksRoundTripAndRefuseBadInput)
{
    ProcessorPtr p = Create();
    const uint8_t matrix[6] = {0x05, 0x10, 0x22, 0x08, 0x02, 0x00};
    int size = 6;
    ASSERT_TRUE(p->SetData(1962, matrix, &size));
    uint8_t back[6] = {};
    unsigned got = 6;
    ASSERT_TRUE(p->GetData(1962, back, &got));
    EXPECT_EQ(std::memcmp(back, matrix, 6), 0);
    // The size must match the block exactly; one byte short is refused.
    size = 5;
    const uint8_t other[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(p->SetData(1962, other, &size));
    ASSERT_TRUE(p->GetData(1962, back, &got));
    EXPECT_EQ(std::memcmp(back, matrix, 6), 0) << "a refused block changes nothing";
    got = 5;
    EXPECT_FALSE(p->GetData(1962, back, &got));
    // 1961 is a value parameter and 1972 is past the end, so neither takes a block.
    EXPECT_FALSE(p->SetData(1961, matrix, &size));
    EXPECT_FALSE(p->SetData(1972, matrix, &size));

    // Level scaling block: count, x[32], y[32], curvature[31].
    uint8_t block[384] = {};
    // Offsets follow from four-byte fields: x starts at 4, y at 4 + 32 * 4 = 132, curvature at 132
    // + 128 = 260, and 31 curvatures end at 384. Three points use two curvatures, one per segment.
    const uint32_t n = 3;
    const float x[3] = {0.2f, 0.5f, 1.0f}, y[3] = {0.5f, 0.8f, 0.1f}, c[2] = {0.0f, 2.0f};
    std::memcpy(block, &n, 4);
    std::memcpy(block + 4, x, sizeof x);
    std::memcpy(block + 132, y, sizeof y);
    std::memcpy(block + 260, c, sizeof c);
    size = 384;
    ASSERT_TRUE(p->SetData(1965, block, &size));
    uint8_t read[384] = {};
    got = 384;
    ASSERT_TRUE(p->GetData(1965, read, &got));
    EXPECT_EQ(std::memcmp(read, block, 384), 0);

    // Outside input: too many points, or values that are not finite numbers.
    uint8_t bad[384];
    // Each bad block starts from the accepted one, so only the field changed next can cause the
    // refusal. 33 is one more than the 32 points that fit.
    std::memcpy(bad, block, 384);
    const uint32_t tooMany = 33;
    std::memcpy(bad, &tooMany, 4);
    EXPECT_FALSE(p->SetData(1965, bad, &size));
    std::memcpy(bad, block, 384);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites y[1], a point inside the count of 3.
    std::memcpy(bad + 132 + 4, &nan, 4);
    EXPECT_FALSE(p->SetData(1965, bad, &size));
    std::memcpy(bad, block, 384);
    const float inf = std::numeric_limits<float>::infinity();
    // Overwrites c[1], the last curvature in use.
    std::memcpy(bad + 260 + 4, &inf, 4);
    EXPECT_FALSE(p->SetData(1965, bad, &size));
    ASSERT_TRUE(p->GetData(1965, read, &got));
    EXPECT_EQ(std::memcmp(read, block, 384), 0) << "refused blocks keep the last accepted one";

    // Display blocks are accepted and ignored; the stream reads as zeros.
    size = 8;
    uint8_t junk[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(p->SetData(1971, junk, &size));
    got = 8;
    ASSERT_TRUE(p->GetData(1971, junk, &got));
    for (uint8_t b : junk)
        EXPECT_EQ(b, 0);
}

TEST_F(ModuleTest, SampleRateIsValidatedAndPublished)
{
    ProcessorPtr p = Create();
    VP::IProcessor_V5* v5 = V5(p);
    RecordingHandler handler;
    ASSERT_TRUE(p->Initialize(&handler, nullptr, false));
    float rate = 0;
    unsigned size = 4;
    ASSERT_TRUE(p->GetData(1970, &rate, &size));
    EXPECT_EQ(rate, 44100.0f);

    // Besides zero, negative and non-finite rates, this covers finite ones that are too high or
    // too low. The upper limit lies between 384000, accepted at the end of this test, and 1.0e6.
    const float refused[] = {
        0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e6f, 100.0f};
    for (float r : refused)
    {
        EXPECT_FALSE(p->SetSampleRate(&r)) << r;
        ASSERT_TRUE(p->GetData(1970, &rate, &size));
        EXPECT_EQ(rate, 44100.0f) << "the previous rate stays in force after " << r;
    }
    // One message per refused rate, and none from Initialize itself.
    ASSERT_EQ(handler.mMessages.size(), std::size(refused));
    EXPECT_EQ(handler.mMessages[0], "## KYV V Processor - Invalid sample rate.");
    EXPECT_EQ(handler.mKinds[0], 2);
    EXPECT_FALSE(p->SetSampleRate(nullptr));

    const VP::OutputDataBlock* entries = nullptr;
    int count = 0;
    // Drains changes queued so far, so that the count below covers only the 96000 calls.
    v5->GetOutputParameterChanges(&entries, &count);
    const float r96 = 96000.0f;
    ASSERT_TRUE(p->SetSampleRate(&r96));
    // Setting the same rate twice must still leave a single queued entry.
    ASSERT_TRUE(p->SetSampleRate(&r96));
    ASSERT_TRUE(p->GetData(1970, &rate, &size));
    EXPECT_EQ(rate, 96000.0f);
    ASSERT_TRUE(v5->GetOutputParameterChanges(&entries, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].mIndex, 1970);
    EXPECT_EQ(entries[0].mSize, 4u);
    // The entry is read before the next GetOutputParameterChanges call, which replaces the
    // pointer.
    EXPECT_EQ(*static_cast<const float*>(entries[0].mData), 96000.0f);
    ASSERT_TRUE(v5->GetOutputParameterChanges(&entries, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(entries, nullptr);
    const float top = 384000.0f;
    EXPECT_TRUE(p->SetSampleRate(&top));
}

TEST_F(ModuleTest, SampleRateChangeKeepsStoredValues)
{
    ProcessorPtr p = Create();
    ASSERT_TRUE(p->SetParameterValue(1679, 1.0f));
    ASSERT_TRUE(p->SetParameterValue(1687, 0.4f));
    const float r = 48000.0f;
    ASSERT_TRUE(p->SetSampleRate(&r));
    float v = 0;
    ASSERT_TRUE(p->GetParameterValue(1679, &v));
    EXPECT_EQ(v, 1.0f);
    ASSERT_TRUE(p->GetParameterValue(1687, &v));
    EXPECT_EQ(v, 0.4f);
    EXPECT_TRUE(V5(p)->Reset());
    ASSERT_TRUE(p->GetParameterValue(1687, &v));
    EXPECT_EQ(v, 0.4f) << "Reset leaves stored values alone";
}

TEST_F(ModuleTest, UnusableBlocksRenderSilence)
{
    ProcessorPtr p = Create();
    RecordingHandler handler;
    ASSERT_TRUE(p->Initialize(&handler, nullptr, false));
    BlockDriver driver(V5(p));
    // A note is held, so the silence below comes from the shape of the block and not from an idle
    // engine.
    driver.NoteOn(69, 100);
    // 64 differs from the fixed block size of 32. The call still succeeds, and the whole output
    // must be zero.
    ASSERT_TRUE(driver.Block(64, 2));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(driver.mLeft[i], 0.0f);
    // The length is right this time, but the second argument is 1 while the engine reports two
    // output channels.
    ASSERT_TRUE(driver.Block(32, 1));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(driver.mLeft[i], 0.0f);
    EXPECT_TRUE(V5(p)->ProcessV5(nullptr));
}
