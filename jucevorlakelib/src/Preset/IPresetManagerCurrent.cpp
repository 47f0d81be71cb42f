// The preset being edited: how a preset becomes current (whole or in one part
// of a container), how edits and renames are announced, the conversions
// between single and multi, and group copies and loads.
#include "Preset/IPresetManager.h"

#include "IUndoSystem.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

constexpr const char* kCategory = "preset";

// Runs the function when the scope ends, also by an exception.
template <typename Function>
class ScopeExit
{
public:
    explicit ScopeExit(Function inFunction) : mFunction(std::move(inFunction)) {}
    // Destructors are implicitly noexcept, so an exception leaving the function here ends the
    // process. Guards in one scope run in reverse order of declaration.
    ~ScopeExit() { mFunction(); }
    // Not copyable, since the copy and the source would both run the function.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Function mFunction;
};

// There is no lower bound to test because the arguments are unsigned: an index of -1 cast to
// std::size_t becomes a huge number and fails the comparison. On an empty list nothing is valid,
// not even 0.
bool IsValidIndex(std::size_t inIndex, std::size_t inSize)
{
    return inIndex < inSize;
}

} // namespace

// -- Folders ---------------------------------------------------------------------------------

std::filesystem::path IPresetManager::GetPresetFilesFolder() const
{
    // The preset files are looked for next to the database file. Without a database, or when it
    // has no file path, the presets root folder is used.
    if (mPresetDatabase != nullptr)
    {
        const std::filesystem::path database = mPresetDatabase->GetDatabaseFilePath();
        if (!database.empty())
            return database.parent_path();
    }
    return PresetPathFromUtf8(GetPresetsRootFolder());
}

// -- Current preset ----------------------------------------------------------------------------

void IPresetManager::SetCurrentPreset(const PresetData& inPreset, const std::filesystem::path& inPath,
                                      std::uint32_t inPart)
{
    // inPart is 0 for the whole preset and counts from 1 for the parts of a container, so part n
    // is index n - 1 in the slot lists.
    mLoadedPart = inPart;
    mCurrentFilePath = inPath;
    if (inPath.empty())
    {
        // With no path given, the path is built as for a saved preset: the preset files folder,
        // then the instrument's full name, then the file path the id derives from its own fields
        // and factory flag.
        const std::filesystem::path folder =
            GetPresetFilesFolder() / PresetPathFromUtf8(InstrumentCatalog::GetFullName(
                                         static_cast<std::uint32_t>(inPreset.mId.mInstrumentId), true));
        mCurrentFilePath = inPreset.mId.GetFilePath(folder, inPreset.mId.mFactory);
        CLog::Write(kCategory, kLogInfo, "SetCurrentPreset -> Got an empty path, set path to ",
                    PresetPathToUtf8(mCurrentFilePath));
    }

    // A single preset replaces the whole current preset even when inPart is 1 or more. Only a
    // preset of another mode aimed at a part is merged into the current one, and that branch
    // leaves mModified and the undo history's clean mark as they were.
    if (inPart == 0 || inPreset.mId.mMode == PresetDataId::eMode_Single)
    {
        mCurrentPreset = inPreset;
        // Keeps one group list per slot, which the lookups by slot index in this class count on.
        // New lists start empty.
        if (inPart == 0)
            mCurrentPreset.mSlotPartIds.resize(mCurrentPreset.mSlotIds.size());
        mModified = false;
        // As saved or loaded: the history's place for an undo to come back to.
        if (IUndoSystem* undo = GetUndoSystem())
            undo->MarkClean();
    }
    else
    {
        // The given multi preset goes into part n of the current container.
        const std::size_t slot = inPart - 1;
        // A current preset without slots is first turned into a container. This comes before the
        // resize below, which takes its size from the slot list.
        if (mCurrentPreset.mSlotIds.empty())
            mCurrentPreset.ConvertPresetToMeridoxSlot(inPart, inPreset.mId.mMode);
        mCurrentPreset.mSlotPartIds.resize(mCurrentPreset.mSlotIds.size());
        // The part is removed before anything is copied in. The loops over mValues and mData
        // further down add and overwrite keys but erase none, so they cannot clear out what the
        // previous preset left behind.
        mCurrentPreset.RemoveSlot(inPart);
        // A slot id or group list the current preset has no room for is not
        // copied. An out-of-range exception here would leave the load that
        // calls this half committed (the values of the part are already in the
        // engine, the current preset's record not), and growing the lists
        // would give the container a slot its instrument does not have, saved
        // with the next preset; so the record keeps what fits.
        if (IsValidIndex(slot, inPreset.mSlotIds.size()) && IsValidIndex(slot, mCurrentPreset.mSlotIds.size()))
            mCurrentPreset.mSlotIds[slot] = inPreset.mSlotIds[slot];
        if (IsValidIndex(slot, inPreset.mSlotPartIds.size()) && IsValidIndex(slot, mCurrentPreset.mSlotPartIds.size()))
            mCurrentPreset.mSlotPartIds[slot] = inPreset.mSlotPartIds[slot];
        PresetDataId& id = mCurrentPreset.mId;
        // The container's id repeats the instrument and variation of parts 1 and 2, so both must
        // follow the slot just written. Other parts have no such fields here.
        if ((inPart == 1 || inPart == 2) && IsValidIndex(slot, mCurrentPreset.mSlotIds.size()))
        {
            const PresetDataId& part = mCurrentPreset.mSlotIds[slot];
            (inPart == 1 ? id.mInstrumentPart1 : id.mInstrumentPart2) = part.mInstrumentId;
            (inPart == 1 ? id.mInstrumentPart1VariationIdx : id.mInstrumentPart2VariationIdx) = part.mVariation;
            // An instrument id of 0 in the slot puts the container in multi mode.
            if (part.mInstrumentId == 0)
                id.mMode = PresetDataId::eMode_Multi;
        }
        for (const auto& [key, value] : inPreset.mValues)
            mCurrentPreset.mValues[key] = value;
        for (const auto& [key, text] : inPreset.mData)
            mCurrentPreset.mData[key] = text;
    }

    // Runs after both branches, so it works on the finished preset. Without a parameter wrapper
    // the step is skipped, and the change is still announced.
    if (mPresetParamWrapper)
        mPresetParamWrapper->UpdatePresetVersions(mCurrentPreset);
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
}

// inMode is compared and stored as an instrument id: that of the container the preset is to appear
// in. If it is not multi capable, the id is taken over unchanged and the slots stay as they are.
// inId is read again after the current id has been rewritten, so it must not refer into
// mCurrentPreset.
void IPresetManager::SetCurrentPresetDataWithMode(const PresetDataId& inId, std::uint32_t inMode)
{
    PresetDataId& id = mCurrentPreset.mId;
    id = inId;
    if (!IsMultiCapableInstrument(static_cast<std::int32_t>(inMode)))
        return;
    const std::int32_t instrument = inId.mInstrumentId;
    // Forcing single mode here also makes the test below fall through, so a preset of a plain
    // instrument gets a fresh slot list.
    if (!IsMultiCapableInstrument(instrument))
        id.mMode = PresetDataId::eMode_Single;
    id.mInstrumentPart1 = instrument;
    id.mInstVersionPart1 = inId.mInstrumentVersion;
    id.mInstrumentId = static_cast<std::int32_t>(inMode);
    id.mInstrumentVersion = inId.mMeridoxVersionLast;
    if (id.mMode == PresetDataId::eMode_Multi)
        return;
    // Two slots: the given preset in the first, a default id in the second. A multi has already
    // returned and keeps its list.
    mCurrentPreset.mSlotIds.assign(2, PresetDataId());
    mCurrentPreset.mSlotIds[0] = inId;
}

// Finds the id that the edit belongs to. With part 2 and entry 1, a multi in slot 1 yields
// mSlotPartIds[1][1] and entry 1; if that slot is not a multi, or its list is too short, the
// slot's own id is announced with entry -1. With part 0, a multi yields mSlotIds[inEntry],
// anything else the whole preset with entry -1.
void IPresetManager::MarkPresetModified(std::uint32_t /*inParamId*/, std::uint32_t inPart, std::uint32_t inEntry)
{
    // Set before the range check, so an edit in a part without a slot still marks the preset as
    // modified, though it is not announced.
    mModified = true;
    PresetDataId id;
    int entry = static_cast<int>(inEntry);
    if (inPart >= 1)
    {
        const std::size_t slot = inPart - 1;
        if (!IsValidIndex(slot, mCurrentPreset.mSlotIds.size()))
            return;
        const PresetDataId& slotId = mCurrentPreset.mSlotIds[slot];
        if (slotId.mMode == PresetDataId::eMode_Multi && IsValidIndex(slot, mCurrentPreset.mSlotPartIds.size()) &&
            IsValidIndex(inEntry, mCurrentPreset.mSlotPartIds[slot].size()))
            id = mCurrentPreset.mSlotPartIds[slot][inEntry];
        else
        {
            id = slotId;
            entry = -1;
        }
    }
    else if (mCurrentPreset.mId.mMode == PresetDataId::eMode_Multi &&
             IsValidIndex(inEntry, mCurrentPreset.mSlotIds.size()))
        id = mCurrentPreset.mSlotIds[inEntry];
    else
    {
        id = mCurrentPreset.mId;
        entry = -1;
    }
    if (mListeners.empty())
        return;
    // The notification carries only the kind of message, so its details have to be in these
    // members before the call.
    mNotifiedId = id;
    mNotifiedPart = static_cast<int>(inPart);
    mNotifiedEntry = entry;
    NotifyOnMessageThread(IPresetManagerMessageListener::kPresetModified);
}

// Only the name is taken from inId. If part and group lead to no entry, nothing changes: no
// modified flag and no message.
void IPresetManager::RenameGroup(const PresetDataId& inId, std::uint32_t inPart, std::uint32_t inGroup)
{
    PresetDataId* renamed = nullptr;
    int slotIndex = 0;
    if (inPart >= 1)
    {
        const std::size_t slot = inPart - 1;
        if (IsValidIndex(slot, mCurrentPreset.mSlotPartIds.size()) &&
            IsValidIndex(inGroup, mCurrentPreset.mSlotPartIds[slot].size()))
        {
            renamed = &mCurrentPreset.mSlotPartIds[slot][inGroup];
            slotIndex = static_cast<int>(slot);
        }
    }
    else if (IsValidIndex(inGroup, mCurrentPreset.mSlotIds.size()))
    {
        renamed = &mCurrentPreset.mSlotIds[inGroup];
        slotIndex = static_cast<int>(inGroup);
    }
    if (renamed == nullptr)
        return;
    renamed->mName = inId.mName;
    mModified = true;
    if (mListeners.empty())
        return;
    // The announced id is the slot that holds the renamed group.
    mNotifiedId = IsValidIndex(static_cast<std::size_t>(slotIndex), mCurrentPreset.mSlotIds.size())
                      ? mCurrentPreset.mSlotIds[static_cast<std::size_t>(slotIndex)]
                      : *renamed;
    mNotifiedPart = static_cast<int>(inPart);
    mNotifiedEntry = static_cast<int>(inGroup);
    NotifyOnMessageThread(IPresetManagerMessageListener::kPresetModified);
}

// Returns a reference into the current preset, so changes through it are edits. It must not be
// kept across a resize of the slot or group lists. Edited part 1 gives mSlotPartIds[0]; part 0, a
// part without a slot or an instrument that is not multi capable gives the top-level slots.
std::vector<PresetDataId>& IPresetManager::GetEditedGroupList()
{
    if (IsMultiCapableInstrument(mCurrentPreset.mId.mInstrumentId) && mEditedPart >= 1 &&
        IsValidIndex(static_cast<std::size_t>(mEditedPart - 1), mCurrentPreset.mSlotIds.size()))
    {
        // Always as many group lists as slots.
        if (mCurrentPreset.mSlotPartIds.size() < mCurrentPreset.mSlotIds.size())
            mCurrentPreset.mSlotPartIds.resize(mCurrentPreset.mSlotIds.size());
        return mCurrentPreset.mSlotPartIds[static_cast<std::size_t>(mEditedPart - 1)];
    }
    return mCurrentPreset.mSlotIds;
}

std::string IPresetManager::GetModifiedMarker() const
{
    return mModified ? "*" : "";
}

bool IPresetManager::CopyGroupValues(int inSourceGroup, int inTargetGroup)
{
    const std::uint32_t part = static_cast<std::uint32_t>(std::max(mEditedPart, 0));
    // Fetched before the loading state is switched on, so an exception here leaves no state to
    // undo.
    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    SetPresetLoadingParam(true, part);
    ScopeExit loadingOff([this, part] { SetPresetLoadingParam(false, part); });
    wrapper.SelectCopyContext();
    return wrapper.CopyGroup(inSourceGroup, inTargetGroup, part);
}

bool IPresetManager::LoadPresetIntoGroup(const PresetDataId& inId, int inSourceGroup, int inTargetGroup)
{
    const std::uint32_t part = static_cast<std::uint32_t>(std::max(mEditedPart, 0));
    IUndoSystem* undo = GetUndoSystem();
    // A transaction is opened only if none is running; otherwise the load becomes part of the
    // caller's, which the caller ends.
    const bool transaction = undo != nullptr && !undo->IsInTransaction();
    // Groups count from 0 but are shown from 1: target group 2 reads "Single 3 Load : " and the
    // preset's name.
    if (transaction)
        undo->BeginTransaction("Single " + std::to_string(inTargetGroup + 1) + " Load : " + inId.mName, true);
    ScopeExit endTransaction([undo, transaction] {
        if (transaction)
            undo->EndTransaction(false);
    });

    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    SetPresetLoadingParam(true, part);
    // Declared after endTransaction, so the loading state is switched off while the transaction is
    // still open, on the early return as well.
    ScopeExit loadingOff([this, part] { SetPresetLoadingParam(false, part); });
    wrapper.SelectCopyContext();

    // The result is invalid if there is no database, the preset has no file path or the file
    // cannot be read.
    ReadForExportResult read = ReadPresetForExport(inId);
    // A negative target names no group, and -1 is the group of the part's
    // parameters that belong to no group: loaded there, the file's values
    // would overwrite the whole part's ungrouped settings.
    if (!read.mValid || inTargetGroup < 0)
        return false;
    PresetData& preset = read.mPreset;
    // The values are moved to the target group first and then into the edited part, because the
    // ids requested below are those of the target group in that part. A negative source group
    // counts as group 0.
    preset.ConvertPresetChildXToChildY(static_cast<std::uint32_t>(std::max(inSourceGroup, 0)),
                                       static_cast<std::uint32_t>(inTargetGroup));
    preset.ConvertPresetToMeridoxSlot(part, 2);
    const IPresetParamWrapper::ParamIds ids = wrapper.GetGroupParamIds(inTargetGroup, part);
    const bool applied = wrapper.ApplyValues(ids, preset, part, 0);
    // The group is listed under the new preset only once its values were applied, so a failed load
    // keeps the old entry.
    if (applied)
    {
        std::vector<PresetDataId>& list = GetEditedGroupList();
        if (IsValidIndex(static_cast<std::size_t>(inTargetGroup), list.size()))
            list[static_cast<std::size_t>(inTargetGroup)] = inId;
    }
    return applied;
}

// -- Single and multi ----------------------------------------------------------------------------

bool IPresetManager::ConvertToMulti()
{
    PresetDataId& id = mCurrentPreset.mId;
    CLog::Write(kCategory, kLogNotice, "Convert Single On Slot 1 To Multi ", id.GetDebugDescription());
    id.mMode = PresetDataId::eMode_Multi;
    id.mSlotFlagA = true; // multi activated
    // For instrument 1 or 60 with parts 5 and 7 the flag is set; with parts 5 and 0 it is left
    // alone.
    if ((id.mInstrumentId == 1 || id.mInstrumentId == 60) && id.mInstrumentPart1 != 0 && id.mInstrumentPart2 != 0 &&
        !id.mSlotFlagB)
        id.mSlotFlagB = true; // both parts in use
    mModified = true;
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
    return true;
}

bool IPresetManager::ConvertToSingle(int inRemovedSlot)
{
    CLog::Write(kCategory, kLogNotice, "Turn Multi to Single By removing slot ", inRemovedSlot);
    mCurrentPreset.mId.mMode = PresetDataId::eMode_Single;
    // The preset takes the name of the slot that stays: removing slot 2 takes index 0, any other
    // value index 1. Without exactly two slots the name is kept.
    if (mCurrentPreset.mSlotIds.size() == 2)
        mCurrentPreset.mId.mName = mCurrentPreset.mSlotIds[inRemovedSlot == 2 ? 0 : 1].mName;
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
    return true;
}

void IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool inCopyValues)
{
    // A copy, not a reference: it fills the group list below and must still be in single mode
    // then, while the stored id becomes multi afterwards.
    const PresetDataId edited = GetEditedPresetId();
    CLog::Write(kCategory, kLogNotice, "Convert Single To Multi ", edited.GetDebugDescription());
    if (edited.mMode == PresetDataId::eMode_Multi)
        return;

    IUndoSystem* undo = GetUndoSystem();
    const bool transaction = undo != nullptr && !undo->IsInTransaction();
    if (transaction)
    {
        BeginPresetChange(false);
        undo->BeginTransaction("Convert to Multi", true);
    }
    // Also when the copy throws (no parameter wrapper): a transaction left
    // open would take every later edit into this one entry.
    ScopeExit endTransaction([this, undo, transaction] {
        if (!transaction)
            return;
        RestoreUndoRecording(false, false);
        undo->EndTransaction(true);
    });

    GetEditedGroupList().assign(GetSlotCount(edited.mInstrumentId), edited);
    // When the top-level slots were the list just filled, their number may have changed. All group
    // lists are then replaced by empty ones, one per slot.
    if (mCurrentPreset.mSlotIds.size() != mCurrentPreset.mSlotPartIds.size())
        mCurrentPreset.mSlotPartIds.assign(mCurrentPreset.mSlotIds.size(), {});
    const_cast<PresetDataId&>(GetEditedPresetId()).mMode = PresetDataId::eMode_Multi;

    if (inCopyValues)
    {
        GetPresetParamWrapper().SelectCopyContext();
        const int groups = static_cast<int>(GetEditedGroupList().size());
        // Group 0 is the source, so copying starts at 1: four groups mean copies from 0 to 1, 2
        // and 3.
        for (int group = 1; group < groups; ++group)
            CopyGroupValues(0, group);
    }
    UpdatePresetModeParam(mEditedPart);
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
}

void IPresetManager::ConvertCurrentEditedPresetFromMultiToSingle()
{
    // Here a reference is needed, as the mode is changed in the stored preset itself. The group
    // list is not touched.
    PresetDataId& edited = const_cast<PresetDataId&>(GetEditedPresetId());
    CLog::Write(kCategory, kLogNotice, "Convert Multi To Single ", edited.GetDebugDescription());
    edited.mMode = PresetDataId::eMode_Single;
    UpdatePresetModeParam(mEditedPart);
    NotifyOnMessageThread(IPresetManagerMessageListener::kCurrentPresetChanged);
}

} // namespace Vorlake::JuceVorlakeLib
