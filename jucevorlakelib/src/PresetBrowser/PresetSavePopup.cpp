/*
 * Drives a "Save As" form from filling its fields to handing over a finished preset identity. Show
 * stores the preset and listener and fills the children; Ok, or Return in a field, runs OnOk,
 * which rebuilds the identity from the fields and passes it through a chain of checks. A check may
 * refuse, leaving the form open, or close the form and ask about overwriting. The children are
 * looked up once in InitAfterAllGUILoaded, and a null mNameEditor marks a popup without them,
 * which most methods test first. Show must come before opening, since opening fills nothing.
 */
#include "PresetBrowser/PresetSavePopup.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetPartNaming.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The two escapes at the end add a backslash and a double quote. The subtype and comment fields
// take this set; name, author, artist and bank are limited to kFileNameCharacters.
const char* const PresetSavePopup::kExtendedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'+,;:!?=<>#/\\\"";

namespace
{
constexpr int kSaveKind = 0;

// Strips white space at both ends, so "  Warm Pad " becomes "Warm Pad". The bytes are decoded as
// UTF-8 first, which keeps accented letters intact through the round trip.
std::string Trimmed(const std::string& inText)
{
    return juce::String::fromUTF8(inText.c_str()).trim().toStdString();
}

// Turns a missing manager or a missing controller into the same exception, so callers may
// dereference both once this has returned.
PresetBrowserController& RequireController(IPresetManager* inManager)
{
    PresetBrowserController* controller = inManager != nullptr ? inManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}
} // namespace

// Leaves the child pointers null. A popup made directly through this constructor stays bare,
// because only Create sets mFromXml.
PresetSavePopup::PresetSavePopup(const std::string& inTitle, IPresetManager* inManager)
    : ATopLevelComponent(inTitle, kOptions), PresetSaveAsHelper(inManager, PresetDataId()),
      ISmartComponentListener(inTitle + "_Listener"), mManager(inManager)
{
}

PresetSavePopup::~PresetSavePopup()
{
    stopTimer();
    // Runs before the base classes are torn down, while this object is still a complete listener.
    // The pointers in mWatched are not owned and must still be valid here.
    for (SmartComponent* component : mWatched)
        component->RemoveListener(this);
}

std::unique_ptr<SmartComponent> PresetSavePopup::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto popup = std::make_unique<PresetSavePopup>(inName, &GetBuilderPresetManager(ioBuilder));
    popup->mFromXml = true;
    popup->InitFromXml(inNode, inName, shared);
    popup->SetStartsClosed(true);
    const XmlNode* style = shared.GetStyleNode(inNode);
    // Without the attribute on the node or its style, mEditableCharacteristics keeps its default
    // of true.
    if (const XmlAttribute* editable = XMLUtils::GetAttribute("editable-characteristics", &inNode, style))
        popup->mEditableCharacteristics =
            XMLUtils::ParseBoolAttributeWithConstants(editable, "editable-characteristics", shared.mDoubleConstants,
                                                      shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    return popup;
}

// Registers and records in one step, so that the destructor can undo each registration. Null is
// accepted, which lets the optional artist editor be passed like the rest.
void PresetSavePopup::Watch(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    inComponent->AddListener(this);
    mWatched.push_back(inComponent);
}

void PresetSavePopup::InitAfterAllGUILoaded(SShared& ioShared)
{
    ATopLevelComponent::InitAfterAllGUILoaded(ioShared);
    // The second test makes a repeated call harmless: otherwise each child would be watched twice
    // and the characteristics viewers would be added again.
    if (!mFromXml || HasChildren())
        return;
    const std::string name = getName().toStdString();
    // Children are found by name, as the popup's own name plus a fixed suffix: a popup "Save"
    // looks for "Save Save Pack Selector". Renaming either side breaks the lookup.
    const auto child = [&](const char* inSuffix) { return FindChild(name + inSuffix, true); };
    mNameEditor = dynamic_cast<TextBox*>(child(" Save Preset Name Editor"));
    mAuthorEditor = dynamic_cast<TextBox*>(child(" Save Author Name Editor"));
    mArtistEditor = dynamic_cast<TextBox*>(child(" Save Artist Name Editor"));
    mPackSelector = dynamic_cast<BrowserCombobox*>(child(" Save Pack Selector"));
    mTypeSelector = dynamic_cast<BrowserCombobox*>(child(" Save Type Selector"));
    mCommentEditor = dynamic_cast<TextBox*>(child(" Save Comment Name Editor"));
    mCancelButton = child(" Save Buttons Cancel");
    mOkButton = child(" Save Buttons Ok");
    mTitle = child(" Toolbar_Save Title");
    // The artist editor is left out of this test because it is optional; each later use checks it
    // for null.
    if (mNameEditor == nullptr || mAuthorEditor == nullptr || mPackSelector == nullptr || mTypeSelector == nullptr ||
        mCommentEditor == nullptr || mCancelButton == nullptr || mOkButton == nullptr || mTitle == nullptr)
    {
        // HasChildren reads this pointer, so it is reset before throwing to keep a half-found form
        // from counting as complete.
        mNameEditor = nullptr;
        KYV_THROW("Missing mandatory components in PresetSavePopup");
    }
    // A category without a viewer is skipped. The string stored beside the viewer is also the key
    // into GetCharacteristicsByCategory and into the saved preset's characteristics.
    for (const char* category : {"Styles", "Genres", "Characteristics"})
        if (auto* viewer = dynamic_cast<SimpleFilledComponent*>(
                child((std::string(" Save Viewer Characteristics ") + category).c_str())))
        {
            // At most 16 characters of the file-name set for a typed entry.
            viewer->SetEditorAllowedCharacters(kFileNameCharacters);
            mCharacteristics.emplace_back(category, viewer);
        }
    mTypeSelector->SetTextEditable(false);
    mAuthorEditor->SetInputFilter(kAuthorMaxLength, kFileNameCharacters);
    if (TextBox* typeText = mTypeSelector->GetTextBox())
        typeText->SetInputFilter(kSubtypeMaxLength, kExtendedCharacters);
    mCommentEditor->SetInputFilter(kCommentMaxLength, kExtendedCharacters);
    if (mArtistEditor != nullptr)
        mArtistEditor->SetInputFilter(kAuthorMaxLength, kFileNameCharacters);
    for (SmartComponent* component :
         std::initializer_list<SmartComponent*>{mArtistEditor, mNameEditor, mAuthorEditor, mPackSelector, mTypeSelector,
                                                mCommentEditor, mCancelButton, mOkButton})
        Watch(component);
    if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared != nullptr && shared->mBuilder != nullptr)
        Init(*shared->mBuilder);
}

// -- Showing ------------------------------------------------------------------------------------

void PresetSavePopup::Prepare(const PresetDataId& inPreset, SavePopupListener* inListener, int inNumber)
{
    Show(inPreset, inListener, inNumber);
}

// Without children it stores the preset, listener and number and stops there. With children it
// needs a browser controller, since GetPackNames throws without one.
void PresetSavePopup::Show(const PresetDataId& inPreset, SavePopupListener* inListener, int inPart)
{
    mListener = inListener;
    mNumber = inPart;
    mId = inPreset;
    // A "Save As" makes a preset of its own: it never rewrites the current
    // playlist entry, whoever opened the popup.
    mId.mPlaylistPreset = 0;
    if (!HasChildren())
        return;
    // Set on each call, not once at start-up, because the limit depends on the preset: 13
    // characters for instrument 66, 32 for the others.
    mNameEditor->SetInputFilter(mId.mInstrumentId == 66 ? kShortNameMaxLength : kNameMaxLength, kFileNameCharacters);
    if (TextBox* packText = mPackSelector->GetTextBox())
        packText->SetInputFilter(kPackMaxLength, kFileNameCharacters);
    mAuthorEditor->SetText(mId.mSoundDesigner);
    if (mArtistEditor != nullptr)
        mArtistEditor->SetText(mId.mArtist);

    const std::vector<std::string> packs = GetPackNames();
    const bool soundDesign = mManager != nullptr && mManager->IsSoundDesignMode();
    const bool known = std::find(packs.begin(), packs.end(), mId.mPack) != packs.end();
    // "Factory" is offered back only in sound-design mode, and another bank only if GetPackNames
    // lists it. A preset from an unlisted bank "Strings" therefore opens with "User".
    const bool keepPack = mId.mPack == "Factory" ? soundDesign : known;
    mPackSelector->SetText(keepPack ? mId.mPack : "User");

    std::string title = "Save As";
    // inPart counts from 1 while GetPartDisplayName takes an index from 0, so part 1 asks for
    // index 0. Part 0 means a whole preset and must not reach the subtraction, which would wrap
    // around as unsigned.
    if (inPart >= 1)
        title =
            "Save As (" +
            GetPartDisplayName(static_cast<std::uint32_t>(inPart - 1), static_cast<std::uint32_t>(mId.mInstrumentId))
                .first +
            ")";
    else if (mId.mInstrumentId == 60 && mId.mMode == PresetDataId::eMode_Multi)
        title = "Save As Meridox Preset";
    mTitle->SetText(title);

    if (!mId.mSubtype.empty())
        mTypeSelector->SetText(mId.mSubtype);
    else
    {
        mTypeSelector->SetPreviousTypeChoice("Template");
        mTypeSelector->SetText("Default");
    }
    // An empty choice tells MakeIdToSave to work the type out from the subtype text, so a choice
    // made for an earlier preset cannot carry over.
    mTypeSelector->SetCurrentTypeChoice({});
    mTypeSelector->SetNewSubtypeMode(false);

    mCommentEditor->SetText(mId.mComment);
    mNameEditor->SetText(mId.mName);

    const NameLists byCategory = GetCharacteristicsByCategory();
    std::vector<std::string> chosen;
    // The names of all categories are merged and every viewer receives the whole list, so items
    // are matched by name and not by category.
    for (const auto& [category, names] : mId.mCharacteristics)
        chosen.insert(chosen.end(), names.begin(), names.end());
    for (auto& [category, viewer] : mCharacteristics)
    {
        const auto found = byCategory.find(category);
        if (found == byCategory.end())
            continue;
        std::vector<std::string> names = found->second;
        // The extra entry is the viewer's own "add" item, present only when characteristics may be
        // edited.
        if (mEditableCharacteristics)
            names.push_back(viewer->GetAddEntryName());
        viewer->ClearSelection(false);
        viewer->Fill(names);
        viewer->SelectItemsByName(chosen, false);
    }
    mNameEditor->SetEditing(true);
}

// The timer acts once, half a second after each opening, including the reopening after a cancelled
// overwrite; timerCallback stops it.
void PresetSavePopup::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    startTimer(500);
}

// Tells the listener but keeps it: AskOverwrite closes the form first and still needs mListener to
// report the save when the user answers. Stopping the timer keeps a pending callback from putting
// a closed form's name field into editing.
void PresetSavePopup::CloseComponent()
{
    stopTimer();
    ATopLevelComponent::CloseComponent();
    if (mListener != nullptr)
        mListener->PopupClosed();
    if (mTypeSelector != nullptr)
        mTypeSelector->SetTextEditable(false);
}

void PresetSavePopup::Close()
{
    // The listener may open the popup again from its answer: it is forgotten first.
    SavePopupListener* listener = std::exchange(mListener, nullptr);
    // With mListener already null, CloseComponent notifies nobody, so PopupClosed is sent once, by
    // the call below.
    CloseComponent();
    if (listener != nullptr)
        listener->PopupClosed();
}

// Skips the checks of OnOk and reports inPreset as given, without reading the fields.
void PresetSavePopup::Confirm(const PresetDataId& inPreset)
{
    mId = inPreset;
    if (mListener != nullptr)
        mListener->PopupSaveOk(inPreset, true);
    Close();
}

// Selects the whole name, so that the first key typed replaces it.
void PresetSavePopup::timerCallback()
{
    stopTimer();
    if (mNameEditor == nullptr)
        return;
    mNameEditor->SetEditing(true);
    juce::TextEditor& editor = mNameEditor->GetEditor();
    editor.setCaretPosition(0);
    editor.selectAll();
}

// -- Queries ------------------------------------------------------------------------------------

bool PresetSavePopup::PresetExists(const PresetDataId& inId)
{
    // A missing controller counts as "does not exist" here, whereas GetPackNames and
    // GetCharacteristicsByCategory throw in that case.
    PresetBrowserController* controller = mManager != nullptr ? mManager->FindPresetBrowserController() : nullptr;
    return controller != nullptr && controller->PresetExistsInBank(inId, true);
}

std::vector<std::string> PresetSavePopup::GetPackNames()
{
    PresetBrowserController& controller = RequireController(mManager);
    // mManager needs no null test of its own, because RequireController has already thrown if it
    // is null.
    return controller.GetPackNames(mManager->IsSoundDesignMode() ? 2 : 1);
}

PresetSavePopup::NameLists PresetSavePopup::GetCharacteristicsByCategory()
{
    NameLists byCategory;
    RequireController(mManager).GetCharacteristicsByType(byCategory);
    return byCategory;
}

// -- Ok -----------------------------------------------------------------------------------------

PresetDataId PresetSavePopup::MakeIdToSave()
{
    // The base's identity is the starting point and the fields then overwrite parts of it. A popup
    // without children returns it unchanged.
    PresetDataId id = PresetSaveAsHelper::MakeIdToSave();
    if (!HasChildren())
        return id;
    id.mName = Trimmed(mNameEditor->GetText());
    id.mSoundDesigner = Trimmed(mAuthorEditor->GetText());
    if (mArtistEditor != nullptr)
        id.mArtist = Trimmed(mArtistEditor->GetText());
    id.mPack = Trimmed(mPackSelector->GetTextBoxText());
    id.mSubtype = Trimmed(mTypeSelector->GetTextBoxText());
    id.mType = mTypeSelector->GetCurrentTypeChoice();
    // With no type chosen, the type is looked up from the subtype for this instrument and written
    // back to the selector, so calling this method can change the form. A subtype that no type
    // lists gives "Custom", which is not written back, so the next call looks it up again.
    if (id.mType.empty())
    {
        if (std::optional<std::string> type =
                FindTypeOfSubtype(GetSubtypesByType(static_cast<std::uint32_t>(id.mInstrumentId)), id.mSubtype))
        {
            id.mType = *type;
            mTypeSelector->SetCurrentTypeChoice(*type);
            mTypeSelector->SetPreviousTypeChoice(*type);
        }
        else
            id.mType = "Custom";
    }
    // Unlike the single-line fields, the comment keeps its leading and trailing white space.
    id.mComment = mCommentEditor->GetText();
    // The viewers alone decide the result: a category without a viewer is dropped, and a viewer
    // with nothing selected still gives an empty entry.
    id.mCharacteristics.clear();
    for (const auto& [category, viewer] : mCharacteristics)
        id.mCharacteristics[category] = viewer->GetSelectedNames();
    return id;
}

// True means the save must stop. The form stays open under the message so the user can correct the
// fields; without a manager nothing is refused.
bool PresetSavePopup::RefuseSave(const PresetDataId& inId)
{
    if (mManager == nullptr)
        return false;
    const IPresetManager::SaveCheckResult check = mManager->CheckPresetBeforeSave(inId);
    if (check.mOk)
        return false;
    ShowTextInPopup(check.mTitle, check.mMessage);
    return true;
}

// Compares only the file name, within the folder that would receive the file. An exact match
// counts too, so the caller must tell it from a case-only one.
bool PresetSavePopup::TargetFileExistsIgnoringCase(const PresetDataId& inId) const
{
    if (mManager == nullptr)
        return false;
    const std::filesystem::path folder =
        mManager->GetPresetFilesFolder() /
        PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inId.mInstrumentId), true));
    const std::filesystem::path target = inId.GetFilePath(folder, inId.mFactory);
    const juce::String wanted = juce::String::fromUTF8(PresetPathToUtf8(target.filename()).c_str());
    std::error_code error;
    // The error-code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the answer is false.
    for (std::filesystem::directory_iterator it(target.parent_path(), error), end; !error && it != end;
         it.increment(error))
        if (juce::String::fromUTF8(PresetPathToUtf8(it->path().filename()).c_str()).equalsIgnoreCase(wanted))
            return true;
    return false;
}

// With "Bass" saved, typing "bass" finds the file but no preset of that exact name, so it is
// refused. Typing "Bass" finds both and passes on to the overwrite question. A file the database
// does not list is refused as well.
bool PresetSavePopup::RefuseExistingTarget(const PresetDataId& inId)
{
    // The file system here tells letter case apart: the bank folder is
    // compared case-blind, so a name differing only in case never becomes a
    // second file beside the first.
    if (!TargetFileExistsIgnoringCase(inId) || PresetExists(inId))
        return false;
    ShowTextInPopup("Overwriting (Case-Sensitive)",
                    "You are trying to update to an existing preset.\nOperation not permitted.");
    return true;
}

// Returns before the user has answered; the save is finished or dropped in the button callbacks.
// The listener therefore hears PopupClosed first and PopupSaveOk only after "Ok".
void PresetSavePopup::AskOverwrite(const std::string& inText)
{
    CloseComponent();
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kSaveKind);
    popup->SetMessageText(inText);
    // The question can outlive this popup, so the callbacks hold a pointer that turns null when
    // the popup is destroyed.
    juce::Component::SafePointer<PresetSavePopup> self(this);
    popup->SetButton(
        0, "Ok",
        [self] {
            if (self == nullptr)
                return true;
            // The identity is built again from the fields at the time of the answer, not taken
            // from the one that was checked.
            const PresetDataId id = self->MakeIdToSave();
            if (self->mListener != nullptr)
                self->mListener->PopupSaveOk(id, true);
            return true;
        },
        true);
    popup->SetButton(
        1, "Cancel",
        [self] {
            if (self == nullptr)
                return true;
            // Reopens without Show, so the fields keep what the user typed.
            self->OpenComponent();
            CLog::Write("preset", kLogInfo, "save action canceled by the user to not overwrite another preset ",
                        self->MakeIdToSave().GetDebugDescription());
            return true;
        },
        true);
    // The save popup is closed behind the question: without its blocking
    // panel a second Save or a preset load could start under it.
    OpenMessagePopup(*popup);
}

bool PresetSavePopup::ConfirmFactoryOverwrite(const PresetDataId& inId)
{
    // mId is the preset the form was opened with, not the one to be saved. The warning is thus for
    // a non-factory preset saved over an existing one in sound-design mode.
    if (mManager == nullptr || !mManager->IsSoundDesignMode() || mId.mFactory || !PresetExists(inId))
        return false;
    AskOverwrite("You are trying to save a modified USER preset under a FACTORY preset with the SAME PRESET and BANK "
                 "name. This will erase the FACTORY preset. Are you sure you want to overwrite it ? This operation "
                 "cannot be reverted.");
    return true;
}

// True means that the question was asked, not that the user agreed.
bool PresetSavePopup::ConfirmOverwrite(const PresetDataId& inId)
{
    if (!PresetExists(inId))
        return false;
    std::string suffix;
    if (mManager != nullptr && mManager->IsSoundDesignMode())
        suffix = std::string(" (") + (inId.mFactory ? "FACTORY" : "USER") + ")";
    AskOverwrite("The preset you chose already exists" + suffix +
                 ". Are you sure you want to overwrite it ? This operation cannot be reverted.");
    return true;
}

void PresetSavePopup::OnOk()
{
    const PresetDataId id = MakeIdToSave();
    // The order matters: evaluation stops at the first true, so at most one message appears, and
    // the factory warning takes precedence over the general overwrite question.
    if (RefuseSave(id) || RefuseExistingTarget(id) || ConfirmFactoryOverwrite(id) || ConfirmOverwrite(id))
        return;
    // Here the listener hears the save before PopupClosed, the reverse of the order after an
    // overwrite question.
    if (mListener != nullptr)
        mListener->PopupSaveOk(id, true);
    CloseComponent();
}

// -- Children -----------------------------------------------------------------------------------

void PresetSavePopup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The extra null tests keep a null inComponent from matching the unset buttons of a popup
    // without children.
    if (inComponent == mCancelButton && mCancelButton != nullptr)
        CloseComponent();
    else if (inComponent == mOkButton && mOkButton != nullptr)
        OnOk();
}

void PresetSavePopup::OnTextBoxStateChanged(SmartComponent* inComponent, bool inValidated)
{
    if (!inValidated || !HasChildren())
        return;
    // Return typed in a selector's own text saves as Return anywhere else in
    // the form does; the selector's text kept when its box lost the focus.
    const auto returnedIn = [](const BrowserCombobox* inSelector) {
        const TextBox* box = inSelector != nullptr ? inSelector->GetTextBox() : nullptr;
        return box != nullptr && box->IsValidatingByReturn();
    };
    if (inComponent == mPackSelector)
    {
        // Trimmed both on Return and on loss of focus, so the field shows the bank name as it will
        // be saved.
        mPackSelector->SetText(Trimmed(mPackSelector->GetTextBoxText()));
        if (returnedIn(mPackSelector))
            OnOk();
        return;
    }
    // The subtype text is not trimmed here; MakeIdToSave does that when it reads the field.
    if (inComponent == mTypeSelector)
    {
        if (returnedIn(mTypeSelector))
            OnReturnKey(mTypeSelector);
        return;
    }
    // The comment editor is left out, in line with MakeIdToSave, which keeps its text untouched.
    for (TextBox* editor : {mNameEditor, mAuthorEditor, mArtistEditor})
        if (editor != nullptr && inComponent == editor)
            editor->SetText(Trimmed(editor->GetText()));
    // Return in a text box asks for the save; a field left for another one
    // (its loss of focus validates it too) only keeps what was typed.
    const auto* box = dynamic_cast<TextBox*>(inComponent);
    if (box == nullptr || !box->IsValidatingByReturn())
        return;
    if (inComponent == mNameEditor || inComponent == mAuthorEditor || inComponent == mArtistEditor ||
        inComponent == mCommentEditor)
        OnOk();
}

void PresetSavePopup::OnReturnKey(SmartComponent* inComponent)
{
    OnOk();
    // Runs after OnOk has read the text. It also covers a refused save, where the form stays open
    // and CloseComponent has not locked the field.
    if (inComponent == mTypeSelector && mTypeSelector != nullptr)
        mTypeSelector->SetTextEditable(false);
}

} // namespace Vorlake::JuceVorlakeLib
