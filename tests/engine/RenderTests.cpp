// SPDX-License-Identifier: GPL-3.0-or-later
// Notes rendered through the loaded module in 32-sample blocks, as the plug-in
// drives it.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kyvtest;

namespace
{

// Plays notes through a processor created by the loaded module's factory and checks the samples
// for pitch, level, onset and silence, along with the display values it publishes. SetUp builds
// one processor, and SinePatch gives it a sample rate and a pure tone, so tests call it before
// rendering. BlockDriver then sends notes and renders blocks through mV5, collecting the left
// channel in mOutLeft, which grows from call to call. ModuleMicrotuning stands apart from the
// fixture because the environment must be set before its module and processor are created.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFactory = mModule.Entry()();
        mProcessor.reset(mFactory->CreateProcessor());
        mV5 = dynamic_cast<VP::IProcessor_V5*>(mProcessor.get());
        // mV5 is a second view of the object mProcessor owns, so it must not be deleted or used
        // after the reset in TearDown. A fatal failure here keeps the test body from running.
        ASSERT_NE(mV5, nullptr);
        ASSERT_TRUE(mProcessor->Initialize(&mHandler, nullptr, false));
    }
    void TearDown() override
    {
        // Both objects go while mModule is still alive; as the first member declared, it is also
        // the last one destroyed.
        mProcessor.reset();
        delete mFactory;
    }

    // A failed ASSERT leaves only this helper: the test is marked failed, but the caller carries
    // on with its next line.
    void SetValue(unsigned i, float v) { ASSERT_TRUE(mProcessor->SetParameterValue(i, v)) << P::Name(i); }

    // Operator 1 a sine carrier at ratio 1, unity master volume, no detune.
    void SinePatch(float inRate)
    {
        ASSERT_TRUE(mProcessor->SetSampleRate(&inRate));
        SetValue(P::kTuning, 0.5f);
        SetValue(P::kKeyTranspose, 0.5f);
        SetValue(P::kNumPoly, 1.0f);
        SetValue(P::kDacMode, 1.0f);
        SetValue(P::kModLevel, 0.5f);
        SetValue(P::kMasterVol, 0.4376f);
        // This is 0.1, the middle of the third of 25 equal slices of the 0 to 1 range, well clear
        // of either edge. The coarse frequency below uses the same form with 66 slices.
        SetValue(P::kPitchBendRange, 2.5f / 25);
        SetValue(P::kPitchBend, 0.5f);
        for (int op = 0; op < 6; ++op)
        {
            for (int k = 0; k < 4; ++k)
            {
                SetValue(P::OpEnvIndex(op, P::kEnvKyvRate1 + k), 1.0f);
                // The first three levels are full, so a held note keeps its strength; the fourth
                // is zero, so it dies away after the key is released, which the tail check relies
                // on.
                SetValue(P::OpEnvIndex(op, P::kEnvKyvLevel1 + k), k < 3 ? 1.0f : 0.0f);
            }
            SetValue(P::OpEnvIndex(op, P::kEnvRateMul), 0.5f);
        }
        // Despite the name, 1 does not silence the operator: the tests hear their tone with this
        // setting.
        SetValue(P::OpIndex(0, P::kOpMute), 1.0f);
        SetValue(P::OpIndex(0, P::kOpOutputLevel), 1.0f);
        SetValue(P::OpIndex(0, P::kOpFreqCoarse), 2.5f / 66);
        SetValue(P::OpIndex(0, P::kOpDetune), 0.5f);
        SetValue(P::OpIndex(0, P::kOpCarrierPan), 0.5f);
        const uint8_t matrix[6] = {1, 0, 0, 0, 0, 0};
        int size = 6;
        ASSERT_TRUE(mProcessor->SetData(P::kAlgMatrix, matrix, &size));
    }

    EngineModule mModule;
    VP::IProcessorFactory* mFactory = nullptr;
    ProcessorPtr mProcessor;
    VP::IProcessor_V5* mV5 = nullptr;
    RecordingHandler mHandler;
};

} // namespace

TEST_F(RenderTest, SineCarrierGivesTheFundamentalAtHostRates)
{
    // One processor serves all three rates, so each pass has to end silent or its remains would
    // disturb the next measurement.
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SinePatch(rate);
        BlockDriver driver(mV5);
        driver.NoteOn(69, 100);
        // About one second of sound: at 44100 this gives 1378 blocks, or 44096 samples.
        const int blocks = static_cast<int>(rate) / 32;
        driver.Blocks(blocks);
        const double hz = MeasureFrequency(driver.mOutLeft, rate, 4000);
        // The tolerance is 0.1 percent, less than two cents.
        EXPECT_NEAR(hz, 440.0, 0.44) << rate;
        float peak = 0;
        for (float s : driver.mOutLeft)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f);
        EXPECT_LT(peak, 1.0f);
        driver.NoteOff(69);
        driver.Blocks(blocks);
        float tail = 0;
        for (size_t i = driver.mOutLeft.size() - 2000; i < driver.mOutLeft.size(); ++i)
            tail = std::max(tail, std::fabs(driver.mOutLeft[i]));
        EXPECT_LT(tail, 1e-5f) << "the release ends the note";
    }
}

TEST_F(RenderTest, OnlyMidiShortMessagesAreRead)
{
    SinePatch(44100.0f);
    BlockDriver driver(mV5);
    driver.Add(0x90, 69, 100, 0, 7); // another kind
    driver.Blocks(100);
    float peak = 0;
    for (float s : driver.mOutLeft)
        peak = std::max(peak, std::fabs(s));
    // Exact zero can be demanded because SinePatch sets kDacMode to 1; with 0 there would be faint
    // hum and noise.
    EXPECT_EQ(peak, 0.0f);
    driver.Add(0x90, 69, 100, 0);
    driver.Blocks(100);
    // Sample 3200 is where the second run of 100 blocks begins.
    for (size_t i = 3200; i < driver.mOutLeft.size(); ++i)
        peak = std::max(peak, std::fabs(driver.mOutLeft[i]));
    EXPECT_GT(peak, 0.05f);
}

TEST_F(RenderTest, LateNoteOnSoundsLate)
{
    SinePatch(44100.0f);
    // After the first block, whose extra frames fill the converter's history.
    BlockDriver early(mV5);
    early.Blocks(3);
    early.NoteOn(69, 100, 0);
    early.Blocks(4);
    auto second = ProcessorPtr(mFactory->CreateProcessor());
    auto* other = dynamic_cast<VP::IProcessor_V5*>(second.get());
    ASSERT_TRUE(second->Initialize(&mHandler, nullptr, false));
    // SinePatch configured only mProcessor, so its values are copied across; the matrix is not
    // among them and goes through SetData.
    for (unsigned i = 0; i < P::kValueCount; ++i)
    {
        float v;
        mProcessor->GetParameterValue(i, &v);
        second->SetParameterValue(i, v);
    }
    const uint8_t matrix[6] = {1, 0, 0, 0, 0, 0};
    int size = 6;
    second->SetData(P::kAlgMatrix, matrix, &size);
    BlockDriver late(other);
    late.Blocks(3);
    late.NoteOn(69, 100, 31);
    late.Blocks(4);
    auto firstSound = [](const std::vector<float>& x) {
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > 1e-4f)
                return static_cast<int>(i);
        return -1;
    };
    const int a = firstSound(early.mOutLeft);
    const int b = firstSound(late.mOutLeft);
    // A silent run yields -1, which must be caught before the subtraction treats it as a position.
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Offsets 0 and 31 are the first and last frames of a block, and both runs render three blocks
    // beforehand, so the onsets should differ by 31 samples. An ignored offset would give a
    // difference near 0.
    EXPECT_NEAR(b - a, 31, 2);
}

TEST_F(RenderTest, DisplayValuesArePublishedSixtyTimesASecond)
{
    SinePatch(48000.0f);
    BlockDriver driver(mV5);
    const VP::OutputDataBlock* entries = nullptr;
    int count = 0;
    // Whatever is reported before the note is discarded, so the loop counts only later changes.
    mV5->GetOutputParameterChanges(&entries, &count);
    driver.NoteOn(69, 100);
    int publications = 0;
    float shown = 0;
    // 100 blocks are 3200 samples, or four display periods of 800 samples at 48000, yet the steady
    // pitch may be reported only once.
    for (int block = 0; block < 100; ++block)
    {
        driver.Block();
        ASSERT_TRUE(mV5->GetOutputParameterChanges(&entries, &count));
        for (int k = 0; k < count; ++k)
        {
            if (entries[k].mIndex == 1969)
            {
                ++publications;
                shown = static_cast<const float*>(entries[k].mData)[0];
            }
        }
    }
    EXPECT_EQ(publications, 1) << "frequencies are published when they change";
    EXPECT_NEAR(shown, 440.0f, 0.5f);
    // The envelope display of operator 1 follows the sounding voice.
    float state = -1;
    ASSERT_TRUE(mProcessor->GetParameterValue(P::OpEnvIndex(0, P::kEnvKyvState), &state));
    EXPECT_FLOAT_EQ(state, 0.8f) << "sustain stage";
}

TEST_F(RenderTest, OutputStageNoiseAndHumWithoutDacMode)
{
    SinePatch(44100.0f);
    SetValue(P::kDacMode, 0.0f);
    BlockDriver driver(mV5);
    driver.Blocks(200);
    float peak = 0;
    for (float s : driver.mOutLeft)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.0f) << "faint hum and noise";
    EXPECT_LT(peak, 0.001f);
    SetValue(P::kDacMode, 1.0f);
    BlockDriver quiet(mV5);
    // 64000 samples, about 1.5 seconds, let the earlier hum die out completely; only the last 1000
    // are checked.
    quiet.Blocks(2000);
    float tail = 0;
    for (size_t i = quiet.mOutLeft.size() - 1000; i < quiet.mOutLeft.size(); ++i)
        tail = std::max(tail, std::fabs(quiet.mOutLeft[i]));
    EXPECT_EQ(tail, 0.0f);
}

// The module binds the microtuning client library named by the environment the
// first time a processor needs it, as a host process would find it installed.
TEST(ModuleMicrotuning, MasterRetunesNotesOfTheLoadedModule)
{
    // Opening the same library again in one process yields the same instance, so these functions
    // control the very state the module sees.
    void* fake = dlopen(KYV_FAKE_MTS_MASTER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr);
    reinterpret_cast<void (*)()>(dlsym(fake, "FakeMts_Reset"))();
    auto setMaster = reinterpret_cast<void (*)(bool)>(dlsym(fake, "FakeMts_SetMaster"));
    auto setFrequency = reinterpret_cast<void (*)(int, double)>(dlsym(fake, "FakeMts_SetFrequency"));
    auto clients = reinterpret_cast<int (*)()>(dlsym(fake, "FakeMts_Clients"));
    // The plain sine patch, made before the library is configured.
    auto plain = MakeSineProcessor();
    setenv("KYV_MTS_ESP_LIBRARY", KYV_FAKE_MTS_MASTER, 1);
    {
        EngineModule module;
        VP::IProcessorFactory* factory = module.Entry()();
        ProcessorPtr p(factory->CreateProcessor());
        delete factory;
        // No client means the module's binding was settled earlier. GTEST_SKIP returns at once, so
        // the cleanup is repeated before it.
        if (clients() == 0)
        {
            unsetenv("KYV_MTS_ESP_LIBRARY");
            dlclose(fake);
            GTEST_SKIP() << "the module was loaded earlier in this process with another configuration";
        }
        float has = -1;
        ASSERT_TRUE(p->GetParameterValue(P::kMtsHasMaster, &has));
        EXPECT_EQ(has, 0.0f);
        setMaster(true);
        // The flag is read again with no rendering in between, so it must follow the master
        // directly.
        ASSERT_TRUE(p->GetParameterValue(P::kMtsHasMaster, &has));
        EXPECT_EQ(has, 1.0f);
        // Key 69 alone moves up a semitone, from 440 to about 466.2 Hz.
        setFrequency(69, 440.0 * std::exp2(1.0 / 12));
        auto* v5 = dynamic_cast<VP::IProcessor_V5*>(p.get());
        RecordingHandler handler;
        ASSERT_TRUE(p->Initialize(&handler, nullptr, false));
        const float rate = 48000.0f;
        ASSERT_TRUE(p->SetSampleRate(&rate));
        for (unsigned i = 0; i < P::kValueCount; ++i)
            p->SetParameterValue(i, plain->StoredValue(i));
        // Replaces the volume just copied from plain with the one SinePatch uses.
        p->SetParameterValue(P::kMasterVol, 0.4376f);
        const uint8_t matrix[6] = {1, 0, 0, 0, 0, 0};
        int size = 6;
        ASSERT_TRUE(p->SetData(P::kAlgMatrix, matrix, &size));
        BlockDriver driver(v5);
        driver.NoteOn(69, 100);
        driver.NoteOn(64, 100); // neighbouring notes keep equal temperament
        driver.Blocks(100);
        driver.NoteOff(64);
        driver.Blocks(400);
        // Note 64 has had 400 blocks, about 0.27 seconds, to fade; clearing the buffer leaves only
        // the retuned note to measure.
        driver.mOutLeft.clear();
        driver.Blocks(1500);
        EXPECT_NEAR(MeasureFrequency(driver.mOutLeft, rate, 2000), 440.0 * std::exp2(1.0 / 12), 0.6);
        // Destroyed ahead of its scope so that the client count can be read while the library is
        // still open.
        p.reset();
        EXPECT_EQ(clients(), 0) << "the voice engine deregisters";
    }
    unsetenv("KYV_MTS_ESP_LIBRARY");
    dlclose(fake);
}
