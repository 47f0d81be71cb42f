// The stage view of a playlist, for playing live: one button per song of the
// current playlist (PlaylistLivePanel) and one per preset of the shown song
// (PlaylistLiveComponent). Touching a song shows it and loads its first
// preset, touching a preset loads it; keys and four slots step through
// presets and songs; a menu button chooses another playlist. The view follows
// the playlist controller and publishes the shown song's name and the loaded
// preset's name and comment on signals for the labels. UI thread only.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "UserPresets/IPlaylistController.h"
#include "widgets/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class ZoomableComponent;

// The look both lists give their buttons.
struct PlaylistLiveItemAttributes
{
    static constexpr std::uint32_t kNoHoverColour = 0x00FFFFFFu;

    std::uint32_t activeTextColour = 0;
    std::uint32_t inactiveTextColour = 0;
    std::uint32_t activeBackgroundColour = 0;
    std::uint32_t hoverColour = 0;
    std::int32_t itemHeight = 60;
    std::int32_t textX = 0;

    void Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void ApplyTo(Button& ioButton, float inScale) const;
};

// A song button; its position among the song buttons is its song index.
class PlaylistLiveItem : public Button
{
public:
    explicit PlaylistLiveItem(const std::string& inName) : Button(inName, true) {}
    ~PlaylistLiveItem() override = default;
};

class PresetLiveComponent : public Button
{
public:
    PresetLiveComponent(const std::string& inName, int inSongIndex, int inEntryIndex)
        : Button(inName, true), songIndex(inSongIndex), entryIndex(inEntryIndex)
    {
    }
    ~PresetLiveComponent() override = default;

    std::int32_t songIndex;
    std::int32_t entryIndex;
};

// The preset buttons of the shown song.
class PlaylistLiveComponent : public DeclarativeUI::SmartComponent, public PlaylistLiveItemAttributes
{
public:
    explicit PlaylistLiveComponent(const std::string& inName);
    ~PlaylistLiveComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;

    // Entries without a name or a file get no button.
    void SetSong(const std::string& inName, int inSongIndex, const std::vector<PresetEntryInfo>& inEntries);
    void RefreshItemBackgrounds();
    // The button of the entry whose stored index is inEntryIndex; null when it has none.
    PresetLiveComponent* FindButton(int inEntryIndex) const;
    const std::vector<std::unique_ptr<PresetLiveComponent>>& GetButtons() const { return mButtons; }
    const std::string& GetSongName() const { return mSongName; }
    ZoomableComponent* GetContentViewport() const { return mContentViewport; }
    std::uint32_t GetOwnBackground() const;

private:
    void UpdateSize();

    std::string mSongName;
    std::vector<PresetEntryInfo> mEntries;
    std::vector<std::unique_ptr<PresetLiveComponent>> mButtons;
    ZoomableComponent* mContentViewport = nullptr;
};

// The song buttons and the view's controller.
class PlaylistLivePanel : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IPlaylistController::IView,
                          public PlaylistLiveItemAttributes
{
public:
    PlaylistLivePanel(const std::string& inName, IPresetManager* inManager);
    ~PlaylistLivePanel() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager,
                                                                 DeclarativeUI::SShared& ioShared);

    bool keyPressed(const juce::KeyPress& inKey) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void OnPlaylistChanged() override { Rebuild(); }
    void OnCurrentEntryChanged(int inElement) override;
    // Lights the preset button of the loaded entry when the shown song holds
    // it, every other one dark; the loaded element's index, or -1 when no
    // button of the shown song is the loaded entry's.
    int LightLoadedEntry();
    void OnShowEntry(int inElement) override;
    void OnEntrySelected(int inElement) override;

    void Rebuild();
    void ShowSong(int inSong, bool inLoad);
    void ShowSongAndEntry(int inSong, int inEntry);
    // The song index and stored entry index of an entry element; (-1, -1) otherwise.
    std::pair<int, int> GetSongAndEntryOf(int inElement) const;
    void ShowPlaylistMenu();

    void PreviousPreset();
    void NextPreset();
    // An arrow key that reached the editor's root: a step while the stage
    // is uncovered, nothing otherwise.
    void OnArrowKey(bool inUp);
    // Showing, and not under the library.
    bool IsUncovered() const;
    void PreviousSong();
    void NextSong();

    int GetShownSong() const { return mShownSong; }
    bool IsSelectionPending() const { return mSelectionPending; }
    const std::vector<std::unique_ptr<PlaylistLiveItem>>& GetSongButtons() const { return mSongButtons; }
    PlaylistLiveComponent* GetPresetList() const { return mPresetList.getComponent(); }
    IPlaylistController* GetController() const { return mController; }

private:
    void ListenToPresetButtons(bool inListen);

    IPresetManager* mPresetManager;
    IPlaylistController* mController = nullptr;
    ZoomableComponent* mSongsViewport = nullptr;
    // Found by name among the GUI's components, which may be destroyed before
    // this panel: the links must notice.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mMenuButton;
    juce::Component::SafePointer<PlaylistLiveComponent> mPresetList;
    int mShownSong = 0;
    bool mSelectionPending = false;
    bool mRebuilding = false;
    DeclarativeUI::SignalOf<void(const std::string&)> mSongNameChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mPresetNameChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mPresetCommentsChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mSongPresetNameChanged;
    std::vector<std::unique_ptr<PlaylistLiveItem>> mSongButtons;
};

} // namespace Vorlake::JuceVorlakeLib
