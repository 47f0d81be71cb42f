// The controller's undo recording over the bundle's description: a gesture of
// a recorded edit source becomes one named change, undo and redo apply it
// without recording themselves, and the recording switch stops and clears it.

#include "ControllerTestSupport.h"
#include "MappingStorage.h"

#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

class UndoTestController : public Vorlake::KYV::KYVController
{
public:
    UndoTestController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
    }
    std::unique_ptr<IEngineHost> CreateEngineHost() override { return nullptr; }
};

struct CountingListener : Vorlake::JuceVorlakeLib::IUndoSystem::Listener
{
    void UndoSystemChanged() override { ++mCalls; }
    int mCalls = 0;
};

// The first continuous host-visible parameter of slot 0 that presets save and
// every edit source may record.
std::optional<std::uint32_t> FindRecordedParameter(BaseController& ioController)
{
    for (std::uint32_t id = 0; id < 2000; ++id)
    {
        const ParamDescriptor& descriptor = ioController.GetDescriptorOfId(id);
        if (ioController.FindParamInSlot(id) == nullptr || descriptor.mName.empty() || descriptor.mIsList ||
            !descriptor.mDefaultValue.IsFloat())
            continue;
        if ((descriptor.mFlags & 0x2) != 0 && (descriptor.mFlags & (0x20 | 0x2000 | 0x4000)) == 0)
            return id;
    }
    return std::nullopt;
}

void WaitPastMergeWindow()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// A fresh instance starts from the factory bank's default preset, loaded as
// any preset is: it opens unmodified, with nothing to undo, also once the
// messages its start posted have run and the quiet time after a clear is over.
TEST(UndoController, AFreshInstanceOpensUnmodifiedWithNothingToUndo)
{
    controllertest::IsolatedHome();
    IPtr<UndoTestController> controller = owned(new UndoTestController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    ASSERT_FALSE(controller->GetDefaultPresetData().mId.mName.empty()) << "the start loads a default preset";
    PresetManager& manager = *controller->GetPresetManager();
    UndoSystem& undo = controller->GetUndoSystem();
    const auto check = [&](const char* inWhen) {
        EXPECT_EQ(undo.GetNumTransactions(), 0) << inWhen << ": " << undo.GetEntryName(1);
        EXPECT_FALSE(undo.CanUndo()) << inWhen;
        EXPECT_FALSE(manager.IsModified()) << inWhen;
        EXPECT_TRUE(undo.IsAtCleanMark()) << inWhen;
    };
    check("after initialize");
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::nanoseconds(UndoSystem::kQuietTimeAfterClearNs) + std::chrono::milliseconds(100);
         std::chrono::steady_clock::now() < end;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    check("after the posted messages");
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST(UndoController, AGestureBecomesOneChangeThatUndoAndRedoApply)
{
    controllertest::IsolatedHome();
    IPtr<UndoTestController> controller = owned(new UndoTestController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    const auto id = FindRecordedParameter(*controller);
    ASSERT_TRUE(id.has_value());

    UndoSystem& undo = controller->GetUndoSystem();
    // The plug-in opens the factory bank's default preset while it initialises,
    // which starts it with a cleared history: changes are taken again once the
    // quiet time after a clear is over.
    std::this_thread::sleep_for(std::chrono::nanoseconds(UndoSystem::kQuietTimeAfterClearNs) +
                                std::chrono::milliseconds(50));
    CountingListener listener;
    controller->GetUndoSystemGetter().AddUndoListener(&listener);
    EXPECT_TRUE(controller->IsUndoRecording());

    const float start = controller->GetParamValueById(*id);
    const float target = start < 0.5f ? 0.8f : 0.2f;
    controller->BeginEdit(BaseController::kSourceGesture, *id);
    controller->PerformEditOnMessageThread(13, *id, ParamValue((start + target) / 2));
    WaitPastMergeWindow();
    controller->PerformEditOnMessageThread(13, *id, ParamValue(target));
    controller->EndEdit(BaseController::kSourceGesture, *id);

    ASSERT_EQ(undo.GetNumTransactions(), 1);
    const std::string name = controller->GetParamInterface(*id)->GetName();
    EXPECT_EQ(undo.GetEntryName(1).rfind(name + " : ", 0), 0u) << undo.GetEntryName(1);
    EXPECT_GE(listener.mCalls, 1);

    undo.Undo();
    EXPECT_FLOAT_EQ(controller->GetParamValueById(*id), start);
    undo.Redo();
    EXPECT_FLOAT_EQ(controller->GetParamValueById(*id), target);
    EXPECT_EQ(undo.GetNumTransactions(), 1);
    EXPECT_FALSE(undo.IsBusy());

    // With recording switched off (and the history cleared) edits leave no trace.
    controller->SetUndoRecording(false, true);
    EXPECT_EQ(undo.GetNumTransactions(), 0);
    WaitPastMergeWindow();
    controller->PerformEditOnMessageThread(13, *id, ParamValue(start));
    EXPECT_EQ(undo.GetNumTransactions(), 0);

    controller->GetUndoSystemGetter().RemoveUndoListener(&listener);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST(UndoController, APresetLoadedFromTheBrowserIsUndoneAsOneChange)
{
    controllertest::IsolatedHome();
    IPtr<UndoTestController> controller = owned(new UndoTestController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    std::this_thread::sleep_for(std::chrono::nanoseconds(UndoSystem::kQuietTimeAfterClearNs) +
                                std::chrono::milliseconds(50));
    UndoSystem& undo = controller->GetUndoSystem();
    ASSERT_EQ(undo.GetNumTransactions(), 0);
    PresetManager& manager = *controller->GetPresetManager();
    PresetBrowserController& browser = *controller->GetPresetBrowserController();
    browser.SetBrowserReady(true);
    browser.RefreshPresetList(true, false);
    const std::string before = manager.GetCurrentPreset().mId.mName;
    const auto& results = browser.GetModel()->GetResults();
    int row = 0;
    while (row < static_cast<int>(results.size()) && results[static_cast<std::size_t>(row)].mId.mName == before)
        ++row;
    ASSERT_LT(row, static_cast<int>(results.size())) << "a factory preset other than " << before;
    const std::string chosen = results[static_cast<std::size_t>(row)].mId.mName;

    // A row of the result list, loaded as a click in the list loads it.
    ASSERT_TRUE(browser.LoadResultAtIndex(row));
    const auto loaded = [&] { return manager.GetCurrentPreset().mId.mName == chosen && !manager.IsLoading(); };
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !loaded() && std::chrono::steady_clock::now() < end;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    ASSERT_TRUE(loaded());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(undo.GetNumTransactions(), 1);

    undo.Undo();
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (undo.IsBusy() || manager.IsLoading()) && std::chrono::steady_clock::now() < end;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, before);
    undo.Redo();
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (undo.IsBusy() || manager.IsLoading()) && std::chrono::steady_clock::now() < end;)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, chosen);
    EXPECT_EQ(undo.GetNumTransactions(), 1);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The recording asks the controller's own macro mappings what a host
// automation moves along. This instrument's owners are macros, whose several
// targets are none of them a single one: the automation arms no skip, and the
// user's next edit of the macro's target is recorded.
TEST(UndoController, TheMacroMappingsTellTheRecordingWhatAHostAutomationMoves)
{
    controllertest::IsolatedHome();
    IPtr<UndoTestController> controller = owned(new UndoTestController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    IUndoRecordingHost& recording = controller->GetControllerUndo();
    const std::uint32_t macro = controllertest::SlotParamId("Macro1");
    std::int32_t mapped = -1;
    ASSERT_TRUE(controller->GetParamMappingMgr().GetMappingTarget(static_cast<std::int32_t>(macro), mapped, 0))
        << "macro 1 drives its default destination";
    const auto target = static_cast<std::uint32_t>(mapped);
    EXPECT_TRUE(recording.IsMappedParamEnabled(macro));
    EXPECT_FALSE(recording.IsMappedParamEnabled(target)) << "the target drives nothing";
    EXPECT_EQ(recording.GetMacroMappingOfParam(macro), std::nullopt);

    UndoSystem& undo = controller->GetUndoSystem();
    const int before = undo.GetNumTransactions();
    const double start = controller->getParamNormalized(macro);
    const float targetBefore = controller->GetParamValueById(target);
    ASSERT_EQ(controller->setParamNormalized(macro, start < 0.5 ? 0.9 : 0.1), kResultOk);
    EXPECT_NE(controller->GetParamValueById(target), targetBefore) << "the macro moved its target";
    EXPECT_EQ(undo.GetNumTransactions(), before) << "the automation and its macro move are not recorded";
    // The user's own edit of the target, a whole gesture (which the quiet
    // time after the start's clear does not drop).
    const float value = controller->GetParamValueById(target) < 0.5f ? 0.8f : 0.2f;
    controller->PerformEditOnMessageThread(BaseController::kSourceGesture, target, ParamValue(value));
    ASSERT_EQ(undo.GetNumTransactions(), before + 1);
    const std::string name = controller->GetParamInterface(target)->GetName();
    EXPECT_EQ(undo.GetEntryName(before + 1).rfind(name + " : ", 0), 0u) << undo.GetEntryName(before + 1);
    EXPECT_EQ(controller->terminate(), kResultOk);
}

} // namespace
