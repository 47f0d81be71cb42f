/*
 * Polls the browser until it has no populate task left, calling its timer callback by hand once
 * the task is ready.
 */
#include "PopulationSupport.h"

#include "PresetBrowser/PresetBrowserController.h"

#include <chrono>
#include <thread>

namespace controllertest
{

void FinishBrowserPopulation(Vorlake::JuceVorlakeLib::PresetBrowserController& ioBrowser)
{
    using Browser = Vorlake::JuceVorlakeLib::PresetBrowserController;
    // On timeout the function returns without reporting it, so a return alone doesn't prove the
    // population ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ioBrowser.HasPopulateTask() && std::chrono::steady_clock::now() < deadline)
    {
        if (ioBrowser.IsPopulateTaskReady())
            ioBrowser.timerCallback(Browser::kPopulateTimer);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace controllertest
