/*
 * Shows the current playlist as a column of rows, song headers and preset entries, and turns
 * mouse, keyboard, menu, dialog and drag input into calls on the playlist controller. Data comes
 * from the controller through Rebuild, which makes one row per element in element order, so a row
 * index is also the element index the controller is given. The selection is a set of indexes, an
 * anchor index and a kind (presets, songs or nothing), and copying, deleting and dragging read all
 * three. Insert positions name the row to insert after: -1 stands for before the first row and -2
 * for no position. Dialogs and postponed work hold safe pointers, because the panel or its rows
 * can be gone by the time they run.
 */
#include "UserPresets/PlaylistComponent.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistWidgetSupport.h"
#include "dialogs/XmlPopups.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kCategory = "playlists";
constexpr const char* kTag = "playlistcomponent";
constexpr const char* kSongTooltip = "Drag & Drop presets from the presets list";
constexpr int kDeleteType = 1;
// Song headers are drawn larger than preset rows by this factor: a panel font 20 high gives a
// header font 26 high.
constexpr float kSongFontFactor = 1.3f;

// Accepts Ctrl as well as Command, so the same shortcuts and selection clicks work whichever of
// the two keys the platform uses.
bool IsCtrl(const juce::ModifierKeys& inMods)
{
    return inMods.isCtrlDown() || inMods.isCommandDown();
}
} // namespace

// -- Rows -------------------------------------------------------------------------------------------

void PresetsDetailComponent::PaintContent(juce::Graphics& ioGraphics)
{
    // The base button paints first; the number, name and type columns are then drawn over it by
    // hand.
    Button::PaintContent(ioGraphics);
    const TextDrawable& text = GetCurrentDrawable().GetTextDrawable();
    // The x of the row's own text box, which the panel hands down ("text-x").
    const int m = static_cast<int>(GetLook(kNormalLook).GetTextDrawable().GetDrawBounds().getX());
    // The text's left margin is kept free on the right as well. With a width of 400 and a margin
    // of 10 the columns share 380.
    const int available = getWidth() - 2 * m;
    int justification = text.GetJustification();
    // Zero means no justification was set, and drawText needs one, so the columns are centred
    // then.
    if (justification == 0)
        justification = juce::Justification::centred;
    const juce::Justification flags(justification);
    const juce::Font font = GetTextFont();
    const float scale = GetRenderScale() > 0.f ? GetRenderScale() : 1.f;
    // Room for four digits plus a gap that scales with the display. If "9999" is 28 wide at scale
    // 1, this is 48.
    const int number = static_cast<int>(20.f * scale + font.getStringWidthFloat("9999"));
    const int h = getHeight();
    ioGraphics.setFont(font);
    ioGraphics.setColour(juce::Colour(greyColour));
    ioGraphics.drawText(juce::String(entry.index + 1), juce::Rectangle<int>(m, 0, number, h), flags, false);
    // Name and type each take a third of what the number leaves, and the last third stays empty.
    // From 380 available and 48 for the number, each column is 110 wide: with a margin of 10 the
    // name starts at 58 and the type at 168.
    const int column = (available - number) / 3;
    ioGraphics.setColour(text.GetTextColour());
    // Only the name is drawn without italics; the full font is set again below for the type
    // column.
    ioGraphics.setFont(font.withStyle(font.getStyleFlags() & ~juce::Font::italic));
    ioGraphics.drawText(juce::String::fromUTF8(entry.name.c_str()), juce::Rectangle<int>(m + number, 0, column, h),
                        flags, true);
    ioGraphics.setFont(font);
    ioGraphics.setColour(juce::Colour(greyColour));
    ioGraphics.drawText(juce::String::fromUTF8(entry.typeName.c_str()),
                        juce::Rectangle<int>(m + number + column, 0, column, h), flags, true);
}

// -- Panel ------------------------------------------------------------------------------------------

PlaylistComponent::PlaylistComponent(const std::string& inName, IPlaylistController* inController)
    : UserPresetsViewBase(inName), mController(inController)
{
    // The names given here are what the signals and slots are connected by, so a renamed string
    // breaks its connection without a compile error.
    RegisterSignal<void()>("ItemDropped", &mItemDropped);
    RegisterSignal<void(const std::string&)>("RenamePresetDone", &mRenamePresetDone);
    RegisterSignal<void()>("ExportPlaylist", &mExportPlaylist);
    RegisterSignal<void()>("RenamePlaylist", &mRenamePlaylist);
    RegisterSignal<void()>("DeletePlaylist", &mDeletePlaylist);
    // Despite the slot's name this works on the loaded entry, not on the rows selected at the
    // time: DeleteLoadedEntry replaces the selection before it asks.
    RegisterSlot<void()>("DeleteSelectedPresets", [this] { DeleteLoadedEntry(); });
    RegisterSlot<void()>("CreateNewSong", [this] { OpenNewSongDialog(); });
    RegisterSlot<void()>("PlaylistMenuClicked", [this] { ShowPlaylistMenu(); });
    setWantsKeyboardFocus(true);
    if (mController != nullptr)
        mController->AddView(this);
}

// Incoming connections go first, since the slots capture this and must not run on a half-destroyed
// panel. Then the controller drops its pointer to the view. The controller has to outlive the
// panel, as it is called here.
PlaylistComponent::~PlaylistComponent()
{
    DisconnectIncomingConnections();
    if (mController != nullptr)
        mController->RemoveView(this);
}

// The browser controller is required and supplies the playlist controller. It is also kept itself,
// because deleting songs needs its database clean-up, and that step is skipped in a panel built
// without it.
std::unique_ptr<SmartComponent> PlaylistComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                          IPresetManager* inManager, SShared& ioShared)
{
    PresetBrowserController& browser = RequireBrowserController(inManager);
    auto panel = std::make_unique<PlaylistComponent>(inName, browser.GetPlaylistController());
    panel->mBrowserController = &browser;
    ReadViewAttributes(*panel, inNode, ioShared);
    return panel;
}

// Looks up the companion components by this panel's name plus a fixed suffix, which is why it
// waits until the whole GUI is loaded. The labels are stored before Rebuild, as Rebuild writes the
// playlist's name and info into them; a missing label is skipped there.
void PlaylistComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    setVisible(true);
    const std::string name = getName().toStdString();
    mZoomable = &ioShared.GetRequiredComponentAs<ZoomableComponent>(name + " Zoomable", kTag, {});
    mPlaylistNameLabel = FindSharedComponent(ioShared, name + " Current Playlist Name");
    mPlaylistInfoLabel = FindSharedComponent(ioShared, name + " Current Playlist Info");
    if (mController != nullptr)
        Rebuild();
}

bool PlaylistComponent::IsSongRow(int inIndex) const
{
    return dynamic_cast<const SongDetailComponent*>(GetItem(inIndex)) != nullptr;
}

// The selection without indexes that no longer name a row. mFocusSet can hold numbers from a
// longer list: {2, 7} in a list of five rows gives {2}. Code that passes rows on or dereferences
// them takes them from here, in ascending order.
std::set<int> PlaylistComponent::LiveSelection() const
{
    std::set<int> rows;
    for (const int row : mFocusSet)
        if (row >= 0 && row < GetItemCount())
            rows.insert(row);
    return rows;
}

// Returns -2 for an empty selection, not -1, because -1 is a real insert position (before the
// first row). PasteAtAsync refuses anything below -1, so nothing is pasted then.
int PlaylistComponent::HighestSelectedRow() const
{
    const std::set<int> rows = LiveSelection();
    return rows.empty() ? -2 : *rows.rbegin();
}

// Replaces the rows with the controller's current elements. The old rows are destroyed, so a plain
// row pointer must not be kept across a call. Without a controller the panel is left empty but
// still laid out. Toggle and selection states are applied only after the rows exist, and the
// layout comes last because it needs the final row count.
void PlaylistComponent::Rebuild()
{
    ClearItems();
    if (mController == nullptr)
    {
        LayoutChildren();
        return;
    }
    if (mPlaylistNameLabel != nullptr)
    {
        mPlaylistNameLabel->SetText(mController->GetCurrentPlaylist());
        mPlaylistNameLabel->repaint();
    }
    if (mPlaylistInfoLabel != nullptr)
    {
        mPlaylistInfoLabel->SetText(mController->GetCurrentPlaylistInfo());
        mPlaylistInfoLabel->repaint();
    }
    for (const PlaylistElement& element : mController->GetElements())
    {
        if (element.isSongHeader)
        {
            auto row = std::make_unique<SongDetailComponent>(NextItemName(), element.song);
            row->SetText(element.song.name);
            AddItem(std::move(row));
        }
        else
            AddItem(std::make_unique<PresetsDetailComponent>(NextItemName(), element.entry, mTextColourGrey));
    }
    OnCurrentEntryChanged(mController->GetCurrentIndex());
    UpdateItemStates();
    LayoutChildren();
}

// Stacks the visible rows from the top without gaps and fits the panel's height to them. A hidden
// row takes no height, so a row's y cannot be computed from its index alone. With a display scale
// of 1.5 and an item height of 20 each row is 30 high.
void PlaylistComponent::LayoutChildren()
{
    UserPresetsViewBase::LayoutChildren();
    const int h = static_cast<int>(GetDisplayScale() * static_cast<float>(mItemHeight));
    // The panel's text box ("text-x") is the text's own box inside the panel;
    // each row takes its x in a box of its own, which the row's resizes keep.
    const float textX = GetLook(kNormalLook).GetTextDrawable().GetDrawBounds().getX();
    const juce::Font font = GetTextFont();
    int y = 0;
    for (const auto& row : mItems)
    {
        if (!row->isVisible())
            continue;
        TextDrawable& text = row->GetLook(kNormalLook).GetTextDrawable();
        if (dynamic_cast<SongDetailComponent*>(row.get()) != nullptr)
            row->GetLook(kNormalLook).SetFont(font.withHeight(font.getHeight() * kSongFontFactor), true);
        else
            row->GetLook(kNormalLook).SetFont(font, true);
        row->setBounds(0, y, getWidth(), h);
        PlaceRowTextAt(text, textX);
        row->repaint();
        y += h;
    }
    const int minimum = mMinimumHeightComponent != nullptr ? mMinimumHeightComponent->getHeight() : kMinimumHeight;
    // A short list still fills the minimum height. The free area below the rows stays part of the
    // panel and counts as a drop position after the last row.
    const int height = std::max(y, minimum);
    if (height != getHeight())
        setSize(getWidth(), height);
    repaint();
}

// A row is highlighted when it is selected, or while dragged presets hover over its song:
// itemDragMove puts that song's header index in mEditorIndex.
bool PlaylistComponent::IsItemActive(int inIndex)
{
    return inIndex == mEditorIndex || mFocusSet.count(inIndex) != 0;
}

// Only asks the controller to load the entry. The row is not marked here; that is left to
// OnCurrentEntryChanged.
void PlaylistComponent::SelectItem(int inIndex)
{
    if (mController != nullptr)
        mController->LoadEntry(inIndex, false);
}

// -- Notifications ----------------------------------------------------------------------------------

void PlaylistComponent::OnCurrentEntryChanged(int inElement)
{
    for (int i = 0; i < GetItemCount(); ++i)
        GetItem(i)->SetToggleState(i == inElement);
    repaint();
}

void PlaylistComponent::OnShowEntry(int inElement)
{
    // During a drop mEditorFlagB is set and the list does not scroll, so the rows stay where the
    // user let go. An index without a row is ignored.
    if (mEditorFlagB || GetItem(inElement) == nullptr)
        return;
    ScrollRowIntoView(inElement);
}

void PlaylistComponent::ScrollRowIntoView(int inRow)
{
    Button* row = GetItem(inRow);
    if (mZoomable == nullptr || row == nullptr)
        return;
    CentreInViewport(*mZoomable, *row);
}

// Replaces the whole selection with one row. For an index without a row, such as -1, the set is
// empty and the kind is nothing, but the anchor keeps that index, so code using the anchor has to
// check that it names a row.
void PlaylistComponent::OnEntrySelected(int inElement)
{
    mFocusSet.clear();
    mFocusedIndex = inElement;
    if (GetItem(inElement) != nullptr)
    {
        mFocusSet.insert(inElement);
        mSelectionKind = IsSongRow(inElement) ? kSongs : kPresets;
    }
    else
        mSelectionKind = kNothing;
    UpdateItemStates();
}

// -- Mouse ------------------------------------------------------------------------------------------

void PlaylistComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* row = dynamic_cast<Button*>(inComponent);
    const int i = IndexOf(inComponent);
    // Clicks are ignored while a drag is over the panel, which itemDragMove marks with
    // mEditorFlagA.
    if (mEditorFlagA || row == nullptr || i < 0)
        return;
    const RowEventScope scope(*this, inComponent);
    const int kind = IsSongRow(i) ? kSongs : kPresets;
    const bool shift = inEvent.mods.isShiftDown();
    const bool ctrl = IsCtrl(inEvent.mods);
    const bool popup = inEvent.mods.isPopupMenu();
    bool plain = false;
    if (shift && mFocusedIndex >= 0)
    {
        // Shift alone starts a new range; with Ctrl held too the range is added to the selection.
        if (!ctrl)
            mFocusSet.clear();
        // The range takes only rows of the kind selected before, so presets and songs do not mix.
        // With songs in rows 0 and 4, presets elsewhere and the anchor at 2, a shift-click on 5
        // selects 2, 3 and 5. The anchor then moves to 5, where the next range starts.
        const int previousKind = mSelectionKind;
        for (int j = std::min(mFocusedIndex, i); j <= std::max(mFocusedIndex, i); ++j)
            if (GetItem(j) != nullptr && (IsSongRow(j) ? kSongs : kPresets) == previousKind)
                mFocusSet.insert(j);
        mSelectionKind = kind;
        mFocusedIndex = i;
    }
    else if (ctrl)
    {
        // Ctrl toggles the row, except that a Ctrl click which opens the menu never deselects it,
        // as the menu acts on that row. Adding a row of the other kind first drops the old
        // selection.
        if (mFocusSet.count(i) == 0 || popup)
        {
            if (mSelectionKind != kind)
                mFocusSet.clear();
            mFocusSet.insert(i);
            mFocusedIndex = i;
            mSelectionKind = kind;
        }
        else
        {
            mFocusSet.erase(i);
            // Taking a row out leaves no anchor, so a following shift-click is treated as a plain
            // or Ctrl click.
            mFocusedIndex = -1;
        }
    }
    else
    {
        plain = true;
        // A plain click reduces a larger selection to the clicked row. A menu click keeps the
        // selection and fills it only when empty, but still moves the anchor. With {1, 2}
        // selected, a right-click on 5 leaves {1, 2} with the anchor at 5, and Copy and Delete
        // then work on row 5 alone, because the anchor lies outside the selection.
        if (!popup)
        {
            if (!(mFocusSet.size() < 2 && mFocusSet.count(i) != 0))
                mFocusSet = {i};
        }
        else if (mFocusSet.empty())
            mFocusSet.insert(i);
        mFocusedIndex = i;
        mSelectionKind = kind;
    }
    if (mFocusSet.empty())
        mSelectionKind = kNothing;
    UpdateItemStates();
    // The states are updated above, before the menu opens, so the menu shows over the new
    // selection. Only a plain click on a preset loads it; releasing the button after a drag does
    // not, and song headers are never loaded from here.
    if (popup)
        ShowItemMenu(row);
    else if (plain && kind == kPresets && !inEvent.mouseWasDraggedSinceMouseDown())
        SelectItem(i);
}

void PlaylistComponent::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* row = dynamic_cast<Button*>(inComponent);
    if (row == nullptr || IndexOf(row) < 0)
        return;
    // A rebuild may delete the panel or the row before the dialog opens.
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::Component::SafePointer<Button> target(row);
    juce::MessageManager::callAsync([self, target] {
        if (self != nullptr && target != nullptr && self->IndexOf(target.getComponent()) >= 0)
            self->OpenRenameDialog(target.getComponent());
    });
}

void PlaylistComponent::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (dynamic_cast<SongDetailComponent*>(inComponent) != nullptr && IndexOf(inComponent) >= 0)
        Emit(kNewTooltipMessage, std::string(kSongTooltip));
}

void PlaylistComponent::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (dynamic_cast<SongDetailComponent*>(inComponent) != nullptr && IndexOf(inComponent) >= 0)
        Emit(kNewTooltipMessage, std::string());
}

// -- Keyboard ---------------------------------------------------------------------------------------

bool PlaylistComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (mController == nullptr)
        return false;
    const int current = mController->GetCurrentIndex();
    const int code = inKey.getKeyCode();
    // The arrow keys move the loaded entry, not the selection, and need only a loaded entry. They
    // are handled before the selection test below, which ends the remaining shortcuts when no row
    // is selected; pasting by key is among them, as it goes after the highest selected row.
    if (current != -1 && code == juce::KeyPress::downKey)
    {
        mController->LoadNextEntry();
        return true;
    }
    if (current != -1 && code == juce::KeyPress::upKey)
    {
        StepToPreviousEntry(*mController);
        return true;
    }
    const juce::ModifierKeys mods = inKey.getModifiers();
    if (LiveSelection().empty())
        return false;
    if (code == juce::KeyPress::deleteKey && !mods.isShiftDown() && !IsCtrl(mods) && !mods.isAltDown())
    {
        ConfirmDelete();
        return true;
    }
    if (!IsCtrl(mods))
        return false;
    const juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(inKey.getTextCharacter());
    // Falls back to the key code when the key press carries no text character. Both are lowered,
    // so a key code of 'C' also matches the 'c' case.
    const int letter =
        c != 0 ? static_cast<int>(c)
               : static_cast<int>(juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(code)));
    switch (letter)
    {
        case 'c':
            CopySelection();
            return true;
        case 'v':
            PasteAtAsync(HighestSelectedRow());
            return true;
        case 'd':
            DuplicateAsync();
            return true;
        default:
            return false;
    }
}

// -- Copy, paste, duplicate -------------------------------------------------------------------------

void PlaylistComponent::CopySelection()
{
    if (mController == nullptr)
        return;
    const std::set<int> rows = LiveSelection();
    // Without the anchor in the selection only the anchor's row is copied;
    // with no anchor row at all that is nothing, and the clipboard empties
    // rather than keeping an older copy a later paste would bring back.
    mController->CopyElements(rows.count(mFocusedIndex) != 0 ? rows : std::set<int>{mFocusedIndex});
}

void PlaylistComponent::PasteAtAsync(int inIndex)
{
    // -1 is allowed and means before the first row; -2 comes from HighestSelectedRow or
    // GetDropIndex when there is no position.
    if (inIndex < -1)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync([self, inIndex] {
        if (self == nullptr || self->mController == nullptr)
            return;
        // No playlist named: the controller pastes into the current one, by
        // the elements it holds, which are this panel's rows.
        IPlaylistController& controller = *self->mController;
        if (controller.PasteCopiedElements({}, inIndex))
            controller.RefreshCurrentPlaylist();
    });
}

void PlaylistComponent::DuplicateAsync()
{
    juce::Component::SafePointer<PlaylistComponent> self(this);
    juce::MessageManager::callAsync([self] {
        if (self == nullptr || self->mController == nullptr)
            return;
        // The selection as it is now: a rebuild in between empties it.
        const int highest = self->HighestSelectedRow();
        if (highest < 0)
            return;
        // The duplicate goes through the controller's copied elements, so it replaces what was
        // copied before. The highest row is taken first and the copies land after it: duplicating
        // rows 2 and 4 inserts them after row 4.
        self->CopySelection();
        IPlaylistController& controller = *self->mController;
        if (controller.PasteCopiedElements({}, highest))
            controller.RefreshCurrentPlaylist();
    });
}

// -- Menus ------------------------------------------------------------------------------------------

void PlaylistComponent::ShowItemMenu(Button* inRow)
{
    if (mController == nullptr || inRow == nullptr || IndexOf(inRow) < 0)
        return;
    const bool copied = !mController->GetCopiedElements().empty();
    // The row's lowest pixel lies in its lower half, so GetDropIndex answers with the row itself
    // and the paste goes below it. For a row at y 40 and 20 high the point is y 59, past the
    // middle at 50. With nothing copied -2 keeps Paste disabled.
    const int paste = copied ? GetDropIndex({inRow->getX(), inRow->getY() + inRow->getHeight() - 1}) : -2;
    const bool selection = !LiveSelection().empty();
    juce::PopupMenu menu;
    menu.addItem(2, "Rename", mFocusedIndex >= 0);
    if (mSelectionKind == kPresets)
        menu.addItem(1, "Copy", selection);
    menu.addItem(3, "Paste", copied && paste >= -1);
    menu.addItem(4, "Delete", selection);
    if (mSelectionKind == kPresets)
        menu.addItem(5, "Duplicate", selection);
    // The row can be deleted by a rebuild while the menu is open, so Rename uses it only if this
    // pointer is still set.
    juce::Component::SafePointer<Button> row(inRow);
    switch (ShowPopupMenu(menu, juce::PopupMenu::Options()))
    {
        case 1:
            CopySelection();
            break;
        case 2:
            if (row != nullptr)
                OpenRenameDialog(row.getComponent());
            break;
        case 3:
            PasteAtAsync(paste);
            break;
        case 4:
            ConfirmDelete();
            break;
        case 5:
            DuplicateAsync();
            break;
        default:
            UpdateItemStates();
            break;
    }
}

void PlaylistComponent::ShowPlaylistMenu()
{
    if (mController == nullptr)
        return;
    const std::string word = mController->GetPlaylistWord(false);
    juce::PopupMenu menu;
    menu.addItem(1, "Rename " + word);
    menu.addItem(2, "Save " + word + " As");
    menu.addItem(3, "Export " + word);
    menu.addItem(4, "Delete " + word);
    // The controller may add items of its own. Numbers 1 to 4 are taken by the items above and
    // must not be reused, since the switch would run the wrong action; any other result does
    // nothing here.
    mController->ExtendPlaylistMenu(menu, static_cast<PopupsHelper*>(this), mController->GetCurrentPlaylist());
    switch (ShowPopupMenu(menu, juce::PopupMenu::Options()))
    {
        case 1:
            mRenamePlaylist();
            break;
        case 2:
            OpenSaveAsDialog();
            break;
        case 3:
            mExportPlaylist();
            break;
        case 4:
            mDeletePlaylist();
            break;
        default:
            break;
    }
}

// -- Dialogs ----------------------------------------------------------------------------------------

void PlaylistComponent::ShowError(const std::string& inText)
{
    ShowTextInPopup("Error", inText);
}

TextInputPopup* PlaylistComponent::PrepareDialog(const std::string& inTitle, const std::string& inText)
{
    return PrepareNameDialog(*this, inTitle, inText, true);
}

void PlaylistComponent::OpenSaveAsDialog()
{
    if (mController == nullptr)
        return;
    // The playlist name is captured by value, so the copy is made from the playlist the dialog was
    // opened for even if another becomes current meanwhile.
    const std::string source = mController->GetCurrentPlaylist();
    TextInputPopup* popup = PrepareDialog("Save " + mController->GetPlaylistWord(false) + " As", source);
    if (popup == nullptr)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    popup->mOnValidate = [self, source](const std::string& inText) {
        std::string error;
        if (self != nullptr && self->mController != nullptr &&
            !self->mController->DuplicatePlaylist(source, inText, error))
            self->ShowError(error);
        return true;
    };
    popup->OpenComponent();
}

void PlaylistComponent::OpenNewSongDialog()
{
    // A song needs a playlist to go into, so no dialog opens without a current one.
    if (mController == nullptr || mController->GetCurrentPlaylist().empty())
        return;
    TextInputPopup* popup = PrepareDialog("New " + mController->GetSongWord(false), mController->MakeNewSongName());
    if (popup == nullptr)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    const std::string playlist = mController->GetCurrentPlaylist();
    popup->mOnValidate = [self, playlist](const std::string& inText) {
        std::string error;
        if (self != nullptr && self->mController != nullptr &&
            !self->mController->AddSong(playlist, inText, error, true))
            self->ShowError(error);
        return true;
    };
    popup->OpenComponent();
}

// Handles both row kinds. Names and uuid are copied out of the row before the dialog opens, as the
// row may be gone when the user confirms. A song is identified by its name within the playlist, a
// preset by name and uuid together.
void PlaylistComponent::OpenRenameDialog(Button* inRow)
{
    if (mController == nullptr || inRow == nullptr)
        return;
    juce::Component::SafePointer<PlaylistComponent> self(this);
    const std::string playlist = mController->GetCurrentPlaylist();
    if (auto* song = dynamic_cast<SongDetailComponent*>(inRow))
    {
        const std::string name = song->song.name;
        TextInputPopup* popup = PrepareDialog("Rename " + mController->GetSongWord(false), name);
        if (popup == nullptr)
            return;
        popup->mOnValidate = [self, playlist, name](const std::string& inText) {
            std::string error;
            if (self != nullptr && self->mController != nullptr &&
                !self->mController->RenameSong(playlist, name, inText, error))
                self->ShowError(error);
            return true;
        };
        popup->OpenComponent();
    }
    else if (auto* preset = dynamic_cast<PresetsDetailComponent*>(inRow))
    {
        const std::string name = preset->entry.name;
        const std::string uuid = preset->entry.uuid;
        TextInputPopup* popup = PrepareDialog("Rename " + mController->GetPresetWord(false), name);
        if (popup == nullptr)
            return;
        popup->mOnValidate = [self, playlist, name, uuid](const std::string& inText) {
            if (self == nullptr || self->mController == nullptr)
                return true;
            std::string error;
            if (!self->mController->RenameEntry(playlist, name, uuid, inText, error))
                self->ShowError(error);
            else if (self->mController->GetCurrentUuid() == uuid)
                self->mRenamePresetDone(inText);
            return true;
        };
        popup->OpenComponent();
    }
}

// -- Deleting ---------------------------------------------------------------------------------------

void PlaylistComponent::ConfirmDelete()
{
    const std::set<int> rows = LiveSelection();
    MessagePopup* popup = GetMessagePopup();
    if (rows.empty() || popup == nullptr || mController == nullptr)
        return;
    // Counts the rows DeleteRows will take: the whole selection when the anchor is in it,
    // otherwise one, the anchor's row. Rows {1, 2, 3} with the anchor at 2 ask about 3 in the
    // plural; with the anchor at 5 the question is about 1.
    const int count = rows.count(mFocusedIndex) != 0 ? static_cast<int>(rows.size()) : 1;
    const std::string word =
        mSelectionKind == kPresets ? mController->GetPresetWord(count > 1) : mController->GetSongWord(count > 1);
    popup->SetType(kDeleteType);
    popup->SetMessageText("Are you sure you want to delete " + std::to_string(count) + " " + word + " ?\n");
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    juce::Component::SafePointer<PlaylistComponent> self(this);
    popup->SetButton(
        0, "Ok",
        [self, count] {
            if (self != nullptr)
                self->DeleteRows(count);
            return true;
        },
        true);
    // Over its blocking panel: the selection the count was taken from cannot
    // change behind the question.
    OpenMessagePopup(*popup);
}

void PlaylistComponent::DeleteRows(int inCount)
{
    if (mController == nullptr)
        return;
    // Rows from before a rebuild that are no rows now are left out.
    std::set<int> rows;
    // The count from the question picks the same branch again: one means the anchor's row, more
    // means the selection.
    if (inCount <= 1)
    {
        if (GetItem(mFocusedIndex) != nullptr)
            rows.insert(mFocusedIndex);
    }
    else
        rows = LiveSelection();
    if (rows.empty())
        return;
    if (mSelectionKind == kPresets)
        mController->DeleteEntries(rows);
    else
    {
        // Songs are deleted by name, so the names are collected from the row indexes before
        // anything is removed.
        std::vector<std::string> names;
        for (const PlaylistSong& song : mController->GetSongsAt(rows))
            names.push_back(song.name);
        mController->DeleteSongs(mController->GetCurrentPlaylist(), names);
        if (mBrowserController != nullptr)
            mBrowserController->CleanDatabase(true);
    }
    mController->RefreshCurrentPlaylist();
}

// Selects the row of the loaded entry and runs the usual delete question. If no row has its uuid,
// the selection stays empty and ConfirmDelete returns without asking. The search skips row 0 and
// stops at the first match, so an entry listed twice is taken at its first row.
void PlaylistComponent::DeleteLoadedEntry()
{
    if (mController == nullptr || mController->GetCurrentUuid().empty())
        return;
    // The anchor moves only to the loaded entry's row: without one in this
    // playlist it stays where the last click put it.
    mFocusSet.clear();
    mSelectionKind = kPresets;
    for (int i = 1; i < GetItemCount(); ++i)
        if (auto* row = dynamic_cast<PresetsDetailComponent*>(GetItem(i));
            row != nullptr && row->entry.uuid == mController->GetCurrentUuid())
        {
            mFocusSet = {i};
            mFocusedIndex = i;
            break;
        }
    UpdateItemStates();
    ConfirmDelete();
}

// -- Drop positions ---------------------------------------------------------------------------------

int PlaylistComponent::GetRowIndexAt(juce::Point<int> inPosition, bool inForInsertion) const
{
    // The result is the row to insert after. With rows 20 high at 0, 20 and 40, y 45 is in the
    // upper half of row 2 and gives 1, and y 55 gives 2. Without rows there is no position.
    if (mItems.empty())
        return -2;
    const int x = inPosition.x;
    const int y = inPosition.y;
    int previousBottom = 0;
    bool first = true;
    const Button* last = nullptr;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const Button& row = *mItems[i];
        if (!row.isVisible())
            continue;
        // From the second visible row on, a row's area starts at the bottom of the one above, so a
        // gap between rows counts to the lower row and no point between them is lost.
        const int top = first ? row.getY() : previousBottom;
        const int height = std::max(0, row.getBottom() - top);
        first = false;
        if (x >= row.getX() && x < row.getX() + row.getWidth() && y >= top && y < top + height)
        {
            int result = static_cast<int>(i);
            if (y < row.getY() + row.getHeight() / 2 && i > 0)
                --result;
            // Only songs can go before row 0. At y 5 with rows 20 high, songs get -1 while presets
            // get 0, which keeps presets behind the first row. The test uses the row height alone,
            // so it concerns the top of the panel.
            if (inForInsertion && mSelectionKind == kSongs && y < row.getHeight() / 2)
                --result;
            return result;
        }
        previousBottom = row.getBottom();
        last = &row;
    }
    // Below the last visible row the position is after the last element; a point beside the rows
    // has none.
    if (y >= getHeight() || (last != nullptr && y >= last->getBottom()))
        return GetItemCount() - 1;
    return -2;
}

int PlaylistComponent::GetDropIndex(juce::Point<int> inPosition) const
{
    return GetDropIndex(inPosition, true);
}

int PlaylistComponent::GetDropIndex(juce::Point<int> inPosition, bool inOwnDrag) const
{
    const int r = GetRowIndexAt(inPosition, true);
    if (r < -1)
        return -2;
    // Presets from another source never snap, whatever the selection holds:
    // their insertion line is drawn after GetRowIndexAt's row, and a drop
    // snapped to a song boundary would land somewhere else than it shows.
    if (!inOwnDrag || mSelectionKind != kSongs || !mEditorFlagA || r + 1 == GetItemCount() || mController == nullptr)
        return r;
    // Songs land on song boundaries: before or after the song under the pointer.
    const auto headerOf = [this](int inSong) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (auto* song = dynamic_cast<const SongDetailComponent*>(GetItem(i));
                song != nullptr && song->song.index == inSong)
                return i;
        return -1;
    };
    // Takes the header of the song that holds row r. For -1, or when no header is found, the first
    // song header in the list is used.
    int b = r >= 0 ? headerOf(mController->GetSongOfElement(r).index) : -1;
    if (b < 0)
        for (int i = 0; i < GetItemCount() && b < 0; ++i)
            if (IsSongRow(i))
                b = i;
    if (b < 0)
        return r;
    int next = b;
    for (int i = b + 1; i < GetItemCount(); ++i)
        if (IsSongRow(i))
        {
            next = i;
            break;
        }
    const int y = inPosition.y;
    // Compares the distances to this header and the next. With headers in rows 0 and 4 and rows 20
    // high, the tops are 0 and 80: y 30 is nearer the first and gives -1, before the song; y 50 is
    // nearer the second and gives 3, after the song's last row.
    return (y - GetItem(b)->getY()) < (GetItem(next)->getY() - y) ? b - 1 : next - 1;
}

// -- Dragging out -----------------------------------------------------------------------------------

juce::Image PlaylistComponent::MakeDragImage(const Button& inRow, int& outRowOffset) const
{
    const int clicked = IndexOf(&inRow);
    int total = 0;
    outRowOffset = 0;
    // The offset is the height of the selected rows above the grabbed one, which is where that row
    // sits inside the image. With rows 0, 1 and 2 selected, each 20 high, grabbing row 2 gives 40.
    for (const int i : LiveSelection())
    {
        if (i < clicked)
            outRowOffset += GetItem(i)->getHeight();
        total += GetItem(i)->getHeight();
    }
    // At least 1, as an image needs some height, and capped for long selections. The row offset is
    // limited along with it, so the pointer stays over the image when the grabbed row falls beyond
    // the cut.
    const int height = std::clamp(total, 1, kMaxDragImageHeight);
    outRowOffset = std::min(outRowOffset, std::max(0, height - inRow.getHeight()));
    juce::Image image(juce::Image::ARGB, std::max(1, inRow.getWidth()), height, true);
    {
        // The graphics context ends with this block, before the image's alpha is changed below, so
        // that all drawing has reached the image.
        juce::Graphics graphics(image);
        int y = 0;
        for (const int i : LiveSelection())
        {
            if (y >= height)
                break;
            Button* row = GetItem(i);
            graphics.saveState();
            graphics.setOrigin({0, y});
            row->paintEntireComponent(graphics, false);
            graphics.restoreState();
            y += row->getHeight();
        }
    }
    image.multiplyAllAlphas(0.7f);
    return image;
}

// Dragging a row outside the selection selects it first, as a click would, and adds to the
// selection when Ctrl is held. Starting a drag also replaces the copied elements, since the drop
// and the preset count read them from the controller.
void PlaylistComponent::PrepareDrag(int inRow, const juce::ModifierKeys& inMods)
{
    if (GetItem(inRow) == nullptr || mController == nullptr)
        return;
    if (mFocusSet.count(inRow) == 0)
    {
        if (!IsCtrl(inMods))
            mFocusSet.clear();
        mFocusSet.insert(inRow);
        mFocusedIndex = inRow;
        mSelectionKind = IsSongRow(inRow) ? kSongs : kPresets;
        UpdateItemStates();
    }
    mPrepared.clear();
    mPreparedValid = false;
    mController->CopyElements(LiveSelection());
    // MoveOrPasteAt compares this with the playlist current at the drop: the same one means a
    // move, another one a paste.
    mDragSourcePlaylist = mController->GetCurrentPlaylist();
}

void PlaylistComponent::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* row = dynamic_cast<Button*>(inComponent);
    const int i = IndexOf(inComponent);
    // Movement below the threshold still counts as a click, so a slightly unsteady press starts no
    // drag.
    if (std::lround(inEvent.getDistanceFromDragStart()) < kDragThreshold || row == nullptr || i < 0 ||
        mController == nullptr)
        return;
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    PrepareDrag(i, inEvent.mods);
    int offset = 0;
    const juce::Image image = MakeDragImage(*row, offset);
    const juce::Point<int> mouse = inEvent.getEventRelativeTo(row).getPosition();
    // Negative, so that the image appears with the grabbed spot under the pointer. With 40 of
    // other rows above and the pointer at (30, 10) in the row, the offset is (-30, -50).
    const juce::Point<int> imageOffset(-mouse.x, -(offset + mouse.y));
    ++mStartedDrags;
    // The panel is the drag source, not the row, so the drop code can recognise its own drag by
    // comparing with this. The description lets other panels of this kind refuse it.
    container->startDragging(juce::var(juce::String(kPlaylistPresetsDrag)), this, juce::ScaledImage(image), false,
                             &imageOffset);
}

std::string PlaylistComponent::GetDraggedPresetPath()
{
    if (GetDraggedPresetCount() == 0)
        return {};
    for (const int i : LiveSelection())
        if (auto* row = dynamic_cast<PresetsDetailComponent*>(GetItem(i)))
            return row->entry.filePath;
    return {};
}

IPresetDragSource::DraggedPresets PlaylistComponent::GetDraggedPresets()
{
    DraggedPresets presets;
    if (mSelectionKind != kPresets)
        return presets;
    for (const int i : LiveSelection())
    {
        // Row 0 and song headers are passed over.
        auto* row = i > 0 ? dynamic_cast<PresetsDetailComponent*>(GetItem(i)) : nullptr;
        if (row == nullptr)
            continue;
        PresetData preset;
        // A file that cannot be read is logged and left out, so the list can be shorter than
        // GetDraggedPresetCount reports.
        if (!PresetData::ReadPresetFile(std::filesystem::u8path(row->entry.filePath), preset, 0))
        {
            CLog::Write(kCategory, kLogError, "Preset ", row->entry.filePath, " could not be read");
            continue;
        }
        presets.emplace_back(std::move(preset), row->entry.filePath);
    }
    return presets;
}

int PlaylistComponent::GetDraggedPresetCount()
{
    if (mSelectionKind != kPresets || mController == nullptr)
        return 0;
    return static_cast<int>(mController->GetCopiedElements().size());
}

// -- Dropping in ------------------------------------------------------------------------------------

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
        return true;
    // Accepts presets dragged from other sources, but not from another playlist panel, whose drags
    // carry the excluded description. This panel's own drag is accepted above.
    return dynamic_cast<IPresetDragSource*>(source) != nullptr &&
           inDetails.description.toString() != kPlaylistPresetsDrag;
}

void PlaylistComponent::itemDragMove(const SourceDetails& inDetails)
{
    mEditorFlagA = true;
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
    {
        // For an own drag the line shows where the rows will land: below row d, or at the very top
        // for -1.
        const int d = GetDropIndex(inDetails.localPosition);
        if (d < -1)
            HideDraggingLine();
        else if (d == -1)
            ShowDraggingLine(0);
        else if (d < GetItemCount())
            ShowDraggingLine(GetItem(d)->getBottom());
    }
    else if (dynamic_cast<IPresetDragSource*>(source) != nullptr)
    {
        const int r = GetRowIndexAt(inDetails.localPosition, true);
        mEditorIndex = -1;
        // Walks up from the insert row to the nearest song header and highlights it, showing which
        // song will receive the presets. From row 6 with headers at 0 and 4 it marks 4.
        if (r >= 0 && mController != nullptr)
            for (int i = r; i >= 0; --i)
                if (IsSongRow(i))
                {
                    mEditorIndex = i;
                    break;
                }
        UpdateItemStates();
        if (r < 0)
        {
            mEditorIndex = -1;
            HideDraggingLine();
        }
        else if (r + 1 < GetItemCount())
            ShowDraggingLine(GetItem(r + 1)->getY());
        else
            ShowDraggingLine(GetItem(r)->getBottom());
        repaint();
    }
    if (mZoomable != nullptr)
        mZoomable->StartAutoScroll(mZoomable->getLocalPoint(this, inDetails.localPosition).y);
}

void PlaylistComponent::itemDragExit(const SourceDetails& /*inDetails*/)
{
    mEditorIndex = -1;
    UpdateItemStates();
    HideDraggingLine();
    mEditorFlagA = false;
    repaint();
}

// itemDragExit has to run after the drop is handled: it clears mEditorFlagA, which GetDropIndex
// needs to snap songs to the boundary the line showed. mEditorFlagB covers the whole drop and
// holds back scrolling in OnShowEntry.
void PlaylistComponent::itemDropped(const SourceDetails& inDetails)
{
    mEditorFlagB = true;
    mItemDropped();
    juce::Component* source = inDetails.sourceComponent.get();
    if (source == this)
    {
        const int d = GetDropIndex(inDetails.localPosition);
        if (d >= -1)
            MoveOrPasteAt(d);
    }
    else if (auto* presets = dynamic_cast<IPresetDragSource*>(source))
        AddDroppedPresets(inDetails, *presets);
    itemDragExit(inDetails);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mEditorFlagB = false;
}

// Ends a drag from this panel. Presets are taken from the elements PrepareDrag copied, and songs
// from the live selection. The element and song lists handed to the move calls are local copies
// made just before.
void PlaylistComponent::MoveOrPasteAt(int inIndex)
{
    if (inIndex < -1 || mController == nullptr)
        return;
    IPlaylistController& controller = *mController;
    const std::string playlist = controller.GetCurrentPlaylist();
    if (mSelectionKind == kPresets)
    {
        // No target name: the paste goes into the current playlist's rows as
        // they are shown, the rows the drop index counts.
        if (playlist != mDragSourcePlaylist)
            controller.PasteCopiedElements({}, inIndex);
        else
        {
            std::vector<PresetEntryInfo> entries;
            for (const PlaylistElement& element : controller.GetCopiedElements())
                entries.push_back(element.entry);
            std::vector<PlaylistElement> elements = controller.GetElements();
            controller.MovePresets(playlist, elements, entries, inIndex);
        }
    }
    else
    {
        std::vector<PlaylistSong> songs = controller.GetCurrentSongs();
        controller.MoveSongs(playlist, songs, controller.GetSongsAt(LiveSelection()),
                             controller.GetSongOfElement(inIndex).index);
    }
    // The rows are refreshed here only for local playlists.
    if (controller.IsLocalPlaylists())
        controller.RefreshCurrentPlaylist();
}

void PlaylistComponent::AddDroppedPresets(const SourceDetails& inDetails, IPresetDragSource& ioSource)
{
    // The index is worked out before anything is added, while the rows are still those the
    // insertion line was drawn for.
    const int d = GetDropIndex(inDetails.localPosition, inDetails.sourceComponent.get() == this);
    if (d < -1 || mController == nullptr)
        return;
    std::vector<DraggedPresetFile> presets;
    for (auto& [preset, path] : ioSource.TakeDraggedPresets())
        presets.push_back({preset, juce::String::fromUTF8(path.c_str()).toWideCharPointer()});
    if (presets.empty())
        return;
    const std::string playlist = mController->GetCurrentPlaylist();
    // Two steps: the presets are added first, then the last ones, as many as were added, are moved
    // to the drop position. Dropping three presets after row 4 adds three and moves the last three
    // to 4, so the count must match what was added.
    mController->AddPresets(presets, playlist, -1);
    mController->MoveLastEntries(playlist, static_cast<int>(presets.size()), d);
}

} // namespace Vorlake::JuceVorlakeLib
