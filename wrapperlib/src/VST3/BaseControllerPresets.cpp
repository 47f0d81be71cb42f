// The preset manager in the controller's lifecycle: created by initialize
// (with its loader thread), linked to the undo history, the macro mappings and
// the browser controller, stopped first and deleted late by terminate; and the
// controller's reactions to its current-preset and modification events.
#include "SoundDesignManager/SoundDesignerWindow.h"
#include "VST3/BaseController.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include "Preset/FactoryBank.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/PresetManager.h"
#include "Undo/UndoPresetFiles.h"
#include "basictools/Resources.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <filesystem>

namespace Vorlake::WrapperLib
{
namespace
{

// The plug-in's manager as the controller sets it up: the folder its saves go
// to, and the browser controller it owns.
class ControllerPresetManager final : public PresetManager
{
public:
    using PresetManager::PresetManager;
    void SetPresetFolder(const std::filesystem::path& inFolder) { mInstrumentFolderBase = inFolder; }
    // Takes the browser over, deleting an earlier one (detached first, so that
    // nothing it does on its way out reaches this manager).
    void TakePresetBrowserController(std::unique_ptr<PresetBrowserController> inBrowser)
    {
        DetachPresetBrowserController();
        PresetBrowserController* browser = inBrowser.get();
        SetPresetBrowserController(std::move(inBrowser));
        // The browser reports its database updates to the manager that holds it.
        browser->SetPresetManager(this);
    }
    void DetachPresetBrowserController()
    {
        // TakePresetBrowserController gives it every browser controller it holds.
        if (auto* earlier = static_cast<PresetBrowserController*>(FindPresetBrowserController()))
        {
            earlier->AttachPresetManager(nullptr);
            earlier->SetPresetManager(nullptr);
        }
    }
};

ControllerPresetManager& AsControllerManager(PresetManager& ioManager)
{
    // CreatePresetManager makes every manager of the controller.
    return static_cast<ControllerPresetManager&>(ioManager);
}

} // namespace

// -- initialize ---------------------------------------------------------------------------------

void BaseController::CreatePresetManager()
{
    DeletePresetManager();
    auto manager = std::make_unique<ControllerPresetManager>(this);
    manager->AddListener(this);
    // The bundle's factory bank into the user's presets root (when it has none
    // or an older one), before anything reads presets from there.
    JuceVorlakeLib::PrepareFactoryBank();
    const std::filesystem::path presetsRoot =
        JuceVorlakeLib::PresetPathFromUtf8(JuceVorlakeLib::GetPresetsRootFolder());
    manager->SetPresetFolder(presetsRoot);
    // Preset loads are recorded for undo; the manager writes its own temporary
    // files into the same private folder, so one instance keeps one folder.
    GetControllerUndo().SetPresetManager(manager.get(), presetsRoot / "tmp");
    manager->SetTemporaryPresetFolder(GetControllerUndo().GetTemporaryPresetFolder());
    // The earlier manager took its browser controller with it: the database
    // step makes this manager's.
    mPresetManager = std::move(manager);
}

bool BaseController::ConnectPresetManagerMappings()
{
    if (!mPresetManager)
        return true;
    // The plug-in cannot start without its macro mappings: the log and the
    // host's console (where kyv-host shows only that initialize failed) say
    // which file is at fault and why.
    const auto refuse = [](const std::string& inProblem) {
        CLog::Write("parameters", kLogError, "Macro mappings: ", inProblem);
        std::fprintf(stderr, "KYV V: The macro mappings could not be read: %s - the plug-in cannot start\n",
                     inProblem.c_str());
        return false;
    };
    if (!mParamMappingMgr.SetPresetManager(mPresetManager.get(), mSlots[0][0].mInstrumentId))
        return refuse(mParamMappingMgr.GetConfigProblem());
    try
    {
        if (!mParamMappingMgr.InitializeSlot(0, mSlots[0][0].mInstrumentId))
            CLog::Write("parameters", kLogError, "The macros of the main slot are incomplete");
    }
    catch (const std::exception& e)
    {
        return refuse(ReadableMessage(e));
    }
    mParamMappingMgr.SwapSlotTables(0);
    return true;
}

void BaseController::CreatePresetBrowserController(const std::string& inDatabasePath,
                                                   const std::vector<std::string>& inInstrumentNames)
{
    // The manager owns it: without one there is nothing to hold it.
    if (!mPresetManager)
        return;
    auto browser = std::make_unique<PresetBrowserController>(inDatabasePath, inInstrumentNames, mPresetManager.get());
    browser->InitFilterCategories(1, !IsWrapperLibTestBinary() && !IsJuceLibTestBinary(), 0);
    // Loads from the browser go through the manager; its loads move the browser's selection.
    browser->AttachPresetManager(mPresetManager.get());
    mPresetBrowserController = browser.get();
    // Saves and imports of the manager register their presets in its
    // database; the manager deletes the earlier browser controller.
    AsControllerManager(*mPresetManager).TakePresetBrowserController(std::move(browser));
    // The "DBUpdate" claim: the background population, or the wait for
    // another instance that populates the shared file.
    mPresetBrowserController->Initialize(true, true, false);
    AttachHardwareToPlaylists();
}

// -- terminate and destruction ------------------------------------------------------------------

void BaseController::StopPresetManager()
{
    if (!mPresetManager)
        return;
    // Loads waiting for an earlier load give up before the loader thread is
    // joined: the earlier load's message-thread step cannot run during terminate.
    // (The manager times no use of its presets, so no timing ends here.)
    mPresetManager->AbortLoading();
    if (JuceVorlakeLib::PresetLoader* loader = mPresetManager->GetAsyncPresetLoader())
        loader->Stop();
}

void BaseController::DeletePresetManager()
{
    if (!mPresetManager)
        return;
    // Its sound design window goes first: a task running there reads the manager.
    JuceVorlakeLib::SoundDesignManager::CloseSoundDesignWindowOf(mPresetManager.get());
    StopPresetManager();
    GetControllerUndo().SetPresetManager(nullptr, {});
    mParamMappingMgr.ClearPresetManager();
    mPresetManager->RemoveListener(this);
    // Its browser controller goes with it, told first to stop reporting to it.
    AsControllerManager(*mPresetManager).DetachPresetBrowserController();
    mPresetBrowserController = nullptr;
    // Message-thread steps still queued for its loads find the loader gone and do nothing.
    mPresetManager.reset();
}

// -- IPresetManager::IListener ------------------------------------------------------------------

void BaseController::OnCurrentPresetChanged()
{
    // A save from another thread while the message thread is busy saves this preset.
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread())
        RefreshStateBaseline();
    OnPresetChanged();
}

void BaseController::OnPresetChanged()
{
    if (!mOutputHWManager)
        return;
    if (mPresetManager)
        mOutputHWManager->SetPresetModified(mPresetManager->IsModified());
    mOutputHWManager->RefreshDisplay();
    mOutputHWManager->RefreshPresetLine();
}

void BaseController::MarkPresetModified(std::uint32_t inParamId, std::uint32_t inSlot, std::int32_t inSingleId)
{
    // The callers choose what marks (EditMarksPresetModified). A part-less
    // parameter (single id -1) stands for the preset as a whole.
    if (mPresetManager)
        mPresetManager->MarkPresetModified(inParamId, inSlot, static_cast<std::uint32_t>(inSingleId));
}

void BaseController::OnPresetModified(const JuceVorlakeLib::PresetDataId& /*inId*/, int /*inPart*/, int /*inEntry*/)
{
    if (!mOutputHWManager)
        return;
    if (mOutputHWManager->IsPresetModified())
        return;
    mOutputHWManager->SetPresetModified(true);
    mOutputHWManager->RefreshDisplay();
    mOutputHWManager->RefreshPresetLine();
}

} // namespace Vorlake::WrapperLib
