// Hardware browsing through the bundle: the reserved browse parameters that a
// keyboard controller moves, set by the host on the controller and in the
// processor's queue, walk the navigation tree into the factory bank's basses
// and load the first one; the plug-in sends the hardware the display lines of
// every move, each move taken once.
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
#include <regex>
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

struct BrowseCase
{
    const char* mName;
    // The bundle's default controller: the shipped one (with its screen tree)
    // or a keyboard without a screen.
    bool mScreenless;
    bool mRealtime;
    // The display lines of the walk ("line1|line2|line3|isCurrent").
    std::vector<std::string> mWalk;
    // The browsing status lines of the encoders, in order: a prefix names
    // what is browsed (and the count on a preset list) when it changes.
    std::vector<std::string> mBrowsed;
    // The preset loaded at the end.
    const char* mLoaded;
};

class BrowseEndToEndTest : public controllertest::CopiedBundleTest, public ::testing::WithParamInterface<BrowseCase>
{
protected:
    void SetUp() override
    {
        CopiedBundleTest::SetUp();
        if (GetParam().mScreenless)
            UseDefaultController("Generic Keyboard");
        std::ofstream(mBundle / "Contents" / "Resources" / "log.conf")
            << "LogInRelease 1\nExtendedFilename 0\nOutputFile " << Log().string()
            << "\ncontrollers info\npreset info\n";
    }
    void UseDefaultController(const std::string& inName)
    {
        const fs::path file = mBundle / "Contents" / "Resources" / "controllers" / "controllers.prefmidi.xml";
        std::ifstream in(file);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        const std::string edited = std::regex_replace(text, std::regex("<defaultcontroller name=\"[^\"]*\""),
                                                      "<defaultcontroller name=\"" + inName + "\"");
        ASSERT_NE(edited, text);
        std::ofstream(file) << edited;
    }
    fs::path Log() const { return mFolder / "plugin.log"; }
    hosttest::RunResult Render(const std::string& inName, const std::vector<std::string>& inSets)
    {
        // In real time the plug-in's run loop works between blocks, as a live
        // host's does; offline the steps are taken as the blocks are handed in.
        std::vector<std::string> args = {"render",      mBundle.string(),
                                         "--out",       (mFolder / (inName + ".wav")).string(),
                                         "--seconds",   "1.5",
                                         "--settle",    "1500",
                                         "--note",      "60:0.8:0.6:100",
                                         "--state-out", (mFolder / (inName + ".state")).string()};
        if (GetParam().mRealtime)
            args.push_back("--realtime");
        for (const std::string& set : inSets)
        {
            args.push_back("--set");
            args.push_back(set);
        }
        return hosttest::runHost(args, mEnv);
    }
    // The browsing status lines of the debug output, in order: the
    // controllers' info messages from the first "Browsing " line on, without
    // the display lines (which start with a bracket).
    std::vector<std::string> StatusLines() const
    {
        std::ifstream in(Log());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            // "| time | Tthread | category | level | message"
            std::vector<std::string> fields;
            std::size_t from = 0;
            for (int i = 0; i < 4; ++i)
            {
                const std::size_t at = line.find(" | ", from);
                if (at == std::string::npos)
                    break;
                fields.push_back(line.substr(from, at - from));
                from = at + 3;
            }
            if (fields.size() != 4)
                continue;
            const auto trimmed = [](std::string inText) {
                while (!inText.empty() && inText.back() == ' ')
                    inText.pop_back();
                return inText;
            };
            const std::string message = line.substr(from);
            // The screen tree's own lines name its components.
            if (trimmed(fields[2]) != "controllers" || trimmed(fields[3]) != "info" || message.empty() ||
                message.front() == '[' || message.rfind("Display component ", 0) == 0)
                continue;
            if (lines.empty() && message.rfind("Browsing ", 0) != 0)
                continue;
            lines.push_back(message);
        }
        return lines;
    }
    // What the plug-in logged after a mark, in order.
    std::vector<std::string> Logged(const std::string& inMark) const
    {
        std::ifstream in(Log());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (const std::size_t at = line.find(inMark); at != std::string::npos)
                lines.push_back(line.substr(at + inMark.size()));
        return lines;
    }
};

std::string Set(const char* inId, const std::string& inValue, double inSeconds)
{
    std::ostringstream text;
    text << inId << "=" << inValue << "@" << inSeconds;
    return text.str();
}

std::string Joined(const std::vector<std::string>& inLines)
{
    std::string text;
    for (const std::string& line : inLines)
        text += "\n  " + line;
    return text;
}

TEST_P(BrowseEndToEndTest, TheFiveBrowseParametersWalkIntoTheBasses)
{
    const BrowseCase& c = GetParam();
    const hosttest::RunResult init = Render("init", {});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    fs::remove(Log());

    // The category button, into Types and onto "Bass" (one step on and back),
    // into it, one preset on and back, and load.
    const hosttest::RunResult browsed = Render(
        "browsed",
        {Set(kActiveFilterCategory, "1", 0.05), Set(kActiveFilterCategory, "0", 0.06), Set(kValidateFilter, "1", 0.10),
         Set(kValidateFilter, "0", 0.11), Set(kBrowseFilter, kStepUp, 0.12), Set(kBrowseFilter, kStepDown, 0.13),
         Set(kValidateFilter, "1", 0.14), Set(kValidateFilter, "0", 0.15), Set(kBrowsePreset, kStepUp, 0.16),
         Set(kBrowsePreset, kStepDown, 0.17), Set(kValidatePreset, "1", 0.18), Set(kValidatePreset, "0", 0.19)});
    ASSERT_EQ(browsed.exitCode, 0) << browsed.err;

    const std::vector<std::string> displays = Logged("[PresetBrowserController] display ");
    EXPECT_EQ(displays, c.mWalk) << "walk:" << Joined(displays);
    const std::vector<std::string> shown = StatusLines();
    EXPECT_EQ(shown, c.mBrowsed) << "browsing lines:" << Joined(shown);
    if (!c.mRealtime)
    {
        // Offline the blocks are handed in as fast as they render, and the
        // preset loads on its own thread, which such a render does not wait
        // for: the click's one load is asked for, what plays is checked in
        // real time.
        EXPECT_EQ(Logged("| Load "), std::vector<std::string>{c.mLoaded});
        return;
    }
    // One load, whichever way the controller takes it.
    EXPECT_EQ(Logged("+ preset ").size(), 1u) << Joined(Logged("+ preset "));
    Vorlake::JuceVorlakeLib::PresetData held;
    ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(mFolder / "browsed.state", held, 0));
    EXPECT_EQ(held.mId.mName, c.mLoaded);
    EXPECT_EQ(held.mId.mType, "Bass");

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

    // And as the preset itself does: the same note with the preset's file as
    // the state sounds at the same pitch and loudness (within 4 %: the init
    // sound is 14 % louder; a real-time render's timing moves the loudness by
    // up to 2 %, and a load from the browser remaps the preset's macros,
    // which a state does not).
    const fs::path file =
        fs::path(KYV_SOURCE_ROOT) / "resources" / "preset" / "KYV V" / "Factory" / "Factory" / c.mLoaded;
    ASSERT_TRUE(fs::exists(file)) << file;
    const hosttest::RunResult direct =
        hosttest::runHost({"render", mBundle.string(), "--out", (mFolder / "direct.wav").string(), "--seconds", "1.5",
                           "--settle", "1500", "--note", "60:0.8:0.6:100", "--state-in", file.string(), "--realtime"},
                          mEnv);
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    const kyvhost::WavData d = kyvhost::readWav((mFolder / "direct.wav").string());
    const double played = soundtest::Rms(b, 0.8, 1.4);
    EXPECT_NEAR(played, soundtest::Rms(d, 0.8, 1.4), soundtest::Rms(d, 0.8, 1.4) * 0.04);
    const double pitch =
        hosttest::measureFrequency(d.samples[0], d.sampleRate, soundtest::At(d, 0.9), soundtest::At(d, 1.3));
    EXPECT_NEAR(hosttest::measureFrequency(b.samples[0], b.sampleRate, soundtest::At(b, 0.9), soundtest::At(b, 1.3)),
                pitch, pitch * 0.005);
}

// The shipped controller's model stays at the root until the category is
// validated, which leaves it on the types' subtypes with the type "Bass" as
// filter; its screen takes the preset encoder (it shows the presets on its
// own screen) and loads the shown one a moment after the click, on the run
// loop (so only in real time): the first bass.
const std::vector<std::string> kScreenWalk = {"Types|Root||0", "Bass|Types||0", "Keys|Types||0", "Bass|Types||0",
                                              "Bass Line|Bass||0"};
// The filter encoder's lines; the screen shows the presets itself.
const std::vector<std::string> kScreenBrowsed = {"Browsing Types, Keys", "Bass"};
// A keyboard without a screen: the category button goes straight into the
// types, the walk goes on into the subtype "Bass Line", whose one preset the
// preset encoder steps to and from, and the preset is loaded on the click.
const std::vector<std::string> kScreenlessWalk = {"Bass|Types||0", "Bass Line|Bass||0", "Sub Bass|Bass||0",
                                                  "Bass Line|Bass||0", "|Bass Line||0"};
// The filter encoder's line names the subtypes of "Bass" once; each step of
// the preset encoder writes "Browsing presets, " and the preset.
const std::vector<std::string> kScreenlessBrowsed = {
    "Browsing Bass, Sub Bass", "Bass Line", "Browsing presets, Snappy FM Bass", "Browsing presets, Snappy FM Bass"};

INSTANTIATE_TEST_SUITE_P(
    Hosts, BrowseEndToEndTest,
    ::testing::Values(
        BrowseCase{"ScreenRealtime", false, true, kScreenWalk, kScreenBrowsed, "Round Sub Bass"},
        BrowseCase{"ScreenlessOffline", true, false, kScreenlessWalk, kScreenlessBrowsed, "Snappy FM Bass"},
        BrowseCase{"ScreenlessRealtime", true, true, kScreenlessWalk, kScreenlessBrowsed, "Snappy FM Bass"}),
    [](const ::testing::TestParamInfo<BrowseCase>& inInfo) { return std::string(inInfo.param.mName); });

} // namespace
