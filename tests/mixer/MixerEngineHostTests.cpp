// The slot mixer over the engine host itself: its slot locks, the user
// interface's pauses, the sample rate reaching every engine, and lookups of
// slots the host does not have.
#include "../pluginsmanager/PlugInsManagerTestSupport.h"
#include "MixerTestSupport.h"

#include "Params/ProcessorDescriptors.h"

#include <gtest/gtest.h>

namespace
{
using namespace pluginsmanagertest;
using mixertest::HostBlock;

// The mixer reaches the real engine host through the PlugInsManagerSlots adapter. It gets no
// ProcessDataManager (nullptr), so these tests cover locks, pauses and lookups, not MIDI or
// parameters.
class MixerOverEngineHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The descriptor list is a singleton that outlives a test; entries left by an earlier one
        // would add to the three below and upset the slot count.
        WL::ProcessorDescriptors::DestroyInstance();
        auto* descriptors = WL::ProcessorDescriptors::GetInstance();
        descriptors->Add(".\\main.dll", "Main", true);
        descriptors->Add(".\\a.dll", "A", false);
        descriptors->Add(".\\b.dll", "B", false);
        mManager = std::make_unique<WL::PlugInsManager>();
        ASSERT_TRUE(mManager->Init(&mController, nullptr));
        ASSERT_EQ(mManager->GetSlotCount(), 3u);
        for (std::int32_t id = 0; id < 3; ++id)
        {
            // The factory for a processor id is registered before an instance of that id is put in
            // its slot.
            mManager->AddPlugInFactory(id, MakeFactories(mJournal, {"Gain"}));
            ASSERT_TRUE(
                mManager->PutProcessorInstanceInSlot(mManager->GetCurrentSlot(static_cast<std::uint32_t>(id)), id, 0));
        }
        mSlots = std::make_unique<WL::PlugInsManagerSlots>(*mManager);
        mMixer = std::make_unique<WL::PlugInsMixer>(*mSlots, nullptr);
        mMixer->SetSlotWaitLimitMicroseconds(mixertest::kPatientWaitUs);
    }
    void TearDown() override
    {
        // Reverse order of construction: the mixer refers to the slots, and the slots refer to the
        // manager.
        mMixer.reset();
        mSlots.reset();
        mManager.reset();
        WL::ProcessorDescriptors::DestroyInstance();
    }
    bool Process()
    {
        // Each call has a fresh block, but mTransition lives on in the fixture, so a test can read
        // mReady afterwards.
        HostBlock host(128);
        return mMixer->Process(host.mData, mTransition);
    }
    bool AllLocksFree()
    {
        for (std::uint32_t slot = 0; slot < 3; ++slot)
        {
            // Each lock is given back at once, so the check leaves none behind, even when it stops
            // early at a held slot.
            if (!mManager->TryLockSlot(slot))
                return false;
            mManager->UnlockSlot(slot);
        }
        return true;
    }

    LogLines mLog;
    FixtureJournal mJournal;
    DefaultsController mController{25};
    std::unique_ptr<WL::PlugInsManager> mManager;
    std::unique_ptr<WL::PlugInsManagerSlots> mSlots;
    std::unique_ptr<WL::PlugInsMixer> mMixer;
    WL::PresetTransitionState mTransition;
};

TEST_F(MixerOverEngineHost, SlotsRenderAndAreFreeBetweenBlocks)
{
    mMixer->SetSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(mManager->GetSampleRate(), 48000.0f);
    mMixer->StartThreads(true);
    EXPECT_TRUE(mMixer->IsSlotThreadRunning());
    for (int block = 0; block < 4; ++block)
    {
        ASSERT_TRUE(Process());
        EXPECT_TRUE(AllLocksFree()) << "the user interface can pause any slot between two blocks";
    }
    EXPECT_EQ(mTransition.mReady, (std::array<std::uint8_t, 3>{1, 1, 1}));
    mMixer->StartThreads(false);
    EXPECT_FALSE(mMixer->IsSlotThreadRunning());
}

TEST_F(MixerOverEngineHost, PausedSlotsAreSkippedUntilResumed)
{
    mMixer->StartThreads(true);
    mManager->SetSlotPaused(true, 2);
    ASSERT_TRUE(Process());
    EXPECT_EQ(mTransition.mReady[2], 0);
    mManager->SetSlotPaused(false, 2);
    ASSERT_TRUE(Process());
    EXPECT_EQ(mTransition.mReady[2], 1);

    mManager->SetSlotPaused(true, 0);
    // The other slots mix into slot 0, so without it the block has no output to carry them; a
    // paused slot 2 merely drops out and the block still succeeds.
    EXPECT_FALSE(Process()) << "no engine for slot 0: the block is silenced";
    mManager->SetSlotPaused(false, 0);
    EXPECT_TRUE(Process());
    EXPECT_TRUE(AllLocksFree());
}

TEST_F(MixerOverEngineHost, SlotsBeyondTheHostAreLoggedAndAbsent)
{
    EXPECT_EQ(mSlots->GetCurrentHandler(3), nullptr);
    EXPECT_EQ(mSlots->GetTransitionHandler(7), nullptr);
    // One line for slot 3 and one for slot 7. The log tells a slot that does not exist from a
    // valid slot without a previous engine, since both lookups return null.
    EXPECT_EQ(mLog.Count("invalid processor slot id"), 2u);
    EXPECT_NE(mSlots->GetCurrentHandler(1), nullptr);
    EXPECT_EQ(mSlots->GetTransitionHandler(1), nullptr) << "no transition runs";
}

} // namespace
