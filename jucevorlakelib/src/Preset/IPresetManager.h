// The one object through which the rest of the system reaches presets at run
// time: it owns the preset being edited, the preset browser controller, the
// preset loader and the parameter wrapper, keeps a set of listeners and tells
// them about changes, either at once or on the UI toolkit's message thread.
//
// The plug-in's PresetManager (wrapper library) answers most queries from the
// controller; BasicPresetManager serves where no controller exists.
#pragma once

#include "Preset/IPresetBrowserDatabase.h"
#include "Preset/IPresetBrowserQueries.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLoader.h"
#include "basictools/Singleton.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace juce
{
class Component;
}

namespace Vorlake::WrapperLib
{
class JucedUIBuilder;
class OutputHWManager;
} // namespace Vorlake::WrapperLib

namespace Vorlake::JuceVorlakeLib
{

class BankLock;
class IPresetManager;
class PresetBrowserController;
class IUndoSystem;
class IUndoSystemGetter;

using WrapperLib::JucedUIBuilder;
using WrapperLib::OutputHWManager;

// Delivers the manager's notifications on the message thread.
class IPresetManagerMessageListener : public juce::MessageListener
{
public:
    // Notification codes.
    enum Code : int
    {
        kPresetModified = 0,
        kCurrentPresetChanged = 1,
        kPresetManagerChanged = 2,
    };

    class Message : public juce::Message
    {
    public:
        explicit Message(int inCode) : mCode(inCode) {}
        const int mCode;
    };

    explicit IPresetManagerMessageListener(IPresetManager* inManager) : mManager(inManager) {}
    // Dispatches a Message by its code; other codes and other messages are ignored.
    void handleMessage(const juce::Message& inMessage) override;

private:
    IPresetManager* mManager;
};

// The authoring-mode marker files: sound-design file present, sound-design
// mode on, validator mode on.
struct ModeMarkers
{
    bool mSoundDesignAvailable = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
};

// Reads "sounddesignmode.txt" and "validatormode.txt" of the maker's
// program-data folder.
ModeMarkers LoadModeMarkerFiles();
// The sound-design marker file.
std::filesystem::path GetSoundDesignMarkerPath();

class IPresetManager
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The set of presets the manager offers changed as a whole.
        virtual void OnPresetManagerChanged() = 0;
        // A new current preset was set, converted between single and multi, or loaded.
        virtual void OnCurrentPresetChanged() = 0;
        // The plug-in's manager switched its "preset loading" state off.
        virtual void OnPresetLoadingFinished() {}
        // The current preset (part 0), one part or one entry (-1: none) was edited.
        virtual void OnPresetModified(const PresetDataId& /*inId*/, int /*inPart*/, int /*inEntry*/) {}
    };

    // One file a preset uses, for an export: where it is, where it goes in
    // the export, and the instrument sample folder it belongs to (its last
    // component is that instrument's full name; empty for a file of the
    // user's own, kept anywhere).
    struct ExportFile
    {
        std::filesystem::path source;
        std::filesystem::path destination;
        std::filesystem::path sampleFolder;
    };
    using ExportFileList = std::vector<ExportFile>;

    explicit IPresetManager(std::unique_ptr<PresetLoader> inLoader);
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // -- Listeners and notification ----------------------------------------------------------
    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);
    bool HasListeners() const { return !mListeners.empty(); }
    // Listener calls at once on the message thread, else posted to it.
    void NotifyOnMessageThread(int inCode);
    void NotifyPresetManagerChanged();
    void NotifyCurrentPresetChanged();
    void NotifyPresetLoadingFinished();
    // Sets the modified flag and, when listeners exist, announces the
    // modification of (id, part, entry) with code 0.
    void AnnounceModification(const PresetDataId& inId, int inPart, int inEntry);
    // The current preset is as saved again (an undo came back to it): the
    // "*" goes, and the listeners hear of it as of a modification.
    void AnnounceUnmodified();
    // Called by the message listener.
    void DispatchNotification(int inCode);

    // -- Owned objects (throwing accessors) -------------------------------------------------
    // std::runtime_error "The preset Browser Controller hasn't been created yet" when none.
    PresetBrowserController& GetPresetBrowserController();
    PresetBrowserController* FindPresetBrowserController() const { return mPresetBrowserController.get(); }
    // Takes the browser controller over (deleted with the manager).
    template <typename BrowserController>
    void SetPresetBrowserController(std::unique_ptr<BrowserController> inController)
    {
        // The database side of the controller, for saving, import and look-ups.
        if constexpr (std::is_base_of_v<IPresetBrowserDatabase, BrowserController>)
            mPresetDatabase = inController.get();
        else
            mPresetDatabase = nullptr;
        // The list side of the controller, for the preset menus.
        if constexpr (std::is_base_of_v<IPresetBrowserQueries, BrowserController>)
            mPresetQueries = inController.get();
        else
            mPresetQueries = nullptr;
        mPresetBrowserController = BrowserControllerPtr(inController.release(), [](PresetBrowserController* inPointer) {
            delete static_cast<BrowserController*>(inPointer);
        });
    }
    // CException "You need to define a mPresetParamWrapper to use this function " when none.
    IPresetParamWrapper& GetPresetParamWrapper();
    bool HasPresetParamWrapper() const { return mPresetParamWrapper != nullptr; }
    // Replaces (and deletes) any earlier wrapper.
    void SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> inWrapper);
    PresetLoader* GetAsyncPresetLoader() const { return mAsyncPresetLoader.get(); }
    // The browser controller's lists for the preset menus (null while none exists).
    IPresetBrowserQueries* FindPresetBrowserQueries() const { return mPresetQueries; }
    // Replaces them without an owned browser controller (not owned).
    void SetPresetBrowserQueries(IPresetBrowserQueries* inQueries) { mPresetQueries = inQueries; }

    // -- Current preset -----------------------------------------------------------------------
    const PresetData& GetCurrentPreset() const { return mCurrentPreset; }
    PresetData& GetCurrentPresetForEdit() { return mCurrentPreset; }
    bool IsModified() const { return mModified.load(); }
    void SetModified(bool inModified) { mModified = inModified; }
    const std::filesystem::path& GetCurrentFilePath() const { return mCurrentFilePath; }
    std::uint32_t GetLoadedPart() const { return mLoadedPart; }
    int GetEditedPart() const { return mEditedPart; }
    const PresetDataId& GetNotifiedId() const { return mNotifiedId; }
    int GetNotifiedPart() const { return mNotifiedPart; }
    int GetNotifiedEntry() const { return mNotifiedEntry; }
    // The id being edited: slot (edited part - 1) when that exists, else the preset's own.
    const PresetDataId& GetEditedPresetId() const;
    // Raised by the preset info panel for as long as it writes the edited
    // information of the current preset: no preset load may start meanwhile.
    void SetInfoUpdate(bool inUpdating) { mInfoUpdate = inUpdating; }
    bool IsInfoUpdate() const { return mInfoUpdate; }
    // See mSkipRefresh.
    void SetSkipRefresh(bool inSkip) { mSkipRefresh = inSkip; }
    bool IsSkipRefresh() const { return mSkipRefresh; }
    // Set for as long as a local preset of a parameter group is being applied.
    void SetLocalPresetLoading(bool inLoading) { mLocalPresetLoading = inLoading; }
    bool IsLocalPresetLoading() const { return mLocalPresetLoading; }

    // -- Saving and import ----------------------------------------------------------------
    // A preset of an import that was not imported: its place in the list, its
    // id as the import left it and why.
    struct ImportRefusal
    {
        std::size_t mIndex = 0;
        PresetDataId mId;
        std::string mReason;
    };
    // Writes the presets' files and imports them into the database, in one
    // transaction under the bank's lock (BankLock); returns the presets that
    // were not imported and why.
    std::vector<ImportRefusal> AddPresetsToDataBase(std::vector<PresetData>& ioPresets, bool inKeepVersions);
    // Why the last failed preset save failed (empty after a save that worked).
    const std::string& GetLastSaveError() const { return mLastSaveError; }
    void ClearLastSaveError() { mLastSaveError.clear(); }

    // -- Current preset, conversions and saving: the full base behaviour ----------------------
    // Defined, with the base bodies of the virtual current-preset, conversion and
    // saving operations, in IPresetManagerCurrent.cpp and IPresetManagerSaving.cpp.
    struct SaveCheckResult
    {
        bool mOk = true;
        std::string mTitle;
        std::string mMessage;
    };
    struct SaveFileResult
    {
        bool mOk = false;
        // The written file, with forward slashes; empty when the save failed.
        std::string mPath;
        // Why the save failed.
        std::string mError;
    };
    struct ReadForExportResult
    {
        PresetData mPreset;
        bool mValid = false;
    };
    // The browser controller's database side (null without a browser controller).
    IPresetBrowserDatabase* FindPresetDatabase() const { return mPresetDatabase; }
    // The folder of the database file; without a browser controller the presets root.
    std::filesystem::path GetPresetFilesFolder() const;
    // Where an imported bank's image waits and pack images live (empty: the shared folder's).
    void SetPackImagesFolder(std::filesystem::path inFolder) { mPackImagesFolder = std::move(inFolder); }
    void SetCurrentPresetDataWithMode(const PresetDataId& inId, std::uint32_t inMode);
    void RenameGroup(const PresetDataId& inId, std::uint32_t inPart, std::uint32_t inGroup);
    // The group list of the edited part of a multi-capable preset, else the slot list.
    std::vector<PresetDataId>& GetEditedGroupList();
    // "*" while the current preset is modified.
    std::string GetModifiedMarker() const;
    bool CopyGroupValues(int inSourceGroup, int inTargetGroup);
    bool LoadPresetIntoGroup(const PresetDataId& inId, int inSourceGroup, int inTargetGroup);
    SaveCheckResult CheckPresetBeforeSave(const PresetDataId& inId);
    // The rules of CheckPresetBeforeSave on the bank and the preset name alone
    // (reserved bank, names that are no file name, names too long for one).
    SaveCheckResult CheckPresetNamesBeforeSave(const PresetDataId& inId);
    SaveFileResult SavePresetFileAndUpdatePresetList(const PresetData& inPreset, std::uint32_t inPart,
                                                     bool inKeepVersions, bool inRefresh);
    void MakeUniqueBankName(std::string& ioName);
    void MakeUniquePresetName(std::string& ioName);
    std::pair<bool, std::string> AddPresetFilesToExport(const std::filesystem::path& inZipPath,
                                                        std::vector<PresetData>& ioPresets);
    // Reads a bank (Import, in IPresetManagerBanks.cpp) with PlaceImportedFiles
    // as its files callback: a preset whose files cannot all be placed is
    // refused (logged, its entry listed). The imported presets are appended
    // to ioPresets; see Import for the refusal lists and the result.
    bool ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                    std::vector<PresetDataId>& outRefusedIds);
    bool ImportBank(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                    std::vector<PresetDataId>& outRefusedIds, const PresetBankFolders& inFolders,
                    std::vector<RefusedBankEntry>* outRefusedEntries = nullptr,
                    std::vector<std::string>* outRefusedFiles = nullptr);
    ReadForExportResult ReadPresetForExport(const PresetDataId& inId);
    bool PresetFileExists(const PresetDataId& inId);
    // The instrument folder a save of a preset of that instrument writes into.
    std::filesystem::path GetSaveFolder(std::int32_t inInstrumentId) const;
    // Deletes the temporary preset files this manager wrote; true when there were any.
    bool RemoveTempFolder();

    // -- Virtual operations, in their fixed order -----------------------------------------
    virtual ~IPresetManager();
    virtual JucedUIBuilder* GetUIBuilder() { return nullptr; }
    virtual void CreateUIBuilder(JucedUIBuilder*& outBuilder, int /*inPart*/, juce::Component* /*inComponent*/)
    {
        outBuilder = nullptr;
    }
    virtual bool CanOverwritePreset(const PresetDataId& inId);
    virtual bool IsSoundDesignMode() { return false; }
    virtual void SetSoundDesignMode(int /*inOn*/) {}
    // Set by code that asks for a rebuild of the editor; every build clears
    // it, so the asker learns that the rebuild was done.
    void SetBuildPending(bool inPending) { mBuildPending = inPending; }
    bool IsBuildPending() const { return mBuildPending; }
    // Whether the preset info viewer goes without its three characteristic
    // sets (their panels are then no part of the GUI file). This product's
    // plug-in controller always offers them.
    bool CharacteristicSetsDisabled() const { return mCharacteristicSetsDisabled; }
    void SetCharacteristicSetsDisabled(bool inDisabled) { mCharacteristicSetsDisabled = inDisabled; }
    virtual bool IsSoundDesignModeAvailable() { return false; }
    virtual bool IsValidatorMode() { return false; }
    virtual void SetHardwareFilterMode(float /*inValue*/) {}
    virtual void SetHardwareFilterDisplay(float /*inItemIndex*/) {}
    // The current playlist position, shown by the same item parameter as the
    // hardware's filter display (the integer part of the index is the item).
    void SetPlaylistPositionParameter(float inIndex) { SetHardwareFilterDisplay(inIndex); }
    virtual void UpdateHardwareOutput(const std::string& /*inText*/) {}
    virtual void SetMapControllerTab(float /*inValue*/) {}
    virtual float GetMapControllerTab() { return 0.f; }
    virtual bool GetLoadContext() { return false; }
    virtual bool GetControllerFlag() { return false; }
    virtual bool IsPresetLoading() { return false; }
    virtual bool IsLoadBusy() { return false; }
    virtual void SetControllerFlag(bool /*inFlag*/) {}
    virtual void SetPresetLoadingParam(bool /*inLoading*/, std::uint32_t /*inPart*/) {}
    virtual void UpdatePresetModeParam(int /*inPart*/) {}
    virtual bool IsEngineFlagSet() { return false; }
    virtual bool PostLoad(const PresetLoadRequest& inRequest);
    virtual void SetCurrentPreset(const PresetData& inPreset, const std::filesystem::path& inPath,
                                  std::uint32_t inPart);
    virtual void SetCurrentPresetFavorite(bool inFavorite);
    virtual void ClearCurrentPresetComment();
    virtual void MarkPresetModified(std::uint32_t inParamId, std::uint32_t inPart, std::uint32_t inEntry);
    virtual bool LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader);
    // The load of the request a loader is applying, which the load goes by,
    // not by the loader's current request: a host state applied while the
    // request's file was read replaces that one. By default LoadPresetData.
    virtual bool LoadRequestedPreset(PresetData& ioPreset, PresetLoader& ioLoader, const PresetLoadRequest& inRequest);
    virtual bool SavePreset(const PresetData& inPreset, std::uint32_t inPart, bool inMakeCurrent);
    virtual void GetInstrumentName(std::string& outName, std::uint32_t inPart);
    virtual bool ConvertToMulti();
    virtual bool ConvertToSingle(int inRemovedSlot);
    virtual void SetEditedPart(int inPart) { mEditedPart = inPart; }
    virtual bool GenerateDefaultMacros(int /*inPart*/, const std::string& /*inData*/) { return true; }
    virtual bool LoadPartMappings(int /*inPart*/, const std::string& /*inData*/) { return true; }
    virtual bool RemapMacros() { return false; }
    virtual bool SetStateFromPresetData(const PresetData& /*inPreset*/, std::uint32_t /*inPart*/) { return true; }
    virtual PresetData GetStatePresetData() { return PresetData(); }
    virtual bool ReadParamFile(int /*inInstrumentId*/) { return false; }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool inCopyValues);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    virtual void CapturePreset(PresetData& outPreset, int inFlag);
    virtual void CapturePresetPart(PresetData& outPreset, std::uint32_t inPart, int inFlag);
    virtual bool WritePartToTempFile(std::string& outPath, int inPart);
    virtual bool WriteCurrentToTempFile(std::string& outPath);
    virtual bool WritePresetToTempFile(std::string& outPath, const PresetData& inPreset);
    virtual bool WriteFileSlotToTempFile(std::string& outPath, int inSlot, const std::filesystem::path& inSource,
                                         int inChild);
    virtual void ImportClassicVoiceFile(const std::filesystem::path& /*inFile*/,
                                        std::vector<PresetData>& /*outPresets*/, const std::string& /*inPackName*/)
    {
    }
    virtual bool HasVoiceConvertor() { return false; }
    virtual bool GetPartTextValue(const std::string& /*inKey*/, std::string& /*outText*/, std::uint32_t /*inPart*/)
    {
        return false;
    }
    virtual bool GetPartFloatValue(const std::string& /*inKey*/, float& /*outValue*/, std::uint32_t /*inPart*/)
    {
        return false;
    }
    virtual void SetPartTextValue(const std::string& /*inKey*/, std::string&& /*inText*/, bool /*inApply*/,
                                  std::uint32_t /*inPart*/)
    {
    }
    virtual void SetPartTextValueCopy(const std::string& /*inKey*/, const std::string& /*inText*/, bool /*inApply*/,
                                      std::uint32_t /*inPart*/)
    {
    }
    virtual void SetPartFloatValue(const std::string& /*inKey*/, float /*inValue*/, bool /*inApply*/,
                                   std::uint32_t /*inPart*/)
    {
    }
    virtual bool QueryMidiAssignment() { return false; }
    virtual bool ProductQueryA() { return false; }
    virtual void ShowNksPages() {}
    virtual OutputHWManager* GetOutputHWManager() { return nullptr; }
    virtual void SelectHardwareControllerByName(const std::string& /*inDeviceName*/) {}
    virtual bool ProductQueryB() { return false; }
    virtual void GetParamNameOfDisplayName(std::string& outName, const std::string& inDisplayName)
    {
        outName = inDisplayName;
    }
    // Adds the sample files of a preset being exported to the list; the
    // preset's sample records are rewritten to where the files go in the bank.
    virtual void CollectPresetFiles(PresetData& /*ioPreset*/, ExportFileList& /*ioFiles*/, std::uint32_t /*inPart*/) {}
    virtual void ScanSamples(const std::string& /*inItem*/, std::vector<std::string>& /*ioFiles*/, bool /*inFlag*/) {}
    virtual void GetParamDisplayNameOfId(std::string& outName, std::uint32_t inParamId, int inFlag);
    virtual void GetParamNameOfId(std::string& outName, std::uint32_t inParamId, int inFlag);
    virtual void GetPartParamIds(std::vector<std::uint32_t>& outIds, std::uint32_t inPart);
    virtual void FormatPresetParamValue(std::pair<std::string, std::string>& outNameAndValue,
                                        std::int32_t inInstrumentId, const std::string& inName, float inValue,
                                        const Version& inPresetVersion);
    virtual void GetParamDisplayNameOfName(std::string& outName, std::int32_t /*inInstrumentId*/,
                                           const std::string& inName)
    {
        outName = inName;
    }
    virtual void GetTransferableParamIds(std::vector<std::uint32_t>& outIds, std::uint32_t inPart, int inFlag);
    virtual void SetPreviewUrl(const std::string& /*inUrl*/) {}
    virtual void StopPreviewPlayback() {}
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    virtual IUndoSystemGetter* GetUndoSystemGetter() { return nullptr; }
    // Starts recording a preset change for undo; the argument is the part
    // loaded (0 for the whole preset). True when a capture was opened, which
    // EndPresetChange, or RestoreUndoRecording for a change that did not
    // happen, closes.
    virtual bool BeginPresetChange(std::int32_t /*inLoadArgument*/) { return false; }
    virtual void EndPresetChange() {}
    virtual void RestoreUndoRecording(bool /*inA*/, bool /*inB*/) {}
    // The operations above keep their fixed order; those below follow them.
    // The plug-in controller's selection hook, told of preset selections and
    // steps with the caller's opaque arguments; a true answer means it took
    // the selection over. This product's controller takes none.
    virtual bool ForwardSelectionHook(const void* /*inFirst*/, const void* /*inSecond*/, const void* /*inThird*/)
    {
        return false;
    }
    // True while a preset load is marked in progress or the controller applies
    // a loaded state: widgets that write defaults of their own keep still then.
    virtual bool IsLoadInProgress() { return IsLoadBusy(); }
    // After a population of the preset database: the browser controller
    // refreshes its filter lists and, through them, its result list.
    virtual void RefreshAfterDatabaseUpdate();
    // Numeric preferences of the user's installation (the browser's result
    // list keeps its third column and its toggles there). The base keeps them
    // in memory; the plug-in's manager keeps them in its preference file.
    virtual bool GetPreference(const std::string& inName, float& outValue);
    // inSave false keeps the value in memory until a saving write stores it with the others.
    virtual void SetPreference(const std::string& inName, float inValue, bool inSave = true);
    // The user's accessibility mode: views announce their changes while it is on.
    virtual bool IsAccessibilityMode() { return false; }
    // Text preferences of a slot (the sound-design export folder); the base
    // keeps them in memory, persisting is the plug-in manager's.
    virtual bool GetSlotStringPreference(const std::string& inName, std::string& outValue, int inSlot);
    virtual void SetSlotStringPreference(const std::string& inName, const std::string& inValue, bool inPersist,
                                         int inSlot);
    // Brings the macro ranges (each mapping's minimum and maximum) of the
    // current preset into 0-1 in the plug-in, every other parameter value
    // kept; false when none was outside. The base has no plug-in to reset.
    virtual bool ResetMacroRanges() { return false; }
    // Appends a usage event {"content", "ts" (seconds since 1970), "rev",
    // "Event", "Category"} to the manager's usage document. Never throws: a
    // failure is logged in "stats". The base keeps no document.
    virtual void WriteEventsJson(const std::string& /*inCategory*/, const std::string& /*inEvent*/,
                                 const nlohmann::json& /*inContent*/, int /*inRevision*/)
    {
    }
    // The user stepped to the previous or next preset, or pressed a key the
    // browser left alone: the plug-in tells its controller. The base has none.
    virtual void NotifyNavigation() {}
    // Gives the files of a preset read from a bank (paths as the bank holds
    // them) their full destination paths, rewriting the preset's records to
    // match; a file left with its relative path is not written. The base
    // places none; the plug-in's manager runs the controller's sample step.
    // False when some file of the preset could not be placed.
    virtual bool PlaceImportedFiles(PresetData& /*ioPreset*/, std::vector<FileToImport>& /*ioFiles*/) { return true; }

protected:
    // The value of inName in a store of named preferences; false when it has none.
    static bool FindPreference(const std::map<std::string, float>& inValues, const std::string& inName,
                               float& outValue);
    using BrowserControllerPtr = std::unique_ptr<PresetBrowserController, void (*)(PresetBrowserController*)>;

    // File name under which an imported bank's image waits in the pack images folder.
    std::string mBankImageName = "__Bank_Image";
    // Registered listeners, ordered by pointer value; not owned.
    std::set<IListener*> mListeners;
    IPresetManagerMessageListener mMessageListener{this};
    // Joined with the instrument's catalogue name to form the folder of a save.
    std::filesystem::path mInstrumentFolderBase = "./";
    BrowserControllerPtr mPresetBrowserController{nullptr, [](PresetBrowserController*) {}};
    std::unique_ptr<PresetLoader> mAsyncPresetLoader;
    PresetData mCurrentPreset;
    // Read by state saves on the host's threads.
    std::atomic<bool> mModified{false};
    std::filesystem::path mCurrentFilePath;
    std::uint32_t mLoadedPart = 0;
    int mEditedPart = 0;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    // Set by the preset info viewer while it writes the current preset's information.
    bool mInfoUpdate = false;
    // When set, the next preset save leaves the browser lists as they are
    // (an import saving its presets one by one, the information panel that
    // refreshed them itself); that save clears it.
    bool mSkipRefresh = false;
    std::string mLastSaveError;
    // The bank lock of the import that runs (AddPresetsToDataBase): its saves
    // take no other, and their rows go into its transaction.
    const BankLock* mImportLock = nullptr;
    bool mBuildPending = false;
    bool mCharacteristicSetsDisabled = false;
    bool mLocalPresetLoading = false;
    // The browser controller's database side, set with the browser controller.
    IPresetBrowserDatabase* mPresetDatabase = nullptr;
    IPresetBrowserQueries* mPresetQueries = nullptr;
    std::filesystem::path mPackImagesFolder;
    PresetDataId mNotifiedId;
    int mNotifiedPart = 0;
    int mNotifiedEntry = -1;
    std::map<std::string, float> mMemoryPreferences;
    std::map<std::pair<int, std::string>, std::string> mMemoryStringPreferences;
    // The temporary preset files the base operations wrote, for RemoveTempFolder.
    std::vector<std::filesystem::path> mTempFiles;

private:
    // Writes a preset under the "tmp" folder beside the preset files: its
    // name, inside a folder named after its bank when asked.
    bool WriteTempPresetFile(std::string& outPath, PresetData& ioPreset, bool inInBankFolder);
};

// The manager used where no controller exists: every default of the interface,
// with a sound-design flag of its own that nothing sets (the default
// SetSoundDesignMode does nothing), so factory presets stay protected there.
class BasicPresetManager : public IPresetManager, public CSingleton<BasicPresetManager>
{
public:
    bool IsSoundDesignMode() override { return mSoundDesignMode; }

private:
    friend class CSingleton<BasicPresetManager>;
    BasicPresetManager() : IPresetManager(nullptr) {}
    bool mSoundDesignMode = false;
};

} // namespace Vorlake::JuceVorlakeLib
