// The debug tool through the built bundle: with the "debug" marker in the
// machine data folder, Shift+D in the editor opens the debug tool window and
// an Alt+click on a knob selects it, the knob painting its debug frame in the
// editor's picture; without the marker the same script selects nothing.
#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using editorshots::Picture;
using editorshots::ReadPng;

class DebugToolSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMarker = std::filesystem::path(controllertest::IsolatedHome()) / "programdata" / "Vorlake" / "debugmode.txt";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(mMarker, ignored);
    }
    std::string PngPath(const std::string& inName)
    {
        const char* folder = std::getenv("KYV_PNG_DIR");
        return std::string(folder != nullptr ? folder : hosttest::tempDir().c_str()) + "/" + inName;
    }
    // Pure red pixels (the debug frame) in the header's volume knob.
    int FramePixels(const std::string& inPng)
    {
        static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
        const editorshots::Rect knob = layout.Get("Header MasterVol Knob").mRect;
        const Picture picture = ReadPng(inPng);
        return picture.Count(knob.mX - 2, knob.mY - 2, knob.mW + 4, knob.mH + 4, 0xFF0000, 40);
    }
    hosttest::RunResult Shoot(const std::string& inPng)
    {
        static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
        const editorshots::Rect knob = layout.Get("Header MasterVol Knob").mRect;
        const std::string script = "key shift+d; sync; click alt+" + std::to_string(knob.CentreX()) + "," +
                                   std::to_string(knob.CentreY()) + "; sync";
        return hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", inPng, "--script", script},
                                 controllertest::HostEnvironment());
    }

    std::filesystem::path mMarker;
};

TEST_F(DebugToolSnapshotTest, ShiftDThenAltClickFramesTheKnob)
{
    std::filesystem::create_directories(mMarker.parent_path());
    std::ofstream(mMarker) << "1";
    const std::string png = PngPath("debug-tool-selected-knob.png");
    const hosttest::RunResult run = Shoot(png);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_GT(FramePixels(png), 40) << "the selected knob paints its red debug frame";
}

TEST_F(DebugToolSnapshotTest, WithoutTheMarkerNothingIsSelected)
{
    std::error_code ignored;
    std::filesystem::remove(mMarker, ignored);
    const std::string png = PngPath("debug-tool-no-marker.png");
    const hosttest::RunResult run = Shoot(png);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_LT(FramePixels(png), 10) << "no debug frame without the marker";
}

} // namespace
