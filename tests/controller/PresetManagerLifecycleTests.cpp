// The preset manager in the controller's lifecycle: created by initialize with
// its loader thread, linked to the undo history and the browser controller,
// loading presets into the live parameters, followed by the hardware display,
// and gone after terminate with no load step left to run, however often the
// controller starts again.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "Undo/UndoPresetFiles.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedParams.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;

namespace
{

// The product controller over the bundle's resources, with a GUI file of the
// test's own so that it opens a preset database and makes a browser controller.
class PresetsController : public Vorlake::KYV::KYVController
{
public:
    explicit PresetsController(const std::string& inGuiFile)
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        mGUIXML = inGuiFile;
    }
    OutputHWManager& Hardware() { return *mOutputHWManager; }
};

class PresetManagerLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        static const std::string folder = hosttest::tempDir() + "/presets_lifecycle";
        mFolder = folder;
        std::filesystem::create_directories(mFolder);
        std::ofstream(mFolder + "/KYV V_gui.xml") << "<rootnode/>";
    }

    IPtr<PresetsController> Make() { return owned(new PresetsController(mFolder + "/KYV V_gui.xml")); }
    IPtr<Vst::HostApplication> Host() { return owned(new Vst::HostApplication("Test Host")); }

    std::uint32_t MasterVolumeId()
    {
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MasterVol");
        EXPECT_TRUE(found);
        return id;
    }

    // A preset file of the product holding one master volume.
    PresetLoadRequest Request(const std::string& inName, float inMasterVolume)
    {
        const std::filesystem::path folder = std::filesystem::path(mFolder) / "files";
        std::filesystem::create_directories(folder);
        PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mPack = "Lifecycle";
        preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        preset.mValues["MasterVol"] = inMasterVolume;
        EXPECT_TRUE(PresetData::WritePresetFile(folder / inName, preset));
        PresetLoadRequest request;
        request.mPath = (folder / inName).wstring();
        request.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
        request.mAsync = 1;
        return request;
    }

    // Runs the message thread until the controller's loads are done (bounded).
    static void Settle(BaseController& ioController)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            JuceMessagePump::DispatchPending();
            PresetManager* manager = ioController.GetPresetManager();
            if (manager == nullptr)
                break;
            auto* loader = dynamic_cast<AsyncPresetLoader*>(manager->GetAsyncPresetLoader());
            if (loader != nullptr && !loader->IsBusy() && loader->GetWaitingCount() == 0 && !manager->IsLoading())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }

    // Preset loader threads of the process (thread names are cut to 15 characters).
    static int LoaderThreads()
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        {
            std::ifstream in(entry.path() / "comm");
            std::string name;
            std::getline(in, name);
            count += name.rfind("AsyncPresetLoad", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    std::string mFolder;
};

TEST_F(PresetManagerLifecycleTest, EachInitializeMakesOneLinkedManagerAndTerminateRemovesIt)
{
    auto controller = Make();
    auto host = Host();
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << round;
        PresetManager* manager = controller->GetPresetManager();
        ASSERT_NE(manager, nullptr) << round;
        EXPECT_EQ(manager->GetController(), controller.get());
        EXPECT_TRUE(manager->HasListeners());
        // The loader thread runs while the controller is initialised.
        EXPECT_EQ(LoaderThreads(), 1) << round;
        // Saves register in the controller's database, and the manager's
        // temporary files share the undo history's private folder.
        ASSERT_NE(controller->GetPresetBrowserController(), nullptr);
        EXPECT_EQ(manager->FindPresetBrowserController(), controller->GetPresetBrowserController());
        EXPECT_EQ(manager->FindPresetDatabase(), controller->GetPresetBrowserController());
        // The preset menus list the controller's presets.
        EXPECT_EQ(manager->FindPresetBrowserQueries(), controller->GetPresetBrowserController());
        // The browser controller reports its database updates to that manager.
        EXPECT_EQ(controller->GetPresetBrowserController()->GetPresetManager(), manager);
        const auto undoFolder = controller->GetControllerUndo().GetTemporaryPresetFolder();
        ASSERT_NE(undoFolder, nullptr);
        EXPECT_EQ(&manager->GetTemporaryPresetFolder(), undoFolder.get());
        EXPECT_EQ(undoFolder->GetParent(),
                  Vorlake::JuceVorlakeLib::PresetPathFromUtf8(Vorlake::JuceVorlakeLib::GetPresetsRootFolder()) / "tmp");
        // The parts start inactive and the hardware filter display at its first item.
        if (const auto slotActive = controller->GetReservedGlobalParamId(kReservedGlobalSlotActive, 0))
        {
            EXPECT_EQ(controller->GetParamValueById(*slotActive), 0.f);
            EXPECT_EQ(controller->GetParamValueById(*slotActive + 1), 0.f);
        }
        if (const auto display =
                controller->GetReservedInternalParamId(PresetManager::kReservedInternalHardwareFilterDisplay, 0))
        {
            EXPECT_EQ(controller->GetParamValueById(*display), 0.f);
        }
        // The controller heard the current preset at the end of initialize.
        EXPECT_GE(controller->Hardware().mDisplayRefreshes, 1);

        EXPECT_EQ(controller->terminate(), kResultOk) << round;
        EXPECT_EQ(controller->GetPresetManager(), nullptr);
        EXPECT_EQ(controller->GetControllerUndo().GetTemporaryPresetFolder(), nullptr);
        EXPECT_EQ(LoaderThreads(), 0) << round;
    }
}

TEST_F(PresetManagerLifecycleTest, PresetFilesLoadIntoTheLiveParametersAndTheDisplayFollows)
{
    auto controller = Make();
    ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
    PresetManager& manager = *controller->GetPresetManager();
    const std::uint32_t volume = MasterVolumeId();
    ASSERT_GT(std::fabs(controller->GetParamValueById(volume) - 0.75f), 0.01f);

    manager.PostLoad(Request("Loud", 0.75f));
    Settle(*controller);
    EXPECT_NEAR(controller->GetParamValueById(volume), 0.75f, 1e-4f);
    EXPECT_EQ(manager.GetCurrentPreset().mId.mName, "Loud");
    EXPECT_FALSE(manager.IsModified());
    EXPECT_FALSE(controller->Hardware().IsPresetModified());

    // An edit marks the display modified once; a new current preset copies the
    // manager's state back.
    const int refreshes = controller->Hardware().mDisplayRefreshes;
    manager.AnnounceModification(manager.GetCurrentPreset().mId, 0, -1);
    JuceMessagePump::DispatchPending();
    EXPECT_TRUE(controller->Hardware().IsPresetModified());
    EXPECT_EQ(controller->Hardware().mDisplayRefreshes, refreshes + 1);
    manager.AnnounceModification(manager.GetCurrentPreset().mId, 0, -1);
    JuceMessagePump::DispatchPending();
    EXPECT_EQ(controller->Hardware().mDisplayRefreshes, refreshes + 1);

    manager.SetModified(false);
    manager.NotifyCurrentPresetChanged();
    EXPECT_FALSE(controller->Hardware().IsPresetModified());
    EXPECT_GT(controller->Hardware().mPresetLineRefreshes, 0);

    EXPECT_EQ(controller->terminate(), kResultOk);
}

TEST_F(PresetManagerLifecycleTest, TerminateDuringABurstOfLoadsLeavesNoLoadRunning)
{
    auto controller = Make();
    auto host = Host();
    std::vector<PresetLoadRequest> requests;
    for (int i = 1; i <= 12; ++i)
        requests.push_back(Request("Burst " + std::to_string(i), 0.05f * static_cast<float>(i)));

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << round;
        const std::uint32_t volume = MasterVolumeId();
        const float initial = controller->GetParamValueById(volume);
        for (const PresetLoadRequest& request : requests)
            controller->GetPresetManager()->PostLoad(request);
        // Let the loader get into the burst, with step 2s queued for the message thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
        EXPECT_EQ(controller->terminate(), kResultOk) << round;
        EXPECT_EQ(controller->GetPresetManager(), nullptr);
        EXPECT_EQ(LoaderThreads(), 0) << "the loader thread has ended, round " << round;

        // Whatever was queued for the message thread finds the manager gone;
        // the next start is not touched by the old loads.
        for (int i = 0; i < 5; ++i)
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk) << round;
        for (int i = 0; i < 5; ++i)
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FLOAT_EQ(controller->GetParamValueById(volume), initial) << round;
        EXPECT_NE(controller->GetPresetManager()->GetCurrentPreset().mId.mPack, "Lifecycle") << round;
        EXPECT_EQ(controller->terminate(), kResultOk) << round;
    }
}

TEST_F(PresetManagerLifecycleTest, DestroyingWithoutTerminateStopsTheLoaderFirst)
{
    {
        auto controller = Make();
        ASSERT_EQ(controller->initialize(Host()->unknownCast()), kResultOk);
        for (int i = 1; i <= 6; ++i)
            controller->GetPresetManager()->PostLoad(
                Request("Gone " + std::to_string(i), 0.1f * static_cast<float>(i)));
    }
    EXPECT_EQ(LoaderThreads(), 0);
    for (int i = 0; i < 5; ++i)
        JuceMessagePump::DispatchPending();
}

} // namespace

namespace
{

// kyv-host hands a preset file to the running plug-in as its state, renders,
// and reads the values and the state back.
TEST(PresetFileThroughHostTest, APresetFileLoadsIntoTheRunningPlugIn)
{
    controllertest::IsolatedHome();
    const std::string folder = hosttest::tempDir();
    const std::string presetPath = folder + "/Host Loaded";
    PresetData preset;
    preset.mId.mName = "Host Loaded";
    preset.mId.mPack = "Host Bank";
    preset.mId.mInstrumentId = static_cast<std::int32_t>(BaseController::kMainInstrumentId);
    preset.mValues["MasterVol"] = 0.75f;
    ASSERT_TRUE(PresetData::WritePresetFile(presetPath, preset));

    const std::string statePath = folder + "/after.state";
    const hosttest::RunResult result =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", folder + "/loaded.wav", "--seconds", "0.2", "--state-in",
                           presetPath, "--settle", "50", "--read", "1884", "--state-out", statePath},
                          controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Value: 1884 0.750000\n"), std::string::npos) << result.out;

    // The plug-in's state now names the loaded preset.
    PresetData state;
    ASSERT_TRUE(PresetData::ReadPresetFile(statePath, state, 0));
    EXPECT_EQ(state.mId.mName, "Host Loaded");
    EXPECT_EQ(state.mId.mPack, "Host Bank");
}

} // namespace
