// A test of the bundle's editor through kyv-host snapshot on data folders of
// its own (presets root, user data, preferences), as a user who answered the
// welcome prompt: the host's environment, the runs and their pictures.
#pragma once

#include "PageScripts.h"
#include "tests/support/AnsweredWelcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace editorhome
{

class EditorHomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
        for (const char* folder : {"programdata", "userdata", "localdata", "home", "desktop", "out"})
            std::filesystem::create_directories(std::filesystem::path(mDir) / folder);
        testsupport::PreAnswerWelcomePrompt(std::filesystem::path(mDir) / "userdata");
    }

    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment = controllertest::HostEnvironment();
        environment.push_back("HOME=" + mDir + "/home");
        environment.push_back("KYV_PROGRAMDATA_DIR=" + mDir + "/programdata");
        environment.push_back("KYV_USERDATA_DIR=" + mDir + "/userdata");
        environment.push_back("KYV_LOCALDATA_DIR=" + mDir + "/localdata");
        environment.push_back("KYV_DESKTOP_DIR=" + mDir + "/desktop");
        return environment;
    }

    hosttest::RunResult Snapshot(const std::string& inPng, const std::string& inScript,
                                 std::vector<std::string> inOptions = {}) const
    {
        std::vector<std::string> args = {"snapshot", mBundle, "--out", pagescripts::PngPath(inPng),
                                         "--script", inScript};
        args.insert(args.end(), inOptions.begin(), inOptions.end());
        std::vector<std::string> environment = Environment();
        if (!mDisplay.empty())
            environment.push_back(mDisplay);
        return hosttest::runHost(args, environment);
    }

    // Runs a script that must succeed; its picture.
    editorshots::Picture Shoot(const std::string& inPng, const std::string& inScript,
                               std::vector<std::string> inOptions = {})
    {
        const hosttest::RunResult run = Snapshot(inPng, inScript, std::move(inOptions));
        EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
        return editorshots::ReadPng(pagescripts::PngPath(inPng));
    }

    std::filesystem::path PresetsRoot() const
    {
        return std::filesystem::path(mDir) / "programdata" / "Vorlake" / "Presets";
    }

    std::string mDir;
    // The bundle the editor is opened from (a test may use a copy).
    std::string mBundle = KYV_BUNDLE;
    // An X server of the test's own, when set ("DISPLAY=:N").
    std::string mDisplay;
};

} // namespace editorhome
