// The preset browser's result list and its header: rows of the current preset
// query with their liked and featured icons, selection, sorting, keyboard
// shortcuts (tags, liking, delete), the row context menu and preset drags; the
// header's columns, liked-first and featured toggles and count texts.
#pragma once

#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/SBrowserRow.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/ResultList.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;
class PresetBrowserModel;
struct ResultEntry;
class IPresetManager;
class Button;

// The list's link to the browser controller and its model (neither owned).
class PresetsResultListController
{
public:
    PresetsResultListController(PresetBrowserController* inController, PresetBrowserModel* inModel)
        : mController(inController), mModel(inModel)
    {
    }
    virtual ~PresetsResultListController() = default;
    virtual PresetBrowserModel* GetModel() { return mModel; }
    PresetBrowserController* GetController() const { return mController; }

private:
    PresetBrowserController* mController;
    PresetBrowserModel* mModel;
};

// What the list knows about a set of rows: the tags any of them carries, and
// the files and database keys of the rows' presets in row order.
struct PresetSelectionInfo
{
    std::set<std::string> mTags;
    std::vector<std::string> mPaths;
    std::vector<std::string> mKeys;
};

// "1 preset", "12 presets", "12 presets ( 3 selected )".
std::string FormatPresetCounts(int inSelected, int inTotal);
// "0 presets", "1 preset", "2 presets".
std::string FormatPresetCount(int inCount);

class PresetsResultList : public ResultList, public IPresetDragSource, public PopupsHelper
{
public:
    using LikedRows = std::unordered_map<int, SBrowserRow>;
    class IListener : public ResultList::IListener
    {
    public:
        // Row index -> copy of the row after its liked flag changed.
        virtual void OnFavoritesChanged(const LikedRows& /*inEntries*/) {}
        // A row was double-clicked or Return pressed on it.
        virtual void OnRowActivated(int /*inRow*/, bool /*inActivated*/) {}
    };

    PresetsResultList(const std::string& inName, std::unique_ptr<PresetsResultListController> inController,
                      const ResultListAttributes& inAttributes, int inDisplayMode, const std::string& inExtraText);
    ~PresetsResultList() override;

    // The rows; whoever replaces them calls RowsChanged.
    std::vector<SBrowserRow>& GetRows() { return mBrowserRows.mRowRecords; }
    const std::vector<SBrowserRow>& GetRows() const { return mBrowserRows.mRowRecords; }
    int GetDisplayMode() const { return mDisplayMode; }
    void SetFeaturedIconOffset(int inOffset) { mFeaturedIconOffset = inOffset; }
    void SetPlaylistsMenu(bool inOn) { mPlaylistsMenu = inOn; }
    PresetsResultListController* GetListController() const { return mController.get(); }
    // Also a result-list listener of the base.
    void AddPresetsListener(IListener* inListener);
    void RemovePresetsListener(IListener* inListener);

    // -- Operations of the list ---------------------------------------------------------------
    virtual std::string GetDragDescription() const { return kRowPresetDrag; }
    virtual PresetSelectionInfo GetSelectionInfo(const std::vector<int>& inRows);
    virtual PresetDataId GetPresetDataId(int inRow);
    virtual void ShowContextMenu(const juce::MouseEvent& inEvent);
    // Rows outside the list are skipped; the listeners get the changed rows.
    virtual void SetFavorite(const std::vector<int>& inRows, bool inLiked);
    // False when nothing was toggled, also when the tag's file could not be
    // written (the user is told in the message popup).
    bool ToggleTag(const std::string& inTag, const PresetSelectionInfo& inInfo);
    bool ToggleTagAtIndex(int inIndex, const PresetSelectionInfo& inInfo);
    // Asks for the presets of inInfo; "Ok" deletes exactly those (their keys
    // and paths as they were when the popup opened).
    void ConfirmDeletePresets(const PresetSelectionInfo& inInfo);
    void OpenRecommendation();
    void UpdatePresetCount();
    bool IsInFavoriteZone(int inX) const;
    // The centre x of the heart and of the featured icon.
    int GetHeartCentreX() const;
    int GetFeaturedCentreX() const;
    void NotifyRowActivated(int inRow);

    // -- IPresetDragSource ----------------------------------------------------------------------
    std::string GetDraggedPresetPath() override;
    DraggedPresets GetDraggedPresets() override { return ReadDraggedPresets(GetDragRows()); }
    // The presets of the rows read from their files; a file that cannot be
    // read is logged ("Preset " + path + " could not be read") and left out.
    DraggedPresets ReadDraggedPresets(const std::vector<int>& inRows);
    int GetDraggedPresetCount() override { return static_cast<int>(GetDragRows().size()); }

    // -- ResultList / SmartComponent ------------------------------------------------------------
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void HandleItemMouseEvent(int inClickType, int inRow, int inX, const juce::ModifierKeys& inMods) override;
    void UpdateAccessibleTitle() override;
    void UpdateAccessibleTitle(const std::string& inContext, bool inForce);
    int GetColumnTextWidth(int inColumn) override;
    void StartDrag(juce::DragAndDropContainer& ioContainer, const juce::Image& inImage,
                   juce::Point<int> inOffset) override;
    // After the rows were replaced.
    void RowsChanged();

    // The "Delete" popup's confirmed presets while it is open (tests).
    const PresetSelectionInfo& GetPendingDeletion() const { return mPendingDeletion; }

private:
    PresetBrowserModel* Model() const;
    void SetColumnsForMode(int inMode);
    PresetSelectionInfo CurrentSelectionInfo() { return GetSelectionInfo(GetSelectedRows()); }
    // The rows may be deleted: none is a factory preset, or sound design is on.
    bool MayDeleteRows(const std::vector<int>& inRows);
    // The model's results of the rows that stand for presets (a name and a
    // bank), in row order; rows outside the results are left out.
    std::vector<const ResultEntry*> GetPresetEntries(const std::vector<int>& inRows) const;
    // The file of a result's preset as the model finds it.
    static std::string CurrentPathOf(PresetBrowserModel& inModel, const ResultEntry& inEntry);

    BrowserRows mBrowserRows;
    bool mPlaylistsMenu = true;
    int mDisplayMode = 2;
    std::unique_ptr<PresetsResultListController> mController;
    int mFeaturedIconOffset = 40;
    bool mSuppressSelection = false;
    PresetSelectionInfo mPendingDeletion;
    std::set<IListener*> mPresetsListeners;
    DeclarativeUI::SignalOf<void()> mStartDraggingPreset;
    DeclarativeUI::SignalOf<void()> mStartDraggingPresetRestricted;
    DeclarativeUI::SignalOf<void(int)> mStartDraggingPresetList;
    DeclarativeUI::SignalOf<void()> mPresetDropped;
    DeclarativeUI::SignalOf<void()> mOpenRecommendation;
    DeclarativeUI::SignalOf<void()> mEscapePressed;
    DeclarativeUI::SignalOf<void()> mCreateNewPlaylist;
    // "+ New Playlist" of a row's menu, with the files of the rows it was
    // opened for, each ended by a zero byte (which no path holds).
    DeclarativeUI::SignalOf<void(const std::string&)> mCreateNewPlaylistFromRows;
    DeclarativeUI::SignalOf<void(const std::string&)> mNbPresetsChanged;
};

class PresetBrowserResultList : public PresetsResultList
{
public:
    using PresetsResultList::PresetsResultList;
    void ShowAndFocus();
};

class PresetsResultListHeader : public ResultListHeader
{
public:
    class IListener : public ResultListHeader::IListener
    {
    public:
        virtual void OnFavoritesFirstToggled(bool /*inOn*/, bool /*inRefresh*/) {}
        virtual void OnFeaturedToggled(bool /*inOn*/, bool /*inRefresh*/) {}
    };

    PresetsResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes);
    ~PresetsResultListHeader() override;

    void SetColumns(bool inTwoColumns);
    bool IsTwoColumns() const { return mTwoColumns; }
    void SetPresetCounts(int inSelected, int inTotal);
    const std::string& GetCountText() const { return mTitle; }
    void ResetSort(int inThirdColumnLabel);
    void PlaceFilterButtons();
    void NotifyFavoritesFirstToggled(bool inOn, bool inRefresh);
    void NotifyFeaturedToggled(bool inOn, bool inRefresh);
    void SetFeaturedIconOffset(int inOffset) { mFeaturedIconOffset = inOffset; }
    // The label index of the third column (0 without one).
    int GetThirdColumnType();
    void AddPresetHeaderListener(IListener* inListener);
    void RemovePresetHeaderListener(IListener* inListener);

    Button* GetFavoritesButton() const { return mFavoritesButton; }
    Button* GetFeaturedButton() const { return mFeaturedButton; }
    Button* GetRandomButton() const { return mRandomButton; }

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

private:
    bool mTwoColumns = false;
    int mFeaturedIconOffset = 40;
    Button* mFavoritesButton = nullptr;
    Button* mFeaturedButton = nullptr;
    Button* mRandomButton = nullptr;
    std::set<IListener*> mPresetListeners;
    DeclarativeUI::SignalOf<void(const std::string&)> mNumSelectedText;
    DeclarativeUI::SignalOf<void(const std::string&)> mNumSelectedShowResultsText;
};

class PresetBrowserResultListHeader : public PresetsResultListHeader
{
public:
    using PresetsResultListHeader::PresetsResultListHeader;
};

// Puts the creators of "presetbrowserresultlist", "presetbrowserresultlistheader",
// "presetbrowser", "smartsearchbarpresetbrowser" and "search-result-dialog"
// into the UI builder's factory. Their browser controller is inManager's,
// or, without one, that of the build context's preset manager.
void RegisterPresetBrowserPageWidgets(IPresetManager* inManager = nullptr);

} // namespace Vorlake::JuceVorlakeLib
