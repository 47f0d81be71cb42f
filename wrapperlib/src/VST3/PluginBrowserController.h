// The plug-in's preset browser controller (the UI library's one with the
// plug-in's own parts: the preset menus' lists, the hardware display and the
// hardware actions that wait for the preset population), the names the
// controller uses for the UI library's MIDI learn, and the interface of the
// parameter behaviours that an actions file creates.
#pragma once

#include "IUndoSystem.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Preset/IPresetBrowserDatabase.h"
#include "Preset/IPresetBrowserQueries.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "Samples/SampleFileTransfer.h"

namespace juce
{
class Component;
}

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserModel;
}

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// MIDI learn lives in the UI library; the controller uses it under its old names.
using JuceVorlakeLib::MidiAssignmentEntry;
using JuceVorlakeLib::MidiConfig;
using JuceVorlakeLib::MidiConfigManager;
using JuceVorlakeLib::MidiRPN;
// The database's preset rows, as the menus and look-ups read them.
using JuceVorlakeLib::PresetDatabaseRow;

// A hardware device name as the controller definitions name it: every " nn "
// port number (two digits from 1 to 9 between blanks) taken out, in upper case.
std::string NormaliseHardwareDeviceName(const std::string& inDeviceName);

// The plug-in's preset browser controller: the browser controller of the UI
// library with what the plug-in's controller adds on top: the preset menus'
// lists and the result list's refresh, answered from the rows until the
// browser's own result list answers them, and the queue of hardware actions
// that wait for the preset population.
class PresetBrowserController : public JuceVorlakeLib::PresetBrowserController,
                                public JuceVorlakeLib::IPresetBrowserQueries
{
public:
    using Base = JuceVorlakeLib::PresetBrowserController;
    // Opens (creates) the preset database at the path; an empty path opens
    // none. A file that cannot be opened is logged and leaves no model: the
    // plug-in starts without its database. Nothing here waits for a file
    // that another program holds locked: the population's task opens it.
    PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames,
                            JuceVorlakeLib::IPresetManager* inPresetManager = nullptr);
    ~PresetBrowserController() override;
    using Base::UpdateSmartFilledControllers;
    void RefreshPresetList(bool inFlag, bool inSecondFlag) override;
    int mPresetListRefreshes = 0;

    // -- Lists of the preset menus, from the visible rows (PresetBrowserControllerQueries.cpp) --
    std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId) override;
    std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                          std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId) override;
    std::vector<JuceVorlakeLib::PresetDataId>
    GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind, const std::string& inType,
                              std::int32_t inInstrumentId, const std::string& inSubtype,
                              const std::vector<std::string>& inCharacteristics, bool inFlag) override;
    bool HasActiveFilters() override { return Base::HasActiveFilters(); }
    // The browse scope of the results: 1 liked, 2 a tag (both list less than the filters do).
    int GetListingMode() override { return GetListMode(); }
    // The browser's current results.
    std::vector<JuceVorlakeLib::PresetDataId> GetCurrentResults() override { return GetCurrentResultIds(); }
    JuceVorlakeLib::SmartFilledController& GetFilterTypesController() override { return mTypesFilter; }
    JuceVorlakeLib::SmartFilledController& GetFilterSubtypesController() override { return mSubtypesFilter; }
    // The browse display lines go to the plug-in's hardware display manager.
    JuceVorlakeLib::IOutputHWManager* GetHardwareDisplay() override
    {
        return mPresetManager != nullptr ? mPresetManager->GetOutputHWManager() : nullptr;
    }

    // -- Hardware actions waiting for the population ---------------------------------------------
    // Work that needs the populated preset list waits for the population
    // without blocking: it runs at once when no pass runs (one of this
    // instance that has ended is taken first), else it is queued and run when
    // the population's end has been taken on the message thread (the preset
    // manager's refresh after a database update, RunActionsAfterPopulation),
    // in the order it was asked. Acting at once on the rows a running pass
    // still writes would lose the hardware's step: each refresh of the
    // results while it runs drops the browsed row, so a validate after it
    // loads the preset played before, not the one the screen named.
    // inName names the action in the log line of a failure.
    using Base::WaitForPopulateTask;
    void WaitForPopulateTask(std::function<void()> inThen, const char* inName = kQueuedActionName);
    // This instance's background pass still runs (or is still to be taken), or
    // another instance fills the shared file and this one follows it.
    bool IsPopulating() const;
    // Waits on this (the message) thread, at most inLimit, until no pass runs
    // any more: a pass of this instance, or another instance's this one
    // follows. Each end is taken as the timer takes it (the rows read after
    // it are the pass's, not the timer's next tick away). True once none runs.
    bool AwaitPopulation(std::chrono::milliseconds inLimit);
    // The queued actions, when no population runs any more. Each runs on its
    // own: one that throws is logged under its name and the rest still run
    // (a release dropped behind it would leave the long-press timer running,
    // and a long press that the player never made would fire).
    void RunActionsAfterPopulation();
    static constexpr const char* kQueuedActionName = "Hardware action after the population";
    struct QueuedAction
    {
        const char* mName;
        std::function<void()> mAction;
    };
    std::vector<QueuedAction> mAfterPopulate;

    // The hardware's way back to the top of the navigation tree.
    void ShowRootCategory()
    {
        mHardwareBrowsing = false;
        mCurrentNode = &mRootNode;
        ShowCurrentNode();
        SendBrowseDisplay(GetBrowseDisplay());
    }
};

// One parameter behaviour created from an actions file.
class ISlotAction
{
public:
    virtual ~ISlotAction() = default;
    virtual const std::string& GetKind() const = 0;
};

// The behaviours of one slot, by where the actions file puts them.
struct SlotActions
{
    std::vector<std::unique_ptr<ISlotAction>> mActions;
    std::vector<std::unique_ptr<ISlotAction>> mLinkedParams;
    std::vector<std::unique_ptr<ISlotAction>> mParamLocks;
    std::unique_ptr<ISlotAction> mSamplesManager;
    std::unique_ptr<ISlotAction> mPolyLimiter;
    std::unique_ptr<ISlotAction> mEngineCache;

    void Clear()
    {
        mActions.clear();
        mLinkedParams.clear();
        mParamLocks.clear();
        mSamplesManager.reset();
        mPolyLimiter.reset();
        mEngineCache.reset();
    }
    // Every behaviour but the engine cache, which stays until a new actions
    // file gives one.
    void ClearKeepingEngineCache()
    {
        std::unique_ptr<ISlotAction> cache = std::move(mEngineCache);
        Clear();
        mEngineCache = std::move(cache);
    }
};

} // namespace Vorlake::WrapperLib
