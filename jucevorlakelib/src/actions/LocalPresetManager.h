// The "localpresetmanager" action: small presets of groups of parameters
// (targets, one per "controlled-block") kept as XML files in a presets folder
// with a "Factory" and a "User" sub-folder. Factory presets come first in its
// combined index, then user presets. Browser widgets attach as GuiHandlers
// and are told when a target's current preset name changes.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IUndoSystemGetter;
class IPresetManager;

namespace DeclarativeUI
{
class UIBuilder;
}

class LocalPresetManager : public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    // A widget that shows a manager's presets. It leaves its manager's list
    // when destroyed, and a destroyed manager clears its handlers' links, so
    // neither side ever calls the other after it is gone.
    class GuiHandler
    {
    public:
        virtual ~GuiHandler();
        // The current preset name of target inTarget changed.
        virtual void OnPresetNameChanged(std::uint64_t /*inTarget*/, const std::string& /*inName*/) {}

        LocalPresetManager* mLocalPresetManager = nullptr;
    };

    // One declared target entry: a view bound to parameters, or one parameter.
    struct ControlledEntry
    {
        DeclarativeUI::IViewControlled* mView = nullptr;
        std::int32_t mParamId = -1;
    };
    using ControlledBlock = std::vector<ControlledEntry>;
    struct TargetParam
    {
        std::int32_t mParamId = -1;
        bool mIncluded = true;
    };

    enum Error
    {
        kNoError = 0,
        kLoadSaveParameters = 1,
        kFileNotFound = 2,
        kCouldNotOpen = 3,
        kCorrupted = 4,
        kCouldNotRead = 5,
        kAlreadyExisting = 6,
        kCouldNotCreate = 7,
        kInvalidFileName = 8,
        kCouldNotWrite = 9,
        kFactoryRemoval = 10,
    };

    static std::unique_ptr<LocalPresetManager> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inTitle);
    // inPresetManager (not owned, may be null) is told while a load runs.
    LocalPresetManager(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inBoundIds, IUndoSystemGetter* inUndo,
                       IPresetManager* inPresetManager = nullptr);
    ~LocalPresetManager() override;

    void UpdateViewFromModel(int inParamId) override;

    // -- Folders and lists --------------------------------------------------------
    // Throws "Local Preset Manager : The preset path is empty." for an empty
    // relative path; creates the folders and scans.
    void SetPresetsPath(const std::string& inBaseDirectory, const std::string& inRelativePath, bool inShared,
                        const std::string& inFolderName);
    void ScanPresets();
    // The folder of local presets: the shared folder's instrument folder when
    // shared, else the "resources" folder beside the base directory.
    static std::filesystem::path LocatePresetsFolder(const std::string& inBaseDirectory,
                                                     const std::string& inRelativePath, bool inShared,
                                                     const std::string& inFolderName);
    // The "value" of every "param" of a preset file's "rootnode", in order.
    enum class ValuesRead
    {
        kRead,
        kCouldNotOpen,
        kMissingValue,
    };
    static ValuesRead ReadParamValues(const std::string& inPath, std::vector<float>& outValues);
    std::string GetPresetNameFromIdx(std::uint64_t inIndex);
    std::string GetPresetPathFromIdx(std::uint64_t inIndex);
    const std::vector<std::string>& GetFactoryPresets() const { return mFactoryPresets; }
    const std::vector<std::string>& GetUserPresets() const { return mUserPresets; }
    const std::vector<std::string>& GetPresetNames() const { return mPresetNames; }
    const std::filesystem::path& GetPresetPath() const { return mPresetPath; }
    // The current preset name of a target; empty when out of range.
    std::string GetCurrentPresetName(std::uint64_t inTarget) const;
    std::size_t GetTargetCount() const { return mBlocks.size(); }

    // -- Operations ---------------------------------------------------------------
    bool LoadPreset(std::uint64_t inPresetIndex, std::uint64_t inTarget);
    // Writes a user preset. The name is a file name within the "User" folder:
    // an empty one, one with a path separator and "." or ".." give code 8.
    // A write that fails after the file was opened gives code 9.
    bool SavePreset(const std::string& inName, std::uint64_t inTarget, bool inFailIfExists);
    // Deletes a user preset. Presets of the "Factory" folder, and files whose
    // protection flag says "Factory" wherever they lie, give code 10.
    bool RemovePreset(std::uint64_t inPresetIndex);
    // Rescans, then removes the user preset of that name wherever the scan
    // put it; code 2 when there is none.
    bool RemoveUserPreset(const std::string& inName);
    std::string GetErrorText() const;
    static std::string GetErrorText(int inCode);
    int GetLastError() const { return mLastError; }
    void SetTargetPresetName(std::uint64_t inTarget, const std::string& inName);

    // -- Handlers -----------------------------------------------------------------
    void AddGuiHandler(GuiHandler* inHandler);
    void RemoveGuiHandler(GuiHandler* inHandler);
    const std::vector<GuiHandler*>& GetGuiHandlers() const { return mGuiHandlers; }

    bool mShowSubfolders = false;
    bool mSaveOnlyShownTargets = false;
    bool mSaveAllTargets = false;
    bool mReverseUndo = false;
    bool mVerboseSave = false;
    std::string mExtension;
    std::string mHistoryDescription;
    std::int32_t mPrioritaryParam = -1;
    std::string mSamplesRoot;
    std::vector<ControlledBlock> mBlocks;
    std::vector<std::int32_t> mNameParamIds;

private:
    void ScanFolder(const std::filesystem::path& inFolder, std::vector<std::string>& ioList,
                    const std::string& inPrefix);
    void ScanList(const std::filesystem::path& inFolder, std::vector<std::string>& ioList, bool inDefaultFirst);
    XmlNode* OpenPreset(const std::string& inPath, XmlRapidDocument& ioDocument, std::string& ioText);
    bool IsPresetValid(const XmlNode* inRoot, int& outCount);
    bool IsFactory(const XmlNode* inRoot);
    bool InitParamIdsFromTarget(std::uint64_t inTarget);
    void AppendEntry(const ControlledEntry& inEntry);
    bool LoadValues(std::uint64_t inPresetIndex, std::uint64_t inTarget);
    static bool IsValidPresetName(const std::string& inName);
    void AddParamElement(XmlRapidDocument& ioDocument, XmlNode& ioRoot, std::size_t inIndex, std::int32_t inParamId);
    std::string ValueText(std::int32_t inParamId);
    void ApplyValue(std::size_t inIndex, std::int32_t inParamId, const std::string& inValue);
    void SetLoading(int inValue);

    IUndoSystemGetter* mUndoGetter;
    IPresetManager* mPresetManager;
    std::vector<std::string> mPresetNames;
    std::filesystem::path mPresetPath;
    bool mIsLoading = false;
    std::vector<TargetParam> mParamList;
    std::vector<std::string> mFactoryPresets;
    std::vector<std::string> mUserPresets;
    int mLastError = kNoError;
    std::vector<GuiHandler*> mGuiHandlers;
    std::uint64_t mCurrentTarget = 0;
    std::uint64_t mCurrentPresetIdx = 0;
    DeclarativeUI::SignalOf<void(int)> mLoadingSignal;
};

} // namespace Vorlake::JuceVorlakeLib
