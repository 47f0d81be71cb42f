// Opening the browser page while the population still runs: the UI thread
// waits for it only until the deadline, and the page opens either way.
#include "presetdb_support.h"

#include "PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetBrowserController;

namespace
{

class BrowserReadyTest : public PresetDbTest
{
protected:
    void TearDown() override
    {
        PresetBrowserController::SetPopulateBodyForTests(nullptr);
        PresetDbTest::TearDown();
    }
    const juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(BrowserReadyTest, APopulationPastTheDeadlineDoesNotHoldThePageBack)
{
    std::atomic<bool> release{false};
    // A population that runs until it is told to stop or released.
    PresetBrowserController::SetPopulateBodyForTests([&release](PresetBrowserController& ioController) {
        while (!release && !ioController.IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    auto controller =
        std::make_unique<PresetBrowserController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
    controller->Initialize(true, true, false);
    ASSERT_TRUE(controller->HasPopulateTask());
    controller->SetBrowserReady(true, 20);
    EXPECT_TRUE(controller->IsBrowserReady());
    EXPECT_TRUE(controller->HasPopulateTask()) << "still running: the page opened without it";
    EXPECT_FALSE(controller->IsPopulateTaskReady());
    // Once released, the next opening takes the finished population.
    release = true;
    controller->SetBrowserReady(false);
    EXPECT_FALSE(controller->IsBrowserReady());
    controller->SetBrowserReady(true, 5000);
    for (int i = 0; i < 500 && controller->HasPopulateTask(); ++i)
    {
        controller->timerCallback(PresetBrowserController::kPopulateTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(controller->HasPopulateTask());
}

TEST_F(BrowserReadyTest, WithoutAPopulationTheBrowserIsReadyAtOnce)
{
    PresetBrowserController controller(File().string(), nullptr, {"KYV V"});
    controller.SetBrowserReady(true, 0);
    EXPECT_TRUE(controller.IsBrowserReady());
    controller.SetBrowserReady(false);
    EXPECT_FALSE(controller.IsBrowserReady());
}

} // namespace
