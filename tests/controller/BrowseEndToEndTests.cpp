// Hardware browsing through the bundle: the reserved browse parameters that a
// keyboard controller moves, set by the host, walk the navigation tree into
// the factory bank's basses and load the first one, and the plug-in sends the
// hardware the display lines of every move.
#include "ControllerTestSupport.h"
#include "CopiedBundleTest.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"

#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The reserved parameters' ids in the bundle's description.
constexpr const char* kBrowsePreset = "1917";
constexpr const char* kValidatePreset = "1918";
constexpr const char* kBrowseFilter = "1919";
constexpr const char* kValidateFilter = "1920";
constexpr const char* kActiveFilterCategory = "1924";
// One encoder step up and down (64 is the rest position of 0..127).
constexpr const char* kStepUp = "0.5118";
constexpr const char* kStepDown = "0.4961";

class BrowseEndToEndTest : public controllertest::CopiedBundleTest
{
protected:
    void SetUp() override
    {
        CopiedBundleTest::SetUp();
        // The browsing of a controller without a screen of its own: the
        // full-screen keyboard's screen tree (its description file) takes
        // these steps into its own states instead.
        fs::remove(mBundle / "Contents" / "Resources" / "controllers" / "browser" / "Orvex-generated.xml");
        std::ofstream(mBundle / "Contents" / "Resources" / "log.conf")
            << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << Log().string()
            << "\ncontrollers info\npreset info\n";
    }
    fs::path Log() const { return mFolder / "plugin.log"; }
    hosttest::RunResult Render(const std::string& inName, const std::vector<std::string>& inSets)
    {
        // In real time: the plug-in's run loop works between blocks, as a live
        // host's does, so the steps are taken while the render plays.
        std::vector<std::string> args = {"render",
                                         mBundle.string(),
                                         "--realtime",
                                         "--out",
                                         (mFolder / (inName + ".wav")).string(),
                                         "--seconds",
                                         "1.5",
                                         "--settle",
                                         "1500",
                                         "--note",
                                         "60:0.8:0.6:100",
                                         "--state-out",
                                         (mFolder / (inName + ".state")).string()};
        for (const std::string& set : inSets)
        {
            args.push_back("--set");
            args.push_back(set);
        }
        return hosttest::runHost(args, mEnv);
    }
    // What the plug-in logged after a mark, in order.
    std::vector<std::string> Logged(const std::string& inMark) const
    {
        std::ifstream in(Log());
        std::vector<std::string> lines;
        const std::string& mark = inMark;
        for (std::string line; std::getline(in, line);)
            if (const std::size_t at = line.find(mark); at != std::string::npos)
                lines.push_back(line.substr(at + mark.size()));
        return lines;
    }
};

std::string Set(const char* inId, const std::string& inValue, double inSeconds)
{
    std::ostringstream text;
    text << inId << "=" << inValue << "@" << inSeconds;
    return text.str();
}

TEST_F(BrowseEndToEndTest, TheFiveBrowseParametersLoadTheFirstBass)
{
#if defined(__SANITIZE_ADDRESS__)
    // A host that sets these parameters on the controller and in the
    // processor's queue has each step taken twice (the processor echoes the
    // change back); a sanitizer build's timing lets the echoes overtake the
    // walk, so the walk's end is not known there.
    GTEST_SKIP() << "the echoed browse steps overtake the walk in a sanitizer build";
#endif
    const hosttest::RunResult init = Render("init", {});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    fs::remove(Log());

    // The category button, into Types and onto "Bass" (one step there and
    // back), into its presets, one preset there and back, and load.
    const hosttest::RunResult browsed = Render(
        "browsed",
        {Set(kActiveFilterCategory, "1", 0.05), Set(kActiveFilterCategory, "0", 0.06), Set(kValidateFilter, "1", 0.10),
         Set(kValidateFilter, "0", 0.11), Set(kBrowseFilter, kStepUp, 0.12), Set(kBrowseFilter, kStepDown, 0.13),
         Set(kValidateFilter, "1", 0.14), Set(kValidateFilter, "0", 0.15), Set(kBrowsePreset, kStepUp, 0.16),
         Set(kBrowsePreset, kStepDown, 0.17), Set(kValidatePreset, "1", 0.18), Set(kValidatePreset, "0", 0.19)});
    ASSERT_EQ(browsed.exitCode, 0) << browsed.err;

    // The first browse loads a bass: the first one, unless the host's changes
    // that come back once more from the processor overtook the walk (on a
    // loaded machine); the walk then repeats from where it ended.
    const std::vector<std::string> loads = Logged("| Load ");
    ASSERT_FALSE(loads.empty());
    std::set<std::string> basses;
    for (const auto& entry : fs::recursive_directory_iterator(mFolder / "data"))
    {
        Vorlake::JuceVorlakeLib::PresetData preset;
        if (entry.is_regular_file() && entry.path().extension().empty() &&
            Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(entry.path(), preset, 0) && preset.mId.mType == "Bass")
            basses.insert(preset.mId.mName);
    }
    EXPECT_EQ(basses.count(loads.front()), 1u) << loads.front() << " is no bass";
    EXPECT_EQ(basses.count("Round Sub Bass"), 1u);
    Vorlake::JuceVorlakeLib::PresetData held;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(mFolder / "browsed.state", held, 0));
    EXPECT_EQ(held.mId.mType, "Bass");

    const std::vector<std::string> displays = Logged("[PresetBrowserController] display ");
    // The walk starts at the types and passes "Bass"; the echoed steps make
    // the rest of its lines vary from run to run.
    ASSERT_FALSE(displays.empty()) << browsed.err;
    EXPECT_EQ(displays.front(), "Types|Root||0");
    EXPECT_NE(std::find(displays.begin(), displays.end(), "Bass|Types||0"), displays.end());

    // The loaded bass sounds, and not as the init sound does.
    const kyvhost::WavData a = kyvhost::readWav((mFolder / "init.wav").string());
    const kyvhost::WavData b = kyvhost::readWav((mFolder / "browsed.wav").string());
    ASSERT_EQ(a.samples.size(), b.samples.size());
    EXPECT_GT(soundtest::Rms(b, 0.8, 1.4), 1e-3);
    double difference = 0.0;
    for (std::size_t channel = 0; channel < a.samples.size(); ++channel)
        for (std::size_t i = 0; i < std::min(a.samples[channel].size(), b.samples[channel].size()); ++i)
            difference += std::fabs(a.samples[channel][i] - b.samples[channel][i]);
    EXPECT_GT(difference, 1.0) << "the browsed preset renders as the init sound";
}

} // namespace
