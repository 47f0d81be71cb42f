// A controller without engine that reads small actions files written by the
// test into a folder of its own isolated home.
#pragma once

#include "ControllerTestSupport.h"
#include "EditsTestSupport.h"

#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace editstest
{

// The derived test names the folder, so suites with different names keep their files apart. The
// helpers need SetUp to have run, because the folder path and the controller are set there.
class ActionsFileTest : public ::testing::Test
{
protected:
    explicit ActionsFileTest(std::string inFolderName) : mFolderName(std::move(inFolderName)) {}

    void SetUp() override
    {
        mFolder = controllertest::IsolatedHome() + "/" + mFolderName;
        std::filesystem::create_directories(mFolder);
        // owned takes over the reference that new created without adding another, so the pointer's
        // release balances it.
        mController = Steinberg::owned(new ActionsController());
        mHost = Steinberg::owned(new Steinberg::Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), Steinberg::kResultOk);
    }
    // Runs before the members are destroyed, so the host passed to initialize is still held during
    // terminate.
    void TearDown() override { mController->terminate(); }

    std::string Write(const std::string& inName, const std::string& inBody)
    {
        const std::string path = mFolder + "/" + inName;
        // The temporary stream closes at the end of this statement, so the whole body is on disk
        // before the path is returned.
        std::ofstream(path) << inBody;
        return path;
    }
    // The message of the exception that loading the file throws (empty when none).
    std::string LoadError(const std::string& inBody)
    {
        try
        {
            // Each call overwrites the same file.
            mController->Load(Write("broken_actions.xml", inBody));
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }
    std::uint32_t Id(const char* inName)
    {
        const auto [id, found] = Vorlake::WrapperLib::FindSlotParamIdByName(
            Vorlake::WrapperLib::BaseController::kMainInstrumentId, 0, inName);
        // A non-fatal check, since fatal ones need a void function.
        EXPECT_TRUE(found) << inName;
        return id;
    }
    // A parameter without a value reads as -1.
    float Value(std::uint32_t inId) { return mController->GetFloatValue(inId).value_or(-1.f); }

    std::string mFolderName;
    std::string mFolder;
    Steinberg::IPtr<ActionsController> mController;
    Steinberg::IPtr<Steinberg::Vst::HostApplication> mHost;
};

} // namespace editstest
