// The editor's choice between OpenGL and software drawing, made before any
// OpenGL call: the overrides, Mesa told to rasterise in software, and the
// device nodes a GPU driver would open.
#include "GUI/EditorRendererChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace
{

using Vorlake::WrapperLib::ChooseEditorRenderer;
using Vorlake::WrapperLib::HasGpuDevice;

// One environment and device state with the expected choice. The device state is passed in as a
// flag, so the result does not depend on the machine that runs the test.
struct ChoiceCase
{
    const char* mName;
    std::map<std::string, std::string> mEnvironment;
    bool mGpuDevice;
    bool mOpenGL;
    // Checking the reason as well as the choice tells apart rules that lead to the same renderer,
    // such as a software override and a missing GPU.
    const char* mReason;
};

TEST(EditorRendererChoice, OverridesComeFirstThenMesaThenTheDevices)
{
    // The cases fix the precedence: the software override, the OpenGL override, Mesa's variables,
    // then the device. An empty value, 0, off or False counts as not set, so the decision moves on
    // to the next rule: KYV_EDITOR_OPENGL=off without a GPU ends at "no GPU device", not at an
    // override. A GALLIUM_DRIVER that names a GPU driver such as zink decides nothing either.
    const ChoiceCase cases[] = {
        {"a GPU and nothing set", {}, true, true, "a GPU device is present"},
        {"no GPU", {}, false, false, "no GPU device"},
        {"software asked on a GPU", {{"KYV_EDITOR_SOFTWARE", "1"}}, true, false, "KYV_EDITOR_SOFTWARE is set"},
        {"software switched off", {{"KYV_EDITOR_SOFTWARE", "0"}}, true, true, "a GPU device is present"},
        {"software empty", {{"KYV_EDITOR_SOFTWARE", ""}}, true, true, "a GPU device is present"},
        {"software false", {{"KYV_EDITOR_SOFTWARE", "False"}}, true, true, "a GPU device is present"},
        {"OpenGL forced without a GPU", {{"KYV_EDITOR_OPENGL", "1"}}, false, true, "KYV_EDITOR_OPENGL is set"},
        {"OpenGL forced over Mesa's software",
         {{"KYV_EDITOR_OPENGL", "yes"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}},
         false,
         true,
         "KYV_EDITOR_OPENGL is set"},
        {"OpenGL switched off", {{"KYV_EDITOR_OPENGL", "off"}}, false, false, "no GPU device"},
        {"both set: software wins",
         {{"KYV_EDITOR_SOFTWARE", "1"}, {"KYV_EDITOR_OPENGL", "1"}},
         true,
         false,
         "KYV_EDITOR_SOFTWARE is set"},
        {"Mesa always in software", {{"LIBGL_ALWAYS_SOFTWARE", "true"}}, true, false, "LIBGL_ALWAYS_SOFTWARE is set"},
        {"Mesa's variable off", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, true, "a GPU device is present"},
        {"gallium llvmpipe", {{"GALLIUM_DRIVER", "llvmpipe"}}, true, false, "GALLIUM_DRIVER is llvmpipe"},
        {"gallium softpipe", {{"GALLIUM_DRIVER", "softpipe"}}, true, false, "GALLIUM_DRIVER is softpipe"},
        {"gallium GPU driver", {{"GALLIUM_DRIVER", "zink"}}, true, true, "a GPU device is present"},
    };
    for (const ChoiceCase& c : cases)
    {
        // Behaves like getenv: null for a variable that is not set, which differs from one set to
        // an empty string. The returned pointer belongs to the case's map, which outlives the
        // call.
        const auto lookup = [&](const char* inName) -> const char* {
            const auto it = c.mEnvironment.find(inName);
            return it == c.mEnvironment.end() ? nullptr : it->second.c_str();
        };
        const auto choice = ChooseEditorRenderer(lookup, c.mGpuDevice);
        EXPECT_EQ(choice.mOpenGL, c.mOpenGL) << c.mName;
        EXPECT_EQ(choice.mReason, c.mReason) << c.mName;
    }
    // A null lookup is accepted and leaves the decision to the device flag.
    EXPECT_FALSE(ChooseEditorRenderer(nullptr, false).mOpenGL);
}

// Gives each test a temporary folder that stands in for the device folder.
class GpuDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // do not clear each other's folder.
        mDevices = std::filesystem::temp_directory_path() /
                   ("kyv_gpu_devices_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an interrupted run may have left. This overload throws on failure, so a
        // test does not start on old nodes.
        std::filesystem::remove_all(mDevices);
        std::filesystem::create_directories(mDevices);
    }
    void TearDown() override
    {
        std::error_code error;
        // The overload with an error code does not throw, so a failed removal does not fail the
        // test; the next SetUp tries again.
        std::filesystem::remove_all(mDevices, error);
    }
    // Makes a one-byte regular file, since real device nodes need privileges. Detection therefore
    // has to go by path and name, not by file type.
    void Touch(const std::filesystem::path& inRelative) const
    {
        std::filesystem::create_directories((mDevices / inRelative).parent_path());
        std::ofstream(mDevices / inRelative).put('\0');
    }
    std::filesystem::path mDevices;
};

TEST_F(GpuDeviceTest, ARenderNodeAnNvidiaGpuOrWslsDeviceIsAGpu)
{
    // Location and number both matter: renderD128 counts under dri but not at the top, and nvidia0
    // counts while nvidiactl and nvidia-modeset, which share its prefix, do not.
    const std::pair<const char*, bool> cases[] = {
        {"dri/renderD128", true}, {"nvidia0", true},    {"dxg", true},
        {"dri/card0", false},     {"nvidiactl", false}, {"nvidia-modeset", false},
        {"dri/by-path/x", false}, {"null", false},      {"renderD128", false},
    };
    for (const auto& [node, gpu] : cases)
    {
        // Without a fresh folder the renderD128 of the first case would still be there and turn
        // the later negative cases positive.
        std::filesystem::remove_all(mDevices);
        std::filesystem::create_directories(mDevices);
        Touch(node);
        EXPECT_EQ(HasGpuDevice(mDevices), gpu) << node;
    }
}

TEST_F(GpuDeviceTest, AMissingDeviceFolderHasNoGpu)
{
    EXPECT_FALSE(HasGpuDevice(mDevices / "missing"));
    // SetUp has created this folder, so here it exists but is empty.
    EXPECT_FALSE(HasGpuDevice(mDevices));
}

} // namespace
