#include "Macros/ParamMappingMgr.h"

#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetData.h"
#include "Samples/ISamplesManager.h"
#include "Undo/UndoSystem.h"
#include "Undo/UndoableChanges.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "widgets/macros/MacroWidgetModel.h"
#include "widgets/macros/ParamSelector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::uint32_t kFlag = 0x80000000u;
constexpr std::int32_t kAnySlot = -2;
constexpr std::uint32_t kOriginInternal = 2;
constexpr std::uint32_t kOriginPresetLoad = 4;
constexpr std::uint32_t kOriginHardware = 5;
constexpr std::uint32_t kOriginComputed = 8;
constexpr std::uint32_t kOriginWrittenBack = 9;
constexpr std::uint32_t kOriginUser = 11;

// Whether a macro range read from a preset cannot be one: a range's minimum
// is its target's base (0 to 1) and its maximum that base plus the signed
// amount, at most a whole range above it. A maximum past 1 is sound (a base
// of 0.8 driven up by 1.0 ends at 1.8); remapping it would lose the base and
// flatten the curve.
bool IsBrokenRange(float inMin, float inMax)
{
    constexpr float kRounding = 1e-4f;
    return !(inMin >= 0.0f) || !(inMax <= inMin + 1.0f + kRounding);
}

std::int32_t SlotOf(std::int32_t inId)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(inId) & ~kFlag) / ParamMappingMgr::kSlotStride);
}

std::uint32_t FlaggedIndexOf(std::int32_t inId)
{
    const auto raw = static_cast<std::uint32_t>(inId);
    return ((raw & ~kFlag) % ParamMappingMgr::kSlotStride) | (raw & kFlag);
}

std::int32_t Qualify(std::int32_t inSlot, std::uint32_t inFlaggedIndex)
{
    const std::uint32_t index = inFlaggedIndex & ~kFlag;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(inSlot) * ParamMappingMgr::kSlotStride + index) |
                                     (inFlaggedIndex & kFlag));
}

// The name without its trailing decimal digits, and the number they make (-1: none).
std::pair<std::string, long> SplitTrailingNumber(const std::string& inName)
{
    std::size_t end = inName.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(inName[end - 1])) != 0)
        --end;
    if (end == inName.size())
        return {inName, -1};
    return {inName.substr(0, end), std::stol(inName.substr(end))};
}

// A block count or a slot page id: an unsigned decimal. A minus sign is
// refused: std::stoul would turn "-1" into the largest number, so a page id
// of -1 made the page count wrap to 0 and the read wrote past the pages, and
// a block count of -1 repeated its block without end.
unsigned long ParseUnsignedAttribute(const std::string& inText)
{
    std::size_t i = 0;
    while (i < inText.size() && std::isspace(static_cast<unsigned char>(inText[i])) != 0)
        ++i;
    if (i < inText.size() && inText[i] == '+')
        ++i;
    const std::size_t digitsBegin = i;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < inText.size() && std::isdigit(static_cast<unsigned char>(inText[i])) != 0; ++i)
    {
        value = value * 10 + static_cast<std::uint64_t>(inText[i] - '0');
        overflow = overflow || value > std::numeric_limits<std::uint32_t>::max();
    }
    if (i == digitsBegin)
        throw std::invalid_argument("invalid stoul argument");
    if (overflow)
        throw std::out_of_range("stoul argument out of range");
    return static_cast<unsigned long>(value);
}

bool IsSpecialFamily(const std::string& inName)
{
    return inName == "__Mapped__" || inName == "__HW_Mapped__";
}

// Visits every descriptor of an instrument in order with its flagged index.
template <class Visit>
void ForEachDescriptor(const InstrumentParamDesc& inDescriptors, Visit&& inVisit)
{
    for (std::size_t i = 0; i < inDescriptors.mVstParamDescriptors.size(); ++i)
        inVisit(static_cast<std::uint32_t>(i), inDescriptors.mVstParamDescriptors[i]);
    for (std::size_t i = 0; i < inDescriptors.mInternalParamDescriptors.size(); ++i)
        inVisit(static_cast<std::uint32_t>(i) | kFlag, inDescriptors.mInternalParamDescriptors[i]);
}

// Compares "a.b.c" version texts number by number; an empty text is older than all.
bool VersionOlderThan(const std::string& inVersion, int inMajor, int inMinor, int inBugfix)
{
    if (inVersion.empty())
        return true;
    int parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int k = 0; k < 3 && position <= inVersion.size(); ++k)
    {
        const std::size_t dot = inVersion.find('.', position);
        try
        {
            parts[k] = ParseIntLikeStoi(inVersion.substr(position, dot - position));
        }
        catch (const std::exception&)
        {
            return true;
        }
        if (dot == std::string::npos)
            break;
        position = dot + 1;
    }
    const int wanted[3] = {inMajor, inMinor, inBugfix};
    return std::lexicographical_compare(parts, parts + 3, wanted, wanted + 3);
}

// A damaged file's reason for the user: the message without the source
// position a located exception carries (the log keeps it).
std::string WithoutPosition(const std::exception& inError)
{
    if (const auto* located = dynamic_cast<const CException*>(&inError))
        return std::string(located->GetText());
    return inError.what();
}

// What a user is told when the instrument's parameters name a mapping that
// the mapping file does not give: the file and what is wrong with it, in the
// words of the editor ("macro 1"), not the family's own name.
std::string DescribeMissingMapping(const std::string& inPath, const std::string& inFileState,
                                   const std::string& inFamily)
{
    const std::string file = "the mapping file " + inPath;
    if (!inFileState.empty())
        return file + " " + inFileState + " (it says what the macros and controllers of the instrument drive)";
    std::string what = "the mapping \"" + inFamily + "\" that the instrument's parameters use";
    constexpr std::string_view kMacro = "Macro";
    constexpr std::string_view kMapped = "_Mapped";
    if (inFamily.size() > kMacro.size() + kMapped.size() && inFamily.compare(0, kMacro.size(), kMacro) == 0 &&
        inFamily.compare(inFamily.size() - kMapped.size(), kMapped.size(), kMapped) == 0)
    {
        const std::string number = inFamily.substr(kMacro.size(), inFamily.size() - kMacro.size() - kMapped.size());
        if (std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            what = "macro " + number;
    }
    return file + " does not describe " + what;
}

// A mapping file that opens but holds nothing (it parses to no document) is a
// damaged file, not an absent one: taken for absent, its configurations or
// default macros would be missing while the read reports success.
bool OpensButHoldsNothing(const std::string& inPath)
{
    std::error_code regular;
    return std::filesystem::is_regular_file(inPath, regular) && std::ifstream(inPath, std::ios::binary).is_open();
}
} // namespace

// Changes made inside a batch publish one snapshot when the outermost ends.
ParamMappingMgr::SnapshotScope::SnapshotScope(ParamMappingMgr& ioManager) : mManager(ioManager)
{
    ++mManager.mBatchDepth;
}

ParamMappingMgr::SnapshotScope::~SnapshotScope()
{
    if (--mManager.mBatchDepth == 0 && mManager.mDirty)
        mManager.PublishSnapshot();
}

// -- SlotMappings -----------------------------------------------------------------------------

MappingFamily* SlotMappings::FindMacroFamily(std::int32_t inMacroIndex)
{
    if (inMacroIndex < 0)
        return nullptr;
    const auto it = mFamilies.find("Macro" + std::to_string(inMacroIndex + 1) + "_Mapped");
    return it != mFamilies.end() ? &it->second : nullptr;
}

bool SlotMappings::InitMacroParams(std::int32_t inSlot, const InstrumentParamDesc& inDescriptors,
                                   std::size_t inExpected)
{
    mMacroParamIds.clear();
    mMacroNameParamIds.clear();
    ForEachDescriptor(inDescriptors, [&](std::uint32_t inIndex, const ParamDescriptor& inDescriptor) {
        if ((inDescriptor.mMappingFlags & kMappable) != 0 && inDescriptor.mNbMapping > 1)
            mMacroParamIds.push_back(Qualify(inSlot, inIndex));
    });
    ForEachDescriptor(inDescriptors, [&](std::uint32_t inIndex, const ParamDescriptor& inDescriptor) {
        if ((inDescriptor.mMappingFlags & kMacroNameParameter) != 0)
            mMacroNameParamIds.push_back(Qualify(inSlot, inIndex));
    });
    bool result = true;
    const std::size_t count = mMacroParamIds.size();
    if (mMacroNameParamIds.size() != count)
    {
        CLog::Write("parameters", kLogError, "There is ", count, " macro parameters, but there is ",
                    mMacroNameParamIds.size(),
                    " parameters to give the name of these macros. These numbers should be equal.");
        mMacroNameParamIds.resize(count, -1);
        result = false;
    }
    mMacroNames.assign(count, std::string());
    if (inExpected != count)
    {
        CLog::Write("parameters", kLogError, "The parameter ", "Macro Edited", " has ", inExpected,
                    " macros, but there are actually ", count,
                    " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
                    "nb_mapping=\"X\", X > 1)");
        return false;
    }
    return result;
}

// -- Construction ---------------------------------------------------------------------------------

ParamMappingMgr::ParamMappingMgr(IParamMappingHost& inHost)
    : mHost(inHost), mDefaultMappingMacros(kCatalogueSize), mInstrumentMappingInfos(kCatalogueSize)
{
    mBaseValues.reserve(100);
}

ParamMappingMgr::~ParamMappingMgr() = default;

// -- Small helpers ----------------------------------------------------------------------------------

const ParamDescriptor* ParamMappingMgr::Descriptor(std::int32_t inId) const
{
    if (inId == kNone)
        return nullptr;
    const InstrumentParamDesc* descriptors = mHost.GetSlotDescriptors(SlotOf(inId));
    if (descriptors == nullptr)
        return nullptr;
    const std::uint32_t index = FlaggedIndexOf(inId);
    const auto& list =
        (index & kFlag) != 0 ? descriptors->mInternalParamDescriptors : descriptors->mVstParamDescriptors;
    const std::size_t position = index & ~kFlag;
    return position < list.size() ? &list[position] : nullptr;
}

std::optional<std::int32_t> ParamMappingMgr::FindParamByName(std::int32_t inSlot, std::string_view inName) const
{
    if (inSlot < 0 || inSlot > 2)
        return std::nullopt;
    const InstrumentParamDesc* descriptors = mHost.GetSlotDescriptors(inSlot);
    if (descriptors == nullptr)
        return std::nullopt;
    const auto [index, found] = descriptors->FindDescriptorByName(inName);
    if (!found)
        return std::nullopt;
    return Qualify(inSlot, index);
}

std::string ParamMappingMgr::ParamName(std::int32_t inId) const
{
    const ParamDescriptor* descriptor = Descriptor(inId);
    return descriptor != nullptr ? descriptor->mName : std::string();
}

std::string ParamMappingMgr::DisplayNameOf(std::int32_t inId) const
{
    const ParamDescriptor* descriptor = Descriptor(inId);
    if (descriptor == nullptr)
        return {};
    return descriptor->mDisplayName.empty() ? descriptor->mName : descriptor->mDisplayName;
}

std::string ParamMappingMgr::OwnerDisplayName(std::int32_t inId) const
{
    // A macro goes by the name it shows (its default's or the user's), not "Macro N".
    for (const SlotMappings& slot : mSlots)
        if (const auto it = std::find(slot.mMacroParamIds.begin(), slot.mMacroParamIds.end(), inId);
            it != slot.mMacroParamIds.end())
        {
            const auto position = static_cast<std::size_t>(it - slot.mMacroParamIds.begin());
            if (position < slot.mMacroNames.size() && !slot.mMacroNames[position].empty())
                return slot.mMacroNames[position];
        }
    return DisplayNameOf(inId);
}

const MappableParamInfo* ParamMappingMgr::FindMappable(std::int32_t inOwnerId) const
{
    for (const SlotMappings& slot : mSlots)
        if (const auto it = slot.mMappableParams.find(inOwnerId); it != slot.mMappableParams.end())
            return &it->second;
    return nullptr;
}

std::int32_t ParamMappingMgr::OwnerSlot(const MappableParamInfo& inInfo) const
{
    return inInfo.mSlot < 0 ? mLoadingSlot : inInfo.mSlot;
}

std::int32_t ParamMappingMgr::StorageSlotOf(std::int32_t inDestSlot, std::int32_t inOwnerSlot)
{
    // Only the main slot's storage holds whole ids (its macros may drive a
    // part). A part's storage counts within the part: a preset carries its
    // indexes into a part unchanged, and a part drives nothing outside itself.
    // Read raw, a part macro's stored index would name the main slot's
    // parameter of that index: the part's macro would move a sound setting
    // of the main slot that the user never mapped, and write it into the
    // preset.
    if (inDestSlot == -1 || (inDestSlot == kAnySlot && inOwnerSlot > 0))
        return inOwnerSlot;
    return inDestSlot;
}

std::int32_t ParamMappingMgr::ReadingSlot(const MappableParamInfo& inInfo) const
{
    return StorageSlotOf(inInfo.mConfig != nullptr ? inInfo.mConfig->mDestSlot : -1, OwnerSlot(inInfo));
}

MappingFamily* ParamMappingMgr::FamilyOf(const MappableParamInfo& inInfo)
{
    const std::int32_t slot = OwnerSlot(inInfo);
    if (inInfo.mConfig == nullptr || slot < 0 || slot > 2)
        return nullptr;
    const auto it = mSlots[slot].mFamilies.find(inInfo.mConfig->mName);
    return it != mSlots[slot].mFamilies.end() ? &it->second : nullptr;
}

const MappingFamily* ParamMappingMgr::FamilyOf(const MappableParamInfo& inInfo) const
{
    return const_cast<ParamMappingMgr*>(this)->FamilyOf(inInfo);
}

bool ParamMappingMgr::IsMacro(std::int32_t inId) const
{
    const ParamDescriptor* descriptor = Descriptor(inId);
    return descriptor != nullptr && (descriptor->mMappingFlags & kMappable) != 0 && descriptor->mNbMapping > 1;
}

bool ParamMappingMgr::IsSwitch(std::int32_t inId) const
{
    const ParamDescriptor* descriptor = Descriptor(inId);
    return descriptor != nullptr && descriptor->GetItemList().mNames.size() == 2;
}

std::size_t ParamMappingMgr::MacroSteps() const
{
    const auto edited = mHost.FindReservedParam("Macro Edited");
    if (!edited)
        return 0;
    const ParamDescriptor* descriptor = Descriptor(*edited);
    return descriptor != nullptr ? descriptor->GetItemList().mNames.size() : 0;
}

std::uint32_t ParamMappingMgr::StorageOrigin() const
{
    // A load puts mappings back like a preset does: no edit of the preset.
    // Written as an edit (origin 2), the storage and names a load puts back
    // would mark the preset just loaded modified and add undo steps the user
    // never made; a slot load outside a preset load (a part's instrument
    // change) is not covered by the preset-load guard of the edit pipeline,
    // and the next preset change would ask to save changes nobody made.
    return mLoadingDepth > 0 ? kOriginComputed : kOriginInternal;
}

float ParamMappingMgr::Value(std::int32_t inId) const
{
    return inId == kNone ? 0.0f : mHost.GetFloatValue(inId);
}

void ParamMappingMgr::Write(std::uint32_t inOrigin, std::int32_t inId, float inValue)
{
    if (inId == kNone || !mHost.HasParam(inId))
        return;
    mHost.SetFloatValue(inOrigin, inId, inValue);
    MarkChanged();
}

ParamMappingMgr::MappingEdit::MappingEdit(ParamMappingMgr& ioManager, bool& ioFlag)
    : mManager(ioManager), mFlag(ioFlag), mPrevious(std::exchange(ioFlag, true))
{
    mManager.NoteMappingEdits();
}

ParamMappingMgr::MappingEdit::~MappingEdit()
{
    mFlag = mPrevious;
    mManager.NoteMappingEdits();
}

void ParamMappingMgr::NoteMappingEdits()
{
    mMappingEditInProgress.store(mHardwareSelectPending || mReselecting || mSelecting, std::memory_order_release);
}

void ParamMappingMgr::MarkChanged()
{
    if (mBatchDepth > 0)
        mDirty = true;
    else
        PublishSnapshot();
}

// -- Lifecycle ---------------------------------------------------------------------------------------

bool ParamMappingMgr::SetPresetManager(void* inPresetManager, std::uint32_t inInstrumentId)
{
    if (mPresetManager != nullptr)
        return true;
    mPresetManager = inPresetManager;
    for (std::int32_t s = 0; s < 3; ++s)
    {
        mSlots[s].mSlotIndex = s;
        mBackupSlots[s].mSlotIndex = s;
    }
    mSlots[0].mInstrumentId = inInstrumentId;
    mBackupSlots[0].mInstrumentId = inInstrumentId;
    if (const InstrumentParamDesc* descriptors = mHost.GetSlotDescriptors(0))
        mBackupSlots[0].InitMacroParams(0, *descriptors, MacroSteps());
    const bool read = LoadConfig();
    if (const InstrumentParamDesc* descriptors = mHost.GetSlotDescriptors(0))
        InitMappableParameters(mBackupSlots[0], 0, inInstrumentId, *descriptors);
    for (const char* name : {"MIDI Assign", "MidiControllerName", "MapAssignModeOn", "MapControllerTab", "Macro Edited",
                             "CurrentMapAssignTargetParamId"})
        if (const auto id = mHost.FindReservedParam(name))
        {
            mHost.RegisterListener(*id, this);
            mRegistered.push_back(*id);
        }
    if (const auto first = mHost.FindReservedParam("ControllerTabSelect1"))
        for (std::int32_t k = 0; k < 3; ++k)
        {
            if (!mHost.HasParam(*first + k))
                continue;
            mHost.RegisterListener(*first + k, this);
            mRegistered.push_back(*first + k);
        }
    return read;
}

void ParamMappingMgr::InitMappableParameters(SlotMappings& ioTables, std::int32_t inSlot, std::uint32_t inInstrumentId,
                                             const InstrumentParamDesc& inDescriptors)
{
    // The controls' lists (mParamControls) are kept, not emptied: emptied,
    // they would drop the selectors of an open editor at the next preset
    // load, and their texts would no longer follow the mappings (see
    // RecordParamSelector, which makes a list when a control registers).
    ioTables.mMappableParams.clear();
    bool any = false;
    ForEachDescriptor(inDescriptors, [&](std::uint32_t inIndex, const ParamDescriptor& inDescriptor) {
        if ((inDescriptor.mMappingFlags & kMappable) == 0)
            return;
        const std::string key = SplitTrailingNumber(inDescriptor.mMappingParam).first;
        const MappingConfig* config = FindConfig(key);
        if (config == nullptr)
        {
            CLog::Write("parameters", kLogError, "Couldn't find parameter ", key,
                        " in the list of mapped parameters for instrument ",
                        JuceVorlakeLib::InstrumentCatalog::GetName(inInstrumentId), ".");
            return;
        }
        any = true;
        ioTables.mMappableParams[Qualify(inSlot, inIndex)] = {config, inDescriptor.mName, inDescriptor.mMappingParam,
                                                              inDescriptor.mNbMapping,
                                                              inSlot != 0 ? inSlot : inDescriptor.mMappedSlot};
    });
    // An effect has no macros: nothing to report.
    if (!any && !JuceVorlakeLib::InstrumentCatalog::IsEffect(inInstrumentId))
        CLog::Write("parameters", kLogNotice, "InitMappableParameters : Couldn't find any mappable parameters.");
}

bool ParamMappingMgr::InitializeSlot(std::int32_t inSlot, std::uint32_t inInstrumentId)
{
    CTiming timing("ParamMappingMgr::InitializeSlot", kLogInfo, "timing");
    if (inSlot < 0 || inSlot > 2)
        return false;
    if (inSlot == 0 && inInstrumentId == 0)
        inInstrumentId = 25;
    mLoadingSlot = inSlot;
    SlotMappings& tables = mBackupSlots[inSlot];
    tables.mSlotIndex = inSlot;
    tables.mFamilies.clear();
    tables.mStorageIndex.clear();
    bool result = true;
    // A part's tables are built while the loading set holds its new
    // instrument: the slot still answers with the old one.
    const InstrumentParamDesc* descriptors = mHost.GetInstrumentDescriptors(inInstrumentId);
    if (descriptors == nullptr)
        descriptors = mHost.GetSlotDescriptors(inSlot);
    if (inInstrumentId != 0 && descriptors != nullptr)
    {
        if (inSlot != 0)
        {
            result = tables.InitMacroParams(inSlot, *descriptors, MacroSteps());
            // The instrument being set up: the tables name it only once they are built.
            InitMappableParameters(tables, inSlot, inInstrumentId, *descriptors);
        }
        // The owner of a storage or companion parameter: in this slot's tables first, then the others'.
        auto findOwner = [&](auto&& inMatches) -> std::pair<std::int32_t, const MappableParamInfo*> {
            for (int pass = 0; pass < 3; ++pass)
            {
                const SlotMappings& where = pass == 0 ? tables : mSlots[(inSlot + pass) % 3];
                for (const auto& [id, info] : where.mMappableParams)
                    if ((info.mSlot < 0 || info.mSlot == inSlot) && inMatches(info))
                        return {id, &info};
            }
            return {kNone, nullptr};
        };
        auto familyKind = [&](const std::string& inFamily, MappingFamily& ioFamily) {
            if (IsSpecialFamily(inFamily))
            {
                ioFamily.mKind = 3;
                ioFamily.mConfigSlot = 0;
                return;
            }
            const MappingConfig* config = FindConfig(inFamily);
            if (config == nullptr)
            {
                // The log keeps the family's own name; the message that
                // reaches the user names the file and what it lacks. The
                // plug-in cannot start, and the family's name alone would
                // leave the user no sign of which file is missing or damaged
                // and needs a reinstall.
                CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Can't find mapping family ", inFamily,
                            " in the mapping file ", mConfigPath);
                throw std::runtime_error(DescribeMissingMapping(mConfigPath, mConfigFileState, inFamily));
            }
            ioFamily.mKind = config->mType;
            ioFamily.mConfigSlot = StorageSlotOf(config->mDestSlot, inSlot);
        };
        ForEachDescriptor(*descriptors, [&](std::uint32_t inIndex, const ParamDescriptor& inDescriptor) {
            const std::int32_t id = Qualify(inSlot, inIndex);
            const std::uint32_t flags = inDescriptor.mMappingFlags;
            if ((flags & kMappingParameter) != 0)
            {
                // Plain names, not structured bindings: lambdas capture them
                // with every compiler of the project (clang++ 14 builds the fuzzers).
                const auto split = SplitTrailingNumber(inDescriptor.mName);
                const auto& familyName = split.first;
                const auto number = split.second;
                MappingFamily& family = tables.mFamilies[familyName];
                family.mStorageParamIds.push_back(id);
                familyKind(familyName, family);
                if (family.mKind != 3)
                {
                    mHost.RegisterListener(id, this);
                    tables.mStorageIndex[id] = {familyName, family.mStorageParamIds.size() - 1, inSlot, inSlot};
                }
                const auto owner = findOwner([&](const MappableParamInfo& inInfo) {
                    if (inInfo.mMappingParam == inDescriptor.mName)
                        return true;
                    if (inInfo.mNbMapping <= 1)
                        return false;
                    const auto [stem, first] = SplitTrailingNumber(inInfo.mMappingParam);
                    return stem == familyName && first >= 0 && number >= first &&
                           number < first + static_cast<long>(inInfo.mNbMapping);
                });
                family.mOwnerParamIds.push_back(owner.first);
                return;
            }
            if ((flags & (kMappingAmountParameter | kMappingAmountEnvelopeParameter | kMappingBaseValueParameter |
                          kMappingTotalValueParameter | kMappingMinValueParameter | kMappingMaxValueParameter)) == 0)
                return;
            const auto owner =
                findOwner([&](const MappableParamInfo& inInfo) { return inInfo.mName == inDescriptor.mMappableParam; });
            if (owner.second == nullptr || owner.second->mConfig == nullptr)
                return;
            const std::string& familyName = owner.second->mConfig->mName;
            MappingFamily& family = tables.mFamilies[familyName];
            familyKind(familyName, family);
            if ((flags & kMappingAmountParameter) != 0)
                family.mAmountParamIds.push_back(id);
            else if ((flags & kMappingAmountEnvelopeParameter) != 0)
            {
                if (family.mEnvelopes.empty() || family.mEnvelopes.back().IsComplete())
                {
                    MappingEnvelope envelope;
                    envelope.mSteps = inDescriptor.GetItemList().mNames.size();
                    family.mEnvelopes.push_back(envelope);
                }
                MappingEnvelope& envelope = family.mEnvelopes.back();
                if (envelope.mPointCountParam == kNone)
                    envelope.mPointCountParam = id;
                else if (envelope.mX.size() < envelope.mSteps)
                    envelope.mX.push_back(id);
                else
                    envelope.mY.push_back(id);
                if (envelope.mX.size() > Macros::kMaxEnvelopePoints || envelope.mY.size() > Macros::kMaxEnvelopePoints)
                    KYV_THROW("Envelope of ", familyName, " has more than 32 positions or values");
                ++envelope.mAttached;
            }
            else if ((flags & kMappingBaseValueParameter) != 0)
                family.mBaseValueParamIds.push_back(id);
            else if ((flags & kMappingTotalValueParameter) != 0)
                family.mTotalValueParamIds.push_back(id);
            else if ((flags & kMappingMinValueParameter) != 0)
                family.mMinParamIds.push_back(id);
            else
                family.mMaxParamIds.push_back(id);
        });
        if (inSlot != 0)
            if (const auto main = mSlots[0].mFamilies.find("__HW_Mapped__"); main != mSlots[0].mFamilies.end())
                if (const auto own = tables.mFamilies.find("__HW_Mapped__"); own != tables.mFamilies.end())
                {
                    own->second.mTotalValueParamIds = main->second.mTotalValueParamIds;
                    own->second.mMinParamIds = main->second.mMinParamIds;
                    own->second.mMaxParamIds = main->second.mMaxParamIds;
                }
        for (auto& [name, family] : tables.mFamilies)
        {
            if (family.mAmountParamIds.size() != family.mEnvelopes.size())
                throw CException("Inconsistency between macro amount and envelopes size",
                                 "ParamMappingMgr::InitializeSlot", __LINE__);
            const std::size_t count = family.mStorageParamIds.size();
            family.mAmountParamIds.resize(count, kNone);
            family.mMappedParamIds.resize(count, kNone);
            family.mBaseValueParamIds.resize(count, kNone);
            family.mTotalValueParamIds.resize(count, kNone);
            family.mEnvelopes.resize(count);
        }
    }
    tables.mInstrumentId = inInstrumentId;
    return result;
}

void ParamMappingMgr::SwapSlotTables(std::int32_t inSlot)
{
    if (inSlot < 0 || inSlot > 2)
        return;
    std::swap(mSlots[inSlot], mBackupSlots[inSlot]);
    MarkChanged();
}

bool ParamMappingMgr::ClearSlot(std::int32_t inSlot, bool inRemapMainMacros)
{
    if (inSlot < 0 || inSlot > 2)
        return false;
    Batch batch(*this);
    if (mMacroPanel != nullptr)
        mMacroPanel->OnSlotCleared(inSlot);
    SlotMappings& tables = mSlots[inSlot];
    ClearMappingTexts(tables);
    auto dropBase = [this](std::int32_t inId) {
        std::erase_if(mBaseValues, [inId](const auto& inEntry) { return inEntry.first == inId; });
    };
    for (std::int32_t id : tables.mListenedParams)
    {
        mHost.UnregisterListener(id, this);
        dropBase(id);
    }
    for (const auto& [id, ref] : tables.mStorageIndex)
        mHost.UnregisterListener(id, this);
    tables.mStorageIndex.clear();
    tables.mListenedParams.clear();
    tables.mFamilies.clear();
    tables.mMacroParamIds.clear();
    tables.mMacroNameParamIds.clear();
    tables.mMacroNames.clear();
    std::vector<std::int32_t> reappliedOfSlot;
    for (SlotMappings& other : mSlots)
        for (auto& [name, family] : other.mFamilies)
            for (std::size_t i = 0; i < family.mStorageParamIds.size(); ++i)
            {
                const std::int32_t stored = mHost.GetIntData(family.mStorageParamIds[i]);
                if (stored == kNone || SlotOf(stored) > 2)
                    continue;
                const bool ownSlot = SlotOf(stored) == inSlot;
                const bool remap = inRemapMainMacros && other.mSlotIndex == 0 && IsMacro(family.mOwnerParamIds[i]);
                if (!ownSlot && !remap)
                    continue;
                WriteStorageParam(family.mStorageParamIds[i], kAnySlot, kNone, &family, i);
                if (remap)
                {
                    OnMappableParamChanged(kOriginInternal, stored, Value(stored));
                    if (ownSlot)
                        reappliedOfSlot.push_back(stored);
                }
            }
    for (SlotMappings& other : mSlots)
        for (auto it = other.mListenedParams.begin(); it != other.mListenedParams.end();)
            if (SlotOf(*it) == inSlot)
            {
                mHost.UnregisterListener(*it, this);
                dropBase(*it);
                it = other.mListenedParams.erase(it);
            }
            else
                ++it;
    // The base value that applying a parameter of the cleared slot again left
    // goes with the slot's others: it would outlive the slot's tables.
    for (const std::int32_t id : reappliedOfSlot)
        dropBase(id);
    MarkChanged();
    return true;
}

void ParamMappingMgr::ResetAllSlots()
{
    for (std::int32_t s = 0; s < 3; ++s)
        ClearSlot(s, false);
    for (std::int32_t id : mRegistered)
        mHost.UnregisterListener(id, this);
    mRegistered.clear();
    mPresetManager = nullptr;
}

// -- Storage ------------------------------------------------------------------------------------------

std::int32_t ParamMappingMgr::ReadStorageParam(std::int32_t inStorageId, std::int32_t inSlot) const
{
    const std::int32_t stored = mHost.GetIntData(inStorageId);
    if (stored == kNone || inSlot == kAnySlot)
        return stored;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) +
                                     static_cast<std::uint32_t>(inSlot) * kSlotStride);
}

void ParamMappingMgr::WriteStorageParam(std::int32_t inStorageId, std::int32_t inSlot, std::int32_t inMappedId,
                                        MappingFamily* ioFamily, std::optional<std::size_t> inIndex)
{
    std::int32_t stored = inMappedId;
    if (inMappedId != kNone && inSlot != kAnySlot && inSlot != 0)
    {
        const std::int32_t slot = SlotOf(inMappedId);
        if (slot > 2 || (slot != inSlot && slot != 0))
        {
            CLog::Write("parameters", kLogError, "Can't set mapping: paramid ", inMappedId, " doesn't belong to slot ",
                        inSlot);
            return;
        }
        stored = static_cast<std::int32_t>(FlaggedIndexOf(inMappedId));
    }
    if (ioFamily != nullptr)
    {
        std::optional<std::size_t> index = inIndex;
        if (!index)
            if (const auto it =
                    std::find(ioFamily->mStorageParamIds.begin(), ioFamily->mStorageParamIds.end(), inStorageId);
                it != ioFamily->mStorageParamIds.end())
                index = static_cast<std::size_t>(it - ioFamily->mStorageParamIds.begin());
        if (index && *index < ioFamily->mMappedParamIds.size())
            ioFamily->mMappedParamIds[*index] = inMappedId;
    }
    mHost.SetDataValue(StorageOrigin(), inStorageId, &stored, sizeof stored);
    MarkChanged();
}

void ParamMappingMgr::RefreshStorageCache(std::int32_t inStorageId)
{
    for (SlotMappings& slot : mSlots)
        if (const auto it = slot.mStorageIndex.find(inStorageId); it != slot.mStorageIndex.end())
        {
            const StorageRef& ref = it->second;
            const auto family = mSlots[ref.mSlot].mFamilies.find(ref.mFamily);
            if (family == mSlots[ref.mSlot].mFamilies.end() || ref.mIndex >= family->second.mMappedParamIds.size())
                continue;
            const std::int32_t reading = family->second.mConfigSlot == kAnySlot ? kAnySlot : ref.mReadingSlot;
            family->second.mMappedParamIds[ref.mIndex] = ReadStorageParam(inStorageId, reading);
            MarkChanged();
        }
}

// -- Internal parameter writers ----------------------------------------------------------------------

void ParamMappingMgr::SetMappingModeParam(bool inOn)
{
    // The mode is the manager's own state; the parameter shows it to the
    // widgets. An instrument without the parameter still gets the mode: the
    // manager's flag decides whether a click on a widget maps it, and left on
    // from before, it could never be switched off there (every later click
    // would map the widget instead of editing it, with no button to end it).
    if (const auto id = mHost.FindReservedParam("MapAssignModeOn"))
        mHost.SetFloatValue(kOriginInternal, *id, inOn ? 1.0f : 0.0f);
    mMappingModeOn = inOn;
    if (mMacroPanel != nullptr)
        mMacroPanel->RepaintAddDestination();
}

void ParamMappingMgr::NotifyMacroAssignedParamChanged(std::int32_t inParamId, bool inAssigned)
{
    const auto id = mHost.FindReservedParam("MacroAssignedParamIdChanged");
    if (!id)
        return;
    const std::int32_t notice[2] = {inParamId, inAssigned ? 1 : 0};
    mHost.SetDataValue(kOriginInternal, *id, notice, sizeof(notice));
}

void ParamMappingMgr::UpdateMacroViews()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->UpdateMacroViews();
}

void ParamMappingMgr::RefreshMacroPanel()
{
    if (mMacroPanel != nullptr)
        mMacroPanel->RefreshPanel();
}

void ParamMappingMgr::SetSplitPointModeParam(bool inOn)
{
    if (const auto id = mHost.FindReservedParam("SplitPointMode"))
        mHost.SetFloatValue(kOriginInternal, *id, inOn ? 1.0f : 0.0f);
}

void ParamMappingMgr::SetCurrentMapAssignTarget(std::int32_t inParamId)
{
    if (const auto id = mHost.FindReservedParam("CurrentMapAssignTargetParamId"))
        mHost.SetFloatValue(kOriginInternal, *id, inParamId == kNone ? -1.0f : static_cast<float>(inParamId));
}

void ParamMappingMgr::SelectHardwareSlot(std::int32_t inFromSlot, std::int32_t inToSlot)
{
    const auto tab = mHost.FindReservedParam("MapControllerTab");
    if (!tab)
        return;
    // The browser may refuse (an empty part, a state where parts stay put):
    // then the button selects nothing. Without a browser controller its error
    // is logged and counted as a refusal: passed on from this parameter
    // notification it would leave the pending flag set (every later hardware
    // selection ignored) and reach the host's parameter call.
    bool switches = false;
    {
        const MappingEdit pending(*this, mHardwareSelectPending);
        try
        {
            switches = mHost.BrowserAllowsPartSwitch(inFromSlot, inToSlot);
        }
        catch (const std::runtime_error& error)
        {
            CLog::Write("gui", kLogError, error.what());
        }
    }
    if (!switches)
        return;
    CLog::Write("gui", kLogInfo, "Process hw event to select slot - idx = ", inToSlot);
    mHost.SetFloatValue(kOriginInternal, *tab, static_cast<float>(inToSlot) * 0.5f);
}

void ParamMappingMgr::TellBrowserPart(std::int32_t inSlot)
{
    // Runs inside a parameter notification: the browser's missing-controller
    // error passed on would leave the switch halfway (the slot changed, its
    // macro views and the hardware part not) and reach the host's parameter
    // call, which no exception may cross. The slot switches; the browser's
    // part selection is logged as missed.
    try
    {
        mHost.SelectBrowserPart(inSlot);
    }
    catch (const std::runtime_error& error)
    {
        CLog::Write("gui", kLogError, error.what());
    }
}

void ParamMappingMgr::RegisterMappedControl(std::int32_t inParamId, IMappedControl& ioControl)
{
    auto& controls = mMappedControls[inParamId];
    if (std::find(controls.begin(), controls.end(), &ioControl) == controls.end())
        controls.push_back(&ioControl);
    // A control built while the mode is on shows its state at once.
    if (mMappingModeOn || ioControl.AlwaysShowsMappingOverlay())
        for (const MappedParamRecord& record : CollectMappedParams())
            if (record.mOwner == inParamId)
            {
                ioControl.ShowMappingOverlay(true);
                break;
            }
}

void ParamMappingMgr::UnregisterMappedControl(std::int32_t inParamId, IMappedControl& ioControl)
{
    const auto it = mMappedControls.find(inParamId);
    if (it == mMappedControls.end())
        return;
    std::erase(it->second, &ioControl);
    if (it->second.empty())
        mMappedControls.erase(it);
}

void ParamMappingMgr::ShowMappingOverlays()
{
    std::set<std::int32_t> owners;
    for (const MappedParamRecord& record : CollectMappedParams())
        if (record.mOwner != kNone)
            owners.insert(record.mOwner);
    for (const std::int32_t owner : owners)
        if (const auto it = mMappedControls.find(owner); it != mMappedControls.end())
        {
            // A control may go away while another repaints: walk a copy.
            const std::vector<IMappedControl*> controls = it->second;
            for (IMappedControl* control : controls)
                control->ShowMappingOverlay(mMappingModeOn || control->AlwaysShowsMappingOverlay());
        }
}

// -- Notifications and slot selection -----------------------------------------------------------

void ParamMappingMgr::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                               std::uint32_t inOrigin)
{
    if (inOrigin == 6 || inOrigin == kOriginComputed || inValue == nullptr)
        return;
    const auto id = static_cast<std::int32_t>(inParamId);
    auto is = [&](const char* inName) {
        const auto found = mHost.FindReservedParam(inName);
        return found && *found == id;
    };
    const float value = inValue->IsFloat() ? inValue->GetFloat() : 0.0f;
    Batch batch(*this);
    if (is("MidiControllerName"))
    {
        // Another hardware controller: the slot is loaded again for its layout.
        if (inOrigin == kOriginPresetLoad || mGuiLoading)
            return;
        const MappingEdit reselecting(*this, mReselecting);
        SelectSlot(0);
        return;
    }
    if (is("MapAssignModeOn"))
    {
        // One assignment mode at a time: a click assigns to the macro, not to MIDI learn.
        if (value > 0.0f)
        {
            mHost.SwitchMidiLearnOff();
            UpdateAssignTarget(kNone);
        }
        mMappingModeOn = value > 0.0f;
        ShowMappingOverlays();
        if (mMacroPanel != nullptr)
            mMacroPanel->RepaintAddDestination();
        return;
    }
    if (is("Macro Edited") && inOrigin > 10)
    {
        SetCurrentMapAssignTarget(kNone);
        UpdateMacroViews();
    }
    if (is("MIDI Assign"))
    {
        if (value > 0.0f)
            SetMappingModeParam(false);
        RefreshMacroPanel();
        return;
    }
    if (is("MapControllerTab"))
    {
        if (inOrigin == kOriginPresetLoad || mGuiLoading)
            return;
        if (inOrigin == kOriginHardware)
        {
            SetSplitPointModeParam(value > 0.5f);
            mSlots[0].mButtonHeld = value > 0.5f;
            return;
        }
        const std::int32_t slot = std::clamp(static_cast<std::int32_t>(value * 3.0f), 0, 2);
        if (slot == mCurrentSlot)
            return;
        mCurrentSlot = slot;
        mLoadingSlot = slot;
        // A load under way selects the slot itself when it ends.
        if (!mHost.IsLoadingPreset())
            LoadCurrentSlot(kOriginInternal, false, false, false, slot);
        TellBrowserPart(slot);
        UpdateMacroViews();
        SetMappingModeParam(false);
        mHost.RefreshHardwarePart();
        return;
    }
    if (const auto first = mHost.FindReservedParam("ControllerTabSelect1"); first && id >= *first && id < *first + 3)
    {
        if (!inValue->IsFloat())
            return;
        const std::int32_t k = id - *first;
        if (mMappingModeOn)
            CLog::Write("gui", kLogInfo, "Cannot process hw event to select slot : mapping in progress");
        else if (value == 1.0f)
        {
            mSlots[k].mButtonHeld = true;
            SetSplitPointModeParam(true);
            if (mSlots[1].mButtonHeld && mSlots[2].mButtonHeld)
                mSplitDone = true;
        }
        else if (value == 0.0f && mSlots[k].mButtonHeld)
        {
            mSlots[k].mButtonHeld = false;
            SetSplitPointModeParam(false);
            mTransferredIds.clear();
            const bool anyHeld = mSlots[0].mButtonHeld || mSlots[1].mButtonHeld || mSlots[2].mButtonHeld;
            // A button that served a split or another action selects nothing.
            if (mSplitDone)
                mSplitDone = anyHeld;
            else if (!mButtonUsed)
                SelectHardwareSlot(mCurrentSlot, k);
            else
                mButtonUsed = anyHeld;
        }
        if (const auto tab = mHost.FindReservedParam("MapControllerTab"))
            mHost.SetFloatValue(kOriginInternal, *tab, Value(*tab));
        return;
    }
    bool replaying = false;
    if (UndoSystem* undo = mHost.GetUndoSystem())
        replaying = undo->IsReplaying();
    // The controller's own changes (origin 2) count too: the base values they
    // leave behind are what a preset or state saves and gives back. But the
    // controller also sends every value again with that origin when the
    // editor opens: a value that is where the mapping already puts it says
    // nothing new, and a total clamped at 0 or 1 would lose the base (one of
    // 0.8 driven up by 1.0 shows 1.0, and 1.0 minus 1.0 would make it 0).
    const bool unchanged = inOrigin == kOriginInternal && inValue->IsFloat() && HoldsMappedTotal(id, value);
    if (inValue->IsFloat() && !unchanged &&
        (inOrigin > 9 || inOrigin == 0 || inOrigin == kOriginInternal || inOrigin == 3 || inOrigin == kOriginHardware ||
         replaying))
        OnMappableParamChanged(inOrigin, id, value);
    RefreshStorageCache(id);
}

void ParamMappingMgr::SetPartButtonUsed()
{
    if (mSlots[0].mButtonHeld || mSlots[1].mButtonHeld || mSlots[2].mButtonHeld)
        mButtonUsed = true;
}

bool ParamMappingMgr::IsTransferred(std::int32_t inParamId) const
{
    return std::find(mTransferredIds.begin(), mTransferredIds.end(), inParamId) != mTransferredIds.end();
}

bool ParamMappingMgr::LiveHasMacroData(std::int32_t inSlot) const
{
    for (const auto& [name, family] : mSlots[inSlot].mFamilies)
        if (!IsSpecialFamily(name))
            for (std::int32_t storage : family.mStorageParamIds)
                if (mHost.GetIntData(storage) != kNone)
                    return true;
    return false;
}

bool ParamMappingMgr::LiveHasHardwareData(std::int32_t inSlot) const
{
    if (inSlot != 1 && inSlot != 2)
        return false;
    const auto knobs = mSlots[inSlot].mFamilies.find("__HW_Mapped__");
    if (knobs == mSlots[inSlot].mFamilies.end())
        return false;
    return std::any_of(knobs->second.mStorageParamIds.begin(), knobs->second.mStorageParamIds.end(),
                       [this](std::int32_t inStorage) { return mHost.GetIntData(inStorage) != kNone; });
}

namespace
{
std::string PresetSlotPrefix(std::int32_t inSlot)
{
    return inSlot == 0 ? std::string() : "_Slot" + std::to_string(inSlot) + "_";
}

bool PresetMapsSomething(const JuceVorlakeLib::PresetData::DataMap& inData, const std::string& inKey)
{
    const auto it = inData.find(inKey);
    if (it == inData.end())
        return false;
    const auto mapped = JuceVorlakeLib::DecodeMappingValue(it->second);
    return mapped && *mapped != ParamMappingMgr::kNone;
}
} // namespace

bool ParamMappingMgr::PresetHasMacroData(const JuceVorlakeLib::PresetData& inPreset, std::int32_t inSlot)
{
    const std::string prefix = PresetSlotPrefix(inSlot);
    const auto& values = inPreset.mValues.Read();
    const auto& data = inPreset.mData.Read();
    for (int macro = 1; macro <= 4; ++macro)
    {
        const auto value = values.find(prefix + "__Macro" + std::to_string(macro));
        if (value != values.end() && value->second > 0.0f)
            return true;
        // The macros' storage counts from 0: a preset whose only mapping is a
        // macro's first slot carries macro data too (defaults would replace it).
        for (int j = 0; j <= 32; ++j)
            if (PresetMapsSomething(data, prefix + "Macro" + std::to_string(macro) + "_Mapped" + std::to_string(j)))
                return true;
    }
    return false;
}

bool ParamMappingMgr::PresetHasHardwareData(const JuceVorlakeLib::PresetData& inPreset, std::int32_t inSlot)
{
    if (inSlot != 1 && inSlot != 2)
        return false;
    const std::string prefix = PresetSlotPrefix(inSlot);
    const auto& data = inPreset.mData.Read();
    for (int i = 0; i < 20; ++i)
        if (PresetMapsSomething(data, prefix + "__HW_Mapped__" + std::to_string(i)))
            return true;
    return false;
}

ParamMappingMgr::SlotLoading ParamMappingMgr::DecideSlotLoading(std::int32_t inRequestedSlot, std::int32_t inSlot,
                                                                bool& ioPresetHasMacros) const
{
    const JuceVorlakeLib::PresetData* preset = mHost.GetCurrentPresetData();
    // Without a preset record the storage the slot holds now stands for it.
    const bool macroData = preset != nullptr ? PresetHasMacroData(*preset, inSlot) : LiveHasMacroData(inSlot);
    const bool hardwareData = preset != nullptr ? PresetHasHardwareData(*preset, inSlot) : LiveHasHardwareData(inSlot);
    ioPresetHasMacros = ioPresetHasMacros || macroData;
    SlotLoading loading;
    loading.mMacroDefaults = !macroData;
    bool hardwareChanged = false;
    if (const auto changed = mHost.FindReservedParam("HardwareMappingChanged"))
    {
        const std::int32_t id = Qualify(inSlot, FlaggedIndexOf(*changed));
        hardwareChanged = mHost.HasParam(id) && Value(id) > 0.0f;
    }
    loading.mHardwareDefaults = !hardwareData && !hardwareChanged;
    const bool fromState = mHost.IsPresetFromState();
    const bool factory = preset != nullptr && preset->mId.mFactory;
    const bool playlist = preset != nullptr && preset->mId.mPlaylistPreset != 0;
    const bool firstSaved = preset != nullptr && !preset->mId.mMeridoxVersionFirst.empty();
    if (!fromState)
    {
        if (!(hardwareChanged && (factory || playlist || firstSaved)))
            loading.mHardwareDefaults = true;
        loading.mPartialHardwareDefaults = !factory;
    }
    if (mHost.IsMultiPreset())
    {
        const bool converted = preset != nullptr && (preset->mId.mSlotFlagA || preset->mId.mSlotFlagB);
        if (inRequestedSlot != 0 && ((inSlot != 0 && inSlot != inRequestedSlot) || (inSlot == 0 && !converted)))
        {
            loading.mHardwareDefaults = false;
            loading.mMacroDefaults = false;
        }
    }
    else if (!((factory && !fromState && !playlist) || !hardwareData || macroData || firstSaved))
        loading.mMacroDefaults = false;
    return loading;
}

void ParamMappingMgr::SetBusy(bool inBusy)
{
    const bool ended = mBusy && !inBusy;
    mBusy = inBusy;
    if (!ended)
        return;
    // A selection refused during the modal operation is made now: dropped,
    // the macros would go on showing the former slot's mappings.
    // Nothing else waits for the end of a modal operation (edits go through
    // while busy), and the macros are not applied again to their targets:
    // after a load the targets hold their totals while the base values are
    // forgotten (ForgetLoadedValues), so a re-application would take each
    // total as its base and add the macros' amounts once more: the sound
    // would change each time the editor opens.
    if (const std::int32_t slot = std::exchange(mSlotAskedWhileBusy, -1); slot >= 0)
        SelectSlot(slot);
}

void ParamMappingMgr::ForgetLoadedValues()
{
    mBaseValues.clear();
    for (SlotMappings& slot : mSlots)
        for (auto& [name, family] : slot.mFamilies)
            std::fill(family.mMappedParamIds.begin(), family.mMappedParamIds.end(), kNone);
    MarkChanged();
}

void ParamMappingMgr::SelectSlot(std::int32_t inSlot, const std::function<void()>& inAfterEachSlot)
{
    if (mReady && mBusy)
        mSlotAskedWhileBusy = inSlot;
    if (!mReady || mBusy)
        return;
    // The new tables are published before the flag falls.
    const MappingEdit selecting(*this, mSelecting);
    Batch batch(*this);
    const JuceVorlakeLib::PresetData* preset = mHost.GetCurrentPresetData();
    // The instrument of a part as the preset names it (its child identity
    // when it has one), else as the controller holds it.
    auto partInstrument = [&](std::int32_t inPart) -> std::int64_t {
        if (preset == nullptr)
            return mHost.GetSlotInstrumentId(inPart);
        const auto index = static_cast<std::size_t>(inPart - 1);
        if (index < preset->mSlotIds.size())
            return preset->mSlotIds[index].mInstrumentId;
        return inPart == 1 ? preset->mId.mInstrumentPart1 : preset->mId.mInstrumentPart2;
    };
    const bool single =
        preset != nullptr ? preset->mId.mInstrumentId != 1 && preset->mId.mInstrumentId != 60 : !mHost.IsMultiPreset();
    const bool requestedPart = inSlot == 1 || inSlot == 2;
    const bool hasChildIdentity =
        preset != nullptr ? requestedPart && static_cast<std::size_t>(inSlot) <= preset->mSlotIds.size() : !single;
    const bool slotEmpty = requestedPart && hasChildIdentity && partInstrument(inSlot) == 0;
    std::vector<std::int32_t> slots;
    bool generate = false;
    if (single)
    {
        slots = {0};
        mCurrentSlot = 0;
        generate = inSlot != 0 && !slotEmpty;
    }
    else if ((partInstrument(1) != 0 && partInstrument(2) != 0) || inSlot != 0)
    {
        if (requestedPart && slotEmpty)
        {
            // The requested part is empty: the other one is loaded and edited.
            const std::int32_t other = inSlot == 1 ? 2 : 1;
            slots = {other};
            mCurrentSlot = other;
        }
        else
        {
            slots = {0, 1, 2};
            if (partInstrument(1) != 0 && partInstrument(2) != 0)
                mCurrentSlot = 0;
            generate = inSlot != 0;
        }
    }
    else
    {
        const std::int32_t part = partInstrument(1) != 0 ? 1 : 2;
        slots = {part};
        mCurrentSlot = part;
    }
    bool carriedMappings = false;
    for (const std::int32_t s : slots)
    {
        mLoadingSlot = s;
        const SlotLoading loading = DecideSlotLoading(inSlot, s, carriedMappings);
        LoadCurrentSlot(kOriginPresetLoad, loading.mHardwareDefaults, loading.mMacroDefaults,
                        loading.mPartialHardwareDefaults, s);
        if (inAfterEachSlot)
            inAfterEachSlot();
    }
    if (generate)
        GenerateDefaultMacros(inSlot);
    const auto tab = mHost.FindReservedParam("MapControllerTab");
    bool tabMoved = false;
    if (tab && mHost.IsPresetFromState())
    {
        // A restored project edits the part it was saved with.
        const std::int32_t saved = std::clamp(static_cast<std::int32_t>(Value(*tab) * 3.0f), 0, 2);
        tabMoved = saved != mCurrentSlot;
        mCurrentSlot = saved;
    }
    if (slots.size() > 1 && (tabMoved || generate))
    {
        mLoadingSlot = 0;
        LoadCurrentSlot(kOriginPresetLoad, false, false, false, 0);
        mLoadingSlot = mCurrentSlot;
    }
    else if (!slotEmpty)
        mCurrentSlot = mLoadingSlot = slots.back();
    if (!mHardwareSelectPending)
    {
        if (tab)
            mHost.SetFloatValue(kOriginComputed, *tab, static_cast<float>(mCurrentSlot) * 0.33333334f);
        TellBrowserPart(mCurrentSlot);
    }
    mUserChangedMacros = carriedMappings;
    RefreshMacroPanel();
}

float ParamMappingMgr::EvaluateMappingExpression(const std::string& inText, float inDefault, float inCurrent) const
{
    if (inText.empty())
        return inDefault;
    try
    {
        std::map<std::string, double> variables{{"_CUR_", inCurrent}};
        return static_cast<float>(ArithmeticExpression::Evaluate(inText, variables));
    }
    catch (const std::exception&)
    {
        CLog::Write("parameters", kLogError, "Invalid formula ", inText);
        return -1.0f;
    }
}

MappingParamProbe ParamMappingMgr::Probe(std::int32_t inSlot, const std::string& inName) const
{
    MappingParamProbe probe;
    const auto id = FindParamByName(inSlot, inName);
    if (!id)
        return probe;
    probe.mFound = true;
    probe.mValue = Value(*id);
    if (const ParamDescriptor* descriptor = Descriptor(*id))
    {
        probe.mItemCount = descriptor->GetItemList().mNames.size();
        if (!descriptor->mDefaultValue.IsFloat())
        {
            const auto sample = JuceVorlakeLib::ISamplesManager::DeserializeAudioSample(mHost.GetDataBytes(*id));
            probe.mSampleActive = sample.mPath.mLength != 0;
        }
    }
    return probe;
}

ResolvedMapping ParamMappingMgr::Resolve(const MappingDestination& inDestination, std::int32_t inSlot) const
{
    return ResolveMappingDestination(
        inDestination, [this, inSlot](const std::string& inName) { return Probe(inSlot, inName); }, inSlot);
}

void ParamMappingMgr::WriteMacroName(std::uint32_t inOrigin, std::int32_t inNameParam, const std::string& inName)
{
    if (inNameParam == kNone || !mHost.HasParam(inNameParam))
        return;
    // The name fills the parameter's fixed size, padded with zero bytes.
    std::string name = inName;
    if (const ParamDescriptor* descriptor = Descriptor(inNameParam))
        name.resize(descriptor->mDefaultValue.GetSize(), '\0');
    mHost.SetDataValue(inOrigin, inNameParam, name.data(), name.size());
}

std::string ParamMappingMgr::SelectedControllerModel() const
{
    const auto id = mHost.FindReservedParam("MIDI Controller");
    const ParamDescriptor* descriptor = id ? Descriptor(*id) : nullptr;
    if (descriptor == nullptr)
        return {};
    const auto& items = descriptor->GetItemList().mNames;
    if (items.empty())
        return {};
    return items[ItemOfNormalised(items.size(), Value(*id))];
}

std::int32_t ParamMappingMgr::ApplyHardwareDefault(MappingFamily& ioFamily, const MappingConfig& inConfig,
                                                   std::size_t inIndex, std::int32_t inConfigSlot)
{
    const MappingPage& page = inConfig.mPages[GetCurrentMappingPage(inConfig.mType)];
    if (inIndex >= page.size())
        return ioFamily.mMappedParamIds[inIndex];
    const MappingDestination& destination = page[inIndex];
    std::string target = destination.mName;
    const std::string model = SelectedControllerModel();
    for (const auto& [controller, param] : destination.mLayout)
        if (!model.empty() && controller == model)
            target = param;
    if (const auto id = FindParamByName(inConfigSlot, target))
    {
        WriteStorageParam(ioFamily.mStorageParamIds[inIndex], inConfigSlot, *id, &ioFamily, inIndex);
        // The audio thread's next knob move starts from where the target is.
        if (const std::int32_t owner = ioFamily.mOwnerParamIds[inIndex]; owner != kNone)
            mHost.RecordMirrorValue(owner, Value(*id));
        return *id;
    }
    if (!target.empty())
        CLog::Write("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", target, "' in slot ",
                    inConfigSlot);
    return ioFamily.mMappedParamIds[inIndex];
}

void ParamMappingMgr::LoadCurrentSlot(std::uint32_t inOrigin, bool inLoadHardwareDefaults, bool inLoadMacroDefaults,
                                      bool inPartialHardwareDefaults, std::int32_t inSlot,
                                      std::optional<std::int32_t> inMacroIndex)
{
    CTiming timing("LoadCurrentSlot " + std::to_string(inSlot) + " Mappings (" + (inLoadHardwareDefaults ? "1" : "0") +
                       ") and macros (" + (inLoadMacroDefaults ? "1" : "0") + ")",
                   kLogInfo, "timing");
    Batch batch(*this);
    struct Loading
    {
        explicit Loading(int& ioDepth) : mDepth(ioDepth) { ++mDepth; }
        ~Loading() { --mDepth; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;
        int& mDepth;
    } loading(mLoadingDepth);
    // A load for one macro works on the slot it names and gives the loading
    // slot back at every exit, a refused slot's and an exception's too.
    struct LoadingSlot
    {
        LoadingSlot(std::int32_t& ioSlot, std::optional<std::int32_t> inSlot)
            : mSlot(ioSlot), mSaved(ioSlot), mRestore(inSlot.has_value())
        {
            if (inSlot)
                mSlot = *inSlot;
        }
        ~LoadingSlot()
        {
            if (mRestore)
                mSlot = mSaved;
        }
        LoadingSlot(const LoadingSlot&) = delete;
        LoadingSlot& operator=(const LoadingSlot&) = delete;
        std::int32_t& mSlot;
        const std::int32_t mSaved;
        const bool mRestore;
    } loadingSlot(mLoadingSlot, inMacroIndex ? std::optional<std::int32_t>(inSlot) : std::nullopt);
    if (mLoadingSlot < 0 || mLoadingSlot > 2)
        return;
    SlotMappings& tables = mSlots[mLoadingSlot];
    // What the slot's controls show comes back with the mappings re-applied
    // below: a storage slot emptied by this load shows nothing stale.
    ClearMappingTexts(tables);
    // Mappings written by older versions of the multi-part preset format. A
    // single preset converted into a multi one since its load already holds
    // ids of the current scheme, whatever version saved it: upgrading them
    // would move its mappings onto other parameters.
    const JuceVorlakeLib::PresetData* current = mHost.GetCurrentPresetData();
    const bool convertedSinceLoad = current != nullptr && current->mId.mSlotFlagA;
    const bool oldMulti = mHost.IsMultiPreset() && inSlot == 0 && !convertedSinceLoad;
    const std::string version = oldMulti ? mHost.GetPresetVersion() : std::string();
    const std::uint32_t partInstruments[2] = {mHost.GetSlotInstrumentId(1), mHost.GetSlotInstrumentId(2)};
    auto anyPartIs = [&](auto&& inTest) { return inTest(partInstruments[0]) || inTest(partInstruments[1]); };
    auto isMacroRenumbered = [](std::uint32_t inInstrument) {
        constexpr std::uint32_t kRenumbered[] = {71, 77, 78, 82, 84, 86, 96, 101};
        return std::find(std::begin(kRenumbered), std::end(kRenumbered), inInstrument) != std::end(kRenumbered);
    };
    const bool gateA = oldMulti && VersionOlderThan(version, 5, 2, 0);
    const bool gateB = gateA && anyPartIs([](std::uint32_t inInstrument) { return inInstrument == 22; });
    const bool gateC = oldMulti && VersionOlderThan(version, 5, 8, 5) && anyPartIs(isMacroRenumbered);
    // A part's old macro ids [inFirst, inFirst + 4) become its "__Macro1" and
    // the three after it; inInternal, when set, is the kind the old ids had.
    auto renumberPartMacro = [&](std::int32_t inMapped, std::uint32_t inFirst, std::optional<bool> inInternal,
                                 auto&& inInstrumentFits) -> std::optional<std::int32_t> {
        const std::int32_t part = SlotOf(inMapped);
        const std::uint32_t flagged = FlaggedIndexOf(inMapped);
        const std::uint32_t index = flagged & ~kFlag;
        if (part < 1 || part > 2 || (inInternal && ((flagged & kFlag) != 0) != *inInternal) || index < inFirst ||
            index >= inFirst + 4 || !inInstrumentFits(partInstruments[part - 1]))
            return std::nullopt;
        const auto macro = FindParamByName(part, "__Macro1");
        if (!macro)
            return std::nullopt;
        return *macro + static_cast<std::int32_t>(index - inFirst);
    };
    std::vector<LoadedMapping> loaded;
    for (auto& [name, family] : tables.mFamilies)
    {
        const MappingConfig* config = FindConfig(name);
        if (config == nullptr)
        {
            CLog::Write("parameters", kLogNotice, KYV_LOG_HERE, "Can't find mapping family ", name);
            continue;
        }
        const std::int32_t configSlot = StorageSlotOf(config->mDestSlot, mLoadingSlot);
        if (const std::uint32_t page = GetCurrentMappingPage(config->mType); page >= config->mPages.size())
        {
            // Which page was asked for: an instrument's or a slot's.
            std::string where;
            if (config->mType == 1)
                where = " in instrument " + JuceVorlakeLib::InstrumentCatalog::GetName(page);
            else if (config->mType == 2)
                where = " in slot " + std::to_string(page);
            CLog::Write("parameters", kLogInfo, KYV_LOG_HERE, "No mapping for param ", name, where);
            continue;
        }
        std::int32_t previousOwner = kNone;
        std::int32_t position = 0;
        for (std::size_t i = 0; i < family.mStorageParamIds.size(); ++i)
        {
            const std::int32_t storage = family.mStorageParamIds[i];
            const std::int32_t owner = family.mOwnerParamIds[i];
            position = owner == kNone || owner != previousOwner ? 0 : position + 1;
            previousOwner = owner;
            const std::int32_t stored = mHost.GetIntData(storage);
            std::int32_t mapped = kNone;
            if (stored != kNone)
                mapped = configSlot == kAnySlot ? stored : ReadStorageParam(storage, configSlot);
            family.mMappedParamIds[i] = mapped;
            if (mapped != kNone && (static_cast<std::uint32_t>(mapped) & ~kFlag) >= 3u * kSlotStride)
            {
                CLog::Write("common", kLogError, "Incorrect mapped id ", mapped, " on slot ", mLoadingSlot,
                            " mapping_family ", name, " idx ", i);
                WriteStorageParam(storage, kAnySlot, kNone, &family, i);
                mapped = kNone;
            }
            // The old scheme numbered parts by 60000 (slot * 60000 + index).
            // Storage of any slot keeps ids as they were written, so it holds
            // old-scheme ids just the same: left as they are, they would name
            // no parameter and be cleared as missing below.
            if (gateA && (configSlot == 0 || configSlot == kAnySlot) && mapped != kNone &&
                (static_cast<std::uint32_t>(mapped) & ~kFlag) < 180000u)
            {
                const std::uint32_t raw = static_cast<std::uint32_t>(mapped);
                const std::uint32_t index = raw & ~kFlag;
                mapped = static_cast<std::int32_t>((index + (index / 60000u) * 940000u) | (raw & kFlag));
                WriteStorageParam(storage, kAnySlot, mapped, &family, i);
            }
            if (gateB && mLoadingSlot == 0 && mapped != kNone)
                if (const auto renumbered = renumberPartMacro(
                        mapped, 1180, std::nullopt, [](std::uint32_t inInstrument) { return inInstrument == 22; }))
                {
                    mapped = *renumbered;
                    WriteStorageParam(storage, kAnySlot, mapped, &family, i);
                }
            if (gateC && mLoadingSlot == 0 && mapped != kNone)
                if (const auto renumbered = renumberPartMacro(mapped, 142, true, isMacroRenumbered))
                {
                    mapped = *renumbered;
                    WriteStorageParam(storage, kAnySlot, mapped, &family, i);
                }
            const bool hardwareReset =
                !inMacroIndex &&
                (inLoadHardwareDefaults || (inPartialHardwareDefaults && (i == 1 || i == 3 || i == 5 || i == 7)));
            if (name == "__HW_Mapped__" && !inMacroIndex)
            {
                if (hardwareReset)
                    mapped = ApplyHardwareDefault(family, *config, i, configSlot);
                else
                    WriteStorageParam(storage, configSlot, mapped, &family, i);
            }
            if (name == "__Mapped__" && !inMacroIndex)
            {
                const MappingPage& page = config->mPages[GetCurrentMappingPage(config->mType)];
                if (!hardwareReset)
                {
                    const std::string target = mapped != kNone ? ParamName(mapped) : std::string();
                    if (!target.empty() && std::none_of(page.begin(), page.end(), [&](const MappingDestination& inD) {
                            return inD.mName == target;
                        }))
                        family.mTargetNames.insert(target);
                }
                else if (config->mDefaultMapping && i < page.size())
                {
                    const std::string target = Resolve(page[i], mLoadingSlot).mName;
                    if (target.empty())
                    {
                        mapped = kNone;
                        WriteStorageParam(storage, kAnySlot, kNone, &family, i);
                    }
                    else if (const auto id = FindParamByName(configSlot, target))
                    {
                        mapped = *id;
                        WriteStorageParam(storage, configSlot, mapped, &family, i);
                    }
                    else
                        // The storage keeps its mapping, and so does the entry.
                        CLog::Write("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", target,
                                    "' in slot ", configSlot);
                }
                else
                {
                    // No default for this storage slot: nothing to put back,
                    // and its owner's controls show no stale target.
                    ClearMappingTexts(owner);
                    continue;
                }
            }
            // The knobs' storage is left to their own defaults above: their
            // configuration names no default macro, and applying one would
            // clear every knob mapping a preset load has just put back.
            // "__Mapped__" takes its default only when a macro index is asked for.
            if (name != "__HW_Mapped__" && (name != "__Mapped__" || inMacroIndex) &&
                (inLoadMacroDefaults || (inMacroIndex && *inMacroIndex == config->mMacroIndex)))
            {
                ApplyDefaultMacroMapping(family, *config, i, loaded);
                mapped = family.mMappedParamIds[i];
            }
            if (mapped != kNone)
            {
                if (!mHost.HasParam(mapped))
                {
                    CLog::Write("common", kLogError, "Mapped Param Id not found ", mapped);
                    WriteStorageParam(storage, kAnySlot, kNone, &family, i);
                    continue;
                }
                ListenToMappedParam(mapped);
            }
            loaded.push_back({owner, mapped, position});
        }
    }
    // After a preset load the ranges of every slot's macros are brought to
    // their base values, not only those of the slot being loaded: a load of
    // the main slot alone must not leave the parts' macros behind.
    if (inOrigin == kOriginPresetLoad)
        for (std::int32_t s = 0; s < 3; ++s)
            for (auto& [name, family] : mSlots[s].mFamilies)
                for (std::size_t l = 0; l < family.mStorageParamIds.size(); ++l)
                {
                    if (!IsMacro(family.mOwnerParamIds[l]))
                        continue;
                    const std::int32_t mapped = ReadStorageParam(family.mStorageParamIds[l], s == 0 ? kAnySlot : s);
                    if (mapped == kNone)
                        continue;
                    const std::int32_t minParam = l < family.mMinParamIds.size() ? family.mMinParamIds[l] : kNone;
                    const std::int32_t maxParam = l < family.mMaxParamIds.size() ? family.mMaxParamIds[l] : kNone;
                    if (l < family.mBaseValueParamIds.size() && family.mBaseValueParamIds[l] != kNone &&
                        minParam != kNone)
                        SetBaseValue(mapped, Value(minParam));
                    const std::int32_t amount = l < family.mAmountParamIds.size() ? family.mAmountParamIds[l] : kNone;
                    if (amount != kNone && minParam != kNone && maxParam != kNone &&
                        (Value(amount) == 0.5f || Value(amount) == 1.0f))
                        Write(kOriginComputed, amount, (Value(maxParam) + 1.0f - Value(minParam)) * 0.5f);
                }
    // Re-apply the loaded mappings, once per mapped parameter.
    std::set<std::int32_t> seen;
    std::set<std::int32_t> owners;
    for (const LoadedMapping& entry : loaded)
    {
        MappingEntry mapping;
        bool hasMapping = false;
        if (entry.mOwner != kNone)
        {
            std::int32_t storage = kNone;
            hasMapping = GetMappingEntry(entry.mOwner, static_cast<std::size_t>(entry.mPosition), storage, mapping);
            // The storage decides, not the entry: a mapping still stored keeps
            // the depth and range the user gave it.
            if (hasMapping && mapping.mAmountParam != kNone && mHost.GetIntData(storage) == kNone)
                ResetMappingEntry(mapping);
        }
        if (entry.mMapped == kNone || !seen.insert(entry.mMapped).second)
            continue;
        const float value = Value(entry.mMapped);
        auto outside = [this](std::int32_t inParam) { return Value(inParam) < 0.0f || Value(inParam) > 1.0f; };
        if (hasMapping && mapping.mMinParam != kNone && mapping.mMaxParam != kNone)
        {
            if (outside(mapping.mMinParam) || outside(mapping.mMaxParam))
                // A broken range says nothing about the base: start from its minimum.
                SetMappedBaseValue(inOrigin, entry.mMapped, Value(mapping.mMinParam));
            else
                OnMappableParamChanged(inOrigin, entry.mMapped, value);
        }
        else if (IsMacro(entry.mMapped))
        {
            // What drives a macro stands where the macro's own base is.
            const float base = GetOrAddBaseValue(entry.mMapped, value);
            if (entry.mOwner != kNone)
            {
                Write(kOriginComputed, entry.mOwner, base);
                for (const std::int32_t driver : GetOwnersOfTarget(entry.mOwner))
                    Write(kOriginComputed, driver, base);
            }
            ApplyOwnerValue(entry.mMapped, value);
        }
        else
            OnMappableParamChanged(inOrigin, entry.mMapped, value);
        UpdateMappedLabels(entry.mOwner, entry.mMapped, entry.mPosition);
        owners.insert(entry.mOwner);
    }
    for (std::int32_t owner : owners)
        NotifyMappingChain(owner);
    for (std::int32_t nameParam : std::vector<std::int32_t>(tables.mMacroNameParamIds))
        OnMacroNameParamChanged(nameParam);
    // The knobs show the value of what they drive.
    if (const auto knobs = tables.mFamilies.find("__HW_Mapped__"); knobs != tables.mFamilies.end())
        for (std::int32_t owner :
             std::set<std::int32_t>(knobs->second.mOwnerParamIds.begin(), knobs->second.mOwnerParamIds.end()))
            if (std::int32_t target = kNone; owner != kNone && GetSingleMappingTarget(owner, target))
                Write(kOriginWrittenBack, owner, Value(target));
    RefreshMappedControls();
    MarkChanged();
}

void ParamMappingMgr::ApplyDefaultMacroMapping(MappingFamily& ioFamily, const MappingConfig& inConfig,
                                               std::size_t inIndex, std::vector<LoadedMapping>& ioLoaded)
{
    // The defaults are those of the instrument the preset gives the slot.
    // A host without a preset manager has no preset record to read them from:
    // the instrument the slot holds stands in, where reading the missing
    // record would dereference a null pointer and end the host.
    const JuceVorlakeLib::PresetData* preset = mHost.GetCurrentPresetData();
    const std::int64_t named = preset != nullptr ? preset->GetInstrumentId(static_cast<std::uint32_t>(mLoadingSlot))
                                                 : mHost.GetSlotInstrumentId(mLoadingSlot);
    if (named < 0 || named >= static_cast<std::int64_t>(kCatalogueSize))
        KYV_THROW("Default macro mapping of instrument ", named, " beyond the catalogue");
    const auto instrument = static_cast<std::uint32_t>(named);
    const std::int32_t storage = ioFamily.mStorageParamIds[inIndex];
    const auto& macros = mDefaultMappingMacros[instrument];
    std::string targetName;
    MappingRange range;
    const DefaultMappingMacro* macro =
        inConfig.mMacroIndex >= 0 && static_cast<std::size_t>(inConfig.mMacroIndex) < macros.size()
            ? &macros[static_cast<std::size_t>(inConfig.mMacroIndex)]
            : nullptr;
    if (macro != nullptr && inIndex < macro->mDestinations.size())
    {
        const ResolvedMapping resolved = Resolve(macro->mDestinations[inIndex], mLoadingSlot);
        targetName = resolved.mName;
        range = resolved.mRange;
    }
    if (inIndex == 0 && inConfig.mMacroIndex >= 0 &&
        static_cast<std::size_t>(inConfig.mMacroIndex) < mSlots[mLoadingSlot].mMacroNameParamIds.size())
        if (const std::int32_t nameParam =
                mSlots[mLoadingSlot].mMacroNameParamIds[static_cast<std::size_t>(inConfig.mMacroIndex)];
            nameParam != kNone)
        {
            // A macro may be named after what another parameter holds
            // (the chosen wave of an oscillator).
            std::string name = macro != nullptr ? macro->mName : std::string();
            if (macro != nullptr && !macro->mDisplayParamName.empty())
                if (const auto shown = FindParamByName(mLoadingSlot, macro->mDisplayParamName))
                    name = ParamValueText(*shown);
            // Written also when empty, and when the instrument has no default
            // macro here: the name of the macro this slot held before must
            // not stay on a macro that has none.
            WriteMacroName(StorageOrigin(), nameParam, name);
        }
    std::int32_t target = kNone;
    if (!targetName.empty())
    {
        if (const auto id = FindParamByName(mLoadingSlot, targetName))
        {
            target = *id;
            // A parameter sits in one macro slot at a time: the macros of
            // every slot, as many as "Macro Edited" has steps.
            const std::size_t macros = MacroSteps();
            for (SlotMappings& slot : mSlots)
                for (std::size_t m = 0; m < macros; ++m)
                {
                    MappingFamily* found = slot.FindMacroFamily(static_cast<std::int32_t>(m));
                    // Other macros only: unmapping a slot of this macro
                    // would also mark the entries it already loaded as empty,
                    // and its earlier defaults would not be applied again.
                    if (found == nullptr || found == &ioFamily)
                        continue;
                    MappingFamily& family = *found;
                    for (std::size_t j = 0; j < family.mMappedParamIds.size(); ++j)
                        if (family.mMappedParamIds[j] == target)
                        {
                            CLog::Write("macro", kLogWarning,
                                        "Safety handling of parameters shared between multiple macros - should "
                                        "never happen");
                            // Unmapped as a user would: its companions go back
                            // to rest and the released target is applied again.
                            if (!SetMapping(family.mOwnerParamIds[j], kNone, static_cast<std::int32_t>(j)))
                                WriteStorageParam(family.mStorageParamIds[j], family.mConfigSlot, kNone, &family, j);
                            for (LoadedMapping& entry : ioLoaded)
                                if (entry.mOwner == family.mOwnerParamIds[j])
                                    entry.mMapped = kNone;
                        }
                }
            WriteStorageParam(storage, ioFamily.mConfigSlot, target, &ioFamily, inIndex);
        }
        else
            CLog::Write("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", targetName, "' in slot ",
                        mLoadingSlot);
    }
    else
    {
        WriteStorageParam(storage, kAnySlot, kNone, &ioFamily, inIndex);
        // A macro without a first destination starts at rest, also one the
        // mapping file declares no default for: no old position survives a
        // load that leaves it unmapped.
        const auto& macroIds = mSlots[mLoadingSlot].mMacroParamIds;
        if (inIndex == 0 && inConfig.mMacroIndex >= 0 &&
            static_cast<std::size_t>(inConfig.mMacroIndex) < macroIds.size())
            Write(kOriginComputed, macroIds[static_cast<std::size_t>(inConfig.mMacroIndex)], 0.0f);
    }
    if (target == kNone)
        return;
    const float v = Value(target);
    Write(kOriginComputed, ioFamily.mTotalValueParamIds[inIndex], v);
    const MappingEnvelope& envelope = ioFamily.mEnvelopes[inIndex];
    // An envelope with fewer than two points, or more step texts than points,
    // has no place for the points: they are left as they are, where writing
    // them would run past the envelope's parameters.
    if (envelope.mPointCountParam != kNone && envelope.mX.size() >= 2 && envelope.mY.size() >= 2)
    {
        const float positions = static_cast<float>(envelope.mX.size());
        Write(kOriginComputed, envelope.mPointCountParam, 1.0f / positions);
        Write(kOriginComputed, envelope.mX[0], 0.0f);
        Write(kOriginComputed, envelope.mY[0], EvaluateMappingExpression(range.mEnvYMin, 0.0f, v));
        Write(kOriginComputed, envelope.mX[1], 1.0f);
        Write(kOriginComputed, envelope.mY[1], EvaluateMappingExpression(range.mEnvYMax, 1.0f, v));
        if (!range.mEnvYMid.empty())
            InsertEnvelopePoint(envelope, EvaluateMappingExpression(range.mEnvXMid, 0.5f, v),
                                EvaluateMappingExpression(range.mEnvYMid, 0.5f, v));
        else if (const std::size_t n = range.mEnvSteps.size();
                 n > 0 && n <= envelope.mX.size() && n <= envelope.mY.size())
        {
            for (std::size_t k = 0; k < n; ++k)
            {
                Write(kOriginComputed, envelope.mX[k], NormalisedOfItem(k, n));
                Write(kOriginComputed, envelope.mY[k], EvaluateMappingExpression(range.mEnvSteps[k], 0.0f, v));
            }
            Write(kOriginComputed, envelope.mPointCountParam, static_cast<float>(n - 1) / positions);
        }
    }
    float min = EvaluateMappingExpression(range.mMin, 0.0f, v);
    float max = EvaluateMappingExpression(range.mMax, 1.0f, v);
    if (min < max)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    else
    {
        min = std::max(min, v);
        max = std::min(max, v);
    }
    if (inIndex < ioFamily.mMinParamIds.size())
        Write(kOriginComputed, ioFamily.mMinParamIds[inIndex], min);
    if (inIndex < ioFamily.mMaxParamIds.size())
        Write(kOriginComputed, ioFamily.mMaxParamIds[inIndex], max);
    AlignMacroWithTarget(kOriginInternal, inConfig.mMacroIndex, static_cast<std::int32_t>(inIndex));
    // The macro's aligned value is what the audio thread computes from next.
    if (const std::int32_t owner = ioFamily.mOwnerParamIds[inIndex]; owner != kNone)
        mHost.RecordMirrorValue(owner, Value(owner));
}

// -- Queries ----------------------------------------------------------------------------------------

bool ParamMappingMgr::IsMacroMapped(std::int32_t inMacroIndex) const
{
    SlotMappings& tables = const_cast<SlotMappings&>(mSlots[mCurrentSlot]);
    const MappingFamily* family = tables.FindMacroFamily(inMacroIndex);
    if (family == nullptr || static_cast<std::size_t>(inMacroIndex) >= tables.mMacroParamIds.size())
        return false;
    return std::any_of(family->mStorageParamIds.begin(), family->mStorageParamIds.end(),
                       [this](std::int32_t inStorage) { return mHost.GetIntData(inStorage) != kNone; });
}

bool ParamMappingMgr::HasMacroMappedToInternalParam() const
{
    SlotMappings& tables = const_cast<SlotMappings&>(mSlots[mCurrentSlot]);
    for (std::size_t m = 0; m < MacroSteps(); ++m)
        if (const MappingFamily* family = tables.FindMacroFamily(static_cast<std::int32_t>(m)))
            for (std::int32_t storage : family->mStorageParamIds)
            {
                const std::int32_t stored = mHost.GetIntData(storage);
                if (stored < 0 && stored != kNone)
                    return true;
            }
    return false;
}

bool ParamMappingMgr::GetMappingTarget(std::int32_t inOwnerId, std::int32_t& outTargetId, std::size_t inIndex) const
{
    if (mLoadingSlot >= 3)
        return false;
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr || inIndex >= info->mNbMapping)
        return false;
    const MappingFamily* family = FamilyOf(*info);
    if (family == nullptr)
        return false;
    std::size_t seen = 0;
    for (std::size_t j = 0; j < family->mOwnerParamIds.size(); ++j)
        if (family->mOwnerParamIds[j] == inOwnerId && seen++ == inIndex)
        {
            outTargetId = ReadStorageParam(family->mStorageParamIds[j], ReadingSlot(*info));
            return outTargetId != kNone;
        }
    return false;
}

bool ParamMappingMgr::GetSingleMappingTarget(std::int32_t inOwnerId, std::int32_t& outTargetId) const
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr || info->mNbMapping > 1)
        return false;
    return GetMappingTarget(inOwnerId, outTargetId, 0);
}

bool ParamMappingMgr::GetMappingTargetByOwnerName(std::string_view inOwnerName, std::int32_t& outTargetId,
                                                  std::size_t inIndex, std::int32_t inSlot) const
{
    for (const SlotMappings& slot : mSlots)
        for (const auto& [id, info] : slot.mMappableParams)
            if (OwnerSlot(info) == inSlot && info.mName == inOwnerName)
                return GetMappingTarget(id, outTargetId, inIndex);
    return false;
}

bool ParamMappingMgr::GetOwnerTotalValueParam(std::int32_t inOwnerId, std::int32_t& outParamId) const
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    const MappingFamily* family = info != nullptr ? FamilyOf(*info) : nullptr;
    if (family == nullptr)
        return false;
    for (std::size_t j = 0; j < family->mOwnerParamIds.size(); ++j)
        if (family->mOwnerParamIds[j] == inOwnerId)
        {
            outParamId = j < family->mTotalValueParamIds.size() ? family->mTotalValueParamIds[j] : kNone;
            return outParamId != kNone;
        }
    return false;
}

std::vector<std::int32_t> ParamMappingMgr::GetOwnersOfTarget(std::int32_t inTargetId) const
{
    std::vector<std::int32_t> owners;
    const std::int32_t slot = SlotOf(inTargetId);
    if (inTargetId == kNone || slot > 2)
        return owners;
    for (const auto& [id, info] : mSlots[slot].mMappableParams)
        for (std::size_t i = 0; i < info.mNbMapping; ++i)
        {
            std::int32_t target = kNone;
            if (GetMappingTarget(id, target, i) && target == inTargetId)
                owners.push_back(id);
        }
    return owners;
}

bool ParamMappingMgr::GetMappingEntry(std::int32_t inOwnerId, std::size_t inIndex, std::int32_t& outStorageId,
                                      MappingEntry& outEntry, MappingFamily** outFamily, std::size_t* outPosition)
{
    if (mLoadingSlot >= 3)
        return false;
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr || inIndex >= info->mNbMapping)
        return false;
    // The owner's own slot holds its family. The family of the slot being
    // loaded would be a part's while a part is shown, with no entry for a
    // main-slot macro: an undo or redo of that macro's mapping would then
    // change nothing and still report it done.
    MappingFamily* family = FamilyOf(*info);
    if (family == nullptr)
        return false;
    std::size_t seen = 0;
    for (std::size_t j = 0; j < family->mOwnerParamIds.size(); ++j)
    {
        if (family->mOwnerParamIds[j] != inOwnerId || seen++ != inIndex)
            continue;
        outStorageId = family->mStorageParamIds[j];
        outEntry = MappingEntry{};
        outEntry.mOwner = inOwnerId;
        // A storage slot beyond the family's amounts has no companions: only
        // its owner is known. A companion list shorter than the storage (the
        // knobs of a part take the main slot's) gives none at its end.
        if (j < family->mAmountParamIds.size())
        {
            auto at = [j](const std::vector<std::int32_t>& inList) { return j < inList.size() ? inList[j] : kNone; };
            outEntry.mBaseValueParam = at(family->mBaseValueParamIds);
            outEntry.mTotalValueParam = at(family->mTotalValueParamIds);
            outEntry.mMinParam = at(family->mMinParamIds);
            outEntry.mMaxParam = at(family->mMaxParamIds);
            outEntry.mAmountParam = family->mAmountParamIds[j];
            if (j < family->mEnvelopes.size())
                outEntry.mEnvelope = family->mEnvelopes[j];
        }
        if (outFamily != nullptr)
            *outFamily = family;
        if (outPosition != nullptr)
            *outPosition = j;
        return true;
    }
    return false;
}

bool ParamMappingMgr::FindMacroMappingsOfParam(std::int32_t inTargetId, std::vector<MappingEntry>& outEntries) const
{
    if (inTargetId == kNone)
        return true;
    for (const SlotMappings& slot : mSlots)
        for (const auto& [name, family] : slot.mFamilies)
            for (std::size_t j = 0; j < family.mMappedParamIds.size(); ++j)
            {
                if (family.mMappedParamIds[j] != inTargetId)
                    continue;
                const std::int32_t owner = family.mOwnerParamIds[j];
                if (family.mKind == 2)
                {
                    const auto it = mSlots[0].mMappableParams.find(owner);
                    if (it == mSlots[0].mMappableParams.end() ||
                        (it->second.mSlot < 0 ? slot.mSlotIndex : it->second.mSlot) != mCurrentSlot)
                        continue;
                }
                if (owner == kNone)
                    continue;
                if (outEntries.size() >= Macros::kMaxMappingEntries)
                {
                    CLog::Write("macro", kLogError, "More than ", Macros::kMaxMappingEntries, " mappings of parameter ",
                                inTargetId, ": the others are ignored");
                    return false;
                }
                MappingEntry entry;
                entry.mOwner = owner;
                auto at = [j](const std::vector<std::int32_t>& inList) {
                    return j < inList.size() ? inList[j] : kNone;
                };
                entry.mBaseValueParam = at(family.mBaseValueParamIds);
                entry.mTotalValueParam = at(family.mTotalValueParamIds);
                entry.mMinParam = at(family.mMinParamIds);
                entry.mMaxParam = at(family.mMaxParamIds);
                entry.mAmountParam = at(family.mAmountParamIds);
                if (j < family.mEnvelopes.size())
                    entry.mEnvelope = family.mEnvelopes[j];
                outEntries.push_back(std::move(entry));
            }
    return true;
}

std::size_t ParamMappingMgr::CountMappingsOf(std::int32_t inTargetId) const
{
    std::size_t count = 0;
    for (const SlotMappings& slot : mSlots)
        for (const auto& [name, family] : slot.mFamilies)
            for (std::size_t j = 0; j < family.mMappedParamIds.size(); ++j)
                if (family.mMappedParamIds[j] == inTargetId && family.mOwnerParamIds[j] != kNone)
                    ++count;
    return count;
}

bool ParamMappingMgr::GetMacroIndexOfParam(std::int32_t inParamId, std::int32_t& outMacroNumber) const
{
    // Single-slot owners may be mapped in a circle: each id is visited once.
    std::set<std::int32_t> visited;
    std::int32_t id = inParamId;
    while (id != kNone && visited.insert(id).second)
    {
        const std::int32_t slot = SlotOf(id);
        if (slot > 2)
            return false;
        const auto& macros = mSlots[slot].mMacroParamIds;
        if (const auto it = std::find(macros.begin(), macros.end(), id); it != macros.end())
        {
            outMacroNumber = static_cast<std::int32_t>(it - macros.begin()) + 1;
            return true;
        }
        std::int32_t next = kNone;
        if (!GetSingleMappingTarget(id, next))
            return false;
        id = next;
    }
    return false;
}

bool ParamMappingMgr::IsMappedParamStepped(std::int32_t inOwnerId) const
{
    std::int32_t target = kNone;
    return FindMappable(inOwnerId) != nullptr && GetMappingTarget(inOwnerId, target, 0) && IsMacro(target);
}

bool ParamMappingMgr::IsMappedParamEnabled(std::int32_t inOwnerId) const
{
    if (FindMappable(inOwnerId) == nullptr)
        return false;
    std::int32_t target = kNone;
    if (!GetMappingTarget(inOwnerId, target, 0))
        return mCurrentSlot == 0;
    const ParamDescriptor* descriptor = Descriptor(target);
    return descriptor == nullptr || (descriptor->mMappingFlags & kMappable) == 0;
}

bool ParamMappingMgr::IsParamMacroMapped(std::int32_t inParamId) const
{
    return inParamId != kNone && CountMappingsOf(inParamId) > 0;
}

std::int32_t ParamMappingMgr::GetEditedMacroIndex() const
{
    const auto edited = mHost.FindReservedParam("Macro Edited");
    if (!edited)
        return 0;
    return ItemOfNormalised(static_cast<std::int32_t>(MacroSteps()), Value(*edited));
}

void ParamMappingMgr::SelectEditedMacro(std::int32_t inIndex)
{
    const auto edited = mHost.FindReservedParam("Macro Edited");
    if (!edited)
        return;
    const std::size_t n = MacroSteps();
    mHost.SetFloatValue(kOriginUser, *edited, NormalisedOfItem(inIndex, n));
}

std::string ParamMappingMgr::ParamValueText(std::int32_t inId) const
{
    const std::string bytes = mHost.GetDataBytes(inId);
    if (!bytes.empty())
        return bytes.substr(0, bytes.find('\0'));
    const ParamDescriptor* descriptor = Descriptor(inId);
    const float value = Value(inId);
    if (descriptor != nullptr)
    {
        const auto& items = descriptor->GetItemList().mNames;
        if (!items.empty())
            return items[StepIndex(inId)];
    }
    return FormatDefaultNumber(static_cast<double>(value));
}

std::size_t ParamMappingMgr::StepIndex(std::int32_t inId) const
{
    const ParamDescriptor* descriptor = Descriptor(inId);
    const std::size_t count = descriptor != nullptr ? descriptor->GetItemList().mNames.size() : 0;
    return ItemOfNormalised(count, Value(inId));
}

void ParamMappingMgr::GetParamDisplayNameParts(std::int32_t inParamId, std::string& outName, std::string& ioPrefix,
                                               int inDepth) const
{
    outName.clear();
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    if (descriptor == nullptr)
        return;
    // A parameter without a display name goes by its name: an empty one
    // would leave its mapping row and selector entry blank, a mapping the
    // user cannot tell from a free slot.
    outName = descriptor->mDisplayName.empty() ? descriptor->mName : descriptor->mDisplayName;
    const std::int32_t slot = SlotOf(inParamId);
    const std::uint32_t instrument = slot >= 0 && slot < 3 ? mHost.GetSlotInstrumentId(slot) : 0;
    if (instrument < 105 && instrument < mInstrumentMappingInfos.size())
    {
        // The instrument's own names: another parameter's value names this
        // one (an oscillator's chosen wave), or a name that holds while a
        // switch stands at a given step.
        const InstrumentMappingInfo& info = mInstrumentMappingInfos[instrument];
        // A pair that names this parameter decides: the display list holds
        // only for parameters that no pair names.
        bool named = false;
        for (const auto& [name, displayParam] : info.mNames)
        {
            const auto found = FindParamByName(slot, name);
            if (!found || *found != inParamId)
                continue;
            named = true;
            if (const auto display = FindParamByName(slot, displayParam))
            {
                outName = ParamValueText(*display);
                return;
            }
        }
        static const std::vector<ParamDisplayName> kNoEntries;
        for (const ParamDisplayName& entry : named ? kNoEntries : info.mDisplay)
        {
            if (entry.mParam != descriptor->mName)
                continue;
            if (!entry.mCondParam.empty())
            {
                const auto condition = FindParamByName(slot, entry.mCondParam);
                if (!condition || static_cast<std::int32_t>(StepIndex(*condition)) != entry.mCondDiscreteValue)
                    continue;
            }
            outName = entry.mDisplayName;
            return;
        }
    }
    const MappableParamInfo* mappable = FindMappable(inParamId);
    if (mappable == nullptr)
        return;
    if (mappable->mNbMapping <= 1)
    {
        // A knob reads as what it drives; a free knob has no name. Knobs
        // that drive each other in a ring would name one another without
        // end and overflow the stack: past eight the chain has no name.
        std::int32_t target = kNone;
        if (!GetSingleMappingTarget(inParamId, target) || target == kNone || inDepth > 8)
        {
            outName.clear();
            return;
        }
        const std::int32_t targetSlot = SlotOf(target);
        if (mappable->mConfig != nullptr && targetSlot >= 0 && targetSlot < 3)
            ioPrefix += mappable->mConfig->mSlotPrefixes[static_cast<std::size_t>(targetSlot)];
        GetParamDisplayNameParts(target, outName, ioPrefix, inDepth + 1);
        return;
    }
    const SlotMappings& tables = mSlots[std::clamp(mLoadingSlot, 0, 2)];
    const auto found = std::find(tables.mMacroParamIds.begin(), tables.mMacroParamIds.end(), inParamId);
    const auto position = static_cast<std::size_t>(found - tables.mMacroParamIds.begin());
    if (found != tables.mMacroParamIds.end() && position < tables.mMacroNames.size() &&
        !tables.mMacroNames[position].empty())
        outName = tables.mMacroNames[position];
}

std::string ParamMappingMgr::GetMappedParamDisplayName(std::int32_t inParamId, bool inWithPrefix) const
{
    if (inParamId == kNone)
        return {};
    std::string name;
    std::string prefix;
    GetParamDisplayNameParts(inParamId, name, prefix, 0);
    if (!inWithPrefix || name.empty())
        return name;
    return prefix + name;
}

// -- Edits --------------------------------------------------------------------------------------------

void ParamMappingMgr::AssignParamToMacro(std::int32_t inTargetId)
{
    if (inTargetId == kNone || mCurrentSlot >= 3)
        return;
    Batch batch(*this);
    MappingFamily* found = mSlots[mCurrentSlot].FindMacroFamily(GetEditedMacroIndex());
    if (found == nullptr)
        return;
    const MappingFamily family = *found;
    if (mCurrentSlot != 0 && SlotOf(inTargetId) == 0)
    {
        CLog::Write("macro", kLogWarning, "Cannot assign main parameter on a macro of a part.");
        return;
    }
    // Compared as whole ids: a part's storage counts within the part
    // (StorageSlotOf), so a target the edited part's macro already drives is
    // found here too and only selected. Moving it to the end of the run would
    // reset that mapping's amount, range and curve (the user's settings lost)
    // and leave a hole each time, so that repeated clicks use up the free
    // slots until further assignments are silently refused.
    for (std::int32_t storage : family.mStorageParamIds)
        if (ReadStorageParam(storage, family.mConfigSlot) == inTargetId)
        {
            SetCurrentMapAssignTarget(inTargetId);
            UpdateMacroViews();
            return;
        }
    // The free slot is the first of the trailing empty ones: holes are never filled.
    std::size_t free = family.mStorageParamIds.size();
    while (free > 0 && mHost.GetIntData(family.mStorageParamIds[free - 1]) == kNone)
        --free;
    if (free == family.mStorageParamIds.size())
        return;
    if (CountMappingsOf(inTargetId) >= Macros::kMaxMappingEntries)
    {
        CLog::Write("macro", kLogError, "Parameter ", inTargetId, " already has ", Macros::kMaxMappingEntries,
                    " mappings: not assigned");
        return;
    }
    mAssignTargetParamId = family.mOwnerParamIds.empty() ? kNone : family.mOwnerParamIds[0];
    SetMapping(mAssignTargetParamId, inTargetId, static_cast<std::int32_t>(free));
    SetCurrentMapAssignTarget(inTargetId);
    if (mMacroPanel != nullptr)
    {
        // The assignment is done: the panel leaves the assign mode.
        mMacroPanel->QuitAssignMode();
        mMacroPanel->RefreshPanel();
    }
    if (MappingFamily* current = mSlots[mCurrentSlot].FindMacroFamily(GetEditedMacroIndex()))
        current->mMappedParamIds[free] = ReadStorageParam(current->mStorageParamIds[free], current->mConfigSlot);
}

bool ParamMappingMgr::SetMapping(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex)
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr)
        return false;
    const bool macro = info->mNbMapping > 1;
    if (inIndex == -1)
    {
        if (macro)
            return false;
        inIndex = 0;
    }
    if (inIndex < 0 || static_cast<std::uint64_t>(inIndex) >= info->mNbMapping)
        return false;
    Batch batch(*this);
    std::int32_t storage = kNone;
    MappingEntry entry;
    MappingFamily* family = nullptr;
    std::size_t position = 0;
    if (!GetMappingEntry(inOwnerId, static_cast<std::size_t>(inIndex), storage, entry, &family, &position) ||
        family == nullptr)
        return false;
    const std::int32_t writingSlot = ReadingSlot(*info);
    const std::int32_t previous = ReadStorageParam(storage, writingSlot);
    if (inTargetId != kNone && inTargetId != previous && CountMappingsOf(inTargetId) >= Macros::kMaxMappingEntries)
    {
        CLog::Write("macro", kLogError, "Parameter ", inTargetId, " already has ", Macros::kMaxMappingEntries,
                    " mappings: not mapped");
        return false;
    }
    mUserChangedMacros = true;
    if (UndoSystem* undo = mHost.GetUndoSystem(); undo != nullptr && !undo->IsReplaying() && inTargetId != previous)
    {
        const std::string before = GetMappedParamDisplayName(previous, true);
        const std::string after = GetMappedParamDisplayName(inTargetId, true);
        const std::string change = before.empty()  ? after + " added"
                                   : after.empty() ? before + " removed"
                                                   : before + kUndoArrow + after;
        // The wording the product asked for, as the toast and the history
        // show it: "Owner: Target added", "Owner: Target removed" or
        // "Owner: Before → After".
        const std::string name = OwnerDisplayName(inOwnerId) + ": " + change;
        undo->AddLambdaChange(
            [this, inOwnerId, inTargetId, inIndex] {
                SetMapping(inOwnerId, inTargetId, inIndex);
                UpdateAssignTarget(inOwnerId);
                return true;
            },
            [this, inOwnerId, previous, inIndex] {
                SetMapping(inOwnerId, previous, inIndex);
                UpdateAssignTarget(inOwnerId);
                return true;
            },
            name);
    }
    WriteStorageParam(storage, writingSlot, inTargetId, family, position);
    if (previous != kNone)
    {
        const float v = Value(previous);
        if (!macro)
            ApplyOwnerEdit(kOriginInternal, previous, GetOrAddBaseValue(previous, v));
        else
        {
            ResetMappingEntry(entry);
            OnMappableParamChanged(kOriginInternal, previous, v);
        }
    }
    if (inTargetId != kNone)
    {
        ListenToMappedParam(inTargetId);
        if (!macro)
            ApplyOwnerEdit(kOriginInternal, inTargetId, GetOrAddBaseValue(inTargetId, Value(inTargetId)));
        else
        {
            // A parameter sits in one macro storage slot at a time.
            for (SlotMappings& slot : mSlots)
                for (std::size_t m = 0; m < std::max<std::size_t>(MacroSteps(), slot.mMacroParamIds.size()); ++m)
                {
                    MappingFamily* other = slot.FindMacroFamily(static_cast<std::int32_t>(m));
                    if (other == nullptr)
                        continue;
                    for (std::size_t i = 0; i < other->mStorageParamIds.size(); ++i)
                        if (!(other == family && i == position) &&
                            ReadStorageParam(other->mStorageParamIds[i], other->mConfigSlot) == inTargetId)
                            SetMapping(other->mOwnerParamIds[i], kNone, static_cast<std::int32_t>(i));
                }
            const float v = Value(inTargetId);
            ResetMappingEntry(entry);
            Write(kOriginComputed, entry.mTotalValueParam, v);
            Write(kOriginComputed, entry.mAmountParam, 1.0f);
            Write(kOriginComputed, entry.mBaseValueParam, 0.0f);
            Write(kOriginComputed, entry.mMinParam, 0.0f);
            Write(kOriginComputed, entry.mMaxParam, 1.0f);
            SetBaseValue(inTargetId, 0.0f);
            // The owner's own macro, not the one being edited: an undo or redo
            // of another macro's mapping would otherwise move the edited
            // macro's value (and every target it drives) behind the user's back.
            const auto& macros = mSlots[OwnerSlot(*info)].mMacroParamIds;
            const auto it = std::find(macros.begin(), macros.end(), inOwnerId);
            AlignMacroWithTarget(kOriginInternal,
                                 it != macros.end() ? static_cast<std::int32_t>(it - macros.begin()) : -1, inIndex);
        }
    }
    UpdateMappedLabels(inOwnerId, inTargetId, inIndex, macro);
    NotifyMappingChain(inOwnerId);
    if (inIndex != -1)
    {
        // A knob driving this owner shows what the owner now drives.
        const std::vector<MappedParamRecord> records = CollectMappedParams();
        const auto driver = std::find_if(records.begin(), records.end(),
                                         [&](const MappedParamRecord& inR) { return inR.mMapped == inOwnerId; });
        if (driver != records.end())
            UpdateMappedLabels(driver->mOwner, inOwnerId, inIndex);
    }
    UpdateMacroViews();
    MarkChanged();
    return true;
}

std::vector<MappedParamRecord> ParamMappingMgr::CollectMappedParams() const
{
    std::vector<MappedParamRecord> records;
    if (mLoadingSlot < 0 || mLoadingSlot > 2)
        return records;
    for (const auto& [name, family] : mSlots[mLoadingSlot].mFamilies)
    {
        if (name == "__Mapped__")
            continue;
        const bool knobs = name == "__HW_Mapped__";
        std::int32_t previousOwner = kNone;
        std::int32_t position = 0;
        for (std::size_t i = 0; i < family.mStorageParamIds.size(); ++i)
        {
            const std::int32_t owner = i < family.mOwnerParamIds.size() ? family.mOwnerParamIds[i] : kNone;
            position = owner == kNone || owner != previousOwner ? 0 : position + 1;
            previousOwner = owner;
            MappedParamRecord record{owner, kNone, kNone, knobs ? position : static_cast<std::int32_t>(i)};
            // The value as stored: a part's storage holds its target without
            // the part's slot offset.
            if (!knobs)
                record.mMapped = ReadStorageParam(family.mStorageParamIds[i], kAnySlot);
            else if (std::int32_t target = kNone; owner != kNone && GetSingleMappingTarget(owner, target))
            {
                record.mMapped = target;
                if (std::int32_t next = kNone; GetSingleMappingTarget(target, next))
                    record.mMappedOfMapped = next;
            }
            records.push_back(record);
        }
    }
    return records;
}

void ParamMappingMgr::NotifyMappingChain(std::int32_t inParamId)
{
    // Knobs may be mapped onto each other in a ring: each parameter is told once.
    std::set<std::int32_t> told;
    std::vector<std::int32_t> pending{inParamId};
    while (!pending.empty())
    {
        const std::int32_t id = pending.back();
        pending.pop_back();
        if (id == kNone || !told.insert(id).second)
            continue;
        mHost.UpdateParamDisplayText(id, GetMappedParamDisplayName(id, true));
        std::vector<MappingEntry> entries;
        FindMacroMappingsOfParam(id, entries);
        // Pushed in reverse so that the owners are told in the order of their entries.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->mAmountParam == kNone && it->mOwner != kNone)
                pending.push_back(it->mOwner);
    }
}

void ParamMappingMgr::ClearMappingTexts(std::int32_t inOwnerId)
{
    const auto it = mParamControls.find(inOwnerId);
    if (it == mParamControls.end())
        return;
    for (JuceVorlakeLib::ParamSelector* selector : std::vector<JuceVorlakeLib::ParamSelector*>(it->second))
    {
        selector->SetText({});
        selector->repaint();
    }
}

void ParamMappingMgr::ClearMappingTexts(const SlotMappings& inTables)
{
    for (const auto& [id, info] : inTables.mMappableParams)
        ClearMappingTexts(id);
}

void ParamMappingMgr::RefreshMappedControls()
{
    const std::uint32_t instrument =
        mLoadingSlot >= 0 && mLoadingSlot < 3 ? mHost.GetSlotInstrumentId(mLoadingSlot) : 0;
    const std::vector<std::string>* bipolar =
        instrument < mInstrumentMappingInfos.size() ? &mInstrumentMappingInfos[instrument].mBipolar : nullptr;
    for (const MappedParamRecord& record : CollectMappedParams())
    {
        const auto it = mParamControls.find(record.mOwner);
        if (it == mParamControls.end())
            continue;
        const std::vector<JuceVorlakeLib::ParamSelector*> selectors = it->second;
        for (JuceVorlakeLib::ParamSelector* selector : selectors)
        {
            selector->ShowBipolar(false);
            selector->ShowSteps(0);
        }
        const std::int32_t target = record.mMappedOfMapped;
        if (target == kNone || !mHost.HasMidiAssignment(record.mOwner))
            continue;
        const std::string name = ParamName(target);
        const bool centred = bipolar != nullptr && std::find(bipolar->begin(), bipolar->end(), name) != bipolar->end();
        const ParamDescriptor* descriptor = Descriptor(target);
        const bool twoSteps = descriptor != nullptr && descriptor->GetItemList().mNames.size() == 2;
        for (JuceVorlakeLib::ParamSelector* selector : selectors)
        {
            if (centred)
                selector->ShowBipolar(true);
            if (twoSteps)
                selector->ShowSteps(2);
        }
    }
}

void ParamMappingMgr::RefreshMappedLabels()
{
    for (const MappedParamRecord& record : CollectMappedParams())
        UpdateMappedLabels(record.mOwner, record.mMapped, record.mPosition);
}

void ParamMappingMgr::UpdateMappedLabels(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex)
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    UpdateMappedLabels(inOwnerId, inTargetId, inIndex, info != nullptr && info->mNbMapping > 1);
}

void ParamMappingMgr::UpdateMappedLabels(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex,
                                         bool inMacroOwner)
{
    const auto it = mParamControls.find(inOwnerId);
    if (it == mParamControls.end())
        return;
    const std::vector<JuceVorlakeLib::ParamSelector*> selectors = it->second;
    // Whether the macro in question (the target, or the owner when the slot was
    // emptied) still drives anything: any of its storage slots holds an id.
    const std::int32_t macro = inTargetId != kNone ? inTargetId : inOwnerId;
    std::optional<int> macroDefined;
    if (IsMacro(macro))
    {
        macroDefined = 0;
        for (SlotMappings& tables : mSlots)
        {
            const auto found = std::find(tables.mMacroParamIds.begin(), tables.mMacroParamIds.end(), macro);
            if (found == tables.mMacroParamIds.end())
                continue;
            if (const MappingFamily* family =
                    tables.FindMacroFamily(static_cast<std::int32_t>(found - tables.mMacroParamIds.begin())))
                for (const std::int32_t storage : family->mStorageParamIds)
                    if (mHost.GetIntData(storage) != kNone)
                        macroDefined = 1;
            break;
        }
    }
    // The macro's own name (its name parameter), else its descriptor's.
    auto macroName = [&]() -> std::string {
        const SlotMappings& tables = mSlots[std::clamp(mLoadingSlot, 0, 2)];
        const auto found = std::find(tables.mMacroParamIds.begin(), tables.mMacroParamIds.end(), inOwnerId);
        const auto position = static_cast<std::size_t>(found - tables.mMacroParamIds.begin());
        if (found != tables.mMacroParamIds.end() && position < tables.mMacroNames.size() &&
            !tables.mMacroNames[position].empty())
            return tables.mMacroNames[position];
        return DisplayNameOf(inOwnerId);
    };
    // The target's name after the owner's prefix for the target's slot.
    std::string targetName;
    std::string targetPrefix;
    if (inTargetId != kNone)
    {
        const MappableParamInfo* owner = FindMappable(inOwnerId);
        const std::int32_t targetSlot = SlotOf(inTargetId);
        if (owner != nullptr && owner->mConfig != nullptr && targetSlot >= 0 && targetSlot < 3)
            targetPrefix = owner->mConfig->mSlotPrefixes[static_cast<std::size_t>(targetSlot)];
        GetParamDisplayNameParts(inTargetId, targetName, targetPrefix, 0);
    }
    auto labelOf = [&](bool inShowPrefix) {
        return inShowPrefix && !targetName.empty() ? targetPrefix + targetName : targetName;
    };
    for (JuceVorlakeLib::ParamSelector* selector : selectors)
    {
        const std::int32_t index = selector->GetConfig().mMappingIndex;
        if (index == inIndex || (index == -1 && !inMacroOwner))
        {
            const std::string name = labelOf(selector->GetConfig().mShowPrefix);
            // An emptied slot has no name: its box is blank.
            selector->SetText(name);
            selector->repaint();
            selector->GetParamDefinedSignal()(name.empty() ? 0 : 1);
        }
        else if (index == -1)
        {
            // A selector standing for the macro itself shows the macro's name.
            selector->SetText(macroName());
            selector->repaint();
        }
        // Every selector of the owner learns whether the macro still drives
        // anything, also those of its other storage slots: their text stays.
        if (macroDefined)
            selector->GetAssociatedMacroDefinedSignal()(*macroDefined);
    }
}

void ParamMappingMgr::ResetMappingEntry(const MappingEntry& inEntry)
{
    if (inEntry.mAmountParam == kNone)
        return;
    Write(kOriginComputed, inEntry.mAmountParam, 1.0f);
    Write(kOriginComputed, inEntry.mBaseValueParam, 0.0f);
    Write(kOriginComputed, inEntry.mTotalValueParam, 0.0f);
    Write(kOriginComputed, inEntry.mMinParam, 0.0f);
    Write(kOriginComputed, inEntry.mMaxParam, 1.0f);
    const MappingEnvelope& envelope = inEntry.mEnvelope;
    const auto point = [](const std::vector<std::int32_t>& inIds, std::size_t inIndex) {
        return inIndex < inIds.size() ? inIds[inIndex] : kNone;
    };
    Write(kOriginComputed, point(envelope.mX, 0), 0.0f);
    Write(kOriginComputed, point(envelope.mY, 0), 0.0f);
    Write(kOriginComputed, point(envelope.mX, 1), 1.0f);
    Write(kOriginComputed, point(envelope.mY, 1), 1.0f);
    // An envelope without positions has no point count to give: 1 / 0 would
    // write an infinite value into the parameter.
    if (!envelope.mX.empty())
        Write(kOriginComputed, envelope.mPointCountParam, 1.0f / static_cast<float>(envelope.mX.size()));
}

std::int32_t ParamMappingMgr::UpdateAssignTarget(std::int32_t inParamId)
{
    Batch batch(*this);
    const MappableParamInfo* info = inParamId == kNone ? nullptr : FindMappable(inParamId);
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    auto has = [](const ParamDescriptor* inDescriptor, std::uint32_t inFlags) {
        return inDescriptor != nullptr && (inDescriptor->mMappingFlags & inFlags) == inFlags;
    };
    if (info != nullptr && info->mNbMapping == 1 && has(descriptor, kMappable))
    {
        std::int32_t target = kNone;
        if (has(descriptor, kMapAssignable))
            mAssignTargetParamId = inParamId;
        else if (GetMappingTarget(inParamId, target, 0))
            mAssignTargetParamId = target;
        else if (const std::int32_t slot = SlotOf(inParamId); slot <= 2)
        {
            // The first free assignable owner of the edited slot, in the
            // order of the slot's table, takes the click.
            std::int32_t first = kNone;
            for (const auto& [id, candidate] : mSlots[slot].mMappableParams)
            {
                const ParamDescriptor* d = Descriptor(id);
                std::int32_t driven = kNone;
                if (id == inParamId || !has(d, kMappable | kMapAssignable) || d->mMappedSlot != mCurrentSlot ||
                    GetMappingTarget(id, driven, 0))
                    continue;
                first = id;
                break;
            }
            if (first != kNone)
            {
                mAssignTargetParamId = first;
                SetMapping(inParamId, first, 0);
            }
        }
    }
    else
        mAssignTargetParamId = kNone;
    if (const auto published = mHost.FindReservedParam("CurrentMapAssignTargetParamId"))
    {
        std::int32_t target = kNone;
        if ((info == nullptr || info->mNbMapping <= 1) && mAssignTargetParamId != kNone)
            GetMappingTarget(mAssignTargetParamId, target, 0);
        mHost.SetFloatValue(kOriginInternal, *published, target == kNone ? -1.0f : static_cast<float>(target));
    }
    return mAssignTargetParamId;
}

// -- The parameter selector ---------------------------------------------------------------------

std::int32_t ParamMappingMgr::BeginParamAssignment(std::string_view inParamName)
{
    const auto id = FindParamByName(0, inParamName);
    if (!id)
        return kNone;
    Batch batch(*this);
    SetMappingModeParam(true);
    std::int32_t assigned = UpdateAssignTarget(*id);
    std::int32_t target = kNone;
    if (IsMappedParamStepped(*id))
    {
        mAssignTargetParamId = kNone;
        assigned = kNone;
    }
    else if (IsMappedParamEnabled(*id) && GetMappingTarget(*id, target, 0))
    {
        mAssignTargetParamId = *id;
        assigned = target;
        SetCurrentMapAssignTarget(target);
    }
    // MIDI learn follows the same parameter.
    if (const auto learn = mHost.FindReservedParam("CurrentParamIdSelectedForMidiCCAssignment");
        learn && assigned != kNone)
        mHost.SetFloatValue(kOriginInternal, *learn, static_cast<float>(assigned));
    return kNone;
}

bool ParamMappingMgr::SetSelectorDestination(std::string_view inOwnerName, std::string_view inDestinationName,
                                             std::int32_t inIndex, std::int32_t inIndirection)
{
    SetMappingModeParam(false);
    const auto owner = FindParamByName(0, inOwnerName);
    const MappableParamInfo* info = owner ? FindMappable(*owner) : nullptr;
    if (info == nullptr)
        return false;
    Batch batch(*this);
    const std::int32_t destSlot = info->mConfig != nullptr ? info->mConfig->mDestSlot : -1;
    const std::int32_t slot = destSlot < 0 ? OwnerSlot(*info) : destSlot;
    std::int32_t id = kNone;
    const auto found = FindParamByName(slot, inDestinationName);
    if (found)
    {
        id = *found;
        for (; inIndirection > 0 && id != kNone; --inIndirection)
        {
            const ParamDescriptor* descriptor = Descriptor(id);
            if (descriptor == nullptr || (descriptor->mMappingFlags & kMappable) == 0)
                break;
            std::int32_t next = kNone;
            id = GetSingleMappingTarget(id, next) ? next : kNone;
        }
    }
    if (const auto changed = mHost.FindReservedParam("HardwareMappingChanged"))
        if (const std::int32_t perSlot = Qualify(mCurrentSlot, FlaggedIndexOf(*changed)); mHost.HasParam(perSlot))
            mHost.SetFloatValue(kOriginUser, perSlot, 1.0f);
    SetMapping(*owner, id, inIndex);
    return found.has_value();
}

bool ParamMappingMgr::IsMappableOwner(std::string_view inOwnerName) const
{
    const auto owner = FindParamByName(0, inOwnerName);
    return owner && FindMappable(*owner) != nullptr;
}

std::vector<ParamSelectorEntry> ParamMappingMgr::GetSelectorEntries(std::string_view inOwnerName, bool inWithPrefix)
{
    std::vector<ParamSelectorEntry> entries;
    const auto owner = mLoadingSlot < 3 ? FindParamByName(0, inOwnerName) : std::nullopt;
    const MappableParamInfo* info = owner ? FindMappable(*owner) : nullptr;
    if (info == nullptr || info->mConfig == nullptr)
        return entries;
    const MappingConfig& config = *info->mConfig;
    const std::uint32_t page = GetCurrentMappingPage(config.mType);
    if (page >= config.mPages.size())
        return entries;
    // The page's destinations and the targets the preset brought that it does not list.
    MappingPage destinations = config.mPages[page];
    for (const std::string& name : mSlots[mLoadingSlot].mFamilies[config.mName].mTargetNames)
        destinations.push_back(MappingDestination{name, {}, {}, true, {}, {}, {}});
    const std::int32_t slot = config.mDestSlot < 0 ? OwnerSlot(*info) : config.mDestSlot;
    for (const MappingDestination& destination : destinations)
    {
        if (!destination.mSelectable || destination.mName == "-")
            continue;
        const auto id = FindParamByName(slot, destination.mName);
        if (!id)
            continue;
        std::string text = inWithPrefix && slot >= 0 && slot < 3 ? config.mSlotPrefixes[static_cast<std::size_t>(slot)]
                                                                 : std::string();
        text += GetMappedParamDisplayName(*id, inWithPrefix);
        if (text.empty())
            continue;
        const ParamDescriptor* descriptor = Descriptor(*id);
        std::int32_t entrySlot = 0;
        if (descriptor != nullptr && (descriptor->mMappingFlags & kMappable) != 0)
        {
            // Macros, and owners that drive a macro, are not destinations.
            const auto& macros = mSlots[SlotOf(*id)].mMacroParamIds;
            std::int32_t target = kNone;
            std::int32_t number = 0;
            if (std::find(macros.begin(), macros.end(), *id) != macros.end() ||
                (GetSingleMappingTarget(*id, target) && GetMacroIndexOfParam(target, number)))
                continue;
            entrySlot = descriptor->mMappedSlot;
        }
        entries.push_back({entrySlot, destination.mName, text});
    }
    return entries;
}

void ParamMappingMgr::RecordParamSelector(std::string_view inParamName, JuceVorlakeLib::ParamSelector& ioSelector)
{
    const auto id = FindParamByName(0, inParamName);
    if (!id)
    {
        CLog::Write("parameters", kLogError,
                    "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ", inParamName);
        return;
    }
    // The selector's list is made here and kept over re-initialisations of the
    // slot's tables rather than made empty with them: emptied lists would drop
    // the selectors of an open editor at the next preset load, and their texts
    // would no longer follow the mappings. A selector of a parameter that is not
    // mappable is listed too; the refreshes only ever look up mappable owners.
    mParamControls[*id].push_back(&ioSelector);
}

void ParamMappingMgr::UnregisterParamSelector(std::string_view inParamName, JuceVorlakeLib::ParamSelector& ioSelector)
{
    const auto id = FindParamByName(0, inParamName);
    if (!id)
    {
        CLog::Write("parameters", kLogError,
                    "ParamMappingMgr::RecordParamSelector : No ParamId found for parameter: ", inParamName);
        return;
    }
    if (const auto it = mParamControls.find(*id); it != mParamControls.end())
    {
        std::erase(it->second, &ioSelector);
        if (it->second.empty())
            mParamControls.erase(it);
    }
}

const std::vector<JuceVorlakeLib::ParamSelector*>& ParamMappingMgr::GetParamSelectors(std::int32_t inParamId) const
{
    static const std::vector<JuceVorlakeLib::ParamSelector*> none;
    const auto it = mParamControls.find(inParamId);
    return it != mParamControls.end() ? it->second : none;
}

bool ParamMappingMgr::InsertEnvelopePoint(const MappingEnvelope& inEnvelope, float inX, float inY)
{
    const std::size_t steps = inEnvelope.mX.size();
    if (inEnvelope.mPointCountParam == kNone || steps == 0)
        return false;
    if (inEnvelope.mY.size() < steps)
        KYV_THROW("Envelope with fewer values than positions");
    const std::size_t n = ItemOfNormalised(steps, Value(inEnvelope.mPointCountParam));
    for (std::size_t k = 0; k < n; ++k)
    {
        const float x0 = Value(inEnvelope.mX[k]);
        const float x1 = Value(inEnvelope.mX[k + 1]);
        const float y0 = Value(inEnvelope.mY[k]);
        const float y1 = Value(inEnvelope.mY[k + 1]);
        if (inX < x0 || inX > x1)
            continue;
        if ((y0 == inY && y1 == inY) || (y1 != y0 && inX == x0 + (x1 - x0) * (inY - y0) / (y1 - y0)))
            return false;
    }
    // An envelope without a second position has nowhere to put the point, and
    // one of two positions cannot grow a segment: its end point moves instead.
    // Either way the mapping edit goes on rather than failing.
    if (steps < 2)
        return false;
    if (n == 1 && inX != Value(inEnvelope.mX[1]) && steps >= 3)
    {
        Write(kOriginComputed, inEnvelope.mPointCountParam, 2.0f / static_cast<float>(steps));
        Write(kOriginComputed, inEnvelope.mX[2], Value(inEnvelope.mX[1]));
        Write(kOriginComputed, inEnvelope.mY[2], Value(inEnvelope.mY[1]));
    }
    Write(kOriginComputed, inEnvelope.mX[1], inX);
    Write(kOriginComputed, inEnvelope.mY[1], inY);
    return true;
}

bool ParamMappingMgr::GetCompanionTarget(std::int32_t inParamId, const ParamDescriptor& inDescriptor,
                                         std::int32_t& outTarget) const
{
    // The companion's owner is the mappable parameter it names, in its own slot.
    std::int32_t ownerId = kNone;
    for (const SlotMappings& slot : mSlots)
        for (const auto& [id, info] : slot.mMappableParams)
            if (ownerId == kNone && OwnerSlot(info) == SlotOf(inParamId) && info.mName == inDescriptor.mMappableParam)
                ownerId = id;
    outTarget = kNone;
    return ownerId != kNone &&
           GetMappingTarget(ownerId, outTarget, static_cast<std::size_t>(std::max(inDescriptor.mMappingIndex, 0)));
}

void ParamMappingMgr::OnBaseValueParamEdited(std::uint32_t inOrigin, std::int32_t inParamId, float inValue)
{
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    if (descriptor == nullptr || (descriptor->mMappingFlags & kMappingBaseValueParameter) == 0 || SlotOf(inParamId) > 2)
        return;
    // The base value of a storage slot is its target's own value before the
    // macros act: the target takes it (with what the macros add).
    std::int32_t target = kNone;
    if (!GetCompanionTarget(inParamId, *descriptor, target))
        return;
    SetMappedBaseValue(inOrigin, target, inValue);
}

void ParamMappingMgr::PerformMappedEdit(std::uint32_t inOrigin, std::int32_t inParamId)
{
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    if (descriptor == nullptr || (descriptor->mMappingFlags & kMappingDrivesMappedEdit) == 0 || SlotOf(inParamId) > 2)
        return;
    Batch batch(*this);
    std::int32_t target = kNone;
    if (!GetCompanionTarget(inParamId, *descriptor, target))
        return;
    std::vector<MappingEntry> entries;
    FindMacroMappingsOfParam(target, entries);
    for (const MappingEntry& entry : entries)
    {
        if (entry.mMinParam == kNone || entry.mMaxParam == kNone)
        {
            SetMappedBaseValue(inOrigin, entry.mOwner, GetOrAddBaseValue(target, Value(target)));
            MarkChanged();
            return;
        }
        if (IsSwitch(target))
        {
            if (Value(entry.mMinParam) != 0.0f)
                Write(kOriginComputed, entry.mMinParam, 0.0f);
            if (Value(entry.mMaxParam) != 1.0f)
                Write(kOriginComputed, entry.mMaxParam, 1.0f);
        }
        const float min = Value(entry.mMinParam);
        const float max = Value(entry.mMaxParam);
        const float amount = (max - min + 1.0f) * 0.5f;
        if ((descriptor->mMappingFlags & kMappingMinValueParameter) != 0 && entry.mMinParam == inParamId)
        {
            Write(kOriginComputed, entry.mBaseValueParam, min);
            Write(kOriginComputed, entry.mAmountParam, amount);
            SetMappedBaseValue(inOrigin, target, min);
            return;
        }
        if ((descriptor->mMappingFlags & kMappingMaxValueParameter) != 0 && entry.mMaxParam == inParamId)
            Write(kOriginComputed, entry.mAmountParam, amount);
    }
    SetMappedBaseValue(inOrigin, target, GetOrAddBaseValue(target, Value(target)));
    MarkChanged();
}

std::string ParamMappingMgr::DefaultMacroName(std::size_t inMacroIndex)
{
    static const char* const kNames[] = {"Brightness", "Timbre", "Time", "Movement"};
    return inMacroIndex < std::size(kNames) ? kNames[inMacroIndex] : "Macro " + std::to_string(inMacroIndex + 1);
}

void ParamMappingMgr::AddMacroNameObserver(const void* inKey, std::function<void()> inObserver)
{
    mMacroNameObservers.emplace_back(inKey, std::move(inObserver));
}

void ParamMappingMgr::RemoveMacroNameObserver(const void* inKey)
{
    std::erase_if(mMacroNameObservers, [inKey](const auto& inEntry) { return inEntry.first == inKey; });
}

std::optional<std::size_t> ParamMappingMgr::MacroOfItem(const std::string& inItem) const
{
    static constexpr std::string_view kPrefix = "Macro ";
    if (inItem.size() <= kPrefix.size() || inItem.compare(0, kPrefix.size(), kPrefix) != 0 ||
        !std::all_of(inItem.begin() + static_cast<std::ptrdiff_t>(kPrefix.size()), inItem.end(),
                     [](char inC) { return inC >= '0' && inC <= '9'; }) ||
        inItem.size() > kPrefix.size() + 3)
        return std::nullopt;
    const auto number = static_cast<std::size_t>(std::stoi(inItem.substr(kPrefix.size())));
    if (number == 0 || number > mSlots[0].mMacroNameParamIds.size())
        return std::nullopt;
    return number - 1;
}

std::string ParamMappingMgr::MacroItemText(const std::string& inItem) const
{
    const std::optional<std::size_t> macro = MacroOfItem(inItem);
    if (!macro)
        return inItem;
    const std::int32_t nameParam = mSlots[0].mMacroNameParamIds[*macro];
    if (nameParam == kNone)
        return inItem;
    // The name is the parameter's text, up to its zero padding.
    const std::string bytes = mHost.GetDataBytes(nameParam);
    const std::string name = bytes.substr(0, bytes.find('\0'));
    return name.empty() ? inItem : name;
}

bool ParamMappingMgr::GenerateDefaultMacros(std::int32_t inPartSelector, std::optional<std::int32_t> inMacroIndex)
{
    const std::size_t count = mSlots[0].mMacroParamIds.size();
    if (inMacroIndex && (*inMacroIndex < 0 || static_cast<std::size_t>(*inMacroIndex) >= count))
    {
        CLog::Write("common", kLogError, "Trying to generate macro at ", *inMacroIndex);
        return false;
    }
    Batch batch(*this);
    const std::int32_t savedLoading = mLoadingSlot;
    const std::int32_t savedCurrent = mCurrentSlot;
    mLoadingSlot = 0;
    mCurrentSlot = 0;
    const std::size_t first = inMacroIndex ? static_cast<std::size_t>(*inMacroIndex) : 0;
    const std::size_t last = inMacroIndex ? first + 1 : count;
    for (std::size_t d = first; d < last; ++d)
    {
        const auto macro = static_cast<std::int32_t>(d);
        SelectEditedMacro(macro);
        const MappingFamily* family = mSlots[0].FindMacroFamily(macro);
        const bool mapped =
            family != nullptr &&
            std::any_of(family->mStorageParamIds.begin(), family->mStorageParamIds.end(),
                        [this](std::int32_t inStorage) { return mHost.GetIntData(inStorage) != kNone; });
        for (std::int32_t part = 1; part <= 2; ++part)
        {
            if (inPartSelector != part && mapped)
                continue;
            mLoadingSlot = part;
            const std::int32_t target = FindHardwareDefaultTarget(macro);
            mLoadingSlot = 0;
            AssignParamToMacro(target);
            if (part == 1 && d < mSlots[0].mMacroNameParamIds.size())
                WriteMacroName(kOriginInternal, mSlots[0].mMacroNameParamIds[d], DefaultMacroName(d));
        }
    }
    mLoadingSlot = savedLoading;
    mCurrentSlot = savedCurrent;
    return true;
}

std::int32_t ParamMappingMgr::FindHardwareDefaultTarget(std::int32_t inMacroIndex) const
{
    const auto& macros = mSlots[0].mMacroParamIds;
    if (inMacroIndex < 0 || static_cast<std::size_t>(inMacroIndex) >= macros.size() || mLoadingSlot < 0 ||
        mLoadingSlot > 2)
        return kNone;
    const auto knobs = mSlots[0].mFamilies.find("__HW_Mapped__");
    if (knobs == mSlots[0].mFamilies.end())
        return kNone;
    // The knob that drives the macro in the main slot...
    const auto& storage = knobs->second.mStorageParamIds;
    const auto found = std::find_if(storage.begin(), storage.end(), [&](std::int32_t inStorage) {
        return mHost.GetIntData(inStorage) == macros[static_cast<std::size_t>(inMacroIndex)];
    });
    if (found == storage.end())
        return kNone;
    const auto i = static_cast<std::size_t>(found - storage.begin());
    // ...and what the same knob drives in the part.
    const auto partKnobs = mSlots[mLoadingSlot].mFamilies.find("__HW_Mapped__");
    if (partKnobs == mSlots[mLoadingSlot].mFamilies.end() || i >= partKnobs->second.mOwnerParamIds.size())
        return kNone;
    std::int32_t target = partKnobs->second.mOwnerParamIds[i];
    for (int step = 0; step < 2 && target != kNone; ++step)
    {
        const ParamDescriptor* descriptor = Descriptor(target);
        const bool drives = descriptor != nullptr && (descriptor->mMappingFlags & kMappable) != 0;
        // What the part's knob drives directly is the target when it is a
        // plain parameter: following it once more would find no mapping of
        // its own and leave the default macro without a target.
        if (step > 0 && !drives)
            break;
        std::int32_t next = kNone;
        target = GetSingleMappingTarget(target, next) ? next : kNone;
    }
    return target;
}

void ParamMappingMgr::ShowSlot(std::int32_t inSlot)
{
    if (inSlot == mCurrentSlot)
        return;
    mCurrentSlot = inSlot;
    mLoadingSlot = inSlot;
    LoadCurrentSlot(kOriginInternal, false, false, false, 0);
}

bool ParamMappingMgr::UnmapRemapParam(std::int32_t inSlot, std::int32_t inMacroIndex)
{
    if (inSlot < 0 || inSlot > 2 || mSlots[inSlot].mInstrumentId == 0)
        return false;
    Batch batch(*this);
    ShowSlot(inSlot);
    SelectEditedMacro(inMacroIndex);
    const MappingFamily* family = mSlots[inSlot].FindMacroFamily(inMacroIndex);
    if (family == nullptr || family->mOwnerParamIds.empty())
        return false;
    const std::int32_t macro = family->mOwnerParamIds[0];
    // SetMapping may reshape the tables' caches: walk a copy of the ids.
    const std::vector<std::int32_t> storage = family->mStorageParamIds;
    const std::vector<std::int32_t> mins = family->mMinParamIds;
    const std::vector<std::int32_t> maxs = family->mMaxParamIds;
    const std::int32_t reading = family->mConfigSlot;
    bool repaired = false;
    for (std::size_t i = 0; i < storage.size(); ++i)
    {
        const std::int32_t target = ReadStorageParam(storage[i], reading);
        if (target == kNone)
            continue;
        const float before = Value(target);
        const float min = i < mins.size() ? Value(mins[i]) : 0.0f;
        const float max = i < maxs.size() ? Value(maxs[i]) : 1.0f;
        if (!IsBrokenRange(min, max))
            continue;
        CLog::Write("gui", kLogWarning, "Unmap - remap parameter at idx ", i);
        SetMapping(macro, kNone, static_cast<std::int32_t>(i));
        SetMapping(macro, target, static_cast<std::int32_t>(i));
        repaired = true;
        if (const float after = Value(target); after != before)
            CLog::Write("gui", kLogError, "Invalid fix changing value from ", before, " to ", after);
    }
    if (!repaired)
    {
        CLog::Write("gui", kLogWarning, "No changes.");
        return false;
    }
    const float value = Value(macro);
    CLog::Write("gui", kLogWarning, "Reset the macro value (to force update of slot 0 parameter) to ", value);
    OnMappableParamChanged(kOriginUser, macro, value);
    return true;
}

void ParamMappingMgr::RestoreEditedSelection(std::int32_t inSlot, std::int32_t inMacroIndex)
{
    if (!mReady || mBusy)
        return;
    Batch batch(*this);
    if (inSlot >= 0 && inSlot < 3)
        ShowSlot(inSlot);
    if (inMacroIndex >= 0 && GetEditedMacroIndex() != inMacroIndex)
        SelectEditedMacro(inMacroIndex);
}

// -- Values ---------------------------------------------------------------------------------------

float ParamMappingMgr::MappingContribution(const MappingEntry& inEntry, std::int32_t inTargetId) const
{
    if (inEntry.mOwner == kNone || inEntry.mAmountParam == kNone)
        return 0.0f;
    const float s = (Value(inEntry.mAmountParam) - 0.5f) * 2.0f;
    const float x = inEntry.mOwnerValue != -1.0f ? inEntry.mOwnerValue : Value(inEntry.mOwner);
    float f = x;
    const MappingEnvelope& envelope = inEntry.mEnvelope;
    if (const std::size_t active = ActiveSegments(envelope); active > 0)
    {
        const bool toSwitch = IsSwitch(inTargetId);
        for (std::size_t i = 0; i < active; ++i)
        {
            const float x0 = Value(envelope.mX[i]);
            const float x1 = Value(envelope.mX[i + 1]);
            const float y0 = Value(envelope.mY[i]);
            const float y1 = Value(envelope.mY[i + 1]);
            if (x0 == x1)
                continue;
            if (x0 <= x && x < x1)
                f = toSwitch ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
            // The curve holds its last point, also when it ends before 1: the
            // macro placed there by AlignMacroWithTarget must give that point,
            // or the target would jump when it is mapped.
            else if (x == x1 && (x1 == 1.0f || i + 1 == active))
                f = y1;
        }
    }
    return f * s;
}

float ParamMappingMgr::SumMappingContributions(const std::vector<MappingEntry>& inEntries,
                                               std::int32_t inTargetId) const
{
    if (inTargetId == kNone)
        return 0.0f;
    float sum = 0.0f;
    for (const MappingEntry& entry : inEntries)
        sum += MappingContribution(entry, inTargetId);
    return sum;
}

bool ParamMappingMgr::IsBaseValueTracked(std::int32_t inParamId) const
{
    return mSelecting || mSlots[std::clamp(mCurrentSlot, 0, 2)].mListenedParams.count(inParamId) > 0;
}

void ParamMappingMgr::UpdateEntryCompanions(const std::vector<MappingEntry>& inEntries, std::int32_t inTargetId,
                                            float inBase, float inTotal)
{
    for (const MappingEntry& entry : inEntries)
    {
        if (entry.mOwner == kNone || entry.mAmountParam == kNone)
            continue;
        Write(kOriginComputed, entry.mBaseValueParam, inBase);
        Write(kOriginComputed, entry.mTotalValueParam, inTotal);
        WriteTargetTotal(inTargetId, inTotal);
        Write(kOriginComputed, entry.mMinParam, inBase);
        Write(kOriginComputed, entry.mMaxParam, inBase + (Value(entry.mAmountParam) - 0.5f) * 2.0f);
    }
}

void ParamMappingMgr::PropagateToOwners(const std::vector<MappingEntry>& inEntries, std::int32_t inTargetId,
                                        float inValue, float inTotal)
{
    if (!IsBaseValueTracked(inTargetId))
        return;
    for (const MappingEntry& entry : inEntries)
    {
        if (entry.mOwner == kNone || entry.mAmountParam != kNone)
            continue;
        Write(kOriginComputed, entry.mOwner, inValue);
        for (std::int32_t owner : GetOwnersOfTarget(entry.mOwner))
        {
            Write(kOriginComputed, owner, inValue);
            std::int32_t totalParam = kNone;
            if (GetOwnerTotalValueParam(owner, totalParam))
                Write(kOriginComputed, totalParam, inTotal);
        }
        UpdateMappedLabels(entry.mOwner, inTargetId, 0);
        NotifyMappingChain(entry.mOwner);
    }
    WriteTargetTotal(inTargetId, inTotal);
}

void ParamMappingMgr::WriteTargetTotal(std::int32_t inTargetId, float inTotal)
{
    // A target that already holds its total is not written again: a forcer
    // holding it equal to another parameter answers every write with an edit
    // that comes back here, without end, until the stack overflows.
    if (Value(inTargetId) != inTotal)
        Write(kOriginComputed, inTargetId, inTotal);
}

bool ParamMappingMgr::IsPartMacro(std::int32_t inId) const
{
    // A part's id counts without its internal flag: an internal macro of a
    // part takes its targets along like a host-visible one.
    if (!IsPartParam(inId))
        return false;
    const MappableParamInfo* info = FindMappable(inId);
    return info != nullptr && info->mNbMapping > 1;
}

bool ParamMappingMgr::IsPartParam(std::int32_t inId)
{
    return inId != kNone && (static_cast<std::uint32_t>(inId) & ~kInternalParamFlag) >= kSlotStride;
}

void ParamMappingMgr::SetMappedBaseValue(std::uint32_t inOrigin, std::int32_t inTargetId, float inBase)
{
    if (inTargetId == kNone)
        return;
    Batch batch(*this);
    mUserChangedMacros = true;
    std::vector<MappingEntry> entries;
    FindMacroMappingsOfParam(inTargetId, entries);
    const float total = std::clamp(inBase + SumMappingContributions(entries, inTargetId), 0.0f, 1.0f);
    SetBaseValue(inTargetId, inBase);
    PropagateToOwners(entries, inTargetId, inBase, total);
    UpdateEntryCompanions(entries, inTargetId, inBase, total);
    // The target holds its new total also when neither the owners (not
    // tracked) nor a companion slot (knob links only) wrote it.
    Write(kOriginComputed, inTargetId, total);
    if (inOrigin == 0 || inOrigin > 10)
    {
        // A value the user set through an owner reaches the host as an edit
        // of its own, inside a gesture unless one is already open.
        const bool hostVisible =
            SlotOf(inTargetId) == 0 && (static_cast<std::uint32_t>(inTargetId) & kInternalParamFlag) == 0;
        const bool begins = hostVisible && !mHost.IsEditInProgress();
        if (begins)
            mHost.BeginEdit(inTargetId);
        if (hostVisible)
            mHost.SetPresetEdited(inTargetId);
        Write(kOriginWrittenBack, inTargetId, total);
        if (begins)
            mHost.EndEdit(inTargetId);
    }
    // A macro of a part that drives several targets takes them along.
    // A part macro stored as its own target is skipped: it would call this
    // again for itself without end, until the stack overflows.
    if (IsPartMacro(inTargetId))
        if (const MappableParamInfo* info = FindMappable(inTargetId))
            for (std::size_t i = 0; i < info->mNbMapping; ++i)
            {
                std::int32_t target = kNone;
                if (GetMappingTarget(inTargetId, target, i) && target != inTargetId)
                    SetMappedBaseValue(kOriginInternal, target, GetOrAddBaseValue(target, Value(target)));
            }
}

void ParamMappingMgr::OnMappableParamChanged(std::uint32_t inOrigin, std::int32_t inParamId, float inValue)
{
    if (inParamId == kNone)
        return;
    Batch batch(*this);
    mUserChangedMacros = true;
    std::vector<MappingEntry> entries;
    FindMacroMappingsOfParam(inParamId, entries);
    const float base = inValue - SumMappingContributions(entries, inParamId);
    const float clampedBase = std::clamp(base, 0.0f, 1.0f);
    SetBaseValue(inParamId, base);
    PropagateToOwners(entries, inParamId, clampedBase, inValue);
    UpdateEntryCompanions(entries, inParamId, base, inValue);
    if (!IsBaseValueTracked(inParamId))
        return;
    if (inOrigin == 0 || inOrigin > 10)
        for (const MappingEntry& entry : entries)
            if (entry.mOwner != kNone && entry.mAmountParam == kNone)
                Write(kOriginWrittenBack, entry.mOwner, clampedBase);
    if (inOrigin <= 10)
        return;
    // A part's discrete parameter edited by hand: the part macros that drive
    // it let go of their curve so that the new value holds.
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    const bool discrete = descriptor != nullptr && !descriptor->GetItemList().mNames.empty();
    for (const MappingEntry& entry : entries)
    {
        if (entry.mOwner == kNone || entry.mAmountParam == kNone || !IsPartParam(entry.mOwner))
            continue;
        if (discrete)
        {
            const MappingEnvelope& envelope = entry.mEnvelope;
            for (std::size_t k = 0; k < 2; ++k)
            {
                if (k < envelope.mX.size())
                    Write(kOriginComputed, envelope.mX[k], 0.0f);
                if (k < envelope.mY.size())
                    Write(kOriginComputed, envelope.mY[k], 0.0f);
            }
            if (envelope.mPointCountParam != kNone && !envelope.mX.empty())
                Write(kOriginComputed, envelope.mPointCountParam, 1.0f / static_cast<float>(envelope.mX.size()));
        }
        Write(kOriginWrittenBack, inParamId, inValue);
    }
}

void ParamMappingMgr::ApplyOwnerEdit(std::uint32_t inOrigin, std::int32_t inOwnerId, float inValue)
{
    // A knob: a single-slot owner that maps into whatever slot is current.
    const ParamDescriptor* ownerDescriptor = Descriptor(inOwnerId);
    const bool knob = ownerDescriptor != nullptr && (ownerDescriptor->mMappingFlags & kMappable) != 0 &&
                      ownerDescriptor->mMappedSlot == -1 && ownerDescriptor->mNbMapping == 1;
    const bool editInProgress = mHost.IsEditInProgress();
    std::int32_t target = kNone;
    if (!GetMappingTarget(inOwnerId, target, 0))
        return;
    Batch batch(*this);
    const bool records = inOrigin > 10 || inOrigin == kOriginHardware;
    const ParamDescriptor* descriptor = Descriptor(target);
    const bool mappable = descriptor != nullptr && (descriptor->mMappingFlags & kMappable) != 0;
    if (!mappable)
    {
        std::uint32_t origin = kOriginComputed;
        if (knob)
        {
            if (records)
                mHost.AddUndoableChange(inOrigin, target, inValue, false);
            origin = inOrigin == 0 || inOrigin == kOriginHardware ? kOriginInternal : kOriginUser;
        }
        else
            SetBaseValue(inOwnerId, inValue);
        SetMappedBaseValue(origin, target, inValue);
        ApplyParamLinks(target);
        return;
    }
    if (descriptor->mNbMapping == 1)
    {
        if (records)
            mHost.AddUndoableChange(inOrigin, target, inValue, false);
        ApplyOwnerEdit(inOrigin, target, inValue);
    }
    else
    {
        if (records)
            mHost.AddUndoableChange(inOrigin, inOwnerId, inValue, true);
        SetBaseValue(target, inValue);
        SetMappedBaseValue(kOriginComputed, target, inValue);
        ApplyOwnerValue(target, Value(target));
    }
    if (inOrigin <= 9 && inOrigin != kOriginHardware)
        return;
    // What the knob moved reaches the host: inside a gesture of its own
    // unless one is open, or quietly for a hardware controller's move.
    const bool begins = knob && !editInProgress && inOrigin != kOriginHardware;
    if (begins)
        mHost.BeginEdit(target);
    if (knob)
        mHost.SetPresetEdited(target);
    Write(inOrigin == kOriginHardware ? kOriginComputed : kOriginWrittenBack, target,
          descriptor->mNbMapping == 1 ? inValue : Value(target));
    if (begins)
        mHost.EndEdit(target);
}

void ParamMappingMgr::ApplyOwnerValue(std::int32_t inOwnerId, float inValue)
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr || info->mNbMapping == 1)
        return;
    Batch batch(*this);
    Write(kOriginComputed, inOwnerId, inValue);
    for (std::size_t i = 0; i < info->mNbMapping; ++i)
    {
        std::int32_t target = kNone;
        if (GetMappingTarget(inOwnerId, target, i))
            SetMappedBaseValue(kOriginInternal, target, GetOrAddBaseValue(target, Value(target)));
    }
}

void ParamMappingMgr::ApplyParamLinks(std::int32_t inParamId)
{
    if (mLoadingSlot < 0 || mLoadingSlot > 2)
        return;
    const std::uint32_t instrument = mSlots[mLoadingSlot].mInstrumentId;
    if (instrument > 104 || instrument >= mInstrumentMappingInfos.size())
        return;
    const auto resolve = [this](const std::string& inName) -> std::int32_t {
        if (inName.empty())
            return kNone;
        const auto id = FindParamByName(mLoadingSlot, inName);
        return id ? *id : kNone;
    };
    for (const ParamLink& link : mInstrumentMappingInfos[instrument].mLinks)
    {
        if (resolve(link.mName) != inParamId)
            continue;
        const std::int32_t linked = resolve(link.mLinkedParam);
        if (linked == kNone)
            continue;
        // A condition on the linked parameter's value: when it does not hold,
        // neither link of the entry applies.
        if (link.mLinkedIfValue != -1.0f && Value(linked) != link.mLinkedIfValue)
            continue;
        Write(kOriginInternal, linked, link.mLinkedValue);
        const std::int32_t second = resolve(link.mLinkedParam2);
        if (second == kNone)
            continue;
        if (link.mLinkedIfValue2 != -1.0f && Value(second) != link.mLinkedIfValue2)
            continue;
        Write(kOriginInternal, second, link.mLinkedValue2);
    }
}

void ParamMappingMgr::AlignMacroWithTarget(std::uint32_t /*inOrigin*/, std::int32_t inMacroIndex,
                                           std::int32_t inStorageIndex)
{
    if (inMacroIndex == -1)
        inMacroIndex = GetEditedMacroIndex();
    if (mLoadingSlot < 0 || mLoadingSlot > 2 || inStorageIndex < 0)
        return;
    MappingFamily* family = mSlots[mLoadingSlot].FindMacroFamily(inMacroIndex);
    if (family == nullptr || static_cast<std::size_t>(inStorageIndex) >= family->mStorageParamIds.size())
        return;
    const auto i = static_cast<std::size_t>(inStorageIndex);
    // The storage is read in the slot its family stores in, not the loading
    // slot: a part's family whose targets live in the main slot stores whole
    // ids, and read as indexes of the part they would name another parameter,
    // whose base value the alignment would then overwrite.
    const std::int32_t readingSlot = family->mConfigSlot;
    const std::int32_t target = ReadStorageParam(family->mStorageParamIds[i], readingSlot);
    if (target == kNone)
        return;
    Batch batch(*this);
    const std::int32_t owner = family->mOwnerParamIds[i];
    const std::int32_t minParam = i < family->mMinParamIds.size() ? family->mMinParamIds[i] : kNone;
    const std::int32_t maxParam = i < family->mMaxParamIds.size() ? family->mMaxParamIds[i] : kNone;
    const auto targetOf = [&](std::size_t inIndex) {
        return inIndex < family->mStorageParamIds.size()
                   ? ReadStorageParam(family->mStorageParamIds[inIndex], readingSlot)
                   : kNone;
    };
    bool allSwitches = true;
    for (std::size_t k = 0; k < family->mTotalValueParamIds.size() && allSwitches; ++k)
        if (const std::int32_t t = targetOf(k); t != kNone && !IsSwitch(t))
            allSwitches = false;
    if (allSwitches)
    {
        AlignMacroWithSwitches(*family, i, targetOf);
        return;
    }
    const float min = Value(minParam);
    const float max = maxParam == kNone ? 1.0f : Value(maxParam);
    const float range = max - min;
    Write(kOriginComputed, family->mAmountParamIds[i], (range + 1.0f) * 0.5f);
    const float total = Value(family->mTotalValueParamIds[i]);
    const float position = range == 0.0f ? 1.0f : (total - min) / range;
    std::size_t mapped = 0;
    for (std::size_t k = 0; k < std::min<std::size_t>(family->mStorageParamIds.size(), Macros::kMaxMappingEntries); ++k)
        if (mHost.GetIntData(family->mStorageParamIds[k]) != kNone && ++mapped > 1)
            break;
    const MappingEnvelope& envelope = family->mEnvelopes[i];
    if (mapped <= 1)
    {
        float result = -1.0f;
        const std::size_t active = ActiveSegments(envelope);
        // Without an active segment the curve is the identity (the contribution
        // is the macro's own value): its inverse is the position itself. A -1
        // written there would set the macro to 0, and the identity curve would
        // then pull the target down to its minimum: mapping a parameter would
        // change the sound. Only a curve that never reaches the position leaves
        // the macro at -1.
        if (envelope.mPointCountParam == kNone || envelope.mX.size() < 2 || active == 0)
            result = position;
        else
        {
            for (std::size_t k = 0; k < active && result == -1.0f; ++k)
            {
                const float x0 = Value(envelope.mX[k]);
                const float x1 = Value(envelope.mX[k + 1]);
                const float y0 = Value(envelope.mY[k]);
                const float y1 = Value(envelope.mY[k + 1]);
                if (y0 == position && y1 == position)
                    result = x0;
                else if (position >= std::min(y0, y1) && position <= std::max(y0, y1))
                    result = x0 + (x1 - x0) * (position - y0) / (y1 - y0);
            }
        }
        Write(kOriginComputed, owner, result);
    }
    else if (envelope.mPointCountParam != kNone && envelope.mX.size() >= 2 && envelope.mY.size() >= 2)
    {
        // The macro already stands where its other targets put it: bend this
        // target's curve through its own value at the macro's position, so
        // that mapping it moves nothing.
        const float h = Value(owner);
        if (h != 1.0f)
        {
            const bool flat = Value(envelope.mY[0]) == Value(envelope.mY[1]);
            if (InsertEnvelopePoint(envelope, h, position) && flat)
            {
                Write(kOriginComputed, envelope.mY[0], position);
                Write(kOriginComputed, envelope.mX[1], std::max(h, 0.5f));
            }
        }
        else
        {
            Write(kOriginComputed, envelope.mPointCountParam, 1.0f / static_cast<float>(envelope.mX.size()));
            Write(kOriginComputed, envelope.mY[1], position);
            Write(kOriginComputed, envelope.mX[1], 1.0f);
        }
    }
    SetMappedBaseValue(kOriginInternal, target, min);
}

std::size_t ParamMappingMgr::ActiveSegments(const MappingEnvelope& inEnvelope) const
{
    const std::size_t n = inEnvelope.mX.size();
    if (n == 0 || inEnvelope.mPointCountParam == kNone || inEnvelope.mY.size() < n)
        return 0;
    return ItemOfNormalised(n, Value(inEnvelope.mPointCountParam));
}

void ParamMappingMgr::AlignMacroWithSwitches(MappingFamily& ioFamily, std::size_t inIndex,
                                             const std::function<std::int32_t(std::size_t)>& inTargetOf)
{
    // Switches are on or off: the macro moves to a position where every
    // switch it drives keeps its state, the new one at full range.
    const auto at = [](const std::vector<std::int32_t>& inIds, std::size_t inK) {
        return inK < inIds.size() ? inIds[inK] : kNone;
    };
    Write(kOriginComputed, at(ioFamily.mMinParamIds, inIndex), 0.0f);
    Write(kOriginComputed, at(ioFamily.mMaxParamIds, inIndex), 1.0f);
    Write(kOriginComputed, at(ioFamily.mAmountParamIds, inIndex), 1.0f);
    std::vector<std::pair<float, float>> intervals{{0.0f, 1.0f}};
    for (std::size_t o = 0; o < ioFamily.mStorageParamIds.size() && o < ioFamily.mEnvelopes.size(); ++o)
    {
        const std::int32_t t = inTargetOf(o);
        if (t == kNone || !IsSwitch(t))
            continue;
        const MappingEnvelope& envelope = ioFamily.mEnvelopes[o];
        const float state = Value(t);
        std::vector<std::pair<float, float>> holding;
        for (std::size_t k = 0; k < ActiveSegments(envelope); ++k)
            if (Value(envelope.mY[k]) == state)
                holding.emplace_back(Value(envelope.mX[k]), Value(envelope.mX[k + 1]));
        std::vector<std::pair<float, float>> kept;
        for (const auto& [low, high] : intervals)
            for (const auto& [from, to] : holding)
                if (const float a = std::max(low, from), b = std::min(high, to); a < b)
                    kept.emplace_back(a, b);
        intervals = std::move(kept);
    }
    const std::int32_t macro = at(ioFamily.mOwnerParamIds, inIndex);
    if (!intervals.empty())
    {
        Write(kOriginComputed, macro, intervals.front().first);
        return;
    }
    // No position keeps them all: at the top, each curve ends on its switch's state.
    Write(kOriginComputed, macro, 1.0f);
    for (std::size_t k = 0; k <= inIndex && k < ioFamily.mEnvelopes.size(); ++k)
    {
        const std::int32_t t = inTargetOf(k);
        if (t == kNone || !IsSwitch(t))
            continue;
        const MappingEnvelope& envelope = ioFamily.mEnvelopes[k];
        Write(kOriginComputed, at(envelope.mY, ActiveSegments(envelope)), Value(t));
    }
}

float ParamMappingMgr::GetOrAddBaseValue(std::int32_t inId, float inValue)
{
    if (const auto found = FindBaseValue(inId))
        return *found;
    mBaseValues.emplace_back(inId, inValue);
    MarkChanged();
    return inValue;
}

void ParamMappingMgr::SetBaseValue(std::int32_t inId, float inValue)
{
    for (auto& [id, value] : mBaseValues)
        if (id == inId)
        {
            value = inValue;
            MarkChanged();
            return;
        }
    mBaseValues.emplace_back(inId, inValue);
    MarkChanged();
}

bool ParamMappingMgr::HoldsMappedTotal(std::int32_t inParamId, float inValue) const
{
    const std::optional<float> base = FindBaseValue(inParamId);
    if (!base)
        return false;
    std::vector<MappingEntry> entries;
    if (!FindMacroMappingsOfParam(inParamId, entries))
        return false;
    const float total = std::clamp(*base + SumMappingContributions(entries, inParamId), 0.0f, 1.0f);
    return std::abs(total - inValue) <= 1e-6f;
}

std::optional<float> ParamMappingMgr::FindBaseValue(std::int32_t inId) const
{
    for (const auto& [id, value] : mBaseValues)
        if (id == inId)
            return value;
    return std::nullopt;
}

void ParamMappingMgr::UpdateBaseValues(std::vector<Macros::BaseValue>& outValues) const
{
    // The copy comes from the published snapshot, which the message thread
    // never changes: the list cannot change size while it is copied, so the
    // size check of a copy from the live list has nothing to report.
    const Macros::MappingSnapshot* snapshot = mPublisher.Acquire(Macros::SnapshotPublisher::kReaders - 1);
    outValues.assign(snapshot->mBaseValues.begin(), snapshot->mBaseValues.end());
    mPublisher.Release(Macros::SnapshotPublisher::kReaders - 1);
}

void ParamMappingMgr::ListenToMappedParam(std::int32_t inParamId)
{
    if (inParamId == kNone || mLoadingSlot < 0 || mLoadingSlot > 2)
        return;
    if (mSlots[mLoadingSlot].mListenedParams.insert(inParamId).second)
        mHost.RegisterListener(inParamId, this);
}

// -- The controller's edit path ---------------------------------------------------------------

void ParamMappingMgr::OnOwnerEdited(std::uint32_t inOrigin, std::int32_t inOwnerId, float inValue)
{
    const MappableParamInfo* info = FindMappable(inOwnerId);
    if (info == nullptr)
        return;
    if (info->mNbMapping > 1)
        ApplyOwnerValue(inOwnerId, inValue);
    else
        ApplyOwnerEdit(inOrigin, inOwnerId, inValue);
}

namespace
{
// A macro name parameter's text, up to its zero padding.
std::string MacroNameText(const std::string& inBytes)
{
    return inBytes.substr(0, inBytes.find('\0'));
}
} // namespace

void ParamMappingMgr::RefreshMacroNames()
{
    for (SlotMappings& tables : mSlots)
        for (std::size_t i = 0; i < tables.mMacroNameParamIds.size() && i < tables.mMacroNames.size(); ++i)
            if (tables.mMacroNameParamIds[i] != kNone)
                tables.mMacroNames[i] = MacroNameText(mHost.GetDataBytes(tables.mMacroNameParamIds[i]));
}

void ParamMappingMgr::OnMacroNameParamChanged(std::int32_t inParamId)
{
    const ParamDescriptor* descriptor = Descriptor(inParamId);
    if (mGuiLoading || descriptor == nullptr || (descriptor->mMappingFlags & kMacroNameParameter) == 0)
        return;
    SlotMappings& tables = mSlots[std::min(SlotOf(inParamId), 2)];
    const auto it = std::find(tables.mMacroNameParamIds.begin(), tables.mMacroNameParamIds.end(), inParamId);
    if (it == tables.mMacroNameParamIds.end())
        return;
    mUserChangedMacros = true;
    const auto position = static_cast<std::size_t>(it - tables.mMacroNameParamIds.begin());
    if (position < tables.mMacroNames.size())
        tables.mMacroNames[position] = MacroNameText(mHost.GetDataBytes(inParamId));
    if (mMacroPanel != nullptr)
        mMacroPanel->ShowMacroNames();
    // A copy: an observer may come or go while they are told.
    for (const auto& [key, observer] : std::vector(mMacroNameObservers))
        observer();
    if (position >= tables.mMacroParamIds.size())
        return;
    const std::int32_t macro = tables.mMacroParamIds[position];
    UpdateMappedLabels(macro, kNone, -1);
    NotifyMappingChain(macro);
    std::vector<MappingEntry> drivers;
    FindMacroMappingsOfParam(macro, drivers);
    for (const MappingEntry& driver : drivers)
    {
        if (driver.mOwner == kNone)
            continue;
        UpdateMappedLabels(driver.mOwner, macro, -1);
        if (const std::vector<std::int32_t> owners = GetOwnersOfTarget(driver.mOwner); !owners.empty())
            UpdateMappedLabels(owners.front(), driver.mOwner, -1);
    }
}

void ParamMappingMgr::SelectTargetInMappingMode(std::int32_t inParamId, float inValue)
{
    if (!mMappingModeOn)
        return;
    // The control picked is the user's edit of the macro, undoable like a
    // knob's drag: also in the first seconds after opening or a load, when the
    // history otherwise takes a change outside a gesture for an echo.
    UndoSystem* undo = mHost.GetUndoSystem();
    if (undo != nullptr)
        undo->BeginParamGesture(kNone);
    struct EndGesture
    {
        UndoSystem* mUndo;
        ~EndGesture()
        {
            if (mUndo != nullptr)
                mUndo->EndParamGesture(kNone);
        }
    } endGesture{undo};
    // A pending macro takes the pick through AssignParamToMacro, whatever the
    // steps of its own parameter: a continuous macro (no steps) would
    // otherwise take the single-owner branch below, whose SetMapping writes
    // the pick into the macro's first storage slot and loses the mapping that
    // slot held. (A macro itself is never picked here: the controller offers
    // only single-slot parameters, as a macro mapped into a macro, or into
    // itself, would drive itself.)
    const std::int32_t pending = mAssignTargetParamId;
    if (pending == kNone || IsMacro(pending) || IsMappedParamStepped(pending))
    {
        AssignParamToMacro(inParamId);
        return;
    }
    Batch batch(*this);
    const std::vector<std::int32_t> owners = GetOwnersOfTarget(pending);
    SetMapping(pending, inParamId, 0);
    SetCurrentMapAssignTarget(inParamId);
    if (owners.size() == 1)
    {
        // What drives the pending owner now reads as the owner's new target.
        UpdateMappedLabels(owners.front(), pending, 0);
        OnMappableParamChanged(kOriginUser, inParamId, inValue);
    }
    SetMappingModeParam(false);
}

std::vector<std::int32_t> ParamMappingMgr::GetMacroTargets(std::int32_t inMacroIndex) const
{
    std::vector<std::int32_t> targets;
    const auto& macros = mSlots[mCurrentSlot].mMacroParamIds;
    if (inMacroIndex < 0 || static_cast<std::size_t>(inMacroIndex) >= macros.size())
        return targets;
    const std::int32_t macro = macros[static_cast<std::size_t>(inMacroIndex)];
    const MappableParamInfo* info = FindMappable(macro);
    for (std::size_t i = 0; info != nullptr && i < info->mNbMapping; ++i)
    {
        std::int32_t target = kNone;
        if (GetMappingTarget(macro, target, i))
            targets.push_back(target);
    }
    return targets;
}

// -- Snapshot ---------------------------------------------------------------------------------------

void ParamMappingMgr::PublishSnapshot()
{
    mDirty = false;
    mPublisher.Publish(BuildSnapshot());
}

std::unique_ptr<Macros::MappingSnapshot> ParamMappingMgr::BuildSnapshot() const
{
    auto snapshot = std::make_unique<Macros::MappingSnapshot>();
    std::map<std::int32_t, std::vector<std::int32_t>> dependents;
    std::set<std::int32_t> targets;
    for (const SlotMappings& slot : mSlots)
        for (const auto& [id, info] : slot.mMappableParams)
            for (std::size_t i = 0; i < info.mNbMapping; ++i)
            {
                std::int32_t target = kNone;
                if (!GetMappingTarget(id, target, i))
                    continue;
                std::vector<std::int32_t>& list = dependents[id];
                if (std::find(list.begin(), list.end(), target) != list.end())
                    continue;
                if (list.size() >= Macros::kMaxDependents)
                {
                    CLog::Write("macro", kLogError, "Parameter ", id, " drives more than ", Macros::kMaxDependents,
                                " parameters: ", target, " is left out");
                    continue;
                }
                list.push_back(target);
                targets.insert(target);
            }
    for (const auto& [id, list] : dependents)
    {
        Macros::SourceRecord& record = snapshot->mSources.emplace_back();
        record.mSourceId = id;
        record.mCount = static_cast<std::uint32_t>(list.size());
        std::copy(list.begin(), list.end(), record.mDependents.begin());
    }
    for (std::int32_t target : targets)
    {
        std::vector<MappingEntry> entries;
        FindMacroMappingsOfParam(target, entries);
        Macros::TargetRecord& record = snapshot->mTargets.emplace_back();
        record.mTargetId = target;
        const bool toSwitch = IsSwitch(target);
        for (const MappingEntry& entry : entries)
        {
            Macros::SnapshotEntry& out = record.mEntries[record.mCount++];
            out.mOwnerId = entry.mOwner;
            out.mHasAmount = entry.mAmountParam != kNone;
            out.mSignedAmount = out.mHasAmount ? (Value(entry.mAmountParam) - 0.5f) * 2.0f : 0.0f;
            out.mHasMin = entry.mMinParam != kNone;
            out.mMinValue = out.mHasMin ? Value(entry.mMinParam) : 0.0f;
            out.mSwitchTarget = toSwitch;
            const MappingEnvelope& envelope = entry.mEnvelope;
            if (const std::size_t active = ActiveSegments(envelope); active > 0)
            {
                out.mPointOffset = static_cast<std::uint16_t>(snapshot->mPoints.size());
                out.mPointCount = static_cast<std::uint8_t>(active + 1);
                for (std::size_t k = 0; k <= active; ++k)
                    snapshot->mPoints.push_back({Value(envelope.mX[k]), Value(envelope.mY[k])});
            }
        }
    }
    for (const auto& [id, value] : mBaseValues)
        snapshot->mBaseValues.push_back({id, value});
    snapshot->Finish();
    return snapshot;
}

// -- Configuration file ---------------------------------------------------------------------------

const MappingConfig* ParamMappingMgr::FindConfig(std::string_view inName) const
{
    for (const MappingConfig& config : mMappingConfigs)
        if (config.mName == inName)
            return &config;
    return nullptr;
}

std::uint32_t ParamMappingMgr::GetCurrentMappingPage(std::int32_t inType) const
{
    switch (inType)
    {
        case 0:
            return 0;
        case 1:
            return mSlots[std::clamp(mLoadingSlot, 0, 2)].mInstrumentId;
        case 2:
            return static_cast<std::uint32_t>(mLoadingSlot);
        default:
            CLog::Write("parameters", kLogError, KYV_LOG_HERE, "unknown param mapping type", inType);
            throw std::out_of_range("unknown param mapping type" + std::to_string(inType));
    }
}

bool ParamMappingMgr::LoadConfig()
{
    const std::string path = mHost.GetMappingFilePath();
    mConfigPath = path;
    mConfigFileState.clear();
    mConfigProblem.clear();
    mMappingConfigs.clear();
    mMappingConfigs.reserve(64);
    try
    {
        XmlRapidDocument document;
        std::string text;
        if (!LoadXmlDocument(path, document, text))
        {
            if (OpensButHoldsNothing(path))
                KYV_THROW("Error on opening mapping XML file : ", path);
            // An instrument without macros needs no file: only a family its
            // description names makes the absence an error, reported then.
            std::error_code error;
            mConfigFileState =
                std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found
                    ? "is missing"
                    : "cannot be read";
            CLog::Write("parameters", kLogInfo, KYV_LOG_HERE, " No param mapping file : ", path);
            return true;
        }
        const std::uint32_t instrument = mBackupSlots[0].mInstrumentId;
        const bool host = instrument == 1 || instrument == 50 || instrument == 60;
        if (host)
            LoadHostedDefaultMacros(std::filesystem::path(path).parent_path().string());
        const XmlNode* root = document.first_node("rootnode");
        if (root == nullptr)
            KYV_THROW("Error on opening mapping XML file : ", path);
        if (!LoadMappedParams(root, std::string(), 0))
            KYV_THROW("Load mapped parameter failed on file : ", path);
        // A host's macros drive its parts' instruments: no configuration of its own.
        for (std::size_t i = 0; !host && i < mBackupSlots[0].mMacroParamIds.size(); ++i)
        {
            MappingConfig config;
            config.mName = "Macro" + std::to_string(i + 1) + "_Mapped";
            config.mType = 0;
            config.mPages.resize(1);
            config.mMacroIndex = static_cast<std::int32_t>(i);
            config.mDestSlot = kAnySlot;
            mMappingConfigs.push_back(std::move(config));
        }
        std::set<std::string> layoutNames;
        auto collect = [&](const std::vector<MappingDestination>& inDestinations) {
            for (const MappingDestination& destination : inDestinations)
                for (const auto& [name, param] : destination.mLayout)
                    layoutNames.insert(name);
        };
        for (const auto& macros : mDefaultMappingMacros)
            for (const DefaultMappingMacro& macro : macros)
                collect(macro.mDestinations);
        for (const MappingConfig& config : mMappingConfigs)
            for (const MappingPage& page : config.mPages)
                collect(page);
        for (const std::string& name : layoutNames)
            if (std::find(mControllerNames.begin(), mControllerNames.end(), name) == mControllerNames.end())
                KYV_THROW("Midi Controller name ", name,
                          " used in mapping.pref.xml not existing in controllers.pref.xml");
        return true;
    }
    catch (const std::exception& e)
    {
        CLog::Write("parameters", kLogError, "[XML] Error on parse mapping file ", path, " : ", e.what());
        mConfigProblem = "the mapping file " + path + " is damaged: " + WithoutPosition(e);
    }
    catch (...)
    {
        CLog::Write("parameters", kLogError, "[XML] Error on parse mapping file ", path);
        mConfigProblem = "the mapping file " + path + " is damaged";
    }
    return false;
}

bool ParamMappingMgr::LoadMappedParams(const XmlNode* inElement, const std::string& inPrefix, std::int32_t inBlockIndex)
{
    for (const XmlNode* child = inElement->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name = GetRequiredAttribute(child, "name");
        const std::string fullName = inPrefix.empty() ? name : (name.empty() ? inPrefix : inPrefix + "_" + name);
        const std::string_view tag = XmlName(child);
        if (tag == "block")
        {
            const unsigned long count = ParseUnsignedAttribute(GetRequiredAttribute(child, "nbblock"));
            for (unsigned long m = 0; m < count; ++m)
            {
                const std::string prefix = count < 2 ? fullName : fullName + std::to_string(m + 1);
                if (!LoadMappedParams(child, prefix, static_cast<std::int32_t>(m)))
                    return false;
            }
        }
        else if (tag == "param")
        {
            const XmlNode* instrument = child->first_node("instrument");
            const XmlNode* slot = child->first_node("slot");
            const XmlNode* dest = child->first_node("dest");
            if ((instrument != nullptr) + (slot != nullptr) + (dest != nullptr) != 1)
            {
                CLog::Write("parameters", kLogError, KYV_LOG_HERE, "Mapping param ", fullName,
                            " must hold exactly one of instrument, slot and dest");
                return false;
            }
            MappingConfig config;
            config.mName = fullName;
            if (const XmlAttribute* attribute = FindXmlAttribute(child, "default_mapping"))
                config.mDefaultMapping = GetBoolAttribute(attribute, tag);
            const std::string destSlot = GetRequiredAttribute(child, "dest_slot");
            std::int32_t slotValue = -1;
            if (destSlot == "current")
                slotValue = -1;
            else if (destSlot == "any")
                slotValue = kAnySlot;
            else
                slotValue = ParseIntLikeStoi(destSlot);
            for (int k = 0; k < 3; ++k)
                if (const XmlAttribute* prefix = FindXmlAttribute(child, "prefix_slot" + std::to_string(k)))
                    config.mSlotPrefixes[static_cast<std::size_t>(k)] = std::string(XmlValue(prefix));
            bool read = true;
            if (instrument != nullptr)
            {
                config.mType = 1;
                config.mDestSlot = slotValue;
                read = ParamMappingInstrumentData::LoadInstruments(child, config.mPages, mDefaultMappingMacros,
                                                                   mInstrumentMappingInfos);
            }
            else if (slot != nullptr)
            {
                config.mType = 2;
                config.mDestSlot = slotValue;
                read = LoadSlotDestinations(child, config);
            }
            else
            {
                config.mType = 0;
                config.mMacroIndex = inBlockIndex;
                config.mDestSlot = -1;
                config.mPages.resize(1);
                read =
                    ParamMappingInstrumentData::LoadDefaultParams(child, config.mPages[0], mInstrumentMappingInfos[0]);
            }
            mMappingConfigs.push_back(std::move(config));
            if (!read)
                return false;
        }
        else if (tag == "defaultmappingmacro")
        {
            if (!ParamMappingInstrumentData::LoadDefaultMappingMacros(
                    child, mDefaultMappingMacros, mInstrumentMappingInfos, mBackupSlots[0].mInstrumentId))
                return false;
        }
    }
    return true;
}

void ParamMappingMgr::LoadHostedDefaultMacros(const std::string& inResourcesFolder)
{
    // Each instrument a host may hold in a part brings its default macros in
    // its own resources; an instrument without the file has none.
    for (std::uint32_t q = 0; q < kCatalogueSize; ++q)
    {
        const std::string file = inResourcesFolder + "/" + JuceVorlakeLib::InstrumentCatalog::GetFullName(q, true) +
                                 "/resources//mapping.pref.xml";
        XmlRapidDocument document;
        std::string text;
        if (!LoadXmlDocument(file, document, text))
        {
            if (OpensButHoldsNothing(file))
                KYV_THROW("Error on opening mapping XML file : ", file);
            continue;
        }
        const XmlNode* root = document.first_node("rootnode");
        if (root == nullptr)
            KYV_THROW("Error on opening mapping XML file : ", file);
        if (const XmlNode* macros = root->first_node("defaultmappingmacro"))
            ParamMappingInstrumentData::LoadDefaultMappingMacros(macros, mDefaultMappingMacros, mInstrumentMappingInfos,
                                                                 q);
    }
}

bool ParamMappingMgr::LoadSlotDestinations(const XmlNode* inParam, MappingConfig& ioConfig)
{
    unsigned long pages = 0;
    for (const XmlNode* slot = inParam->first_node("slot"); slot != nullptr; slot = slot->next_sibling("slot"))
        pages = std::max(pages, ParseUnsignedAttribute(GetRequiredAttribute(slot, "id")) + 1);
    ioConfig.mPages.resize(pages);
    for (const XmlNode* slot = inParam->first_node("slot"); slot != nullptr; slot = slot->next_sibling("slot"))
    {
        const unsigned long id = ParseUnsignedAttribute(GetRequiredAttribute(slot, "id"));
        // A slot page that names no destination is a broken file, not an empty page.
        if (!ParamMappingInstrumentData::LoadDefaultParams(slot, ioConfig.mPages[id], mInstrumentMappingInfos[0]))
            return false;
    }
    return true;
}

} // namespace Vorlake::WrapperLib
