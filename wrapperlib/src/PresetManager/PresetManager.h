// The plug-in's preset manager: the IPresetManager that answers from the
// controller. The controller creates exactly one at initialize, owns it and
// deletes it at terminate. It owns the asynchronous loader and the parameter
// wrapper (through the interface base), carries out preset loads, keeps
// conversions and slot changes away from a running load, mirrors preset and
// browsing state in the controller's reserved parameters, keeps the
// authoring-mode flags and imports classic FM voice files as presets.
//
// Every operation that needs the controller checks the link first and, without
// one, does nothing and returns a neutral value (false, 0, empty or null).
//
// Definitions are spread by concern:
//   PresetManager.cpp         construction, reserved parameters, conversions, saving,
//                             version check, forwarders, names
//   PresetManagerImport.cpp   classic voice file import
//   PresetManagerLoading.cpp  LoadPresetData, LoadPresetStep2 (asynchronous loading)
//   PresetManagerCurrent.cpp  temporary preset files
//   PresetManagerBanks.cpp    sample files of exported and imported banks
#pragma once

#include "Params/EditSource.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetBank.h"
#include "PresetBrowser/PresetBrowserHelpers.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class PresetManager;
class TemporaryPresetFile;
class TemporaryPresetFolder;

using JuceVorlakeLib::IPresetParamWrapper;
using JuceVorlakeLib::PresetData;
using JuceVorlakeLib::PresetDataId;
using JuceVorlakeLib::PresetLoader;
using JuceVorlakeLib::PresetLoadRequest;

// What load step 1 hands to step 2 on the message thread: a copy that survives
// the hand-off.
struct PresetLoadStep2Record
{
    PresetManager* mManager = nullptr;
    PresetData mPreset;
    PresetLoadRequest mRequest;
    // mAsync of the request when the load began.
    std::int32_t mAsyncAtStart = 1;
};

// Creates the plug-in's asynchronous preset loader for a manager (starts its thread).
std::unique_ptr<PresetLoader> MakeAsyncPresetLoader(PresetManager* inManager, BaseController* inController);

// The second base is how the preset browser, in the UI library that cannot
// name this class, asks for the product information: the "Reinstall" button
// of its missing-files warning opens the resources address found there.
// Without it that button would do nothing, leaving a user whose content is
// missing with no way to get it back and no sign why.
class PresetManager : public JuceVorlakeLib::IPresetManager, public JuceVorlakeLib::IProductInfoSource
{
public:
    // Reserved parameters this manager writes (group, index).
    static constexpr std::uint32_t kReservedGlobalPresetLoading = 4;
    static constexpr std::uint32_t kReservedGlobalPresetMode = 5;
    static constexpr std::uint32_t kReservedGlobalMapControllerTab = 13;
    static constexpr std::uint32_t kReservedGlobalUrlAudioStreamerPlay = 56;
    static constexpr std::uint32_t kReservedInternalHardwareFilterMode = 11;
    static constexpr std::uint32_t kReservedInternalHardwareFilterDisplay = 12;
    // Origin code of the manager's parameter writes.
    static constexpr std::uint32_t kPresetOrigin = kSourceInternal;

    explicit PresetManager(BaseController* inController);
    ~PresetManager() override;

    BaseController* GetController() const { return mController; }
    // The product information of the plug-in's own instrument (the controller's
    // "<instrument>_product.json"); false for another instrument or without one.
    bool GetProductInfo(std::uint32_t inInstrumentId, juce::var& outInfo) override;

    // -- Interface operations (in the interface's order) -------------------------------------
    JucedUIBuilder* GetUIBuilder() override;
    void CreateUIBuilder(JucedUIBuilder*& outBuilder, int inPart, juce::Component* inComponent) override;
    bool IsSoundDesignMode() override { return mSoundDesignMode; }
    void SetSoundDesignMode(int inOn) override;
    bool IsSoundDesignModeAvailable() override { return mSoundDesignAvailable; }
    bool IsValidatorMode() override { return mValidatorMode; }
    void SetHardwareFilterMode(float inValue) override;
    void SetHardwareFilterDisplay(float inItemIndex) override;
    // The save test of a hardware save button: the current preset may be
    // overwritten, and either sound design is on or a preset has been loaded
    // since this manager was made (nothing the user chose is there to save before).
    bool CanSaveCurrentPresetFromHardware();
    void MarkPresetLoaded() { mPresetLoaded.store(true); }
    void UpdateHardwareOutput(const std::string& inText) override;
    // The filters follow the new rows; the hardware actions that waited for
    // the population run once it has ended.
    void RefreshAfterDatabaseUpdate() override;
    void SetMapControllerTab(float inValue) override;
    float GetMapControllerTab() override;
    bool GetLoadContext() override;
    bool GetControllerFlag() override;
    bool IsPresetLoading() override;
    bool IsLoadBusy() override;
    void SetControllerFlag(bool inFlag) override;
    void SetPresetLoadingParam(bool inLoading, std::uint32_t inPart) override;
    void UpdatePresetModeParam(int inPart) override;
    bool IsEngineFlagSet() override;
    void SetCurrentPreset(const PresetData& inPreset, const std::filesystem::path& inPath,
                          std::uint32_t inPart) override;
    void MarkPresetModified(std::uint32_t inParamId, std::uint32_t inPart, std::uint32_t inEntry) override;
    // The waiting, locking two-step load (PresetManagerLoading.cpp).
    bool LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader) override;
    bool LoadRequestedPreset(PresetData& ioPreset, PresetLoader& ioLoader,
                             const JuceVorlakeLib::PresetLoadRequest& inRequest) override;
    bool SavePreset(const PresetData& inPreset, std::uint32_t inPart, bool inMakeCurrent) override;
    void GetInstrumentName(std::string& outName, std::uint32_t inPart) override;
    bool ConvertToMulti() override;
    bool ConvertToSingle(int inRemovedSlot) override;
    void SetEditedPart(int inPart) override;
    bool GenerateDefaultMacros(int inPart, const std::string& inData) override;
    bool LoadPartMappings(int inPart, const std::string& inData) override;
    bool RemapMacros() override;
    bool SetStateFromPresetData(const PresetData& inPreset, std::uint32_t inPart) override;
    PresetData GetStatePresetData() override;
    bool ReadParamFile(int inInstrumentId) override;
    void ConvertCurrentEditedPresetFromSingleToMulti(bool inCopyValues) override;
    void ImportClassicVoiceFile(const std::filesystem::path& inFile, std::vector<PresetData>& outPresets,
                                const std::string& inPackName) override;
    bool HasVoiceConvertor() override;
    bool GetPartTextValue(const std::string& inKey, std::string& outText, std::uint32_t inPart) override;
    bool GetPartFloatValue(const std::string& inKey, float& outValue, std::uint32_t inPart) override;
    void SetPartTextValue(const std::string& inKey, std::string&& inText, bool inSave, std::uint32_t inPart) override;
    void SetPartTextValueCopy(const std::string& inKey, const std::string& inText, bool inSave,
                              std::uint32_t inPart) override;
    void SetPartFloatValue(const std::string& inKey, float inValue, bool inSave, std::uint32_t inPart) override;
    bool QueryMidiAssignment() override;
    bool ProductQueryA() override;
    void ShowNksPages() override;
    void NotifyNavigation() override;
    OutputHWManager* GetOutputHWManager() override;
    void SelectHardwareControllerByName(const std::string& inDeviceName) override;
    bool ProductQueryB() override;
    void GetParamNameOfDisplayName(std::string& outName, const std::string& inDisplayName) override;
    // The controller's sample export step on the preset (PresetManagerBanks.cpp).
    void CollectPresetFiles(PresetData& ioPreset, ExportFileList& ioFiles, std::uint32_t inPart) override;
    void ScanSamples(const std::string& inItem, std::vector<std::string>& ioFiles, bool inFlag) override;
    void FormatPresetParamValue(std::pair<std::string, std::string>& outNameAndValue, std::int32_t inInstrumentId,
                                const std::string& inName, float inValue, const Version& inPresetVersion) override;
    void GetParamDisplayNameOfName(std::string& outName, std::int32_t inInstrumentId,
                                   const std::string& inName) override;
    void SetPreviewUrl(const std::string& inUrl) override;
    void StopPreviewPlayback() override;
    JuceVorlakeLib::IUndoSystem* GetUndoSystem() override;
    JuceVorlakeLib::IUndoSystemGetter* GetUndoSystemGetter() override;
    bool BeginPresetChange(std::int32_t inLoadArgument) override;
    void EndPresetChange() override;
    void RestoreUndoRecording(bool inA, bool inB) override;
    // The editor values of the controller's preference file: a change is
    // saved at once (without a controller, the base's memory).
    bool GetPreference(const std::string& inName, float& outValue) override;
    void SetPreference(const std::string& inName, float inValue, bool inSave = true) override;
    bool IsAccessibilityMode() override;
    // The current preset's ranges outside 0-1 clamped into the plug-in's state,
    // which is applied again whole so that every other value stays.
    bool ResetMacroRanges() override;
    // The usage document in the folder of the preference file.
    void WriteEventsJson(const std::string& inCategory, const std::string& inEvent, const nlohmann::json& inContent,
                         int inRevision) override;

    // -- Added operations -------------------------------------------------------------------------
    // Removes slot n from the current preset when it has a name and a pack.
    virtual void RemoveSlot(int inSlot);
    virtual bool ProductQueryC();

    // Writes a value into the engine host's per-slot copy of the values (the
    // host-visible or internal array of the id's slot), which the audio
    // thread's macro mappings, relative MIDI steps and takeover read. Nothing
    // without an engine host or once the controller is shutting down.
    void SetSlotParamValueCache(std::uint32_t inParamId, float inValue);

    // -- Banks (PresetManagerBanks.cpp) --------------------------------------------------------
    // The controller's sample import step: places each sample file that a
    // sample record of the preset names in the samples folders and rewrites
    // the record; the other files keep the bank's relative path.
    bool PlaceImportedFiles(PresetData& ioPreset, std::vector<JuceVorlakeLib::FileToImport>& ioFiles) override;

    // -- Loading (PresetManagerLoading.cpp) ---------------------------------------------------
    // Message-thread step of a load.
    bool LoadPresetStep2(const PresetLoadStep2Record& inRecord);
    // The result of a queued load (the loader's report, on the message thread
    // when a message manager exists), for the browser controller, which hands
    // it to its observer (the preset toolbar) when one is there. Throws
    // std::runtime_error "The preset Browser Controller hasn't been created
    // yet" without a browser controller.
    void ReportLoadResult(int inResult);
    // Set once by the controller's terminate: loads waiting for a previous load give up.
    void AbortLoading() { mAbortLoading.store(true); }
    bool IsLoading() const { return mIsLoading.load(); }
    bool IsInStep2() const { return mIsInStep2.load(); }
    // Before a host state loads on the message thread: clears the load flags and
    // the loader's pending flag, and makes the state's request (empty path,
    // whole preset, synchronous) the loader's current one.
    void ResetLoadStateForHostState();

    // -- Temporary preset files (PresetManagerCurrent.cpp) ---------------------------------
    // Written into the instance's private temporary folder, shared with the undo
    // history; each file stays until RemoveTempFolder or the manager's end, and a
    // load that holds a file keeps it until that load lets it go.
    bool WritePartToTempFile(std::string& outPath, int inPart) override;
    bool WriteCurrentToTempFile(std::string& outPath) override;
    bool WritePresetToTempFile(std::string& outPath, const PresetData& inPreset) override;
    bool WriteFileSlotToTempFile(std::string& outPath, int inSlot, const std::filesystem::path& inSource,
                                 int inChild) override;
    // Lets this instance's temporary files go, unless a load is waiting or running;
    // true when there were any.
    bool RemoveTempFolder();
    // The private folder to write into (the undo history's); without one a
    // folder of its own is made under the "tmp" folder beside the preset files.
    void SetTemporaryPresetFolder(std::shared_ptr<TemporaryPresetFolder> inFolder);
    TemporaryPresetFolder& GetTemporaryPresetFolder();

    // -- Version check before a load ---------------------------------------------------------
    // False when the preset was saved by a newer version of the instrument than the installed one.
    bool CheckPresetVersions(const PresetData& inPreset, std::int32_t inInstrumentId);

protected:
    // Sets a reserved parameter of a slot (origin 2); nothing when the slot has none.
    void SetReservedGlobal(std::uint32_t inIndex, std::uint32_t inSlot, float inValue);
    void SetReservedInternal(std::uint32_t inIndex, std::uint32_t inSlot, float inValue);
    // A request was accepted and not yet applied.
    bool IsLoadPending() const;
    void ClearLoadPending();

    BaseController* mController;
    bool mSoundDesignAvailable = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
    // Serialises preset loads and load step 2.
    std::mutex mLoadMutex;
    // Load step 2 is running on the message thread.
    std::atomic<bool> mIsInStep2{false};
    // A load has finished step 1 and its step 2 is pending or running.
    std::atomic<bool> mIsLoading{false};
    // Set once by the controller's terminate.
    std::atomic<bool> mAbortLoading{false};
    // Set by load step 2 when a loaded preset became the current one.
    std::atomic<bool> mPresetLoaded{false};
    // Temporary preset files (PresetManagerCurrent.cpp).
    std::shared_ptr<TemporaryPresetFolder> mTemporaryFolder;
    std::vector<std::shared_ptr<const TemporaryPresetFile>> mTemporaryFiles;
};

} // namespace Vorlake::WrapperLib
