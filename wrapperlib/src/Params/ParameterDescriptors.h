// Parameter descriptors: what every host-visible and internal parameter of an
// instrument is (names, default, mapping, storage flags, engine binding), the
// per-instrument descriptor set, the process-wide registry of those sets, and
// the lookups by id, name, slot and engine index that the rest of the plug-in
// uses.
#pragma once

#include "Params/BaseParameter.h"
#include "basictools/Singleton.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <tsl/robin_map.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

using MappingTools::CurveInterpolate;
using MappingTools::FormatParamValue;
using MappingTools::ParamMapping;

// -- Flag values ----------------------------------------------------------------------

// ParamDescriptor::mFlags bits.
enum ParamFlags : std::uint32_t
{
    kParamSavedInState = 1u << 0,
    kParamSavedInPreset = 1u << 1,
    kParamSavedInPrefFile = 1u << 2,
    kParamNoPresetModified = 1u << 3,
    kParamIgnoredOnLoad = 1u << 4,
    kParamAudioSampleObject = 1u << 6,
    kParamAudioSamplePath = 1u << 7,
    kParamResetOnLoad = 1u << 8,
    kParamVariableSize = 1u << 9,
    kParamOptimizedSave = 1u << 10,
    kParamOptimizedLoad = 1u << 11,
    kParamHiddenOnMono = 1u << 12,
    kParamHistoryIgnoresUi = 1u << 13,
    kParamHistoryIgnoresProcessor = 1u << 14,
    kParamSavedOnlyWhenMacroChanged = 1u << 15,
    kParamMidiAssignable = 1u << 16,
    kParamRealTimeMidi = 1u << 17,
    kParamTransferTarget = 1u << 18,
    kParamDefaultFlags = 0x10003,
};

// Whether an edit of a parameter with these flags changes what the user would
// save: a value kept in the state, the preset or the preference file, unless
// the description says its edits mark nothing ("notsetmodified").
inline bool EditMarksPresetModified(std::uint32_t inFlags)
{
    return (inFlags & (kParamSavedInState | kParamSavedInPreset | kParamSavedInPrefFile)) != 0 &&
           (inFlags & kParamNoPresetModified) == 0;
}

// ParamDescriptor::mVstFlags values.
enum VstParamFlags : std::uint32_t
{
    kVstNoFlags = 0,
    kVstCanAutomate = 1,
    kVstReadOnly = 2,
    kVstProgramChange = 0x8000,
    kVstBypass = 0x10000,
    kVstAutomatableBypass = 0x10001,
    kVstMidiCCHelper = 0x400,
    kVstMeterMark = 0x800,
    kVstMeterValue = 0x802,
};

// ParamDescriptor::mMappingFlags bits.
enum MappingFlags : std::uint32_t
{
    kMappable = 1u << 0,
    kMapAssignable = 1u << 1,
    kMappingParameter = 1u << 2,
    kMappingAmountParameter = 1u << 3,
    kMappingAmountEnvelopeParameter = 1u << 4,
    kMappingBaseValueParameter = 1u << 5,
    kMappingTotalValueParameter = 1u << 6,
    kMappingMinValueParameter = 1u << 7,
    kMappingMaxValueParameter = 1u << 8,
    kMacroNameParameter = 1u << 9,
    // The bits whose parameters have the macro mapping manager perform the mapped edit.
    kMappingDrivesMappedEdit = kMappingAmountParameter | kMappingAmountEnvelopeParameter | kMappingMinValueParameter |
                               kMappingMaxValueParameter,
};

// ParamDescriptor::mTransmission values.
enum Transmission : std::uint32_t
{
    kSentToProcessor = 0,
    kSentToPreProcessor = 1,
    kSharedByPreAndProcessor = 2,
    kNotSentToEngine = 3,
};

inline constexpr std::uint32_t kUnboundEngineParam = 0xFFFFFFFFu;
inline constexpr std::uint32_t kNoMidiHelper = 0xFFFFFFFFu;
inline constexpr std::uint32_t kMidiHelperCount = 2080; // 16 channels x 130 controllers
inline constexpr std::uint32_t kMidiHelperControllers = 130;

// A field that one thread may change while others read it: relaxed atomic
// access, copied by value with its record.
template <typename T>
class RelaxedAtomic
{
public:
    RelaxedAtomic(T inValue = T()) : mValue(inValue) {}
    RelaxedAtomic(const RelaxedAtomic& inOther) noexcept : mValue(inOther.Load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& inOther) noexcept
    {
        Store(inOther.Load());
        return *this;
    }
    RelaxedAtomic& operator=(T inValue)
    {
        Store(inValue);
        return *this;
    }
    operator T() const { return Load(); }
    T Load() const { return mValue.load(std::memory_order_relaxed); }
    void Store(T inValue) { mValue.store(inValue, std::memory_order_relaxed); }

private:
    std::atomic<T> mValue;
};

// What a preset load keeps of a parameter's live value in the set it
// prepares (the description's "keptonload" attribute), over what the preset
// carries.
enum class KeptOnLoad : std::uint8_t
{
    kNo = 0,
    // The prepared parameter counts as unchanged when the live one was and
    // both hold the same value ("unchangedflag").
    kUnchangedFlag = 1,
    // The live value and changed flag ("always").
    kAlways = 2,
    // The same, except while a host state is applied ("outsidestate").
    kOutsideState = 3,
};
inline constexpr std::size_t kKeptOnLoadListCount = 3;

// -- Records ------------------------------------------------------------------------------

// The texts and engine values of a list parameter's steps.
struct ItemList
{
    std::vector<std::string> mNames;
    std::vector<std::int32_t> mValues;
    bool mIsIdentity = true; // no item carries an engine value of its own

    // The list that a descriptor without a list reads as.
    static const ItemList& EmptyList();
    // Appends another list's items, shifting its values by this list's count.
    // Both lists must have identity values (CException otherwise).
    void Append(const ItemList& inOther);
};

// One version of a parameter's item list or mapping.
struct VersionedDescriptor
{
    struct Version
    {
        std::int32_t mMajor = 0;
        std::int32_t mMinor = 0;
        std::int32_t mBugfix = 0;
    } mVersion;
    ItemList* mItemList = nullptr; // not owned; null in a mapping entry
    ParamMapping mMapping;
};

struct ParamDescriptor
{
    std::string mMidiPrefixName;
    std::uint32_t mMappingFlags = 0;
    std::string mMappingParam;
    std::uint64_t mNbMapping = 1;
    std::int32_t mMappedSlot = -1;
    std::int32_t mMappingIndex = -1;
    std::string mMappableParam;
    // Set by the reversed parameter link while the engine may be bound.
    RelaxedAtomic<std::int32_t> mReversedLinkMasterId{-1};
    bool mIsList = false;
    bool mIsMidiChannelParam = false;
    float mRpnScaleFactor = 1.f;
    ItemList* mItemList = nullptr; // owned by the InstrumentParamDesc
    std::vector<VersionedDescriptor> mVersionedMappings;
    ParamValue mDefaultValue{0.5f};
    bool mResetable = false;
    float mResetValueNorm = 0.5f;
    std::uint32_t mVstFlags = kVstCanAutomate;
    std::string mName;
    std::string mDisplayName;
    std::string mShortDisplayName;
    std::string mUnit;
    std::string mTextDesc;
    std::string mParentGroupName;
    std::string mGroupName;
    ParamMapping mMapping;
    std::int32_t mSingleId = -1;
    std::uint32_t mFlags = kParamDefaultFlags;
    bool mEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mIsStream = false;
    std::int32_t mStreamId = -1;
    std::int32_t mProcessorIdx = -1;
    std::string mProcessorParamName;
    std::uint32_t mEngineParamIdx = kUnboundEngineParam;
    std::optional<std::uint32_t> mSecondEngineParamIdx;
    // Changed by SetShouldBeSentToEngine while the engine may be bound.
    RelaxedAtomic<std::uint32_t> mTransmission{kSentToProcessor};
    bool mSendToPreproDuringTransition = false;
    bool mTriggerTransition = false;
    // A parameter of the main slot's engine only: a part's block does not send
    // it (no attribute of the description sets it; false for every parameter read).
    bool mSlot0Only = false;
    bool mUpdatePresetChangeFromEngine = false;
    KeptOnLoad mKeptOnLoad = KeptOnLoad::kNo;

    // The item list, or the shared empty list when there is none.
    const ItemList& GetItemList() const { return mItemList != nullptr ? *mItemList : ItemList::EmptyList(); }
    bool IsMappingDescriptor() const { return mMappingFlags != 0; }
    bool IsTransmitted() const { return mTransmission.Load() != kNotSentToEngine; }
};

// The text of a parameter value for hardware-controller displays: the item text
// of a list parameter, else the mapped value with the mapping's precision; with
// the unit appended (after a blank) when asked and the descriptor has one.
std::string GetParamValueText(const ParamDescriptor& inDescriptor, const ParamValue& inValue, bool inWithUnit);
// The text the editor and the hardware show for a continuous value, given the
// host's text of it: a description that counts in whole steps (precision 0,
// as the envelope rates 0..99) reads whole numbers, where the host's text
// takes its decimals from the magnitude; other descriptions read as the host.
std::string WholeStepValueText(const ParamDescriptor& inDescriptor, float inNormalized, std::string inHostText);

// -- Descriptor set of one instrument --------------------------------------------------

using IdAndDescriptor = std::pair<std::uint32_t, ParamDescriptor*>;

class InstrumentParamDesc
{
public:
    struct Version
    {
        std::uint8_t mMajor = 0;
        std::uint8_t mMinor = 0;
        std::uint8_t mBugfix = 0;
    };
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const noexcept { return std::hash<std::string_view>{}(inText); }
    };
    using NameIndex = tsl::robin_map<std::string, std::uint32_t, NameHash, std::equal_to<>>;

    InstrumentParamDesc() = default;
    InstrumentParamDesc(const InstrumentParamDesc&) = delete;
    InstrumentParamDesc& operator=(const InstrumentParamDesc&) = delete;

    // The descriptor of an id (top bit: internal). Out of range: logs and gives
    // the default descriptor.
    const ParamDescriptor& GetDescriptor(std::uint32_t inId) const;
    ParamDescriptor& GetDescriptor(std::uint32_t inId);
    // The same for parameters that must exist: out of range throws CException.
    ParamDescriptor& GetDescriptorForVorlakeMandatoryParameter(std::uint32_t inId);

    // (descriptor id, found) by exact name.
    std::pair<std::uint32_t, bool> FindDescriptorByName(std::string_view inName) const;
    // Throws CException name + ": duplicate parameter name." for a known name.
    void AddParamName(const std::string& inName, std::uint32_t inId);

    // Room for the descriptors of a reading: the lists hold pointers into the
    // descriptor vectors.
    void Reserve(std::size_t inVstCount, std::size_t inInternalCount);
    // Adds a descriptor to one of the two descriptor vectors under the given id
    // (the vector's next index, with the top bit for internal descriptors) and
    // enters it into the lists. A duplicate name throws before anything is stored.
    void AddDescriptor(std::vector<ParamDescriptor>& ioTarget, const ParamDescriptor& inDescriptor, std::uint32_t inId);
    void AddDescriptor(std::vector<ParamDescriptor>& ioTarget, ParamDescriptor&& inDescriptor, std::uint32_t inId);
    // The same with the id chosen here; returns it.
    std::uint32_t AddVstDescriptor(ParamDescriptor inDescriptor);
    std::uint32_t AddInternalDescriptor(ParamDescriptor inDescriptor);

    // A new empty item list owned by this set.
    ItemList* AddItemList();
    void AttachNewItemList(ParamDescriptor& ioDescriptor) { ioDescriptor.mItemList = AddItemList(); }

    // Registers a value table under a name; a second table of the same name
    // throws CException "Custom mapping '" + name + "' already defined".
    MappingTools::TablePotardMapping* AddCustomMapping(const std::string& inName,
                                                       std::unique_ptr<MappingTools::TablePotardMapping> inTable);
    MappingTools::TablePotardMapping* FindCustomMapping(std::string_view inName) const;

    // Binds a descriptor and its per-channel copies to a reserved MIDI controller.
    void AddMidiChannelParams(const std::string& inName, std::int32_t inController);
    void AddChannelControllerParam(const std::string& inName, std::int32_t inChannelKey, std::int32_t inController);

    // Records the engine parameter(s) a descriptor is bound to; false (logged) out of range.
    bool SetDescriptorPlugInsBinding(std::uint32_t inId, std::optional<std::uint32_t> inSecondEngineIdx,
                                     std::uint32_t inEngineIdx);
    // Marks a descriptor as not sent to the engine; false (logged) out of range.
    bool SetShouldBeSentToEngine(std::uint32_t inId, bool inUnused = false);

    std::uint32_t GetFirstMIDICCHelperVstIndex() const;

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<std::int32_t, std::vector<std::optional<std::uint32_t>>> mMidiControllerParams;
    std::map<std::pair<std::int32_t, std::int32_t>, std::uint32_t> mChannelControllerParams;
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    std::vector<IdAndDescriptor> mMappingParams;
    std::vector<IdAndDescriptor> mPrefFileParams;
    std::vector<ParamDescriptor*> mVersionedMappingParams;
    std::vector<std::uint32_t> mStateOnlyParamIds;
    std::vector<std::uint32_t> mUnsavedParamIds;
    std::vector<std::uint32_t> mOptimizeLoadParamIds;
    // The ids kept by a preset load, one list per KeptOnLoad kind (1 to 3).
    std::vector<std::uint32_t> mKeptOnLoadParamIds[kKeptOnLoadListCount];
    std::vector<IdAndDescriptor> mEngineListenerParams;
    std::vector<IdAndDescriptor> mInternalFloatStateParams;
    std::vector<IdAndDescriptor> mInternalFloatPresetParams;
    std::vector<IdAndDescriptor> mInternalDataStateParams;
    std::vector<IdAndDescriptor> mInternalDataPresetParams;
    std::vector<IdAndDescriptor> mVstStateParams;
    std::vector<IdAndDescriptor> mVstPresetParams;
    std::set<std::uint32_t> mStreamParamIds;
    std::vector<std::unique_ptr<ItemList>> mItemLists;
    std::unordered_map<std::string, std::unique_ptr<MappingTools::TablePotardMapping>> mCustomMappings;
    std::string mInstrumentVersionGenerated;
    // The version of the resources installed with the description (empty when it declares none).
    std::string mResourcesVersion;
    ParamDescriptor mDefaultDescriptor;
    std::uint32_t mFirstMIDIHelper = kNoMidiHelper;
    Version mVersion;
    NameIndex mNameIndex;
    std::map<std::uint32_t, std::uint32_t> mEngineParamToDescriptor;

private:
    template <class Descriptor>
    void AddDescriptorImpl(std::vector<ParamDescriptor>& ioTarget, Descriptor&& inDescriptor, std::uint32_t inId);
    // Points every list entry at its descriptor again (after a vector grew).
    void RebindDescriptorLists();
    ParamDescriptor* DescriptorOfId(std::uint32_t inId);
    ParamDescriptor* FindDescriptor(std::uint32_t inId);
    std::string FindNameOfId(std::uint32_t inId) const;

    std::vector<std::uint32_t> mVersionedMappingIds; // ids of mVersionedMappingParams, same order
};

// The process-wide registry: instrument id -> descriptor set. Sets are created
// by Add and live until the process ends. Lookups take no lock, so they may run
// on the audio thread while another thread registers a further instrument.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    ~InstrumentParamDescArray() override;

    // Creates the set of an instrument unless it exists; returns it.
    InstrumentParamDesc& Add(std::uint32_t inInstrumentId);
    bool Contains(std::uint32_t inInstrumentId) const;
    // Throws std::out_of_range("invalid unordered_map<K, T> key") for an id never added.
    InstrumentParamDesc& Get(std::uint32_t inInstrumentId) const;
    InstrumentParamDesc* Find(std::uint32_t inInstrumentId) const;

private:
    friend class CSingleton<InstrumentParamDescArray>;
    using Map = std::unordered_map<std::uint32_t, InstrumentParamDesc*>;
    InstrumentParamDescArray();

    // Published map (replaced, never changed, when an instrument is added).
    std::atomic<const Map*> mMap;
    std::vector<std::unique_ptr<const Map>> mMaps;
    std::vector<std::unique_ptr<InstrumentParamDesc>> mDescriptorSets;
    std::mutex mWriteMutex;
};

// Null for id 0 or an instrument that was never added.
InstrumentParamDesc* FindInstrumentParamDesc(std::uint32_t inInstrumentId);

// -- Lookups, slot-qualified ids and the descriptor proxy --------------------------------

// Resolves slot-qualified parameter ids of a plug-in with several engine slots.
class InstrumentParamDescProxy
{
public:
    explicit InstrumentParamDescProxy(std::uint32_t inSlotNb) : mSlotNb(inSlotNb) {}

    // The slot of an id (stored in any case); false (logged) when the plug-in has no such slot.
    bool GetSlotIdFromParamId(std::uint32_t inParamId, std::uint32_t& outSlot) const;
    // The descriptor of a slot-qualified id in the given (slot's) instrument.
    const ParamDescriptor& GetDescriptorFromParamId(std::uint32_t inParamId, std::uint32_t inInstrumentId) const;

    std::uint32_t GetSlotNb() const { return mSlotNb; }
    const ParamDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }

private:
    std::uint32_t mSlotNb;
    ParamDescriptor mDefaultDescriptor;
};

std::size_t GetNbVstParams(std::uint32_t inInstrumentId);
std::size_t GetNbInternalParams(std::uint32_t inInstrumentId);
// The first MIDI controller helper, or 0xFFFFFFFF (-1) for an unregistered instrument.
std::uint32_t GetFirstMIDICCHelperVstIndexOf(std::uint32_t inInstrumentId);
bool IsMidiCCHelperParamId(std::uint32_t inFirstHelper, std::uint32_t inId);
const ParamDescriptor& GetParamDescriptor(const InstrumentParamDescProxy& inProxy, std::uint32_t inInstrumentId,
                                          std::uint32_t inDescriptorId);
std::pair<std::uint32_t, bool> FindParamIdByName(std::uint32_t inInstrumentId, std::string_view inName);
std::pair<std::uint32_t, bool> FindSlotParamIdByName(std::uint32_t inInstrumentId, std::uint32_t inSlot,
                                                     std::string_view inName);
// "_Slot<n>_<name>" (slot 1 and 2) or the plain name (slot 0) to a parameter id.
std::pair<std::uint32_t, bool> ResolveParamIdFromString(std::uint32_t inInstrumentId, std::string_view inText);
std::string MakeSlotParamName(std::uint32_t inSlot, std::string_view inName);
bool GetParamIdFromEngineParamIndex(std::uint32_t inInstrumentId, std::uint32_t inSlot, std::uint32_t inEngineIdx,
                                    std::uint32_t& outId);
bool IsParamIndexOutOfRange(std::uint32_t inInstrumentId, std::uint32_t inIndex, bool inIsVst);
// Channel 17 selects the channel-independent parameter.
std::optional<std::uint32_t> GetMidiControllerParam(std::uint32_t inInstrumentId, std::int32_t inController,
                                                    std::int32_t inChannel);
// The controller whose fixed parameter, for any channel, the descriptor id is
// (the inverse of GetMidiControllerParam); none for any other id.
std::optional<std::int32_t> GetMidiControllerOfParam(std::uint32_t inInstrumentId, std::uint32_t inDescriptorId);
// 0 when found (out set), 1 otherwise.
int GetChannelControllerParam(std::uint32_t inInstrumentId, std::int32_t inChannelKey, std::int32_t inController,
                              std::uint32_t& outId);
// Writes the parameter names file; false when it cannot be written. An
// unregistered instrument throws std::out_of_range.
bool DumpParamNames(std::uint32_t inInstrumentId, const std::filesystem::path& inPath);

} // namespace Vorlake::WrapperLib
