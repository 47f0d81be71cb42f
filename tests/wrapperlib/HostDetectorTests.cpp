// Host detection from the host executable's path.
#include "Params/HostDetector.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

namespace
{

using Vorlake::WrapperLib::HostDetector;

TEST(HostDetector, KindsFromExecutablePaths)
{
    const std::pair<const char*, int> cases[] = {
        {"C:\\Program Files\\Ableton\\Live 6.0.7\\Program\\Live 6.0.7.exe", 1},
        {"/opt/ableton/live 7.0.1.exe", 2},
        {"/opt/ableton/Live 11.exe", 4},
        {"C:\\Steinberg\\Nuendo 12\\Cubase12.exe", 27},
        {"C:\\Steinberg\\Nuendo 12\\cubase5.exe", 23},
        {"C:\\Steinberg\\Nuendo 12\\Nuendo12.exe", 31},
        {"C:\\PreSonus\\Studio One 6\\Studio One.exe", 38},
        {"/usr/bin/reaper", 21},
        {"/usr/bin/sflow", 15},
        {"/usr/bin/bitwig-studio", 10},
        {"/opt/KYV V/KYV V Standalone", 9},
        {"/usr/bin/kyv-host", 0},
        // A folder named like another host does not make the host that one.
        {"/home/sam/hosts/bitwig-studio", 10},
        {"/opt/fl/kyv-host", 0},
        {"", 0},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(HostDetector::DetectHostFromPath(path), kind) << path;
}

TEST(HostDetector, NamesAndFamilies)
{
    EXPECT_EQ(HostDetector::GetHostName(38), "Studio One");
    EXPECT_EQ(HostDetector::GetHostName(47), "Waveform");
    EXPECT_EQ(HostDetector::GetHostTableName(0), "Unknown Host");
    EXPECT_EQ(HostDetector::GetHostTableName(99), "Unknown Host");
    EXPECT_TRUE(HostDetector::IsAbletonLive(3));
    EXPECT_FALSE(HostDetector::IsAbletonLive(5));
    // This test program is no known host: its own file name stands for kind 0.
    EXPECT_EQ(HostDetector::DetectHost(), 0);
    EXPECT_EQ(HostDetector::GetHostName(0), Vorlake::GetFileName(Vorlake::GetHostFullPath()));
    EXPECT_FALSE(HostDetector::GetHostName(0).empty());
}

} // namespace
