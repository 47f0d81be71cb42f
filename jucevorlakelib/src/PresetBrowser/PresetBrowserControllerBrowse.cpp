// Browsing the filter categories from a hardware controller: a small tree
// whose branches are the categories, walked with encoder steps and presses,
// ending in the preset list, with the lines the hardware's screen shows.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/IOutputHWManager.h"
#include "Preset/IPresetManager.h"
#include "basictools/DebugOutput.h"
#include "basictools/Log.h"
#include "basictools/WorkerThread.h"
#include "widgets/Button.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
using BrowseNode = PresetBrowserController::BrowseNode;

BrowseNode& AddChild(BrowseNode& ioParent, std::string inName, PresetBrowserController::BrowseNodeKind inKind,
                     SmartFilledController* inFilter, std::string inButton)
{
    auto child = std::make_unique<BrowseNode>();
    child->name = std::move(inName);
    child->kind = inKind;
    child->filter = inFilter;
    child->button = std::move(inButton);
    child->parent = &ioParent;
    ioParent.children.push_back(std::move(child));
    return *ioParent.children.back();
}

// An entry-list node lists its filter's entries; its one child stands for the chosen entry.
void MakeEntryList(BrowseNode& ioNode, int inListKind)
{
    ioNode.listsFilterEntries = true;
    ioNode.listKind = inListKind;
    if (ioNode.kind == PresetBrowserController::Types)
    {
        BrowseNode& subtypes = AddChild(ioNode, "", PresetBrowserController::Subtypes, nullptr, ioNode.button);
        (void)subtypes;
    }
    else
        AddChild(ioNode, "", PresetBrowserController::Presets, nullptr, "");
}

// The browser view's button of a category (null without a view or without that button).
ButtonBase* ViewButton(PresetBrowser* inBrowser, const std::string& inName)
{
    if (inBrowser == nullptr || inName.empty())
        return nullptr;
    return dynamic_cast<ButtonBase*>(inBrowser->FindChild(inName, true));
}

BrowseNode* ChildOfKind(BrowseNode& inNode, PresetBrowserController::BrowseNodeKind inKind)
{
    for (auto& child : inNode.children)
        if (child->kind == inKind)
            return child.get();
    return nullptr;
}
} // namespace

// -- The tree --------------------------------------------------------------------------------------

std::vector<std::pair<int, std::string>> PresetBrowserController::CurrentNodePath() const
{
    std::vector<std::pair<int, std::string>> path;
    for (const BrowseNode* node = mCurrentNode; node != nullptr && node != &mRootNode; node = node->parent)
        path.emplace_back(static_cast<int>(node->kind), node->name);
    std::reverse(path.begin(), path.end());
    return path;
}

void PresetBrowserController::RestoreCurrentNode(const std::vector<std::pair<int, std::string>>& inPath)
{
    if (mCurrentNode == nullptr)
        return;
    // The nodes the hardware stood on are gone: the same place in the new
    // tree, found by kinds (and names where they are fixed), else the root.
    BrowseNode* node = &mRootNode;
    for (const auto& [kind, name] : inPath)
    {
        BrowseNode* next = nullptr;
        for (auto& child : node->children)
            if (static_cast<int>(child->kind) == kind && (node->listsFilterEntries || child->name == name))
            {
                next = child.get();
                break;
            }
        if (next == nullptr)
            break;
        if (node->listsFilterEntries)
            next->name = name;
        node = next;
    }
    mCurrentNode = node;
    if (mCurrentNode == &mRootNode)
        mCurrentNode->selectedIndex = std::max(0, mCurrentNode->selectedIndex);
}

void PresetBrowserController::BuildBrowseTree()
{
    const auto path = CurrentNodePath();
    // Keep the favourites and playlists branches: they are rebuilt in place.
    std::unique_ptr<BrowseNode> favorites;
    std::unique_ptr<BrowseNode> playlists;
    for (auto& child : mRootNode.children)
        if (child->kind == Favorites)
            favorites = std::move(child);
        else if (child->kind == Playlists)
            playlists = std::move(child);
    if (mCurrentNode != nullptr)
        mCurrentNode = &mRootNode;
    mRootNode.children.clear();
    if (mVariationsFilter.IsVisible())
        MakeEntryList(AddChild(mRootNode, "Instruments", Instruments, &mVariationsFilter, "Variations Filter Button"),
                      0);
    if (mTypesFilter.IsVisible())
    {
        BrowseNode& types = AddChild(mRootNode, "Types", Types, &mTypesFilter, "Types Filter Button");
        MakeEntryList(types, 0);
        BrowseNode& subtypes = *types.children.front();
        subtypes.filter = &mSubtypesFilter;
        MakeEntryList(subtypes, 2);
    }
    if (favorites)
    {
        favorites->parent = &mRootNode;
        mRootNode.children.push_back(std::move(favorites));
    }
    else
        AddChild(mRootNode, "My Favorites", Favorites, nullptr, "");
    if (playlists)
    {
        playlists->parent = &mRootNode;
        mRootNode.children.push_back(std::move(playlists));
    }
    if (mCharacteristicsFilter.IsVisible())
        MakeEntryList(AddChild(mRootNode, "Characteristics", Characteristics, &mCharacteristicsFilter,
                               "Characteristics Filter Button"),
                      2);
    if (mPacksFilter.IsVisible())
        MakeEntryList(AddChild(mRootNode, "Sound Banks", SoundBanks, &mPacksFilter, "Packs Filter Button"), 0);
    if (mArtistsFilter.IsVisible())
        MakeEntryList(AddChild(mRootNode, "Artists", Artists, &mArtistsFilter, "Artists Filter Button"), 2);
    BuildFavoritesBranch();
    BuildPlaylistsBranch();
    RestoreCurrentNode(path);
}

void PresetBrowserController::BuildFavoritesBranch()
{
    BrowseNode* favorites = ChildOfKind(mRootNode, Favorites);
    if (favorites == nullptr)
        return;
    const auto path = CurrentNodePath();
    const bool inside = [&] {
        for (const BrowseNode* node = mCurrentNode; node != nullptr; node = node->parent)
            if (node == favorites && node != mCurrentNode)
                return true;
        return false;
    }();
    if (inside)
        mCurrentNode = favorites;
    favorites->children.clear();
    AddChild(*favorites, "Liked Sounds", LikedSounds, nullptr, "Liked Sounds Button");
    if (PresetBrowserModel* model = GetUsableModel())
        for (const TagRecord& tag : model->GetTags(true))
            AddChild(*favorites, tag.mDisplayName, Tag, nullptr, "");
    if (inside)
        RestoreCurrentNode(path);
}

void PresetBrowserController::BuildPlaylistsBranch()
{
    if (mPlaylistController == nullptr)
        return;
    if (mPlaylistController->GetPlaylistNames().empty())
    {
        // The last playlist went: a branch left behind would offer the
        // player at the hardware playlists that no longer exist, entries
        // that lead nowhere and on which the walk would be stranded. So it
        // goes too (the hardware standing in it goes back to the root).
        const auto at = std::find_if(mRootNode.children.begin(), mRootNode.children.end(),
                                     [](const auto& inChild) { return inChild->kind == Playlists; });
        if (at == mRootNode.children.end())
            return;
        for (const BrowseNode* node = mCurrentNode; node != nullptr; node = node->parent)
            if (node == at->get())
            {
                mCurrentNode = &mRootNode;
                mRootNode.selectedIndex = 0;
                break;
            }
        mRootNode.children.erase(at);
        return;
    }
    BrowseNode* playlists = ChildOfKind(mRootNode, Playlists);
    if (playlists == nullptr)
    {
        // Before "Characteristics": after the favourites.
        auto node = std::make_unique<BrowseNode>();
        node->name = "My Playlists";
        node->kind = Playlists;
        node->parent = &mRootNode;
        auto at = std::find_if(mRootNode.children.begin(), mRootNode.children.end(),
                               [](const auto& inChild) { return inChild->kind == Favorites; });
        at = at == mRootNode.children.end() ? at : at + 1;
        playlists = mRootNode.children.insert(at, std::move(node))->get();
    }
    const auto path = CurrentNodePath();
    for (const BrowseNode* node = mCurrentNode; node != nullptr; node = node->parent)
        if (node == playlists && node != mCurrentNode)
        {
            mCurrentNode = playlists;
            break;
        }
    playlists->children.clear();
    for (const std::string& name : mPlaylistController->GetPlaylistNames())
        AddChild(*playlists, name, Playlist, nullptr, "");
    if (mCurrentNode == playlists)
        RestoreCurrentNode(path);
}

PresetBrowserController::BrowseNode* PresetBrowserController::FindRootChild(BrowseNodeKind inKind)
{
    return ChildOfKind(mRootNode, inKind);
}

std::string PresetBrowserController::NodeEntryText(const BrowseNode& inNode, int inIndex)
{
    if (inIndex < 0)
        return {};
    if (inNode.listsFilterEntries)
        return inNode.filter != nullptr && static_cast<std::size_t>(inIndex) < inNode.filter->GetEntries().size()
                   ? inNode.filter->GetEntry(inIndex)
                   : std::string();
    return static_cast<std::size_t>(inIndex) < inNode.children.size()
               ? inNode.children[static_cast<std::size_t>(inIndex)]->name
               : std::string();
}

std::size_t PresetBrowserController::NodeListSize(const BrowseNode& inNode)
{
    if (inNode.listsFilterEntries)
        return inNode.filter != nullptr ? inNode.filter->GetEntries().size() : 0;
    return inNode.children.size();
}

void PresetBrowserController::ShowCurrentNode()
{
    if (mCurrentNode == nullptr)
        return;
    const BrowseNode& node = *mCurrentNode;
    // The hardware's place replaces what the mouse chose in the tag list and
    // the playlists menu: a tag chosen on the hardware is the list's selection.
    std::string tag;
    if (!node.listsFilterEntries && node.selectedIndex >= 0 &&
        static_cast<std::size_t>(node.selectedIndex) < node.children.size() && mModel != nullptr)
        if (const BrowseNode& child = *node.children[static_cast<std::size_t>(node.selectedIndex)]; child.kind == Tag)
            tag = mModel->GetTagNameFromDisplayName(child.name);
    mTagsList->SelectTag(tag);
    IPlaylistsMenu* menu = mPlaylistController != nullptr ? mPlaylistController->GetPlaylistsMenu() : nullptr;
    if (menu != nullptr)
        menu->SetActiveIndex(-1);
    if (mCurrentNode->filter != nullptr)
        mCurrentNode->filter->SetFocusedIndex(mCurrentNode->selectedIndex, mStepRemainder);
    // The view's button of the selected branch looks hovered, its siblings' do not.
    for (std::size_t i = 0; i < node.children.size(); ++i)
    {
        const bool selected =
            node.listsFilterEntries ? node.selectedIndex == 0 : node.selectedIndex == static_cast<int>(i);
        HighlightNodeButton(*node.children[i], selected);
    }
    if (node.kind == Playlists && menu != nullptr &&
        node.selectedIndex < static_cast<int>(mPlaylistController->GetPlaylists().size()))
        menu->SetActiveIndex(node.selectedIndex);
}

void PresetBrowserController::HighlightNodeButton(const BrowseNode& inNode, bool inHighlighted)
{
    ButtonBase* button = ViewButton(mBrowser, inNode.button);
    if (button == nullptr || button->IsForcedHover() == inHighlighted)
        return;
    button->SetForcedHover(inHighlighted);
    button->repaint();
}

void PresetBrowserController::ClearNodeHighlights(const BrowseNode& inNode)
{
    for (const auto& child : inNode.children)
    {
        HighlightNodeButton(*child, false);
        ClearNodeHighlights(*child);
    }
}

void PresetBrowserController::PressNodeButton(const BrowseNode& inNode)
{
    ButtonBase* button = ViewButton(mBrowser, inNode.button);
    if (button != nullptr && !button->GetToggleState())
        PressAndRelease(*button);
}

// -- Moves -----------------------------------------------------------------------------------------

void PresetBrowserController::MoveInNode(int inSteps, int inEnterMode, bool inSingleStep)
{
    if (mCurrentNode == nullptr)
    {
        mCurrentNode = &mRootNode;
        const auto types = std::find_if(mRootNode.children.begin(), mRootNode.children.end(),
                                        [](const auto& inChild) { return inChild->kind == Types; });
        if (types != mRootNode.children.end())
        {
            mRootNode.selectedIndex = static_cast<int>(types - mRootNode.children.begin());
            EnterSelected(inEnterMode, true);
        }
        else
            GoUp(true);
        return;
    }
    BrowseNode& node = *mCurrentNode;
    if (node.children.empty())
    {
        if (mBrowsePresetsAtLeaf)
        {
            SelectByStep({inSteps, 0.f});
            return;
        }
        GoUp(false);
        if (mCurrentNode != nullptr && mCurrentNode->kind == Subtypes)
            GoUp(false);
        return;
    }
    const int count = static_cast<int>(NodeListSize(node));
    int index = node.selectedIndex;
    if (node.listsFilterEntries && node.filter != nullptr)
        index = node.filter->GetNextIndex(node.selectedIndex, inSteps, inSingleStep);
    else if (count > 0)
    {
        const bool wraps = node.filter != nullptr && node.filter->mWrapNavigation;
        index = wraps ? ((node.selectedIndex + inSteps) % count + count) % count
                      : std::clamp(node.selectedIndex + inSteps, 0, count - 1);
    }
    if (inSteps < 0 && (index == node.selectedIndex || node.selectedIndex == -1))
    {
        if (mSubtypeBackEntry && node.kind == Subtypes)
        {
            node.showBack = true;
            node.selectedIndex = -1;
            return;
        }
        if (mStopAtFirstSubtype && node.kind == Subtypes)
            return;
        if (!mBrowsePresetsAtLeaf)
        {
            if (node.kind == Types)
            {
                node.selectedIndex = -1;
                mCurrentNode = nullptr;
            }
            else
                GoUp(true);
            return;
        }
    }
    node.showBack = false;
    node.selectedIndex = index;
    PressNodeButton(node);
    ShowCurrentNode();
}

void PresetBrowserController::EnterSelected(int inMode, bool inApplyFilter)
{
    if (mCurrentNode == nullptr)
        return;
    if (mCurrentNode->showBack)
    {
        mCurrentNode->showBack = false;
        GoUp(true);
        return;
    }
    mStepRemainder = 0.f;
    BrowseNode& node = *mCurrentNode;
    const std::string entry = NodeEntryText(node, node.selectedIndex);
    ApplyNodeSelection(inApplyFilter);
    // An enter on a leaf ends here, also on a playlist: a leaf has no entry to
    // remember, and making the empty name the current playlist would close the
    // playlist the player is in, dropping its songs and entries from the
    // playlist controller without a word.
    if (node.children.empty())
        return;
    const int count = static_cast<int>(NodeListSize(node));
    if (node.selectedIndex < 0 || node.selectedIndex >= count)
        node.selectedIndex = 0;
    const std::size_t chosenIndex =
        node.listsFilterEntries
            ? 0
            : static_cast<std::size_t>(std::clamp(node.selectedIndex, 0, static_cast<int>(node.children.size()) - 1));
    BrowseNode& chosen = *node.children[chosenIndex];
    if (mSubtypeLeafSelectsType && chosen.kind == Presets)
    {
        if (node.kind == Subtypes)
        {
            mTypesFilter.SetSelectedNames({node.name}, false);
            if (!mBrowsePresetsAtLeaf)
            {
                mHardwareBrowsing = false;
                RefreshPresetList(false, true);
            }
        }
        return;
    }
    // A list without entries (a type without subtypes) names its leaf after
    // itself: named after the empty entry, the leaf would blank the hardware
    // screen's second line, and the player at the keyboard would no longer see
    // which type's presets the encoder now steps through.
    if (node.listsFilterEntries)
        chosen.name = entry.empty() ? node.name : entry;
    mCurrentNode = &chosen;
    if (chosen.children.empty())
    {
        // The walk reached the presets: the hardware leaves its browse mode.
        SelectByStep({0, 0.f});
        RefreshPresetList(false, true);
        if (IOutputHWManager* hardware = GetHardwareDisplay())
        {
            // A controller that leaves confirms its choice, which comes back
            // as an enter of this leaf: BrowseEnter takes that one as this
            // walk's own. Entered again, the leaf would load its first result a
            // second time, and with presets browsed at the leaf load one that
            // the player has not chosen yet over the edits of the loaded one.
            const juce::ScopedValueSetter<bool> leaving(mLeavingHardwareBrowse, true);
            hardware->SetBrowsingFilters(false);
        }
    }
    else
    {
        chosen.selectedIndex = 0;
        if (chosen.listsFilterEntries && chosen.filter != nullptr)
        {
            const std::vector<int> enabled = chosen.filter->GetEnabledIndices();
            chosen.selectedIndex = enabled.empty() ? 0 : enabled.front();
        }
        ShowCurrentNode();
        if (inMode == 3)
            OnBrowseNodeChanged(3);
        else if (chosen.listsFilterEntries && chosen.listKind == 2 && chosen.filter != nullptr &&
                 chosen.filter->GetEnabledIndices().size() <= 1)
            EnterSelected(1, false);
        if (inMode != 0 && inMode != 3)
            OnBrowseNodeChanged(inMode);
    }
    // A playlist chosen on the hardware is the playlist controller's current one.
    if (mCurrentNode != nullptr && mCurrentNode->kind == Playlist && mPlaylistController != nullptr)
        mPlaylistController->SetCurrentPlaylist(entry);
}

void PresetBrowserController::ApplyNodeSelection(bool inApplyFilter)
{
    BrowseNode& node = *mCurrentNode;
    if (node.children.empty())
    {
        if (mBrowsePresetsAtLeaf)
            LoadSelected();
        return;
    }
    // A branch chosen at the top leaves the home page for the explore page.
    if (&node == &mRootNode && mBrowser != nullptr && !mBrowser->IsAllSoundsTabActive())
        mBrowser->OpenExplorePage();
    if (inApplyFilter)
        ApplyEntryToFilter();
    if (node.listsFilterEntries)
    {
        PressNodeButton(*node.children.front());
        return;
    }
    if (node.selectedIndex < 0 || static_cast<std::size_t>(node.selectedIndex) >= node.children.size())
        return;
    const BrowseNode& chosen = *node.children[static_cast<std::size_t>(node.selectedIndex)];
    // The view's button acts when there is one; without, the controller does what it would.
    if (ViewButton(mBrowser, chosen.button) != nullptr)
        PressNodeButton(chosen);
    else if (chosen.kind == LikedSounds)
        EnterBrowseScope(1);
    else if (chosen.kind == Tag && mModel != nullptr)
    {
        mTagsList->SelectTag(mModel->GetTagNameFromDisplayName(chosen.name));
        EnterBrowseScope(TagsListModel::kTagBrowseScope);
    }
}

void PresetBrowserController::EnterBrowseScope(int inScope)
{
    if (mModel == nullptr)
        return;
    // The scope's own switch: the hardware's liked light and its display
    // follow. From one tag to another the scope stays, the results do not.
    if (GetListMode() == inScope)
        RefreshPresetList(true, true);
    else
        SetBrowsingMode(inScope, true);
}

void PresetBrowserController::ApplyEntryToFilter()
{
    BrowseNode& node = *mCurrentNode;
    if (node.filter == nullptr)
        return;
    const std::string entry = NodeEntryText(node, node.selectedIndex);
    // A list without entries (a type without subtypes) selects nothing: the
    // reset would drop the type chosen one level up.
    if (!(node.filter->HasAllEntry() && entry == SmartFilledController::kAllEntry) && !entry.empty())
    {
        ResetFilters(false);
        node.filter->SetSelectedNames({entry}, true);
    }
    mActiveFilters.Update();
}

void PresetBrowserController::GoUp(bool inResetScope)
{
    bool resetScope = inResetScope;
    // Each turn ends at least one level higher than the one before (the node
    // entered again is its parent's child), so the tree's depth bounds the
    // repetition. The bound stays all the same: should a re-entry or the hook
    // ever move the walk down again, the loop would never end and hang the
    // message thread, and with it the host. Past the bound the walk goes to
    // the root.
    constexpr int kMaxTurns = 64;
    for (int turn = 0;; ++turn)
    {
        if (turn == kMaxTurns)
        {
            CLog::Write("controllers", kLogError, CLogLocation{__FILE__, __LINE__, "GoUp"},
                        ": the walk did not reach a node to stop on after ", kMaxTurns,
                        " levels; it stops at the root instead of hanging");
            break;
        }
        if (resetScope && mModel != nullptr)
        {
            mModel->GetQuerySettings().mBrowseScope = 0;
            SelectResultByPath(mModel->GetCurrentPath());
            ResetFilters(true);
        }
        mStepRemainder = 0.f;
        if (mCurrentNode != nullptr)
            mCurrentNode = mCurrentNode->parent;
        if (mCurrentNode != nullptr)
            PressNodeButton(*mCurrentNode);
        ShowCurrentNode();
        if (mCurrentNode == nullptr || mCurrentNode == &mRootNode)
            break;
        BrowseNode* parent = mCurrentNode->parent;
        if (parent != nullptr && parent->filter != nullptr)
        {
            mCurrentNode = parent;
            EnterSelected(3, true);
        }
        else
            OnBrowseNodeChanged(3);
        if (mCurrentNode == nullptr || mCurrentNode->listKind == 0 || NodeListSize(*mCurrentNode) > 1)
            return;
        resetScope = true;
    }
    mCurrentNode = &mRootNode;
    mRootNode.selectedIndex = -1;
    ShowCurrentNode();
    mRootNode.selectedIndex = 0;
    IOutputHWManager* display = GetHardwareDisplay();
    if (mPresetManager == nullptr || (display != nullptr && !display->IsOrvex()))
        EnterSelected(3, true);
}

// -- Operations of the hardware ------------------------------------------------------------------

PresetBrowserController::BrowseDisplay PresetBrowserController::PlaylistDisplay() const
{
    BrowseDisplay display;
    display.line1 = mPlaylistController->GetSelectedEntryDisplayName(true);
    display.line2 = mPlaylistController->GetCurrentSongName();
    return display;
}

PresetBrowserController::BrowseDisplay PresetBrowserController::GetBrowseDisplay()
{
    if (IsPlaylistMode())
    {
        if (mPlaylistController->GetSelectedIndex() < 0)
            mPlaylistController->SelectNextEntry();
        return PlaylistDisplay();
    }
    BrowseDisplay display;
    if (mCurrentNode == nullptr)
        return display;
    const BrowseNode& node = *mCurrentNode;
    display.line2 = node.name;
    if (node.showBack)
        display.line1 = "Back";
    else if (node.children.empty() && mBrowsePresetsAtLeaf && mModel != nullptr)
    {
        const std::vector<ResultEntry>& results = mModel->GetResults();
        int row = mModel->GetPendingRow();
        if (row < 0)
            row = mModel->GetCurrentRow();
        if (row >= 0 && static_cast<std::size_t>(row) < results.size())
        {
            const ResultEntry& entry = results[static_cast<std::size_t>(row)];
            display.line1 = entry.mId.mName;
            if (entry.mId.mFavorite)
            {
                IOutputHWManager* hardware = GetHardwareDisplay();
                display.line3 = hardware != nullptr ? hardware->GetFavoriteMark() : "F ";
            }
            display.isCurrent = row == mModel->GetCurrentRow();
        }
    }
    else
        display.line1 = NodeEntryText(node, node.selectedIndex);
    return display;
}

PresetBrowserController::BrowseDisplay PresetBrowserController::BrowseStep(struct BrowseStep inStep, bool inFlag)
{
    const int steps = TakeWholeSteps(inStep);
    if (IsPlaylistMode())
    {
        // A playlist of one song, or the hardware on a leaf, moves by entries; else by songs.
        if (mPlaylistController->GetCurrentSongs().size() == 1 ||
            (mCurrentNode != nullptr && mCurrentNode->children.empty()))
        {
            if (steps < 1)
                mPlaylistController->SelectPreviousEntry();
            else
                mPlaylistController->SelectNextEntry();
        }
        else if (steps > 0)
            mPlaylistController->SelectNextSong();
        else if (steps < 0)
            mPlaylistController->SelectPreviousSong();
        Announce(mPlaylistController->GetCurrentSongName());
        return PlaylistDisplay();
    }
    MoveInNode(steps, 1, inFlag);
    if (steps != 0)
        OnBrowseStep();
    BrowseDisplay display = GetBrowseDisplay();
    Announce(display.line1);
    return display;
}

PresetBrowserController::BrowseDisplay PresetBrowserController::BrowseEnter(bool inFlag)
{
    // The confirmation of a hardware leaving its browse mode because this
    // controller's walk reached the presets: that walk is the enter.
    if (mLeavingHardwareBrowse)
        return GetBrowseDisplay();
    if (IsPlaylistMode())
    {
        mPlaylistController->LoadHighlightedEntry();
        return PlaylistDisplay();
    }
    EnterSelected(1, inFlag);
    BrowseDisplay display = GetBrowseDisplay();
    if (mLoadFirstOnEnter && mCurrentNode != nullptr && mCurrentNode->parent != nullptr &&
        mCurrentNode->parent->name != "Root")
        LoadFirstResult();
    return display;
}

PresetDataId PresetBrowserController::LeaveBrowsing(bool inUpdateView)
{
    mHardwareBrowsing = false;
    mStepRemainder = 0.f;
    if (mCurrentNode != nullptr)
    {
        mCurrentNode->selectedIndex = -1;
        ShowCurrentNode();
    }
    mCurrentNode = nullptr;
    // Showing the node unlit clears only the buttons of its own children: the
    // branches walked on the way down (the types button of a walk that went
    // into a type's subtypes or presets) would stay lit as the place of a
    // walk that has ended. The lit look is forced, so the mouse cannot take
    // it off, and after a change of hardware controller no walk comes back
    // to clear it: the view would keep showing a hardware position that is
    // not so.
    ClearNodeHighlights(mRootNode);
    const PresetDataId selected = SelectByStep({0, 0.f});
    if (mPresetManager != nullptr)
    {
        mPresetManager->SetHardwareFilterMode(1.f);
        if (!IsPlaylistMode())
            SendPresetToHardware(selected);
    }
    if (inUpdateView && mBrowser != nullptr)
    {
        RefreshPresetList(false, true);
        // The home page notes where the walk left the results, unless the
        // view stays on its banks or liked tab; the page on show stays.
        const auto onTab = [this](const char* inName) {
            ButtonBase* tab = ViewButton(mBrowser, inName);
            return tab != nullptr && tab->isShowing() && tab->GetToggleState();
        };
        if (!onTab("Browser Sound Banks Button") && !onTab("Liked Sounds Button"))
            mBrowser->RepaintHomePage();
    }
    return selected;
}

void PresetBrowserController::StartBrowsing()
{
    mStepRemainder = 0.f;
    if (IsPlaylistMode() && !mHardwareBrowsing)
    {
        // The hardware starts on the playlist: an entry is chosen when none is.
        if (mPlaylistController->GetCurrentIndex() < 0)
            mPlaylistController->SelectNextEntry();
    }
    else if (mPlaylistController != nullptr)
    {
        if (IPlaylistsMenu* menu = mPlaylistController->GetPlaylistsMenu())
            menu->SetActiveIndex(-1);
        if (IsPlaylistMode())
            mPlaylistController->ExitPlaylistsView();
    }
    mHardwareBrowsing = true;
    GoUp(true);
    const BrowseDisplay display = GetBrowseDisplay();
    Announce("Browsing " + display.line2 + ", " + display.line1);
    SendBrowseDisplay(display);
    if (mPresetManager != nullptr)
        mPresetManager->SetHardwareFilterMode(0.f);
}

void PresetBrowserController::WriteBrowsingStatus(const std::string& inItem, const std::string& inCategory)
{
    std::string prefix = "Browsing " + inCategory + ", ";
    if (mCurrentNode != nullptr &&
        (mCurrentNode->kind == Presets || mCurrentNode->kind == LikedSounds || mCurrentNode->kind == Tag))
        prefix += std::to_string(mModel != nullptr ? mModel->GetResults().size() : 0) + "presets, ";
    std::string line;
    if (prefix != mWrittenStatusPrefix)
    {
        mWrittenStatusPrefix = prefix;
        line = prefix;
    }
    mStatusPrefix = prefix;
    line += inItem;
    mBrowsingStatus = inItem;
    // The debug output is off in a release build; the log keeps the line too.
    DebugOutput::Write(line);
    CLog::Write("controllers", kLogInfo, line);
}

void PresetBrowserController::WritePresetBrowsingStatus(const std::string& inName)
{
    mStatusPrefix = "Browsing presets, ";
    mWrittenStatusPrefix = mStatusPrefix;
    mBrowsingStatus = inName;
    const std::string line = mStatusPrefix + inName;
    DebugOutput::Write(line);
    CLog::Write("controllers", kLogInfo, line);
}

std::string PresetBrowserController::GetBrowsingStatusText(const std::string& inStatus) const
{
    return mStatusPrefix + inStatus;
}

std::string PresetBrowserController::GetBrowsingCategory() const
{
    return mCurrentNode != nullptr && !mCurrentNode->name.empty() ? mCurrentNode->name : std::string("presets");
}

void PresetBrowserController::Announce(const std::string& inText)
{
    mLastAnnouncement = inText;
    AccessibilityAnnounce(inText);
}

void PresetBrowserController::SetStatusText(const std::string& inText)
{
    mStatusText = inText;
    if (mBrowser != nullptr)
        mBrowser->SetStatusText(inText, mShowStatus);
}

void PresetBrowserController::SetStatusVisible(bool inVisible)
{
    mStatusVisible = inVisible;
    if (mBrowser != nullptr)
        mBrowser->SetStatusVisible(inVisible);
}

void PresetBrowserController::PulseStatus()
{
    if (mBrowser != nullptr)
        mBrowser->PulseStatus();
}

void PresetBrowserController::SetCurrentFilterCategory(int inKind)
{
    mHardwareBrowsing = false;
    GoUp(false);
    BrowseNode* node = FindRootChild(static_cast<BrowseNodeKind>(inKind));
    if (node == nullptr)
    {
        mCurrentNode = &mRootNode;
        CLog::Write("controllers", kLogError, CLogLocation{__FILE__, __LINE__, "SetCurrentFilterCategory"},
                    ": Subvisitable not found - ", inKind);
        return;
    }
    mRootNode.selectedIndex =
        static_cast<int>(std::find_if(mRootNode.children.begin(), mRootNode.children.end(),
                                      [node](const auto& inChild) { return inChild.get() == node; }) -
                         mRootNode.children.begin());
    mCurrentNode = node;
    node->selectedIndex = 0;
    node->showBack = false;
    ShowCurrentNode();
    PressNodeButton(*node);
    const BrowseDisplay display = GetBrowseDisplay();
    Announce("Browsing " + display.line2 + ", " + display.line1);
    SendBrowseDisplay(display);
}

void PresetBrowserController::BrowseBack()
{
    GoUp(true);
    SendBrowseDisplay(GetBrowseDisplay());
}

bool PresetBrowserController::SelectTypeButton(int inPrevious, int inType)
{
    const int button = inType == inPrevious ? 0 : inType;
    // A category button starts afresh: no search, no chips, the default columns, the explore page.
    if (mBrowser != nullptr)
    {
        mBrowser->ClearSearchAndChips();
        if (PresetsResultListHeader* header = mBrowser->GetResultHeader())
            header->ResetSort(-1);
        if (IsPlaylistMode())
            mPlaylistController->ExitPlaylistsView();
        mBrowser->OpenExplorePage();
    }
    else if (IsPlaylistMode())
        mPlaylistController->ExitPlaylistsView();
    ResetFilters(false);
    static const char* const kTypes[] = {"",     "Piano", "Electric Piano", "Organ", "Pad",
                                         "Bass", "Lead",  "Sequence",       "Keys"};
    if (button >= 1 && button <= 8)
        mTypesFilter.SetSelectedNames({kTypes[button]}, false);
    else if (button == 9)
        mVariationsFilter.SetSelectedNames({"Multi"}, false);
    if (const auto types = mTypesFilter.GetSelectedNames(); types.size() == 1)
    {
        Announce("Select " + types.front());
    }
    else if (const auto variations = mVariationsFilter.GetSelectedNames(); variations.size() == 1)
    {
        Announce("Select " + variations.front());
    }
    RefreshPresetList(true, true);
    mActiveFilters.Update();
    if (mPresetManager != nullptr)
        mPresetManager->SetHardwareFilterDisplay(static_cast<float>(button));
    SelectAndLoadByStep(0);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
