// The bundle started and ended while another program holds its preset
// database: the host's thread waits for none of it, and the catalogue is
// whole once the file is free.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "tests/support/HeldDatabaseLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration inDuration)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(inDuration).count() / 1000.0;
}

std::string Sqlite(const std::filesystem::path& inFile, const std::string& inSql)
{
    const auto result = hosttest::runProgram("sqlite3", {inFile.string(), inSql});
    std::string out = result.out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

struct Times
{
    Clock::duration mStart{};
    Clock::duration mEnd{};
};

// One instance: create and initialize (component and controller), then
// terminate and release.
Times StartAndEnd(kyvhost::PluginModule& inModule)
{
    Times times;
    const auto started = Clock::now();
    auto instance = std::make_unique<kyvhost::PluginInstance>(inModule);
    times.mStart = Clock::now() - started;
    const auto ending = Clock::now();
    instance.reset();
    times.mEnd = Clock::now() - ending;
    return times;
}

TEST(LockedDatabaseStart, AHeldCatalogueNeverHoldsTheHostsThread)
{
    const std::filesystem::path database =
        std::filesystem::path(controllertest::IsolatedHome()) / "programdata" / "Vorlake" / "Presets" / "db.db3";
    controllertest::KeepModuleLoaded();
    kyvhost::PluginModule module(KYV_BUNDLE);
    // The first start copies the factory bank and fills the catalogue.
    StartAndEnd(module);
    const Times free = StartAndEnd(module);
    std::cout << "[ FIGURE   ] file free: start " << Milliseconds(free.mStart) << " ms, end " << Milliseconds(free.mEnd)
              << " ms\n";
    // Far above the milliseconds a held file adds now, far below one wait for
    // it (the host's thread used to wait seconds per statement).
    const auto bound = std::chrono::milliseconds(500);

    struct Case
    {
        const char* mLabel;
        bool mNewFile;
    };
    for (const Case& test : {Case{"the catalogue of ours", false}, Case{"a new file", true}})
    {
        SCOPED_TRACE(test.mLabel);
        if (test.mNewFile)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                std::filesystem::remove(database.string() + suffix);
        Times held;
        {
            testsupport::HeldDatabaseLock holder(database);
            ASSERT_TRUE(holder.IsHeld());
            held = StartAndEnd(module);
            EXPECT_TRUE(holder.IsRunning());
        }
        std::cout << "[ FIGURE   ] file held (" << test.mLabel << "): start " << Milliseconds(held.mStart)
                  << " ms, end " << Milliseconds(held.mEnd) << " ms\n";
        EXPECT_LT(held.mStart, free.mStart + bound);
        EXPECT_LT(held.mEnd, free.mEnd + bound);
    }

    // The next start with the file free makes and fills the whole catalogue.
    {
        kyvhost::PluginInstance instance(module);
        for (int wait = 0; wait < 300 && Sqlite(database, "SELECT value FROM Status WHERE name = 'DBUpdate'") != "0";
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(Sqlite(database, "PRAGMA user_version"), "50");
    EXPECT_EQ(Sqlite(database, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "27");
    EXPECT_EQ(Sqlite(database, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Holder'"), "0");
    EXPECT_NE(Sqlite(database, "SELECT COUNT(*) FROM Preset_Id"), "0");
}

} // namespace
