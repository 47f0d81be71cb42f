#include "PresetBrowser/PresetsResultList.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserPageActions.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/TagsListModel.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/DebugOutput.h"
#include "basictools/Log.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
// The icon glyphs of "Vorlake.ttf", in UTF-8.
constexpr const char* kFeaturedGlyph = "\xEE\xA4\x80"; // U+E900
constexpr const char* kLikedGlyph = "\xEE\xAA\xAD";    // U+EAAD
constexpr const char* kUnlikedGlyph = "\xEE\xAA\xAC";  // U+EAAC
constexpr const char* kIconFont = "Vorlake.ttf";

juce::String Utf8(const std::string& inText)
{
    return juce::String::fromUTF8(inText.c_str(), static_cast<int>(inText.size()));
}

std::string FileNameOf(std::string inPath)
{
    std::replace(inPath.begin(), inPath.end(), '\\', '/');
    const std::size_t slash = inPath.rfind('/');
    return slash == std::string::npos ? inPath : inPath.substr(slash + 1);
}
} // namespace

std::string BrowserRows::GetRecordText(const SBrowserRow& inRow, int inColumn) const
{
    return inColumn == 0 ? inRow.mName : inColumn == 1 ? inRow.mType : inRow.mThird;
}

std::string FormatPresetCounts(int inSelected, int inTotal)
{
    std::string text = FormatPresetCount(inTotal);
    if (inSelected > 1)
        text += " ( " + std::to_string(inSelected) + " selected )";
    return text;
}

namespace
{
// Plural for every count but one, so a count of none reads "0 presets": the
// product's owners chose that wording over "0 preset".
std::string FormatCount(int inCount, const char* inThing)
{
    return std::to_string(inCount) + " " + inThing + (inCount == 1 ? "" : "s");
}
} // namespace

std::string FormatPresetCount(int inCount)
{
    return FormatCount(inCount, "preset");
}

// -- PresetsResultList -------------------------------------------------------------------------

PresetsResultList::PresetsResultList(const std::string& inName,
                                     std::unique_ptr<PresetsResultListController> inController,
                                     const ResultListAttributes& inAttributes, int inDisplayMode,
                                     const std::string& inExtraText)
    : ResultList(inName, inAttributes, mBrowserRows, inExtraText), mController(std::move(inController))
{
    mBrowserRows.mRowRecords.emplace_back();
    RegisterSignal<void()>("StartDraggingPreset", &mStartDraggingPreset);
    RegisterSignal<void()>("StartDraggingPresetRestricted", &mStartDraggingPresetRestricted);
    RegisterSignal<void(int)>("StartDraggingPresetList", &mStartDraggingPresetList);
    RegisterSignal<void()>("PresetDropped", &mPresetDropped);
    RegisterSignal<void()>("OpenRecommendation", &mOpenRecommendation);
    RegisterSignal<void()>("EscapePressed", &mEscapePressed);
    RegisterSignal<void()>("CreateNewPlaylist", &mCreateNewPlaylist);
    RegisterSignal<void(const std::string&)>("CreateNewPlaylistFromRows", &mCreateNewPlaylistFromRows);
    RegisterSignal<void(const std::string&)>("NbPresetsChanged", &mNbPresetsChanged);
    RegisterSlot<void()>("OpenRecommendation", [this] { OpenRecommendation(); });
    mDragEnabled = true;
    mRightClickEvents = true;
    SetColumnsForMode(inDisplayMode);
}

PresetsResultList::~PresetsResultList() = default;

void PresetsResultList::AddPresetsListener(IListener* inListener)
{
    mPresetsListeners.insert(inListener);
    AddResultListListener(inListener);
}

void PresetsResultList::RemovePresetsListener(IListener* inListener)
{
    mPresetsListeners.erase(inListener);
    RemoveResultListListener(inListener);
}

void PresetsResultList::SetColumnsForMode(int inMode)
{
    mDisplayMode = inMode;
    mColumns.clear();
    const auto add = [this](float inWidth, float inMargin, int inJustification) {
        ResultListColumn column;
        column.mWidthRatio = inWidth;
        column.mMarginRatio = inMargin;
        column.mJustification = inJustification;
        mColumns.push_back(column);
    };
    const int left = juce::Justification::centredLeft;
    if (inMode == 0)
        add(1.0f, 0.0f, juce::Justification::centred);
    else if (inMode == 1)
    {
        add(0.64f, 0.11f, left);
        add(0.5f, 0.04f, left);
    }
    else
    {
        add(0.36f, 0.07f, left);
        add(0.3f, 0.02f, left);
        add(0.3f, 0.02f, left);
    }
}

PresetBrowserModel* PresetsResultList::Model() const
{
    return mController != nullptr ? mController->GetModel() : nullptr;
}

std::vector<const ResultEntry*> PresetsResultList::GetPresetEntries(const std::vector<int>& inRows) const
{
    std::vector<const ResultEntry*> entries;
    PresetBrowserModel* model = Model();
    if (model == nullptr)
        return entries;
    const std::vector<ResultEntry>& results = model->GetResults();
    entries.reserve(inRows.size());
    for (const int row : inRows)
    {
        // Rows beyond the results (the list may still show older rows) are skipped.
        if (row < 0 || row >= static_cast<int>(results.size()))
            continue;
        const ResultEntry& entry = results[static_cast<std::size_t>(row)];
        if (!entry.mId.mName.empty() && !entry.mId.mPack.empty())
            entries.push_back(&entry);
    }
    return entries;
}

PresetSelectionInfo PresetsResultList::GetSelectionInfo(const std::vector<int>& inRows)
{
    PresetSelectionInfo info;
    PresetBrowserModel* model = Model();
    for (const ResultEntry* entry : GetPresetEntries(inRows))
    {
        info.mPaths.push_back(entry->mPath);
        info.mKeys.push_back(std::to_string(entry->mPresetKey));
        for (const std::string& tag : model->GetTagsOfPreset(entry->mPath))
            info.mTags.insert(tag);
    }
    return info;
}

PresetDataId PresetsResultList::GetPresetDataId(int inRow)
{
    PresetBrowserModel* model = Model();
    if (model == nullptr || inRow < 0 || inRow >= static_cast<int>(model->GetResults().size()))
        return {};
    return model->GetResults()[static_cast<std::size_t>(inRow)].mId;
}

bool PresetsResultList::ToggleTag(const std::string& inTag, const PresetSelectionInfo& inInfo)
{
    if (inInfo.mPaths.empty() || mController == nullptr || mController->GetController() == nullptr)
        return false;
    TagsListModel& tags = mController->GetController()->GetTagsList();
    TagInfo tag;
    tag.name = inTag;
    const bool remove = inInfo.mTags.count(inTag) != 0;
    const std::string refused =
        remove ? tags.RemovePresetsFromTag(inInfo.mPaths, tag) : tags.AddPresetsToTag(inInfo.mPaths, tag);
    if (!refused.empty())
    {
        ShowTextInPopup("Error", refused);
        return false;
    }
    std::string line = "Preset ";
    for (std::size_t i = 0; i < inInfo.mPaths.size(); ++i)
        line += FileNameOf(inInfo.mPaths[i]) + (i + 1 < inInfo.mPaths.size() ? ", " : " ");
    line += std::string(remove ? "removed from" : "added to") + " tag " + inTag;
    DebugOutput::Write(line);
    return true;
}

bool PresetsResultList::ToggleTagAtIndex(int inIndex, const PresetSelectionInfo& inInfo)
{
    PresetBrowserModel* model = Model();
    if (model == nullptr)
        return false;
    const std::vector<TagRecord> tags = model->GetTags(false);
    if (inIndex < 0 || inIndex >= static_cast<int>(tags.size()))
        return false;
    return ToggleTag(tags[static_cast<std::size_t>(inIndex)].mName, inInfo);
}

void PresetsResultList::SetFavorite(const std::vector<int>& inRows, bool inLiked)
{
    LikedRows changed;
    changed.reserve(inRows.size());
    for (const int row : inRows)
    {
        if (!mBrowserRows.IsValidRow(row))
            continue;
        SBrowserRow& entry = mBrowserRows.mRowRecords[static_cast<std::size_t>(row)];
        entry.mLiked = inLiked;
        changed.emplace(row, entry);
    }
    for (IListener* listener : std::set<IListener*>(mPresetsListeners))
        listener->OnFavoritesChanged(changed);
    repaint();
}

void PresetsResultList::NotifyRowActivated(int inRow)
{
    for (IListener* listener : std::set<IListener*>(mPresetsListeners))
        listener->OnRowActivated(inRow, true);
}

void PresetsResultList::ConfirmDeletePresets(const PresetSelectionInfo& inInfo)
{
    if (inInfo.mPaths.empty())
        return;
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
    {
        CLog::Write("gui", kLogError, "[PresetsResultList] no message popup: nothing deleted");
        return;
    }
    const std::size_t n = inInfo.mPaths.size();
    // The presets the user is asked about, fixed now: "Ok" deletes these even
    // when the selection changes while the popup is open. Deleting what is
    // selected at "Ok" would delete presets the user was never asked about
    // (lost presets).
    mPendingDeletion = inInfo;
    popup->SetType(1);
    popup->SetTitleText(n > 1 ? "Delete Presets" : "Delete Preset");
    popup->SetMessageText("Are you sure you want to delete " + FormatPresetCount(static_cast<int>(n)) + "?");
    const SafePointer<PresetsResultList> self(this);
    const PresetSelectionInfo confirmed = inInfo;
    popup->SetButton(
        0, "Ok",
        [self, confirmed] {
            if (self == nullptr || self->mController == nullptr || self->mController->GetController() == nullptr)
                return true;
            BrowserPageActions::DeletePresets(*self->mController->GetController(), confirmed.mKeys, confirmed.mPaths);
            self->mPendingDeletion = {};
            return true;
        },
        true);
    popup->SetButton(
        1, "Cancel",
        [self] {
            if (self != nullptr)
                self->mPendingDeletion = {};
            return true;
        },
        true);
    // Opened as every question of the editor is: over its blocking panel,
    // placed and given the keyboard focus, so nothing behind it can be
    // clicked while the deletion waits for its answer.
    OpenMessagePopup(*popup);
}

void PresetsResultList::ShowContextMenu(const juce::MouseEvent& inEvent)
{
    const int count = static_cast<int>(mBrowserRows.mRowRecords.size());
    // Up to the row past the last: a right click on the blank space below the
    // presets names no preset, and no menu opens.
    const int row = std::clamp(GetRowIndexAt(inEvent.getPosition().y), 0, count);
    std::vector<int> rows = GetSelectedRows();
    if (rows.size() <= 1)
        rows = {row};
    if (mBrowserRows.IsValidRow(row) && !mBrowserRows.mRowRecords[static_cast<std::size_t>(row)].mName.empty() &&
        !IsSelected(row))
    {
        // The row is picked as a left click picks it (Ctrl adds it, Shift
        // extends the selection to it), whatever suppresses selections now.
        // Never as the second click of a double click: soon after a click on
        // the heart of this row the right click would load its preset.
        const bool frozen = mSelectionFrozen;
        mSelectionFrozen = false;
        ForgetLastClick();
        ResultList::mouseUp(inEvent);
        mSelectionFrozen = frozen;
        rows = GetSelectedRows();
    }
    const PresetSelectionInfo info = GetSelectionInfo(rows);
    PresetBrowserModel* model = Model();
    if (info.mPaths.empty() || model == nullptr)
        return;
    PresetBrowserController* controller = mController->GetController();
    juce::PopupMenu menu;
    constexpr int kDeleteId = 1000000;
    constexpr int kNewPlaylistId = 1000001;
    constexpr int kPlaylistBase = 2000000;
    constexpr int kSectionBase = 3000000;
    if (MayDeleteRows(rows))
    {
        menu.addItem(kDeleteId, "Delete Preset", true, false);
        menu.addSeparator();
    }
    menu.addItem(1, "Tags...", false, false);
    const std::vector<TagRecord> tags = model->GetTags(false);
    for (std::size_t i = 0; i < tags.size(); ++i)
    {
        const bool ticked = info.mTags.count(tags[i].mName) != 0;
        juce::PopupMenu::Item item(Utf8(tags[i].mDisplayName));
        item.itemID = 2 + static_cast<int>(i);
        item.isTicked = ticked;
        try
        {
            auto icon = std::make_unique<juce::DrawableImage>();
            icon->setImage(MakeTagIcon("#" + tags[i].mColour, ticked));
            item.image = std::move(icon);
        }
        catch (const std::exception&)
        {
            // A tag whose colour is no colour is listed without its icon: the
            // error would otherwise leave the click's handler and end the editor.
        }
        menu.addItem(std::move(item));
    }
    std::vector<std::string> playlists;
    if (mPlaylistsMenu)
    {
        playlists = model->GetPlaylistNames(std::to_string(PresetBrowserController::kInstrumentId));
        juce::PopupMenu sub;
        for (std::size_t i = 0; i < playlists.size(); ++i)
            sub.addItem(kPlaylistBase + static_cast<int>(i), Utf8(playlists[i]), true, false);
        if (!playlists.empty())
            sub.addSeparator();
        sub.addItem(kNewPlaylistId, "+ New Playlist", true, false);
        menu.addSubMenu("Add To Playlist", sub);
    }
    // The controller's sections (a derived browser's own, then "Copy To
    // Bank"): their items get ids of this menu, so that every way of
    // answering it runs the chosen action here.
    std::vector<std::function<void()>> sectionActions;
    if (controller != nullptr)
    {
        PresetBrowserController::PresetMenuSection sections[] = {
            controller->GetPresetMenuSection(info.mPaths, GetTextInputPopup(), GetMessagePopup()),
            controller->GetCopyToBankMenu(info.mPaths, GetTextInputPopup(), GetMessagePopup())};
        for (PresetBrowserController::PresetMenuSection& section : sections)
        {
            if (section.mAddSeparator)
                menu.addSeparator();
            for (auto& [title, items] : section.mSubMenus)
            {
                juce::PopupMenu sub;
                for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
                {
                    juce::PopupMenu::Item item = it.getItem();
                    if (item.isSeparator)
                    {
                        sub.addSeparator();
                        continue;
                    }
                    item.itemID = kSectionBase + static_cast<int>(sectionActions.size());
                    sectionActions.push_back(std::move(item.action));
                    item.action = nullptr;
                    sub.addItem(std::move(item));
                }
                if (sub.getNumItems() > 0)
                    menu.addSubMenu(Utf8(title), sub);
            }
        }
    }
    const int chosen = ShowPopupMenu(menu, juce::PopupMenu::Options());
    if (chosen == kDeleteId)
        ConfirmDeletePresets(info);
    else if (chosen == kNewPlaylistId)
    {
        // The rows go with the request too. "CreateNewPlaylist" alone leaves
        // the new playlist button to take the browser's selection, and for
        // one row the loaded preset: a click here selects a row without
        // loading it, so the new playlist would hold a preset other than
        // the one the menu was opened on.
        mCreateNewPlaylist();
        std::string files;
        for (const std::string& path : info.mPaths)
            files.append(path).push_back('\0');
        mCreateNewPlaylistFromRows(files);
    }
    else if (chosen >= kPlaylistBase && chosen < kPlaylistBase + static_cast<int>(playlists.size()))
    {
        const std::string& playlist = playlists[static_cast<std::size_t>(chosen - kPlaylistBase)];
        if (PlaylistController* target = controller != nullptr ? controller->GetPlaylistController() : nullptr)
            target->AddPresetsToPlaylist(info.mPaths, playlist);
        else
            CLog::Write("playlist", kLogError, "[PresetsResultList] no playlist controller: nothing added to ",
                        playlist);
    }
    else if (chosen >= kSectionBase && chosen < kSectionBase + static_cast<int>(sectionActions.size()))
    {
        if (const auto& action = sectionActions[static_cast<std::size_t>(chosen - kSectionBase)])
            action();
    }
    else if (chosen >= 2 && chosen < 2 + static_cast<int>(tags.size()))
    {
        // The tags may have changed while the menu was open.
        const std::vector<TagRecord> again = model->GetTags(false);
        const auto index = static_cast<std::size_t>(chosen - 2);
        if (index < again.size())
            ToggleTag(again[index].mName, info);
    }
}

bool PresetsResultList::MayDeleteRows(const std::vector<int>& inRows)
{
    PresetBrowserController* controller = mController != nullptr ? mController->GetController() : nullptr;
    IPresetManager* manager = controller != nullptr ? controller->GetPresetManager() : nullptr;
    if (manager != nullptr && manager->IsSoundDesignMode())
        return true;
    return std::none_of(inRows.begin(), inRows.end(), [this](int inRow) { return GetPresetDataId(inRow).mFactory; });
}

void PresetsResultList::OpenRecommendation()
{
    if (IsDragInProgress())
        return;
    mOpenRecommendation();
    if (GetSelectedRows().empty())
        return;
    if (ZoomableComponent* viewport = GetViewportComponent();
        viewport != nullptr && viewport->GetViewport().getViewedComponent() != nullptr)
        viewport->GetViewport().setViewPosition(0, GetRowY(GetSelectedRows().front()));
}

void PresetsResultList::UpdatePresetCount()
{
    mNbPresetsChanged(FormatPresetCount(static_cast<int>(mBrowserRows.mRowRecords.size())));
}

int PresetsResultList::GetHeartCentreX() const
{
    if (mColumns.empty())
        return 0;
    const ResultListColumn& c0 = mColumns.front();
    return GetSideMargin() + (c0.mTextX - c0.mX) / 2;
}

int PresetsResultList::GetFeaturedCentreX() const
{
    if (mColumns.empty())
        return 0;
    return GetSideMargin() + mColumns.front().mWidth -
           static_cast<int>(GetRenderScale() * static_cast<float>(mFeaturedIconOffset));
}

bool PresetsResultList::IsInFavoriteZone(int inX) const
{
    const int c = GetHeartCentreX();
    const int q = GetRowHeight() / 4;
    return c - q < inX && inX < c + q;
}

std::string PresetsResultList::GetDraggedPresetPath()
{
    const std::vector<int>& rows = GetDragRows();
    PresetBrowserModel* model = Model();
    if (rows.empty() || model == nullptr || rows.front() < 0 ||
        rows.front() >= static_cast<int>(model->GetResults().size()))
        return {};
    return CurrentPathOf(*model, model->GetResults()[static_cast<std::size_t>(rows.front())]);
}

std::string PresetsResultList::CurrentPathOf(PresetBrowserModel& inModel, const ResultEntry& inEntry)
{
    // As the database has it now: the results may be older than a move or a
    // rename of the preset's file.
    return inModel.GetPresetFilePath(inEntry.mId, true);
}

IPresetDragSource::DraggedPresets PresetsResultList::ReadDraggedPresets(const std::vector<int>& inRows)
{
    DraggedPresets presets;
    PresetBrowserModel* model = Model();
    for (const ResultEntry* entry : GetPresetEntries(inRows))
    {
        const std::string path = CurrentPathOf(*model, *entry);
        PresetData data;
        if (PresetData::ReadPresetFile(path, data, 3))
            presets.emplace_back(std::move(data), path);
        else
            CLog::Write("internal", kLogError, "Preset " + path + " could not be read");
    }
    return presets;
}

void PresetsResultList::StartDrag(juce::DragAndDropContainer& ioContainer, const juce::Image& inImage,
                                  juce::Point<int> inOffset)
{
    const std::vector<int>& rows = GetDragRows();
    if (rows.empty() || !mBrowserRows.IsValidRow(rows.front()) ||
        mBrowserRows.mRowRecords[static_cast<std::size_t>(rows.front())].mName.empty())
        return;
    ioContainer.startDragging(juce::var(juce::String(GetDragDescription())), this, juce::ScaledImage(inImage), false,
                              &inOffset);
    mStartDraggingPresetList(static_cast<int>(rows.size()));
    if (rows.size() == 1)
    {
        mStartDraggingPreset();
        mStartDraggingPresetRestricted();
    }
}

void PresetsResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    const bool right = inEvent.mods.isRightButtonDown() || inEvent.mods.isPopupMenu();
    // The base's flag: set by every drag of rows, also one that started
    // nothing (an empty row); the base's handling clears it and ignores the
    // release. It runs before the menu of a drag with the right button too:
    // left set, the flag kept the recommendation shut and the next release
    // reported a second drop.
    if (IsDragInProgress())
    {
        mPresetDropped();
        ResultList::mouseUp(inEvent);
        if (right)
            ShowContextMenu(inEvent);
        return;
    }
    if (right)
    {
        ShowContextMenu(inEvent);
        return;
    }
    if (IsInFavoriteZone(inEvent.getPosition().x))
    {
        // A click on the heart likes the row without selecting it.
        const bool frozen = mSelectionFrozen;
        mSelectionFrozen = true;
        ResultList::mouseUp(inEvent);
        mSelectionFrozen = frozen;
        return;
    }
    ResultList::mouseUp(inEvent);
}

void PresetsResultList::HandleItemMouseEvent(int inClickType, int inRow, int inX, const juce::ModifierKeys& inMods)
{
    if (!mBrowserRows.IsValidRow(inRow))
        return;
    // Every click on the heart toggles the like, the second click of a
    // double-click too: it never activates the row.
    if (IsInFavoriteZone(inX))
    {
        const bool liked = !mBrowserRows.mRowRecords[static_cast<std::size_t>(inRow)].mLiked;
        const std::vector<int>& selection = GetSelectedRows();
        std::vector<int> rows{inRow};
        if (IsSelected(inRow) && selection.size() <= mBrowserRows.mRowRecords.size())
            rows = selection;
        SetFavorite(rows, liked);
        mSelectionFrozen = false;
        return;
    }
    // The base reports a double click to its listeners as an item click
    // only; the browser loads a row through OnRowActivated, so without this
    // a double click on a preset loaded nothing.
    if (inClickType == kDoubleClick && !mBrowserRows.mRowRecords[static_cast<std::size_t>(inRow)].mName.empty())
        NotifyRowActivated(inRow);
    ResultList::HandleItemMouseEvent(inClickType, inRow, inX, inMods);
}

bool PresetsResultList::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    const int code = inKey.getKeyCode();
    const bool ctrl = mods.isCtrlDown() && !mods.isAltDown();
    // In playlist mode the browser controller takes the arrow keys for the playlist's entries.
    if (mController != nullptr && mController->GetController() != nullptr &&
        mController->GetController()->HandleKeyPress(inKey))
        return true;
    if (code == juce::KeyPress::escapeKey)
    {
        if (!mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
            mEscapePressed();
        return ResultList::keyPressed(inKey);
    }
    // Return loads the selected row as a double click does. Selecting a row
    // loads nothing and the list offers no other activation, so without it a
    // keyboard or screen-reader user could pick a preset here but never load it.
    if (code == juce::KeyPress::returnKey && !GetSelectedRows().empty())
    {
        NotifyRowActivated(GetSelectedRows().back());
        return true;
    }
    const int digit = code >= '1' && code <= '9' ? code - '0'
                      : code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9
                          ? code - juce::KeyPress::numberPad0
                          : 0;
    if (ctrl && digit > 0)
    {
        if (GetSelectedRows().empty())
            return ResultList::keyPressed(inKey);
        ToggleTagAtIndex(digit - 1, CurrentSelectionInfo());
        return true;
    }
    if (ctrl && (code == 'L' || code == 'l'))
    {
        const std::vector<int> selection = GetSelectedRows();
        if (selection.empty())
            return ResultList::keyPressed(inKey);
        if (mBrowserRows.IsValidRow(selection.front()))
            SetFavorite(selection, !mBrowserRows.mRowRecords[static_cast<std::size_t>(selection.front())].mLiked);
        return true;
    }
    if (code == juce::KeyPress::deleteKey && mController != nullptr && mController->GetController() != nullptr)
    {
        const std::string tag = mController->GetController()->GetTagsList().mSelectedTag;
        // A tag view's Delete only takes the presets out of the tag.
        if (!tag.empty() && tag != TagsListModel::kLiked)
        {
            ToggleTag(tag, CurrentSelectionInfo());
            return true;
        }
        // The list's own delete request reaches no listener that acts on it:
        // Delete did nothing and said nothing why. It asks to delete what the
        // context menu would offer to delete, behind the same confirmation;
        // the factory library, which the menu keeps, goes to that request.
        // The "Liked" view shows likes, not a tag: Delete there is not an
        // untag either. Taking its name as a tag would add the presets to a
        // tag called "Liked", which no tag defines: the tag file refuses it
        // with an exception that nothing on the key's way catches, a crash.
        if (!MayDeleteRows(GetSelectedRows()))
            return ResultList::keyPressed(inKey);
        ConfirmDeletePresets(CurrentSelectionInfo());
        return true;
    }
    return ResultList::keyPressed(inKey);
}

void PresetsResultList::focusGained(FocusChangeType inCause)
{
    std::string context;
    if (mController != nullptr && mController->GetController() != nullptr)
        context = mController->GetController()->GetTagsList().GetSelectedDisplayName();
    UpdateAccessibleTitle(context, false);
    SmartComponent::focusGained(inCause);
    UpdatePresetCount();
}

void PresetsResultList::InitAfterAllGUILoaded(SShared& ioShared)
{
    ResultList::InitAfterAllGUILoaded(ioShared);
    if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared != nullptr && shared->mBuilder != nullptr)
        Init(*shared->mBuilder);
    UpdatePresetCount();
}

void PresetsResultList::UpdateAccessibleTitle()
{
    UpdateAccessibleTitle({}, false);
}

void PresetsResultList::UpdateAccessibleTitle(const std::string& inContext, bool inForce)
{
    const bool notify = hasKeyboardFocus(false);
    const std::vector<int>& selection = GetSelectedRows();
    if (selection.empty())
    {
        const std::string title = (inContext.empty() ? std::string() : inContext + " presets, ") +
                                  std::to_string(mBrowserRows.mRowRecords.size()) + " presets found";
        SetAccessibilityTexts(Utf8(title), getHelpText(), {}, notify);
        return;
    }
    if (!mBrowserRows.IsValidRow(selection.back()))
        return;
    const SBrowserRow& row = mBrowserRows.mRowRecords[static_cast<std::size_t>(selection.back())];
    const std::string text = row.mName + (row.mLiked ? ", liked" : "");
    if (inForce || getTitle() != Utf8(text))
        SetAccessibilityTexts(Utf8(text), {}, {}, notify);
}

int PresetsResultList::GetColumnTextWidth(int inColumn)
{
    if (inColumn < 0 || inColumn >= static_cast<int>(mColumns.size()))
        return 0;
    return mColumns[static_cast<std::size_t>(inColumn)].mTextWidth - GetRowHeight();
}

void PresetsResultList::RowsChanged()
{
    ResultList::RowsChanged();
    UpdatePresetCount();
}

void PresetsResultList::PaintContent(juce::Graphics& ioGraphics)
{
    if (!IsLoaded())
        return;
    ResultList::PaintContent(ioGraphics);
    if (mColumns.empty())
        return;
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    ioGraphics.setOrigin(0, -GetScrollY());
    const int h = GetRowHeight();
    const float height = static_cast<float>(getWidth()) * GetFontHeight() / std::max(1, getWidth()) * 1.3f;
    try
    {
        ioGraphics.setFont(AFont::GetInstance()->GetFont(kIconFont).withHeight(std::max(height, 1.0f)));
    }
    catch (const std::exception& error)
    {
        // Without the icon font the rows are painted without their icons:
        // the font's error thrown out of a paint would end the editor.
        static bool logged = false;
        if (!std::exchange(logged, true))
            CLog::Write("gui", kLogError, "[PresetsResultList] no icons: ", error.what());
        return;
    }
    const int featuredX = GetFeaturedCentreX() - h / 2;
    const int heartX = GetHeartCentreX() - h / 2;
    const int last = std::min(GetLastVisibleRow(), static_cast<int>(mBrowserRows.mRowRecords.size()) - 1);
    for (int i = std::max(GetFirstVisibleRow(), 0); i <= last; ++i)
    {
        const SBrowserRow& row = mBrowserRows.mRowRecords[static_cast<std::size_t>(i)];
        juce::Colour text, second, background;
        GetRowColours(i, text, second, background);
        if (row.mFeatured)
        {
            ioGraphics.setColour(text);
            ioGraphics.drawText(Utf8(kFeaturedGlyph), featuredX, i * h, h, h, juce::Justification::centred, false);
        }
        if (row.mLiked)
        {
            ioGraphics.setColour(text);
            ioGraphics.drawText(Utf8(kLikedGlyph), heartX, i * h, h, h, juce::Justification::centred, false);
        }
        else if (i == GetHoveredRow())
        {
            // The faint heart offered under the pointer, in the hover colour
            // also on a selected row.
            ioGraphics.setColour(GetTextHoverColour().withAlpha(static_cast<juce::uint8>(51)));
            ioGraphics.drawText(Utf8(kUnlikedGlyph), heartX, i * h, h, h, juce::Justification::centred, false);
        }
    }
}

void PresetBrowserResultList::ShowAndFocus()
{
    SmartComponent::setVisible(true);
    if (isShowing())
        grabKeyboardFocus();
}

} // namespace Vorlake::JuceVorlakeLib
