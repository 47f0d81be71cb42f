// The playlists side view of the preset browser and the button that creates
// playlists. The menu lists the instrument's playlists as the playlist
// controller reads them, opens one on a click, offers rename, duplicate,
// delete and export on each row, reorders playlists by dragging rows, adds
// presets dropped on a row and opens a playlist while a preset drag rests
// over its row. Every change goes through the playlist controller.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "UserPresets/IPlaylistController.h"
#include "UserPresets/UserPresetsViewBase.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetDragSource;
class IPresetManager;

class PlaylistDetailComponent : public Button
{
public:
    PlaylistDetailComponent(const std::string& inName, const PlaylistInfo& inPlaylist)
        : Button(inName, true), playlistName(inPlaylist.name), playlistIndex(inPlaylist.index)
    {
    }
    ~PlaylistDetailComponent() override = default;

    std::string playlistName;
    int playlistIndex = -1;
};

class PlaylistsMenu : public IPlaylistsMenu, public UserPresetsViewBase, private juce::Timer
{
public:
    static constexpr int kDragThreshold = 7;
    static constexpr int kOpenDelayMs = 400;
    // The export's file choice: the chosen path, none when cancelled.
    using ExportChooser = std::function<std::optional<std::string>(
        const std::string& inTitle, const std::string& inInitialFile, const std::string& inPattern)>;

    PlaylistsMenu(const std::string& inName, IPresetManager* inManager, IPlaylistController* inController);
    ~PlaylistsMenu() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager,
                                                                 DeclarativeUI::SShared& ioShared);
    // Null restores the native save dialog.
    static void SetExportChooser(ExportChooser inChooser);

    // -- IPlaylistsMenu ------------------------------------------------------------------------------
    void RefreshPlaylists(bool inRebuild) override { Rebuild(inRebuild); }
    void SetActiveIndex(int inIndex) override;
    void OpenPlaylistsView() override { mOpenPlaylistsView(); }
    void Rebuild(bool inRebuild);

    virtual bool CanExport() { return true; }
    virtual void DeletePlaylist(const std::string& inName);
    virtual void RenamePlaylist(const std::string& inOldName, const std::string& inNewName);

    void OpenRenamePopup(const std::string& inName);
    void OpenDuplicatePopup(const std::string& inName);
    void ConfirmDelete(const std::string& inName);
    void ExportPlaylist(const std::string& inName);
    // The index after which a playlist dragged to the position goes: -1 the
    // top, -2 nowhere.
    int GetDropIndex(juce::Point<int> inPosition) const;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    bool IsItemActive(int inIndex) override;
    void SelectItem(int inIndex) override;
    void ShowItemMenu(Button* inRow) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    void timerCallback() override;

    IPlaylistController* GetController() const { return mController; }
    int GetActiveIndex() const { return mActiveIndex; }
    bool IsHovering() const { return mHovering; }
    int GetHoverIndex() const { return mHoverIndex; }
    bool IsOpened() const { return mOpened; }
    // How many row drags were started (tests tell a click from a drag by it).
    int GetStartedDrags() const { return mStartedDrags; }
    IconAttribute mRowIcon;

private:
    void StartRowDrag(Button& ioRow, const juce::MouseEvent& inEvent);
    PlaylistDetailComponent* RowAt(juce::Point<int> inPosition) const;
    void ShowError(const std::string& inText);

    IPlaylistController* mController;
    IPresetManager* mPresetManager;
    int mHoverIndex = 0;
    bool mHovering = false;
    int mOpenedIndex = -1;
    bool mOpened = false;
    int mActiveIndex = -1;
    int mStartedDrags = 0;
    IPresetDragSource* mDragSource = nullptr;
    DeclarativeUI::SignalOf<void()> mOpenPlaylistsView;
    DeclarativeUI::SignalOf<void()> mOpenAllSoundsView;
};

class NewPlaylistButton : public Button,
                          public DeclarativeUI::ISmartComponentListener,
                          public PopupsHelper,
                          public juce::DragAndDropTarget
{
public:
    NewPlaylistButton(const std::string& inName, IPresetManager* inManager, IPlaylistController* inController);
    ~NewPlaylistButton() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager,
                                                                 DeclarativeUI::SShared& ioShared);

    virtual void OpenNewPlaylistPopup(const std::vector<DraggedPresetFile>& inPresets);
    void NewPlaylistFromSelection();
    // A new playlist of the preset files given (the rows a row's menu was
    // opened for), each path ended by a zero byte.
    void NewPlaylistFromFiles(const std::string& inPaths);
    // The input popup's check: false keeps it open for another name.
    bool CreatePlaylistFromPopup(const std::string& inText, const std::vector<DraggedPresetFile>& inPresets);
    // "Playlist N" for the first N from 1 that no playlist has.
    std::string DefaultNewName() const;

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    bool IsDragHover() const { return mDragHover; }

private:
    void SetHoverLook(bool inHover);

    IPresetManager* mPresetManager;
    IPlaylistController* mController;
    bool mDragHover = false;
    juce::Colour mNormalTextColour;
    bool mNormalTextColourSaved = false;
};

} // namespace Vorlake::JuceVorlakeLib
