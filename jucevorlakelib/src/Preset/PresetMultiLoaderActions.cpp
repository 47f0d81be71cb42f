// What a click on a voice's widgets does: step through the presets, move the
// voice to another voice group, save the voice as a preset, reset it; and the
// renaming of a voice group.
#include "Preset/PresetMultiLoaderComponent.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "IUndoSystem.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
// The name without a trailing " (<digits>)" that an earlier group assignment added.
std::string WithoutGroupSuffix(const std::string& inName)
{
    // The shortest suffix, " (1)", takes four characters, so a shorter name cannot carry one. This
    // test also rules out the empty name before back() is called on it.
    if (inName.size() < 4 || inName.back() != ')')
        return inName;
    // Walks left from the closing bracket over the digits. For "Bass (12)" open starts at 8 and
    // stops at 6, with the "(" at 5 and the space at 4. The cast is needed because isdigit is
    // undefined for a negative char, which a non-ASCII name can hold.
    std::size_t open = inName.size() - 1;
    while (open > 0 && std::isdigit(static_cast<unsigned char>(inName[open - 1])) != 0)
        --open;
    // At least one digit, preceded by " (".
    if (open == inName.size() - 1 || open < 2 || inName[open - 1] != '(' || inName[open - 2] != ' ')
        return inName;
    // Cuts in front of the space: "Bass (12)" becomes "Bass". One suffix goes per call, so "Bass
    // (1) (2)" becomes "Bass (1)".
    return inName.substr(0, open - 2);
}
} // namespace

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* inComponent,
                                                         const juce::MouseEvent& /*inEvent*/)
{
    // A missing browser controller, parameter wrapper or popup ends the click
    // with a log line: an exception leaving the toolkit's mouse handler would
    // unwind through the host's event loop and end the host process, and with
    // it the user's unsaved project.
    try
    {
        // The first voice that owns the clicked widget handles the click and ends the loop. A
        // widget that belongs to no voice falls through every branch and the click does nothing.
        for (MultiLoaderVoice& voice : mVoices)
        {
            if (inComponent == voice.mSingleButton)
            {
                // The button's new toggle state may have switched off the group being edited.
                // FindEnabledGroup keeps the current group while its leader is enabled and
                // otherwise picks another one, so the click does not simply select the clicked
                // voice.
                const Leaders leaders = GetGroupLeaders();
                const std::size_t found = FindEnabledGroup(mCurrentGroup, leaders);
                if (found < leaders.size())
                {
                    mCurrentGroup = leaders[found].mGroupId;
                    SendSingleStateChanged();
                }
            }
            else if (inComponent != nullptr && inComponent == voice.mGroupDisplay)
                ShowAssignMenu(voice);
            else if (inComponent == voice.mPreviousButton)
                StepVoice(voice, false);
            else if (inComponent == voice.mNextButton)
                StepVoice(voice, true);
            else if (inComponent == voice.mSaveButton)
            {
                // The popup answers later through PopupSaveOk, which has no voice argument, so the
                // voice is remembered here. mSavingVoice counts from 0, while the popup is given
                // the number counted from 1.
                mSavingVoice = voice.mIndex;
                if (mSavePopup != nullptr)
                {
                    mSavePopup->Prepare(GetVoicePresetId(voice.mIndex).mPreset, this, voice.mIndex + 1);
                    mSavePopup->OpenComponent();
                }
            }
            else if (inComponent == voice.mResetButton)
                ConfirmReset(voice);
            else
                continue;
            return;
        }
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "[PresetMultiLoaderComponent] click on ",
                    inComponent != nullptr ? inComponent->getName().toStdString() : std::string("?"),
                    " failed: ", inError.what());
    }
}

// Offers each occupied group and at most one free one, then hands the choice to
// AssignVoiceToGroup. Item ids are the group index plus 1, because a popup menu returns 0 when it
// is dismissed.
void PresetMultiLoaderComponent::ShowAssignMenu(MultiLoaderVoice& ioVoice)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    const Leaders leaders = GetGroupLeaders();
    int free = -1;
    for (std::size_t j = 0; j < leaders.size(); ++j)
    {
        if (leaders[j].mGroupId == -1)
        {
            // Only the first free index is kept. With four voices in groups 0 and 1, indices 2 and
            // 3 are free, so "Create New group" gets id 3 and picking it assigns group 2.
            if (free == -1)
                free = static_cast<int>(j);
            continue;
        }
        menu.addItem(static_cast<int>(j) + 1, "G" + std::to_string(j + 1) + ": " + leaders[j].mPreset.mName, true,
                     false);
    }
    menu.addSeparator();
    // With every voice leading its own group there is no new group to offer.
    if (free != -1)
        menu.addItem(free + 1, "Create New group", true, false);
    const int result = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(ioVoice.mGroupDisplay));
    if (result == 0)
        return;
    AssignVoiceToGroup(ioVoice.mIndex, result - 1);
}

// Moves one voice to a group, with two outcomes: an empty target makes the voice the first of a
// new group with its own sound, an occupied one makes it a copy of the group's leader. An index
// out of range changes nothing and records nothing.
void PresetMultiLoaderComponent::AssignVoiceToGroup(int inVoice, int inGroup)
{
    // These are copies taken before the voice changes its group. Taken afterwards, the voice would
    // show up as leader of an empty target, and the test for a new group below could not tell the
    // two cases apart.
    const Leaders leaders = GetGroupLeaders();
    if (!IsVoiceIndex(inVoice) || inGroup < 0 || static_cast<std::size_t>(inGroup) >= leaders.size())
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(inVoice)];
    // Read before the assignment below, because the undo entry needs the old group. Its text
    // counts from 1: a move from group 0 to group 2 reads "1 --> 3".
    const int previous = voice.mGroupId;
    if (IUndoSystem* undo = mPresetManager->GetUndoSystem())
        undo->AddLambdaChange(
            [this, inVoice, inGroup] {
                AssignVoiceToGroup(inVoice, inGroup);
                return true;
            },
            [this, inVoice, previous] {
                AssignVoiceToGroup(inVoice, previous);
                return true;
            },
            "Assign Voice " + std::to_string(inVoice + 1) + " to Group : " + std::to_string(previous + 1) + " --> " +
                std::to_string(inGroup + 1));
    const MultiLoaderVoice& target = leaders[static_cast<std::size_t>(inGroup)];
    CLog::Write("gui", kLogNotice, "Assign Voice to group ", target.mGroupId, " not yet assigned");
    // Set before the search for a shared name, which skips members of inGroup: the voice would
    // otherwise find itself and always count as a duplicate.
    voice.mGroupId = inGroup;
    if (voice.mGroupDisplay != nullptr)
    {
        voice.mGroupDisplay->SetText(std::to_string(inGroup + 1));
        voice.mGroupDisplay->repaint();
    }

    if (target.mIndex == -1)
    {
        // A new group: a voice elsewhere with the same preset name makes this
        // one's name carry the group number, so that the two read apart.
        const bool shared = std::any_of(mVoices.begin(), mVoices.end(), [&](const MultiLoaderVoice& inOther) {
            return inOther.mPreset.mName == voice.mPreset.mName && inOther.mGroupId != inGroup;
        });
        if (shared)
        {
            // Only a suffix of our own is replaced, whatever its length: cutting
            // a fixed four characters would eat into the name from group 10 on
            // (" (10)" is five), and into a name the user changed since, and the
            // voice saves its preset under that mangled name.
            const std::string base =
                voice.mNameSuffixed ? WithoutGroupSuffix(voice.mPreset.mName) : voice.mPreset.mName;
            // A voice whose name was already extended here, such as "Bass (1)", becomes "Bass (2)"
            // in group 2 and not "Bass (1) (2)".
            voice.mPreset.mName = base + " (" + std::to_string(inGroup) + ")";
            // Marks the suffix as added here. A preset whose own name ends in " (3)" has no such
            // mark, so its name is kept whole.
            voice.mNameSuffixed = true;
            CLog::Write("gui", kLogNotice, "Update Preset Name on voice ", inVoice, " to ", voice.mPreset.mName);
            voice.mLoader->ShowPreset(voice.mPreset);
            SyncVoicePresets();
        }
        // No parameter values are copied on this path: the voice that opens a group keeps its own
        // sound.
        return;
    }

    // The voices of a group share one preset, so the voice takes over the leader's identity on the
    // display, in mPreset and in the manager's list, and then the leader's parameter values.
    const int leader = target.mIndex;
    CLog::Write("gui", kLogNotice, "Copy voice ", leader, " to ", inVoice, " onto group ", inGroup);
    const PresetDataId preset = mVoices[static_cast<std::size_t>(leader)].mPreset;
    voice.mLoader->ShowPreset(preset);
    voice.mPreset = preset;
    SyncVoicePresets();
    SendSingleStateChanged();
    mPresetManager->CopyGroupValues(leader, inVoice);
}

// Loads the neighbour of the selected preset in the order of the voice's own popup menu. There is
// no wrap-around, and nothing happens when the selected preset is not in the list.
void PresetMultiLoaderComponent::StepVoice(MultiLoaderVoice& ioVoice, bool inForward)
{
    PresetLoaderComponent& loader = *ioVoice.mLoader;
    PresetPopupMenu& menu = loader.GetPopupMenu();
    // The items to step through are those of the menu, so an empty menu is asked for its packs
    // first. If it stays empty, the search below finds nothing and the step ends.
    if (menu.mItems.empty())
        menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    const bool partOfMulti =
        menu.mLoadMode == PresetPopupMenu::kLoadSingle && menu.mSelectedPreset.mMode == PresetDataId::eMode_Multi;
    // A multi can be listed once per part. Stepping starts from its last part going forward and
    // from its first going back, so that the step leaves the multi instead of moving inside it:
    // for instrument 13 with 12 slots these are parts 11 and 0.
    const int wantedPart = inForward ? static_cast<int>(GetSlotCount(menu.mQueryInstrumentId)) - 1 : 0;
    const auto current = std::find_if(menu.mItems.begin(), menu.mItems.end(), [&](const PresetPopupMenuItem& inItem) {
        return inItem.mPreset == menu.mSelectedPreset && (!partOfMulti || inItem.mPart == wantedPart);
    });
    if (current == menu.mItems.end())
        return;
    std::vector<PresetPopupMenuItem>::iterator target;
    if (inForward)
    {
        if (current + 1 == menu.mItems.end())
            return;
        target = current + 1;
    }
    else
    {
        if (current == menu.mItems.begin())
            return;
        target = current - 1;
    }
    // The step asks for part 0 of the target, whatever part the item has. LoadPresetIntoGroup
    // takes the part from this menu and refuses a multi whose part is -1.
    menu.mSelectedPart = 0;
    loader.ShowPreset(target->mPreset);
    // The load goes to the whole group of the voice, not to this voice alone. The voice is looked
    // up by the name of its loader.
    LoadPresetIntoGroup(loader.getName().toStdString());
}

void PresetMultiLoaderComponent::ConfirmReset(const MultiLoaderVoice& inVoice)
{
    // InitAfterAllGUILoaded requires the popup as soon as one voice has a reset button. The
    // exception ends in the log of the click handler.
    if (mMessagePopup == nullptr)
        throw std::runtime_error(
            "PresetMultiLoaderComponent: MessagePopup not found. (Required if you have Reset buttons)");
    // The button's callback runs after this method has returned, so it captures the index by value
    // and not the reference to the voice.
    const int index = inVoice.mIndex;
    mMessagePopup->SetKind(MessagePopup::kInformationKind);
    mMessagePopup->SetTitleText("Reset");
    const std::string message = "Are you sure you want to reset this " + mSingleType + "?";
    if (!message.empty())
        mMessagePopup->SetMessageText(message);
    mMessagePopup->SetButton(
        0, "Reset", [this, index] { return ResetVoice(index); }, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true);
    mMessagePopup->Open();
}

// Resets one voice either by loading the configured factory preset or, when none is configured, by
// applying an empty preset to its parameters. Listeners and the manager's list are updated at the
// end in both cases.
bool PresetMultiLoaderComponent::ResetVoice(int inVoice)
{
    if (!IsVoiceIndex(inVoice))
        return true;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(inVoice)];
    voice.mLoader->ShowPreset(PresetDataId());
    if (!mResetPresetName.empty())
    {
        PresetDataId id(std::string(FactoryPackName), mResetPresetName, "", "");
        // The factory preset is looked for under the instrument of the preset the voice holds now,
        // as the attribute gives only a name.
        id.mInstrumentId = voice.mPreset.mInstrumentId;
        mPresetManager->LoadPresetIntoGroup(id, 0, inVoice);
        // Read again after the load, so that the voice takes the identity the manager now holds.
        // SyncVoicePresets below writes mPreset back into that list and would otherwise restore
        // the old one.
        const std::vector<PresetDataId> list = GetEntryList();
        if (static_cast<std::size_t>(inVoice) < list.size())
        {
            voice.mPreset = list[static_cast<std::size_t>(inVoice)];
            voice.mLoader->ShowPreset(voice.mPreset);
        }
    }
    else
    {
        const std::uint32_t part = static_cast<std::uint32_t>(std::max(mPresetManager->GetEditedPart(), 0));
        // The loading state is set around the whole run of parameter changes and must be cleared
        // with the same part, which is why the part is worked out once.
        mPresetManager->SetPresetLoadingParam(true, part);
        IPresetParamWrapper& wrapper = mPresetManager->GetPresetParamWrapper();
        wrapper.SelectCopyContext();
        const PresetData empty;
        for (std::uint32_t id : wrapper.GetGroupParamIds(inVoice, part))
            wrapper.ApplyValue(empty, id, 0);
        mPresetManager->SetPresetLoadingParam(false, part);
    }
    mSingleWasReset(inVoice);
    SyncVoicePresets();
    SendSingleStateChanged();
    return true;
}

// Reads the selection of the loader's menu, not the voice's mPreset. An index out of range gives
// an empty item, so callers need no check of their own.
PresetPopupMenuItem PresetMultiLoaderComponent::GetVoicePresetId(int inVoice) const
{
    if (!IsVoiceIndex(inVoice))
        return {};
    const PresetPopupMenu& menu = mVoices[static_cast<std::size_t>(inVoice)].mLoader->GetPopupMenu();
    return {menu.mSelectedPreset, menu.mSelectedPart};
}

// Turns the values of the remembered voice into a preset of its own and saves it under the
// identity chosen in the popup.
void PresetMultiLoaderComponent::PopupSaveOk(const PresetDataId& inPreset, bool /*inFlag*/)
{
    const int voice = mSavingVoice;
    const PresetPopupMenuItem item = GetVoicePresetId(voice);
    const int edited = mPresetManager->GetEditedPart();
    PresetData data = mPresetManager->GetPresetParamWrapper().GetGroupPresetData(
        voice, static_cast<std::uint32_t>(std::max(edited, 0)));
    // Part 0 needs no conversion. The values of any other part are first converted from that slot
    // to a single of the product, with the product's instrument id set and the slot lists emptied
    // beforehand.
    if (edited != 0)
    {
        data.mId.mInstrumentId = kProductInstrumentId;
        data.mSlotIds.clear();
        data.mSlotPartIds.clear();
        data.ConvertMeridoxSlotToPluginSingle(static_cast<std::uint32_t>(edited), false);
    }
    // The identity is set twice: the voice's own is in place during the conversion to child 0, and
    // the chosen one comes last so that the file gets the chosen name and bank.
    data.mId = item.mPreset;
    data.ConvertPresetChildXToChildY(static_cast<std::uint32_t>(std::max(voice, 0)), 0);
    data.mId.mMode = PresetDataId::eMode_Single;
    data.mSlotIds.clear();
    data.mSlotPartIds.clear();
    data.mId = inPreset;
    SaveVoicePreset(std::move(data));
}

// Saves the preset and loads it back into the voice's group. A preset without a name or a bank is
// not written, but the display is refreshed all the same.
void PresetMultiLoaderComponent::SaveVoicePreset(PresetData inPreset)
{
    if (!inPreset.mId.mName.empty() && !inPreset.mId.mPack.empty())
    {
        // Must come before the save, so that the file holds the updated versions.
        mPresetManager->GetPresetParamWrapper().UpdatePresetVersions(inPreset);
        const IPresetManager::SaveFileResult saved =
            mPresetManager->SavePresetFileAndUpdatePresetList(inPreset, 0, false, true);
        if (!saved.mOk)
            // The voice keeps what it holds: nothing was written to load back.
            ShowSaveError(inPreset.mId);
        else
        {
            PresetLoaderComponent& loader = *mVoices.at(static_cast<std::size_t>(mSavingVoice)).mLoader;
            loader.ShowPreset(inPreset.mId);
            LoadPresetIntoGroup(loader.getName().toStdString());
        }
    }
    // Runs after success, failure and a skipped save alike. It reads the voices again from the
    // manager, and the first voice's group becomes the current one.
    OnCurrentPresetChanged();
}

// Logs before looking for the popup, because a layout without reset buttons may have none and the
// failure should still leave a trace.
void PresetMultiLoaderComponent::ShowSaveError(const PresetDataId& inPreset)
{
    const std::string message =
        "The preset \"" + inPreset.mName + "\" could not be saved in the bank \"" + inPreset.mPack + "\".";
    CLog::Write("gui", kLogError, "[PresetMultiLoaderComponent] ", message);
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(message);
    mMessagePopup->Open();
}

// Renames every voice in the group of the given voice, one at a time, and shows the names the
// manager then holds.
void PresetMultiLoaderComponent::RenameGroup(const std::string& inName, int inVoice)
{
    if (!IsVoiceIndex(inVoice))
        return;
    const int group = mVoices[static_cast<std::size_t>(inVoice)].mGroupId;
    for (MultiLoaderVoice& voice : mVoices)
    {
        if (voice.mGroupId != group)
            continue;
        const PresetPopupMenuItem old = GetVoicePresetId(voice.mIndex);
        IUndoSystem* undo = mPresetManager->GetUndoSystem();
        // The undo and redo actions call this method again, so nothing is recorded while the undo
        // system is busy. An unchanged name gives no entry either.
        if (undo != nullptr && !undo->IsBusy() && inName != old.mPreset.mName)
        {
            // Each voice's rename is an entry of its own, though the loop
            // records them within the history's merge window: otherwise they
            // would fold into the previous entry, and the first of them into
            // whatever edit came just before the rename.
            const std::string oldName = old.mPreset.mName;
            undo->AddUserLambdaChange(
                [this, inName, inVoice] {
                    RenameGroup(inName, inVoice);
                    return true;
                },
                [this, oldName, inVoice] {
                    RenameGroup(oldName, inVoice);
                    return true;
                },
                "Single " + std::to_string(inVoice + 1) + " rename : " + oldName + " --> " + inName);
        }
        // Only the name is filled in; the rest of the identity stays at its defaults.
        PresetDataId renamed;
        renamed.mName = inName;
        mPresetManager->RenameGroup(renamed, static_cast<std::uint32_t>(std::max(mPartNumber, 0)),
                                    static_cast<std::uint32_t>(voice.mIndex));
        // Fetched after the rename, since GetEntryList returns a copy and an earlier one would
        // still hold the old name. A voice beyond the end of the list keeps its display.
        const std::vector<PresetDataId> list = GetEntryList();
        if (static_cast<std::size_t>(voice.mIndex) < list.size())
        {
            voice.mLoader->ShowPreset(list[static_cast<std::size_t>(voice.mIndex)]);
            voice.mLoader->RefreshName();
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
