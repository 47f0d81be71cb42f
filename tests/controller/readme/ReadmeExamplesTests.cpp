// The editor examples of the developer guide, run as a reader runs them: each
// fenced block pasted into a shell at a tree whose build/out is this build's,
// in a fresh home (HOME, the XDG folders and the console's socket folder in
// the test's own temporary folder, none of the test suite's overrides). A
// layout change that moves what a block clicks fails here; the PNGs stay
// beside the test program for a look.
#include "EditorShots.h"
#include "PageScripts.h"
#include "tests/support/AnsweredWelcome.h"
#include "tests/support/DocBlocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;

const std::string kWelcomeBlock = "--out welcome.png";
const std::string kSoundDesignBlock = "--out sound-design.png";

class ReadmeExamplesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::path(hosttest::tempDir());
        fs::create_directories(mDir / "tree" / "build");
        fs::create_symlink(KYV_OUTPUT_DIR, mDir / "tree" / "build" / "out");
        fs::create_directories(mDir / "home");
        fs::create_directories(mDir / "run");
        fs::permissions(mDir / "run", fs::perms::owner_all);
    }

    // Runs the block with bash (-e: a failing line fails it) in the tree, as
    // a user whose home is the test's.
    hosttest::RunResult Run(const std::string& inBlock) const
    {
        std::vector<std::string> environment;
        for (const char* variable : {"KYV_PIPE_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR",
                                     "KYV_PROGRAMDATA_DIR", "KYV_USERDATA_DIR", "KYV_LOCALDATA_DIR", "KYV_DESKTOP_DIR"})
        {
            environment.push_back("-u");
            environment.push_back(variable);
        }
        environment.push_back("HOME=" + (mDir / "home").string());
        environment.push_back("XDG_RUNTIME_DIR=" + (mDir / "run").string());
        for (const std::string& setting : controllertest::HostEnvironment())
            environment.push_back(setting);
        const std::string script = "cd '" + (mDir / "tree").string() + "'\n" + inBlock;
        return hosttest::runProgram("bash", {"-euo", "pipefail", "-c", script}, environment);
    }

    // The tree's file inName, kept beside the test program.
    Picture Keep(const std::string& inName) const
    {
        const std::string kept = pagescripts::PngPath("readme-" + inName);
        std::error_code error;
        fs::copy_file(mDir / "tree" / inName, kept, fs::copy_options::overwrite_existing, error);
        return editorshots::ReadPng(kept);
    }

    fs::path mDir;
};

// The first point a script clicks: "click X,Y".
bool ClickIn(const std::string& inBlock, int& outX, int& outY)
{
    std::smatch match;
    if (!std::regex_search(inBlock, match, std::regex("click ([0-9]+),([0-9]+)")))
        return false;
    outX = std::stoi(match[1]);
    outY = std::stoi(match[2]);
    return true;
}

// The Welcome block answers "No" in a fresh home: what it leaves is the
// editor as it opens for a user who answered long ago, the pointer resting
// where the click was. A click beside the button leaves the prompt up; one on
// "Yes" opens the tutorial list over the editor.
TEST_F(ReadmeExamplesTest, TheWelcomeExampleAnswersNo)
{
    const std::string block = docblocks::BlockWith(kWelcomeBlock);
    ASSERT_FALSE(block.empty());
    int x = 0;
    int y = 0;
    ASSERT_TRUE(ClickIn(block, x, y)) << block;
    const Rect no = Layout().Get("First Start MessagePopup Buttons 2").mRect;
    const std::string where = " (the prompt's No lies at " + std::to_string(no.mX) + "," + std::to_string(no.mY) + " " +
                              std::to_string(no.mW) + "x" + std::to_string(no.mH) + ", the block clicks " +
                              std::to_string(x) + "," + std::to_string(y) + ")";

    const hosttest::RunResult run = Run(block);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture answered = Keep("welcome.png");

    // The same editor in a home whose prompt was answered before.
    const fs::path home = mDir / "answered";
    for (const char* folder : {"programdata", "userdata", "localdata", "desktop"})
        fs::create_directories(home / folder);
    testsupport::PreAnswerWelcomePrompt(home / "userdata");
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.push_back("KYV_PROGRAMDATA_DIR=" + (home / "programdata").string());
    environment.push_back("KYV_USERDATA_DIR=" + (home / "userdata").string());
    environment.push_back("KYV_LOCALDATA_DIR=" + (home / "localdata").string());
    environment.push_back("KYV_DESKTOP_DIR=" + (home / "desktop").string());
    const std::string reference = pagescripts::PngPath("readme-welcome-reference.png");
    const hosttest::RunResult shot =
        hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", reference, "--script",
                           "move " + std::to_string(x) + "," + std::to_string(y) + "; sync"},
                          environment);
    ASSERT_EQ(shot.exitCode, 0) << shot.err << shot.out;
    const Picture editor = editorshots::ReadPng(reference);
    ASSERT_EQ(answered.mWidth, editor.mWidth);
    ASSERT_EQ(answered.mHeight, editor.mHeight);
    const Rect prompt = Layout().Get("First Start MessagePopup").mRect;
    EXPECT_LE(editorshots::Differences(answered, editor, prompt), 100) << "the prompt is still up" << where;
    const Rect whole = {0, 0, editor.mWidth, editor.mHeight};
    EXPECT_LE(editorshots::Differences(answered, editor, whole), 200)
        << "the editor after the block is not the one a user who answered No sees" << where;
}

// The Sound Design block, after the Welcome one in the same fresh home: its
// menu choice opens the "Sound Design Manager" window, or the snapshot fails.
TEST_F(ReadmeExamplesTest, TheSoundDesignExampleOpensItsWindow)
{
    const std::string welcome = docblocks::BlockWith(kWelcomeBlock);
    const std::string soundDesign = docblocks::BlockWith(kSoundDesignBlock);
    ASSERT_FALSE(welcome.empty());
    ASSERT_FALSE(soundDesign.empty());
    const hosttest::RunResult first = Run(welcome);
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    const hosttest::RunResult run = Run(soundDesign);
    ASSERT_EQ(run.exitCode, 0) << "the block's menu choice opened no Sound Design Manager window:\n"
                               << run.err << run.out;
    EXPECT_TRUE(fs::exists(mDir / "home" / ".local" / "share" / "Vorlake" / "sounddesignmode.txt"));
    const Picture window = Keep("sound-design.png");
    EXPECT_GT(window.mWidth, 0);
    EXPECT_NE(window.mWidth, 800) << "the picture is the editor's, not the window's";
}

} // namespace
