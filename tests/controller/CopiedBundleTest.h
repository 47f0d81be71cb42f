// A test over a copy of the built bundle in its own folder, with its own user
// and program data folders: the test may add a log.conf to the copy, and the
// presets root (with db.db3) is the test's own.
#pragma once

#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "tests/support/AnsweredWelcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace controllertest
{

class CopiedBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = hosttest::tempDir();
        mBundle = mFolder / "KYV V.vst3";
        hosttest::copyBundle(KYV_BUNDLE, mBundle.string());
        mEnv = HostEnvironment();
        mEnv.push_back("KYV_USERDATA_DIR=" + (mFolder / "config").string());
        mEnv.push_back("KYV_PROGRAMDATA_DIR=" + (mFolder / "data").string());
        testsupport::PreAnswerWelcomePrompt(mFolder / "config");
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    std::filesystem::path Database() const { return mFolder / "data" / "Vorlake" / "Presets" / "db.db3"; }
    std::filesystem::path mFolder;
    std::filesystem::path mBundle;
    std::vector<std::string> mEnv;
};

} // namespace controllertest
