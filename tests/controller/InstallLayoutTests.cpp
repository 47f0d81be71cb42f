// One product keeps one settings file whatever layout it is installed in: the
// bundle, and the flat layout the AAX shell finds (".../KYV V/x64/KYV V.so"
// with its resources beside it). Both render through kyv-host with one user
// data folder; the settings file one layout writes is the one the other reads.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& inFolder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(inFolder, error))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace

TEST(InstallLayouts, TheBundleAndTheFlatLayoutShareOneSettingsFile)
{
    const fs::path root = hosttest::tempDir();
    const fs::path contents = fs::path(KYV_BUNDLE) / "Contents";
    const fs::path flat = root / "Vorlake" / "KYV V" / "x64";
    fs::create_directories(flat);
    for (const char* module : {"KYV V.so", "kyvProcessor.so"})
        fs::create_symlink(contents / "x86_64-linux" / module, flat / module);
    fs::create_directory_symlink(contents / "Resources", flat / "resources");
    fs::create_directory_symlink(contents / "preset", flat / "preset");

    const fs::path config = root / "config";
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("HOME=" + root.string());
    environment.push_back("KYV_USERDATA_DIR=" + config.string());
    environment.push_back("KYV_PROGRAMDATA_DIR=" + (root / "data").string());
    const auto render = [&](const std::string& inModule, const std::string& inName) {
        const hosttest::RunResult result = hosttest::runHost(
            {"render", inModule, "--out", (root / (inName + ".wav")).string(), "--seconds", "0.1"}, environment);
        EXPECT_EQ(result.exitCode, 0) << inName << ": " << result.err;
    };
    const fs::path settings = config / "Vorlake" / "KYV V" / "plugin.pref.xml";

    render(KYV_BUNDLE, "bundle");
    EXPECT_TRUE(fs::is_regular_file(settings));
    EXPECT_EQ(Names(config / "Vorlake"), std::set<std::string>{"KYV V"});

    // An unreadable file there is set aside by the flat module too: it reads
    // that very file, and makes no folder named after the one it sits in.
    std::ofstream(settings, std::ios::trunc) << "<rootnode><param name=";
    render((flat / "KYV V.so").string(), "flat");
    EXPECT_TRUE(fs::exists(settings.string() + ".broken"));
    EXPECT_TRUE(fs::is_regular_file(settings));
    EXPECT_EQ(Names(config / "Vorlake"), std::set<std::string>{"KYV V"});
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
