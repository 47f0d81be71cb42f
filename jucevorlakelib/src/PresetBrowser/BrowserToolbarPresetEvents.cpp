// How the preset toolbar reacts: clicks on its buttons, keys, the preset
// manager's notifications, load results, the preset menu of the name, and the
// name shown with its change marker, shortened to fit.
#include "PresetBrowser/BrowserToolbarPreset.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetsResultList.h"
#include "widgets/Button.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include "basictools/Log.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// True for the second and later bytes of a multi-byte UTF-8 character, whose top bits are 10. For
// "é" (0xC3 0xA9), 0xA9 & 0xC0 gives 0x80 and matches, while the lead byte gives 0xC0 and does
// not; plain ASCII gives 0x00 or 0x40.
bool IsUtf8Continuation(char inByte)
{
    return (static_cast<unsigned char>(inByte) & 0xC0u) == 0x80u;
}

int MeasuredWidth(const BrowserToolbarPreset::TextMeasure& inMeasure, const std::string& inText)
{
    return static_cast<int>(std::ceil(inMeasure(inText)));
}

// The title is set in either case; inNotify decides only whether assistive tools are told of it
// now. A component without an accessibility handler keeps the title and sends no event.
void Announce(juce::Component& ioComponent, const std::string& inText, bool inNotify)
{
    ioComponent.setTitle(juce::String::fromUTF8(inText.c_str()));
    if (!inNotify)
        return;
    if (auto* handler = ioComponent.getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
}
} // namespace

// -- The name -----------------------------------------------------------------------------------

std::string BrowserToolbarPreset::FitPresetName(const std::string& inName, const std::string& inMarker, int inWidth,
                                                const TextMeasure& inMeasure)
{
    // No name means no text at all, not a lone marker.
    if (inName.empty())
        return {};
    if (inWidth >= MeasuredWidth(inMeasure, inName))
        return inName + inMarker;
    const int length = static_cast<int>(inName.size());
    // With one byte the loop below would not run at all and only dots would remain, so the single
    // character is returned instead.
    if (length == 1)
        return inName;
    // Heads end between two characters: a cut inside a multi-byte character
    // would show a broken character.
    for (int k = length - 2; k >= 0; --k)
    {
        // k is the number of bytes kept, so the byte at k is the first one dropped; if it
        // continues a character, the cut would split that character. For "Padéx" (6 bytes) the
        // loop starts at k = 4, which is the second byte of "é", skips it, and tries "Pad..." at k
        // = 3.
        if (k > 0 && IsUtf8Continuation(inName[static_cast<std::size_t>(k)]))
            continue;
        std::string candidate = inName.substr(0, static_cast<std::size_t>(k)) + "..." + inMarker;
        // Heads are tried from longest to shortest, so the first that fits keeps as much of the
        // name as possible.
        if (MeasuredWidth(inMeasure, candidate) <= inWidth)
            return candidate;
    }
    // Reached when not even the dots with the marker fit; they are returned all the same, so a
    // very narrow button still shows that a name is there.
    return "..." + inMarker;
}

// Supplies the other overload with the button's own width, font and the manager's marker. The
// lambda holds the font by reference, which is enough because the measuring ends before this call
// returns.
std::string BrowserToolbarPreset::FitPresetName(Button& inButton, const std::string& inName) const
{
    const juce::Font font = inButton.GetTextFont();
    const std::string marker = mPresetManager != nullptr ? mPresetManager->GetModifiedMarker() : std::string();
    return FitPresetName(inName, marker, inButton.getWidth(), [&font](const std::string& inText) {
        return font.getStringWidthFloat(juce::String::fromUTF8(inText.c_str()));
    });
}

// Identifies what this toolbar stands for: the whole current preset for slot 0, otherwise the
// member in that slot. Slots count from 1, so slot 2 reads mSlotIds[1]; if the preset has fewer
// slots than that, the id of the whole preset is used. Without a manager the id is a default one.
PresetDataId BrowserToolbarPreset::GetCurrentMemberId() const
{
    if (mPresetManager == nullptr)
        return {};
    const PresetData& current = mPresetManager->GetCurrentPreset();
    if (mSlot > 0 && current.mSlotIds.size() >= static_cast<std::size_t>(mSlot))
        return current.mSlotIds[static_cast<std::size_t>(mSlot - 1)];
    return current.mId;
}

// Sends the full name with its marker, never the shortened text of the button, to one of two
// callbacks according to the member's mode.
void BrowserToolbarPreset::EmitCurrentPresetName()
{
    const PresetDataId member = GetCurrentMemberId();
    const std::string text =
        member.mName + (mPresetManager != nullptr ? mPresetManager->GetModifiedMarker() : std::string());
    if (member.mMode == PresetDataId::eMode_Multi)
        mChangeCurrentPresetMultiName(text);
    else
        mChangeCurrentPresetName(text);
}

bool BrowserToolbarPreset::IsCurrentPresetPlaylistPreset()
{
    return GetCurrentMemberId().mPlaylistPreset != 0;
}

// Needs a name button: callers check mPresetButton before they come here.
void BrowserToolbarPreset::SetNameText(const std::string& inText, bool inAnnounce)
{
    mPresetButton->SetText(inText);
    // The title goes where assistive tools can reach it: a button that is
    // disabled, or whose parent is not on screen (a hidden panel, a closed
    // window), is skipped by them, so the toolbar carries the title then.
    const bool onToolbar = !mPresetButton->KeepsAccessibleTitle() &&
                           (!mPresetButton->isEnabled() || mPresetButton->getParentComponent() == nullptr ||
                            !mPresetButton->getParentComponent()->isShowing());
    Announce(onToolbar ? static_cast<juce::Component&>(*this) : *mPresetButton, inText, inAnnounce);
    mPresetButton->repaint();
}

// -- Notifications --------------------------------------------------------------------------------

void BrowserToolbarPreset::OnPresetManagerChanged()
{
    UpdateBanner();
    OnCurrentPresetChanged();
    // Needed as a separate step, since OnCurrentPresetChanged does not set the favorite button's
    // toggle itself.
    UpdateFavoriteButton();
}

void BrowserToolbarPreset::OnCurrentPresetChanged()
{
    const PresetDataId member = GetCurrentMemberId();
    if (mPresetButton != nullptr)
    {
        const std::string marker = mPresetManager != nullptr ? mPresetManager->GetModifiedMarker() : std::string();
        // One announcement only: previous/next already announced the name.
        SetNameText(member.mName + marker, !mNameAnnounced);
        // Cleared once used, so that the flag silences a single announcement and the next change
        // of preset is spoken again.
        mNameAnnounced = false;
    }
    // Only the toolbar of the whole preset moves the browser's selection; one bound to a slot
    // leaves it alone.
    if (mSlot == 0 && mBrowser != nullptr)
        mBrowser->SyncSelectionToCurrentPreset();
    // The stop callback goes out before the load callbacks, so listeners end the old loading state
    // before they enter the new one.
    mStopLoadPreset();
    if (member.mMode == PresetDataId::eMode_Multi)
        mLoadPresetMulti();
    else
        mLoadPreset();
    mLoadAnyPreset();
    EmitCurrentPresetName();
    mIsPlaylistPreset(IsCurrentPresetPlaylistPreset() ? 1 : 0);
    for (juce::Component* component :
         {static_cast<juce::Component*>(mNextButton), static_cast<juce::Component*>(mPreviousButton),
          static_cast<juce::Component*>(this)})
        if (component != nullptr)
            component->setEnabled(true);
    // Takes the whole preset's id, also on a toolbar bound to a slot, unlike the name above.
    if (mPresetManager != nullptr)
        UpdateInfoBackground(mPresetManager->GetCurrentPreset().mId);
}

void BrowserToolbarPreset::OnPresetLoadingFinished()
{
    mPresetLoadedAllDone();
}

void BrowserToolbarPreset::OnPresetModified(const PresetDataId& inId, int inPart, int inEntry)
{
    if (mPresetManager == nullptr)
        return;
    // Changes reported while a load is running neither alter the name nor reach the callbacks. A
    // missing loader counts as idle.
    if (PresetLoader* loader = mPresetManager->GetAsyncPresetLoader(); loader != nullptr && loader->IsBusy())
        return;
    // Without a button there is no shown text to compare with, so the name is emitted on every
    // change.
    if (mPresetButton == nullptr)
    {
        EmitCurrentPresetName();
        return;
    }
    // Part 0 with entry -1 means that inId itself is the preset to name; any other pair, such as
    // part 0 with entry 3, falls back to the member this toolbar stands for.
    const PresetDataId shown = inPart == 0 && inEntry == -1 ? inId : GetCurrentMemberId();
    const std::string text = FitPresetName(*mPresetButton, shown.mName);
    // The first edit adds the marker and changes the text; later edits give the same text and end
    // here, so they are not announced or emitted again.
    if (text == mPresetButton->GetText())
        return;
    SetNameText(text, true);
    EmitCurrentPresetName();
}

void BrowserToolbarPreset::UpdateFavoriteButton()
{
    if (mPresetManager != nullptr && mFavoriteButton != nullptr)
        mFavoriteButton->SetToggleState(mPresetManager->GetCurrentPreset().mId.mFavorite);
}

// Shows the state it is given without reading the manager, whereas UpdateFavoriteButton shows what
// the current preset holds.
void BrowserToolbarPreset::SetFavoriteState(bool inLiked)
{
    PresetBrowserController& controller = Controller();
    if (mFavoriteButton != nullptr)
        mFavoriteButton->SetToggleState(inLiked);
    // The connected hardware shows the liked mark too, on the page it is on.
    controller.NotifyHardwareSelection(false);
}

// Code 0 reports a load that goes ahead; any other code is a refusal, which restores the name and
// then, if the toolbar is visible, explains itself in the popup.
void BrowserToolbarPreset::OnPresetLoadResult(int inCode)
{
    if (inCode == 0)
    {
        for (Button* button : {mNextButton, mPreviousButton})
            if (button != nullptr)
                button->SetToggleState(false);
        mStartLoadPreset();
        return;
    }
    // The name button showed the choice as its load began: a refused load
    // leaves the preset that plays, and the button names that one again;
    // unless a newer choice waits to load, which the button names already
    // (naming the playing one would show a preset that is about to go).
    if (mPresetButton != nullptr && !IsLoadPending())
    {
        const std::string marker = mPresetManager != nullptr ? mPresetManager->GetModifiedMarker() : std::string();
        SetNameText(GetCurrentMemberId().mName + marker, true);
    }
    // Checked after the name is restored, so a hidden toolbar still gets its name right but opens
    // no popup.
    if (!IsShownToUser())
        return;
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kErrorKind);
    if (inCode == 1)
        popup->SetMessageText("The preset can't be found.");
    else if (inCode == 2)
        popup->SetMessageText(mVersionMessage);
    else
        popup->SetMessageText("");
    popup->Open();
}

// -- Clicks and keys ------------------------------------------------------------------------------

void BrowserToolbarPreset::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // Must come first: a null component would compare equal to any button member that is null, and
    // the branches then use that member.
    if (inComponent == nullptr)
        return;
    if (inComponent == mSettingsButton)
    {
        // A click that switches the toggle off does not open the menu again.
        if (mSettingsButton->GetToggleState())
            ShowSettingsMenu();
    }
    else if (inComponent == mNextButton)
        LoadNextPreset();
    else if (inComponent == mPreviousButton)
        LoadPreviousPreset();
    else if (inComponent == mPresetButton)
        OnPresetNameClicked();
    else if (inComponent == mFavoriteButton)
    {
        PresetBrowserController& controller = Controller();
        controller.SetCurrentPresetFavorite(mFavoriteButton->GetToggleState());
        // Shown again from what was stored: a like that could not be saved
        // would otherwise stay lit, a failure shown as success.
        UpdateFavoriteButton();
    }
}

bool BrowserToolbarPreset::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys mods = inKey.getModifiers();
    // Alt is excluded because AltGr arrives as Ctrl+Alt on Windows, and typing a character with it
    // must not trigger a shortcut.
    const bool ctrl = mods.isCtrlDown() && !mods.isAltDown();
    // Compares the key code alone, so the arrows step through presets whichever modifiers are
    // held.
    if (inKey.isKeyCode(juce::KeyPress::downKey))
    {
        LoadNextPreset();
        return true;
    }
    if (inKey.isKeyCode(juce::KeyPress::upKey))
    {
        LoadPreviousPreset();
        return true;
    }
    const int code = inKey.getKeyCode();
    if (ctrl && (code == 'L' || code == 'l'))
    {
        if (mFavoriteButton != nullptr)
        {
            const juce::Point<float> origin;
            const juce::Time now = juce::Time::getCurrentTime();
            const juce::MouseEvent event(
                juce::Desktop::getInstance().getMainMouseSource(), origin, juce::ModifierKeys(),
                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                juce::MouseInputSource::defaultTiltY, mFavoriteButton, mFavoriteButton, now, origin, now, 1, false);
            // A press and a release are handed to the button itself, so the shortcut takes the
            // same mouse handling as a real click. The event is built by hand at the origin with
            // no modifiers, as no mouse is involved.
            juce::Component& button = *mFavoriteButton;
            button.mouseDown(event);
            button.mouseUp(event);
        }
        return true;
    }
    // Ctrl+1 to Ctrl+9 belong to the result list and count as handled even when there is none;
    // Ctrl+0 goes on to the base class.
    if (ctrl && code >= '1' && code <= '9')
    {
        if (mBrowser != nullptr && mBrowser->GetResultList() != nullptr)
            static_cast<juce::Component*>(mBrowser->GetResultList())->keyPressed(inKey);
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

void BrowserToolbarPreset::OnPresetNameClicked()
{
    if (mPresetButton == nullptr)
        return;
    // With a popup container the click only opens it, and nothing of the menu below runs.
    if (mPopupContainer != nullptr)
    {
        mPopupContainer->OpenComponent();
        return;
    }
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetModel();
    mPresetMenu->mAnchorComponent = mPresetButton;
    if (model != nullptr)
        mPresetMenu->mSelectedPreset = model->GetCurrentPreset();
    mPresetButton->SetToggleState(true);
    const int chosen = mPresetMenu->ShowPopupMenu(PresetPopupMenu::kTypesMenu, true);
    mPresetButton->SetToggleState(false);
    if (chosen <= 0 || model == nullptr)
        return;
    // The field held the current preset when the menu opened; after a choice it holds the picked
    // one, and is copied before the calls below.
    const PresetDataId picked = mPresetMenu->mSelectedPreset;
    const std::string path = model->GetPresetFilePath(picked, true);
    bool inList = false;
    // List mode 0 skips the search, so the choice counts as not listed and the filters are reset.
    if (controller.GetListMode() != 0)
        for (const ResultEntry& entry : model->GetResults())
            if (!path.empty() && entry.mPath == path)
            {
                inList = true;
                break;
            }
    if (!inList)
    {
        controller.ClearAllFilters();
        controller.RefreshPresetList(true, true);
        mPresetSelectedInToolbar();
        // Items numbered beyond the all-presets part also narrow the list to the picked type. With
        // a count of 40, item 40 only clears the filters, while item 41 sets the type as well.
        if (chosen > mPresetMenu->mAllPresetsItemCount)
        {
            if (SmartFilledController* types = controller.GetFilterController(SearchFilters::FilterTypes))
                types->SetSelectedNames({picked.mType}, false);
            const bool subtypeToo = mPopupShowSubtype || std::find(mPopupSubtypeTypes.begin(), mPopupSubtypeTypes.end(),
                                                                   picked.mType) != mPopupSubtypeTypes.end();
            if (subtypeToo)
                if (SmartFilledController* subtypes = controller.GetFilterController(SearchFilters::FilterSubtypes))
                    subtypes->SetSelectedNames({picked.mSubtype}, false);
            // The new names must be taken over as active filters before the list is read again.
            controller.UpdateActiveFilters();
            controller.RefreshPresetList(true, true);
        }
    }
    // An empty path clears the current preset; a path with instrument id 0 leaves it unchanged.
    // The delayed load is started in each case.
    if (path.empty())
        model->ClearCurrentPreset();
    else if (picked.mInstrumentId != 0)
        model->SetCurrentPreset(picked, path, -1);
    StartDelayedLoad();
}

void BrowserToolbarPreset::ClosePresetPopup()
{
    if (mPopupContainer != nullptr)
        mPopupContainer->CloseComponent();
}

// Focus goes to the library button rather than to the toolbar itself; without that button nothing
// happens.
void BrowserToolbarPreset::FocusToolbar()
{
    if (mLibraryButton != nullptr)
        mLibraryButton->grabKeyboardFocus();
}

} // namespace Vorlake::JuceVorlakeLib
