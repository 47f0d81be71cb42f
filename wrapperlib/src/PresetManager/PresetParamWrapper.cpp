// Preset values to parameters and back, with the conversion of values stored
// under older versions of the instrument description.
#include "PresetManager/PresetParamWrapper.h"

#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/Version.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>

namespace Vorlake::WrapperLib
{

namespace
{

// Descriptor flag bits the wrapper tests.
constexpr std::uint32_t kFlagAlternateLoad = kParamSavedInState;
// SelectLoadContext, SelectCaptureContext and SelectCopyContext filter by this one bit, so a load,
// a capture and a copy list the same parameters.
constexpr std::uint32_t kFlagPreset = kParamSavedInPreset;
// Parameters with this bit pass Selects whatever the filter mask, so a load resets them, while
// LeftOutOfCaptures keeps them out of what a capture stores.
constexpr std::uint32_t kFlagNeverStored = kParamResetOnLoad;
constexpr std::uint32_t kFlagAnySize = kParamVariableSize;
// Dropping a default value at capture loses nothing at the next load, because ApplyFound writes
// the descriptor's default for a key the preset does not have.
constexpr std::uint32_t kFlagOmitDefault = kParamOptimizedSave;
constexpr std::uint32_t kFlagSkipUnchanged = kParamOptimizedLoad;
constexpr std::uint32_t kFlagMappedValue = kParamSavedOnlyWhenMacroChanged;
constexpr std::uint32_t kFlagTransfer = kParamMidiAssignable;

// The type of the default value decides, not that of the current value. It settles which of the
// preset's two tables holds the key: mData for data, mValues for floats.
bool IsData(const ParamDescriptor& inDescriptor)
{
    return !inDescriptor.mDefaultValue.IsFloat();
}

bool SameBytes(const std::string& inText, const ParamValue& inValue)
{
    // The sizes are compared first, so memcmp reads no byte beyond the shorter side. Two empty
    // values count as equal without memcmp being called.
    return inText.size() == inValue.GetSize() &&
           (inText.empty() || std::memcmp(inText.data(), inValue.GetData(), inText.size()) == 0);
}

// The slots a transfer addresses: the slot itself, or every slot for slot 0;
// none beyond the last slot.
std::vector<std::uint32_t> SlotsOf(std::uint32_t inSlot)
{
    // Slot 1 gives {1}. A slot out of range gives an empty list, so the loops of the callers
    // simply do nothing.
    if (inSlot == 0)
        return {0, 1, 2};
    if (inSlot < kMaxSlotCount)
        return {inSlot};
    return {};
}

const ItemList* ItemListOf(const VersionedDescriptor& inEntry, const ParamDescriptor& inDescriptor)
{
    // A version entry may bring its own item list; without one the descriptor's list holds for
    // that version too. Null from both means the parameter is no list, and ConvertVersionedValue
    // then goes by the numeric mapping.
    return inEntry.mItemList != nullptr ? inEntry.mItemList : inDescriptor.mItemList;
}

// PresetKeyOf without a copy of the name for slot 0, whose keys are the
// names: every parameter of a load or a capture passes here.
const std::string& PresetKeyRef(const ParamDescriptor& inDescriptor, std::uint32_t inSlot, std::string& ioStorage)
{
    // The result refers either to the descriptor's name or to ioStorage. The caller must keep
    // ioStorage alive and unchanged while it uses the key; a second call with the same storage
    // overwrites the first key.
    if (inSlot != 1 && inSlot != 2)
        return inDescriptor.mName;
    ioStorage = MakeSlotParamName(inSlot, inDescriptor.mName);
    return ioStorage;
}

// Whether a capture leaves the parameter out whatever its value. Values a
// macro mapping drives belong in presets only once the user changed a macro.
bool LeftOutOfCaptures(const ParamDescriptor& inDescriptor, bool inMappedValuesBelong)
{
    const std::uint32_t flags = inDescriptor.mFlags;
    return (flags & kFlagNeverStored) != 0 || ((flags & kFlagMappedValue) != 0 && !inMappedValuesBelong);
}

// What a capture stores of a data parameter: false when its key goes.
bool CaptureText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inMappedValuesBelong,
                 std::string& outText)
{
    // A float value found under a data descriptor leaves bytes null and size 0, so the text comes
    // out empty. outText is filled even when the result is false, and callers must then ignore it.
    std::size_t size = 0;
    const std::uint8_t* bytes = inValue.IsFloat() ? nullptr : inValue.GetData(size);
    outText.assign(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    return !LeftOutOfCaptures(inDescriptor, inMappedValuesBelong) &&
           !((inDescriptor.mFlags & kFlagOmitDefault) != 0 && SameBytes(outText, inDescriptor.mDefaultValue));
}

// What a capture stores of a float parameter: false when its key goes.
bool CaptureFloat(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inMappedValuesBelong,
                  float& outValue)
{
    // Anything but a four-byte float is captured as 0. The test against the default below uses ==,
    // so with a default of 0 a -0 is left out as well, while a NaN equals no default and is
    // stored.
    outValue = inValue.GetSize() == 4 && inValue.IsFloat() ? inValue.GetFloat() : 0.f;
    return !LeftOutOfCaptures(inDescriptor, inMappedValuesBelong) &&
           !((inDescriptor.mFlags & kFlagOmitDefault) != 0 && outValue == inDescriptor.mDefaultValue.GetFloat());
}

// Moves ioAt forward to the first entry not below inKey; true when it is inKey.
template <typename Iterator>
bool SeekKey(Iterator& ioAt, Iterator inEnd, const std::string& inKey)
{
    // Works only when the table and the sequence of keys asked for are both in ascending order,
    // since ioAt does not go back. With entries a, c, d, asking for b stops at c with false, and
    // asking for c next gives true without moving. A match is not stepped over, so asking for the
    // same key twice finds it twice.
    for (; ioAt != inEnd; ++ioAt)
        if (const int order = ioAt->first.compare(inKey); order >= 0)
            return order == 0;
    return false;
}

// Whether a capture would store what the preset holds already: floats bit for
// bit, so a -0 or a NaN read back stays what it was.
bool SameStored(float inA, float inB)
{
    // With == a NaN would differ from itself, so a capture would rewrite it each time and give the
    // preset its own copy of a shared table.
    return std::memcmp(&inA, &inB, sizeof inA) == 0;
}
bool SameStored(const std::string& inA, const std::string& inB)
{
    return inA == inB;
}

// Brings inKey of the table to inValue (inKeep) or takes it out, ioAt walking
// the table in key order. A key that already holds the value is left alone, so
// a capture that matches the preset it starts from keeps sharing its table.
template <typename Table, typename Value>
void StoreAt(Table& ioTable, typename Table::const_iterator& ioAt, const std::string& inKey, bool inKeep,
             const Value& inValue)
{
    // Read leaves the table shared. Write, further down, may copy it, so it is called only once a
    // change is certain.
    const typename Table::map_type& read = ioTable.Read();
    const bool found = SeekKey(ioAt, read.end(), inKey);
    // Two cases need no change: the key is there, is to stay and holds the same value, or it is
    // missing and is to go. ioAt then rests on the key or on the first entry after it, which is
    // right for the next step.
    if (found ? inKeep && SameStored(ioAt->second, inValue) : !inKeep)
        return;
    // If Write made a copy, ioAt still points into the other map and must not be used on this one;
    // comparing the two addresses tells which case it is. Erasing the empty range from ioAt to
    // ioAt removes nothing and merely turns the const iterator into one that can write.
    typename Table::map_type& own = ioTable.Write();
    // The walk goes on in the own table: the same position, or found again by
    // key when the shared table was copied.
    auto at = &own == &read ? own.erase(ioAt, ioAt) : own.lower_bound(inKey);
    // erase returns the following entry, so the walk goes on from there. In the other two branches
    // ioAt ends on the entry just written, so a later step on the same key finds it again.
    if (!inKeep)
        ioAt = own.erase(at);
    else if (found)
    {
        at->second = inValue;
        ioAt = at;
    }
    else
        ioAt = own.emplace_hint(at, inKey, inValue);
}

} // namespace

std::string PresetKeyOf(const ParamDescriptor& inDescriptor, std::uint32_t inSlot)
{
    return inSlot == 1 || inSlot == 2 ? MakeSlotParamName(inSlot, inDescriptor.mName) : inDescriptor.mName;
}

PresetParamWrapper::PresetParamWrapper(PresetManager* inManager, BaseController* inController)
    : IPresetParamWrapper(inManager), mManager(inManager), mController(inController)
{
}

// -- Contexts ------------------------------------------------------------------------------------

int PresetParamWrapper::ClearContext()
{
    // The apply mode stays as the last context set it. With a zero mask GetParamIds lists all
    // parameters, BeforeRead removes nothing, and ApplyPresetData converts the preset but writes
    // no parameter.
    mFilterMask = 0;
    return 0;
}

void PresetParamWrapper::SelectAlternateLoadContext()
{
    // Each Select method sets both the mask and the mode, so nothing of an earlier context
    // remains. SetFilterMask, in contrast, keeps the mode.
    mFilterMask = kFlagAlternateLoad;
    mApplyMode = kApplyThroughParamNotifyAtOnce;
}

void PresetParamWrapper::SelectLoadContext()
{
    mFilterMask = kFlagPreset;
    mApplyMode = kApplyThroughParamDeferred;
}

void PresetParamWrapper::SelectCaptureContext(const PresetData&, std::uint32_t, int)
{
    // The same pair as for a load; the preset, part and flag arguments have no influence here.
    mFilterMask = kFlagPreset;
    mApplyMode = kApplyThroughParamDeferred;
}

void PresetParamWrapper::SelectCopyContext()
{
    mFilterMask = kFlagPreset;
    // In this mode WriteValue hands the value to the controller before its own type and size
    // checks, and does not mark the parameter as set by a preset.
    mApplyMode = kApplyThroughController;
}

void PresetParamWrapper::SelectTransferContext(const PresetData&, std::uint32_t, int)
{
    mFilterMask = kFlagTransfer;
    mApplyMode = kApplyThroughController;
}

// -- Look-ups --------------------------------------------------------------------------------------

// The controller directs slot queries to the loading set on the loader's thread
// while an asynchronous load prepares it, so the set follows the calling thread.
std::uint32_t PresetParamWrapper::SlotInstrument(std::uint32_t inSlot, int /*inLoading*/) const
{
    // Without a controller, or for a slot out of range, the result is 0, the same number
    // ApplyPresetData takes as a slot without an instrument.
    return mController != nullptr && inSlot < kMaxSlotCount ? mController->GetSlotInstrumentId(inSlot) : 0;
}

const ParamDescriptor& PresetParamWrapper::DescriptorOfId(std::uint32_t inParamId, int /*inLoading*/) const
{
    // Uses mController unchecked: callers test it for null first, or come with ids from
    // GetParamIds, which depend on it. The result is a reference that the read plans keep as a
    // pointer.
    return mController->GetDescriptorOfId(inParamId);
}

bool PresetParamWrapper::Selects(const ParamDescriptor& inDescriptor) const
{
    // A descriptor must carry all bits of the mask, so a mask of 0 selects everything. Parameters
    // that are reset on load pass without the mask's bits, because a load has to write their reset
    // value although the context does not list them as stored.
    return (inDescriptor.mFlags & mFilterMask) == mFilterMask || (inDescriptor.mFlags & kFlagNeverStored) != 0;
}

std::string PresetParamWrapper::GetParamDisplayNameOfId(std::uint32_t inParamId)
{
    return mController != nullptr ? DescriptorOfId(inParamId, 0).mDisplayName : std::string();
}

std::string PresetParamWrapper::GetParamNameOfId(std::uint32_t inParamId)
{
    return mController != nullptr ? DescriptorOfId(inParamId, 0).mName : std::string();
}

int PresetParamWrapper::GetParamGroup(std::uint32_t inParamId)
{
    // Parameters of one child of a part share its child number.
    return mController != nullptr ? DescriptorOfId(inParamId, 0).mSingleId : -1;
}

std::string PresetParamWrapper::GetInstrumentVersion(std::int32_t inInstrumentId)
{
    // The product's own id is answered from a constant before any look-up. Zero, negative and
    // unknown ids end in an empty text.
    if (inInstrumentId == JuceVorlakeLib::kProductInstrumentId)
        return JuceVorlakeLib::kProductVersionText;
    // The sign is tested before the cast: -1 would otherwise turn into 4294967295 and be looked up
    // as an instrument id.
    const InstrumentParamDesc* descriptors =
        inInstrumentId > 0 ? FindInstrumentParamDesc(static_cast<std::uint32_t>(inInstrumentId)) : nullptr;
    if (descriptors == nullptr)
        return {};
    std::ostringstream text;
    // The conversion to int makes the stream print digits even where a version field is a one-byte
    // type, which it would print as a character.
    text << int{descriptors->mVersion.mMajor} << '.' << int{descriptors->mVersion.mMinor} << '.'
         << int{descriptors->mVersion.mBugfix};
    return text.str();
}

IPresetParamWrapper::ParamIds PresetParamWrapper::GetParamIds(std::uint32_t inSlot, int inLoading)
{
    ParamIds ids;
    for (std::uint32_t slot : SlotsOf(inSlot))
    {
        // A slot without a parameter description adds no ids, and the slots after it are still
        // listed.
        const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(SlotInstrument(slot, inLoading));
        if (descriptors == nullptr)
            continue;
        // An id is made of the slot and the position in the descriptor list, with
        // kInternalParamFlag telling the internal list from the VST list. The positions must
        // therefore be those of the full lists: a parameter that is filtered out still uses up its
        // index.
        const auto list = [&](const std::vector<ParamDescriptor>& inDescriptors, std::uint32_t inBase) {
            for (std::uint32_t index = 0; index < inDescriptors.size(); ++index)
                if (mFilterMask == 0 || Selects(inDescriptors[index]))
                    ids.push_back(ParamId::FromFlaggedIndex(slot, inBase | index).Raw());
        };
        list(descriptors->mInternalParamDescriptors, kInternalParamFlag);
        list(descriptors->mVstParamDescriptors, 0);
    }
    return ids;
}

// -- Reading ------------------------------------------------------------------------------------

void PresetParamWrapper::BeforeRead(PresetData& ioPreset, std::uint32_t inSlot, int inLoading)
{
    if (mFilterMask == 0)
        return;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(SlotInstrument(inSlot, inLoading));
    if (descriptors == nullptr)
        return;
    // Tests the mask directly instead of calling Selects, so a parameter that is reset on load but
    // lacks the context's bits loses its entry here too.
    for (const auto* list : {&descriptors->mInternalParamDescriptors, &descriptors->mVstParamDescriptors})
        for (const ParamDescriptor& descriptor : *list)
            if ((descriptor.mFlags & mFilterMask) != mFilterMask)
            {
                if (IsData(descriptor))
                    ioPreset.mData.erase(descriptor.mName);
                else
                    ioPreset.mValues.erase(descriptor.mName);
            }
}

void PresetParamWrapper::ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int inLoading)
{
    if (mController == nullptr)
        return;
    const ParamDescriptor& descriptor = DescriptorOfId(inParamId, inLoading);
    // When the slot has no such parameter, the preset's entry stays as it was. Otherwise the value
    // is either stored or its key erased, so no outdated value is left behind under that key.
    const BaseParameter* param = mController->FindParamInSlot(inParamId);
    if (param == nullptr)
        return;
    std::string slotKey;
    const std::string& key = PresetKeyRef(descriptor, GetSlotOfParamId(inParamId), slotKey);
    if (IsData(descriptor))
    {
        std::string text;
        if (CaptureText(descriptor, *param->GetValue(), MappedValuesBelong(), text))
            ioPreset.mData[key] = std::move(text);
        else
            ioPreset.mData.erase(key);
        return;
    }
    float current = 0.f;
    if (CaptureFloat(descriptor, *param->GetValue(), MappedValuesBelong(), current))
        ioPreset.mValues[key] = current;
    else
        ioPreset.mValues.erase(key);
}

PresetParamWrapper::ReadPlanKey PresetParamWrapper::ReadPlanKeyOf(std::uint32_t inPart) const
{
    ReadPlanKey key;
    key.mPart = inPart;
    key.mFilterMask = mFilterMask;
    // All slots go into the key, not just inPart, because part 0 lists the parameters of each
    // slot. A slot without a description keeps its null pointer and zero sizes.
    for (std::uint32_t slot = 0; slot < kMaxSlotCount; ++slot)
        if (const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(SlotInstrument(slot, 0)))
        {
            key.mDescriptorSets[slot] = descriptors;
            // Slot 1 fills sizes 2 and 3. The sizes are compared along with the address because a
            // plan points into these lists: a list that has grown may have moved its elements, and
            // the old plan must not be matched then.
            key.mListSizes[2 * slot] = descriptors->mInternalParamDescriptors.size();
            key.mListSizes[2 * slot + 1] = descriptors->mVstParamDescriptors.size();
        }
    return key;
}

const PresetParamWrapper::ReadPlan& PresetParamWrapper::ReadPlanOf(std::uint32_t inPart)
{
    const ReadPlanKey key = ReadPlanKeyOf(inPart);
    for (const auto& plan : mReadPlans)
        if (plan->mKey == key)
            return *plan;

    // Held through a pointer, so the plan stays at its address when mReadPlans grows or loses an
    // entry, and the returned reference remains good until that plan itself is dropped.
    auto plan = std::make_unique<ReadPlan>();
    plan->mKey = key;
    std::vector<ReadStep>& steps = plan->mSteps;
    // BeforeRead: what the context leaves out of the part goes, under its plain name.
    if (mFilterMask != 0)
        if (const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(SlotInstrument(inPart, 0)))
            for (const auto* list : {&descriptors->mInternalParamDescriptors, &descriptors->mVstParamDescriptors})
                for (const ParamDescriptor& descriptor : *list)
                    if ((descriptor.mFlags & mFilterMask) != mFilterMask)
                        steps.push_back({&descriptor.mName, &descriptor, 0, IsData(descriptor), false});
    // ReadValue of every listed id.
    for (std::uint32_t id : GetParamIds(inPart, 0))
    {
        const ParamDescriptor& descriptor = DescriptorOfId(id, 0);
        const std::uint32_t slot = GetSlotOfParamId(id);
        const std::string* name = &descriptor.mName;
        // The step points at the string inside mSlotKeys. A deque leaves its existing elements in
        // place on emplace_back; in a vector a later addition could move the strings and leave
        // earlier steps with dangling keys.
        if (slot == 1 || slot == 2)
            name = &plan->mSlotKeys.emplace_back(MakeSlotParamName(slot, descriptor.mName));
        steps.push_back({name, &descriptor, id, IsData(descriptor), true});
    }
    // Removal steps were added before the read steps, and the stable sort keeps that order for
    // equal keys. The read step thus has the last word; in the other order a value just captured
    // could be erased again.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ReadStep& inA, const ReadStep& inB) { return *inA.mKey < *inB.mKey; });
    // A few contexts and slot layouts are in use at once; more mean the
    // instruments changed, and the oldest plans are of no more use.
    constexpr std::size_t kKeptPlans = 8;
    // New plans are added at the back, so the front one is the oldest: the ninth plan pushes out
    // the first. A reference returned earlier may belong to the dropped plan, so a caller must be
    // done with it before asking for another.
    if (mReadPlans.size() >= kKeptPlans)
        mReadPlans.erase(mReadPlans.begin());
    mReadPlans.push_back(std::move(plan));
    return *mReadPlans.back();
}

void PresetParamWrapper::ReadPartValues(PresetData& ioPreset, std::uint32_t inPart)
{
    if (mController == nullptr)
        return IPresetParamWrapper::ReadPartValues(ioPreset, inPart);
    // The steps come sorted by key as the maps are: each map is walked once,
    // and a key a step adds goes in just before the walk's position.
    auto value = ioPreset.mValues.Read().begin();
    auto data = ioPreset.mData.Read().begin();
    std::string text;
    const bool mappedBelong = MappedValuesBelong();
    for (const ReadStep& step : ReadPlanOf(inPart).mSteps)
    {
        const std::string& key = *step.mKey;
        // A removal step leaves param null, so keep becomes false below and the key goes. A read
        // step without a parameter is skipped instead, and whatever the preset holds under that
        // key stays.
        const BaseParameter* param = step.mRead ? mController->FindParamInSlot(step.mParamId) : nullptr;
        if (step.mRead && param == nullptr)
            continue;
        // Data and float keys lie in separate tables with a position each. A step moves just the
        // position of its own table, and both still see their keys in ascending order.
        if (step.mData)
        {
            const bool keep =
                param != nullptr && CaptureText(*step.mDescriptor, *param->GetValue(), mappedBelong, text);
            StoreAt(ioPreset.mData, data, key, keep, text);
            continue;
        }
        float current = 0.f;
        const bool keep =
            param != nullptr && CaptureFloat(*step.mDescriptor, *param->GetValue(), mappedBelong, current);
        StoreAt(ioPreset.mValues, value, key, keep, current);
    }
}

// -- Version conversion ----------------------------------------------------------------------------

void PresetParamWrapper::BeforeApply(PresetData& ioPreset, std::uint32_t inParamId, int inLoading)
{
    if (mController == nullptr)
        return;
    const ParamDescriptor& descriptor = DescriptorOfId(inParamId, inLoading);
    // Tested before the key is built, so a parameter without versioned mappings costs no string
    // for slots 1 and 2.
    if (descriptor.mVersionedMappings.empty())
        return;
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    ConvertStoredValue(ioPreset, descriptor, PresetKeyOf(descriptor, slot), slot);
}

void PresetParamWrapper::ConvertStoredValue(PresetData& ioPreset, const ParamDescriptor& inDescriptor,
                                            const std::string& inKey, std::uint32_t inSlot)
{
    // Looked up read-only on both sides: a non-const end() would give this
    // preset its own copy of a shared table, and the found position would not
    // be of that copy.
    const auto& values = std::as_const(ioPreset.mValues);
    const auto stored = values.find(inKey);
    // A missing key is not created here; ApplyFound later gives the parameter its default. Only
    // mValues is looked at, so data parameters are not converted.
    if (stored == values.end() || inDescriptor.mVersionedMappings.empty())
        return;
    // Converted aside: a value that comes out unchanged leaves a shared table shared.
    float value = stored->second;
    ConvertVersionedValue(ioPreset, inDescriptor, inSlot, value);
    // The comparison must come before the write, as the non-const access may give the preset a new
    // table of which stored is no part.
    if (!SameStored(value, stored->second))
        ioPreset.mValues[inKey] = value;
}

void PresetParamWrapper::ConvertVersionedValue(const PresetData& inPreset, const ParamDescriptor& inDescriptor,
                                               std::uint32_t inSlot, float& ioValue)
{
    float& value = ioValue;
    if ((inDescriptor.mFlags & kFlagNeverStored) != 0)
        value = inDescriptor.mResetValueNorm;

    const Version presetVersion = inPreset.GetSlotVersionNumber(inSlot);
    // Takes the last entry not newer than the preset, which relies on the entries being in
    // ascending version order. With entries 1.0.0, 1.2.0 and 2.0.0, a preset of 1.5.0 uses the
    // 1.2.0 entry, one of 3.0.0 the 2.0.0 entry, and one of 0.9.0 finds none.
    const VersionedDescriptor* applying = nullptr;
    for (const VersionedDescriptor& entry : inDescriptor.mVersionedMappings)
    {
        const Version entryVersion{entry.mVersion.mMajor, entry.mVersion.mMinor, entry.mVersion.mBugfix};
        if (IsVersionLowerOrEqual(entryVersion, presetVersion))
            applying = &entry;
    }
    if (applying == nullptr)
    {
        CLog::Write("preset", kLogError, "Preset [", inPreset.mId.mName, "] was saved with version '",
                    presetVersion.mMajor, ".", presetVersion.mMinor, ".", presetVersion.mPatch,
                    "', which is not found in versionned descriptor for param ", inDescriptor.mName);
        return;
    }
    // The last entry describes the current version, the target of the conversion. It may be the
    // same entry as applying, and the value then goes through the same steps.
    const VersionedDescriptor& current = inDescriptor.mVersionedMappings.back();

    const ItemList* currentList = ItemListOf(current, inDescriptor);
    // List parameters are converted by item name, not by position. If the old value stands for Saw
    // and the current list is Sine, Triangle, Saw, Square, Saw is found at index 2, last is 3, and
    // the new value is 2/3, about 0.667.
    if (currentList != nullptr)
    {
        // The current list decides that this is a list parameter, and the older version may have
        // had none. itemText then stays empty and, unless an item bears an empty name, the default
        // is used below.
        const ItemList* oldList = ItemListOf(*applying, inDescriptor);
        std::string itemText;
        if (oldList != nullptr && !oldList->mNames.empty())
            itemText = oldList->mNames[ItemOfNormalised(oldList->mNames.size(), value)];
        const auto found = std::find(currentList->mNames.begin(), currentList->mNames.end(), itemText);
        if (found != currentList->mNames.end())
        {
            // A list of one item makes last 0; the value is then set to 0 instead of dividing by
            // zero.
            const std::size_t last = currentList->mNames.size() - 1;
            value =
                last == 0 ? 0.f : static_cast<float>(found - currentList->mNames.begin()) / static_cast<float>(last);
            return;
        }
        CLog::Write("preset", kLogError, "This preset [", inPreset.mId.mName, "] Had value [", itemText,
                    "] for parameter [", inDescriptor.mName, "] which does not exist anymore.");
        value = inDescriptor.mDefaultValue.GetFloat();
        return;
    }

    // Goes through the real value, so the sound setting is kept rather than the knob position.
    // With linear mappings from 0..10 to 0..5, a stored 0.3 means 3 and becomes 0.6, while 0.8
    // means 8, is limited to 5 and becomes 1.
    const float real = applying->mMapping.ToValue(value);
    // A mapping may run downwards, with mMin above mMax. std::clamp needs its lower bound first,
    // hence the ordering by min and max.
    const float low = std::min(current.mMapping.mMin, current.mMapping.mMax);
    const float high = std::max(current.mMapping.mMin, current.mMapping.mMax);
    value = current.mMapping.ToNormalized(std::clamp(real, low, high));
}

// -- Applying -----------------------------------------------------------------------------------

bool PresetParamWrapper::ApplyPart(PresetData& ioPreset, std::uint32_t inSlot, int inLoading)
{
    if (mController == nullptr || inSlot >= kMaxSlotCount)
        return false;
    return mController->ConvertPreset(ioPreset, inSlot, SlotInstrument(inSlot, inLoading));
}

bool PresetParamWrapper::MappedValuesBelong() const
{
    return mController != nullptr && mController->GetParamMappingMgr().UserChangedMacros();
}

void PresetParamWrapper::ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int inLoading)
{
    if (mController == nullptr)
        return;
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    // Checked before GetSlotData is asked for the slot, since the id comes from the caller.
    if (slot >= kMaxSlotCount)
        return;
    const ParamDescriptor& descriptor = DescriptorOfId(inParamId, inLoading);
    std::string slotKey;
    ApplyOne(mController->GetSlotData(slot), PresetKeyRef(descriptor, slot, slotKey), descriptor, inPreset, inParamId);
}

void PresetParamWrapper::ApplyOne(const SlotData& inSlotData, const std::string& inKey,
                                  const ParamDescriptor& inDescriptor, const PresetData& inPreset,
                                  std::uint32_t inParamId)
{
    // Searches the tables for this one key, as suits a single parameter. ApplyPresetData gets the
    // same two pointers from its walk over the sorted tables, and both ways meet in ApplyFound. At
    // most one of the pointers is set, according to the descriptor's type.
    const float* stored = nullptr;
    const std::string* text = nullptr;
    if (!IsData(inDescriptor))
    {
        if (const auto found = inPreset.mValues.find(inKey); found != inPreset.mValues.end())
            stored = &found->second;
    }
    else if (const auto found = inPreset.mData.find(inKey); found != inPreset.mData.end())
        text = &found->second;
    ApplyFound(inSlotData, inKey, inDescriptor, inPreset, inParamId, stored, text);
}

void PresetParamWrapper::ApplyFound(const SlotData& inSlotData, const std::string& inKey,
                                    const ParamDescriptor& inDescriptor, const PresetData& inPreset,
                                    std::uint32_t inParamId, const float* inStored, const std::string* inStoredText)
{
    const std::uint32_t flags = inDescriptor.mFlags;
    // Applies to live slots only. In a loading set each value has to be written even if it is
    // unchanged, because WriteValue also reports it through MarkLoadedValue.
    const bool skipUnchanged = !inSlotData.mLoading && (flags & kFlagSkipUnchanged) != 0;
    // A parameter that is not found, or that holds data, counts as not holding the value. The
    // comparison is exact, so a tiny difference still leads to a write.
    const auto holds = [&](float inValue) {
        const BaseParameter* param = mController->FindParamInSlot(inParamId);
        return param != nullptr && param->GetValue()->IsFloat() && param->GetValue()->GetFloat() == inValue;
    };

    if (!IsData(inDescriptor))
    {
        // Comes before the stored value is looked at, so an entry the preset may have for such a
        // parameter has no effect.
        if ((flags & kFlagNeverStored) != 0)
            return WriteValue(inSlotData, inDescriptor, inParamId, ParamValue(inDescriptor.mResetValueNorm));
        const float value = inStored != nullptr ? *inStored : inDescriptor.mDefaultValue.GetFloat();
        if (skipUnchanged && holds(value))
            return;
        return WriteValue(inSlotData, inDescriptor, inParamId, ParamValue(value));
    }

    const std::size_t size = inDescriptor.mDefaultValue.GetSize();
    // A missing text gives the default data, which differs from a text that is present but empty;
    // that case follows below.
    if ((flags & kFlagNeverStored) != 0 || inStoredText == nullptr)
        return WriteValue(inSlotData, inDescriptor, inParamId, ParamValue(inDescriptor.mDefaultValue));
    const std::string& text = *inStoredText;
    ParamValue value;
    // An empty text is passed on with the descriptor's size and no source bytes, so the size asked
    // for is the expected one, not 0.
    if (text.empty())
        value.SetData(nullptr, size);
    else if (text.size() == size || (flags & kFlagAnySize) != 0)
        value.SetData(text.data(), text.size());
    else
    {
        // With 8 bytes expected, a text of 12 keeps its first 8, and one of 5 gets 3 zero bytes
        // appended. Too much data is logged as an error because bytes are lost, too little as a
        // warning.
        const bool tooBig = text.size() > size;
        CLog::Write("preset", tooBig ? kLogError : kLogWarning,
                    tooBig ? "Data size too big for parameter " : "Unexpected data size for parameter ", inKey,
                    " in preset: ", inPreset.mId.mName, ", in bank: ", inPreset.mId.mPack, ", expected:", size,
                    ", received: ", text.size());
        // Cut to the descriptor's size, or padded with zero bytes up to it.
        std::string fitted = text.substr(0, size);
        fitted.resize(size, '\0');
        value.SetData(fitted.data(), fitted.size());
    }
    WriteValue(inSlotData, inDescriptor, inParamId, std::move(value));
}

void PresetParamWrapper::WriteValue(const SlotData& inSlotData, const ParamDescriptor& inDescriptor,
                                    std::uint32_t inParamId, ParamValue&& inValue)
{
    if (mApplyMode == kApplyThroughController)
    {
        mController->SetParamValue(PresetManager::kPresetOrigin, inParamId, inValue);
        return;
    }
    // A value whose type differs from the default's is dropped without a message, so a parameter
    // does not change between float and data.
    if (inValue.IsFloat() != inDescriptor.mDefaultValue.IsFloat())
        return;
    // Only data larger than the default is refused here, unless the descriptor allows any size.
    // Shorter data passes.
    if (!inValue.IsFloat() && inValue.GetSize() > inDescriptor.mDefaultValue.GetSize() &&
        (inDescriptor.mFlags & kFlagAnySize) == 0)
        return;
    BaseParameter* param = mController->FindParamInSlot(inParamId);
    if (param == nullptr)
        return;
    // The mark follows the value: storing a value clears it.
    if (!inSlotData.mLoading)
    {
        // The value is moved out, so inValue must not be read after this call. The apply mode goes
        // along as the way listeners are notified.
        param->SetValue(std::move(inValue), PresetManager::kPresetOrigin, mApplyMode);
        param->MarkSetByPreset();
        return;
    }
    // The loading set is the loader thread's alone: its listeners hear of the
    // values when the set is swapped in, on the message thread.
    param->SetValue(std::move(inValue), PresetManager::kPresetOrigin, kNotifyNever);
    param->MarkSetByPreset();
    mController->MarkLoadedValue(inParamId);
}

bool PresetParamWrapper::ApplyPresetData(PresetData& ioPreset, std::uint32_t inSlot, int inLoading)
{
    if (mController == nullptr)
        return true;
    // A single preset of an instrument that can also hold multis is applied as a whole: even when
    // slot 2 is asked for, slot becomes 0 and slots 0, 1 and 2 take part.
    std::uint32_t slot = inSlot;
    if (JuceVorlakeLib::IsMultiCapableInstrument(ioPreset.mId.mInstrumentId) &&
        ioPreset.mId.mMode == PresetDataId::eMode_Single)
        slot = 0;
    std::vector<std::uint32_t> slots;
    for (std::uint32_t s : SlotsOf(slot))
        if (SlotInstrument(s, inLoading) != 0)
            slots.push_back(s);

    // The ids of the parts start at index 0 for slot 1, so slot 2 looks at mSlotIds[1]. Testing
    // slot > 0 first keeps the unsigned subtraction from wrapping. An empty part skips the
    // conversion, but its parameters are still written further down.
    const bool emptyPart = slot > 0 && slot - 1 < ioPreset.mSlotIds.size() &&
                           (ioPreset.mSlotIds[slot - 1].mName.empty() || ioPreset.mSlotIds[slot - 1].mPack.empty());
    if (!emptyPart)
    {
        // The values are converted while the preset still carries its old versions, since
        // ConvertVersionedValue chooses the mapping by them. UpdatePresetVersions therefore has to
        // stay behind this loop.
        for (std::uint32_t s : slots)
            if (const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(SlotInstrument(s, inLoading)))
                for (const ParamDescriptor* descriptor : descriptors->mVersionedMappingParams)
                    ConvertStoredValue(ioPreset, *descriptor, PresetKeyOf(*descriptor, s), s);
        ApplyPart(ioPreset, slot, inLoading);
        UpdatePresetVersions(ioPreset);
    }

    // Without a context the work ends here: the preset has been converted, and no parameter is
    // touched.
    if (mFilterMask == 0)
        return true;
    for (std::uint32_t s : slots)
    {
        const std::uint32_t instrument = SlotInstrument(s, inLoading);
        const SlotData slotData = mController->GetSlotData(s);
        // Has to come before the values are applied, because WriteValue silently drops a value
        // whose parameter it does not find.
        if (s == 0)
            mController->CreateParameters(slotData, instrument);
        const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(instrument);
        if (descriptors == nullptr)
            continue;
        const ApplyPlan& plan = ApplyPlanOf(s, *descriptors);
        const std::size_t count = plan.mEntries.size();
        // Clears what the previous slot or load left in these reused lists. An entry that is still
        // null after the walk means the preset has no such key, and ApplyFound then uses the
        // default.
        mFoundValues.assign(count, nullptr);
        mFoundTexts.assign(count, nullptr);
        // One walk of each table in key order, as the plan's keys are sorted.
        // The tables are held for the loop: what a parameter's listeners might
        // change in the preset never frees an entry found here.
        const auto heldValues = ioPreset.mValues;
        const auto heldTexts = ioPreset.mData;
        const PresetData::ValueMap& values = heldValues.Read();
        const PresetData::DataMap& texts = heldTexts.Read();
        auto value = values.begin();
        auto text = texts.begin();
        // Goes through the keys in sorted order but files each find under the entry's own index,
        // so the loop after it can apply the values in list order.
        for (std::uint32_t index : plan.mByKey)
        {
            const ApplyEntry& entry = plan.mEntries[index];
            if (!IsData(*entry.mDescriptor))
            {
                if (SeekKey(value, values.end(), *entry.mKey))
                    mFoundValues[index] = &value->second;
            }
            else if (SeekKey(text, texts.end(), *entry.mKey))
                mFoundTexts[index] = &text->second;
        }
        for (std::size_t index = 0; index < count; ++index)
        {
            const ApplyEntry& entry = plan.mEntries[index];
            // The context is tested here and not while the plan is made, so one plan serves all
            // contexts and its key needs no filter mask.
            if (Selects(*entry.mDescriptor))
                ApplyFound(slotData, *entry.mKey, *entry.mDescriptor, ioPreset, entry.mParamId, mFoundValues[index],
                           mFoundTexts[index]);
        }
    }
    return true;
}

const PresetParamWrapper::ApplyPlan& PresetParamWrapper::ApplyPlanOf(std::uint32_t inSlot,
                                                                     const InstrumentParamDesc& inDescriptors)
{
    const std::array<std::size_t, 2> sizes{inDescriptors.mInternalParamDescriptors.size(),
                                           inDescriptors.mVstParamDescriptors.size()};
    // The description is recognised by its address together with the two list sizes, because the
    // entries point into these lists. Plans are kept per slot since both the ids and the key names
    // differ between slots.
    for (const auto& plan : mApplyPlans)
        if (plan->mSlot == inSlot && plan->mDescriptorSet == &inDescriptors && plan->mListSizes == sizes)
            return *plan;

    auto plan = std::make_unique<ApplyPlan>();
    plan->mSlot = inSlot;
    plan->mDescriptorSet = &inDescriptors;
    plan->mListSizes = sizes;
    const auto add = [&](const std::vector<ParamDescriptor>& inList, std::uint32_t inBase) {
        for (std::uint32_t index = 0; index < inList.size(); ++index)
        {
            const ParamDescriptor& descriptor = inList[index];
            const std::string* key = &descriptor.mName;
            // The entry keeps a pointer to the string, which stays valid because a deque does not
            // move its elements when more are added at the end.
            if (inSlot == 1 || inSlot == 2)
                key = &plan->mSlotKeys.emplace_back(MakeSlotParamName(inSlot, descriptor.mName));
            plan->mEntries.push_back({&descriptor, key, ParamId::FromFlaggedIndex(inSlot, inBase | index).Raw()});
        }
    };
    // Internal parameters first, then the VST ones, the same order in which GetParamIds lists
    // them. This is the order in which a load writes the values, so swapping the two calls would
    // change it.
    add(inDescriptors.mInternalParamDescriptors, kInternalParamFlag);
    add(inDescriptors.mVstParamDescriptors, 0);
    plan->mByKey.resize(plan->mEntries.size());
    // Starts as 0, 1, 2 and so on, and the sort then rearranges the indices, not the entries. For
    // the keys b, a, c the result is 1, 0, 2.
    for (std::uint32_t index = 0; index < plan->mByKey.size(); ++index)
        plan->mByKey[index] = index;
    const std::vector<ApplyEntry>& entries = plan->mEntries;
    // Entries with equal keys keep their list order, and each of them gets the stored value, as
    // SeekKey does not move past a match.
    std::stable_sort(plan->mByKey.begin(), plan->mByKey.end(), [&entries](std::uint32_t inA, std::uint32_t inB) {
        return *entries[inA].mKey < *entries[inB].mKey;
    });
    // One plan per slot and instrument in use; older ones are of no more use.
    constexpr std::size_t kKeptPlans = 8;
    // The front plan is the oldest one. Dropping it ends any reference to it, so the plan for one
    // slot must be finished with before the next is requested.
    if (mApplyPlans.size() >= kKeptPlans)
        mApplyPlans.erase(mApplyPlans.begin());
    mApplyPlans.push_back(std::move(plan));
    return *mApplyPlans.back();
}

} // namespace Vorlake::WrapperLib
