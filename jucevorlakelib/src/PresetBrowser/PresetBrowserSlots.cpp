// The preset browser page's signals and slots, its panels, browse modes, tag
// title, search-bar focus and the keyboard and click handling of its filter
// panels. Everything here runs on the message thread.
#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "UserPresets/TagsListModel.h"
#include "widgets/Button.h"

#include "basictools/Log.h"
#include "basictools/WorkerThread.h"

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
// The filter of each panel, by the controller's filter names, in FilterPanel order.
constexpr const char* kPanelFilters[PresetBrowser::kFilterPanelCount] = {"Variations", "Types",     "Characteristics",
                                                                         "Packs",      "Designers", "Artists"};
} // namespace

// The registry holds the addresses of the member signals under these names. EmitIntSignal finds
// them again by name and by signature, so changing a signature here from int to anything else
// makes that look-up fail at run time, not at compile time.
void PresetBrowser::RegisterPageSignals()
{
    RegisterSignal<void(const std::string&, int)>("NewPresetToDisplay", &mNewPresetToDisplay);
    RegisterSignal<void()>("ResultListSelectionChanged", &mResultListSelectionChanged);
    RegisterSignal<void(int)>("ShowHideBanksPanel", &mShowHideBanksPanel);
    RegisterSignal<void(int)>("ShowHideSearchAndFiltersPanel", &mShowHideSearchAndFiltersPanel);
    RegisterSignal<void(const std::string&)>("SetBankName", &mSetBankName);
    RegisterSignal<void(const std::string&)>("SetBankImage", &mSetBankImage);
    RegisterSignal<void()>("CloseFilterPanels", &mCloseFilterPanels);
    RegisterSignal<void()>("OpenGuiPageLibrary", &mOpenGuiPageLibrary);
    RegisterSignal<void()>("OpenGuiPageExplore", &mOpenGuiPageExplore);
    RegisterSignal<void()>("OpenGuiPageInstrument", &mOpenGuiPageInstrument);
    RegisterSignal<void()>("OpenGuiPageLiked", &mOpenGuiPageLiked);
    RegisterSignal<void(int)>("ShowHideResultButton", &mShowHideResultButton);
    RegisterSignal<void()>("OpenSidePanelSettings", &mOpenSidePanelSettings);
    RegisterSignal<void()>("CloseSidePanelSettings", &mCloseSidePanelSettings);
    RegisterSignal<void(int)>("HideShowMidiAssignPanel", &mHideShowMidiAssignPanel);
    RegisterSignal<void(int)>("ChangeMidiFocusBtnState", &mChangeMidiFocusBtnState);
    RegisterSignal<void(const std::string&)>("ChangeMidiController", &mChangeMidiController);
    RegisterSignal<void(int)>("ShowLinkMidiControllerBtn", &mShowLinkMidiControllerBtn);
    RegisterSignal<void()>("FlashMidiLed", &mFlashMidiLed);
    RegisterSignal<void(int)>("ShowHideStatus", &mShowHideStatus);
    RegisterSignal<void()>("PulseStatus", &mPulseStatus);
    RegisterSignal<void(int)>("FilterBrowsing", &mFilterBrowsingSignal);
}

void PresetBrowser::RegisterPageSlots()
{
    // Each slot does nothing without a browser controller.
    const auto withController = [this](auto inBody) {
        // The controller is looked up on each call, not at registration, so slots registered
        // before it exists start working once it does. Arguments arrive by value: a string is
        // copied and stays intact whatever the body does to its source.
        return [this, inBody](auto... inArgs) {
            if (PresetBrowserController* controller = Controller())
                inBody(*controller, inArgs...);
        };
    };
    RegisterSlot<void(const std::string&, int)>(
        "SetSelectedPreset", withController([](PresetBrowserController& ioController, const std::string&, int inRow) {
            // The filters are reset before the row is used, so inRow is resolved after the reset.
            // The preset name that comes with it is ignored.
            ioController.ResetFilters(true);
            ioController.SelectAndLoadResult(inRow);
        }));
    // The tag a list is narrowed to shows as a chip beside the others:
    // without leaving its scope, "Clear all" would announce every filter
    // cleared while the list still holds only that tag's presets.
    RegisterSlot<void()>("ClearAllFilters", withController([this](PresetBrowserController& ioController) {
                             ioController.LeaveTagScope();
                             ioController.ResetFilters(false);
                             ioController.ClearAllFilters(true);
                             if (mResultList != nullptr)
                                 mResultList->ScrollToY(0);
                             Announce("Clear all filters");
                         }));
    RegisterSlot<void()>("UpdateSearchBar", withController([this](PresetBrowserController& ioController) {
                             // Without a search bar the text is set to empty, so an earlier search
                             // does not linger in the controller.
                             ioController.SetSearchText(mPresetSearchBar != nullptr ? mPresetSearchBar->GetText()
                                                                                    : std::string());
                             ioController.RefreshPresetList(true, true);
                             // After the refresh the highlighted index may belong to another
                             // preset, so the highlight moves to -1, which is no row.
                             if (mResultList != nullptr)
                                 mResultList->SetHighlightedRow(-1);
                         }));
    RegisterSlot<void()>("UpdateResultListToCurrentPreset", [this] {
        // A connection to "ResultListSelectionChanged" must not come back here.
        if (mSelectionNotifyGuard)
            return;
        // The row is selected first, so whoever hears the signal finds the list already on the
        // current preset. The signal itself carries only an empty name and 0.
        SelectCurrentPresetRow();
        mNewPresetToDisplay(std::string(), 0);
    });
    RegisterSlot<void(const std::string&)>("SelectPackInBrowser",
                                           [this](const std::string& inBank) { SelectPackInBrowser(inBank, true); });
    RegisterSlot<void(const std::string&)>(
        "SelectVariation", withController([](PresetBrowserController& ioController, const std::string& inName) {
            ioController.SelectVariation(inName);
        }));
    RegisterSlot<void()>("ScrollToCurrentPresetOnResultList", withController([this](PresetBrowserController& ioC) {
                             if (ioC.GetModel() != nullptr)
                                 SetSelectedRow(ioC.GetModel()->GetCurrentRow(), true);
                         }));
    RegisterSlot<void(int)>("SetRandomPresetMode", withController([](PresetBrowserController& ioController, int inOn) {
                                // Zero and negative values turn the random order off. The flag is
                                // set before the refresh, so that the refresh already runs with
                                // it.
                                ioController.mRandomOrder = inOn > 0;
                                ioController.RefreshPresetList(true, true);
                            }));
    RegisterSlot<void()>("SwitchToFilterModePreset", withController([](PresetBrowserController& ioController) {
                             ioController.ResetFilters(true);
                         }));
    RegisterSlot<void()>("SetHomeMode", [this] {
        ResetPanels();
        SetBrowsingMode(0, true);
    });
    RegisterSlot<void()>("SetExploreMode", [this] {
        ResetPanels();
        // While the home page button is on, the browsing mode is left as it is and only the panels
        // are reset. Otherwise the flag follows the sound banks button, and a page without that
        // button counts as off.
        if (!IsToggledOn(mHomePageButton))
            SetBrowsingMode(0, IsToggledOn(mSoundBanksButton));
    });
    RegisterSlot<void()>("SetLikedMode", [this] {
        ResetPanels();
        SetBrowsingMode(1, true);
    });
    RegisterSlot<void()>("SetTagsMode", [this] {
        ResetPanels();
        SetBrowsingMode(2, true);
    });
    // Any value but 0 turns the filter on, a negative one included.
    RegisterSlot<void(int)>("ToggleUserMode", [this](int inOn) { SetUserFilter(inOn != 0); });
    RegisterSlot<void()>("SelectFirstPreset", withController([](PresetBrowserController& ioController) {
                             ioController.ResetFilters(true);
                             ioController.SelectAndLoadResult(0);
                         }));
    RegisterSlot<void()>("FocusResultList", withController([this](PresetBrowserController& ioController) {
                             ioController.RefreshPresetList(true, true);
                             if (mResultList != nullptr)
                                 mResultList->ShowAndFocus();
                         }));
    // The skip flag serves one call: with it set, the first call leaves the focus alone and clears
    // the flag, and the second focuses the bar. A call held back by the home page button clears
    // the flag as well.
    RegisterSlot<void(int)>("FocusSearchBar", [this](int inSelectAll) {
        // The explore page opened from the home page keeps the focus where it is once.
        if (!mSkipNextSearchFocus && !IsToggledOn(mHomePageButton))
            FocusSearchBar(inSelectAll != 0);
        else
            mSkipNextSearchFocus = false;
    });
    RegisterSlot<void(int)>("HandleTabSwitch", [this](int inIndex) { HandleTabSwitch(inIndex); });
    // The copy "panel = panel" is needed because C++17 does not let a lambda capture a structured
    // binding directly. It also gives each slot its own panel after the loop has ended.
    for (const auto& [slot, panel] : std::initializer_list<std::pair<const char*, FilterPanel>>{
             {"SetVariationsFilterVisible", kVariationsPanel},
             {"SetTypesFilterVisible", kTypesPanel},
             {"SetCharacteristicsFilterVisible", kCharacteristicsPanel},
             {"SetPacksFilterVisible", kPacksPanel},
             {"SetDesignersFilterVisible", kDesignersPanel},
             {"SetArtistsFilterVisible", kArtistsPanel}})
        RegisterSlot<void(int)>(slot,
                                [this, panel = panel](int inVisible) { SetFilterPanelVisible(panel, inVisible); });
    RegisterSlot<void(const std::string&)>("SetCurrentTag", [this](const std::string& inTag) { SetCurrentTag(inTag); });
    RegisterSlot<void(const std::string&)>("SelectMidiController", [this](const std::string& inName) {
        if (mPresetManager != nullptr)
            mPresetManager->SelectHardwareControllerByName(inName);
    });
}

// Looks up the children once and keeps plain pointers to them. A child that is absent, or a button
// name borne by another type, gives null, so every use has to test its pointer. It must run after
// the children are created, and again if they are replaced, since the pointers do not follow.
void PresetBrowser::BindOptionalChildren()
{
    const auto button = [this](const char* inName) { return dynamic_cast<Button*>(FindChild(inName, true)); };
    // Passes its argument through, so a look-up and its registration fit in one assignment. The
    // buttons need a second statement, because the result is a SmartComponent and no longer a
    // Button.
    const auto listened = [this](SmartComponent* inComponent) {
        if (inComponent != nullptr)
            inComponent->AddListener(this);
        return inComponent;
    };
    mClearSearchButton = button("clear_searchbar_button");
    listened(mClearSearchButton);
    mMessageButton = button("PRL Message");
    listened(mMessageButton);
    mLikedButton = button("Liked Sounds Button");
    mAllSoundsButton = button("All Sounds Button");
    mSoundBanksButton = button("Browser Sound Banks Button");
    mHomePageButton = button("Home Page Button");
    mHomePanel = FindChild("Home Panel", true);
    mUserFilterButton = button("User Filter Button");
    mTagTitle = FindChild("Browse Panel Title Current Tag", true);
    mStatusLabel = FindChild("Browser Status", true);
    mGridFilterPanel = listened(FindChild("Grid Filter Panel", true));
    mAnimatedFilterPanel = listened(FindChild("Animated Filter Panel", true));
    mVariationsFilterButton = button("Variations Filter Button");
    mTypesFilterButton = button("Types Filter Button");
    mCharacteristicsFilterButton = button("Characteristics Filter Button");
    mPacksFilterButton = button("Packs Filter Button");
    mArtistsFilterButton = button("Artists Filter Button");
    if (mLikedButton != nullptr)
        mLikedButton->SetAccessibilityTexts("Liked presets", "Opens the liked presets tab", {}, false);
}

// The text is set before the label is shown, so the label does not appear with its previous
// message.
void PresetBrowser::SetStatusText(const std::string& inText, bool inVisible)
{
    if (mStatusLabel != nullptr)
    {
        mStatusLabel->SetText(inText);
        mStatusLabel->repaint();
    }
    SetStatusVisible(inVisible);
}

void PresetBrowser::SetStatusVisible(bool inVisible)
{
    if (mStatusLabel != nullptr)
        mStatusLabel->setVisible(inVisible);
    // Sent even when the page has no status label, so anything connected to the signal still
    // follows the status.
    mShowHideStatus(inVisible ? 1 : 0);
}

// A missing button counts as off, which lets callers pass an optional child untested.
bool PresetBrowser::IsToggledOn(const Button* inButton)
{
    return inButton != nullptr && inButton->GetToggleState();
}

bool PresetBrowser::IsAllSoundsTabActive() const
{
    // The toggle state alone is not enough: a button keeps it while its page is hidden. isShowing
    // also requires every parent to be visible.
    return mAllSoundsButton != nullptr && mAllSoundsButton->isShowing() && mAllSoundsButton->GetToggleState();
}

bool PresetBrowser::IsHomePageActive() const
{
    // Here the panel's visibility is tested, not the button's, so the home page counts as active
    // even if its button is out of sight.
    return IsToggledOn(mHomePageButton) && mHomePanel != nullptr && mHomePanel->isShowing();
}

bool PresetBrowser::IsLikedTabActive() const
{
    return mLikedButton != nullptr && mLikedButton->isShowing() && mLikedButton->GetToggleState();
}

void PresetBrowser::Announce(const std::string& inText)
{
    // Silent without a manager or outside accessibility mode, so callers announce without testing
    // either.
    if (mPresetManager != nullptr && mPresetManager->IsAccessibilityMode())
        AccessibilityAnnounce(inText);
}

// -- Panels ------------------------------------------------------------------------------------

void PresetBrowser::RepaintHomePage()
{
    mHomePageWasActive = IsHomePageActive();
    if (mHomePanel != nullptr)
        mHomePanel->repaint();
    if (mHomePageButton != nullptr)
        mHomePageButton->repaint();
}

void PresetBrowser::OpenExplorePage()
{
    // Recorded before the signal, because its connections may switch the page and so change the
    // answer.
    mHomePageWasActive = IsHomePageActive();
    mOpenGuiPageExplore();
}

void PresetBrowser::EmitIntSignal(const std::string& inSignal, int inValue)
{
    DeclarativeUI::RegistryEntry entry;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. A name
    // registered with another signature, such as "SetBankName", therefore ends in the same warning
    // as an unknown name.
    if (GetSignal(inSignal, entry))
        if (auto** signal = boost::any_cast<DeclarativeUI::SignalOf<void(int)>*>(&entry.mValue))
        {
            (**signal)(inValue);
            return;
        }
    CLog::Write("gui", kLogWarning, "[PresetBrowser] no int signal named ", inSignal);
}

// The common start of the mode slots, the user filter, the search focus and the escape key: banks
// hidden, search and filters shown, filter panels closed. It changes no browsing mode and clears
// no filter.
void PresetBrowser::ResetPanels()
{
    ShowBanksPanel(false);
    mCloseFilterPanels();
    mShowHideResultButton(0);
}

void PresetBrowser::ShowBanksPanel(bool inShow)
{
    // The two panels exclude each other, so both signals are sent on every call: true gives 1 and
    // 0, false gives 0 and 1.
    mShowHideBanksPanel(inShow ? 1 : 0);
    mShowHideSearchAndFiltersPanel(inShow ? 0 : 1);
}

Button* PresetBrowser::FilterButtonOf(FilterPanel inPanel) const
{
    switch (inPanel)
    {
        case kTypesPanel:
            return mTypesFilterButton;
        case kCharacteristicsPanel:
            return mCharacteristicsFilterButton;
        case kPacksPanel:
            return mPacksFilterButton;
        case kArtistsPanel:
            return mArtistsFilterButton;
        default:
            // The variations and designers panels hand the focus to nobody.
            return nullptr;
    }
}

bool PresetBrowser::IsFilterPanelOpen(FilterPanel inPanel) const
{
    PresetBrowserController* controller = Controller();
    // The range is tested before the name table is indexed. An open panel has no flag of its own:
    // the filter's mMatchNames is the record of it, so a panel whose filter is missing reads as
    // closed.
    SmartFilledController* filter = controller != nullptr && inPanel >= 0 && inPanel < kFilterPanelCount
                                        ? controller->GetFilterByName(kPanelFilters[inPanel])
                                        : nullptr;
    return filter != nullptr && filter->mMatchNames;
}

void PresetBrowser::MarkFilterPanelsClosed()
{
    // Clears only the flags; no signal is sent, so this alone does not hide a panel on the screen.
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // A filter keeps its matching names only while its panel is open.
    for (const char* name : kPanelFilters)
        if (SmartFilledController* filter = controller->GetFilterByName(name))
            filter->mMatchNames = false;
}

void PresetBrowser::SetFilterPanelVisible(FilterPanel inPanel, int inVisible)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || inPanel < 0 || inPanel >= kFilterPanelCount)
        return;
    SmartFilledController* filter = controller->GetFilterByName(kPanelFilters[inPanel]);
    // Must be read before MarkFilterPanelsClosed, which clears this filter's flag too. Showing an
    // open panel again then gives wasOpen true and no listener call. Going from Types to Packs
    // clears the flag of Types, finds wasOpen false for Packs and calls the listener of Packs.
    const bool wasOpen = filter != nullptr && filter->mMatchNames;
    if (inVisible != 0)
    {
        // One panel at a time.
        MarkFilterPanelsClosed();
        // Runs while the flags of all the panels are down; the flag of the panel being opened is
        // set further below.
        controller->UpdateSmartFilledMatchingNames();
    }
    else if (Button* button = FilterButtonOf(inPanel); button != nullptr && button->isShowing())
        button->grabKeyboardFocus();
    // Tested only here, so that a panel without a filter still closes the others when shown and
    // still returns the focus to its button when hidden.
    if (filter == nullptr)
        return;
    filter->mMatchNames = inVisible != 0;
    // The listener runs only on the change from closed to open, and after the flag is set, so it
    // sees the filter as open.
    if (filter->mMatchNames && !wasOpen && filter->mUpdateListener)
        filter->mUpdateListener(*controller);
}

// -- Modes, banks, tags and focus ---------------------------------------------------------------

void PresetBrowser::SetBrowsingMode(int inMode, bool inFlag)
{
    // The slots of this page use mode 0 for home and explore, 1 for liked, 2 for tags and 3 for
    // the user filter. Without a controller the request is dropped, not kept for later.
    if (PresetBrowserController* controller = Controller())
        controller->SetBrowsingMode(inMode, inFlag);
}

void PresetBrowser::ShowBrowseScope(int inScope, int inPrevious)
{
    constexpr int kTagScope = TagsListModel::kTagBrowseScope;
    // Only two moves touch the tabs: into the tag scope, which turns both off, and from the tag
    // scope back to 0, which turns All Sounds on and Liked off. Any other move, such as from 1 to
    // 0, leaves the toggle states to the tabs themselves.
    if (inScope != kTagScope && (inPrevious != kTagScope || inScope != 0))
        return;
    for (Button* tab : {mAllSoundsButton, mLikedButton})
        if (tab != nullptr)
            tab->SetToggleState(tab == mAllSoundsButton && inScope == 0);
}

void PresetBrowser::SetUserFilter(bool inOn)
{
    ResetPanels();
    // The mode changes even on a page without the button; only the spoken text below depends on
    // it. That text names both the state and what Enter will do, so it has to be set anew at each
    // change.
    SetBrowsingMode(inOn ? 3 : 0, true);
    if (mUserFilterButton == nullptr)
        return;
    mUserFilterButton->SetAccessibilityTexts(
        inOn ? "User Filter: On. Currently filters only the user's presets. Press Enter to filter all presets."
             : "User Filter: Off. Currently filters all presets. Press Enter to filter only the user's presets.",
        {}, {}, true);
}

void PresetBrowser::SelectPackInBrowser(const std::string& inBank, bool inResetPanels)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // Done before the checks below, so the filters are reset even when the pack cannot be
    // selected.
    controller->ResetFilters(true);
    SmartFilledController* packs = controller->GetFilterByName("Packs");
    if (packs == nullptr)
        return;
    // The bank lists of this page attach to the filter as its views, other entry lists as its widgets.
    const bool attached = (!packs->GetWidgets().empty() && packs->GetWidgets().front() != nullptr) ||
                          FindChild("List Packs Filter", true) != nullptr ||
                          FindChild("Grid Packs Filter", true) != nullptr;
    if (!attached)
        return;
    SetBrowsingMode(0, false);
    // The old choices go before the pack is selected; cleared afterwards, the new selection would
    // go with them.
    controller->ClearAllFilters(false);
    if (inResetPanels)
        ResetPanels();
    packs->ToggleSelectedName(inBank, false, true);
    // Has to follow ResetPanels, which hides the banks panel. A bank with inResetPanels true shows
    // the banks panel; an empty bank, or inResetPanels false, shows the search and filters
    // instead.
    ShowBanksPanel(inResetPanels && !inBank.empty());
    // For an empty bank neither signal is sent, so the last name and image stay where they were
    // shown.
    if (!inBank.empty())
    {
        mSetBankName(inBank);
        mSetBankImage(packs->GetEntryImagePath(inBank));
    }
    if (mResultList != nullptr)
    {
        // The title is changed before the list takes the focus, so the focus arrives on a list
        // already named after the pack.
        mResultList->UpdateAccessibleTitle(inBank, false);
        mResultList->ShowAndFocus();
    }
}

void PresetBrowser::SetCurrentTag(const std::string& inTag)
{
    // The label is a condition for all that follows: without it there is neither a refresh nor a
    // notification.
    if (mTagTitle == nullptr)
        return;
    mTagTitle->SetText(inTag == TagsListModel::kLiked ? inTag + " Presets" : inTag);
    mTagTitle->repaint();
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // Only list mode 2 refreshes its results here, while the notification below goes out in every
    // mode.
    if (controller->GetListMode() == 2)
        controller->RefreshPresetList(true, true);
    controller->NotifyTagChanged();
}

void PresetBrowser::FocusSearchBar(bool inSelectAll)
{
    // Comes before the visibility test because it asks for the search and filters panel, which may
    // be what brings the bar into view. The panels stay reset even if the bar then cannot take the
    // focus.
    ResetPanels();
    if (mPresetSearchBar == nullptr || !mPresetSearchBar->isShowing())
        return;
    if (inSelectAll)
        mPresetSearchBar->GetEditor().selectAll();
    mPresetSearchBar->GrabEditorFocus();
}

void PresetBrowser::EmitMidiControllerState()
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr)
        return;
    // Sends the stored name, link button and focus state as they stand, whether or not they
    // changed, so the connected widgets can be brought into line at any time.
    mChangeMidiController(controller->mHardwareControllerName);
    mShowLinkMidiControllerBtn(controller->mShowLinkMidiControllerButton ? 1 : 0);
    mChangeMidiFocusBtnState(controller->mMidiFocusState);
}

// -- Keyboard and clicks ------------------------------------------------------------------------

bool PresetBrowser::OnEscapeKey(SmartComponent* inComponent)
{
    // The null test is needed because either panel pointer may be null itself, and a null
    // component would then match it.
    if (inComponent == nullptr || (inComponent != mGridFilterPanel && inComponent != mAnimatedFilterPanel))
        return false;
    // The focus goes back to the button that opened the panel.
    for (Button* button : {mTypesFilterButton, mVariationsFilterButton, mCharacteristicsFilterButton,
                           mPacksFilterButton, mArtistsFilterButton})
        if (IsToggledOn(button))
        {
            if (button->isShowing())
                button->grabKeyboardFocus();
            // Only the first toggled button in this order counts; if it is not showing, no other
            // button gets the focus in its place.
            break;
        }
    // Closing comes after the search for the button, since connections of the close signal may
    // change the toggle states that the search relies on.
    ResetPanels();
    return true;
}

void PresetBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    // A page without this child gives null here, which cannot match because a null component has
    // already been turned away. The same holds for the clear button below.
    if (inComponent == FindChild("filter_button", true))
    {
        if (PresetBrowserController* controller = Controller())
            controller->RefreshPresetList(true, true);
        return;
    }
    if (inComponent == mClearSearchButton && mResultList != nullptr)
    {
        if (mPresetSearchBar != nullptr)
        {
            // Editing ends and the selection goes before the list takes the keyboard, so further
            // keys reach the list and not the search text. The results are not refreshed here.
            mPresetSearchBar->SetEditing(false);
            mPresetSearchBar->DeselectText();
        }
        if (mResultList->isShowing())
            mResultList->grabKeyboardFocus();
    }
}

} // namespace Vorlake::JuceVorlakeLib
