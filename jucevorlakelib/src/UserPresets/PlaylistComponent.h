// The playlist editor of the browser: the current playlist as song header
// rows with their numbered entry rows. Clicks and arrow keys select and load
// entries; the row menu, the keys and the dialogs copy, paste, duplicate,
// rename and delete; rows are reordered by dragging, and presets dragged from
// the result list are added where they are dropped. Every change goes
// through the playlist controller, which tells the panel to rebuild.
// UI thread only.
#pragma once

#include "PresetBrowser/IPresetDragSource.h"
#include "UserPresets/IPlaylistController.h"
#include "UserPresets/UserPresetsViewBase.h"
#include "widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class PresetBrowserController;
class ZoomableComponent;

// The header row of one song.
class SongDetailComponent : public Button
{
public:
    SongDetailComponent(const std::string& inName, const PlaylistSong& inSong) : Button(inName, true), song(inSong) {}
    ~SongDetailComponent() override = default;

    PlaylistSong song;
};

// The row of one entry: its number, its name and its type in three columns.
class PresetsDetailComponent : public Button
{
public:
    PresetsDetailComponent(const std::string& inName, const PresetEntryInfo& inEntry, std::uint32_t inGreyColour)
        : Button(inName, true), entry(inEntry), greyColour(inGreyColour)
    {
    }
    ~PresetsDetailComponent() override = default;

    void PaintContent(juce::Graphics& ioGraphics) override;

    PresetEntryInfo entry;
    std::uint32_t greyColour = 0;
};

class PlaylistComponent : public UserPresetsViewBase, public IPlaylistController::IView, public IPresetDragSource
{
public:
    static constexpr int kDragThreshold = 7;
    // A select-all drag paints at most this much of the selection: an image
    // as tall as every selected row of a long playlist (thousands of rows at
    // the editor's scale) would take hundreds of megabytes, and its
    // allocation could fail in the middle of the drag.
    static constexpr int kMaxDragImageHeight = 2048;
    static constexpr int kMinimumHeight = 10;

    enum SelectionKind
    {
        kNothing = 0,
        kPresets = 1,
        kSongs = 2
    };

    PlaylistComponent(const std::string& inName, IPlaylistController* inController);
    ~PlaylistComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager,
                                                                 DeclarativeUI::SShared& ioShared);

    // -- juce::Component / SmartComponent --------------------------------------------------------
    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;

    // -- UserPresetsViewBase ---------------------------------------------------------------------
    bool IsItemActive(int inIndex) override;
    void SelectItem(int inIndex) override;
    void ShowItemMenu(Button* inRow) override;

    // -- Own operations --------------------------------------------------------------------------
    void Rebuild();
    void ShowPlaylistMenu();
    // The row after which a drop at the position goes: -1 before the first
    // row, -2 nowhere.
    int GetRowIndexAt(juce::Point<int> inPosition, bool inForInsertion) const;
    // GetRowIndexAt snapped to song boundaries while songs are dragged.
    int GetDropIndex(juce::Point<int> inPosition) const;
    // inOwnDrag false: presets from another source, which never snap.
    int GetDropIndex(juce::Point<int> inPosition, bool inOwnDrag) const;
    virtual void MoveOrPasteAt(int inIndex);
    virtual void AddDroppedPresets(const SourceDetails& inDetails, IPresetDragSource& ioSource);
    void PasteAtAsync(int inIndex);
    void DeleteRows(int inCount);
    void ConfirmDelete();
    void CopySelection();
    void DuplicateAsync();
    void DeleteLoadedEntry();
    void OpenNewSongDialog();
    void OpenSaveAsDialog();
    void OpenRenameDialog(Button* inRow);
    // The image a drag of the selection by that row shows, and the offset of
    // the row inside it.
    juce::Image MakeDragImage(const Button& inRow, int& outRowOffset) const;
    // What a drag start by the row does before the drag begins: the row
    // joins (Ctrl) or replaces an unselected selection, the selection's
    // entries are copied and the current playlist noted.
    void PrepareDrag(int inRow, const juce::ModifierKeys& inMods);

    // -- IPlaylistController::IView --------------------------------------------------------------
    void OnPlaylistChanged() override { Rebuild(); }
    void OnCurrentEntryChanged(int inElement) override;
    void OnShowEntry(int inElement) override;
    void OnEntrySelected(int inElement) override;

    // -- Listener --------------------------------------------------------------------------------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // -- juce::DragAndDropTarget -----------------------------------------------------------------
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    // -- IPresetDragSource -----------------------------------------------------------------------
    std::string GetDraggedPresetPath() override;
    DraggedPresets GetDraggedPresets() override;
    int GetDraggedPresetCount() override;

    // -- Read access for tests -------------------------------------------------------------------
    IPlaylistController* GetController() const { return mController; }
    int GetSelectionKind() const { return mSelectionKind; }
    void SetSelectionKind(int inKind) { mSelectionKind = inKind; }
    int GetDropHighlightRow() const { return mEditorIndex; }
    bool IsDragOver() const { return mEditorFlagA; }
    int GetStartedDrags() const { return mStartedDrags; }
    const std::string& GetDragSourcePlaylist() const { return mDragSourcePlaylist; }

private:
    bool IsSongRow(int inIndex) const;
    int HighestSelectedRow() const;
    // The selection without indices that are no rows any more.
    std::set<int> LiveSelection() const;
    void ShowError(const std::string& inText);
    TextInputPopup* PrepareDialog(const std::string& inTitle, const std::string& inText);
    void ScrollRowIntoView(int inRow);

    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistInfoLabel = nullptr;
    int mSelectionKind = kNothing;
    std::string mDragSourcePlaylist;
    DeclarativeUI::SignalOf<void()> mItemDropped;
    DeclarativeUI::SignalOf<void(const std::string&)> mRenamePresetDone;
    DeclarativeUI::SignalOf<void()> mExportPlaylist;
    IPlaylistController* mController;
    PresetBrowserController* mBrowserController = nullptr;
    DeclarativeUI::SignalOf<void()> mRenamePlaylist;
    DeclarativeUI::SignalOf<void()> mDeletePlaylist;
    int mStartedDrags = 0;
};

} // namespace Vorlake::JuceVorlakeLib
