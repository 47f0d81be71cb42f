// SPDX-License-Identifier: GPL-3.0-or-later
// Master tuning, per-note offsets and a microtuning master loaded at run time.
#include "EngineModule.h"
#include "VoiceFixture.h"

#include "platform/mts/MtsClient.h"

#include <dlfcn.h>

#include <limits>

using namespace kyvtest;
using Oskelund::KyvSynth::EqualTemperedFrequency;
using Oskelund::KyvSynth::OffsetFromFrequency;

// Offsets count 4096 to the octave, so a semitone is 341.33 and comes out as 341 in either
// direction, while twelve semitones give exactly 4096.
TEST(Tuning, OffsetsFromMasterFrequencies)
{
    for (int c : {0, 33, 69, 127})
        EXPECT_EQ(OffsetFromFrequency(EqualTemperedFrequency(c), c), 0) << c;
    EXPECT_EQ(OffsetFromFrequency(EqualTemperedFrequency(70), 69), 341);
    EXPECT_EQ(OffsetFromFrequency(EqualTemperedFrequency(68), 69), -341);
    EXPECT_EQ(OffsetFromFrequency(EqualTemperedFrequency(81), 69), 4096);
    // Not a usable frequency: no offset.
    for (double f : {0.0, -440.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(OffsetFromFrequency(f, 69), 0) << f;
    // Absurd retunings are clamped to four octaves.
    EXPECT_EQ(OffsetFromFrequency(1.0e30, 69), Oskelund::KyvSynth::kMaxTuningOffset);
    // Both extremes are finite and positive, so they get past the unusable cases above and reach
    // the clamp. 1e30 lies about 91 octaves above key 69.
    EXPECT_EQ(OffsetFromFrequency(1.0e-30, 69), -Oskelund::KyvSynth::kMaxTuningOffset);
}

TEST(Tuning, MissingClientLibraryMeansNoMaster)
{
    for (const char* path : {"", "relative/libMTS.so", "/nonexistent/MTS-ESP/libMTS.so"})
    {
        mts::Client client(path);
        EXPECT_FALSE(client.IsLoaded()) << path;
        EXPECT_FALSE(client.HasMaster());
        EXPECT_FALSE(client.ShouldFilterNote(60, -1));
        // A client without a library answers like one without a master. The 0.0 is a frequency
        // that OffsetFromFrequency turns into offset 0, so such an answer can't detune a note.
        EXPECT_EQ(client.MasterFrequency(60), 0.0);
        client.RegisterClient();
    }
    // A processor can also be given no client at all; the parameter stays readable and reports 0.
    kyvProcessor p(nullptr);
    float v = 1;
    ASSERT_TRUE(p.GetParameterValue(P::kMtsHasMaster, &v));
    EXPECT_EQ(v, 0.0f);
}

// Controls a fake master library from the test side while mClient is opened on the same path.
// Repeated dlopen calls on one library share a single instance, so what the mSet pointers change
// is what a processor built on mClient sees.
class FakeMaster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHandle = dlopen(KYV_FAKE_MTS_MASTER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << dlerror();
        mSetMaster = reinterpret_cast<void (*)(bool)>(dlsym(mHandle, "FakeMts_SetMaster"));
        mSetFrequency = reinterpret_cast<void (*)(int, double)>(dlsym(mHandle, "FakeMts_SetFrequency"));
        mSetFilter = reinterpret_cast<void (*)(int, bool)>(dlsym(mHandle, "FakeMts_SetFilter"));
        mClients = reinterpret_cast<int (*)()>(dlsym(mHandle, "FakeMts_Clients"));
        // State in the library lasts as long as it stays loaded, so the reset comes before the
        // client is made.
        reinterpret_cast<void (*)()>(dlsym(mHandle, "FakeMts_Reset"))();
        mClient = std::make_unique<mts::Client>(KYV_FAKE_MTS_MASTER);
        ASSERT_TRUE(mClient->IsLoaded());
    }
    void TearDown() override
    {
        // The client goes first, while the library is still held here. TearDown also runs after a
        // failed SetUp, so mHandle may be null. Closing the handle matters to the module test
        // below, which needs the library to be out of memory.
        mClient.reset();
        if (mHandle != nullptr)
            dlclose(mHandle);
    }

    // The processor gets a raw pointer to mClient, so it must be destroyed before TearDown; a
    // local in the test body is. The patch is copied from a processor that was not handed this
    // client. The algorithm goes through SetData and is not part of the copied values, so it is
    // set again.
    std::unique_ptr<kyvProcessor> MakeTuned()
    {
        auto p = std::make_unique<kyvProcessor>(mClient.get());
        p->Initialize(nullptr, nullptr, false);
        // Same plain patch as the other voice tests.
        auto plain = MakeSineProcessor();
        for (unsigned i = 0; i < P::kValueCount; ++i)
            p->SetParameterValue(i, plain->StoredValue(i));
        const uint8_t masks[7] = {1, 0, 0, 0, 0, 0, 0};
        SetAlgorithm(*p, masks);
        return p;
    }

    void* mHandle = nullptr;
    void (*mSetMaster)(bool) = nullptr;
    void (*mSetFrequency)(int, double) = nullptr;
    void (*mSetFilter)(int, bool) = nullptr;
    int (*mClients)() = nullptr;
    std::unique_ptr<mts::Client> mClient;
};

TEST_F(FakeMaster, VoiceEnginesRegisterAndDeregister)
{
    // The count is compared with one taken beforehand, so it does not matter whether mClient
    // itself adds to it.
    const int before = mClients();
    {
        auto p = std::make_unique<kyvProcessor>(mClient.get());
        EXPECT_EQ(mClients(), before + 1);
    }
    EXPECT_EQ(mClients(), before);
}

TEST_F(FakeMaster, ReportsTheMasterThroughItsParameter)
{
    auto p = MakeTuned();
    // Starting at -1 keeps a call that leaves the value untouched from passing as 0.
    float v = -1;
    ASSERT_TRUE(p->GetParameterValue(P::kMtsHasMaster, &v));
    EXPECT_EQ(v, 0.0f);
    mSetMaster(true);
    ASSERT_TRUE(p->GetParameterValue(P::kMtsHasMaster, &v));
    EXPECT_EQ(v, 1.0f);
}

TEST_F(FakeMaster, RetunesSingleNotes)
{
    auto p = MakeTuned();
    mSetMaster(true);
    // Key position 69 (note 69 without transposition) a semitone sharp.
    mSetFrequency(69, EqualTemperedFrequency(70));
    EXPECT_EQ(p->Voices().TuningSource().Offset(69), 341);
    EXPECT_EQ(p->Voices().TuningSource().Offset(68), 0);
    ASSERT_EQ(p->Voices().NoteOn(69, 100), 0);
    const auto out = RenderInternal(*p, 49095);
    EXPECT_NEAR(MeasureFrequency(out, kInternalRate), 466.16, 0.6);
    // Without the master the offsets are gone.
    mSetMaster(false);
    EXPECT_EQ(p->Voices().TuningSource().Offset(69), 0);
}

TEST_F(FakeMaster, FiltersNotesOnlyWhileAMasterIsPresent)
{
    auto p = MakeTuned();
    mSetFilter(60, true);
    EXPECT_EQ(p->Voices().NoteOn(60, 100), 0) << "no master: nothing filtered";
    p->Voices().NoteOff(60);
    mSetMaster(true);
    // The same key with the same filter is refused once the master appears. Key 61 still plays,
    // which shows that the refusal is per note.
    EXPECT_EQ(p->Voices().NoteOn(60, 100), -1);
    EXPECT_GE(p->Voices().NoteOn(61, 100), 0);
    // A broken master frequency leaves the note at equal temperament.
    mSetFrequency(62, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(p->Voices().TuningSource().Offset(62), 0);
    mSetFrequency(63, -5.0);
    EXPECT_EQ(p->Voices().TuningSource().Offset(63), 0);
}

// The built module binds the client library as soon as it is loaded (before
// any processor exists, without registering), and frees it when unloaded.
TEST(TuningModule, ClientLibraryLivesAsLongAsTheEngineModule)
{
    // RTLD_NOLOAD yields a handle only when the library is already in memory, but that handle
    // counts as a reference. It is closed at once, or the probe would itself keep the library
    // loaded.
    auto loaded = [] {
        void* h = dlopen(KYV_FAKE_MTS_MASTER, RTLD_NOW | RTLD_NOLOAD);
        if (h != nullptr)
            dlclose(h);
        return h != nullptr;
    };
    ASSERT_FALSE(loaded()) << "the client library is already loaded in this process";
    // The variable has to be set before the module is loaded, because the module binds the library
    // at that moment.
    ASSERT_EQ(setenv(mts::kLibraryPathVariable, KYV_FAKE_MTS_MASTER, 1), 0);
    {
        EngineModule module;
        ASSERT_NE(module.Entry(), nullptr);
        EXPECT_TRUE(loaded());
        // This handle serves to read the client counter. It holds a reference of its own and must
        // be closed before the last check, or loaded() would stay true.
        void* fake = dlopen(KYV_FAKE_MTS_MASTER, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(fake, nullptr);
        auto clients = reinterpret_cast<int (*)()>(dlsym(fake, "FakeMts_Clients"));
        EXPECT_EQ(clients(), 0);
        VP::IProcessorFactory* factory = module.Entry()();
        {
            ProcessorPtr p(factory->CreateProcessor());
            EXPECT_EQ(clients(), 1);
        }
        EXPECT_EQ(clients(), 0);
        // The factory came from the module, so it is deleted while the module is still loaded.
        delete factory;
        dlclose(fake);
    }
    unsetenv(mts::kLibraryPathVariable);
    EXPECT_FALSE(loaded());
}
