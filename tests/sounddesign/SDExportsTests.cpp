// The pack description and In-App bundle rules that stand on their own (safe
// names, YAML values, the stamp, the host slugs file) and the host list of
// the pack description for packs of one instrument.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SDExportBundle.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;
namespace fs = std::filesystem;

namespace
{
// Scratch library for one pack: a folder of its own with an export folder and a preset database,
// and a manager that works through that database's browser. Tests call Save for the presets they
// need, then Hosts, which exports the description and reads its host list back. The destructor
// deletes the folder.
struct Pack
{
    explicit Pack(const std::string& inName)
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                  ("sdexports_" + inName + "_" + std::to_string(::getpid()));
        // A process id can be reused, so leftovers of an earlier run are cleared first. Creating
        // the export folder also creates mFolder, where the database file below goes.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "export");
        auto browser = std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mFolder / "db.db3"), std::vector<std::string>{"KYV V"});
        mManager.SetPresetBrowserController(std::move(browser));
    }
    ~Pack()
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    void Save(const std::string& inName, std::int32_t inInstrument)
    {
        PresetData preset = sounddesigntest::MakePreset("Solo", inName, "A preset of one instrument only.");
        preset.mId.mInstrumentId = inInstrument;
        // ASSERT_TRUE returns from Save alone, so a test goes on after a failed save and then
        // compares the hosts of a smaller pack.
        ASSERT_TRUE(mManager.SavePresetFileAndUpdatePresetList(preset, 0, false, false).mOk) << inName;
    }
    // The host slugs of the description of the pack "Solo".
    std::vector<std::string> Hosts()
    {
        SoundDesignerModeController controller(&mManager, 60, fs::path());
        controller.SetExportFolder(PresetPathToUtf8(mFolder / "export"));
        controller.SelectPack("Solo");
        controller.ExportYaml();
        std::ifstream file(mFolder / "export" / "Solo_info.yml");
        std::vector<std::string> hosts;
        bool inHosts = false;
        // The block starts at the exact line with its trailing space and ends at the first empty
        // line. The slug prefix is twelve characters long, so "    - slug: abc" yields "abc". A
        // file that did not open gives no lines and thus an empty list.
        for (std::string line; std::getline(file, line);)
        {
            if (line == "  hosts: ")
                inHosts = true;
            else if (line.empty())
                inHosts = false;
            else if (inHosts && line.rfind("    - slug: ", 0) == 0)
                hosts.push_back(line.substr(12));
        }
        return hosts;
    }
    fs::path mFolder;
    sounddesigntest::ToolManager mManager;
};

std::string Slug(std::uint32_t inId)
{
    return std::string(InstrumentCatalog::GetEntry(inId).slug);
}
} // namespace

TEST(SoundDesignExportNames, PackAndPresetNamesStayOneEntry)
{
    // Each ".." and each separator becomes one underscore: "../../etc" has two of both, hence four
    // underscores before "etc". A single dot inside a longer name, as in "v1.2", stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b", "a_b"},  {"..", "_"}, {"../../etc", "____etc"}, {"..\\up", "__up"},
        {"a..b", "a_b"}, {".", "_"},  {"v1.2", "v1.2"},         {"Full Result List", "Full Result List"},
        {"", ""},
    };
    for (const auto& [name, safe] : cases)
    {
        EXPECT_EQ(SafeExportComponent(name), safe) << name;
        const fs::path inside = fs::path("/export") / SafeExportComponent(name);
        // Holds for the empty name too: "/export" joined with "" is "/export/", whose parent path
        // is "/export".
        EXPECT_EQ(inside.lexically_normal().parent_path(), fs::path("/export")) << name;
    }
}

TEST(SoundDesignExportNames, YamlValuesReadBackAsWritten)
{
    // Plain text passes unquoted. A colon followed by a space, a leading dash or a line break
    // brings quotes, and inside them quotes and backslashes are escaped and control characters are
    // written as escapes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Ann , Anna , ", "Ann , Anna , "},
        {"Warm Pad", "Warm Pad"},
        {"", ""},
        {"key: value", "\"key: value\""},
        {"- item", "\"- item\""},
        {"two\nlines", "\"two\\nlines\""},
        {"say \"hi\" #1", "\"say \\\"hi\\\" #1\""},
        {"back\\slash: x", "\"back\\\\slash: x\""},
        {"bell\x07", "\"bell\\x07\""},
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(YamlScalar(text), written) << text;
}

TEST(SoundDesignExportNames, StampAndHostSlugs)
{
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from zero, so month 0 prints as 01; hour 9 and minute 5
    // get a leading zero.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 31;
    time.tm_hour = 9;
    time.tm_min = 5;
    EXPECT_EQ(InAppStamp(time), "20240131_09h05");

    // Comment and blank lines are skipped, spaces and the carriage return are trimmed, and a
    // fourth slug is dropped. A shorter list is filled up to three with "TBD".
    EXPECT_EQ(ParseHostSlugs("# hosts\n  first-host \r\n\nsecond\nthird\nfourth\n"),
              (std::vector<std::string>{"first-host", "second", "third"}));
    EXPECT_EQ(ParseHostSlugs("only-one\n"), (std::vector<std::string>{"only-one", "TBD", "TBD"}));
    EXPECT_EQ(ParseHostSlugs(""), (std::vector<std::string>{"TBD", "TBD", "TBD"}));
}

TEST(SoundDesignYaml, HostsFollowTheInstrumentsOfThePack)
{
    const std::vector<std::string>& fixed = FixedHostSlugs();
    ASSERT_EQ(fixed.size(), 3u);
    {
        // Every preset of instrument 66: 60 and 66, the two editions, the keyboard.
        Pack pack("all66");
        pack.Save("One", 66);
        // A second preset of the same instrument must not add its slug again.
        pack.Save("Two", 66);
        EXPECT_EQ(pack.Hosts(), (std::vector<std::string>{Slug(60), Slug(66), fixed[0], fixed[1], fixed[2]}));
    }
    {
        // One preset of instrument 16: no keyboard entry.
        Pack pack("one16");
        pack.Save("One", 16);
        // Instrument 16 gets no slug of its own in the list.
        EXPECT_EQ(pack.Hosts(), (std::vector<std::string>{Slug(60), fixed[0], fixed[1]}));
    }
    {
        // No preset: 60, 22, 66, 48 and the three fixed entries.
        Pack pack("empty");
        EXPECT_EQ(pack.Hosts(),
                  (std::vector<std::string>{Slug(60), Slug(22), Slug(66), Slug(48), fixed[0], fixed[1], fixed[2]}));
    }
}

TEST(SoundDesignRecommendation, ReportFailureAlwaysFails)
{
    Pack pack("recommendation");
    fs::create_directories(pack.mFolder / "target" / "recommendation");
    SoundDesignerModeController controller(&pack.mManager, 60, fs::path());
    // An empty pack in check mode: "OK", and true unless failure is reported.
    EXPECT_TRUE(controller.GenerateRecommendationData(pack.mFolder / "target", false, true, true, false));
    EXPECT_EQ(controller.GetStatus(), std::make_pair(std::string("OK"), static_cast<int>(StatusKind::Success)));
    EXPECT_FALSE(controller.GenerateRecommendationData(pack.mFolder / "target", false, true, true, true));
    // Both checks follow the two runs: the data file is there although the second run returned
    // false, and _CHECKED.txt was written by neither.
    EXPECT_TRUE(fs::exists(pack.mFolder / "target" / "recommendation" / "dataset_mfcc.json"));
    EXPECT_FALSE(fs::exists(pack.mFolder / "target" / "recommendation" / "_CHECKED.txt"));
}
