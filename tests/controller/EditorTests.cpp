// The editor in process, over the bundle's resources: the plug-in view's host
// face, the GUI built once and kept across views, widget edits reaching the
// host as gestures and host changes reaching the widgets.
#include "ControllerTestSupport.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "GUI/JucedGuiParamController.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "IUndoSystem.h"
#include "VST3/BaseController.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/stringconvert.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::DeclarativeUI::CpuMeter;
using Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled;

namespace
{

class EditorController : public Vorlake::KYV::KYVController
{
public:
    EditorController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
};

class Lines : public CLog::Output
{
public:
    Lines()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~Lines() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    int Count(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int count = 0;
        for (const std::string& line : mLines)
            count += line.find(inText) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new EditorController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
    }
    void TearDown() override
    {
        mController->setComponentHandler(nullptr);
        EXPECT_EQ(mController->terminate(), kResultOk);
    }
    IPtr<IPlugView> Open() { return owned(mController->createView(Vst::ViewType::kEditor)); }
    Vst::ParamID Id(const std::string& inTitle)
    {
        Vst::ParameterInfo info{};
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
            if (mController->getParameterInfo(i, info) == kResultOk &&
                VST3::StringConvert::convert(info.title, 128) == inTitle)
                return info.id;
        ADD_FAILURE() << "no parameter " << inTitle;
        return 0;
    }

    IPtr<EditorController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
};

TEST(JucedBaseViewTest, EmbedsOnlyInX11WindowsAndRefusesANullParent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Lines lines;
    JucedViewComp root;
    root.setSize(320, 200);
    IPtr<JucedBaseView> view = owned(new JucedBaseView(nullptr, ViewRect(0, 0, 320, 200), nullptr, &root, false));
    struct Case
    {
        const char* mType;
        tresult mResult;
    };
    for (const Case& c :
         {Case{"X11EmbedWindowID", kResultTrue}, Case{"HWND", kResultFalse}, Case{"X11EmbedWindowIDx", kResultFalse},
          Case{"x11embedwindowid", kResultFalse}, Case{"X11", kResultFalse}, Case{nullptr, kResultFalse}})
        EXPECT_EQ(view->isPlatformTypeSupported(c.mType), c.mResult) << (c.mType ? c.mType : "null");

    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(lines.Count("JucedBaseView::attached called with a null parent."), 1);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(1), "HWND"), kResultFalse);
    EXPECT_EQ(lines.Count("JucedBaseView::attached called with unsupported type HWND"), 1);
    EXPECT_FALSE(view->isOnDesktop());

    ViewRect size;
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 320);
    EXPECT_EQ(size.getHeight(), 200);
    ViewRect constrained(10, 20, 999, 999);
    ASSERT_EQ(view->checkSizeConstraint(&constrained), kResultOk);
    EXPECT_EQ(constrained.right, 330);
    EXPECT_EQ(constrained.bottom, 220);
    EXPECT_EQ(view->canResize(), kResultFalse);
}

TEST(JucedBaseViewTest, UndoMessagesAreCutAt150Characters)
{
    struct Case
    {
        std::size_t mLength;
        bool mRedo;
        std::string mExpected;
    };
    for (const Case& c :
         {Case{200, false, "\"" + std::string(146, 'a') + "...\" Undone !"},
          Case{149, false, "\"" + std::string(149, 'a') + "\" Undone !"},
          Case{150, true, "\"" + std::string(146, 'a') + "...\" Redone !"}, Case{0, true, "\"\" Redone !"}})
    {
        const std::string message = JucedBaseView::MakeUndoMessage(std::string(c.mLength, 'a'), c.mRedo);
        EXPECT_EQ(message, c.mExpected) << c.mLength;
    }
    // The quoted part is 147 characters before the ellipsis.
    const std::string cut = JucedBaseView::MakeUndoMessage(std::string(200, 'x'), false);
    EXPECT_EQ(cut.find("..."), 147u);
}

TEST(JucedGuiParamControllerTest, UnitTextsPickTheirUnitBySize)
{
    struct Case
    {
        const char* mBare;
        const char* mUnit;
        const char* mExpected;
    };
    for (const Case& c :
         {Case{"0.25", "s-ms", "250 ms"}, Case{"2", "s-ms", "2.00 s"}, Case{"1", "s-ms", "1.00 s"},
          Case{"999.96", "Hz-kHz", "1000.0 Hz"}, Case{"1000", "Hz-kHz", "1.00 kHz"}, Case{"1500", "ms-s", "1.50 s"},
          Case{"12.4", "ms-s", "12 ms"}, Case{"0.5", "s-ms prec-3-1", "500.0 ms"}, Case{"3", "s-ms prec-3", "3.000 s"},
          Case{"440", "Hz-kHz prec-0-3", "440 Hz"}, Case{"12345", "Hz-kHz prec-0-3", "12.345 kHz"},
          Case{"-3.5", "dB", "-3.5 dB"}, Case{"7", "", "7"}})
        EXPECT_EQ(JucedGuiParamController::FormatUnitValue(c.mBare, c.mUnit), c.mExpected) << c.mBare << " " << c.mUnit;
}

TEST_F(EditorTest, TheGuiIsBuiltOnceAndKeptAcrossTenViews)
{
    Lines lines;
    ViewRect first;
    for (int i = 0; i < 10; ++i)
    {
        IPtr<IPlugView> view = Open();
        ASSERT_TRUE(view);
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        if (i == 0)
            first = size;
        EXPECT_EQ(size.getWidth(), first.getWidth());
        EXPECT_EQ(size.getHeight(), first.getHeight());
    }
    EXPECT_EQ(first.getWidth(), 800);
    EXPECT_EQ(first.getHeight(), 600);
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);
    EXPECT_EQ(lines.Count("First CreateView finished"), 1);
    // Any name a host asks with gets the editor, and still from the one build.
    for (const char* name : {"other", static_cast<const char*>(nullptr)})
        EXPECT_TRUE(owned(mController->createView(name)));
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);
}

TEST_F(EditorTest, AnOlderViewGoingLeavesTheLiveViewAlone)
{
    IPtr<IPlugView> older = Open();
    IPtr<IPlugView> live = Open();
    ASSERT_TRUE(older && live);
    older = nullptr;
    ASSERT_NE(mController->GetPlugView(), nullptr);
    EXPECT_EQ(static_cast<IPlugView*>(mController->GetPlugView()), live.get());
    auto* view = dynamic_cast<JucedBaseView*>(mController->GetPlugView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), view);
    live = nullptr;
    EXPECT_EQ(mController->GetPlugView(), nullptr);
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), nullptr);
}

TEST_F(EditorTest, HostChangesShowInTheMeterAndWidgetEditsAreHostGestures)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* meter = dynamic_cast<CpuMeter*>(mController->GetUIBuilder()->FindComponent("CPU Meter"));
    ASSERT_NE(meter, nullptr);
    const Vst::ParamID volume = Id("Master Volume");

    ASSERT_EQ(mController->setParamNormalized(volume, 0.237), kResultOk);
    EXPECT_EQ(meter->GetText(), "23%");

    std::vector<std::string> calls;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) { calls.push_back(inCall.describe()); });
    static_cast<IViewControlled*>(meter)->SetActiveParamsValue(0.5f, true);
    mHandler->setListener(nullptr);
    const std::string id = std::to_string(volume);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "beginEdit " + id);
    EXPECT_EQ(calls[1].rfind("performEdit " + id + " 0.5", 0), 0u) << calls[1];
    EXPECT_EQ(calls.back(), "endEdit " + id);
    EXPECT_EQ(meter->GetText(), "50%");
    EXPECT_NEAR(mController->getParamNormalized(volume), 0.5, 1e-6);
}

// A drag is one gesture: one begin and one end edit around all its writes.
TEST_F(EditorTest, AWidgetGestureReachesTheHostAsOneEdit)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    auto* meter = dynamic_cast<CpuMeter*>(mController->GetUIBuilder()->FindComponent("CPU Meter"));
    ASSERT_NE(meter, nullptr);
    auto& widget = static_cast<IViewControlled&>(*meter);
    const std::string id = std::to_string(Id("Master Volume"));
    std::vector<std::string> calls;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) {
        if (inCall.describe().find(" " + id) != std::string::npos)
            calls.push_back(inCall.describe().substr(0, inCall.describe().find(' ')));
    });
    widget.BeginEditOfActiveParams();
    widget.SetActiveParamsValue(0.25f, true);
    widget.SetActiveParamsValue(0.75f, true);
    widget.EndEditOfActiveParams();
    mHandler->setListener(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"beginEdit", "performEdit", "performEdit", "endEdit"}));
    EXPECT_NEAR(mController->getParamNormalized(Id("Master Volume")), 0.75, 1e-6);
}

TEST_F(EditorTest, AnUnsupportedRateShowsTheWarningAndAsksForARestart)
{
    std::vector<std::string> calls;
    mHandler->setListener([&](const kyvhost::HandlerCall& inCall) { calls.push_back(inCall.describe()); });
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 22050.0};
    ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    for (int i = 0; i < 20; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    mHandler->setListener(nullptr);
    auto* popup = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup*>(
        mController->GetUIBuilder()->FindComponent("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageText(), "This sample rate is not supported. Please select a sample rate between " +
                                           std::to_string(static_cast<long long>(mController->GetMinSampleRate())) +
                                           " Hz and 384000 Hz.");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "restartComponent 0x8"), calls.end());
}

// Widgets find the history through their builder: an envelope editor's point
// addition must open its transaction in the controller's own undo system.
TEST_F(EditorTest, WidgetTransactionsLandInTheControllersHistory)
{
    IPtr<IPlugView> view = Open();
    ASSERT_TRUE(view);
    using Vorlake::JuceVorlakeLib::IUndoSystem;
    IUndoSystem* history = mController->GetUndoSystemGetter().GetUndoSystem();
    IUndoSystem* found = Vorlake::JuceVorlakeLib::Envelopes::FindUndoSystem(mController->GetUIBuilder());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, history);

    // The history refuses changes for a while after the controller clears
    // it, so the transaction itself is what is checked: opened and closed in
    // the controller's history by the widget's guard.
    ASSERT_FALSE(history->IsInTransaction());
    {
        const Vorlake::JuceVorlakeLib::ScopedUndoTransaction transaction(found, "Env : Adding Point");
        EXPECT_TRUE(history->IsInTransaction());
    }
    EXPECT_FALSE(history->IsInTransaction());
}

// A rebuild builds the GUI again and the live view takes the new root and
// builder; an older view the host still holds must not rebuild.
TEST_F(EditorTest, RebuildSwapsInTheNewRootOnlyForTheLiveView)
{
    IPtr<IPlugView> older = Open();
    IPtr<IPlugView> live = Open();
    ASSERT_TRUE(older && live);
    auto* olderView = dynamic_cast<JucedBaseView*>(older.get());
    auto* liveView = dynamic_cast<JucedBaseView*>(live.get());
    ASSERT_TRUE(olderView && liveView);
    EXPECT_FALSE(liveView->CanRenderOpenGL()) << "no OpenGL frames before the host window is attached";

    EXPECT_FALSE(olderView->Rebuild());
    EXPECT_EQ(mController->GetGuiLoadCount(), 1);

    ASSERT_TRUE(liveView->Rebuild());
    EXPECT_EQ(mController->GetGuiLoadCount(), 2);
    EXPECT_EQ(liveView->GetViewComp(), mController->GetViewComp());
    EXPECT_EQ(liveView->GetBuilder(), mController->GetUIBuilder());
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), liveView);
    EXPECT_TRUE(liveView->IsGuiLoaded());
    ViewRect size;
    ASSERT_EQ(live->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 800);
    EXPECT_NE(mController->GetUIBuilder()->FindComponent("CPU Meter"), nullptr);
    older = nullptr;
    EXPECT_EQ(mController->GetViewComp()->getParentComponent(), liveView);
}

} // namespace
