/*
 * Keeps a row of voice widgets in step with the preset manager and sorts the voices into groups
 * that share a preset. UpdateAfterChildrenLoading must build the voices before
 * InitAfterAllGUILoaded looks for the popups and fills the display for the first time. From then
 * on a change in the manager flows through OnCurrentPresetChanged, which reads the identities
 * again, recomputes the groups and sends the signals. In the other direction, a pick in a voice's
 * loader reaches LoadPresetIntoGroup, which loads every voice of the group and writes the
 * identities back to the manager's list. Both directions share mVoices and mCurrentGroup, the
 * group being edited; ids count from 0 and are shown from 1.
 */
#include "Preset/PresetMultiLoaderComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
constexpr const char* kNoFreeGroup = "PresetMultiLoaderComponent : No free group - dont change the active one's";
} // namespace

// A voice without a single button counts as enabled, so a layout that leaves these buttons out can
// still select every group.
bool MultiLoaderVoice::IsEnabled() const
{
    return mSingleButton == nullptr || mSingleButton->GetToggleState();
}

// The number of voices must be given, the other two attributes have defaults. The single type
// appears in the reset question, by default "reset this single?", and an empty reset preset name
// makes ResetVoice apply an empty preset instead of loading one.
PresetMultiLoaderAttributes PresetMultiLoaderAttributes::ReadFromXml(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    PresetMultiLoaderAttributes attributes;
    attributes.mNbChild =
        XMLUtils::GetRequiredAttributeWithMax<int>("nb-child", &inNode, style, ioShared.mDoubleConstants);
    attributes.mSingleType =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("single-type", &inNode, style, "single"));
    attributes.mResetPresetName =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("reset-preset-name", &inNode, style, ""));
    return attributes;
}

// The manager is used at once and again in the destructor, so it must not be null and must outlive
// this component.
PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& inName, IPresetManager* inManager,
                                                       const PresetMultiLoaderAttributes& inAttributes,
                                                       int inPartNumber)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), PresetMultiLoaderAttributes(inAttributes),
      mPresetManager(inManager), mPartNumber(inPartNumber)
{
    mPresetManager->AddListener(this);
    RegisterSignal<void(int, int)>("Children_State_Changed", &mChildrenStateChanged);
    RegisterSignal<void(const std::string&)>("CurrentGroupChanged_PresetName", &mCurrentGroupPresetName);
    RegisterSignal<void(const std::string&)>("CurrentGroupChanged_Id", &mCurrentGroupId);
    RegisterSignal<void(int)>("SingleWasReset", &mSingleWasReset);
    // The argument is the name of the loader component that changed. UpdateAfterChildrenLoading
    // connects each loader to this slot by its name, so it has to be registered before that.
    RegisterSlot<void(const std::string&)>("presetchanged",
                                           [this](const std::string& inName) { LoadPresetIntoGroup(inName); });
    RegisterSlot<void(int)>("presetmodified", [this](int inVoice) {
        mPresetManager->AnnounceModification(mPresetManager->GetCurrentPreset().mId, inVoice, -1);
        RefreshVoice(inVoice);
    });
    // The text argument is ignored; only the direction matters, -1 for the previous enabled group
    // and +1 for the next.
    RegisterSlot<void(const std::string&)>("EditPreviousGroup", [this](const std::string&) { SelectGroup(-1); });
    RegisterSlot<void(const std::string&)>("EditNextGroup", [this](const std::string&) { SelectGroup(+1); });
    RegisterSlot<void(const std::string&, int)>(
        "SetSingleName", [this](const std::string& inName, int inVoice) { RenameGroup(inName, inVoice); });
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    // Undoes the AddListener calls of UpdateAfterChildrenLoading, skipping the widgets a layout
    // left out. The loaders are not in the list because they are connected through a signal, not a
    // listener.
    for (const MultiLoaderVoice& voice : mVoices)
        for (SmartComponent* child :
             {static_cast<SmartComponent*>(voice.mNextButton), static_cast<SmartComponent*>(voice.mPreviousButton),
              static_cast<SmartComponent*>(voice.mSaveButton), static_cast<SmartComponent*>(voice.mResetButton),
              static_cast<SmartComponent*>(voice.mSingleButton), voice.mGroupDisplay})
            if (child != nullptr)
                child->RemoveListener(this);
    mPresetManager->RemoveListener(this);
}

std::unique_ptr<SmartComponent> PresetMultiLoaderComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inName)
{
    const PresetMultiLoaderAttributes attributes = ReadFromXml(inNode, ioBuilder.GetShared());
    return std::make_unique<PresetMultiLoaderComponent>(inName, &GetBuilderPresetManager(ioBuilder), attributes,
                                                        ioBuilder.GetShared().mSlotIndex);
}

// Collects the widgets of each voice by name. The buttons and the group display are optional and
// stay null when absent, but a voice without a loader is an error, since the other methods use
// mLoader without a check.
void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    // A second call would add every voice and every listener twice.
    if (!mVoices.empty())
        return;
    mVoices.reserve(static_cast<std::size_t>(std::max(mNbChild, 0)));
    for (int i = 0; i < mNbChild; ++i)
    {
        // Widget names count from 1: the voice with index 0 looks for
        // "PresetMultiLoader_Button_Single1".
        const std::string n = std::to_string(i + 1);
        const auto button = [&](const std::string& inName) {
            // A child of another type gives null here and is treated like a missing button.
            Button* found = dynamic_cast<Button*>(FindChild(inName + n, true));
            if (found != nullptr)
                found->AddListener(this);
            return found;
        };
        MultiLoaderVoice voice;
        voice.mIndex = i;
        voice.mSingleButton = button("PresetMultiLoader_Button_Single");
        voice.mPreviousButton = button("PresetMultiLoader_Button_previous");
        voice.mNextButton = button("PresetMultiLoader_Button_next");
        voice.mSaveButton = button("PresetMultiLoader_Button_save");
        voice.mResetButton = button("PresetMultiLoader_Button_reset");
        voice.mGroupDisplay = FindChild("PresetMultiLoader_SC_Group" + n, true);
        if (voice.mGroupDisplay != nullptr)
            voice.mGroupDisplay->AddListener(this);
        voice.mLoader = dynamic_cast<PresetLoaderComponent*>(FindChild("PresetMultiLoader_Preset_Single" + n, true));
        if (voice.mLoader == nullptr)
            KYV_THROW("The PresetLoaderComponent has not been defined - PresetMultiLoader_Preset_Single", n);
        // The voices' menus list presets only: the browser's filter is not theirs.
        voice.mLoader->GetPopupMenu().mShowFilterMenu = false;
        if (!SignalConnector(voice.mLoader, this).Connect("ComponentChanged", "presetchanged"))
            KYV_THROW("Cannot connect signal ", "ComponentChanged", " from PresetLoaderComponent to slot ",
                      "presetchanged", " from PresetMultiLoaderComponent");
        mVoices.push_back(voice);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    // The save popup is required even when no voice has a save button.
    mSavePopup = &ioShared.GetRequiredComponentAs<PresetSavePopup>("PresetSavePopup", "", "");
    // Depends on the voices found by UpdateAfterChildrenLoading: one reset button is enough to
    // make the message popup mandatory.
    const bool hasReset = std::any_of(mVoices.begin(), mVoices.end(),
                                      [](const MultiLoaderVoice& inVoice) { return inVoice.mResetButton != nullptr; });
    if (hasReset)
        mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "PresetMultiLoaderComponent",
                                                                       "Required if you have Reset buttons.");
    else
    {
        // Without reset buttons the popup is optional: it only tells of failed saves.
        const auto found = ioShared.mComponents.find(std::string("MessagePopup"));
        // A component of that name but of another type leaves the pointer null, and ShowSaveError
        // then only logs.
        if (found != ioShared.mComponents.end())
            mMessagePopup = dynamic_cast<MessagePopup*>(found->second);
    }
    OnCurrentPresetChanged();
}

// -- Preset manager ------------------------------------------------------------------------------

PresetDataId PresetMultiLoaderComponent::GetCurrentIdentity() const
{
    const PresetData& current = mPresetManager->GetCurrentPreset();
    // Part numbers count from 1, so part 2 reads mSlotIds[1]. Part 0, or a part beyond the list,
    // means the whole preset.
    if (mPartNumber >= 1 && static_cast<std::size_t>(mPartNumber) <= current.mSlotIds.size())
        return current.mSlotIds[static_cast<std::size_t>(mPartNumber - 1)];
    return current.mId;
}

std::vector<PresetDataId> PresetMultiLoaderComponent::GetEntryList() const
{
    // Gives the identities of the voices: for part 2 the list mSlotPartIds[1], and without a
    // matching part the preset's own slot list. The result is a copy, so a caller must fetch it
    // again after the manager has changed.
    const PresetData& current = mPresetManager->GetCurrentPreset();
    if (mPartNumber >= 1 && static_cast<std::size_t>(mPartNumber) <= current.mSlotPartIds.size())
        return current.mSlotPartIds[static_cast<std::size_t>(mPartNumber - 1)];
    return current.mSlotIds;
}

void PresetMultiLoaderComponent::OnPresetManagerChanged()
{
    CLog::Write("gui", kLogNotice, "PresetMultiLoaderComponent : the preset manager has changed ");
    OnCurrentPresetChanged();
}

// Rebuilds the whole display from the manager. What the voices held before is overwritten,
// including the group assignment and the current group.
void PresetMultiLoaderComponent::OnCurrentPresetChanged()
{
    const PresetDataId id = GetCurrentIdentity();
    const std::vector<PresetDataId> list = GetEntryList();
    CLog::Write("gui", kLogNotice, "PresetMultiLoaderComponent : the current preset has changed ",
                id.GetDebugDescription());
    for (MultiLoaderVoice& voice : mVoices)
    {
        const std::size_t index = static_cast<std::size_t>(voice.mIndex);
        // A voice without an entry shows the identity of the preset or part itself. With an empty
        // list this holds for every voice; the loaders are then disabled and the other widgets
        // closed.
        voice.mPreset = index < list.size() ? list[index] : id;
        voice.mLoader->ShowPreset(voice.mPreset);
        voice.mLoader->setEnabled(!list.empty());
    }
    for (MultiLoaderVoice& voice : mVoices)
        for (SmartComponent* child :
             {static_cast<SmartComponent*>(voice.mNextButton), static_cast<SmartComponent*>(voice.mPreviousButton),
              static_cast<SmartComponent*>(voice.mSaveButton), static_cast<SmartComponent*>(voice.mResetButton),
              voice.mGroupDisplay})
            if (child != nullptr)
            {
                if (list.empty())
                    child->CloseComponent();
                else
                    child->OpenComponent();
            }
    // The groups are formed from the voices' preset names, so this must follow the loop that sets
    // them. The signals in turn need the new current group.
    ComputeGroups();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::OnPresetModified(const PresetDataId& /*inId*/, int inPart, int inEntry)
{
    // An entry of -1 names no single voice, so nothing is refreshed for it, nor for changes in
    // other parts.
    if (inPart == mPartNumber && inEntry != -1)
        RefreshVoice(inEntry);
}

// -- Voice groups ------------------------------------------------------------------------------

void PresetMultiLoaderComponent::ComputeGroups()
{
    // Gives voices with the same preset name the same group id, in order of first appearance: the
    // names A, B, A, C give the ids 0, 1, 0, 2.
    mCurrentGroup = -1;
    const PresetDataId id = GetCurrentIdentity();
    // Holds the first voice of each group, so a position in it is a group id. The pointers stay
    // valid because mVoices does not grow here.
    std::vector<const MultiLoaderVoice*> seen;
    for (MultiLoaderVoice& voice : mVoices)
    {
        // The voices of a single preset are not grouped by name: all of them go to group 0.
        if (id.mMode == PresetDataId::eMode_Single)
        {
            voice.mGroupId = 0;
            continue;
        }
        // A voice without a group display never joins an earlier voice and opens a group of its
        // own, even when the names match.
        const auto same = voice.mGroupDisplay == nullptr
                              ? seen.end()
                              : std::find_if(seen.begin(), seen.end(), [&](const MultiLoaderVoice* inSeen) {
                                    return inSeen->mPreset.mName == voice.mPreset.mName;
                                });
        if (same != seen.end())
            voice.mGroupId = static_cast<int>(same - seen.begin());
        else
        {
            voice.mGroupId = static_cast<int>(seen.size());
            seen.push_back(&voice);
        }
    }
    for (MultiLoaderVoice& voice : mVoices)
        if (voice.mGroupDisplay != nullptr)
        {
            voice.mGroupDisplay->SetText(std::to_string(voice.mGroupId + 1));
            voice.mGroupDisplay->repaint();
        }
    // The selection is not carried over from the previous preset: the group of the first voice
    // becomes the current one.
    if (!mVoices.empty())
        mCurrentGroup = mVoices.front().mGroupId;
}

void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    CLog::Write("gui", kLogNotice, "PresetMultiLoaderComponent : send single state changed ");
    const bool multi = GetCurrentIdentity().mMode != PresetDataId::eMode_Single;
    // In a multi every voice of the current group is reported as active; in a single only voice 0
    // is, although all voices have group 0.
    for (const MultiLoaderVoice& voice : mVoices)
        mChildrenStateChanged(voice.mIndex, multi ? voice.mGroupId == mCurrentGroup : voice.mIndex == 0);
    const auto current = std::find_if(mVoices.begin(), mVoices.end(), [this](const MultiLoaderVoice& inVoice) {
        return inVoice.mGroupId == mCurrentGroup;
    });
    // When no voice is in the current group, for instance with -1 as long as there are no voices,
    // the name and id signals are not sent.
    if (current == mVoices.end())
        return;
    // The first voice of the group speaks for all of them, since they share a preset. The marker
    // is added here because mPreset holds the plain name.
    mCurrentGroupPresetName(current->mPreset.mName + mPresetManager->GetModifiedMarker());
    mCurrentGroupId(std::to_string(mCurrentGroup + 1));
}

// Updates the shown names after a change in one voice, including the other voices of its group.
void PresetMultiLoaderComponent::RefreshVoice(int inVoice)
{
    if (!IsVoiceIndex(inVoice))
        return;
    MultiLoaderVoice& voice = mVoices[static_cast<std::size_t>(inVoice)];
    const std::string text = voice.mLoader->GetText();
    const std::string marker = mPresetManager->GetModifiedMarker();
    // Must be read before RefreshName, which may change the text. Only a marker of exactly one
    // character is recognised at the end of the text; with any other marker the name counts as
    // unmarked.
    const bool marked = !text.empty() && marker.size() == 1 && text.back() == marker.front();
    voice.mLoader->RefreshName();
    for (MultiLoaderVoice& other : mVoices)
        if (other.mIndex != voice.mIndex && other.mGroupId == voice.mGroupId)
            other.mLoader->RefreshName();
    // The group's name is sent only when the voice was not marked yet, so a series of edits does
    // not repeat the signal each time.
    if (!marked && voice.mGroupId == mCurrentGroup)
        mCurrentGroupPresetName(voice.mPreset.mName + marker);
}

// Writes the identities of the voices into the manager's own list, which is held by reference.
// Only positions present on both sides are written, so a shorter list is not extended and surplus
// entries keep their value.
void PresetMultiLoaderComponent::SyncVoicePresets()
{
    std::vector<PresetDataId>& list = mPresetManager->GetEditedGroupList();
    for (std::size_t i = 0; i < mVoices.size() && i < list.size(); ++i)
        list[i] = mVoices[i].mPreset;
    mPresetManager->AnnounceModification(mPresetManager->GetCurrentPreset().mId, mPresetManager->GetEditedPart(), -1);
}

// Loads the preset picked in one loader into every voice of that loader's group. An unknown loader
// name does nothing.
void PresetMultiLoaderComponent::LoadPresetIntoGroup(const std::string& inLoaderName)
{
    const auto found = std::find_if(mVoices.begin(), mVoices.end(), [&](const MultiLoaderVoice& inVoice) {
        return inVoice.mLoader->getName().toStdString() == inLoaderName;
    });
    if (found == mVoices.end())
        return;
    const int group = found->mGroupId;
    // Copied before the loop, because the loop calls ShowPreset on this same loader and could
    // change the menu being read.
    const PresetDataId preset = found->mLoader->GetPopupMenu().mSelectedPreset;
    const int part = found->mLoader->GetPopupMenu().mSelectedPart;
    // A voice can take one part of a multi but not all of it, and -1 means that no part was
    // chosen. The test comes before the transaction, so a refused load leaves no undo entry.
    if (preset.mMode == PresetDataId::eMode_Multi && part == -1)
    {
        CLog::Write("gui", kLogError, "Cannot copy a complete multi into a part of a multi");
        return;
    }
    IUndoSystem* undo = mPresetManager->GetUndoSystem();
    // When the caller already has a transaction open, the loads become part of it, and this method
    // neither opens nor ends one.
    const bool transaction = undo != nullptr && !undo->IsInTransaction();
    if (transaction)
        undo->BeginTransaction("Group " + std::to_string(group + 1) + " Load : " + preset.mName, true);
    // Ends the transaction on every way out of the method, also when a load throws. The pointer is
    // null when the transaction is not this method's own.
    struct EndTransaction
    {
        IUndoSystem* mUndo;
        ~EndTransaction()
        {
            if (mUndo != nullptr)
                mUndo->EndTransaction(false);
        }
    } end{transaction ? undo : nullptr};
    for (MultiLoaderVoice& voice : mVoices)
        if (voice.mGroupId == group)
        {
            mPresetManager->LoadPresetIntoGroup(preset, part, voice.mIndex);
            voice.mLoader->ShowPreset(preset);
            voice.mPreset = preset;
        }
    // Done once after all voices are set, so the manager gets a complete list. The transaction is
    // still open at this point and ends when the method returns.
    SyncVoicePresets();
    SendSingleStateChanged();
}

// Gives one entry per possible group, with the group id as its index. The groups 0, 1, 0, 2 of
// four voices give voices 0, 1 and 3 as leaders, and entry 3 keeps the id -1, which marks a free
// group.
PresetMultiLoaderComponent::Leaders PresetMultiLoaderComponent::GetGroupLeaders() const
{
    Leaders leaders(mVoices.size());
    for (const MultiLoaderVoice& voice : mVoices)
    {
        if (voice.mGroupId < 0 || static_cast<std::size_t>(voice.mGroupId) >= leaders.size())
            continue;
        MultiLoaderVoice& leader = leaders[static_cast<std::size_t>(voice.mGroupId)];
        // The leader is a copy of the first voice in the group. If a later member's button is on,
        // the copy takes that button, so IsEnabled on a leader tells whether at least one voice of
        // the group is enabled.
        if (leader.mGroupId == -1)
            leader = voice;
        else if (voice.mSingleButton != nullptr && voice.mSingleButton->GetToggleState())
            leader.mSingleButton = voice.mSingleButton;
    }
    return leaders;
}

// Prefers the given group and moves on only when its leader is disabled or absent. The result is
// an index into the leaders; their size means that no group was found.
std::size_t PresetMultiLoaderComponent::FindEnabledGroup(int inGroupId, const Leaders& inLeaders) const
{
    for (std::size_t i = 0; i < inLeaders.size(); ++i)
        if (inLeaders[i].mGroupId == inGroupId && inLeaders[i].IsEnabled())
            return i;
    CLog::Write("gui", kLogNotice,
                "PresetMultiLoaderComponent : No enabled voice with current group id - we have to change the active "
                "one's");
    std::size_t from = 0;
    // Stops at the size when no leader has the id, which NextEnabledGroup takes as having no
    // reference group.
    while (from < inLeaders.size() && inLeaders[from].mGroupId != inGroupId)
        ++from;
    return NextEnabledGroup(from, inLeaders);
}

// Searches forward with wrap-around: with four leaders and a start at 2 it tries 2, 3, 0, 1. The
// starting group is tried but never qualifies, since its id is excluded.
std::size_t PresetMultiLoaderComponent::NextEnabledGroup(std::size_t inFrom, const Leaders& inLeaders) const
{
    const std::size_t end = inLeaders.size();
    // Without a reference leader only the "no group" id is excluded.
    const int excluded = inFrom < end ? inLeaders[inFrom].mGroupId : -1;
    const auto qualifies = [&](std::size_t inIndex) {
        const MultiLoaderVoice& leader = inLeaders[inIndex];
        return leader.mGroupId != -1 && leader.mGroupId != excluded && leader.IsEnabled();
    };
    for (std::size_t i = inFrom; i < end; ++i)
        if (qualifies(i))
            return i;
    for (std::size_t i = 0; i < std::min(inFrom, end); ++i)
        if (qualifies(i))
            return i;
    if (inFrom >= end)
        CLog::Write("gui", kLogNotice, kNoFreeGroup);
    // Without another enabled group the start comes back unchanged. A valid index thus means
    // staying on the same group, and an index equal to the size must be checked by the caller
    // before use.
    return inFrom;
}

// Makes another enabled group the current one: 0 keeps the group if it is enabled, a positive
// direction goes forward and a negative one back.
void PresetMultiLoaderComponent::SelectGroup(int inDirection)
{
    const Leaders leaders = GetGroupLeaders();
    const std::size_t end = leaders.size();
    // The size of the list stands for "nothing found yet" throughout, as no leader has that index.
    std::size_t result = end;
    if (inDirection == 0)
        result = FindEnabledGroup(mCurrentGroup, leaders);
    else if (inDirection > 0)
    {
        std::size_t from = 0;
        while (from < end && leaders[from].mGroupId != mCurrentGroup)
            ++from;
        result = NextEnabledGroup(from, leaders);
    }
    else
    {
        std::size_t from = end;
        for (std::size_t i = end; i-- > 0;)
            if (leaders[i].mGroupId == mCurrentGroup)
            {
                from = i;
                break;
            }
        const int excluded = from < end ? leaders[from].mGroupId : -1;
        const auto qualifies = [&](std::size_t inIndex) {
            return leaders[inIndex].mGroupId != -1 && leaders[inIndex].mGroupId != excluded &&
                   leaders[inIndex].IsEnabled();
        };
        const std::size_t start = from < end ? from : end;
        // The index is unsigned, so it is tested before it is decremented: from a start of 2 the
        // loop visits 1 and 0 and ends without wrapping below zero.
        for (std::size_t i = start; i-- > 0;)
            if (qualifies(i))
            {
                result = i;
                break;
            }
        if (result == end)
            for (std::size_t i = end; i-- > start + (from < end ? 1 : 0);)
                if (qualifies(i))
                {
                    result = i;
                    break;
                }
        if (result == end)
        {
            if (from == end)
            {
                CLog::Write("gui", kLogNotice, kNoFreeGroup);
                return;
            }
            // No other group is enabled, so the current one stays selected and its state is sent
            // once more below.
            result = from;
        }
    }
    if (result >= end)
        return;
    mCurrentGroup = leaders[result].mGroupId;
    SendSingleStateChanged();
}

} // namespace Vorlake::JuceVorlakeLib
