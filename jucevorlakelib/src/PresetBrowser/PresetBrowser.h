// The preset browser page: it binds its children by name (result list and
// header, search bar, tab and filter buttons, panels), turns the user's actions
// into browser-controller calls through named slots, offers the page signals
// the GUI XML connects, and keeps the model's sort and selection state and the
// result list's three preferences in step with the list and its header. On the
// home tab and on the sound-banks tab the result panes are put away.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/PresetsResultList.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class Button;
class IPresetManager;
class PresetBrowserController;
class SmartSearchBarPresetBrowser;
namespace DeclarativeUI
{
class MessagePopup;
}

class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetsResultListHeader::IListener,
                      public PresetsResultList::IListener
{
public:
    static constexpr const char* kColumnTypePref = "Pref_presetbrowserresultlist_column2_type";
    static constexpr const char* kFavoritesPref = "Pref_presetbrowserresultlist_favorites";
    static constexpr const char* kFeaturedPref = "Pref_presetbrowserresultlist_featured";

    // The manager tells whether the sound-design mode (and its artists filter) is on.
    PresetBrowser(const std::string& inTitle, IPresetManager* inManager);
    ~PresetBrowser() override;
    // The widget factory's browser: without a browser controller,
    // std::runtime_error "The preset Browser Controller hasn't been created
    // yet"; its "PRL Body" must be a PresetBrowserResultList.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(IPresetManager* inManager, const std::string& inTitle);

    // Finds the panes by name among the descendants and binds them.
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // The slot "HandleTabSwitch": inIndex is the tab that became current.
    void HandleTabSwitch(int inIndex);

    bool HasHomePageButton() const { return mHasHomePageButton; }

    // What the browser controller asks of the view.
    // The rows of the result list from the controller's current results.
    void RebuildResultRows();
    void FillResultRows(std::vector<SBrowserRow>& outRows);
    // Selects the preset manager's current row; std::runtime_error "The preset
    // Browser Controller hasn't been created yet" without a browser controller.
    void SelectCurrentPresetRow();
    void SyncSelectionToCurrentPreset() { SelectCurrentPresetRow(); }
    // The browse tabs after the list's scope changed: one tag's presets
    // belong to no tab, and leaving them for all presets lights "All" again.
    void ShowBrowseScope(int inScope, int inPrevious);
    // One row, or none with -1; the header's counts follow. inScrollFraction
    // shifts the row shown by that part of a row (the hardware's remainder).
    void SetSelectedRow(int inRow, bool inScroll, float inScrollFraction = 0.f);
    void OnResultSelectionChanged();
    // Tells the preset manager's selection hook (the plug-in controller's)
    // and answers true: the browser itself always takes the selection.
    bool QuerySelectionHook();
    // After the model's result list was replaced from outside the browser's
    // own query (the sound-design filters): the listener hears of it, the
    // list drops the selection of the rows it showed before, the model takes
    // the list's selection, and the counts, signals and layout follow.
    void OnResultListChanged();
    void ClearSearchAndChips();
    void ClearSearchAndActiveFilters() { ClearSearchAndChips(); }
    void SetSearchClearState(bool inClear);
    // The result list takes the keyboard focus when it is on screen.
    void FocusResultList();
    // The home tab is on and its panel is on screen.
    bool IsHomePageActive() const;
    // The page fills the editor's browser area: its bounds are never saved.
    bool GetShouldSaveBounds() const override { return false; }
    int GetSelectedRowCount() const { return static_cast<int>(GetSelectedRows().size()); }
    const std::vector<int>& GetSelectedRows() const;
    const std::vector<std::string>& GetResultRows() const { return mResultRows; }
    // Emitted with the selected row after every selection change.
    DeclarativeUI::SignalOf<void(int)> mSelectionSignal;
    bool HasSoundBanksButton() const { return mHasSoundBanksButton; }

    PresetBrowserResultList* GetResultList() const { return mResultList; }
    PresetsResultListHeader* GetResultHeader() const { return mResultHeader; }
    SmartSearchBarPresetBrowser* GetSearchBar() const { return mPresetSearchBar; }
    // The third column's label index from the header (0 without one).
    int GetThirdColumnType() const;
    // The header's third column, liked-first and featured toggles from the preferences.
    void RestoreResultListHeaderPrefs();
    void ShowMissingFilesWarning();

    // -- Panels, modes and focus (PresetBrowserSlots.cpp) -------------------------------------
    // Hides the banks panel and closes the filter panels and the results button.
    virtual void ResetPanels();
    virtual void ShowBanksPanel(bool inShow);
    // The six filter panels, in the order of their slots.
    enum FilterPanel
    {
        kVariationsPanel,
        kTypesPanel,
        kCharacteristicsPanel,
        kPacksPanel,
        kDesignersPanel,
        kArtistsPanel,
        kFilterPanelCount
    };
    // Opening a panel closes the others; closing one gives its button the focus.
    void SetFilterPanelVisible(FilterPanel inPanel, int inVisible);
    bool IsFilterPanelOpen(FilterPanel inPanel) const;
    // Every panel marked closed (the filters' matching names are then not kept).
    void MarkFilterPanelsClosed();
    // Shows the bank's presets; with inResetPanels the banks panel shows the bank.
    void SelectPackInBrowser(const std::string& inBank, bool inResetPanels);
    void SetCurrentTag(const std::string& inTag);
    void FocusSearchBar(bool inSelectAll);
    void SetUserFilter(bool inOn);
    void SetBrowsingMode(int inMode, bool inFlag);
    bool IsAllSoundsTabActive() const;
    bool IsLikedTabActive() const;
    // Sends the MIDI controller's name, its link button and its focus state to the GUI.
    void EmitMidiControllerState();
    // "OpenGuiPageLiked"; "OpenGuiPageExplore" after the home page's state
    // was recorded (WasHomePageActive).
    void OpenLikedPage() { mOpenGuiPageLiked(); }
    void OpenExplorePage();
    bool WasHomePageActive() const { return mHomePageWasActive; }
    // The home page's parts drawn again (a hardware modifier went) and its
    // state recorded as WasHomePageActive gives it.
    void RepaintHomePage();
    // Emits the registered int signal of that name ("ShowHideResultButton");
    // another name, or a signal of other arguments, is logged and skipped.
    void EmitIntSignal(const std::string& inSignal, int inValue);
    // Filter browsing: the keyboard walking the active-filter chips. It starts
    // when a chip takes the keyboard focus; EndFilterBrowsing ends it when it is
    // on. Each change is told once through the int signal "FilterBrowsing"
    // (1 started, 0 ended), so a repeated start or end tells nothing.
    void SetFilterBrowsing(bool inOn);
    void EndFilterBrowsing() { SetFilterBrowsing(false); }
    bool IsFilterBrowsing() const { return mFilterBrowsing; }
    // The status line (the child "Browser Status", optional): its text shown
    // or hidden; "ShowHideStatus" tells the GUI of each change, and
    // "PulseStatus" asks it to draw the eye to the line.
    void SetStatusText(const std::string& inText, bool inVisible);
    void SetStatusVisible(bool inVisible);
    void PulseStatus() { mPulseStatus(); }
    DeclarativeUI::SmartComponent* GetStatusLabel() const { return mStatusLabel; }
    // Set by the controller when it opens the explore page from the home page.
    bool mSkipNextSearchFocus = false;

    bool OnEscapeKey(DeclarativeUI::SmartComponent* inComponent) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // -- Header listener ------------------------------------------------------------------------
    void OnColumnSelected(int inColumn, int inType, bool inFromUser) override;
    void OnSortChanged(int inColumn, int inType, bool inDescending) override;
    void OnFavoritesFirstToggled(bool inOn, bool inFromUser) override;
    void OnFeaturedToggled(bool inOn, bool inFromUser) override;
    // -- Result list listener -------------------------------------------------------------------
    void OnRowActivated(int inRow, bool inActivated) override;
    void OnSelectionChanged(const std::vector<int>& inRows) override;
    void OnFavoritesChanged(const PresetsResultList::LikedRows& inEntries) override;
    void OnDeleteRequested(const std::vector<int>& inRows) override;

    // The sort code of a third-column type: 0 designer -> 3, 1 bank -> 5, 2 instrument -> 4, else 0.
    static int SortCodeOfColumnType(int inType);

private:
    bool ForwardSelectionHook();
    PresetBrowserController* Controller() const;
    void RegisterPageSignals();
    void RegisterPageSlots();
    // Step 2 of the binding: the optional children by name.
    void BindOptionalChildren();
    Button* FilterButtonOf(FilterPanel inPanel) const;
    static bool IsToggledOn(const Button* inButton);
    void Announce(const std::string& inText);
    void ShowResultPanes(bool inShow);
    void UpdateHeaderCounts();

    IPresetManager* mPresetManager;
    bool mStrictBinding = false;
    // This page bound the controller (and marks it not ready when it goes).
    bool mBound = false;
    // Whether the home page was on when the hardware last asked for the explore page.
    bool mHomePageWasActive = false;
    PresetBrowserResultList* mResultList = nullptr;
    PresetsResultListHeader* mResultHeader = nullptr;
    DeclarativeUI::SmartComponent* mResultPane = nullptr;
    DeclarativeUI::SmartComponent* mSearchBar = nullptr;
    SmartSearchBarPresetBrowser* mPresetSearchBar = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    // Null entries stand for buttons the GUI does not have.
    std::vector<DeclarativeUI::SmartComponent*> mFilterButtons;
    bool mHasHomePageButton = false;
    bool mHasSoundBanksButton = false;
    bool mSelectionNotifyGuard = false;
    std::vector<int> mOwnSelection;
    std::vector<std::string> mResultRows;
    Button* mClearSearchButton = nullptr;
    Button* mMessageButton = nullptr;
    DeclarativeUI::SmartComponent* mTagTitle = nullptr;
    DeclarativeUI::SmartComponent* mStatusLabel = nullptr;
    DeclarativeUI::SmartComponent* mGridFilterPanel = nullptr;
    DeclarativeUI::SmartComponent* mAnimatedFilterPanel = nullptr;
    DeclarativeUI::SmartComponent* mHomePanel = nullptr;
    Button* mLikedButton = nullptr;
    Button* mAllSoundsButton = nullptr;
    Button* mSoundBanksButton = nullptr;
    Button* mHomePageButton = nullptr;
    Button* mUserFilterButton = nullptr;
    Button* mVariationsFilterButton = nullptr;
    Button* mTypesFilterButton = nullptr;
    Button* mCharacteristicsFilterButton = nullptr;
    Button* mPacksFilterButton = nullptr;
    Button* mArtistsFilterButton = nullptr;

public:
    // The page's signals; the controller emits some of them through the page.
    DeclarativeUI::SignalOf<void(const std::string&, int)> mNewPresetToDisplay;
    DeclarativeUI::SignalOf<void()> mResultListSelectionChanged;
    DeclarativeUI::SignalOf<void(int)> mShowHideBanksPanel;
    DeclarativeUI::SignalOf<void(int)> mShowHideSearchAndFiltersPanel;
    DeclarativeUI::SignalOf<void(const std::string&)> mSetBankName;
    DeclarativeUI::SignalOf<void(const std::string&)> mSetBankImage;
    DeclarativeUI::SignalOf<void()> mCloseFilterPanels;
    DeclarativeUI::SignalOf<void()> mOpenGuiPageLibrary;
    DeclarativeUI::SignalOf<void()> mOpenGuiPageExplore;
    DeclarativeUI::SignalOf<void()> mOpenGuiPageInstrument;
    DeclarativeUI::SignalOf<void()> mOpenGuiPageLiked;
    DeclarativeUI::SignalOf<void(int)> mShowHideResultButton;
    DeclarativeUI::SignalOf<void()> mOpenSidePanelSettings;
    DeclarativeUI::SignalOf<void()> mCloseSidePanelSettings;
    DeclarativeUI::SignalOf<void(int)> mHideShowMidiAssignPanel;
    DeclarativeUI::SignalOf<void(int)> mChangeMidiFocusBtnState;
    DeclarativeUI::SignalOf<void(const std::string&)> mChangeMidiController;
    DeclarativeUI::SignalOf<void(int)> mShowLinkMidiControllerBtn;
    DeclarativeUI::SignalOf<void()> mFlashMidiLed;
    DeclarativeUI::SignalOf<void(int)> mShowHideStatus;
    DeclarativeUI::SignalOf<void()> mPulseStatus;
    DeclarativeUI::SignalOf<void(int)> mFilterBrowsingSignal;
    bool mFilterBrowsing = false;
};

} // namespace Vorlake::JuceVorlakeLib
