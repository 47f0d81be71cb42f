/*
 * Shows the list of playlists as rows that can be clicked, reordered and dropped on, and runs the
 * button that makes a new playlist. Both widgets keep no playlist data of their own: they ask the
 * playlist controller, pass changes to it, and the rows are built again from its list. Rename,
 * duplicate, delete and create go through a popup whose callback does the work later, so those
 * callbacks hold the widget by a pointer that notices its destruction. During a drag the two
 * widgets share the same pattern: enter and move set hover flags, and drop acts on them and clears
 * them.
 */
#include "UserPresets/PlaylistsMenu.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/PlaylistController.h"
#include "UserPresets/PlaylistWidgetSupport.h"
#include "dialogs/XmlPopups.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kDeleteType = 1;
constexpr int kErrorType = 4;
constexpr int kInfoType = 6;

// One chooser serves every menu; it is built on first use and stays empty until SetExportChooser
// fills it. ExportPlaylist tests it for being set before calling it.
PlaylistsMenu::ExportChooser& ExportChooserSlot()
{
    static PlaylistsMenu::ExportChooser chooser;
    return chooser;
}

// Throws when there is no browser controller, so both Create functions fail before they build a
// widget without one.
PresetBrowserController& RequireController(IPresetManager* inManager)
{
    return RequireBrowserController(inManager);
}

// Keeps the order and number of the dragged presets; only the path changes form, from UTF-8 to
// wide characters. The path is decoded explicitly because a juce::String made straight from a char
// pointer expects plain ASCII.
std::vector<DraggedPresetFile> ToPlaylistPresets(const IPresetDragSource::DraggedPresets& inPresets)
{
    std::vector<DraggedPresetFile> presets;
    presets.reserve(inPresets.size());
    for (const auto& [preset, path] : inPresets)
        presets.push_back({preset, juce::String::fromUTF8(path.c_str()).toWideCharPointer()});
    return presets;
}

// The text input popup set up for a playlist name.
TextInputPopup* PrepareNamePopup(PopupsHelper& ioHelper, const std::string& inTitle, const std::string& inText)
{
    return PrepareNameDialog(ioHelper, inTitle, inText, false);
}
} // namespace

// -- Menu -------------------------------------------------------------------------------------------

PlaylistsMenu::PlaylistsMenu(const std::string& inName, IPresetManager* inManager, IPlaylistController* inController)
    : UserPresetsViewBase(inName), mController(inController), mPresetManager(inManager)
{
    // The signals must be registered before SetPlaylistsMenu at the end of the constructor, since
    // that call can already emit one of them.
    RegisterSignal<void()>("OpenPlaylistsView", &mOpenPlaylistsView);
    RegisterSignal<void()>("OpenAllSoundsView", &mOpenAllSoundsView);
    RegisterSlot<void()>("ExitPlaylists", [this] {
        if (mController == nullptr)
            return;
        mController->ExitPlaylistsView();
    });
    // This slot and the two after it read the current playlist's name when they run, not when they
    // are registered, so they follow whichever playlist is open at that moment.
    RegisterSlot<void()>("RenameCurrentPlaylist", [this] {
        if (mController != nullptr)
            OpenRenamePopup(mController->GetCurrentPlaylist());
    });
    RegisterSlot<void()>("DeleteCurrentPlaylist", [this] {
        if (mController != nullptr)
            ConfirmDelete(mController->GetCurrentPlaylist());
    });
    RegisterSlot<void()>("ExportCurrentPlaylist", [this] {
        if (mController != nullptr)
            ExportPlaylist(mController->GetCurrentPlaylist());
    });
    // Resets what a drag may have left behind when its end is signalled from outside, where
    // neither itemDragExit nor itemDropped need have run on this menu.
    RegisterSlot<void()>("DragEnded", [this] {
        HideDraggingLine();
        mHovering = false;
        mOpened = false;
        UpdateItemStates();
    });
    SetSeparatorsOn(false);
    if (mController != nullptr)
        // Emits "OpenPlaylistsView" when a playlist is current, then reads the list.
        mController->SetPlaylistsMenu(this);
}

PlaylistsMenu::~PlaylistsMenu()
{
    // The timer and the slots go first, because both call back into this object. The controller's
    // link is cleared only if it still points here: another menu may have registered itself since,
    // and must stay registered.
    stopTimer();
    DisconnectIncomingConnections();
    if (mController != nullptr && mController->GetPlaylistsMenu() == this)
        mController->SetPlaylistsMenu(nullptr);
}

std::unique_ptr<SmartComponent> PlaylistsMenu::Create(const XmlNode& inNode, const std::string& inName,
                                                      IPresetManager* inManager, SShared& ioShared)
{
    PresetBrowserController& controller = RequireController(inManager);
    auto menu = std::make_unique<PlaylistsMenu>(inName, inManager, controller.GetPlaylistController());
    ReadViewAttributes(*menu, inNode, ioShared);
    // Kept for later: Rebuild makes rows long after the XML node has been read.
    menu->mRowIcon = Button::GetIconAttribute(inNode, ioShared);
    return menu;
}

void PlaylistsMenu::SetExportChooser(ExportChooser inChooser)
{
    // An empty function brings the ordinary file chooser back.
    ExportChooserSlot() = std::move(inChooser);
}

void PlaylistsMenu::InitAfterAllGUILoaded(SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    setVisible(true);
    if (mController == nullptr)
        return;
    Rebuild(true);
    // The rows exist by now, so an already open playlist can be shown and its current entry
    // selected.
    if (mController->IsPlaylistOpen())
    {
        mOpenPlaylistsView();
        mController->SelectEntry(mController->GetCurrentIndex(), false);
    }
}

// With false only the layout is redone. With true all rows are replaced, in the order of
// GetPlaylists, so a row's index is also the playlist's position in that list; IsItemActive and
// SelectItem rely on this.
void PlaylistsMenu::Rebuild(bool inRebuild)
{
    if (inRebuild)
    {
        ClearItems();
        // The index pointed into the rows just removed; kept, it would light an unrelated new row.
        mActiveIndex = -1;
        if (mController != nullptr)
            for (const PlaylistInfo& playlist : mController->GetPlaylists())
            {
                auto row = std::make_unique<PlaylistDetailComponent>(NextItemName(), playlist);
                row->SetText(playlist.name);
                row->GetLook(kNormalLook).GetTextDrawable().SetEllipsize(true);
                if (mRowIcon.mIsIcon && !mRowIcon.mText.empty())
                    row->SetIconAttributes(mRowIcon);
                AddItem(std::move(row));
            }
    }
    LayoutChildren();
}

// Stacks the visible rows and fits the menu's height to them. At scale 1.5 with a row height of 40
// and a spacing of 3, rows are 60 high and the gap of 4.5 is cut to 4: the rows start at 0 and 64,
// and two of them end at 124.
void PlaylistsMenu::LayoutChildren()
{
    UserPresetsViewBase::LayoutChildren();
    const float scale = GetDisplayScale();
    const int h = static_cast<int>(scale * static_cast<float>(mItemHeight));
    // The menu's text box ("text-x") is each row's, in a box of its own.
    const float textX = GetLook(kNormalLook).GetTextDrawable().GetDrawBounds().getX();
    int y = 0;
    bool first = true;
    for (const auto& row : mItems)
    {
        // A hidden row takes neither height nor gap. The first flag is cleared only by a visible
        // row, so hidden rows at the top leave no space either.
        if (!row->isVisible())
            continue;
        if (!first)
            y += static_cast<int>(scale * mItemSpacing);
        first = false;
        row->GetLook(kNormalLook).SetFont(GetTextFont(), true);
        row->setBounds(0, y, getWidth(), h);
        PlaceRowTextAt(row->GetLook(kNormalLook).GetTextDrawable(), textX);
        row->repaint();
        y += h;
    }
    // An empty list still keeps the height of one row. The size is set only when it differs, so a
    // resize that leads back here comes to rest.
    const int height = std::max(y, h);
    if (height > 0 && height != getHeight())
        setSize(getWidth(), height);
    UpdateItemStates();
    repaint();
}

// Three sources are tried in order: the index set by SetActiveIndex, the row under a preset drag,
// then the open playlist. With mActiveIndex at 2 and a drag over row 4, only row 2 is lit.
bool PlaylistsMenu::IsItemActive(int inIndex)
{
    if (mActiveIndex >= 0)
        return inIndex == mActiveIndex;
    if (mHovering)
        return inIndex == mHoverIndex;
    if (mController == nullptr || !mController->IsPlaylistOpen() || mController->GetCurrentPlaylist().empty())
        return false;
    // A row index past the list (rows not rebuilt yet) is simply not active;
    // GetPlaylist would log an error for it on every repaint.
    if (inIndex < 0 || inIndex >= static_cast<int>(mController->GetPlaylists().size()))
        return false;
    return mController->GetPlaylist(inIndex).name == mController->GetCurrentPlaylist();
}

void PlaylistsMenu::SetActiveIndex(int inIndex)
{
    // Setting the same index again must not cost an update of every row.
    if (inIndex == mActiveIndex)
        return;
    mActiveIndex = inIndex;
    UpdateItemStates();
}

void PlaylistsMenu::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    auto* row = dynamic_cast<Button*>(inComponent);
    const int index = IndexOf(inComponent);
    const RowEventScope scope(*this, inComponent);
    if (row == nullptr || index < 0)
        return;
    // A click ends the explicit highlight, so the lit row is again the hovered one or the open
    // playlist.
    mActiveIndex = -1;
    // isPopupMenu also covers a control-click on macOS. Any other click selects, unless the mouse
    // has travelled kDragThreshold or more; from that distance on StartRowDrag takes the gesture,
    // so one press doesn't both move and open a playlist.
    if (inEvent.mods.isRightButtonDown() || inEvent.mods.isPopupMenu())
    {
        ShowItemMenu(row);
        // The popup menu took the mouse away, so the row is told that it left and doesn't stay in
        // its hover look.
        row->mouseExit(inEvent.getEventRelativeTo(row));
    }
    else if (!inEvent.mouseWasDraggedSinceMouseDown() || inEvent.getDistanceFromDragStart() < kDragThreshold)
        SelectItem(index);
    UpdateItemStates();
    if (mController != nullptr)
        mController->NotifyMenuClick();
}

void PlaylistsMenu::SelectItem(int inIndex)
{
    // The index may come from a click or from a drag's timer, and the list may have changed since
    // the rows were built, so it is checked against the controller's list.
    if (mController != nullptr && inIndex >= 0 && inIndex < static_cast<int>(mController->GetPlaylists().size()))
    {
        // A local value, because opening the playlist may change the list it came from.
        const PlaylistInfo playlist = mController->GetPlaylist(inIndex);
        if (!playlist.name.empty())
        {
            mController->OpenPlaylist(playlist.name);
            // A connected hardware controller follows the playlist picked here.
            mController->UpdateHardwarePlaylist(inIndex, 0, 0);
        }
    }
    LayoutChildren();
}

void PlaylistsMenu::ShowItemMenu(Button* inRow)
{
    auto* row = dynamic_cast<PlaylistDetailComponent*>(inRow);
    if (row == nullptr)
        return;
    // Copied before the menu opens: the row may be gone by the time a choice is made, while the
    // actions need only the name.
    const std::string name = row->playlistName;
    juce::PopupMenu menu;
    menu.addItem(1, "Rename");
    menu.addItem(2, "Duplicate");
    menu.addItem(3, "Delete");
    if (CanExport())
        menu.addItem(4, "Export");
    // The controller can add entries to the same menu. The switch acts on 1 to 4 only, so any
    // other result, including the 0 of a dismissed menu, just refreshes the rows.
    if (mController != nullptr)
        mController->AddMenuItems(menu, static_cast<PopupsHelper*>(this), name);
    switch (ShowPopupMenu(menu, juce::PopupMenu::Options()))
    {
        case 1:
            OpenRenamePopup(name);
            break;
        case 2:
            OpenDuplicatePopup(name);
            break;
        case 3:
            ConfirmDelete(name);
            break;
        case 4:
            ExportPlaylist(name);
            break;
        default:
            UpdateItemStates();
            break;
    }
}

void PlaylistsMenu::ShowError(const std::string& inText)
{
    ShowTextInPopup("Error", inText);
}

void PlaylistsMenu::RenamePlaylist(const std::string& inOldName, const std::string& inNewName)
{
    std::string error;
    if (mController != nullptr && !mController->RenamePlaylist(inOldName, inNewName, error))
        ShowError(error);
}

// The popup opens with the present name in it. The rename happens in the callback, on the name
// captured now, even if another playlist has become current meanwhile.
void PlaylistsMenu::OpenRenamePopup(const std::string& inName)
{
    if (mController == nullptr)
        return;
    TextInputPopup* popup = PrepareNamePopup(*this, "Rename " + mController->GetPlaylistWord(false), inName);
    if (popup == nullptr)
        return;
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    // Returns true even when the rename was refused; the reason then appears in a popup of its
    // own.
    popup->mOnValidate = [self, inName](const std::string& inText) {
        if (self != nullptr)
            self->RenamePlaylist(inName, inText);
        return true;
    };
    popup->OpenComponent();
}

void PlaylistsMenu::OpenDuplicatePopup(const std::string& inName)
{
    if (mController == nullptr)
        return;
    TextInputPopup* popup = PrepareNamePopup(*this, "Duplicate " + mController->GetPlaylistWord(false), inName);
    if (popup == nullptr)
        return;
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    // The typed text is the copy's name, inName the playlist to copy. The menu and its controller
    // are both checked again, since this runs some time after the popup was opened.
    popup->mOnValidate = [self, inName](const std::string& inText) {
        std::string error;
        if (self != nullptr && self->mController != nullptr &&
            !self->mController->DuplicatePlaylist(inName, inText, error))
            self->ShowError(error);
        return true;
    };
    popup->OpenComponent();
}

// Nothing is deleted here: only the Ok button's callback does that. Without a message popup the
// question can't be asked, and the playlist stays.
void PlaylistsMenu::ConfirmDelete(const std::string& inName)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kDeleteType);
    popup->SetMessageText("Are you sure you want to delete " + inName + " ?");
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    // The playlist named now is the one deleted, whichever is current when Ok comes.
    juce::Component::SafePointer<PlaylistsMenu> self(this);
    popup->SetButton(
        0, "Ok",
        [self, inName] {
            if (self != nullptr)
                self->DeletePlaylist(inName);
            return true;
        },
        true);
    // Over its blocking panel: no other playlist can be opened, renamed or
    // deleted behind the question.
    OpenMessagePopup(*popup);
}

void PlaylistsMenu::DeletePlaylist(const std::string& inName)
{
    if (mController == nullptr)
        return;
    // Read before the deletion, which may change what is current. The comparison below needs the
    // name that was open when the user confirmed; only deleting that one leaves the playlists view
    // for all sounds.
    const std::string current = mController->GetCurrentPlaylist();
    mController->DeletePlaylist(inName);
    if (current == inName)
        mOpenAllSoundsView();
}

// Puts up a waiting message, asks for the target file, then exports. The popup is optional and
// tested at each use, so an export works without it. Cancelling and success both close it; a
// failure turns the same popup into the error message.
void PlaylistsMenu::ExportPlaylist(const std::string& inName)
{
    if (mController == nullptr)
        return;
    const std::string word = mController->GetPlaylistWord(false);
    MessagePopup* popup = GetMessagePopup();
    if (popup != nullptr)
    {
        popup->SetType(kInfoType);
        popup->SetTitleText("Export " + word);
        popup->SetMessageText("Exporting, please wait . . .");
        // The button is given a neutral action before it is hidden, so no action of an earlier
        // dialog remains on it.
        popup->SetButton(
            0, "Please wait", [] { return true; }, true);
        popup->HideButton(0);
        OpenMessagePopup(*popup);
    }
    const std::string title = "Export " + word + " " + inName;
    // The extension must bring its own dot: \".abc\" gives the pattern \"*.abc\".
    const std::string pattern = "*" + mController->GetExportExtension();
    const juce::File initial = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                   .getChildFile(juce::String::fromUTF8(inName.c_str()));
    // Stays empty when the user cancels, whichever chooser is asked; an empty value is therefore
    // no error.
    std::optional<std::string> chosen;
    if (ExportChooserSlot())
        chosen = ExportChooserSlot()(title, initial.getFullPathName().toStdString(), pattern);
    else
    {
        juce::FileChooser chooser(juce::String::fromUTF8(title.c_str()), initial,
                                  juce::String::fromUTF8(pattern.c_str()));
        // Blocks until the dialog closes; the argument makes it warn before an existing file is
        // overwritten.
        if (chooser.browseForFileToSave(true))
            chosen = chooser.getResult().getFullPathName().toStdString();
    }
    if (!chosen)
    {
        if (popup != nullptr)
            popup->CloseComponent();
        return;
    }
    if (mController->Export(inName, *chosen, inName))
    {
        if (popup != nullptr)
            popup->CloseComponent();
        return;
    }
    if (popup != nullptr)
    {
        popup->SetType(kErrorType);
        popup->SetMessageText("An error occurred while exporting the bank.");
        popup->Open();
    }
}

// -- Reordering -------------------------------------------------------------------------------------

void PlaylistsMenu::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (auto* row = dynamic_cast<Button*>(inComponent); row != nullptr && IndexOf(row) >= 0)
        StartRowDrag(*row, inEvent);
}

void PlaylistsMenu::StartRowDrag(Button& ioRow, const juce::MouseEvent& inEvent)
{
    // Drag events keep arriving while the mouse moves. Short movements are left to the click, and
    // the check for an active drag below keeps one gesture from starting a second one.
    if (std::lround(inEvent.getDistanceFromDragStart()) < kDragThreshold)
        return;
    juce::DragAndDropContainer* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    const int index = IndexOf(&ioRow);
    // itemDropped finds the row to move through this index, as the drag itself names the menu and
    // not the row.
    mFocusSet = {index};
    mFocusedIndex = index;
    UpdateItemStates();
    // At least one pixel each way, since an image needs a positive size; it starts transparent, so
    // what the row doesn't paint stays see-through.
    juce::Image image(juce::Image::ARGB, std::max(1, ioRow.getWidth()), std::max(1, ioRow.getHeight()), true);
    {
        juce::Graphics graphics(image);
        ioRow.paintEntireComponent(graphics, false);
    }
    image.multiplyAllAlphas(0.7f);
    // The offset places the image wholly above the pointer. Grabbed at (30, 10) in a row 40 high,
    // it is (-30, -50): the image's lower edge lies 10 above the mouse and the drop place stays
    // visible.
    const juce::Point<int> mouse = inEvent.getEventRelativeTo(&ioRow).getPosition();
    ++mStartedDrags;
    // The container copies the offset: a local serves.
    const juce::Point<int> offset(-mouse.x, -(mouse.y + ioRow.getHeight()));
    // The source is the menu itself, which is how the drag callbacks tell a reordering from
    // presets dragged in.
    container->startDragging(juce::var(juce::String(kPlaylistsMenuDrag)), this, juce::ScaledImage(image), false,
                             &offset);
}

// Gives the row after which the dragged one would go: -1 means before the first row, -2 means no
// place. With rows at 0 to 60 and 64 to 124, y 20 gives -1, y 62 and y 90 give 0, y 100 gives 1,
// and y 130 gives 1, the end of the list.
int PlaylistsMenu::GetDropIndex(juce::Point<int> inPosition) const
{
    if (mItems.empty())
        return -2;
    int previousBottom = -1;
    const Button* last = nullptr;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const Button& row = *mItems[i];
        if (!row.isVisible())
            continue;
        // Each band reaches up to the bottom of the visible row before it, so the gaps between
        // rows belong to the row below and a drop there still finds a place.
        const int top = previousBottom >= 0 ? previousBottom : row.getY();
        const juce::Rectangle<int> band(row.getX(), top, row.getWidth(), row.getBottom() - top);
        if (band.contains(inPosition))
            return inPosition.y < row.getBounds().getCentreY() ? static_cast<int>(i) - 1 : static_cast<int>(i);
        previousBottom = row.getBottom();
        last = &row;
    }
    // Below the last visible row means the end of the whole list, hidden rows included.
    if ((last != nullptr && inPosition.y >= last->getBottom()) || inPosition.y >= getHeight())
        return GetItemCount() - 1;
    return -2;
}

// -- Drops ------------------------------------------------------------------------------------------

PlaylistDetailComponent* PlaylistsMenu::RowAt(juce::Point<int> inPosition) const
{
    // Unlike GetDropIndex this wants a direct hit: a position in a gap between rows gives null.
    for (const auto& row : mItems)
        if (row->isVisible() && row->getBounds().contains(inPosition))
            return dynamic_cast<PlaylistDetailComponent*>(row.get());
    return nullptr;
}

bool PlaylistsMenu::isInterestedInDragSource(const SourceDetails& inDetails)
{
    // The menu's own drags are reorderings; anything else must be a preset source that carries at
    // least one preset.
    if (inDetails.sourceComponent.get() == this)
        return true;
    IPresetDragSource* source = FindPresetDragSource(inDetails);
    return source != nullptr && source->CountDraggedPresets() > 0;
}

void PlaylistsMenu::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    // No row is hovered until itemDragMove finds one.
    mHovering = false;
    UpdateItemStates();
}

void PlaylistsMenu::itemDragMove(const SourceDetails& inDetails)
{
    if (inDetails.sourceComponent.get() == this)
    {
        // The index names the row above the drop place, so the line goes under that row, or to the
        // top of the list when the place is before the first one.
        const int index = GetDropIndex(inDetails.localPosition);
        if (index >= GetItemCount())
            HideDraggingLine();
        else if (index < 0)
            ShowDraggingLine(0);
        else
            ShowDraggingLine(GetItem(index)->getBottom());
        return;
    }
    PlaylistDetailComponent* row = RowAt(inDetails.localPosition);
    if (row == nullptr)
    {
        // Off every row the countdown must stop, or a playlist would open that the drag has
        // already left.
        stopTimer();
        mHovering = false;
        UpdateItemStates();
        return;
    }
    const int index = IndexOf(row);
    // This drag has already opened that playlist. Without the check, each further movement on the
    // row would start the countdown and open it again.
    if (mOpened && mOpenedIndex == index)
        return;
    mHoverIndex = index;
    mHovering = true;
    UpdateItemStates();
    // Every movement on a row comes through here and restarts the countdown, so only a drag held
    // still opens the playlist.
    mDragSource = FindPresetDragSource(inDetails);
    // The playlist opens once the drag rests this long on its row.
    startTimer(kOpenDelayMs);
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void PlaylistsMenu::timerCallback()
{
    // A juce timer repeats until it is stopped, and one opening is wanted.
    stopTimer();
    if (!mHovering || mDragSource == nullptr)
        return;
    // Noted so that itemDragMove doesn't start the countdown again for this row.
    mOpened = true;
    mOpenedIndex = mHoverIndex;
    SelectItem(mHoverIndex);
}

void PlaylistsMenu::itemDragExit(const SourceDetails& inDetails)
{
    stopTimer();
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    HideDraggingLine();
    mOpened = false;
    // mDragSource keeps its old value here; it is read only while mHovering is true, so clearing
    // the flag is enough to retire it.
    mHovering = false;
    UpdateItemStates();
}

void PlaylistsMenu::itemDropped(const SourceDetails& inDetails)
{
    if (inDetails.sourceComponent.get() == this)
    {
        HideDraggingLine();
        // The controller moves playlists by their idx, which need not be the row's position.
        const auto* row = dynamic_cast<PlaylistDetailComponent*>(GetItem(mFocusedIndex));
        if (mController != nullptr && row != nullptr)
            mController->MovePlaylist(row->playlistIndex, GetDropIndex(inDetails.localPosition));
        return;
    }
    // A countdown still running must not open a playlist after the drop.
    stopTimer();
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    mOpened = false;
    IPresetDragSource* source = FindPresetDragSource(inDetails);
    // The drop counts only if a movement found a row under it, and only for the source noted then.
    if (mHovering && mDragSource != nullptr && source == mDragSource && mController != nullptr)
    {
        const std::string description = inDetails.description.toString().toStdString();
        auto* row = dynamic_cast<PlaylistDetailComponent*>(GetItem(mHoverIndex));
        // The description tells the two kinds of drag apart: entries of a playlist are pasted from
        // the controller's copied elements, browser rows are taken from the source and added. Any
        // other description does nothing.
        if (description == kPlaylistPresetsDrag && !mController->UsesLocalPresetCopies())
        {
            const PlaylistInfo playlist = mController->GetPlaylist(mHoverIndex);
            std::vector<PlaylistSong> songs;
            // The pasted entries need a song to belong to, so a playlist without one, or whose
            // songs can't be read, first gets a new song under a free name.
            if (!playlist.name.empty() && (!mController->GetSongs(playlist.name, songs) || songs.empty()))
            {
                std::string error;
                if (!mController->CreateSong(playlist.name, mController->NextFreeSongName(), error, true))
                    ShowError(error);
            }
            if (row != nullptr && !playlist.name.empty())
            {
                mController->PasteCopiedElements(playlist.name, -2);
                if (playlist.name == mController->GetCurrentPlaylist())
                    mController->TouchPlaylist(playlist.name);
            }
        }
        else if (description == kRowPresetDrag && row != nullptr)
            mController->AddPresetsToPlaylist(ToPlaylistPresets(source->TakeDraggedPresets()), row->playlistName, -1);
    }
    mHovering = false;
    UpdateItemStates();
}

// -- New playlist button ------------------------------------------------------------------------------

namespace
{
// The presets of the files that read (a file gone or broken is left out).
std::vector<DraggedPresetFile> ReadPresetFiles(const std::vector<std::string>& inPaths)
{
    std::vector<DraggedPresetFile> presets;
    for (const std::string& path : inPaths)
    {
        // A new object for each file, so nothing of one preset carries over to the next.
        PresetData preset;
        if (PresetData::ReadPresetFile(PresetPathFromUtf8(path), preset, 3))
            presets.push_back({preset, juce::String::fromUTF8(path.c_str()).toWideCharPointer()});
    }
    return presets;
}
} // namespace

NewPlaylistButton::NewPlaylistButton(const std::string& inName, IPresetManager* inManager,
                                     IPlaylistController* inController)
    : Button(inName, false), ISmartComponentListener(inName + "_Listener"), mPresetManager(inManager),
      mController(inController)
{
    // The button is its own listener: its clicks come back through onSmartComponentClicked. The
    // destructor takes the listener off again.
    AddListener(this);
    RegisterSlot<void()>("NewPlaylistFromToolbar", [this] { NewPlaylistFromSelection(); });
    // The slot receives several paths in one string; NewPlaylistFromFiles takes it apart.
    RegisterSlot<void(const std::string&)>("NewPlaylistFromRows",
                                           [this](const std::string& inPaths) { NewPlaylistFromFiles(inPaths); });
    RegisterSlot<void()>("DragEnded", [this] {
        mDragHover = false;
        SetHoverLook(false);
    });
}

NewPlaylistButton::~NewPlaylistButton()
{
    // The slots capture this object directly, so they are cut off before anything of it is
    // destroyed.
    DisconnectIncomingConnections();
    RemoveListener(this);
}

std::unique_ptr<SmartComponent> NewPlaylistButton::Create(const XmlNode& inNode, const std::string& inName,
                                                          IPresetManager* inManager, SShared& ioShared)
{
    PresetBrowserController& controller = RequireController(inManager);
    auto button = std::make_unique<NewPlaylistButton>(inName, inManager, controller.GetPlaylistController());
    button->SetToggleAttributes(Button::GetToggleAttribute(inNode, ioShared));
    const Envelopes::AttributeReader reader(inNode, ioShared);
    if (reader.Has("is-icon") && reader.Bool("is-icon", false))
        button->SetIconAttributes(Button::GetIconAttribute(inNode, ioShared));
    return button;
}

void NewPlaylistButton::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    // Init needs the builder, which only a BuilderShared carries; the button is made visible with
    // or without it.
    if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared != nullptr && shared->mBuilder != nullptr)
        Init(*shared->mBuilder);
    setVisible(true);
}

void NewPlaylistButton::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // No presets are passed, so the playlist made from a plain click starts with one empty song.
    if (inComponent == this)
        OpenNewPlaylistPopup({});
}

// Several selected rows give their files' presets. With one row or none, the preset loaded now is
// used, taken from the manager and not read from its file. Without a usable model the list stays
// empty, and the popup opens all the same.
void NewPlaylistButton::NewPlaylistFromSelection()
{
    PresetBrowserController& controller = RequireController(mPresetManager);
    std::vector<DraggedPresetFile> presets;
    PresetBrowserModel* model = controller.GetUsableModel();
    PresetBrowser* browser = controller.GetBrowser();
    if (browser != nullptr && browser->GetSelectedRowCount() > 1 && model != nullptr)
        presets = ReadPresetFiles(model->GetResultFilePaths(browser->GetSelectedRows()));
    else if (model != nullptr)
    {
        const PresetData& current = mPresetManager->GetCurrentPreset();
        const std::string path = model->GetPresetFilePath(current.mId, true);
        presets.push_back({current, juce::String::fromUTF8(path.c_str()).toWideCharPointer()});
    }
    OpenNewPlaylistPopup(presets);
}

// The paths are separated by NUL characters, which no file path can contain. For a, NUL, b, NUL,
// NUL, c the result is a, b and c: the empty piece is skipped.
void NewPlaylistButton::NewPlaylistFromFiles(const std::string& inPaths)
{
    std::vector<std::string> paths;
    for (std::size_t start = 0; start < inPaths.size();)
    {
        // When no separator follows, find returns npos; the minimum turns that into the end of the
        // string, so the last path needs no separator after it.
        const std::size_t end = std::min(inPaths.find('\0', start), inPaths.size());
        if (end > start)
            paths.push_back(inPaths.substr(start, end - start));
        start = end + 1;
    }
    OpenNewPlaylistPopup(ReadPresetFiles(paths));
}

std::string NewPlaylistButton::DefaultNewName() const
{
    const std::string word = mController != nullptr ? mController->GetPlaylistWord(false) : "Playlist";
    // Takes the lowest free number: with 1 and 3 in use it proposes 2. The loop ends because the
    // existing playlists are finite in number; without a controller the first candidate is
    // returned.
    for (int number = 1;; ++number)
    {
        const std::string candidate = word + " " + std::to_string(number);
        if (mController == nullptr || !mController->PlaylistExists(candidate))
            return candidate;
    }
}

void NewPlaylistButton::OpenNewPlaylistPopup(const std::vector<DraggedPresetFile>& inPresets)
{
    if (mController == nullptr)
        return;
    TextInputPopup* popup = PrepareNamePopup(*this, "New " + mController->GetPlaylistWord(false), DefaultNewName());
    if (popup == nullptr)
        return;
    // The numbered name is a proposal: what the user types replaces it.
    popup->SetSelectTextOnEdit(true);
    juce::Component::SafePointer<NewPlaylistButton> self(this);
    // The presets are captured by value, as the caller's vector is usually gone when the user
    // confirms the name.
    popup->mOnValidate = [self, inPresets](const std::string& inText) {
        return self == nullptr || self->CreatePlaylistFromPopup(inText, inPresets);
    };
    popup->OpenComponent();
}

bool NewPlaylistButton::CreatePlaylistFromPopup(const std::string& inText,
                                                const std::vector<DraggedPresetFile>& inPresets)
{
    if (mController == nullptr)
        return true;
    // A copy, because CreatePlaylist writes the name it really used back into it.
    std::string name = inText;
    std::string error;
    if (!mController->CreatePlaylist(name, error, true, inPresets))
    {
        // False reports the name as refused, after the reason has been shown.
        ShowTextInPopup("Error", error);
        return false;
    }
    // The first song goes into the playlist just made, under the name the
    // controller gave it: when the typed name was taken, it numbered the new
    // one, and the typed name is another playlist's, which would be changed.
    if (inPresets.empty())
    {
        // A failure here is shown but doesn't change the result: the playlist itself exists, and
        // trying again would make a second one.
        std::string songError;
        if (!mController->CreateSong(name, mController->GetSongWord(false) + " 1", songError, true))
            ShowTextInPopup("Error", songError);
    }
    return true;
}

void NewPlaylistButton::SetHoverLook(bool inHover)
{
    // The hover look is made by overwriting the normal text colour, so the original is saved once,
    // on the first call. Saved any later, it could be the hover colour, and the button would never
    // return to normal.
    if (!mNormalTextColourSaved)
    {
        mNormalTextColour = GetLookColour(kTextColour, kNormalLook);
        mNormalTextColourSaved = true;
    }
    SetLookColour(kTextColour, kNormalLook, inHover ? GetLookColour(kTextColour, kHoverLook) : mNormalTextColour);
    repaint();
}

bool NewPlaylistButton::isInterestedInDragSource(const SourceDetails& inDetails)
{
    // Any preset source is accepted, without asking how many presets it carries, as the menu does.
    return FindPresetDragSource(inDetails) != nullptr;
}

void NewPlaylistButton::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    mDragHover = true;
    SetHoverLook(true);
}

void NewPlaylistButton::itemDragMove(const SourceDetails& inDetails)
{
    mDragHover = true;
    SetHoverLook(true);
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void NewPlaylistButton::itemDragExit(const SourceDetails& inDetails)
{
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    mDragHover = false;
}

void NewPlaylistButton::itemDropped(const SourceDetails& inDetails)
{
    if (mController == nullptr || mController->UsesLocalPresetCopies())
        return;
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    // The presets are taken from the source only when the drag was over the button, so the flag
    // has to be read before it is cleared below.
    if (IPresetDragSource* source = FindPresetDragSource(inDetails); source != nullptr && mDragHover)
        OpenNewPlaylistPopup(ToPlaylistPresets(source->TakeDraggedPresets()));
    mDragHover = false;
    SetHoverLook(false);
}

} // namespace Vorlake::JuceVorlakeLib
