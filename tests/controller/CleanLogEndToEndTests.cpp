// The log a user is asked to send: a preset load and the editor's opening
// write no error line there. A log file with no category named logs every
// category's warnings and errors.
#include "CopiedBundleTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class CleanLogTest : public controllertest::CopiedBundleTest
{
protected:
    void SetUp() override
    {
        CopiedBundleTest::SetUp();
        std::ofstream(mBundle / "Contents" / "Resources" / "log.conf")
            << "ExtendedFilename 0\nOutputFile " << LogFile().string() << "\n";
    }
    fs::path LogFile() const { return mFolder / "plugin.log"; }
    fs::path Preset() const
    {
        return mBundle / "Contents" / "preset" / "KYV V" / "Factory" / "Factory" / "Glass Tine Piano";
    }
    std::vector<std::string> LinesWith(const std::string& inPart) const
    {
        std::vector<std::string> lines;
        std::ifstream in(LogFile());
        for (std::string line; std::getline(in, line);)
            if (line.find(inPart) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    static std::string Joined(const std::vector<std::string>& inLines)
    {
        std::string text;
        for (const std::string& line : inLines)
            text += line + "\n";
        return text;
    }
};

// Binding the slot at the start and again for the preset read every 4-byte
// value as a float: each data parameter of 4 bytes logged "GetFloat called on
// a ParamValue containing data." (about 70 lines a binding).
TEST_F(CleanLogTest, APresetLoadLogsNoErrorLine)
{
    ASSERT_TRUE(fs::exists(Preset()));
    const fs::path wav = mFolder / "note.wav";
    const hosttest::RunResult run =
        hosttest::runProgram("timeout",
                             {"120", KYV_HOST_EXE, "render", mBundle.string(), "--out", wav.string(), "--seconds",
                              "0.5", "--note", "60:0:0.3:100", "--state-in", Preset().string(), "--settle", "200"},
                             mEnv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The log was written: the plug-in opened it.
    ASSERT_FALSE(LinesWith("Stdout redirected to file").empty()) << "no log written at " << LogFile();
    EXPECT_EQ(Joined(LinesWith("| error ")), "");
    EXPECT_EQ(Joined(LinesWith("GetFloat called on a ParamValue containing data.")), "");
}

// The editor's text font ("Inter-Regular.ttf", menus and tutorials) was not in
// the bundle: every request for it logged that it is not in fonts/.
TEST_F(CleanLogTest, TheEditorFindsItsFontsAndLogsNoErrorLine)
{
    EXPECT_TRUE(fs::is_regular_file(mBundle / "Contents" / "Resources" / "fonts" / "Inter-Regular.ttf"));
    const fs::path png = mFolder / "editor.png";
    const hosttest::RunResult run = hosttest::runProgram(
        "timeout",
        {"200", "sh", std::string(KYV_SOURCE_ROOT) + "/tests/support/xvfb.sh", "private", KYV_HOST_EXE, "snapshot",
         mBundle.string(), "--out", png.string(), "--state-in", Preset().string()},
        mEnv);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(png));
    ASSERT_FALSE(LinesWith("Stdout redirected to file").empty()) << "no log written at " << LogFile();
    EXPECT_EQ(Joined(LinesWith("not existing on folder fonts/")), "");
    EXPECT_EQ(Joined(LinesWith("| error ")), "");
}

} // namespace
