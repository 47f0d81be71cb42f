#include "PresetBrowser/PresetBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Preset/IOutputHWManager.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserHelpers.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "widgets/Button.h"

#include "basictools/Log.h"

#include <optional>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
constexpr const char* kInstrumentShortName = "KYV";
} // namespace

PresetBrowser::PresetBrowser(const std::string& inTitle, IPresetManager* inManager)
    : SmartComponent(inTitle), ISmartComponentListener(inTitle + "_Listener"), mPresetManager(inManager)
{
    if (PresetBrowserController* controller = Controller())
    {
        MarkFilterPanelsClosed();
        controller->UpdateSmartFilledMatchingNames();
    }
    RegisterPageSignals();
    RegisterPageSlots();
}

PresetBrowser::~PresetBrowser()
{
    for (SmartComponent* watched :
         {static_cast<SmartComponent*>(mClearSearchButton), static_cast<SmartComponent*>(mMessageButton),
          mGridFilterPanel, mAnimatedFilterPanel})
        if (watched != nullptr)
            watched->RemoveListener(this);
    if (mResultList != nullptr)
        mResultList->RemovePresetsListener(this);
    if (mResultHeader != nullptr)
        mResultHeader->RemovePresetHeaderListener(this);
    if (PresetBrowserController* controller = Controller())
    {
        controller->ClearBrowserComponent(this);
        if (mBound)
            controller->SetBrowserReady(false);
    }
}

std::unique_ptr<SmartComponent> PresetBrowser::Create(IPresetManager* inManager, const std::string& inTitle)
{
    if (inManager == nullptr || inManager->FindPresetBrowserController() == nullptr)
        throw std::runtime_error(kNoController);
    auto browser = std::make_unique<PresetBrowser>(inTitle, inManager);
    browser->mStrictBinding = true;
    return browser;
}

PresetBrowserController* PresetBrowser::Controller() const
{
    return mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
}

void PresetBrowser::UpdateAfterChildrenLoading()
{
    for (const char* name : {"filter_button", "sort_button"})
        if (SmartComponent* child = FindChild(name, true))
            child->AddListener(this);
    PresetBrowserController* controller = Controller();
    // A second page while the controller is still bound to another binds
    // nothing: it stays empty and takes none of the controller's events.
    if (mStrictBinding && !mBound && controller != nullptr && controller->IsBrowserReady())
        return;
    mResultPane = FindChild("PRL Body", true);
    mResultList = dynamic_cast<PresetBrowserResultList*>(mResultPane);
    if (mStrictBinding && mResultList == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    mResultHeader = dynamic_cast<PresetsResultListHeader*>(FindChild("PRL Header", true));
    mSearchBar = FindChild("searchbar", true);
    mPresetSearchBar = dynamic_cast<SmartSearchBarPresetBrowser*>(mSearchBar);
    mFilterButtons.clear();
    for (const char* name :
         {"Types Filter Button", "Variations Filter Button", "Characteristics Filter Button", "Packs Filter Button"})
        mFilterButtons.push_back(FindChild(name, true));
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
        mFilterButtons.push_back(FindChild("Artists Filter Button", true));
    mHasHomePageButton = FindChild("Home Page Button", true) != nullptr;
    mHasSoundBanksButton = FindChild("Browser Sound Banks Button", true) != nullptr;
    if (mResultList != nullptr)
        mResultList->AddPresetsListener(this);
    if (mResultHeader != nullptr)
        mResultHeader->AddPresetHeaderListener(this);
    BindOptionalChildren();
    if (controller != nullptr && mStrictBinding && !controller->IsBrowserReady())
    {
        controller->setBrowserComponent(this);
        mBound = true;
        RestoreResultListHeaderPrefs();
        controller->SetBrowserReady(true);
        // Binding runs the query and fills the rows, and follows the current
        // preset as well: the page's rows are filled only by a refresh, so
        // without it the page would open on an empty list, and a step of the
        // toolbar's or the hardware's next and previous would select a row the
        // list does not have, which drops the step, without a sign, until the
        // library page is first opened.
        controller->RefreshPresetList(true, true);
    }
    // The name and type columns start on their first label.
    if (mResultHeader != nullptr)
        for (std::size_t i = 0; i < std::min<std::size_t>(2, mResultHeader->GetColumns().size()); ++i)
        {
            ResultListColumn& column = mResultHeader->GetColumns()[i];
            if (column.mOptions.empty())
                continue;
            column.mOptionIndex = 0;
            column.mLabel = column.mOptions.front();
        }
}

void PresetBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // A page of a GUI file requires the editor's message popup (its
    // missing-files warning): a file without one fails like any other
    // missing required component. A page made in code takes it when there.
    if (mStrictBinding)
        mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", getName().toStdString(), "");
    else if (const auto it = ioShared.mComponents.find("MessagePopup"); it != ioShared.mComponents.end())
        mMessagePopup = dynamic_cast<MessagePopup*>(it->second);
    if (const auto shot = ioShared.mComponents.find("Info Beauty Shot");
        shot != ioShared.mComponents.end() && shot->second != nullptr)
    {
        const std::string path =
            std::string("__SHARED__/images/brovia8_images/bmp/__SIZE__/instruments/") + kInstrumentShortName + ".png";
        if (!shot->second->LoadNamedImage("bg-image", path))
            CLog::Write("gui", kLogWarning, "[PresetBrowser] no instrument picture at ", path);
    }
    // No internal parameter is written when the page opens: this instrument's
    // internal parameter 11 is the second operator's classic envelope stage,
    // which the engine reports, and a 1 written there would show a stage the
    // envelope is not in.
    if (PresetBrowserController* controller = Controller())
    {
        controller->RestoreFilterPanels();
        MarkFilterPanelsClosed();
        controller->UpdateSmartFilledMatchingNames();
    }
    EmitMidiControllerState();
}

void PresetBrowser::ShowResultPanes(bool inShow)
{
    for (SmartComponent* pane : {mResultPane, mSearchBar})
        if (pane != nullptr)
            pane->setVisible(inShow);
    for (SmartComponent* button : mFilterButtons)
        if (button != nullptr)
            button->setVisible(inShow);
}

void PresetBrowser::HandleTabSwitch(int inIndex)
{
    if (mHasHomePageButton && inIndex == 0)
    {
        // The home page keeps its own search bar.
        ShowResultPanes(false);
        if (mSearchBar != nullptr)
            mSearchBar->setVisible(true);
        return;
    }
    const int tab = mHasHomePageButton ? inIndex - 1 : inIndex;
    ShowResultPanes(!(tab == 1 && mHasSoundBanksButton));
}

// -- Result rows and selection ---------------------------------------------------------------

int PresetBrowser::GetThirdColumnType() const
{
    if (mResultHeader == nullptr || mResultHeader->GetColumns().size() < 3)
        return 0;
    return mResultHeader->GetThirdColumnType();
}

void PresetBrowser::FillResultRows(std::vector<SBrowserRow>& outRows)
{
    outRows.clear();
    PresetBrowserController* controller = Controller();
    PresetBrowserModel* model = controller != nullptr ? controller->GetModel() : nullptr;
    if (model == nullptr)
        return;
    const std::vector<ResultEntry>& results = model->GetResults();
    outRows.reserve(results.size());
    const int third = GetThirdColumnType();
    for (const ResultEntry& entry : results)
    {
        SBrowserRow row;
        row.mName = entry.mId.mName;
        row.mType = GetResultTypeText(entry.mId);
        row.mThird = third == 1   ? entry.mId.mPack
                     : third == 2 ? PresetBrowserController::GetInstrumentName(entry.mId)
                                  : entry.mId.mSoundDesigner;
        row.mMulti = entry.mId.IsTwoPartMulti();
        row.mLiked = entry.mId.mFavorite;
        row.mModelFlag = !entry.mCompanionFactory;
        row.mFeatured = entry.mFeatured;
        outRows.push_back(std::move(row));
    }
}

void PresetBrowser::RebuildResultRows()
{
    mResultRows.clear();
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    for (const ResultEntry& entry : controller->GetModel()->GetResults())
        mResultRows.push_back(entry.mId.mName);
    if (mResultList != nullptr)
    {
        FillResultRows(mResultList->GetRows());
        mResultList->RowsChanged();
    }
    // Rows that went away cannot stay selected.
    std::erase_if(mOwnSelection, [this](int inRow) { return inRow >= static_cast<int>(mResultRows.size()); });
    UpdateHeaderCounts();
}

const std::vector<int>& PresetBrowser::GetSelectedRows() const
{
    return mResultList != nullptr ? mResultList->GetSelectedRows() : mOwnSelection;
}

void PresetBrowser::SelectCurrentPresetRow()
{
    if (mPresetManager == nullptr)
        throw std::runtime_error(kNoController);
    PresetBrowserController& controller = mPresetManager->GetPresetBrowserController();
    PresetBrowserModel* model = controller.GetModel();
    if (model == nullptr)
    {
        SetSelectedRow(-1, true);
        return;
    }
    // The model's row while it still holds the current preset; otherwise the
    // preset's row found by its file (a preset restored from the host's state
    // or loaded outside the list has no row in the model yet).
    int row = model->GetCurrentRow();
    const PresetDataId& id = mPresetManager->GetCurrentPreset().mId;
    // A playlist's preset is hidden from the browser, and a preset restored
    // from the host's saved state and changed since is no row's file any more.
    if (id.mPlaylistPreset != 0 || (id.mRuntimeFlag && mPresetManager->IsModified()))
        row = -1;
    else if (!controller.IsCurrentPresetRow(row))
        row = controller.FindCurrentPresetRow(true);
    SetSelectedRow(row, true);
    if (row < 0)
        return;
    const ResultEntry entry = model->GetResults()[static_cast<std::size_t>(row)];
    if (entry.mPath.empty())
        model->ClearCurrentPreset();
    else if (const PresetDataId& current = mPresetManager->GetCurrentPreset().mId; current.mInstrumentId != 0)
        model->SetCurrentPreset(current, entry.mPath, row);
}

void PresetBrowser::SetSelectedRow(int inRow, bool inScroll, float inScrollFraction)
{
    const int count = static_cast<int>(mResultRows.size());
    // A row outside the results selects nothing.
    const bool valid = inRow >= 0 && inRow < count;
    mOwnSelection.clear();
    if (valid)
        mOwnSelection.push_back(inRow);
    if (mResultList == nullptr)
    {
        OnResultSelectionChanged();
        return;
    }
    // Through the list's selection setter: a new row takes the place of a
    // highlighted row left by the keys or the hardware, and with no row to
    // show (a playlist's preset, one outside the selected banks) the list
    // goes back to its top. Its notification runs OnResultSelectionChanged.
    mResultList->SetSelection(mOwnSelection, inScroll && !valid);
    mResultList->UpdateAccessibleTitle();
    // A row is brought into view here, not by the setter: the setter skips
    // the scroll when the row is already the selection, so that
    // "ScrollToCurrentPresetOnResultList" would do nothing once the user
    // scrolled away from the current preset. The hardware's step also
    // places the row by its remainder.
    if (inScroll && valid)
        mResultList->ShowRow(inRow, inScrollFraction);
}

void PresetBrowser::UpdateHeaderCounts()
{
    if (mResultHeader != nullptr)
        mResultHeader->SetPresetCounts(GetSelectedRowCount(), static_cast<int>(mResultRows.size()));
}

bool PresetBrowser::QuerySelectionHook()
{
    ForwardSelectionHook();
    return true;
}

bool PresetBrowser::ForwardSelectionHook()
{
    PresetBrowserController* controller = Controller();
    IPresetManager* manager = controller != nullptr ? controller->GetPresetManager() : nullptr;
    return manager != nullptr && manager->ForwardSelectionHook(nullptr, nullptr, nullptr);
}

void PresetBrowser::OnResultSelectionChanged()
{
    ForwardSelectionHook();
    // The model's selection follows the list's: a step or a load from the
    // hardware starts from the row the user picked, not from an older one.
    if (PresetBrowserController* controller = Controller())
        if (PresetBrowserModel* model = controller->GetModel())
            model->SetSelectedRows(GetSelectedRows());
    UpdateHeaderCounts();
    mNewPresetToDisplay(std::string(), 0);
    mSelectionNotifyGuard = true;
    mResultListSelectionChanged();
    mSelectionNotifyGuard = false;
    mSelectionSignal(GetSelectedRows().empty() ? -1 : GetSelectedRows().front());
}

void PresetBrowser::OnResultListChanged()
{
    // The rows now show other presets: a selection kept from before would
    // make a selection export or edit take presets nobody chose.
    mOwnSelection.clear();
    if (mResultList != nullptr)
        mResultList->SetSelectedRows({}, false);
    PresetBrowserController* controller = Controller();
    if (controller != nullptr)
        if (IOutputHWManager* hardware = controller->GetHardwareDisplay())
            hardware->OnResultsChanged();
    OnResultSelectionChanged();
    resized();
}

void PresetBrowser::OnSelectionChanged(const std::vector<int>& /*inRows*/)
{
    OnResultSelectionChanged();
}

void PresetBrowser::OnRowActivated(int inRow, bool inActivated)
{
    PresetBrowserController* controller = Controller();
    if (!inActivated || controller == nullptr)
        return;
    // An invalid or unloadable row is refused by the controller.
    if (controller->LoadResultAtIndex(inRow))
        mOpenGuiPageInstrument();
    if (mPresetSearchBar != nullptr)
        mPresetSearchBar->HideResults();
}

void PresetBrowser::OnDeleteRequested(const std::vector<int>& /*inRows*/) {}

void PresetBrowser::OnFavoritesChanged(const PresetsResultList::LikedRows& inEntries)
{
    PresetBrowserController* controller = Controller();
    PresetBrowserModel* model = controller != nullptr ? controller->GetModel() : nullptr;
    if (model == nullptr)
        return;
    // The rows name the presets they showed when the list sent them: every
    // preset is taken before the first like, which may reorder the results
    // (liked first) and give the later rows to other presets.
    struct Like
    {
        std::string mKey;
        int mRow = -1;
        bool mLiked = false;
    };
    std::vector<Like> likes;
    const std::vector<ResultEntry>& results = model->GetResults();
    for (const auto& [row, copy] : inEntries)
        // Rows outside the results are skipped, never read.
        if (row >= 0 && row < static_cast<int>(results.size()))
            likes.push_back({std::to_string(results[static_cast<std::size_t>(row)].mPresetKey), row, copy.mLiked});
    // Each row takes its own flag, as its file does (not the last entry's
    // for all of them), and only once its file took it.
    std::vector<std::string> liked;
    std::vector<std::string> unliked;
    for (const Like& like : likes)
        if (controller->SetFavorite(like.mKey, like.mLiked, like.mRow == model->GetCurrentRow(), like.mRow, false))
            (like.mLiked ? liked : unliked).push_back(like.mKey);
    model->SetFavoriteFlags(liked, true);
    model->SetFavoriteFlags(unliked, false);
    const ResultQuerySettings& settings = model->GetQuerySettings();
    if (settings.mFavoritesFirst || settings.mBrowseScope == 1)
        controller->RefreshPresetList(true, true);
    else if (mResultList != nullptr)
        mResultList->repaint();
}

// -- Sorting -----------------------------------------------------------------------------------

int PresetBrowser::SortCodeOfColumnType(int inType)
{
    switch (inType)
    {
        case 0:
            return 3;
        case 1:
            return 5;
        case 2:
            return 4;
        default:
            return 0;
    }
}

void PresetBrowser::OnColumnSelected(int inColumn, int inType, bool inFromUser)
{
    PresetBrowserController* controller = Controller();
    if (inColumn != 2 || controller == nullptr || controller->GetModel() == nullptr)
        return;
    ResultQuerySettings& settings = controller->GetModel()->GetQuerySettings();
    const int code = SortCodeOfColumnType(inType);
    if (settings.mSortColumn >= 3 && settings.mSortColumn <= 5)
        settings.mSortColumn = code;
    else if (settings.mSecondarySortColumn >= 3 && settings.mSecondarySortColumn <= 5)
        settings.mSecondarySortColumn = code;
    mPresetManager->SetPreference(kColumnTypePref, static_cast<float>(inType));
    if (inFromUser)
        controller->RefreshPresetList(true, true);
    else
        controller->RefreshPresetList(false, true);
}

void PresetBrowser::OnSortChanged(int inColumn, int inType, bool inDescending)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    ResultQuerySettings& settings = controller->GetModel()->GetQuerySettings();
    const int code = inColumn == 0 ? 1 : inColumn == 1 ? 2 : SortCodeOfColumnType(inType);
    const bool nameOrFeatured = settings.mSortColumn == 1 || settings.mSortColumn == 6;
    if ((inColumn == 0 && !nameOrFeatured) || (inColumn != 0 && nameOrFeatured))
    {
        settings.mSecondarySortColumn = settings.mSortColumn;
        settings.mSecondarySortDescending = settings.mSortDescending;
    }
    settings.mSortColumn = code;
    settings.mSortDescending = inDescending;
    if (mResultHeader != nullptr)
    {
        if (settings.mFeaturedOrder)
        {
            settings.mFeaturedOrder = false;
            if (Button* featured = mResultHeader->GetFeaturedButton())
                featured->SetToggleState(false);
            // Through the header's listeners, as a click on the featured
            // button: its preference is set off too.
            mResultHeader->NotifyFeaturedToggled(false, false);
        }
        if (controller->mRandomOrder)
        {
            controller->mRandomOrder = false;
            if (Button* random = mResultHeader->GetRandomButton())
                random->SetToggleState(false);
        }
    }
    settings.mFavoritesFirst = false;
    controller->RefreshPresetList(true, true);
}

void PresetBrowser::OnFavoritesFirstToggled(bool inOn, bool inFromUser)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    controller->GetModel()->GetQuerySettings().mFavoritesFirst = inOn;
    controller->RefreshPresetList(inFromUser, true);
    if (inOn && mResultList != nullptr)
        mResultList->ScrollToY(0);
    if (mPresetManager != nullptr)
        mPresetManager->SetPreference(kFavoritesPref, inOn ? 1.0f : 0.0f);
}

void PresetBrowser::OnFeaturedToggled(bool inOn, bool /*inFromUser*/)
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    ResultQuerySettings& settings = controller->GetModel()->GetQuerySettings();
    if (inOn)
    {
        if (settings.mSortColumn != 1 && settings.mSortColumn != 6)
        {
            settings.mSecondarySortColumn = settings.mSortColumn;
            settings.mSecondarySortDescending = settings.mSortDescending;
            settings.mSortColumn = 1;
            settings.mSortDescending = false;
        }
        settings.mFeaturedOrder = true;
        if (mResultHeader != nullptr)
            mResultHeader->ResetSort(-1);
        controller->RefreshPresetList(true, true);
        if (mResultList != nullptr)
            mResultList->ScrollToY(0);
    }
    else
    {
        settings.mFeaturedOrder = false;
        controller->RefreshPresetList(true, true);
    }
    if (mPresetManager != nullptr)
        mPresetManager->SetPreference(kFeaturedPref, inOn ? 1.0f : 0.0f);
}

void PresetBrowser::RestoreResultListHeaderPrefs()
{
    PresetBrowserController* controller = Controller();
    if (controller == nullptr || controller->GetModel() == nullptr)
        return;
    const auto preference = [this](const char* inName) -> std::optional<float> {
        float value = 0.0f;
        if (mPresetManager != nullptr && mPresetManager->GetPreference(inName, value))
            return value;
        return std::nullopt;
    };
    ResultQuerySettings& settings = controller->GetModel()->GetQuerySettings();
    const std::optional<float> type = preference(kColumnTypePref);
    if (const std::optional<float> favorites = preference(kFavoritesPref))
        settings.mFavoritesFirst = *favorites > 0.0f;
    // Featured ordering stays on when its preference is missing.
    const std::optional<float> featured = preference(kFeaturedPref);
    settings.mFeaturedOrder = !featured || *featured > 0.0f;
    if (mResultHeader == nullptr)
        return;
    if (mResultHeader->GetColumns().size() >= 3)
    {
        // The stored type, truncated; the first type when it is missing or
        // names no type of the column.
        ResultListColumn& third = mResultHeader->GetColumns()[2];
        const double stored = type ? static_cast<double>(*type) : 0.0;
        const bool known = stored >= 0.0 && stored < static_cast<double>(third.mOptions.size());
        third.mOptionIndex = known ? static_cast<unsigned>(stored) : 0u;
        if (third.mOptionIndex < third.mOptions.size())
            third.mLabel = third.mOptions[third.mOptionIndex];
    }
    if (Button* favorites = mResultHeader->GetFavoritesButton())
        favorites->SetToggleState(settings.mFavoritesFirst);
    if (Button* featured = mResultHeader->GetFeaturedButton())
        featured->SetToggleState(settings.mFeaturedOrder);
}

void PresetBrowser::ClearSearchAndChips()
{
    if (mPresetSearchBar != nullptr)
        mPresetSearchBar->EmptyText();
    if (PresetBrowserController* controller = Controller())
        controller->UpdateActiveFilters();
}

void PresetBrowser::SetSearchClearState(bool /*inClear*/) {}

void PresetBrowser::ShowMissingFilesWarning()
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(4);
    mMessagePopup->SetMessageText("Some files are missing\nSoftware can be used but you might miss some content.");
    const SafePointer<PresetBrowser> self(this);
    mMessagePopup->SetButton(
        0, "Reinstall",
        [self] {
            auto* source = self != nullptr ? dynamic_cast<IProductInfoSource*>(self->mPresetManager) : nullptr;
            if (source != nullptr)
                if (const auto url =
                        GetUrlFromProductInfo(*source, PresetBrowserController::kInstrumentId, "ResourcesUrl"))
                    url->launchInDefaultBrowser();
            return true;
        },
        true);
    mMessagePopup->SetButton(
        1, "Ok", [] { return true; }, true);
    mMessagePopup->Open();
}

} // namespace Vorlake::JuceVorlakeLib
