// The browser controller tests' fixture: a database file made by the model,
// the population body reset after each test, the "DBUpdate" status row as
// another instance writes it, and a controller over the file.
#pragma once

#include "presetdb_support.h"

#include "PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace presetdbtest
{
using Vorlake::JuceVorlakeLib::PresetBrowserController;

inline std::uint64_t NowSeconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Until the controller's population task has ended, however long a loaded
// machine takes (ctest's time limit stops a pass that never ends).
inline void AwaitPopulateTask(PresetBrowserController& inController)
{
    while (inController.HasPopulateTask() && !inController.IsPopulateTaskReady())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class BrowserFixture : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        PresetBrowserModel(File().string(), {}).GetDatabase();
    }
    void TearDown() override
    {
        PresetBrowserController::SetPopulateBodyForTests(nullptr);
        PresetDbTest::TearDown();
    }
    // Writes the status row as another instance did inAgo seconds ago.
    void WriteClaim(const std::string& inValue, std::uint64_t inAgo)
    {
        Database database(File().string());
        ASSERT_EQ(database.execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                                   {"DBUpdate", inValue, static_cast<std::int64_t>(NowSeconds() - inAgo)}),
                  0);
    }
    std::string Claim()
    {
        Database database(File().string());
        return database.executeText("SELECT value FROM Status WHERE name = 'DBUpdate'");
    }
    void ClearStatus()
    {
        Database database(File().string());
        database.execute("DELETE FROM Status");
    }
    // Another instance that is alive and populating: it holds the
    // population lock on the file for as long as the object lives.
    std::unique_ptr<Vorlake::JuceVorlakeLib::PopulationLock> LiveInstance()
    {
        auto lock = std::make_unique<Vorlake::JuceVorlakeLib::PopulationLock>(File().string());
        EXPECT_EQ(lock->TryLock(), Vorlake::JuceVorlakeLib::PopulationLock::State::Held);
        return lock;
    }
    std::unique_ptr<PresetBrowserController> Make(Vorlake::JuceVorlakeLib::IPresetManager* inManager = nullptr)
    {
        return std::make_unique<PresetBrowserController>(File().string(), inManager, std::vector<std::string>{"KYV V"});
    }
    const juce::ScopedJuceInitialiser_GUI mJuce;
};

} // namespace presetdbtest
