/*
 * Builds one instrument's set of parameter descriptors and publishes the sets to the rest of the
 * plug-in by instrument id. Adding a descriptor registers its name, stores it in the host-visible
 * or the internal vector, then sorts it by its flags into lists that hold pointers into those
 * vectors. Whenever a vector may have moved its storage, the pointers are looked up again by id,
 * so each list keeps ids beside its pointers. The MIDI and engine binding calls look up
 * descriptors by name or id, so the descriptors have to be added first. The registry swaps in a
 * fresh map for each new instrument, which lets readers go without a lock.
 */
#include "Params/ParameterDescriptors.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <stdexcept>

namespace Vorlake::WrapperLib
{

// -- ItemList --------------------------------------------------------------------------

const ItemList& ItemList::EmptyList()
{
    // One instance serves every descriptor without a list, so it is handed out as const.
    static const ItemList empty;
    return empty;
}

void ItemList::Append(const ItemList& inOther)
{
    if (!mIsIdentity || !inOther.mIsIdentity)
        KYV_THROW("Can't use item_list with processor_value attributes when it's not the only node.");
    // Taken before anything is added. Appending a list with values 0, 1 to one with three items
    // adds the values 3 and 4, so values still equal positions.
    const auto offset = static_cast<std::int32_t>(mValues.size());
    mNames.insert(mNames.end(), inOther.mNames.begin(), inOther.mNames.end());
    mValues.reserve(mValues.size() + inOther.mValues.size());
    for (const std::int32_t value : inOther.mValues)
        mValues.push_back(value + offset);
    mIsIdentity = true;
}

std::string GetParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit)
{
    const std::string suffix = inWithUnit && !inDescriptor.mUnit.empty() ? " " + inDescriptor.mUnit : std::string();
    const ItemList& items = inDescriptor.GetItemList();
    const float value = inValue.GetFloat();
    if (!items.mNames.empty())
    {
        // Each item owns an equal share of 0..1. With 4 items, 0.5 scales to 2 and picks item 2,
        // while 1.0 scales to 4 and is held at item 3. Negative values and NaN fail both tests and
        // leave item 0.
        const auto count = static_cast<float>(items.mNames.size());
        const float scaled = count * value;
        std::size_t index = 0;
        if (scaled >= count)
            index = items.mNames.size() - 1;
        else if (scaled > 0.f)
            index = static_cast<std::size_t>(scaled);
        return items.mNames[index] + suffix;
    }
    return FormatParamValue(inDescriptor.mMapping.ToValue(value), inDescriptor.mMapping.mPrecision) + suffix;
}

std::string WholeStepValueText(const ParamDescriptor& inDescriptor, float inNormalized, std::string inHostText)
{
    // An empty host text stays empty instead of turning into a number.
    if (inDescriptor.mMapping.mPrecision != 0 || inHostText.empty())
        return inHostText;
    return FormatParamValue(inDescriptor.mMapping.ToValue(inNormalized), 0);
}

// -- InstrumentParamDesc -------------------------------------------------------------------

ParamDescriptor* InstrumentParamDesc::FindDescriptor(std::uint32_t inId)
{
    // The top bit only chooses the vector; the rest is the position, so 0x80000002 is internal
    // descriptor 2. No slot is taken out here: an id such as 1000005 is compared with the vector
    // size as it stands, so callers pass ids without a slot part.
    if ((inId & kInternalParamFlag) != 0)
    {
        const std::uint32_t index = inId & ~kInternalParamFlag;
        return index < mInternalParamDescriptors.size() ? &mInternalParamDescriptors[index] : nullptr;
    }
    return inId < mVstParamDescriptors.size() ? &mVstParamDescriptors[inId] : nullptr;
}

ParamDescriptor* InstrumentParamDesc::DescriptorOfId(std::uint32_t inId)
{
    return FindDescriptor(inId);
}

const ParamDescriptor& InstrumentParamDesc::GetDescriptor(std::uint32_t inId) const
{
    // The cast is only there to share the lookup; the other overload changes no member, and its
    // result goes out as const again.
    return const_cast<InstrumentParamDesc*>(this)->GetDescriptor(inId);
}

ParamDescriptor& InstrumentParamDesc::GetDescriptor(std::uint32_t inId)
{
    if (ParamDescriptor* found = FindDescriptor(inId))
        return *found;
    if ((inId & kInternalParamFlag) != 0)
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "out of range internal param idx ",
                    "\n[LOG] ## param_idx = ", inId & ~kInternalParamFlag,
                    "\n[LOG] ## mInternalParamDescriptors.size() = ", mInternalParamDescriptors.size());
    else
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "out of range vst param id ", "\n[LOG] ## inId = ", inId,
                    "\n[LOG] ## mVstParamDescriptors.size() = ", mVstParamDescriptors.size());
    // This is one member shared by all failed lookups of the set, so a change made through the
    // returned reference would show up in later ones.
    return mDefaultDescriptor;
}

ParamDescriptor& InstrumentParamDesc::GetDescriptorForVorlakeMandatoryParameter(std::uint32_t inId)
{
    if (ParamDescriptor* found = FindDescriptor(inId))
        return *found;
    KYV_THROW("GetDescriptorForVorlakeMandatoryParameter");
}

std::pair<std::uint32_t, bool> InstrumentParamDesc::FindDescriptorByName(std::string_view inName) const
{
    // The transparent hash and comparison let the view be looked up without building a string.
    const auto it = mNameIndex.find(inName);
    // 0 is also a valid id, so callers have to test the flag and not the number.
    if (it == mNameIndex.end())
        return {0, false};
    return {it->second, true};
}

void InstrumentParamDesc::AddParamName(const std::string& inName, std::uint32_t inId)
{
    // try_emplace leaves an existing entry as it was, so the first owner of a name keeps it when
    // this throws.
    if (!mNameIndex.try_emplace(inName, inId).second)
        KYV_THROW(inName, ": duplicate parameter name.");
}

void InstrumentParamDesc::Reserve(std::size_t inVstCount, std::size_t inInternalCount)
{
    // Has to be worked out before the reserve calls, which change the capacities it compares.
    const bool grows =
        inVstCount > mVstParamDescriptors.capacity() || inInternalCount > mInternalParamDescriptors.capacity();
    mVstParamDescriptors.reserve(inVstCount);
    mInternalParamDescriptors.reserve(inInternalCount);
    mNameIndex.reserve(inVstCount + inInternalCount);
    // Growing moves the descriptors, and list entries made earlier would otherwise point into
    // freed storage.
    if (grows)
        RebindDescriptorLists();
}

void InstrumentParamDesc::AddDescriptor(std::vector<ParamDescriptor>& ioTarget, const ParamDescriptor& inDescriptor,
                                        std::uint32_t inId)
{
    AddDescriptorImpl(ioTarget, inDescriptor, inId);
}

void InstrumentParamDesc::AddDescriptor(std::vector<ParamDescriptor>& ioTarget, ParamDescriptor&& inDescriptor,
                                        std::uint32_t inId)
{
    AddDescriptorImpl(ioTarget, std::move(inDescriptor), inId);
}

std::uint32_t InstrumentParamDesc::AddVstDescriptor(ParamDescriptor inDescriptor)
{
    const auto id = static_cast<std::uint32_t>(mVstParamDescriptors.size());
    AddDescriptorImpl(mVstParamDescriptors, std::move(inDescriptor), id);
    return id;
}

std::uint32_t InstrumentParamDesc::AddInternalDescriptor(ParamDescriptor inDescriptor)
{
    // The size before the insertion is the new position: with two internal descriptors stored, the
    // next id is 0x80000002.
    const auto id = static_cast<std::uint32_t>(mInternalParamDescriptors.size()) | kInternalParamFlag;
    AddDescriptorImpl(mInternalParamDescriptors, std::move(inDescriptor), id);
    return id;
}

template <class Descriptor>
void InstrumentParamDesc::AddDescriptorImpl(std::vector<ParamDescriptor>& ioTarget, Descriptor&& inDescriptor,
                                            std::uint32_t inId)
{
    // The vector is recognised by its address, so ioTarget has to be one of this set's own two
    // vectors, not a copy.
    const bool isInternal = &ioTarget == &mInternalParamDescriptors;
    // The id is trusted, but the lists are rebound by id when a vector grows:
    // an id that is not the vector's next index would point them at another
    // descriptor, so the mismatch is at least logged.
    KYV_CHECK_MSG(inId == (static_cast<std::uint32_t>(ioTarget.size()) | (isInternal ? kInternalParamFlag : 0u)),
                  "descriptor id ", inId, " is not the next index of its vector");
    // Refers into inDescriptor, so it may only be used before the descriptor is moved into the
    // vector below.
    const std::string& name = inDescriptor.mName;
    AddParamName(name, inId);
    // The lists point into the descriptor vectors: should a vector have to grow
    // (the reading reserved too little), point them at the new storage.
    const bool grows = ioTarget.size() == ioTarget.capacity();
    try
    {
        ioTarget.push_back(std::forward<Descriptor>(inDescriptor));
    }
    catch (...)
    {
        // Undoes the name registration, so a failed add leaves no name without a descriptor. The
        // entry is searched by id because inDescriptor may no longer hold its name.
        mNameIndex.erase(FindNameOfId(inId));
        throw;
    }
    // Repairs the entries made by earlier adds; the new descriptor's pointer is taken afterwards,
    // from the final storage.
    if (grows)
        RebindDescriptorLists();

    ParamDescriptor* descriptor = &ioTarget.back();
    const std::uint32_t flags = descriptor->mFlags;
    if (descriptor->mMappingFlags != 0)
        mMappingParams.emplace_back(inId, descriptor);
    if ((flags & kParamSavedInPrefFile) != 0)
        mPrefFileParams.emplace_back(inId, descriptor);
    // The default flags 0x10003 include the preset bit, so they reach neither list. Only the state
    // bit gives a state-only id, no storage bit an unsaved id, and kParamResetOnLoad without the
    // state bit puts the id in neither.
    if ((flags & kParamSavedInPreset) == 0)
    {
        if ((flags & kParamSavedInState) != 0)
            mStateOnlyParamIds.push_back(inId);
        else if ((flags & kParamResetOnLoad) == 0)
            mUnsavedParamIds.push_back(inId);
    }
    if ((flags & kParamOptimizedLoad) != 0)
        mOptimizeLoadParamIds.push_back(inId);
    // Kinds 1 to 3 map to lists 0 to 2, so kAlways (2) goes to list 1; kNo has no list and must
    // not reach the subtraction.
    if (descriptor->mKeptOnLoad != KeptOnLoad::kNo)
        mKeptOnLoadParamIds[static_cast<std::size_t>(descriptor->mKeptOnLoad) - 1].push_back(inId);
    if (!descriptor->mVersionedMappings.empty())
    {
        // These two vectors are filled in step: the first holds bare pointers, and the ids in the
        // second are what makes rebinding possible.
        mVersionedMappingParams.push_back(descriptor);
        mVersionedMappingIds.push_back(inId);
    }
    // Transmission is read at this moment only. Switching a descriptor off later does not take it
    // out of the lists filled here.
    if (descriptor->IsTransmitted())
    {
        if (descriptor->mEngineListener)
            mEngineListenerParams.emplace_back(inId, descriptor);
        std::vector<IdAndDescriptor>* stateList = &mVstStateParams;
        std::vector<IdAndDescriptor>* presetList = &mVstPresetParams;
        // Internal parameters are split by the type of their default value, so that type has to be
        // set before the add.
        if (isInternal && descriptor->mDefaultValue.IsFloat())
        {
            stateList = &mInternalFloatStateParams;
            presetList = &mInternalFloatPresetParams;
        }
        else if (isInternal)
        {
            stateList = &mInternalDataStateParams;
            presetList = &mInternalDataPresetParams;
        }
        // These lists keep the bare index without the internal flag, unlike the mapping,
        // preference and listener lists, which keep the full id.
        const IdAndDescriptor element(inId & ~kInternalParamFlag, descriptor);
        // A sample path enters both lists whatever its storage flags say, even with
        // kParamIgnoredOnLoad set.
        if ((flags & kParamAudioSamplePath) != 0)
        {
            stateList->push_back(element);
            presetList->push_back(element);
        }
        else if ((flags & kParamIgnoredOnLoad) == 0)
        {
            if ((flags & kParamSavedInState) != 0)
                stateList->push_back(element);
            if ((flags & kParamSavedInPreset) != 0)
                presetList->push_back(element);
        }
    }
    if (descriptor->mIsStream)
        mStreamParamIds.insert(inId);
}

std::string InstrumentParamDesc::FindNameOfId(std::uint32_t inId) const
{
    // A linear scan over all names, used only to undo a failed add.
    for (const auto& [name, id] : mNameIndex)
        if (id == inId)
            return name;
    return {};
}

void InstrumentParamDesc::RebindDescriptorLists()
{
    for (auto* list : {&mMappingParams, &mPrefFileParams, &mEngineListenerParams})
        for (IdAndDescriptor& entry : *list)
            entry.second = DescriptorOfId(entry.first);
    for (auto* list : {&mVstStateParams, &mVstPresetParams})
        for (IdAndDescriptor& entry : *list)
            entry.second = DescriptorOfId(entry.first);
    // The internal lists store bare indexes, so the flag is put back; without it the lookup would
    // go to the host-visible vector.
    for (auto* list : {&mInternalFloatStateParams, &mInternalFloatPresetParams, &mInternalDataStateParams,
                       &mInternalDataPresetParams})
        for (IdAndDescriptor& entry : *list)
            entry.second = DescriptorOfId(entry.first | kInternalParamFlag);
    for (std::size_t i = 0; i < mVersionedMappingIds.size(); ++i)
        mVersionedMappingParams[i] = DescriptorOfId(mVersionedMappingIds[i]);
}

ItemList* InstrumentParamDesc::AddItemList()
{
    // Each list is allocated on its own, so pointers held by descriptors stay valid when
    // mItemLists grows.
    mItemLists.push_back(std::make_unique<ItemList>());
    return mItemLists.back().get();
}

MappingTools::TablePotardMapping*
InstrumentParamDesc::AddCustomMapping(const std::string& inName,
                                      std::unique_ptr<MappingTools::TablePotardMapping> inTable)
{
    const auto [it, inserted] = mCustomMappings.try_emplace(inName, nullptr);
    if (!inserted)
        KYV_THROW("Custom mapping '", inName, "' already defined");
    // The table is moved in only once the name proved new, so a duplicate leaves the registered
    // table untouched. The set owns the table; the returned pointer is for use only.
    it->second = std::move(inTable);
    return it->second.get();
}

MappingTools::TablePotardMapping* InstrumentParamDesc::FindCustomMapping(std::string_view inName) const
{
    // This map has no transparent hash, so the key has to be built as a string.
    const auto it = mCustomMappings.find(std::string(inName));
    return it == mCustomMappings.end() ? nullptr : it->second.get();
}

namespace
{
// A per-MIDI-channel controller parameter: no host flags, not MIDI assignable.
void MarkMidiChannelParam(ParamDescriptor& ioDescriptor)
{
    ioDescriptor.mVstFlags = kVstNoFlags;
    ioDescriptor.mFlags &= ~static_cast<std::uint32_t>(kParamMidiAssignable);
    ioDescriptor.mIsMidiChannelParam = true;
}
} // namespace

void InstrumentParamDesc::AddMidiChannelParams(const std::string& inName, std::int32_t inController)
{
    const auto [baseId, found] = FindDescriptorByName(inName);
    if (!found)
        return;
    auto& entry = mMidiControllerParams[inController];
    // Position 0 holds the base parameter and position n the copy for channel n, which relies on
    // this being the first call for the controller.
    entry.emplace_back(baseId);
    for (int channel = 1; channel <= 16; ++channel)
    {
        const std::string channelName = "Channel" + std::to_string(channel) + "_" + inName;
        const auto [channelId, channelFound] = FindDescriptorByName(channelName);
        if (!channelFound)
        {
            // No copy for channel 1 means the parameter has no channel copies, which is normal and
            // not logged. A gap later on is logged and ends the loop, so positions never shift: if
            // channel 5 is missing, the entry ends with channel 4.
            if (channel != 1)
                CLog::Write("parameters", kLogError, "A MIDI channel VST3 param is missing: ", channelName);
            break;
        }
        entry.emplace_back(channelId);
        MarkMidiChannelParam(GetDescriptor(channelId));
    }
    MarkMidiChannelParam(GetDescriptor(baseId));
}

void InstrumentParamDesc::AddChannelControllerParam(const std::string& inName, std::int32_t inChannelKey,
                                                    std::int32_t inController)
{
    const auto [id, found] = FindDescriptorByName(inName);
    // An unknown name is skipped silently; a repeated channel and controller pair takes the newest
    // id.
    if (found)
        mChannelControllerParams[{inChannelKey, inController}] = id;
}

namespace
{
void LogOutOfRangeIndex(std::uint32_t inId)
{
    if ((inId & kInternalParamFlag) != 0)
        CLog::Write("parameters", kLogError, "out of range internal param index ",
                    "\n[LOG] ## param_index = ", inId & ~kInternalParamFlag);
    else
        CLog::Write("parameters", kLogError, "out of range vst param index ", "\n[LOG] ## inParamId = ", inId);
}
} // namespace

bool InstrumentParamDesc::SetDescriptorPlugInsBinding(std::uint32_t inId,
                                                      std::optional<std::uint32_t> inSecondEngineIdx,
                                                      std::uint32_t inEngineIdx)
{
    ParamDescriptor* descriptor = FindDescriptor(inId);
    if (descriptor == nullptr)
    {
        LogOutOfRangeIndex(inId);
        return false;
    }
    descriptor->mEngineParamIdx = inEngineIdx;
    // Without a second index an earlier second binding stays in place.
    if (inSecondEngineIdx)
        descriptor->mSecondEngineParamIdx = inSecondEngineIdx;
    // The way back from engine index to descriptor, with the internal flag kept in the id. When
    // two descriptors share an engine index, the last one bound wins.
    mEngineParamToDescriptor[inEngineIdx] = inId;
    if (inSecondEngineIdx)
        mEngineParamToDescriptor[*inSecondEngineIdx] = inId;
    return true;
}

bool InstrumentParamDesc::SetShouldBeSentToEngine(std::uint32_t inId, bool)
{
    ParamDescriptor* descriptor = FindDescriptor(inId);
    if (descriptor == nullptr)
    {
        LogOutOfRangeIndex(inId);
        return false;
    }
    // The bool argument has no effect: a call can only switch sending off.
    descriptor->mTransmission = kNotSentToEngine;
    return true;
}

std::uint32_t InstrumentParamDesc::GetFirstMIDICCHelperVstIndex() const
{
    KYV_CHECK(mFirstMIDIHelper != static_cast<uint32_t>(~0), "parameters");
    return mFirstMIDIHelper;
}

// -- InstrumentParamDescArray ------------------------------------------------------------------

InstrumentParamDescArray::InstrumentParamDescArray()
{
    // An empty map is published at once, so mMap is never null and readers need no check for it.
    mMaps.push_back(std::make_unique<const Map>());
    mMap.store(mMaps.back().get(), std::memory_order_release);
}

InstrumentParamDescArray::~InstrumentParamDescArray() = default;

InstrumentParamDesc& InstrumentParamDescArray::Add(std::uint32_t inInstrumentId)
{
    std::lock_guard<std::mutex> lock(mWriteMutex);
    // Looked up under the lock, so two threads adding the same instrument get the same set.
    const Map* current = mMap.load(std::memory_order_acquire);
    if (const auto it = current->find(inInstrumentId); it != current->end())
        return *it->second;
    // Readers never lock: publish a new map and keep the old ones alive.
    mDescriptorSets.push_back(std::make_unique<InstrumentParamDesc>());
    auto next = std::make_unique<Map>(*current);
    next->emplace(inInstrumentId, mDescriptorSets.back().get());
    mMaps.push_back(std::move(next));
    // Comes last: the release store pairs with the acquire load in Find, so a reader that sees the
    // new map also sees its finished contents. The set itself is still empty when it becomes
    // visible.
    mMap.store(mMaps.back().get(), std::memory_order_release);
    return *mDescriptorSets.back();
}

InstrumentParamDesc* InstrumentParamDescArray::Find(std::uint32_t inInstrumentId) const
{
    // Loaded once, so the search and the end test use the same map even if another is published
    // meanwhile.
    const Map* current = mMap.load(std::memory_order_acquire);
    const auto it = current->find(inInstrumentId);
    return it == current->end() ? nullptr : it->second;
}

bool InstrumentParamDescArray::Contains(std::uint32_t inInstrumentId) const
{
    return Find(inInstrumentId) != nullptr;
}

InstrumentParamDesc& InstrumentParamDescArray::Get(std::uint32_t inInstrumentId) const
{
    InstrumentParamDesc* found = Find(inInstrumentId);
    if (found == nullptr)
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return *found;
}

InstrumentParamDesc* FindInstrumentParamDesc(std::uint32_t inInstrumentId)
{
    // Returns before the registry is touched, so a set added under id 0 would not be found this
    // way.
    if (inInstrumentId == 0)
        return nullptr;
    return InstrumentParamDescArray::GetInstance()->Find(inInstrumentId);
}

} // namespace Vorlake::WrapperLib
