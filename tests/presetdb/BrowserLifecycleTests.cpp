// The browser controller's life cycle between its threads: the population
// task writing rows on its own connection while the UI thread refreshes the
// filters and polls the task, destruction at any moment of the task, and two
// instances claiming one file at once. These tests also run in the
// ThreadSanitizer tree (tests/presetdb_tsan), so they stay away from the
// preset manager and the widgets.
#include "browser_support.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{
using Decision = PresetBrowserController::ClaimDecision;

class BrowserLifecycleTest : public BrowserFixture
{
};

// A population that writes inCount presets of bank "Pack N" one by one,
// stopping when it is asked to.
PresetBrowserController::PopulateBody WritingBody(int inCount, std::atomic<int>& ioWritten)
{
    return [inCount, &ioWritten](PresetBrowserController& ioController) {
        PresetBrowserModel* model = ioController.GetUsableModel();
        if (model == nullptr)
            return;
        model->AddInstrumentsAndVariations({25});
        for (int i = 0; i < inCount && !ioController.IsAbortRequested(); ++i)
        {
            PresetDataId id("Pack " + std::to_string(i % 4), "Preset " + std::to_string(i), "Keys", "Ann");
            id.mInstrumentId = 25;
            id.mVariation = 0;
            if (model->AddOrUpdatePreset(id, "/presets/KYV V/User/" + id.mPack + "/" + id.mName, 1) != 0)
                ++ioWritten;
        }
    };
}

TEST_F(BrowserLifecycleTest, TheUiThreadRefreshesWhileThePopulationWrites)
{
    std::atomic<int> written{0};
    PresetBrowserController::SetPopulateBodyForTests(WritingBody(120, written));
    auto controller = Make();
    controller->Initialize(true, true, false);
    ASSERT_EQ(controller->GetClaimDecision(), Decision::Background);
    // The UI thread's own work while the task runs: filter refreshes over the
    // main connection and the timer's polls of the task.
    // Bounded by time, not by rounds: on a loaded machine 2,000 rounds of
    // refreshes ended before the task's 120 rows were in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller->IsPopulateTaskReady() && std::chrono::steady_clock::now() < deadline)
    {
        controller->UpdateSmartFilledControllers(false, true);
        controller->timerCallback(PresetBrowserController::kPopulateTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    controller->timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_FALSE(controller->HasPopulateTask()) << "the timer collected the finished task";
    EXPECT_EQ(controller->GetPopulateTimerInterval(), PresetBrowserController::kFollowIntervalMs);
    EXPECT_EQ(written.load(), 120);
    EXPECT_EQ(controller->CountPresets(), 120);
    controller->UpdateSmartFilledControllers(false, true);
    EXPECT_EQ(controller->GetFilterByName("Packs")->GetEntries(),
              (std::vector<std::string>{"Pack 0", "Pack 1", "Pack 2", "Pack 3"}));
    EXPECT_FALSE(controller->IsPopulatePending());
    EXPECT_FALSE(controller->IsPopulateInBackground());
    EXPECT_EQ(Claim(), "0");
}

TEST_F(BrowserLifecycleTest, DestroyedAtAnyMomentOfThePopulation)
{
    // From before the task has started to after it has ended: every
    // destruction stops and joins the task and leaves the file released,
    // not marked done: no claim row, and the population lock free.
    const int delaysUs[] = {0, 0, 50, 200, 1000, 5000, 20000};
    for (const int delay : delaysUs)
    {
        SCOPED_TRACE("destroyed after " + std::to_string(delay) + " us");
        ClearStatus();
        std::atomic<int> written{0};
        PresetBrowserController::SetPopulateBodyForTests(WritingBody(100000, written));
        {
            auto controller = Make();
            controller->Initialize(true, true, false);
            ASSERT_EQ(controller->GetClaimDecision(), Decision::Background);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            controller->WaitForPopulateTask();
            controller->timerCallback(PresetBrowserController::kPopulateTimer);
        }
        EXPECT_LT(written.load(), 100000) << "the abort flag stopped the pass";
        EXPECT_EQ(Claim(), "");
        Vorlake::JuceVorlakeLib::PopulationLock lock(File().string());
        EXPECT_EQ(lock.TryLock(), Vorlake::JuceVorlakeLib::PopulationLock::State::Held);
    }
}

TEST_F(BrowserLifecycleTest, TwoInstancesStartedTogetherPopulateOnce)
{
    std::atomic<int> passes{0};
    std::atomic<int> decided{0};
    // A pass lasts until both instances have decided (at most 2 s): on a
    // loaded machine the second may start after a fixed-length pass ended.
    PresetBrowserController::SetPopulateBodyForTests([&passes, &decided](PresetBrowserController&) {
        ++passes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (decided.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        ClearStatus();
        passes = 0;
        decided = 0;
        std::atomic<int> ready{0};
        Decision decisions[2] = {Decision::None, Decision::None};
        auto instance = [&](int inIndex) {
            auto controller = Make();
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            controller->Initialize(true, true, false);
            decisions[inIndex] = controller->GetClaimDecision();
            ++decided;
            // The claimer lives until its pass has begun (a slow build may
            // start the task's thread late; an instance gone first aborts it).
            const auto begun = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (decisions[inIndex] == Decision::Background && passes.load() == 0 &&
                   std::chrono::steady_clock::now() < begun)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The claimer lives until its pass has ended, as a plug-in that
            // stays open does (one ended earlier leaves the file unfinished
            // on purpose; on a slow build 5 ms after the start was not
            // always enough); the other lives on for a while.
            const auto ended = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (decisions[inIndex] == Decision::Background && !controller->IsPopulateTaskReady() &&
                   std::chrono::steady_clock::now() < ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        std::thread first(instance, 0);
        std::thread second(instance, 1);
        first.join();
        second.join();
        const int background = (decisions[0] == Decision::Background) + (decisions[1] == Decision::Background);
        EXPECT_EQ(background, 1) << "exactly one instance takes the claim";
        EXPECT_EQ(passes.load(), 1);
        EXPECT_EQ(Claim(), "0");
    }
}

} // namespace
