#include "UserPresets/PlaylistLive.h"

#include "DeclarativeUI/SShared.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistWidgetSupport.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kPanelTag = "liveplaylistpanel";
constexpr float kFontFactor = 0.44f;

float ScaleOf(const SmartComponent& inComponent)
{
    const float scale = inComponent.GetRenderScale();
    return scale > 0.f ? scale : 1.f;
}

// A button of h pixels at y, in the list's background, with the list's font.
void StyleButton(Button& ioButton, const SmartComponent& inList, const PlaylistLiveItemAttributes& inAttributes,
                 int inY, int inHeight)
{
    ioButton.SetRenderContext(inList.GetRenderContext());
    ioButton.setBounds(0, inY, inList.getWidth(), inHeight);
    ioButton.SetInactiveBackgroundColour(
        inList.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB());
    TextDrawable& text = ioButton.GetLook(SmartComponent::kNormalLook).GetTextDrawable();
    text.SetReferenceBounds(text.GetReferenceBounds().withHeight(static_cast<float>(inHeight)));
    const juce::Font font = inList.GetTextFont();
    ioButton.GetLook(SmartComponent::kNormalLook)
        .SetFont(font.withHeight(kFontFactor * static_cast<float>(inHeight)), true);
    inAttributes.ApplyTo(ioButton, ScaleOf(inList));
}

// The arrow keys step through the playlist only without Shift, Ctrl or Alt:
// true when one of them is held.
bool AnyModifier(const juce::ModifierKeys& inMods)
{
    return inMods.isShiftDown() || inMods.isCtrlDown() || inMods.isAltDown();
}

// Shows the list at the height of its buttons, or hides it one pixel high.
void FitToButtons(SmartComponent& ioList, int inBottom)
{
    if (inBottom > 0)
    {
        ioList.setBounds(0, 0, ioList.getWidth(), inBottom);
        ioList.setVisible(true);
    }
    else
    {
        const int width = ioList.getParentComponent() != nullptr ? ioList.getParentWidth() : ioList.getWidth();
        ioList.setBounds(0, 0, width, 1);
        ioList.setVisible(false);
    }
    ioList.repaint();
}
} // namespace

// -- Attributes -------------------------------------------------------------------------------------

void PlaylistLiveItemAttributes::Read(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    const auto colour = [&reader](const char* inName, std::uint32_t& ioField) {
        if (reader.Has(inName))
            ioField = reader.Colour(inName, juce::Colour(ioField)).getARGB();
    };
    colour("item-text-color-active", activeTextColour);
    colour("item-text-color-inactive", inactiveTextColour);
    colour("item-bg-color-active", activeBackgroundColour);
    colour("item-hover-color", hoverColour);
    if (reader.Has("item-height"))
        itemHeight = reader.Int("item-height", itemHeight);
    if (reader.Has("item-text-x-pos"))
        textX = reader.Int("item-text-x-pos", textX);
}

void PlaylistLiveItemAttributes::ApplyTo(Button& ioButton, float inScale) const
{
    ioButton.SetStateTextColours(inactiveTextColour, activeTextColour);
    ioButton.ApplyStateColours(ioButton.GetToggleState());
    if (hoverColour != kNoHoverColour)
    {
        ioButton.SetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook,
                               juce::Colour(hoverColour));
        ioButton.SetRepaintOnMouseActivity(true);
    }
    ioButton.SetOverrideColour(activeBackgroundColour);
    ADrawable& look = ioButton.GetLook(SmartComponent::kNormalLook);
    look.GetTextDrawable().SetJustification(juce::Justification::centredLeft);
    look.GetBorder().SetThickness(0.0f);
    look.SetBorderEnabled(false);
    // The text's own box inside the button (its "text-x"): the button's
    // box is handed down again at every resize and would take the offset back.
    PlaceRowTextAt(look.GetTextDrawable(), static_cast<float>(textX) * inScale);
}

// -- Preset list ------------------------------------------------------------------------------------

PlaylistLiveComponent::PlaylistLiveComponent(const std::string& inName) : SmartComponent(inName) {}

PlaylistLiveComponent::~PlaylistLiveComponent() = default;

std::unique_ptr<SmartComponent> PlaylistLiveComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                              SShared& ioShared)
{
    auto list = std::make_unique<PlaylistLiveComponent>(inName);
    SmartComponent::GetSmartComponentAttribute(&inNode, list.get(), ioShared);
    list->Read(inNode, ioShared);
    return list;
}

void PlaylistLiveComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Looked up by name: the viewport need not be a parent of the list.
    mContentViewport = dynamic_cast<ZoomableComponent*>(FindSharedComponent(ioShared, "Playlist Content Viewport"));
    if (mContentViewport == nullptr)
        throw CException("Cannot find zoomable parent of PlaylistLiveComponent(" + getName().toStdString() +
                             ") named Playlist Content Viewport",
                         "Vorlake::JuceVorlakeLib::PlaylistLiveComponent::InitAfterAllGUILoaded", __LINE__);
}

std::uint32_t PlaylistLiveComponent::GetOwnBackground() const
{
    return GetLookColour(kBackgroundColour, kNormalLook).getARGB();
}

void PlaylistLiveComponent::SetSong(const std::string& inName, int inSongIndex,
                                    const std::vector<PresetEntryInfo>& inEntries)
{
    mSongName = inName;
    mEntries = inEntries;
    removeAllChildren();
    mButtons.clear();
    const int h = static_cast<int>(ScaleOf(*this) * static_cast<float>(itemHeight));
    int y = 0;
    for (const PresetEntryInfo& entry : mEntries)
    {
        if (entry.name.empty() || entry.filePath.empty())
            continue;
        auto button = std::make_unique<PresetLiveComponent>(entry.name, inSongIndex, entry.index);
        button->SetText(entry.name);
        button->SetActiveText(entry.name);
        button->SetToggleState(false);
        StyleButton(*button, *this, *this, y, h);
        button->setVisible(true);
        addChildComponent(*button);
        mButtons.push_back(std::move(button));
        y += h;
    }
    UpdateSize();
}

void PlaylistLiveComponent::UpdateSize()
{
    FitToButtons(*this, mButtons.empty() ? 0 : mButtons.back()->getBottom());
}

void PlaylistLiveComponent::LayoutChildren()
{
    for (const auto& button : mButtons)
        button->LayoutChildren();
    SmartComponent::LayoutChildren();
    UpdateSize();
}

void PlaylistLiveComponent::RefreshItemBackgrounds()
{
    for (const auto& button : mButtons)
    {
        const juce::Colour colour(button->GetToggleState() ? activeBackgroundColour : GetOwnBackground());
        if (button->GetLookColour(kBackgroundColour, kNormalLook) != colour)
            button->SetLookColour(kBackgroundColour, kNormalLook, colour);
        button->repaint();
    }
}

PresetLiveComponent* PlaylistLiveComponent::FindButton(int inEntryIndex) const
{
    // Entries without a name or a file have no button, so the stored index is
    // no position in the list.
    for (const auto& button : mButtons)
        if (button->entryIndex == inEntryIndex)
            return button.get();
    return nullptr;
}

// -- Song list --------------------------------------------------------------------------------------

PlaylistLivePanel::PlaylistLivePanel(const std::string& inName, IPresetManager* inManager)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mPresetManager(inManager)
{
    mController = RequireBrowserController(inManager).GetPlaylistController();
    RegisterSignal<void(const std::string&)>("song-name-changed", &mSongNameChanged);
    RegisterSignal<void(const std::string&)>("preset-name-changed", &mPresetNameChanged);
    RegisterSignal<void(const std::string&)>("preset-comments-changed", &mPresetCommentsChanged);
    RegisterSignal<void(const std::string&)>("song-preset-name-changed", &mSongPresetNameChanged);
    RegisterSlot<void()>("previous-preset", [this] { PreviousPreset(); });
    RegisterSlot<void()>("next-preset", [this] { NextPreset(); });
    RegisterSlot<void()>("previous-song", [this] { PreviousSong(); });
    RegisterSlot<void()>("next-song", [this] { NextSong(); });
    // The editor's arrow keys (1: up, 0: down) that no control took: they
    // step through the playlist while the stage is what the user sees.
    RegisterSlot<void(int)>("arrow-key", [this](int inUp) { OnArrowKey(inUp != 0); });
    // Presets load after the call that asks for them: the loaded entry's
    // comment is known once the preset manager holds its file.
    RegisterSlot<void()>("current-preset-loaded", [this] { OnCurrentEntryChanged(-1); });
    setWantsKeyboardFocus(true);
}

PlaylistLivePanel::~PlaylistLivePanel()
{
    DisconnectIncomingConnections();
    if (mController != nullptr)
        mController->RemoveView(this);
    for (const auto& button : mSongButtons)
        button->RemoveListener(this);
    ListenToPresetButtons(false);
    if (mPresetList != nullptr)
        mPresetList->RemoveListener(this);
    if (mMenuButton != nullptr)
        mMenuButton->RemoveListener(this);
}

std::unique_ptr<SmartComponent> PlaylistLivePanel::Create(const XmlNode& inNode, const std::string& inName,
                                                          IPresetManager* inManager, SShared& ioShared)
{
    auto panel = std::make_unique<PlaylistLivePanel>(inName, inManager);
    SmartComponent::GetSmartComponentAttribute(&inNode, panel.get(), ioShared);
    panel->Read(inNode, ioShared);
    return panel;
}

void PlaylistLivePanel::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    setVisible(true);
    mSongsViewport = &ioShared.GetRequiredComponentAs<ZoomableComponent>("Playlist Live Viewport", kPanelTag, {});
    mPresetList = &ioShared.GetRequiredComponentAs<PlaylistLiveComponent>("Live Playlist Component", kPanelTag, {});
    mMenuButton = &ioShared.GetRequiredComponent("Stage Choose Playlist Menu Button", kPanelTag, {});
    mPresetList->AddListener(this);
    mMenuButton->AddListener(this);
    if (mController != nullptr)
    {
        mController->AddView(this);
    }
    // The layouts of the build ran before the preset list was known.
    Rebuild();
}

void PlaylistLivePanel::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    Rebuild();
}

void PlaylistLivePanel::ListenToPresetButtons(bool inListen)
{
    if (mPresetList == nullptr)
        return;
    for (const auto& button : mPresetList->GetButtons())
        if (inListen)
            button->AddListener(this);
        else
            button->RemoveListener(this);
}

void PlaylistLivePanel::Rebuild()
{
    // Sizing the panel lays it out again, which would rebuild once more.
    if (mRebuilding || mController == nullptr)
        return;
    const juce::ScopedValueSetter<bool> guard(mRebuilding, true);
    for (const auto& button : mSongButtons)
        button->RemoveListener(this);
    ListenToPresetButtons(false);
    removeAllChildren();
    mSongButtons.clear();
    const int h = static_cast<int>(ScaleOf(*this) * static_cast<float>(itemHeight));
    int y = 0;
    for (const PlaylistSong& song : mController->GetCurrentSongs())
    {
        auto button = std::make_unique<PlaylistLiveItem>(song.name);
        StyleButton(*button, *this, *this, y, h);
        button->SetToggleState(song.index == mShownSong);
        button->SetText(song.name);
        button->setVisible(true);
        button->repaint();
        button->AddListener(this);
        addChildComponent(*button);
        mSongButtons.push_back(std::move(button));
        y += h;
    }
    if (mPresetList != nullptr)
    {
        const auto& songs = mController->GetCurrentSongs();
        if (mShownSong < 0 || mShownSong >= static_cast<int>(songs.size()))
        {
            mPresetList->SetSong({}, -1, {});
            mSongNameChanged(std::string());
        }
        else
        {
            const PlaylistSong& song = songs[static_cast<std::size_t>(mShownSong)];
            mPresetList->SetSong(song.name, song.index, song.entries);
            mSongNameChanged(song.name);
            // The flag is cleared before the selection is applied, so that an
            // entry of a song still not shown sets it again: a rebuild of the
            // old song in between (a layout, a playlist change) would
            // otherwise drop it, and once the view reached that song the
            // selected entry was not highlighted.
            if (mSelectionPending)
            {
                mSelectionPending = false;
                OnEntrySelected(mController->GetSelectedIndex());
            }
        }
        ListenToPresetButtons(true);
    }
    OnCurrentEntryChanged(mController->GetCurrentIndex());
    FitToButtons(*this, y);
}

std::pair<int, int> PlaylistLivePanel::GetSongAndEntryOf(int inElement) const
{
    if (mController == nullptr)
        return {-1, -1};
    const auto& elements = mController->GetElements();
    if (inElement <= 0 || inElement >= static_cast<int>(elements.size()) ||
        elements[static_cast<std::size_t>(inElement)].isSongHeader)
        return {-1, -1};
    return {mController->GetSongOfElement(inElement).index, elements[static_cast<std::size_t>(inElement)].entry.index};
}

int PlaylistLivePanel::LightLoadedEntry()
{
    const int current = mController->GetCurrentIndex();
    const auto& elements = mController->GetElements();
    const int song = mController->GetSongOfElement(current).index;
    const bool isEntry = current >= 0 && current < static_cast<int>(elements.size()) &&
                         !elements[static_cast<std::size_t>(current)].isSongHeader;
    const int entry = isEntry ? elements[static_cast<std::size_t>(current)].entry.index : -1;
    if (mPresetList == nullptr)
        return -1;
    for (const auto& button : mPresetList->GetButtons())
        if (button->GetToggleState())
            button->SetToggleState(false);
    if (song != mShownSong || entry == -1)
        return -1;
    if (PresetLiveComponent* button = mPresetList->FindButton(entry))
        button->SetToggleState(true);
    return current;
}

void PlaylistLivePanel::OnCurrentEntryChanged(int /*inElement*/)
{
    if (mController == nullptr)
        return;
    const auto& elements = mController->GetElements();
    std::string name;
    if (mPresetList != nullptr)
    {
        const int current = LightLoadedEntry();
        if (current == -1)
            mPresetCommentsChanged(std::string());
        else
        {
            const PresetEntryInfo& loaded = elements[static_cast<std::size_t>(current)].entry;
            name = loaded.name;
            // While the entry's file is still on its way, the manager's current
            // preset is the previous one: its comment would be another's.
            const bool held =
                mPresetManager != nullptr && mPresetManager->GetCurrentFilePath().lexically_normal() ==
                                                 std::filesystem::u8path(loaded.filePath).lexically_normal();
            mPresetCommentsChanged(held ? mPresetManager->GetCurrentPreset().mId.mComment : std::string());
        }
    }
    mPresetNameChanged(name);
    const auto& songs = mController->GetCurrentSongs();
    const std::string shown = mShownSong >= 0 && mShownSong < static_cast<int>(songs.size())
                                  ? songs[static_cast<std::size_t>(mShownSong)].name
                                  : std::string();
    mSongPresetNameChanged(shown + " : " + name);
}

void PlaylistLivePanel::OnEntrySelected(int inElement)
{
    const auto [song, entry] = GetSongAndEntryOf(inElement);
    if (mPresetList == nullptr)
        return;
    mPresetList->RefreshItemBackgrounds();
    if (song == -1 || entry == -1)
        return;
    if (song != mShownSong)
    {
        mSelectionPending = true;
        return;
    }
    // A preset button's own colours are the preset list's, not the song
    // list's: painted with this panel's, a selection that reached the loaded
    // entry after the Stage page was built (the library's playlist view
    // selects it when the editor opens) lit it in the shown song's colour,
    // and the Stage showed the playing preset as not the loaded one.
    if (PresetLiveComponent* button = mPresetList->FindButton(entry))
    {
        // A list without a hover colour (transparent white) lets its own
        // background show through the selected button.
        const PlaylistLiveItemAttributes& look = *mPresetList;
        const std::uint32_t colour = button->GetToggleState() ? look.activeBackgroundColour : look.hoverColour;
        button->SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(colour));
        button->repaint();
    }
}

void PlaylistLivePanel::OnShowEntry(int inElement)
{
    if (mSongsViewport == nullptr)
        return;
    const auto [song, entry] = GetSongAndEntryOf(inElement);
    if (song < 0 || song >= static_cast<int>(mSongButtons.size()))
        return;
    // Closing the editor or a rebuild may delete the panel before this runs.
    juce::Component::SafePointer<PlaylistLivePanel> self(this);
    juce::MessageManager::callAsync([self, song = song, entry = entry] {
        if (self != nullptr)
            self->ShowSongAndEntry(song, entry);
    });
}

void PlaylistLivePanel::ShowSongAndEntry(int inSong, int inEntry)
{
    if (inSong < 0 || inSong >= static_cast<int>(mSongButtons.size()))
        return;
    if (inSong != mShownSong)
    {
        mShownSong = inSong;
        Rebuild();
    }
    if (mSongsViewport != nullptr && inSong < static_cast<int>(mSongButtons.size()))
        CentreInViewport(*mSongsViewport, *mSongButtons[static_cast<std::size_t>(inSong)]);
    if (inEntry >= 1 && mPresetList != nullptr && mPresetList->GetContentViewport() != nullptr)
        if (PresetLiveComponent* button = mPresetList->FindButton(inEntry))
            CentreInViewport(*mPresetList->GetContentViewport(), *button);
}

void PlaylistLivePanel::ShowSong(int inSong, bool inLoad)
{
    if (mController == nullptr)
        return;
    if (inLoad && mController->GetSongOfElement(mController->GetCurrentIndex()).index != inSong)
        mController->LoadSongEntry(inSong, 0, false);
    if (inSong != mShownSong)
    {
        mShownSong = inSong;
        Rebuild();
        return;
    }
    // A click on the shown song's button flips it as any toggle: it would
    // show the song the page shows as not shown (no song lit at all).
    for (std::size_t i = 0; i < mSongButtons.size(); ++i)
        mSongButtons[i]->SetToggleState(static_cast<int>(i) == mShownSong);
}

void PlaylistLivePanel::PreviousPreset()
{
    if (mController != nullptr)
        StepToPreviousEntry(*mController);
}

void PlaylistLivePanel::NextPreset()
{
    if (mController != nullptr)
        mController->LoadNextEntry();
}

void PlaylistLivePanel::PreviousSong()
{
    if (mShownSong > 0)
        ShowSong(mShownSong - 1, true);
}

void PlaylistLivePanel::NextSong()
{
    if (mController != nullptr && mShownSong + 1 < static_cast<int>(mController->GetCurrentSongs().size()))
        ShowSong(mShownSong + 1, true);
}

bool PlaylistLivePanel::IsUncovered() const
{
    if (mSongsViewport == nullptr || !mSongsViewport->isShowing())
        return false;
    // The library opens over the pages (its own keys step the playlist there).
    const PresetBrowser* library = RequireBrowserController(mPresetManager).GetBrowser();
    return library == nullptr || !library->isShowing();
}

void PlaylistLivePanel::OnArrowKey(bool inUp)
{
    // The root's signal carries no modifiers: the keys held now stand for
    // them, as for the panel's own keys.
    if (!IsUncovered() || AnyModifier(juce::ModifierKeys::getCurrentModifiers()))
        return;
    if (inUp)
        PreviousPreset();
    else
        NextPreset();
}

bool PlaylistLivePanel::keyPressed(const juce::KeyPress& inKey)
{
    if (AnyModifier(inKey.getModifiers()))
        return false;
    if (inKey.getKeyCode() == juce::KeyPress::downKey)
    {
        NextPreset();
        return true;
    }
    if (inKey.getKeyCode() == juce::KeyPress::upKey)
    {
        PreviousPreset();
        return true;
    }
    return false;
}

void PlaylistLivePanel::ShowPlaylistMenu()
{
    if (mController == nullptr)
        return;
    const std::vector<PlaylistInfo> playlists = mController->GetPlaylists();
    juce::PopupMenu menu;
    for (std::size_t i = 0; i < playlists.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(playlists[i].name.c_str()), true,
                     playlists[i].name == mController->GetCurrentPlaylist());
    juce::PopupMenu::Options options;
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    const int chosen = ShowPopupMenu(menu, options);
    if (chosen < 1 || chosen > static_cast<int>(playlists.size()))
        return;
    const std::string& name = playlists[static_cast<std::size_t>(chosen - 1)].name;
    if (name == mController->GetCurrentPlaylist())
        return;
    mController->SetCurrentPlaylist(name);
    mController->LoadNextEntry();
}

void PlaylistLivePanel::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mController == nullptr || inComponent == nullptr)
        return;
    if (inComponent == mMenuButton)
    {
        ShowPlaylistMenu();
        return;
    }
    if (auto* preset = dynamic_cast<PresetLiveComponent*>(inComponent))
    {
        mController->LoadSongEntry(preset->songIndex, preset->entryIndex, false);
        // The click flipped the button as any toggle: a load that failed (or a
        // click on the loaded entry) would leave a button lit that is not
        // loaded, or the loaded one dark. The buttons follow the entry loaded.
        LightLoadedEntry();
        return;
    }
    for (std::size_t i = 0; i < mSongButtons.size(); ++i)
        if (mSongButtons[i].get() == inComponent)
        {
            // The click's button is deleted by the rebuild: switch songs afterwards.
            juce::Component::SafePointer<PlaylistLivePanel> self(this);
            const int song = static_cast<int>(i);
            juce::MessageManager::callAsync([self, song] {
                if (self != nullptr)
                    self->ShowSong(song, true);
            });
            return;
        }
}

void PlaylistLivePanel::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // The preset list is only forgotten: its notice comes from its base's
    // destructor, once its buttons are destroyed (each told of its own
    // deletion), and a walk over them would read a destroyed vector (a
    // crash). Its link finds no list by then either and clears itself.
    if (inComponent == mPresetList)
        mPresetList = nullptr;
    else if (inComponent == mMenuButton)
        mMenuButton = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
