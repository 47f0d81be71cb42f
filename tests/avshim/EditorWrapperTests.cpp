// The editor's life cycle through the shell over the recording plug-in's
// view: the AAX GUI object asks the fake host, which frames, attaches,
// resizes, relays gestures and releases the view exactly once per opening;
// a view the plug-in keeps alive after the close fails the host's check.
#include "CWrapperGUI.h"
#include "LogLevelScope.h"
#include "RecordingSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using avshimtest::LogLevelScope;
using avshimtest::RecordingLog;
using avshimtest::RecordingSession;
using avshimtest::ScopedSwitch;

namespace
{
class RecordingContainer final : public AAX_IViewContainer
{
public:
    std::vector<std::string> mCalls;
    std::int32_t GetType() override { return kType_X11Window; }
    void* GetPtr() override { return reinterpret_cast<void*>(0x2A); }
    AAX_Result SetViewSize(const AAX_Point& inSize) override
    {
        mCalls.push_back("size " + std::to_string(int(inSize.horz)) + "x" + std::to_string(int(inSize.vert)));
        return AAX_SUCCESS;
    }
    AAX_Result GetModifiers(std::uint32_t* outModifiers) override
    {
        *outModifiers = 4;
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID inID, std::uint32_t inModifiers) override
    {
        return Gesture("down", inID, inModifiers);
    }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID inID, std::uint32_t inModifiers) override
    {
        return Gesture("drag", inID, inModifiers);
    }
    AAX_Result HandleParameterMouseUp(AAX_CParamID inID, std::uint32_t inModifiers) override
    {
        return Gesture("up", inID, inModifiers);
    }

private:
    AAX_Result Gesture(const char* inKind, AAX_CParamID inID, std::uint32_t inModifiers)
    {
        mCalls.push_back(std::string(inKind) + " " + inID + " " + std::to_string(inModifiers));
        return AAX_SUCCESS;
    }
};

// The recording plug-in's lines about its view.
std::vector<std::string> ViewLines(const std::filesystem::path& inLog)
{
    std::vector<std::string> lines;
    std::ifstream file(inLog);
    for (std::string line; std::getline(file, line);)
        if (line == "createView" || line == "view destroyed" || line.rfind("attached ", 0) == 0)
            lines.push_back(line);
    return lines;
}
} // namespace

TEST(AvshimEditorWrapper, OpensSizesRelaysAndClosesThePluginsView)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("avshim_view_" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(log);
    {
        RecordingSession session;
        ::setenv("KYV_RECORDING_LOG", log.c_str(), 1);
        IFakeHost& host = session.Host();
        float width = -1.0f, height = -1.0f;
        host.GetViewSize(width, height);
        EXPECT_EQ(width, -1.0f);
        RecordingContainer container;
        for (int opening = 0; opening < 2; ++opening)
        {
            host.CreateGUI(&container);
            host.GetViewSize(width, height);
            EXPECT_EQ(width, 320.0f);
            EXPECT_EQ(height, 240.0f);
            host.CloseGUI();
        }
        // A second close has nothing left to release; the size stays the host's.
        host.CloseGUI();
        width = height = -1.0f;
        host.GetViewSize(width, height);
        EXPECT_EQ(width, -1.0f);
        const std::vector<std::string> once = {"size 320x240", "down 5 4", "drag 5 4", "up 5 4"};
        std::vector<std::string> expected = once;
        expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(container.mCalls, expected);
    }
    ::unsetenv("KYV_RECORDING_LOG");
    const std::vector<std::string> opening = {"createView", "attached X11EmbedWindowID with frame", "view destroyed"};
    std::vector<std::string> expected = opening;
    expected.insert(expected.end(), opening.begin(), opening.end());
    EXPECT_EQ(ViewLines(log), expected);
    std::filesystem::remove(log);
}

// A view made for a window that was not there yet (no native pointer) is
// kept for the next call and already tells its size, which the host sizes its
// window by; before, the size was given only once the view was attached.
TEST(AvshimEditorWrapper, AViewNotYetAttachedTellsItsSize)
{
    class NoWindowYet final : public AAX_IViewContainer
    {
    public:
        std::int32_t GetType() override { return kType_X11Window; }
        void* GetPtr() override { return nullptr; }
        AAX_Result SetViewSize(const AAX_Point&) override { return AAX_SUCCESS; }
        AAX_Result GetModifiers(std::uint32_t*) override { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseDown(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseDrag(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseUp(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
    };
    RecordingSession session;
    NoWindowYet container;
    session.Host().CreateGUI(&container);
    float width = -1.0f, height = -1.0f;
    session.Host().GetViewSize(width, height);
    // The recording view's size until it is attached (it asks for 320 x 240 then).
    EXPECT_EQ(width, 200.0f);
    EXPECT_EQ(height, 100.0f);
    session.Host().CloseGUI();
}

TEST(AvshimEditorWrapper, AViewLeftAliveAfterItsEditorClosedFailsItsCheck)
{
    RecordingSession session;
    RecordingLog log("avshim_view_kept");
    IFakeHost& host = session.Host();
    RecordingContainer container;
    LogLevelScope level("fakehost", kLogError);

    // A view that goes with its editor: no check fails.
    host.CreateGUI(&container);
    host.CloseGUI();
    EXPECT_FALSE(level.mLog.Contains("ret == 0")) << level.mLog.All();
    EXPECT_EQ(log.Lines("view destroyed").size(), 1u);

    ScopedSwitch keep("KYV_RECORDING_KEEP_VIEW");
    host.CreateGUI(&container);
    host.CloseGUI();
    EXPECT_TRUE(level.mLog.Contains("assert fail  => ret == 0\nat file : CFakeHostVST3.cpp:")) << level.mLog.All();
    EXPECT_TRUE(level.mLog.Contains("\n mView not released")) << level.mLog.All();
    EXPECT_EQ(log.Lines("view destroyed").size(), 1u) << "the plug-in keeps the second view";

    // Failed checks turned into exceptions: the close throws the check's
    // text, and the editor is closed all the same.
    level.Set(kLogExcept);
    host.CreateGUI(&container);
    try
    {
        host.CloseGUI();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "ret == 0");
    }
    float width = -1.0f, height = -1.0f;
    host.GetViewSize(width, height);
    EXPECT_EQ(width, -1.0f) << "the editor is still open";
    // A new opening makes a new view.
    log.Clear();
    host.CreateGUI(&container);
    EXPECT_EQ(log.Lines("createView").size(), 1u);
    host.GetViewSize(width, height);
    EXPECT_EQ(width, 320.0f);
    level.Set(kLogError);
    host.CloseGUI();
}

// A host that ends the effect before its editor: the view is removed and
// released while the controller that made it still runs.
TEST(AvshimEditorWrapper, EndingTheEffectWithItsEditorOpenClosesTheViewBeforeTheController)
{
    RecordingSession session;
    RecordingLog log("avshim_quit_open");
    IFakeHost& host = session.Host();
    RecordingContainer container;
    host.CreateGUI(&container);
    host.Quit();
    std::vector<std::string> order;
    for (const std::string& line : log.Lines(""))
        if (line == "view removed" || line == "view destroyed" || line == "terminate")
            order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"view removed", "view destroyed", "terminate"}));
    float width = -1.0f, height = -1.0f;
    host.GetViewSize(width, height);
    EXPECT_EQ(width, -1.0f) << "the editor is still open";
}

TEST(AvshimEditorWrapper, WithoutAPluginEveryGuiCallSucceedsAndShowsNothing)
{
    auto* parameters = new Avshim_Parameters([](Avshim_Parameters&) { return std::unique_ptr<IFakeHost>(); });
    AaxProbe::Controller controller(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    controller.SetEffectParameters(parameters);
    parameters->Initialize(&controller);
    AAX_IEffectGUI* gui = CWrapperGUI::Create();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->Initialize(&controller), AAX_SUCCESS);
    RecordingContainer container;
    AAX_Point size;
    size.horz = 7.0f;
    size.vert = 9.0f;
    EXPECT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 7.0f);
    EXPECT_EQ(size.vert, 9.0f);
    EXPECT_TRUE(container.mCalls.empty());
    gui->Uninitialize();
    gui->Release();
    parameters->Release();
}
