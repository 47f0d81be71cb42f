// The tutorial editor's controller: the model of the open tutorial file and
// every editing operation on it (steps added, selected, deleted and saved,
// components and switches picked by clicking the live editor, zones drawn in
// the zone picker, spell checks), and the operations on tutorial files
// (create, duplicate, delete, step presets, backups, exports). The editor's
// panels only call it and redraw when it notifies them.
//
// It is the GUI's tutorial-editor listener: the builder puts it on every
// registered component and then hands it the build context.
#pragma once

#include "Tutorials/TutoEditor/StepController.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetSpellingDictionary;
class PresetBrowserController;
class PresetData;

namespace DeclarativeUI
{
class SShared;
class SmartComponent;
} // namespace DeclarativeUI

namespace Tutorials
{
class TutorialAction;
class TutoZoneSelection;

namespace TutoEditor
{

// The editor's panels follow the controller through this one operation.
class TutoCompObserver
{
public:
    virtual ~TutoCompObserver() = default;
    virtual void Update() = 0;
};

class TutoEditorController : public DeclarativeUI::UIBuilder::ITutorialEditorListener
{
public:
    enum EditMode
    {
        kModeNone = 0,
        kModeComponents = 1,
        kModeZones = 2,
        kModeSwitches = 3
    };
    static constexpr std::size_t kMaxSwitchSlots = 6;
    static constexpr std::uint8_t kNotInList = 255;

    struct SwitchSlot
    {
        std::string mName;
        int mSlot = kSwitchOn;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
    };
    using StepList = std::list<StepController>;

    // The product title of the tutorial preset folder.
    static constexpr const char* kProductTitle = "KYV V";
    static constexpr const char* kAffixFile = "dictionary/en_US.aff";
    static constexpr const char* kDictionaryFile = "dictionary/en_US.dic";
    static constexpr const char* kProductWordsFile = "dictionary/en_US_vorlake.dic";

    // The authoring mode of the editor: the marker file "tutoeditormode.txt"
    // in the maker's folder of the machine data folder, read at every call.
    static constexpr const char* kModeWord = "tutoeditor";
    static bool IsModeOn() { return DeclarativeUI::UIBuilder::ReadModeFile(kModeWord); }

    // The presets root defaults to the product's (GetPresetsRootFolder).
    TutoEditorController(PresetBrowserController* inPresetBrowser, TutorialAction* inTutoAction,
                         TutoZoneSelection* inZonePicker, DeclarativeUI::SShared* inRegistry, bool inBuilderMode,
                         std::string inPresetsRoot = {});
    ~TutoEditorController() override;
    TutoEditorController(const TutoEditorController&) = delete;
    TutoEditorController& operator=(const TutoEditorController&) = delete;

    // The dictionaries under a resources folder (empty: the resource search
    // of the module); false, with no spell checker, when the affix or the
    // dictionary file is missing.
    bool OpenSpellChecker(const std::string& inResourcesFolder = {});

    // -- Loading and steps -----------------------------------------------------
    void LoadTutoFromName(const std::string& inName);
    void LoadTutoFromPath(const std::string& inPath);
    void NewStep();
    void SelectStep(int inId);
    void DeleteStep(int inId);
    // False when no file exists at the current path.
    bool SaveTutorial();

    // -- Zones and text ----------------------------------------------------------
    void UpdateZoneParents();
    void RewriteZonesInText(std::string& ioText, std::size_t inStart);
    void CheckSpell(const std::string& inText);

    // -- Picking -----------------------------------------------------------------
    void SetSwitchSlot(const std::string& inName, int inSlot);
    DeclarativeUI::SmartComponent* GetSwitchComponent(int inKey) const;
    void RefreshStepComponents();
    void RefreshHighlights();
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void AttachToGUI(DeclarativeUI::SShared& ioRegistry);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override { AttachToGUI(ioShared); }

    // -- Files ---------------------------------------------------------------------
    // False when the file already exists; a name that would leave the
    // tutorials folder is refused (false, logged).
    bool CreateTutorial(const std::string& inName, bool inDuplicate);
    void DeleteTutorial();
    void SaveStepPreset();
    void BackupTutorials();
    void ExportTutorials(const std::string& inFolder, bool inAll);
    // The entry of the file operations from the editor's buttons: a failure
    // is logged and reported to the author with the file it concerns; false
    // then.
    using MessageReporter = std::function<void(const std::string&)>;
    void SetMessageReporter(MessageReporter inReporter) { mReporter = std::move(inReporter); }
    bool RunFileOperation(const std::string& inWhat, const std::function<void()>& inOperation);
    // Where the current state comes from for a step preset (default: the
    // preset manager of the preset browser, captured when it can).
    using StateSource = std::function<bool(PresetData&)>;
    void SetStateSource(StateSource inSource) { mStateSource = std::move(inSource); }
    // The local time as the file names of backups and exports carry it.
    static std::string TimeStamp();

    // -- Observers and state ---------------------------------------------------------
    void AddObserver(TutoCompObserver* inObserver);
    void RemoveObserver(TutoCompObserver* inObserver);
    void NotifyObservers();

    bool IsLoaded() const { return mLoaded; }
    const std::string& GetCurrentPath() const { return mCurrentPath; }
    std::uint8_t GetTutorialIndex() const { return mTutorialIndex; }
    StepList& GetSteps() { return mSteps; }
    StepList::iterator GetCurrentStep() { return mCurrentStep; }
    bool HasCurrentStep() const { return mCurrentStep != mSteps.end(); }
    StepController* GetCurrentStepController() { return HasCurrentStep() ? &*mCurrentStep : nullptr; }
    // The 1-based position of the current step, 0 when none.
    int GetCurrentStepPosition() const;
    XmlRapidDocument& GetDocument() { return *mDocument; }
    XmlNode* GetRoot() const { return mRoot; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPickedComponents() const { return mPickedComponents; }
    const std::map<int, SwitchSlot>& GetSwitchSlots() const { return mSwitchSlots; }
    bool IsHighlighted(const DeclarativeUI::SmartComponent* inComponent) const;
    std::vector<std::string>& GetSpellWarnings() { return mSpellWarnings; }
    bool HasSpellChecker() const { return mSpellChecker != nullptr; }
    int GetEditMode() const { return mEditMode; }
    void SetEditMode(int inMode) { mEditMode = inMode; }
    int GetSelectedSwitchKey() const { return mSelectedSwitchKey; }
    void SetSelectedSwitchKey(int inKey) { mSelectedSwitchKey = inKey; }
    bool GetBuilderMode() const { return mBuilderMode; }
    TutoZoneSelection* GetZonePicker() const { return mZonePicker; }
    TutorialAction* GetTutorialAction() const { return mTutoAction; }
    DeclarativeUI::SShared* GetRegistry() const { return mRegistry; }
    const std::string& GetTutorialPresetFolder() const { return mTutoPresetFolder; }
    const std::string& GetTutorialPresetSubfolder() const { return mTutoPresetSubfolder; }
    std::string GetTutorialsFolder() const;

private:
    DeclarativeUI::SmartComponent* FindRegistered(const std::string& inName) const;
    void Highlight(DeclarativeUI::SmartComponent* inComponent, bool inOn);
    void LoadCurrentZonesIntoPicker();
    void StoreZonesFromPicker();
    void ClearSwitchEntry(int inKey);
    void ResetDocument();
    bool CapturePresetState(PresetData& outPreset) const;
    StepList::iterator FindStep(int inId);

    PresetBrowserController* mPresetBrowser = nullptr;
    std::unique_ptr<XmlRapidDocument> mDocument;
    std::string mFileText;
    XmlNode* mRoot = nullptr;
    TutorialAction* mTutoAction = nullptr;
    TutoZoneSelection* mZonePicker = nullptr;
    StepList mSteps;
    StepList::iterator mCurrentStep;
    int mNextStepId = 0;
    std::vector<DeclarativeUI::SmartComponent*> mPickedComponents;
    std::map<int, SwitchSlot> mSwitchSlots;
    std::string mCurrentPath;
    std::uint8_t mTutorialIndex = 0;
    std::vector<std::string> mSpellWarnings;
    std::string mPresetsRoot;
    std::string mTutoPresetSubfolder;
    std::string mTutoPresetFolder;
    bool mLoaded = false;
    std::unique_ptr<IPresetSpellingDictionary> mSpellChecker;
    std::vector<TutoCompObserver*> mObservers;
    DeclarativeUI::SShared* mRegistry = nullptr;
    int mEditMode = kModeNone;
    int mSelectedSwitchKey = 0;
    DeclarativeUI::SmartComponent* mMainComponent = nullptr;
    DeclarativeUI::SmartComponent* mToolbarContainer = nullptr;
    DeclarativeUI::SmartComponent* mMainViewport = nullptr;
    DeclarativeUI::SmartComponent* mBottomBar = nullptr;
    bool mBuilderMode = false;
    std::set<DeclarativeUI::SmartComponent*> mHighlighted;
    MessageReporter mReporter;
    StateSource mStateSource;
};

} // namespace TutoEditor
} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
