// The engine manager's instance cache: reuse, capacity, eviction and deletion
// of released instances on the "PluginGC" thread.
#include "PlugInsManagerTestSupport.h"

#include "Params/ProcessorDescriptors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace pluginsmanagertest;

class Cache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WL::ProcessorDescriptors::DestroyInstance();
        auto* descriptors = WL::ProcessorDescriptors::GetInstance();
        descriptors->Add(".\\main.dll", "Main", true);
        descriptors->Add(".\\fx.dll", "Fx", false);
        mManager = std::make_unique<WL::PlugInsManager>();
        ASSERT_TRUE(mManager->Init(&mController, nullptr));
        mManager->AddPlugInFactory(0, MakeFactories(mJournal, {"A"}));
        mManager->AddPlugInFactory(1, MakeFactories(mJournal, {"B"}));
    }
    void TearDown() override
    {
        mManager.reset();
        WL::ProcessorDescriptors::DestroyInstance();
    }
    // Waits until inCount engines were destroyed (the clean-up thread is asynchronous).
    std::vector<std::string> WaitForDestroyed(std::size_t inCount)
    {
        for (int i = 0; i < 2000 && mJournal.DestroyedOn().size() < inCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return mJournal.DestroyedOn();
    }

    // The logger outlives the manager, whose clean-up thread logs.
    LogLines mLog;
    FixtureJournal mJournal;
    DefaultsController mController{25};
    std::unique_ptr<WL::PlugInsManager> mManager;
};

TEST_F(Cache, SlotCountFollowsTheProcessorCount)
{
    EXPECT_EQ(mManager->GetSlotCount(), 3u);
    WL::ProcessorDescriptors::DestroyInstance();
    WL::ProcessorDescriptors::GetInstance()->Add(".\\main.dll", "Main", true);
    WL::PlugInsManager single;
    ASSERT_TRUE(single.Init(&mController, nullptr));
    EXPECT_EQ(single.GetSlotCount(), 1u);
}

TEST_F(Cache, ReleasedInstanceIsReusedAndSameProcessorKeepsItsInstance)
{
    mManager->SetCapacity(4);
    WL::SlotEntry& spare = mManager->GetSpareSlot(0);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, 1, 0));
    WL::PlugInHandler* created = spare.mHandler.get();
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, 1, 0));
    EXPECT_EQ(spare.mHandler.get(), created);

    mManager->ReleaseSlot(0);
    EXPECT_FALSE(spare.HasHandler());
    EXPECT_EQ(mManager->GetCache().CachedCount(), 1u);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, 1, 0));
    EXPECT_EQ(spare.mHandler.get(), created);
    EXPECT_EQ(mJournal.Created(), 1);
    EXPECT_EQ(mManager->GetCache().CachedCount(), 0u);

    // Processor -1 empties the slot; its instance goes back to the cache.
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, -1, 0));
    EXPECT_EQ(spare.mProcessorId, -1);
    EXPECT_EQ(mManager->GetCache().CachedCount(), 1u);
}

TEST_F(Cache, NeverHoldsMoreThanItsCapacityAndDestroysOnTheCleanUpThread)
{
    const std::uint32_t capacity = 2;
    mManager->SetCapacity(capacity);
    for (int round = 0; round < 3; ++round)
    {
        for (std::uint32_t slot = 0; slot < 3; ++slot)
            ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(slot), 1, 0));
        for (std::uint32_t slot = 0; slot < 3; ++slot)
        {
            mManager->ReleaseSlot(slot);
            EXPECT_LE(mManager->GetCache().CachedCount(), capacity);
            EXPECT_LE(mManager->CountAllInstances(), 3u);
        }
    }
    const auto cached = mManager->GetCache().CachedCount();
    EXPECT_LE(cached, capacity);
    const auto destroyed = static_cast<std::size_t>(mJournal.Created()) - cached;
    EXPECT_GT(destroyed, 0u);
    for (const std::string& thread : WaitForDestroyed(destroyed))
        EXPECT_EQ(thread, "PluginGC");
}

TEST_F(Cache, MainProcessorIsAlwaysKeptAndOthersOnlyUpToTheirMaxCount)
{
    WL::SlotEntry& spare = mManager->GetSpareSlot(1);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, 0, 25));
    mManager->ReleaseSlot(1);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(0), 1u); // capacity 0

    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(spare, 1, 0));
    mManager->ReleaseSlot(1);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 0u);

    mManager->SetCapacity(8);
    mManager->SetInstanceLimits(1, {0, 1});
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(1), 1, 0));
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(2), 1, 0));
    mManager->ReleaseSlot(1);
    mManager->ReleaseSlot(2);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 1u);
}

// The main processor's instance is always kept, but a full cache still makes
// room for it: released after transitions, it must not push the cache above
// the capacity the configuration allows.
TEST_F(Cache, AMainInstanceReleasedIntoAFullCacheEvictsTheOldest)
{
    // Two cached instances the limits keep, then a main engine made beside them.
    mManager->SetCapacity(2);
    mManager->SetInstanceLimits(1, {2, 4});
    mManager->InitEngineCache();
    ASSERT_EQ(mManager->GetCache().CachedCountOf(1), 2u);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(2), 0, 25));
    ASSERT_EQ(mManager->GetCache().CachedCountOf(1), 2u);
    // The limits are eased; the main engine is then released into the full cache.
    mManager->SetInstanceLimits(1, {0, 4});
    mManager->InitEngineCache();
    mManager->ReleaseSlot(2);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(0), 1u);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 1u);
    EXPECT_LE(mManager->CountAllInstances(), 2u);
    for (const std::string& thread : WaitForDestroyed(1))
        EXPECT_EQ(thread, "PluginGC");
    // The evicted instance left the index too: the next two requests get the
    // one cached instance, then a new one.
    ASSERT_EQ(mJournal.Created(), 3);
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(0), 1, 0));
    ASSERT_TRUE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(1), 1, 0));
    EXPECT_EQ(mJournal.Created(), 4);
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 0u);
}

TEST_F(Cache, InitEngineCacheCreatesUpToMinCountWithinCapacity)
{
    mManager->SetCapacity(3);
    mManager->SetInstanceLimits(1, {5, 6});
    mManager->InitEngineCache();
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 3u);
    EXPECT_EQ(mJournal.Created(), 3);
    // Lowering the limits evicts what exceeds them.
    mManager->SetInstanceLimits(1, {1, 1});
    mManager->InitEngineCache();
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 1u);
    for (const std::string& thread : WaitForDestroyed(2))
        EXPECT_EQ(thread, "PluginGC");
}

// An engine that refuses to initialise is no ready engine: the cache keeps
// none of them, so a slot asking for the processor gets the failure.
TEST_F(Cache, EnginesThatFailToInitialiseAreNotCached)
{
    kyvtest::FixtureConfig refusing = FirstGeneration({"B"});
    refusing.mInitializeResult = false;
    WL::ProcessorFactoryPair pair;
    pair.mProcessorFactory.reset(new kyvtest::FixtureFactory("Main", refusing, &mJournal));
    mManager->AddPlugInFactory(1, std::move(pair));
    mManager->SetCapacity(4);
    mManager->SetInstanceLimits(1, {2, 4});
    mManager->InitEngineCache();
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 0u);
    EXPECT_EQ(mLog.Count("Failed to create processor for Fx"), 2u) << mLog.All();
    for (const std::string& thread : WaitForDestroyed(2))
        EXPECT_EQ(thread, "PluginGC");
    EXPECT_FALSE(mManager->PutProcessorInstanceInSlot(mManager->GetSpareSlot(1), 1, 0));
}

TEST_F(Cache, EnginesWithAPreProcessorShareOneCreatedInParallel)
{
    mManager->AddPlugInFactory(1, MakeFactories(mJournal, {"B"}, {"PresetLoading", "Drive"}));
    mManager->SetCapacity(6);
    mManager->SetInstanceLimits(1, {5, 6});
    mManager->InitEngineCache();
    EXPECT_EQ(mManager->GetCache().CachedCountOf(1), 5u);
    ASSERT_NE(mManager->GetPreProcessorHandler(), nullptr);
    EXPECT_EQ(mJournal.Created(), 6); // five processors and one shared pre-processor
    EXPECT_EQ(mManager->GetPreProcessorHandler()->GetParameterIdOffset(), 1u);
}

TEST_F(Cache, MissingFactoriesAreReported)
{
    LogLines& log = mLog;
    WL::SlotEntry entry;
    EXPECT_FALSE(mManager->CreateProcessorInSlot(entry, 7, 0, false));
    EXPECT_EQ(entry.mProcessorId, 7);
    EXPECT_EQ(log.Count("invalid processorid 7 for mPlugInFactories"), 1u);
}

TEST_F(Cache, MissingModulesAreReportedAndLoadingRunsOnce)
{
    LogLines& log = mLog;
    EXPECT_FALSE(mManager->LoadPlugInsFactories());
    EXPECT_EQ(log.Count("unable to find lib: .\\main.dll"), 1u) << log.All();
    EXPECT_EQ(log.Count("could not load the engine "), 2u);
    EXPECT_TRUE(mManager->AreFactoriesLoaded());
    EXPECT_TRUE(mManager->LoadPlugInsFactories());
    EXPECT_EQ(log.Count("Plugins already loaded, no need to reload"), 1u);
}

TEST_F(Cache, SlotLockIsTakenByOneSideAtATime)
{
    EXPECT_TRUE(mManager->TryLockSlot(0));
    EXPECT_FALSE(mManager->TryLockSlot(0));
    std::thread audio([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mManager->UnlockSlot(0);
    });
    mManager->SetSlotPaused(true, 0); // waits for the audio side
    audio.join();
    EXPECT_FALSE(mManager->TryLockSlot(0));
    mManager->SetSlotPaused(false, 0);
    EXPECT_TRUE(mManager->TryLockSlot(0));
    mManager->UnlockSlot(0);
}

// The message thread and the preset loader take instances for their slots and
// give them back at the same time: no instance is lost or handed out twice,
// and the cache never holds more than its capacity.
TEST_F(Cache, TwoThreadsTakingAndGivingBackShareTheCacheSafely)
{
    mManager->SetCapacity(4);
    constexpr int kRounds = 2000;
    std::atomic<bool> wrong{false};
    auto cycle = [&](std::uint32_t inSlot) {
        WL::SlotEntry& spare = mManager->GetSpareSlot(inSlot);
        for (int i = 0; i < kRounds; ++i)
        {
            if (!mManager->PutProcessorInstanceInSlot(spare, 1, 0) || !spare.HasHandler())
                wrong = true;
            // Both threads count while the other moves instances.
            if (mManager->GetCache().CachedCount() > 4 || mManager->CountAllInstances() > 4)
                wrong = true;
            mManager->ReleaseSlot(inSlot);
        }
    };
    std::thread loader(cycle, 1u);
    cycle(0u);
    loader.join();
    EXPECT_FALSE(wrong.load()) << "an instance was missing or the cache went over its capacity";
    // Every instance ever created is either cached or was deleted.
    const auto cached = mManager->GetCache().CachedCountOf(1);
    EXPECT_LE(cached, 2u);
    EXPECT_GE(cached, 1u);
    const std::size_t created = static_cast<std::size_t>(mJournal.Created());
    EXPECT_EQ(WaitForDestroyed(created - cached).size(), created - cached);
}

} // namespace

namespace
{
// An engine of interface generation 6 is told when the cache takes it and when
// a slot takes it back; first-generation engines are not.
TEST(CacheOfLaterGenerations, EnginesOfGenerationSixAreToldWhenTheyEnterAndLeaveTheCache)
{
    using namespace pluginsmanagertest;
    LogLines log;
    FixtureJournal journal;
    DefaultsController controller{25};
    WL::ProcessorDescriptors::DestroyInstance();
    WL::ProcessorDescriptors::GetInstance()->Add(".\\main.dll", "Main", true);
    WL::ProcessorDescriptors::GetInstance()->Add(".\\fx.dll", "Fx", false);
    {
        WL::PlugInsManager manager;
        ASSERT_TRUE(manager.Init(&controller, nullptr));
        manager.AddPlugInFactory(0, MakeFactories(journal, {"A"}));
        kyvtest::FixtureConfig sixth = FirstGeneration({"B"});
        sixth.mGeneration = 6;
        sixth.mInfoVersion = 6;
        WL::ProcessorFactoryPair pair;
        pair.mProcessorFactory.reset(new kyvtest::FixtureFactory("Sixth", sixth, &journal));
        manager.AddPlugInFactory(1, std::move(pair));
        manager.SetCapacity(4);
        const auto count = [&journal](const std::string& inCall) {
            const auto calls = journal.Calls();
            return std::count(calls.begin(), calls.end(), inCall);
        };
        WL::SlotEntry& spare = manager.GetSpareSlot(0);
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(spare, 1, 0));
        ASSERT_EQ(spare.mHandler->GetProcessingKind(), 6);
        manager.ReleaseSlot(0);
        EXPECT_EQ(count("Sixth:EnterCache"), 1);
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(spare, 1, 0));
        EXPECT_EQ(count("Sixth:LeaveCache"), 1);
        EXPECT_EQ(journal.Created(), 1) << "the cached instance came back";
        // A cache that grows puts its instances back, telling them again.
        manager.ReleaseSlot(0);
        ASSERT_EQ(count("Sixth:EnterCache"), 2);
        manager.SetCapacity(100);
        manager.InitEngineCache();
        EXPECT_EQ(count("Sixth:EnterCache"), 3);
        EXPECT_EQ(manager.GetCache().CachedCountOf(1), 1u);
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(spare, 1, 0));
        EXPECT_EQ(count("Sixth:LeaveCache"), 2);
        EXPECT_EQ(journal.Created(), 1);
        // A first-generation engine goes through the cache without those calls.
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(spare, 0, 0));
        manager.ReleaseSlot(0);
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(spare, 0, 0));
        EXPECT_EQ(count("Main:EnterCache") + count("Main:LeaveCache"), 0);
    }
    WL::ProcessorDescriptors::DestroyInstance();
}
} // namespace
