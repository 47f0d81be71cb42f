// The preset toolbar of the editor's top bar: the current preset's name (with
// the "*" change marker, shortened to fit its button), previous and next
// through the browser's result list (the names follow at once, only the last
// one chosen loads after a short delay), liking, save in place or through the
// Save As popup, the preset menu of the name, keys, and the messages of
// presets that cannot be opened. It publishes its events as named signals.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetPopupMenu.h"
#include "dialogs/PopupsHelper.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class ATopLevelComponent;
class UIBuilder;
class SShared;
} // namespace DeclarativeUI
namespace Tutorials::TutoEditor
{
class TutoEditorWindow;
}
namespace SoundDesignManager
{
class SoundDesignerWindow;
}
class Button;
class PresetBrowser;
class PresetBrowserController;
class PresetSavePopup;

class BrowserToolbarPreset : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public IPresetManager::IListener,
                             public SavePopupListener,
                             public PopupsHelper,
                             public juce::MultiTimer
{
public:
    static constexpr int kLoadTimer = 0;
    static constexpr int kInstrumentId = 25;
    static constexpr int kDefaultLoadDelayMs = 10;
    // Kinds of the shared message popup.
    static constexpr int kErrorKind = 4;

    struct SaveRequest
    {
        bool mSaveAs = false;
        int mPart = 0;
    };

    BrowserToolbarPreset(const std::string& inName, IPresetManager* inManager, bool inStandalone, int inViewKind,
                         int inSlot);
    ~BrowserToolbarPreset() override;
    BrowserToolbarPreset(const BrowserToolbarPreset&) = delete;
    BrowserToolbarPreset& operator=(const BrowserToolbarPreset&) = delete;

    // The "browser_toolbar_preset" element with its attributes.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The same element's attributes on a toolbar that inMake constructs
    // (name, manager, standalone, view kind, slot), for the reduced toolbar.
    using ToolbarMaker =
        std::function<std::unique_ptr<BrowserToolbarPreset>(const std::string&, IPresetManager*, bool, int, int)>;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName,
                                                                 const ToolbarMaker& inMake);

    // -- Pure helpers -------------------------------------------------------------------------
    using TextMeasure = std::function<float(const std::string&)>;
    // The text that shows the name in inWidth pixels: the name and marker when
    // the name alone fits, else the longest head of the name (cut between
    // characters, never inside one) followed by "..." and the marker, else
    // "..." and the marker; a one-character name is shown alone.
    static std::string FitPresetName(const std::string& inName, const std::string& inMarker, int inWidth,
                                     const TextMeasure& inMeasure);
    // "Type/k/" for the k-th numbered background of the type (from the
    // name's hash), empty when the type has no background folder.
    static std::string PickPresetBackground(const std::string& inType, const std::string& inName,
                                            const std::unordered_map<std::string, int>& inCounts);
    // FNV-1a, 64 bits, over the bytes.
    static std::uint64_t HashName(const std::string& inText);
    // The local time as "%Y%m%d_%Hh%M"; all fields zero when it cannot be converted.
    static std::string GetTimeStamp();
    static std::string GetTimeStamp(std::time_t inTime);

    // -- Building ---------------------------------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    bool IsMandatoryButtonsDefined() const;
    void SetUIBuilder(DeclarativeUI::UIBuilder* inBuilder) { mUIBuilder = inBuilder; }

    // -- Reactions --------------------------------------------------------------------------
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    virtual void OnPresetNameClicked();
    virtual void ClosePresetPopup();
    virtual void OnPresetLoadResult(int inCode);
    virtual void UpdateFavoriteButton();
    virtual void EmitCurrentPresetName();
    virtual bool IsCurrentPresetPlaylistPreset();
    virtual void SavePreset(SaveRequest inRequest);
    virtual bool InterceptNextPreset() { return false; }
    virtual bool InterceptPreviousPreset() { return false; }
    virtual void UpdateBanner();
    // Emits "Save" with 1: the GUI file decides what a plain save request does.
    virtual void EmitSave();
    // Shows the bank in the browser while its banks filter has a selection.
    virtual void SelectPack(const std::string& inName, bool inResetPanels);
    // Runs after the browser controller refreshed the toolbar for a load.
    virtual void AfterLoadRefresh() {}
    virtual void FocusToolbar();
    void SetFavoriteState(bool inLiked);
    PresetDataId GetCurrentMemberId() const;
    std::string FitPresetName(Button& inButton, const std::string& inName) const;

    // IPresetManager::IListener: the state, current-preset, load-done and slot notifications.
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingFinished() override;
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override;

    // Previous and next: the names follow at once, the load waits (timer 0).
    void LoadNextPreset();
    void LoadPreviousPreset();
    void LoadPresetInSlot(const std::string& inPath, int inSlot);
    void StartDelayedLoad();
    void timerCallback(int inTimerId) override;
    bool IsLoadPending() const { return isTimerRunning(kLoadTimer); }
    const std::string& GetPendingPresetPath() const { return mPendingPath; }

    // Saving.
    void PopupSaveOk(const PresetDataId& inPreset, bool inFromPopup) override;
    // "SaveDone", as after the toolbar's own save: a save made elsewhere (the
    // console's) gets the same reactions the GUI file binds to it.
    void AnnounceSaveDone() { mSaveDone(); }
    void PopupClosed() override;
    // -- Menus (BrowserToolbarPresetMenus.cpp) -----------------------------------------------
    // A menu being built: its entries' actions are kept beside it, one per
    // item id (ids start at 1 and are shared with the submenus made from it).
    class ToolbarMenu
    {
    public:
        ToolbarMenu() : mActions(std::make_shared<std::vector<std::function<void()>>>()) {}
        // A submenu whose ids continue those of inParent.
        static ToolbarMenu SubMenuOf(const ToolbarMenu& inParent);
        int AddItem(const std::string& inText, bool inEnabled, bool inTicked, std::function<void()> inAction,
                    std::unique_ptr<juce::Drawable> inIcon = nullptr);
        void AddSubMenu(const std::string& inText, const ToolbarMenu& inSubMenu);
        void AddSeparator() { mMenu.addSeparator(); }
        // Runs the action of the chosen id; false for 0 or an unknown id.
        bool Run(int inId) const;
        juce::PopupMenu& GetMenu() { return mMenu; }
        const juce::PopupMenu& GetMenu() const { return mMenu; }

    private:
        juce::PopupMenu mMenu;
        std::shared_ptr<std::vector<std::function<void()>>> mActions;
    };
    void ShowSettingsMenu();
    void ShowPresetInfoMenu();
    virtual bool AddNewPresetItem(ToolbarMenu& ioMenu);
    virtual void AddSaveItems(ToolbarMenu& ioMenu);
    virtual void AddDeleteItem(ToolbarMenu& ioMenu);
    virtual void AddOpeningPresetItem(ToolbarMenu& ioMenu);
    virtual void AddImportExportItems(ToolbarMenu& ioMenu);
    virtual void AddResizeWindowMenu(ToolbarMenu& ioMenu);
    virtual void AddThemeMenu(ToolbarMenu& ioMenu);
    virtual void AddAudioMidiSettingsItem(ToolbarMenu& ioMenu);
    virtual void AddTutorialsItem(ToolbarMenu& ioMenu);
    virtual void AddHelpMenu(ToolbarMenu& ioMenu);
    virtual void AddAboutItem(ToolbarMenu& ioMenu);
    virtual void AddDeveloperItems(ToolbarMenu& ioMenu);
    virtual void AddCustomItems(ToolbarMenu& /*ioMenu*/) {}
    virtual void AddDiscoverSimilarItem(ToolbarMenu& ioMenu);
    virtual void AddTagsMenu(ToolbarMenu& ioMenu, const PresetDataId& inPreset);
    virtual void AddPlaylistsMenu(ToolbarMenu& ioMenu, const PresetDataId& inPreset);
    virtual void OnNewPreset() {}
    // Receives the "instruments-img-path" attribute (a toolbar that shows
    // instrument pictures takes its folder from it).
    virtual void SetInstrumentsImagePath(const std::string& /*inPath*/) {}
    // The tag and playlist targets: the selected rows' files when two or
    // more rows are selected, else the file of inPreset.
    std::vector<std::string> GetTargetPresetPaths(const PresetDataId& inPreset);
    void SelectTheme(const std::string& inThemeId);
    void ConfirmOpeningPreset();
    // Writes the current state as the opening preset; false (and an error
    // naming the file) when it could not be written.
    bool WriteOpeningPreset();
    // The sound-design tool window for the main display's usable area.
    virtual std::unique_ptr<SoundDesignManager::SoundDesignerWindow> CreateSoundDesignWindow(float inWidth,
                                                                                             float inHeight);
    void OpenSoundDesignWindow();
    void OpenTutorialEditor();
    void ReloadEditor();

    // -- Export and import (BrowserToolbarPresetFiles.cpp) -----------------------------------
    // Answers a file dialog instead of a person: the chosen files (none: cancelled).
    using FileChooserProvider =
        std::function<std::vector<std::string>(const std::string& inTitle, const std::string& inStart,
                                               const std::string& inPatterns, bool inSave, bool inMultiple)>;
    // Null restores the toolkit's native dialogs.
    static void SetFileChooserProvider(FileChooserProvider inProvider);
    void ExportPreset();
    void ExportBank(const std::string& inBank);
    void OpenImportChooser(const std::string& inPatterns);
    bool Import(const std::string& inPath);
    virtual void ImportBackup(const std::string& /*inPath*/) {}
    void ShowMessage(const std::string& inTitle, const std::string& inMessage);
    const juce::File& GetLastFolder() const { return mLastFolder; }
    void SetLastFolder(const juce::File& inFolder) { mLastFolder = inFolder; }
    // The import chooser's patterns for the controller's patterns string.
    std::string BuildImportPatterns(const std::string& inPatterns);
    // Which way a file goes on import, by its extension.
    enum class ImportRoute
    {
        Voices,
        Playlist,
        Backup,
        Archive
    };
    static ImportRoute RouteOfImport(const std::string& inPath, const std::string& inPlaylistExtension,
                                     const std::string& inBackupExtension);

    // The background of the information panel.
    void UpdateInfoBackground(const PresetDataId& inPreset);
    void ScanPresetBackgrounds();
    const std::unordered_map<std::string, int>& GetBackgroundCounts() const { return mBackgroundCounts; }
    const std::string& GetBackgroundPattern() const { return mBackgroundPattern; }
    // The image path the info background shows last (empty: none set).
    const std::string& GetInfoBackgroundPath() const { return mInfoBackgroundPath; }

    Button* GetPresetButton() const { return mPresetButton; }
    Button* GetFavoriteButton() const { return mFavoriteButton; }
    Button* GetNextButton() const { return mNextButton; }
    Button* GetPreviousButton() const { return mPreviousButton; }
    int GetLoadDelay() const { return mLoadDelay; }
    const std::string& GetVersionMessage() const { return mVersionMessage; }
    bool IsMainToolbar() const { return mSlot == 0; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    // The tutorial editor this toolbar opened (null when none is open).
    Tutorials::TutoEditor::TutoEditorWindow* GetTutoEditorWindow() const { return mTutoEditorWindow.get(); }

    // The error in the toolbar's message popup (nothing without one).
    void ShowErrorPopup(const std::string& inMessage);

    // The Save As popup is open (the hardware's save mode).
    bool IsSavePopupVisible() const;
    // The preset manager's selection hook, reached through the browser
    // controller; false without either.
    bool ForwardSelectionHook();
    // The preset information viewer or the popup container is on screen:
    // the hardware's browsing controls then act on what the popup shows.
    bool IsPopupShowing() const;

protected:
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    PresetBrowserController& Controller() const;
    PresetBrowserController* FindController() const;
    // The toolbar and all its parents are visible.
    bool IsShownToUser() const;
    void SetNameText(const std::string& inText, bool inAnnounce);

    IPresetManager* mPresetManager;
    DeclarativeUI::UIBuilder* mUIBuilder = nullptr;
    PresetBrowser* mBrowser = nullptr;
    Button* mPresetButton = nullptr;
    Button* mSettingsButton = nullptr;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mFavoriteButton = nullptr;
    Button* mLibraryButton = nullptr;
    DeclarativeUI::SmartComponent* mBanner = nullptr;
    DeclarativeUI::SmartComponent* mInfoBackground = nullptr;
    DeclarativeUI::ATopLevelComponent* mPopupContainer = nullptr;
    PresetSavePopup* mSavePopup = nullptr;
    std::string mVersionMessage;
    std::string mPendingPath;
    int mSavePart = 0;
    int mSlot = 0;
    int mViewKind = 0;
    bool mStandalone = false;
    bool mInlineDelete = false;
    bool mPlaylistsInUse = true;
    bool mAudioSettingsEnabled = false;
    bool mEnableSave = true;
    bool mUpdateFiltersAfterImport = true;
    bool mNameAnnounced = false;
    bool mPopupShowSubtype = false;
    std::vector<std::string> mPopupSubtypeTypes;
    int mLoadDelay = kDefaultLoadDelayMs;
    double mLastStepMs = 0.0;
    std::unordered_map<std::string, int> mBackgroundCounts;
    std::string mBitmapFolder;
    std::string mBackgroundPattern;
    std::string mInfoBackgroundPath;
    std::unique_ptr<PresetPopupMenu> mPresetMenu;
    juce::File mLastFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // What an import did beside its result (a preset kept but not loaded).
    std::vector<std::string> mImportNotes;
    // The presets the chosen files brought in, for the message that says
    // how many went into which bank.
    std::vector<PresetDataId> mImportedPresets;
    // The load of an imported preset that waits for the user's answer: the
    // current preset had changes not saved, which the load would replace.
    struct ImportLoadToConfirm
    {
        PresetLoadRequest mRequest;
        std::string mName;
        std::string mBank;
    };
    std::optional<ImportLoadToConfirm> mImportLoadToConfirm;
    // The chooser is importing its files: it asks about a waiting load itself.
    bool mImportSessionOpen = false;
    std::string mDebugMarkerName = "debug";
    std::unique_ptr<Tutorials::TutoEditor::TutoEditorWindow> mTutoEditorWindow;

    DeclarativeUI::SignalOf<void(int)> mCustomItemClicked;
    DeclarativeUI::SignalOf<void()> mLoadAnyPreset;
    DeclarativeUI::SignalOf<void()> mLoadPreset;
    DeclarativeUI::SignalOf<void()> mLoadPresetMulti;
    DeclarativeUI::SignalOf<void(int)> mIsPlaylistPreset;
    DeclarativeUI::SignalOf<void(const std::string&)> mChangeCurrentPresetName;
    DeclarativeUI::SignalOf<void(const std::string&)> mChangeCurrentPresetMultiName;
    DeclarativeUI::SignalOf<void()> mStartLoadPresetMulti;
    DeclarativeUI::SignalOf<void()> mStopLoadPresetMulti;
    DeclarativeUI::SignalOf<void()> mStartLoadPreset;
    DeclarativeUI::SignalOf<void()> mStopLoadPreset;
    DeclarativeUI::SignalOf<void()> mOpenAudioSettings;
    DeclarativeUI::SignalOf<void()> mOpenAbout;
    DeclarativeUI::SignalOf<void()> mImportSuccessful;
    DeclarativeUI::SignalOf<void(int)> mSave;
    DeclarativeUI::SignalOf<void()> mSaveDone;
    DeclarativeUI::SignalOf<void()> mTutoClicked;
    DeclarativeUI::SignalOf<void()> mZoomIn;
    DeclarativeUI::SignalOf<void()> mZoomOut;
    DeclarativeUI::SignalOf<void()> mPresetLoadedAllDone;
    DeclarativeUI::SignalOf<void()> mDeletePreset;
    DeclarativeUI::SignalOf<void()> mDeletePlaylistPreset;
    DeclarativeUI::SignalOf<void(int)> mIsStandaloneSignal;
    DeclarativeUI::SignalOf<void()> mCreateNewPlaylist;
    DeclarativeUI::SignalOf<void()> mPresetSelectedInToolbar;
    DeclarativeUI::SignalOf<void()> mDiscoverSimilarPresets;

private:
    void RegisterToolbarSignals();
    void RegisterToolbarSlots();
    void ShowWaitingPopup(int inKind, const std::string& inTitle, const std::string& inMessage, bool inLocked);
    void CloseMessagePopup();
    // The information icon over the message a success put up (inMessage),
    // and the message in the log.
    void MarkSuccess(const std::string& inMessage);
    std::vector<std::string> ChooseFiles(const std::string& inTitle, const juce::File& inStart,
                                         const std::string& inPatterns, bool inSave, bool inMultiple);
    // Writes the archive; inNamed names it in the message that says where it
    // went, inFailure is shown when the export gives no reason.
    void ExportPresets(const std::string& inPath, std::vector<PresetData>& ioPresets, const std::string& inNamed,
                       const std::string& inFailure);
    // What of the presets the archive does not carry (their tags, playlists).
    std::string DescribeWhatStaysBehind(const std::vector<PresetData>& inPresets);
    // The last folder, or the nearest folder above it that exists.
    juce::File StartingFolder();
    // The dialog's starting file: inStem with the archive's extension in the starting folder.
    juce::File DefaultExportFile(const std::string& inStem);
    // Forgets what an earlier import did (its notes, presets and waiting load).
    void StartImportSession();
    // "Presets imported successfully." with where they went and the notes.
    std::string ImportSuccessMessage() const;
    // One file through its route (Import without the question of a waiting load).
    bool ImportFile(const std::string& inPath);
    bool ImportVoiceFile(const std::string& inPath);
    bool ImportPlaylistFile(const std::string& inPath);
    bool ImportArchive(const std::string& inPath);
    // The first button (inOkLabel) tells that presets came in and closes.
    void ShowImportResult(PresetBrowserController& ioController, const std::string& inOkLabel = "Ok");
    // The success message asks whether the imported preset replaces the
    // current one's unsaved changes: "Load" loads it, "Keep Current" leaves it.
    void AskToLoadImportedPreset(PresetBrowserController& ioController, const std::string& inMessage);
};

// Registers the creator of "browser_toolbar_preset".
void RegisterBrowserToolbarPresetWidget();

} // namespace Vorlake::JuceVorlakeLib
