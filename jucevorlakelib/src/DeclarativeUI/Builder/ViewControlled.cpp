/*
 * Binds a widget to a list of parameter entries, each holding an id, a controller made by the
 * generator, an active flag and a MIDI-assignment record, and reads such lists from XML. The XML
 * functions gather ids into a ParametersAttributes record; BindParameterWidget applies that record
 * to a view and then hooks up MIDI assignment and tooltips, and FinishParameterWidget adds a first
 * refresh. At run time, reads by id go through GetParameterController, where a switched index
 * (mCurrentIndex other than -1) overrides the id asked for, while group writes go to the active
 * entries. Named signals and slots offer the same operations to connections made on the component.
 */
#include "DeclarativeUI/Builder/ViewControlled.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// An empty id list is accepted here and leaves a view without entries, whereas InitParamController
// throws on one. The generator is handed this view while a derived class is not yet constructed,
// so a virtual call made at that moment reaches the base version.
IViewControlled::IViewControlled(IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                                 SmartComponent* inComponent)
    : mGenerator(inGenerator), mComponent(inComponent)
{
    if (!inParamIds.empty())
        InitParamController(inParamIds);
    // Linked last, so a throw while the controllers are created leaves the component's former link
    // in place.
    if (mComponent != nullptr)
        mComponent->mViewControlled = this;
}

// The id becomes a list of one, so -1 gives a single unbound entry rather than an empty list.
IViewControlled::IViewControlled(IViewControllerGenerator* inGenerator, int inParamId, SmartComponent* inComponent)
    : IViewControlled(inGenerator, std::vector<int>{inParamId}, inComponent)
{
}

IViewControlled::~IViewControlled()
{
    // The link is cleared only while it still points here, because a view built later for the same
    // component may have taken it over. The component is read at this point, so a non-null one
    // must outlive the view.
    if (mComponent != nullptr && mComponent->mViewControlled == this)
        mComponent->mViewControlled = nullptr;
}

// Appends to mEntries without clearing it; ReplaceParamIds empties the list first. A generator is
// required even when all ids are -1.
void IViewControlled::InitParamController(const std::vector<int>& inParamIds)
{
    const std::string name = mComponent ? mComponent->getName().toStdString() : std::string();
    if (mGenerator == nullptr)
        KYV_THROW("Init failed, ParameterController Generator is null for component ", name);
    if (inParamIds.empty())
        KYV_THROW("Init failed, no param id defined for component", name);
    bool firstBound = true;
    for (const int id : inParamIds)
    {
        // The entry is added before the -1 test, so entry positions match positions in the id
        // list. For {-1, 7, 9}, entry 0 stays unbound and inactive, entry 1 is bound and active,
        // entry 2 is bound and inactive.
        ParamControllerEntry& entry = mEntries.emplace_back();
        if (id == -1)
            continue;
        entry.mParamId = id;
        entry.mActive = firstBound;
        firstBound = false;
        entry.mController = mGenerator->CreateViewController(id, mComponent, this);
    }
    RecomputeHasController();
}

// Rebuilds the whole list and leaves the view switched to one entry. The new list must not be
// empty: InitParamController would throw after the old entries are gone. The new entries have no
// MIDI registration yet, so InitMidiAssignables has to follow, as it does in BindParameterWidget.
void IViewControlled::ReplaceParamIds(const std::vector<int>& inParamIds)
{
    // The widget keeps showing the parameter it showed first when the new
    // list still has it.
    const bool hadEntries = !mEntries.empty();
    const int formerFirst = hadEntries ? mEntries.front().mParamId : -1;
    // Each old controller is retargeted to -1 while it still exists; the result does not matter,
    // since the clear below destroys it either way.
    if (mGenerator != nullptr)
        for (ParamControllerEntry& entry : mEntries)
            if (entry.mController)
                mGenerator->ChangeParameterController(entry.mController.get(), -1);
    mEntries.clear();
    InitParamController(inParamIds);
    int index = 0;
    // With old ids {5, 6} and new ids {8, 5}, the former first id 5 is found at 1 and entry 1 is
    // shown. If 5 were missing, the lookup would log an error and return -1, which becomes 0.
    if (hadEntries)
        index = std::max(GetParamIdxFromId(formerFirst), 0);
    SwitchParam(index);
}

// Changes one entry and its MIDI record only; an index outside the list is ignored. The
// has-controller flag, the mapping hook and the refresh are left to SetParamIdForIndex. The
// entry's active flag stays as it was.
void IViewControlled::SetParamIdAtIndex(int inIndex, int inParamId)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mEntries.size())
        return;
    ParamControllerEntry& entry = mEntries[static_cast<std::size_t>(inIndex)];
    // Re-targeting to the same parameter keeps its controller; another id
    // moves it, or, when the generator cannot move it, replaces it with one
    // for the new id: a controller kept past its parameter would go on
    // writing the widget's edits into the parameter the entry left.
    if (inParamId == -1)
        entry.mController.reset();
    else if (entry.mParamId != inParamId || !entry.mController)
    {
        const bool moved = entry.mController && mGenerator != nullptr &&
                           mGenerator->ChangeParameterController(entry.mController.get(), inParamId);
        if (!moved)
        {
            entry.mController.reset();
            if (mGenerator != nullptr)
                entry.mController = mGenerator->CreateViewController(inParamId, mComponent, this);
        }
    }
    // Stored only now, because the test above compares the new id with the one the entry had.
    entry.mParamId = inParamId;
    // The learn state follows the new parameter (its assignment, its
    // flags); an unbound entry leaves MIDI learn, whose manager would
    // otherwise go on asking this widget about the parameter it left.
    MidiAssignable& assignable = entry.mMidiAssignable;
    if (assignable.mOwner != nullptr && assignable.mParamId != inParamId)
    {
        // The removal needs the former id, so it must come before mParamId of the record is
        // overwritten below.
        assignable.mOwner->RemoveAssignable(assignable.mComponent, assignable.mParamId);
        if (entry.mController)
            assignable.mOwner->AddAssignable(assignable.mComponent, inParamId);
    }
    // A record with neither component nor owner was never set up by InitMidiAssignables, or has
    // been reset, and keeps its id untouched.
    if (assignable.mComponent != nullptr || assignable.mOwner != nullptr)
        assignable.mParamId = entry.mController ? inParamId : -1;
    if (inParamId != -1)
        assignable.UpdateFromParameter(entry.mController.get());
}

// The mapping hook runs before the refresh, so a derived class that mirrors the ids, such as
// ViewControlledWithParamList, is up to date when the view reads its model. The hook and the
// refresh also run for an index outside the list, so an override must check the index itself.
void IViewControlled::SetParamIdForIndex(int inIndex, int inParamId)
{
    SetParamIdAtIndex(inIndex, inParamId);
    RecomputeHasController();
    OnParameterMappingChanged(inIndex, inParamId);
    UpdateViewFromModel(inParamId);
}

// Announces the mapping in list order, then refreshes in ascending id order. For ids {9, -1, 4, 9}
// the hook gets indexes 0, 2 and 3, and the refreshes are 4, 9, 9: a repeated id is refreshed once
// per entry.
void IViewControlled::RefreshAllParams()
{
    std::vector<int> ids;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        ids.push_back(mEntries[i].mParamId);
        if (mEntries[i].mParamId != -1)
            OnParameterMappingChanged(static_cast<int>(i), mEntries[i].mParamId);
    }
    std::sort(ids.begin(), ids.end());
    for (const int id : ids)
        if (id != -1)
            UpdateViewFromModel(id);
}

// Fills the MIDI record of each bound entry and registers it. A null owner is allowed: the record
// then holds the component and id, but nothing is registered. Run it after the id list is final,
// since replacing the list discards these records.
void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* inOwner, SmartComponent* inComponent)
{
    for (ParamControllerEntry& entry : mEntries)
    {
        if (!entry.mController)
            continue;
        entry.mMidiAssignable.Init(inOwner, inComponent, entry.mParamId);
        entry.mMidiAssignable.UpdateFromParameter(entry.mController.get());
        if (inOwner != nullptr)
            inOwner->AddAssignable(inComponent, entry.mParamId);
    }
}

// Unregisters each record with its owner, then forgets the owner but keeps the component and id. A
// second call finds null owners and does nothing, so ReleaseRegistrations can call it again.
void IViewControlled::DetachMidiAssignmentOwner()
{
    for (ParamControllerEntry& entry : mEntries)
    {
        MidiAssignable& assignable = entry.mMidiAssignable;
        if (assignable.mOwner != nullptr)
            assignable.mOwner->RemoveAssignable(assignable.mComponent, assignable.mParamId);
        assignable.mOwner = nullptr;
    }
}

void IViewControlled::DetachMidiAssignmentOwners(juce::Component& ioTree)
{
    // The cast finds views that are themselves components in the tree. A view held as a separate
    // object beside its component is not reached this way.
    if (auto* view = dynamic_cast<IViewControlled*>(&ioTree))
        view->DetachMidiAssignmentOwner();
    for (int i = 0; i < ioTree.getNumChildComponents(); ++i)
        if (juce::Component* child = ioTree.getChildComponent(i))
            DetachMidiAssignmentOwners(*child);
}

// Takes the view out of MIDI assignment and out of the tooltip managers, while the entries keep
// their controllers. Resetting the records after the detach also drops their component pointers.
void IViewControlled::ReleaseRegistrations()
{
    DetachMidiAssignmentOwner();
    for (ParamControllerEntry& entry : mEntries)
        entry.mMidiAssignable = MidiAssignable();
    if (mComponent == nullptr)
        return;
    // Only managers still alive are listening to the component.
    std::vector<ParamTooltipManager*> managers;
    // The managers are collected before the first Unregister call, so a change that call makes to
    // the listener list cannot disturb this loop. The FindView test leaves alone a manager in
    // which the component now stands for another view.
    for (ISmartComponentListener* listener : mComponent->GetListeners())
        if (auto* manager = dynamic_cast<ParamTooltipManager*>(listener);
            manager && manager->FindView(mComponent) == this)
            managers.push_back(manager);
    for (ParamTooltipManager* manager : managers)
        manager->Unregister(mComponent);
}

namespace
{
// The result points into the vector, so it holds only until the list is next changed.
const ParamControllerEntry* FirstBoundEntry(const std::vector<ParamControllerEntry>& inEntries)
{
    for (const ParamControllerEntry& entry : inEntries)
        if (entry.mController)
            return &entry;
    return nullptr;
}
} // namespace

const ParamControllerEntry* IViewControlled::TooltipEntry() const
{
    // A switched widget describes its current parameter; else the first
    // bound entry, not the first entry: a widget whose first id is -1 would
    // otherwise throw its missing-controller error out of the tooltip's
    // hover handling.
    if (mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mEntries.size())
    {
        const ParamControllerEntry& current = mEntries[static_cast<std::size_t>(mCurrentIndex)];
        // A switched entry without a controller gives null, hence no tooltip; there is no fallback
        // to another entry, whose values the widget is not showing.
        return current.mController ? &current : nullptr;
    }
    return FirstBoundEntry(mEntries);
}

// This getter and those below share one rule: GetParameterController picks the controller. While
// the view is switched the id passed in is ignored, otherwise -1 means the first entry, and a
// missing controller throws.
int IViewControlled::GetParamProcessorIndex(int inParamId)
{
    return GetParameterController(inParamId).GetEngineParamIndex();
}

std::string IViewControlled::GetParamName(int inParamId)
{
    return GetParameterController(inParamId).GetName();
}

std::string IViewControlled::GetParamTitle(int inParamId)
{
    return GetParameterController(inParamId).GetTitle();
}

std::string IViewControlled::GetParamValueText(int inParamId)
{
    return GetParameterController(inParamId).GetValueText();
}

std::string IViewControlled::GetParamAuxText(int inParamId)
{
    return GetParameterController(inParamId).GetAuxText();
}

std::vector<std::string> IViewControlled::GetParamItemList(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteValueNames();
}

float IViewControlled::GetParamDefaultValue(int inParamId)
{
    return GetParameterController(inParamId).GetDefaultNormalizedValue();
}

bool IViewControlled::IsParamDiscrete(int inParamId)
{
    return GetParameterController(inParamId).IsDiscrete();
}

int IViewControlled::GetParamNbItems(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteValueCount();
}

// A tooltip name set on the view wins over the parameter's title, and then no controller is looked
// up, so nothing can throw.
std::string IViewControlled::GetDisplayName(int inParamId)
{
    return mTooltipName.empty() ? GetParamTitle(inParamId) : mTooltipName;
}

// Formats the normalized number itself, unlike GetParamValueText, which returns the controller's
// own text.
std::string IViewControlled::GetValueText(int inParamId)
{
    return FormatFixed(GetParameterController(inParamId).GetNormalizedValue());
}

const ParamControllerEntry* IViewControlled::TooltipValueEntry(const ParamControllerEntry& inShown) const
{
    // The value text may come from another bound parameter the widget names.
    // A named id that no bound entry has reports the shown entry's value: read
    // as it is, its missing controller would throw out of the hover handling
    // and end the host.
    const int valueId = GetTooltipParamId();
    // The named id counts only while the view is not switched. With entries 3 and 8 and a tooltip
    // id of 8, the tooltip shows the name of 3 with the value of 8; once switched, name and value
    // both come from the shown entry.
    if (valueId != -1 && mCurrentIndex == -1)
        for (const ParamControllerEntry& other : mEntries)
            if (other.mParamId == valueId && other.mController)
                return &other;
    return &inShown;
}

// Yields one item, or an empty list when there is no bound entry to describe; the caller's former
// content is dropped in both cases.
void IViewControlled::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    const ParamControllerEntry* entry = TooltipEntry();
    if (entry == nullptr)
        return;
    // The reads name the tooltip entry's id, which GetParameterController
    // resolves to that same entry: the first entry itself may be unbound.
    ParamTooltipInfo info;
    info.mParamId = entry->mParamId;
    info.mName = entry->mController->WithMacroNames(GetDisplayName(entry->mParamId));
    info.mValueText = GetParamValueText(TooltipValueEntry(*entry)->mParamId);
    info.mColour = mTooltipColour;
    // Six decimals of the normalized value, so 0.5 becomes 0.500000.
    info.mNumericText = juce::String(entry->mController->GetNormalizedValue(), 6).toStdString();
    info.mUnitText = entry->mController->GetUnit();
    info.mParamName = GetParamName(entry->mParamId);
    ioList.push_back(std::move(info));
}

// Builds the normal item first and then swaps only its value text for the description, so name,
// colour and unit stay the same in both forms.
void IViewControlled::GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList)
{
    GetParamsInfo(ioList);
    if (const ParamControllerEntry* entry = TooltipEntry(); entry != nullptr && !ioList.empty())
        ioList.front().mValueText = entry->mController->GetDescription();
}

void IViewControlled::GetShortParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    const ParamControllerEntry* entry = TooltipEntry();
    if (entry == nullptr)
        return;
    ParamTooltipInfo info;
    // Here the id is the one the widget names for its tooltip, not the described entry's as in
    // GetParamsInfo. Colour, numeric text, unit and parameter name are not filled in for the short
    // form.
    info.mParamId = GetTooltipParamId();
    info.mName = entry->mController->WithMacroNames(GetDisplayName(entry->mParamId));
    info.mValueText = GetParamAuxText(TooltipValueEntry(*entry)->mParamId);
    ioList.push_back(std::move(info));
}

// The macro controller lives outside mEntries, so group writes, resets and the has-controller flag
// do not touch it. The former one is destroyed before its successor is requested. The id is not
// checked: -1 goes to the generator like any other.
void IViewControlled::SetMacroParameter(int inParamId)
{
    mMacroController.reset();
    if (mGenerator != nullptr)
        mMacroController = mGenerator->CreateViewController(inParamId, mComponent, this);
}

// Must run after each change that binds or unbinds an entry. InitParamController and
// SetParamIdForIndex do so; SetParamIdAtIndex does not, so a direct caller has to.
void IViewControlled::RecomputeHasController()
{
    mHasController =
        std::any_of(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.mController != nullptr; });
}

// Acts only on a view that is already switched, and leaves the shown entry alone when no entry is
// active. With ids {4, 6, 8}, entry 0 shown and entries 1 and 2 active, the index becomes 1 and
// the view is refreshed for 6.
void IViewControlled::FollowFirstActiveEntry()
{
    if (mCurrentIndex == -1)
        return;
    const auto active = std::find_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.mActive; });
    if (active == mEntries.end())
        return;
    mCurrentIndex = GetParamIdxFromId(active->mParamId);
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIndex));
}

// Puts the view in switched mode: mCurrentIndex is 0 or more afterwards, so id-based reads resolve
// to the shown entry whatever id they are given.
void IViewControlled::SwitchParam(int inIndex)
{
    // The switched entry alone takes the writes of the active entries
    // ("SetParamValue", "ResetParam", a drag).
    for (ParamControllerEntry& entry : mEntries)
        entry.mActive = false;
    const int size = static_cast<int>(mEntries.size());
    if (inIndex >= 0 && inIndex < size)
        mEntries[static_cast<std::size_t>(inIndex)].mActive = true;
    FollowFirstActiveEntry();
    // The index is stored again because the step above goes by id and finds the first match: with
    // ids {4, 4}, switching to 1 may give 0 there and gives 1 here. The clamp also covers an empty
    // list, where the index is 0 and the id lookup below logs an error and returns -1.
    mCurrentIndex = size == 0 ? 0 : std::clamp(inIndex, 0, size - 1);
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentIndex));
}

// Turns one entry on for values above zero and off otherwise, without touching the others, so
// several entries can be active at once. A switched view then moves to the first active one.
void IViewControlled::SetEntryActive(int inIndex, int inValue)
{
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mEntries.size())
        mEntries[static_cast<std::size_t>(inIndex)].mActive = inValue > 0;
    FollowFirstActiveEntry();
}

namespace
{
// An index outside the list: the error line, and no parameter.
template <typename Index>
int MissingIndex(Index inIndex, std::size_t inSize)
{
    CLog::Write("gui", kLogError, KYV_LOG_HERE, "Cannot find index ", inIndex,
                " on the parameter controller list (size:", inSize, ")");
    return -1;
}
} // namespace

int IViewControlled::GetParamIdFromIdx(int inIndex) const
{
    // Negative indexes are caught before the conversion to an unsigned type, so the log line shows
    // the index as it was given.
    return inIndex < 0 ? MissingIndex(inIndex, mEntries.size()) : GetParamIdFromIdx(static_cast<std::size_t>(inIndex));
}

int IViewControlled::GetParamIdFromIdx(std::size_t inIndex) const
{
    // A result of -1 has two causes: an unbound entry, which is silent, or an index outside the
    // list, which is logged.
    return inIndex < mEntries.size() ? mEntries[inIndex].mParamId : MissingIndex(inIndex, mEntries.size());
}

// Returns the first match, so a repeated id gives its lowest index. Searching for -1 finds the
// first unbound entry and logs nothing if there is one.
int IViewControlled::GetParamIdxFromId(int inParamId) const
{
    const auto it =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.mParamId == inParamId; });
    if (it == mEntries.end())
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "Cannot find param id ", inParamId,
                    " on the parameter controller list (size:", mEntries.size(), ")");
        return -1;
    }
    return static_cast<int>(it - mEntries.begin());
}

// Goes by list position and ignores the switched index, unlike GetParameterController. Both an
// index past the end and an unbound entry throw, so the returned reference is usable until that
// entry changes.
IBoundParameterController& IViewControlled::GetParameterControllerChecked(std::size_t inIndex)
{
    if (inIndex >= mEntries.size())
        KYV_THROW("IViewControlled: out of range ParameterController index ", inIndex);
    if (!mEntries[inIndex].mController)
        KYV_THROW("IViewControlled: does not have a IParameterController at index ", inIndex);
    return *mEntries[inIndex].mController;
}

namespace
{
std::string WidgetName(const SmartComponent* inComponent)
{
    return inComponent ? inComponent->getName().toStdString() : std::string("None");
}
} // namespace

// A count of zero is taken as not discrete and throws; any other count is returned. The lookup
// inside throws as well if the parameter has no controller.
int IViewControlled::CheckDiscreteParameter(int inParamId)
{
    const int count = GetParamNbItems(inParamId);
    if (count == 0)
        KYV_THROW("IViewControlled - The parameter ", GetParamName(inParamId), "(attached to ", WidgetName(mComponent),
                  ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
    return count;
}

// Stricter form for widgets with a fixed number of positions: a parameter with 4 values on a
// widget expecting 3 throws, and so does one with none.
int IViewControlled::CheckDiscreteValueCount(int inParamId, int inExpected)
{
    const int count = CheckDiscreteParameter(inParamId);
    if (count != inExpected)
        KYV_THROW("IViewControlled - The parameter ", GetParamName(inParamId), "(attached to ", WidgetName(mComponent),
                  ") have ", count, " discrete values but this not match to the component nb values (", inExpected,
                  ")");
    return count;
}

template <typename Read>
auto IViewControlled::ReadActiveEntries(Read inRead) const
{
    // The element type follows from what the reader returns. The vector is packed: inactive and
    // unbound entries are skipped, so element 1 need not belong to entry 1. Names, texts and
    // values read from the same state do line up with one another, as they use the same filter.
    std::vector<decltype(inRead(std::declval<const IBoundParameterController&>()))> values;
    for (const ParamControllerEntry& entry : mEntries)
        if (entry.mActive && entry.mController)
            values.push_back(inRead(*entry.mController));
    return values;
}

std::vector<std::string> IViewControlled::GetActiveParamNames() const
{
    return ReadActiveEntries([](const IBoundParameterController& c) { return c.GetName(); });
}

std::vector<std::string> IViewControlled::GetActiveParamValueTexts() const
{
    return ReadActiveEntries([](const IBoundParameterController& c) { return c.GetValueText(); });
}

std::vector<float> IViewControlled::GetActiveParamValues() const
{
    return ReadActiveEntries([](const IBoundParameterController& c) { return c.GetNormalizedValue(); });
}

IBoundParameterController* IViewControlled::FindParameterController(int inParamId, int& outId)
{
    // The id really searched for goes back to the caller for its error message. With ids {4, 6}
    // and index 1 switched, a request for 4 looks up 6.
    outId = mCurrentIndex != -1 ? GetParamIdFromIdx(mCurrentIndex) : inParamId;
    const int id = outId;
    // An id of -1 matches the first entry at once, bound or not, so {-1, 7} gives null here
    // although 7 has a controller.
    const auto it =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return id == -1 || e.mParamId == id; });
    return it == mEntries.end() ? nullptr : it->mController.get();
}

IBoundParameterController& IViewControlled::GetParameterController(int inParamId)
{
    int id = -1;
    IBoundParameterController* controller = FindParameterController(inParamId, id);
    // An id not in the list and an entry without a controller both end here. The id is printed
    // unsigned, so -1 reads as 4294967295 in the message.
    if (controller == nullptr)
        KYV_THROW("An IViewControlled does not have its IParameterController param_id ",
                  static_cast<std::uint32_t>(id));
    return *controller;
}

// Gives the same normalized value to each active entry that has a controller. SetAllParamValues
// does the same without looking at the active flag.
void IViewControlled::SetActiveParamsValue(float inValue, bool inNotify)
{
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mActive && entry.mController)
            entry.mController->SetNormalizedValue(inValue, inNotify);
}

void IViewControlled::SetAllParamValues(float inValue, bool inNotify)
{
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mController)
            entry.mController->SetNormalizedValue(inValue, inNotify);
}

// Only controllers that also implement IDataParameterController receive the block; active entries
// of another kind are passed over silently.
void IViewControlled::SetActiveParamsBytes(const void* inData, std::size_t inSize, bool inNotify)
{
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mActive && entry.mController)
            if (auto* data = dynamic_cast<IDataParameterController*>(entry.mController.get()))
                data->SetData(inData, inSize, inNotify);
}

bool IViewControlled::SetParamBytes(int inParamId, const void* inData, std::size_t inSize, bool inNotify)
{
    // A controller that does not hold data gives false, the same result as a refused write,
    // whereas a missing controller throws.
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(inParamId));
    return data != nullptr && data->SetData(inData, inSize, inNotify);
}

void IViewControlled::SetParamString(int inParamId, const std::string& inText, bool inNotify)
{
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(inParamId));
    if (data == nullptr)
        return;
    // Exactly the block's size: the text is cut, or padded with zero bytes.
    std::vector<char> block(data->GetDataSize(), '\0');
    // The smaller of the two sizes keeps the copy inside both buffers. In a block of 8, "abc" is
    // followed by five zero bytes, while a text of 8 or more characters fills the block and leaves
    // no terminating zero.
    std::copy_n(inText.begin(), std::min(inText.size(), block.size()), block.begin());
    data->SetData(block.data(), block.size(), inNotify);
}

// Each entry gets its own default, whether active or not.
void IViewControlled::ResetAllParamsToDefault(bool inNotify)
{
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mController)
            entry.mController->SetNormalizedValue(entry.mController->GetDefaultNormalizedValue(), inNotify);
}

// Opens a gesture and pushes a group even if no controller accepted, so that each begin has one
// group for its end to pop. Begins may be nested.
void IViewControlled::BeginEditOfActiveParams(bool inAllBound)
{
    // The controllers that took the begin are remembered, so the end reaches
    // the same ones even when the active entries changed in between, and none
    // that refused it.
    std::vector<IBoundParameterController*>& begun = mOpenGestures.emplace_back();
    // BeginEdit comes last in the condition, so it is not called on entries that are filtered out.
    for (ParamControllerEntry& entry : mEntries)
        if ((entry.mActive || inAllBound) && entry.mController && entry.mController->BeginEdit())
            begun.push_back(entry.mController.get());
}

// Uses the non-throwing lookup: with no controller for the id an empty group is still pushed, and
// the matching EndEditOfActiveParams closes nothing.
void IViewControlled::BeginEditOfParam(int inParamId)
{
    std::vector<IBoundParameterController*>& begun = mOpenGestures.emplace_back();
    int id = -1;
    if (IBoundParameterController* controller = FindParameterController(inParamId, id);
        controller != nullptr && controller->BeginEdit())
        begun.push_back(controller);
}

// Closes the most recent group. If A and B began first and B began again, the first call ends B
// and the second ends A and B. An end without a begin is ignored.
void IViewControlled::EndEditOfActiveParams()
{
    if (mOpenGestures.empty())
        return;
    // The group leaves the stack before any EndEdit call, so a handler that starts or ends another
    // gesture meanwhile finds the stack consistent.
    const std::vector<IBoundParameterController*> begun = std::move(mOpenGestures.back());
    mOpenGestures.pop_back();
    // The remembered pointers are only compared, not dereferenced. A controller destroyed since
    // the begin matches no live entry and is left out.
    for (ParamControllerEntry& entry : mEntries)
        if (entry.mController && std::find(begun.begin(), begun.end(), entry.mController.get()) != begun.end())
            entry.mController->EndEdit();
}

// Picks in order: the switched entry, the first active bound entry, the first bound entry. A
// switched entry without a controller returns null at once instead of trying the others, so
// callers must expect null even when bound entries exist.
IBoundParameterController* IViewControlled::GetShownController()
{
    if (mCurrentIndex >= 0 && static_cast<std::size_t>(mCurrentIndex) < mEntries.size())
        return mEntries[static_cast<std::size_t>(mCurrentIndex)].mController.get();
    const auto active = std::find_if(mEntries.begin(), mEntries.end(),
                                     [](const auto& e) { return e.mActive && e.mController != nullptr; });
    if (active != mEntries.end())
        return active->mController.get();
    const auto bound =
        std::find_if(mEntries.begin(), mEntries.end(), [](const auto& e) { return e.mController != nullptr; });
    return bound == mEntries.end() ? nullptr : bound->mController.get();
}

bool IViewControlled::SetParamNormalizedValue(int inParamId, float inValue, bool inNotify)
{
    return GetParameterController(inParamId).SetNormalizedValue(inValue, inNotify);
}

bool IViewControlled::SetParamDiscreteIndex(int inParamId, int inIndex, bool inNotify)
{
    // The index is kept within the items: past the last (or below the first,
    // or any index of a continuous parameter) it would make a value outside
    // 0 to 1, which a controller that takes its value as given would store.
    const int last = GetParamNbItems(inParamId) - 1;
    // The inner max keeps the upper limit at 0 when the item count is 0 and last is -1, since
    // std::clamp requires its low limit not to exceed the high one.
    const int index = std::clamp(inIndex, 0, std::max(last, 0));
    // Items are spread evenly from 0 to 1. With 5 items last is 4, so index 3 gives 0.75, and
    // index 9 is held at 4 and gives 1. With one item or none the value is 0, which avoids a
    // division by zero.
    const float value = last > 0 ? static_cast<float>(index) / static_cast<float>(last) : 0.0f;
    return SetParamNormalizedValue(inParamId, value, inNotify);
}

namespace
{
// RegisterNamedSignal refers to these names by position and ties each position to a signature, so
// reordering them would register a signal under the wrong name.
constexpr std::string_view kNamedSignals[] = {"ParameterValueChanged", "ParameterValueChangedWithParamId",
                                              "DiscreteParameterValueChanged"};
// Drives RegisterNamedSlots, which ignores the result of each registration. A name added here
// needs its own branch in RegisterNamedSlot, or it is skipped without a sign.
constexpr std::string_view kNamedSlots[] = {"SwitchParam",
                                            "ResetParam",
                                            "SetParamValue",
                                            "Parameter_NotifyAll",
                                            "Parameter_NotifyFirst",
                                            "Parameter_NotifyIdx",
                                            "SetParamIdForIndex",
                                            "UnselectControllerForAssignment",
                                            "SelectControllerForAssignment"};
} // namespace

// An unknown name returns false and registers nothing. The registry receives addresses of members,
// so the view must stay alive while the registry can still use them.
bool IViewControlled::RegisterNamedSignal(Signals& ioSignals, std::string_view inName)
{
    // The signals are members, so a second request for a name hands out the
    // same object instead of a new one. The registry keeps the first pointer
    // it was given for a name: deleting that signal to make a new one would
    // leave the registry pointing at freed memory for the next connection or
    // emission, and drop the connections already made to it.
    if (inName == kNamedSignals[0])
        ioSignals.RegisterSignal<void(double)>(inName, &mValueChanged);
    else if (inName == kNamedSignals[1])
        ioSignals.RegisterSignal<void(int, float)>(inName, &mValueChangedWithId);
    else if (inName == kNamedSignals[2])
        ioSignals.RegisterSignal<void(int)>(inName, &mDiscreteValueChanged);
    else
        return false;
    return true;
}

void IViewControlled::RegisterNamedSignals(Signals& ioSignals)
{
    for (const std::string_view name : kNamedSignals)
        RegisterNamedSignal(ioSignals, name);
}

bool IViewControlled::CreateSignal(SmartComponent& /*ioComponent*/, const std::string& inName)
{
    // The registration goes to the component the view was built with, not to the one passed in. A
    // view without a component reports that it created nothing.
    return mComponent != nullptr && RegisterNamedSignal(*mComponent, inName);
}

bool IViewControlled::CreateSlot(SmartComponent& /*ioComponent*/, const std::string& inName)
{
    return mComponent != nullptr && RegisterNamedSlot(*mComponent, inName);
}

// Emits the plain value first, then the value with its id, and, if asked, the discrete index.
void IViewControlled::EmitValueSignals(int inParamId, float inNormalized, bool inWithIndex)
{
    mValueChanged(static_cast<double>(inNormalized));
    mValueChangedWithId(inParamId, inNormalized);
    if (!inWithIndex)
        return;
    // Searches by the given id directly, so a switched index does not redirect it and a missing
    // controller does not throw. The index signal is skipped for a continuous or unbound
    // parameter.
    const auto it =
        std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.mParamId == inParamId; });
    if (it != mEntries.end() && it->mController && it->mController->IsDiscrete())
        mDiscreteValueChanged(it->mController->GetDiscreteIndex());
}

void IViewControlled::RegisterNamedSlots(Slots& ioSlots)
{
    for (const std::string_view name : kNamedSlots)
        RegisterNamedSlot(ioSlots, name);
}

// The slots capture this view and run later, so it must outlive any call made through the
// registry. ResetParam takes its default from the controller that id -1 resolves to, the switched
// entry or else the first, and writes it to the active entries.
bool IViewControlled::RegisterNamedSlot(Slots& ioSlots, std::string_view inName)
{
    if (inName == "SwitchParam")
        ioSlots.RegisterSlot<void(int)>(inName, [this](int i) { SwitchParam(i); });
    else if (inName == "ResetParam")
        ioSlots.RegisterSlot<void(const std::string&)>(
            inName, [this](const std::string&) { SetActiveParamsValue(GetParamDefaultValue(-1), true); });
    else if (inName == "SetParamValue")
        ioSlots.RegisterSlot<void(double)>(inName,
                                           [this](double v) { SetActiveParamsValue(static_cast<float>(v), true); });
    else if (inName == "Parameter_NotifyAll")
        ioSlots.RegisterSlot<void()>(inName, [this] {
            // Only the targets of later group writes change; the shown entry and the display stay
            // as they are, unlike with Parameter_NotifyIdx.
            for (auto& entry : mEntries)
                entry.mActive = true;
        });
    else if (inName == "Parameter_NotifyFirst")
        ioSlots.RegisterSlot<void()>(inName, [this] {
            for (auto& entry : mEntries)
                entry.mActive = false;
            // First means position 0 even if that entry is unbound.
            if (!mEntries.empty())
                mEntries.front().mActive = true;
        });
    else if (inName == "Parameter_NotifyIdx")
        ioSlots.RegisterSlot<void(int, int)>(inName, [this](int i, int v) { SetEntryActive(i, v); });
    else if (inName == "SetParamIdForIndex")
        ioSlots.RegisterSlot<void(int, int)>(inName, [this](int index, int id) { SetParamIdForIndex(index, id); });
    else if (inName == "UnselectControllerForAssignment" || inName == "SelectControllerForAssignment")
    {
        // Both names share one slot body and differ only in the first argument passed on: true for
        // the unselect name, false for the other. The flag is captured by value because inName
        // only views text that may be gone when the slot runs.
        const bool unselect = inName == "UnselectControllerForAssignment";
        ioSlots.RegisterSlot<void()>(inName, [this, unselect] {
            for (ParamControllerEntry& entry : mEntries)
                if (entry.mController)
                    entry.mController->SelectForMidiAssignment(unselect, true);
        });
    }
    else
        return false;
    return true;
}

namespace
{
std::vector<int> AllUnbound(std::size_t inCount)
{
    // The parentheses matter: they ask for inCount copies of -1, while braces would make a list of
    // two numbers.
    return std::vector<int>(inCount, -1);
}
} // namespace

// Arranges ids by slot instead of by the order in which they were given. With slots {"x", "y",
// "z"}, titles {"z", "x"} and ids {7, 3} the result is {3, -1, 7}. It runs before the base is
// constructed and so works from its arguments alone.
std::vector<int> ViewControlledWithParamList::BuildParamList(const SmartComponent* inComponent, std::size_t inCount,
                                                             const std::vector<std::string>& inSlotNames,
                                                             const std::vector<int>& inIds,
                                                             const std::vector<std::string>& inTitles)
{
    const std::string name =
        inComponent ? inComponent->getName().toStdString() : std::string("IViewControlledWithParamList");
    if (inCount != inSlotNames.size())
        KYV_THROW(name, " : param count and param name incompatible");
    std::vector<int> ids = AllUnbound(inCount);
    for (std::size_t i = 0; i < inTitles.size(); ++i)
    {
        const auto slot = std::find(inSlotNames.begin(), inSlotNames.end(), inTitles[i]);
        if (slot == inSlotNames.end())
            KYV_THROW(name, " : unsupported parameter ", inTitles[i]);
        // A title without a matching id leaves its slot unbound, and when a title occurs twice the
        // later one wins.
        ids[static_cast<std::size_t>(slot - inSlotNames.begin())] = i < inIds.size() ? inIds[i] : -1;
    }
    return ids;
}

ViewControlledWithParamList::ViewControlledWithParamList(IViewControllerGenerator* inGenerator,
                                                         SmartComponent* inComponent,
                                                         const std::vector<std::string>& inSlotNames,
                                                         const ParametersAttributes& inRecord)
    : IViewControlled(
          inGenerator,
          BuildParamList(inComponent, inSlotNames.size(), inSlotNames, inRecord.mParamIds, inRecord.mTitles),
          inComponent)
{
    mOwner = inComponent;
    // The copy is made here, after the base has built the entries; from then on
    // OnParameterMappingChanged updates single positions.
    for (const ParamControllerEntry& entry : GetEntries())
        mParameterIds.push_back(entry.mParamId);
}

void ViewControlledWithParamList::OnParameterMappingChanged(int inIndex, int inParamId)
{
    // SetParamIdForIndex passes its index on unchecked, so the range is tested again here.
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mParameterIds.size())
        mParameterIds[static_cast<std::size_t>(inIndex)] = inParamId;
}

std::vector<int> ParametersAttributes::IdsWithMainFirst() const
{
    // Works on a copy, so the caller's record keeps its order.
    ParametersAttributes copy = *this;
    copy.PutMainFirst();
    return copy.mParamIds;
}

// Puts one element in front of each of the three lists, so existing entries shift by the same
// amount in all of them. Does nothing if the main id already leads, so a second call is harmless.
// A main id further back is not removed: main 5 with {2, 5} gives {5, 2, 5}.
void ParametersAttributes::PutMainFirst()
{
    if (!mParamIds.empty() && mParamIds.front() == mParamId)
        return;
    mParamIds.insert(mParamIds.begin(), mParamId);
    mTitles.insert(mTitles.begin(), std::string());
    mParamNames.insert(mParamNames.begin(), mParamName);
}

namespace
{
std::string Expand(const SShared& inShared, std::string_view inText)
{
    return inShared.ExpandBase(std::string(inText));
}

const XmlAttribute* OwnAttribute(const XmlNode* inNode, const char* inName)
{
    // Looks at the node alone, not at its style, and needs a non-null node.
    return inNode->first_attribute(inName);
}

// (matched index, matched)
std::pair<std::size_t, bool> ReadMultipleParams(const XmlNode& inChild, std::string_view inNodeLabel, SShared& ioShared,
                                                std::vector<int>& ioIds, std::vector<std::string>& ioTitles,
                                                std::vector<std::string>& ioNames)
{
    const XmlAttribute* param = OwnAttribute(&inChild, "param");
    if (param == nullptr)
        XMLUtils::ThrowRequiredAttribute("param", {});
    bool internal = false;
    const std::string name = Expand(ioShared, XmlValue(param));
    const int id = ResolveParamId(inNodeLabel, ioShared, name, internal);
    const XmlAttribute* titleAttribute = OwnAttribute(&inChild, "title");
    if (titleAttribute == nullptr)
    {
        // An untitled parameter is appended without a title, which makes the title list shorter
        // than the id list. The 0 in the result has no meaning, since the flag beside it is false.
        ioIds.push_back(id);
        ioNames.push_back(name);
        return {0, false};
    }
    const std::string title = Expand(ioShared, XmlValue(titleAttribute));
    // Titles and ids share indexes, so each id so far must have a title. After one untitled id, a
    // new title would land at 0 while its id landed at 1.
    if (ioTitles.size() < ioIds.size())
        KYV_THROW("Component ", inNodeLabel,
                  " : You cannot add multiple_params with a title after multiple_params without title.");
    const auto it = std::find(ioTitles.begin(), ioTitles.end(), title);
    if (it != ioTitles.end())
    {
        // A known title replaces the id and name in place, which keeps the position of the first
        // occurrence. This is how a node overrides an entry from its style.
        const auto index = static_cast<std::size_t>(it - ioTitles.begin());
        ioIds[index] = id;
        ioNames[index] = name;
        return {index, true};
    }
    ioTitles.push_back(title);
    ioIds.push_back(id);
    ioNames.push_back(name);
    return {0, false};
}

void CollectChildParams(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared, std::vector<int>& ioIds,
                        std::vector<std::string>& ioTitles, std::vector<std::string>& ioNames)
{
    // The style is read first so that the node can override it. If the style binds title "a" to 1
    // and the node binds "a" to 2, the list holds 2 at the style's position.
    const XmlNode* passes[2] = {ioShared.GetStyleNode(inNode), inNode};
    for (int pass = 0; pass < 2; ++pass)
    {
        if (passes[pass] == nullptr)
            continue;
        // Separates an override from a repeat: a match below this count was there before this pass
        // and may be replaced, while one at or above it was added by the node itself and throws. A
        // nested params node takes its own count, so it may override titles its parent listed
        // earlier.
        const std::size_t before = ioTitles.size();
        UIBuilderUtils::ForEachChildNode(
            passes[pass], ioShared,
            [&](const XmlNode& child) {
                const std::string_view name = XmlName(&child);
                if (name == "multiple_params")
                {
                    const auto [index, matched] =
                        ReadMultipleParams(child, inNodeLabel, ioShared, ioIds, ioTitles, ioNames);
                    if (pass == 1 && matched && index >= before)
                        KYV_THROW("Component ", inNodeLabel,
                                  " : There are multiple_params nodes sharing the same title, this seems to be a "
                                  "typo.");
                }
                else if (name == "params")
                    CollectChildParams(&child, inNodeLabel, ioShared, ioIds, ioTitles, ioNames);
            },
            0);
    }
}
} // namespace

// Tests presence only and resolves nothing. The two attributes count on the node itself, while the
// child nodes also count in its style, the same places ReadParametersAttributes reads them from.
bool HasParameterAttributes(const XmlNode* inNode, const SShared& inShared)
{
    if (inNode->first_attribute("param") || inNode->first_attribute("multi-param"))
        return true;
    for (const XmlNode* node : {inNode, inShared.GetStyleNode(inNode)})
        if (node != nullptr && (node->first_node("multiple_params") || node->first_node("params")))
            return true;
    return false;
}

// Asks the resolver first and, if that finds nothing, reads the name as a decimal number, unless
// strict mode turns an unknown name into an error. A missing resolver counts as not found. The
// resolver may change ioInternal.
int ResolveParamId(std::string_view inNodeLabel, SShared& ioShared, const std::string& inName, bool& ioInternal)
{
    const unsigned found =
        ioShared.mParameterIdResolver ? ioShared.mParameterIdResolver(inNodeLabel, inName, ioInternal) : ~0u;
    if (static_cast<int>(found) != -1)
        return static_cast<int>(found);
    const auto* shared = dynamic_cast<const BuilderShared*>(&ioShared);
    if (shared != nullptr && shared->mStrictParameters)
        KYV_THROW("Param id not found ", inName);
    const char* text = inName.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    // Reading stops at the first character that is not a digit: "12" and "12abc" both give 12,
    // while "abc" moves nothing and gives -1. The int limits matter where long is wider than int.
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(value);
}

ParamAttribute ReadParamAttribute(const XmlNode* inNode, std::string_view inNodeLabel, const XmlAttribute* inAttribute,
                                  SShared& ioShared)
{
    if (inAttribute == nullptr)
        KYV_THROW("No parameter attribute for node ", inNodeLabel);
    ParamAttribute result;
    result.mParamName = Expand(ioShared, XmlValue(inAttribute));
    // Read before the lookup, so the resolver starts from the node's own setting. Only a number
    // above zero counts; a word such as "true" reads as 0.
    if (const XmlAttribute* internal = OwnAttribute(inNode, "internal"))
        result.mInternal = std::atoi(std::string(XmlValue(internal)).c_str()) > 0;
    result.mParamId = ResolveParamId(inNodeLabel, ioShared, result.mParamName, result.mInternal);
    return result;
}

namespace
{
// The bound of a multi-param range. Read as a bare C integer, a constant
// reference such as "NB_OSC - 1" would silently give 0 and build a list bound
// to the wrong parameters without a sign; so it is evaluated as an expression
// over the double constants, and a text that is neither a number nor an
// expression is an error.
int ReadRangeBound(const XmlNode* inNode, const char* inName, SShared& ioShared)
{
    const XmlAttribute* attribute = OwnAttribute(inNode, inName);
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inName, {});
    return XMLUtils::GetAttributeWithMax<int>(inName, inNode, nullptr, 0, ioShared.mDoubleConstants);
}
} // namespace

// The list holds the multi-param range first, then the child parameters. The main parameter is
// kept beside the list rather than in it; IdsWithMainFirst adds it for callers that want one list.
ParametersAttributes ReadParametersAttributes(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared)
{
    ParametersAttributes record;
    if (const XmlAttribute* pattern = OwnAttribute(inNode, "multi-param"))
    {
        const int first = ReadRangeBound(inNode, "param-idx-min", ioShared);
        // Assigned before the upper bound is read, so that bound may refer to it: with a minimum
        // of 2, "PARAM_MIN + 3" gives 5.
        ioShared.mDoubleConstants.Assign("PARAM_MIN", first);
        const int last = ReadRangeBound(inNode, "param-idx-max", ioShared);
        ioShared.mDoubleConstants.Assign("PARAM_MAX", last);
        if (ioShared.mStringConstants.find("PARAM_IDX") == ioShared.mStringConstants.end())
            KYV_THROW("PARAM_IDX", " need to be defined as string when using multi-param");
        // Both ends are included: 1 to 3 makes three entries, and a maximum below the minimum
        // makes none.
        for (int i = first; i <= last; ++i)
        {
            // The constant must be set before the attribute is read, because the pattern is
            // expanded with it on each turn. It keeps the last index after the loop.
            ioShared.mStringConstants["PARAM_IDX"] = std::to_string(i);
            ParamAttribute one = ReadParamAttribute(inNode, inNodeLabel, pattern, ioShared);
            record.mParamIds.push_back(one.mParamId);
            // The expanded name doubles as the title, so a multiple_params child with that title
            // replaces this entry of the range.
            record.mTitles.push_back(one.mParamName);
            record.mParamNames.push_back(one.mParamName);
        }
    }
    CollectChildParams(inNode, inNodeLabel, ioShared, record.mParamIds, record.mTitles, record.mParamNames);
    if (const XmlAttribute* main = OwnAttribute(inNode, "param"))
    {
        // Assigns only the ParamAttribute part of the record, which leaves the lists collected
        // above intact.
        static_cast<ParamAttribute&>(record) = ReadParamAttribute(inNode, inNodeLabel, main, ioShared);
        record.mHasMainParam = true;
    }
    else if (!record.mParamIds.empty())
        record.mParamId = record.mParamIds.front();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    if (const XmlAttribute* tooltip = XMLUtils::GetAttribute("param-tooltip", inNode, style))
        record.mParamTooltip = std::atoi(Expand(ioShared, XmlValue(tooltip)).c_str()) > 0;
    // Set to 1 or 0 only if the attribute is present. ApplyParamDisplayOptions takes 2 as no
    // choice and then leaves the view's own setting.
    if (const XmlAttribute* popup = XMLUtils::GetAttribute("param-tooltip-popup", inNode, style))
        record.mParamTooltipPopup =
            XMLUtils::ParseBoolAttributeWithConstants(popup, inNodeLabel, ioShared.mDoubleConstants,
                                                      ioShared.mStringConstants, ioShared.UsesBraceSyntax())
                ? 1
                : 0;
    record.mParamTooltipDesc =
        XMLUtils::GetBoolAttributeOrConstant("param-tooltip-desc", inNode, style, true, ioShared.mDoubleConstants);
    return record;
}

void InitViewControlledFromNode(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared,
                                const ParametersAttributes& inRecord, IViewControlled& ioView, bool inReplaceList)
{
    // An empty record keeps the current entries, since ReplaceParamIds would throw on an empty
    // list.
    if (inReplaceList && !inRecord.mParamIds.empty())
        ioView.ReplaceParamIds(inRecord.mParamIds);
    if (const XmlAttribute* macro = OwnAttribute(inNode, "macro-param-id"); macro != nullptr)
    {
        // The raw name: no constants, no numeric fallback, no strict check.
        bool internal = false;
        const unsigned id = ioShared.mParameterIdResolver
                                ? ioShared.mParameterIdResolver(inNodeLabel, std::string(XmlValue(macro)), internal)
                                : ~0u;
        // An unresolved name arrives as ~0u and becomes -1; it is still passed on, so a former
        // macro controller is dropped in that case too.
        ioView.SetMacroParameter(static_cast<int>(id));
    }
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    // The name is overwritten only when the attribute exists, whereas the colour below is written
    // each time, with a fully transparent default.
    if (const XmlAttribute* name = XMLUtils::GetAttribute("param-tooltip-name", inNode, style))
        ioView.mTooltipName = Expand(ioShared, XmlValue(name));
    ioView.mTooltipColour =
        AColour::GetOptionalColourAttribute("param-tooltip-color", inNode, style, juce::Colour(0x00FFFFFFu), ioShared)
            .getARGB();
}

// Without a manager, or with tooltips turned off in the record, the view is neither changed nor
// registered.
void ApplyParamDisplayOptions(SmartComponent* inComponent, IViewControlled& ioView,
                              ParamTooltipManager* inTooltipManager, const ParametersAttributes& inRecord)
{
    if (inTooltipManager == nullptr || !inRecord.mParamTooltip)
        return;
    if (inRecord.mParamTooltipPopup != 2)
        ioView.mTooltipPopup = inRecord.mParamTooltipPopup == 1;
    ioView.mTooltipShowsParamText = inRecord.mParamTooltipDesc;
    // The manager is given both the component and the view; ReleaseRegistrations is what takes
    // them out again.
    if (inComponent != nullptr)
        inTooltipManager->Register(inComponent, &ioView);
}

IMidiAssignmentManager* BuildMidiAssignmentManager(const SShared& inShared)
{
    // Shared data of another type than BuilderShared gives null, which InitMidiAssignables accepts
    // as no owner.
    const auto* shared = dynamic_cast<const BuilderShared*>(&inShared);
    return shared != nullptr ? shared->mMidiAssignmentManager : nullptr;
}

ParamTooltipManager* BuildParamTooltipManager(const SShared& inShared)
{
    const auto* shared = dynamic_cast<const BuilderShared*>(&inShared);
    // A null result makes ApplyParamDisplayOptions return at once, so the widget simply has no
    // tooltip.
    return shared != nullptr ? shared->mParamTooltipManager : nullptr;
}

void BindParameterWidget(const XmlNode& inNode, std::string_view inNodeLabel, SShared& ioShared,
                         const ParametersAttributes& inRecord, SmartComponent& ioComponent, IViewControlled& ioView,
                         bool inReplaceList)
{
    // Must come first: it may replace the whole entry list, and MIDI records set up earlier would
    // be lost with the old entries. The tooltip name and colour are also in place before the view
    // is registered for tooltips below.
    InitViewControlledFromNode(&inNode, inNodeLabel, ioShared, inRecord, ioView, inReplaceList);
    ioView.InitMidiAssignables(BuildMidiAssignmentManager(ioShared), &ioComponent);
    ApplyParamDisplayOptions(&ioComponent, ioView, BuildParamTooltipManager(ioShared), inRecord);
}

void FinishParameterWidget(const XmlNode& inNode, std::string_view inNodeLabel, SShared& ioShared,
                           const ParametersAttributes& inRecord, SmartComponent& ioComponent, IViewControlled& ioView,
                           bool inReplaceList)
{
    // Binding can rebuild the list, so the first id is read only after it.
    BindParameterWidget(inNode, inNodeLabel, ioShared, inRecord, ioComponent, ioView, inReplaceList);
    // One refresh with the first id, bound or not (-1 when the list is empty).
    const auto& entries = ioView.GetEntries();
    ioView.UpdateViewFromModel(entries.empty() ? -1 : entries.front().mParamId);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
