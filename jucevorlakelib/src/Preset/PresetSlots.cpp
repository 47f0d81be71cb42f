// Multi-part presets: a container preset (instrument 60) holds up to two
// single presets as slots 1 and 2. Their values share the container's maps and
// are told apart by the key prefix "_Slot<n>_"; the container's own keys carry
// none.
#include "Preset/PresetData.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetPartNaming.h"

#include "basictools/Log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "preset";
constexpr std::string_view kHardwareMappingKey = "__HW_Mapped__";
// Hardware mappings of slot 2 are numbered after the 20 of slot 1.
constexpr std::int32_t kSlot2HardwareMappingOffset = 20;
constexpr std::uint32_t kMacroCount = 4;
constexpr std::uint32_t kMappingsPerMacro = 36;
constexpr std::uint32_t kPointsPerMapping = 32;
// Hardware and plain mapping entries are numbered from 0, so these run from 0 to 19; macros, their
// mappings and their points are numbered from 1.
constexpr std::uint32_t kMappingEntries = 20;

bool StartsWith(std::string_view inText, std::string_view inPrefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing.
    return inText.substr(0, inPrefix.size()) == inPrefix;
}

bool IsMultiPart(std::int32_t inInstrumentId)
{
    // The sign is tested before the cast: -1 would otherwise turn into 4294967295 and be looked up
    // as an instrument.
    return inInstrumentId >= 0 && IsMultiPartInstrument(static_cast<std::uint32_t>(inInstrumentId));
}

// Every entry moved under inPrefix + key.
template <typename Map>
Map Prefixed(const Map& inMap, const std::string& inPrefix)
{
    Map result;
    // The map is sorted, and putting one common prefix before every key keeps the order, so each
    // new entry belongs at the end and the hint spares a search.
    for (const auto& [key, value] : inMap)
        result.emplace_hint(result.end(), inPrefix + key, value);
    return result;
}

// Only the entries under inSourcePrefix, re-keyed as inTargetPrefix + rest.
template <typename Map>
Map Rekeyed(const Map& inMap, const std::string& inSourcePrefix, const std::string& inTargetPrefix)
{
    Map result;
    // Entries outside the source prefix are left out of the result, not copied unchanged. With
    // "_Slot1_" and an empty target, "_Slot1_Cutoff" becomes "Cutoff", while "_Slot2_Cutoff"
    // disappears.
    for (const auto& [key, value] : inMap)
        if (StartsWith(key, inSourcePrefix))
            result.emplace(inTargetPrefix + key.substr(inSourcePrefix.size()), value);
    return result;
}

// Relies on the map being sorted: keys sharing a prefix stand next to each other, so the walk
// starts at the first candidate and stops at the first key without the prefix.
template <typename Map>
void EraseWithPrefix(Map& ioMap, const std::string& inPrefix)
{
    for (auto it = ioMap.lower_bound(inPrefix); it != ioMap.end() && StartsWith(it->first, inPrefix);)
        it = ioMap.erase(it);
}

std::string ContainerVersionString()
{
    return std::to_string(InstrumentCatalog::GetVersion(kMeridoxVInstrumentId));
}

// Mirrors a part's instrument, variation and version into the container's own id. The same facts
// also live in mSlotIds, so code that changes a slot has to update both. Slots other than 1 and 2
// are ignored.
void SetPartFields(PresetDataId& ioMain, std::uint32_t inSlot, const PresetDataId& inPart)
{
    if (inSlot == 1)
    {
        ioMain.mInstrumentPart1 = inPart.mInstrumentId;
        ioMain.mInstrumentPart1VariationIdx = inPart.mVariation;
        ioMain.mInstVersionPart1 = inPart.mInstrumentVersion;
    }
    else if (inSlot == 2)
    {
        ioMain.mInstrumentPart2 = inPart.mInstrumentId;
        ioMain.mInstrumentPart2VariationIdx = inPart.mVariation;
        ioMain.mInstVersionPart2 = inPart.mInstrumentVersion;
    }
}

// Copies a single preset's data into slot n of a container (overwriting). The
// hardware mappings of slot 2 are numbered after the 20 of slot 1; a mapping
// value shorter than four bytes is dropped.
void InsertSlotData(PresetData::DataMap& ioTarget, const PresetData::DataMap& inSource, std::uint32_t inSlot)
{
    const std::string prefix = SlotKeyPrefix(inSlot);
    for (const auto& [key, value] : inSource)
    {
        // Works on a copy because the source preset must stay unchanged; the value is rewritten
        // just for slot 2 hardware mappings.
        std::string stored = value;
        if (inSlot == 2 && StartsWith(key, kHardwareMappingKey))
        {
            const auto mapping = DecodeMappingValue(value);
            if (!mapping)
                continue;
            // The "not mapped" marker is stored unshifted, otherwise it would read as a real
            // mapping. A real one moves up by 20: 3 in the single becomes 23 in slot 2, and
            // ConvertMeridoxSlotToPluginSingle turns it back into 3.
            if (*mapping != kNotMapped)
                stored = EncodeMappingValue(*mapping + kSlot2HardwareMappingOffset);
        }
        ioTarget.insert_or_assign(prefix + key, std::move(stored));
    }
}

std::string MacroKey(const std::string& inPrefix, std::uint32_t inMacro)
{
    return inPrefix + "__Macro" + std::to_string(inMacro);
}
} // namespace

namespace
{
// Slots 1 and 2 can take a single preset; logs why any other cannot, located
// at the caller.
bool IsLoadableSlot(std::uint32_t inSlot, const PresetDataId& inContainer, const CLogLocation& inWhere)
{
    // Slot 0 is the main preset, not a part; asking for it is logged as information, while a slot
    // above 2 is logged as an error.
    if (inSlot == 0)
    {
        CLog::Write(kCategory, kLogInfo, "Cannot load a preset on slot 0 ", inContainer.GetDebugDescription());
        return false;
    }
    if (inSlot >= 3)
    {
        CLog::Write(kCategory, kLogError, inWhere, "Cannot convert on slot bigger than 2 (meridox slots nb)",
                    inContainer.GetDebugDescription());
        return false;
    }
    return true;
}
} // namespace

// Turns this single preset, in place, into a container holding it in slot inSlot; the other slot
// gets a default id and no keys. The container's id starts as the single's, so fields not set
// here, such as the name and pack, carry over. A refused slot leaves the preset untouched.
bool PresetData::ConvertPresetToMeridoxSlot(std::uint32_t inSlot, std::int32_t inMode)
{
    if (!IsLoadableSlot(inSlot, mId, KYV_LOG_HERE))
        return false;

    // The id is copied before any field changes, since the slot must record the single's own
    // instrument, mode and version, not the container's.
    const PresetDataId oldMain = mId;
    std::vector<PresetDataId> oldSlots = std::move(mSlotIds);
    mSlotIds.assign(2, PresetDataId());
    mSlotPartIds.assign(2, {});
    mSlotIds[inSlot - 1] = oldMain;
    // Slot ids the preset already had move one level down and become the part list of its new
    // slot. For slot 2 the result is {default id, old id} in mSlotIds and {empty, old slots} in
    // mSlotPartIds.
    mSlotPartIds[inSlot - 1] = std::move(oldSlots);

    SetPartFields(mId, inSlot, oldMain);
    mId.mInstrumentId = static_cast<std::int32_t>(kMeridoxVInstrumentId);
    mId.mMode = inMode;
    CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "VERSION_STRING not defined !");
    mId.mInstrumentVersion = ContainerVersionString();

    const std::string prefix = SlotKeyPrefix(inSlot);
    mValues = Prefixed(mValues, prefix);
    // InsertSlotData only adds entries, so it fills a fresh map; writing into mData itself would
    // leave the unprefixed keys beside the prefixed ones.
    DataMap data;
    InsertSlotData(data, mData, inSlot);
    mData = std::move(data);
    return true;
}

// Inverse of ConvertPresetToMeridoxSlot: the preset becomes the single stored in slot inSlot, and
// the container's own keys and the other slot's are dropped. All checks come before the first
// change, so a false return leaves the preset as it was.
bool PresetData::ConvertMeridoxSlotToPluginSingle(std::uint32_t inSlot, bool inKeepName)
{
    if (inSlot == 0)
    {
        CLog::Write(kCategory, kLogInfo, "Cannot convert slot 0 (Not supported) - ", mId.GetDebugDescription());
        return false;
    }
    if (!IsMultiPart(mId.mInstrumentId))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Can convert ONLY meridox - ", mId.GetDebugDescription());
        return false;
    }
    // A container in single mode has its preset in slot 1, so a request for another slot is
    // refused even if mSlotIds has an entry there.
    if (mId.mMode == PresetDataId::eMode_Single && inSlot != 1)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Cannot convert slot ", inSlot,
                    " as the current slot is a Single - ", mId.GetDebugDescription());
        return false;
    }
    if (mSlotIds.size() < inSlot)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Trying to extract slot ", inSlot,
                    " to single when preset only has ", mSlotIds.size(), " children - ", mId.GetDebugDescription());
        return false;
    }

    // The container's name and pack must be read before mId is replaced below. For a two-part
    // multi inKeepName has no effect, and an empty name or pack never overwrites the slot's own.
    std::string keptName, keptPack;
    if (inKeepName && !mId.IsTwoPartMulti())
    {
        keptName = mId.mName;
        keptPack = mId.mPack;
    }

    // Copied out first, because mSlotIds is itself overwritten a few lines down.
    PresetDataId newMain = mSlotIds[inSlot - 1];
    // A container read from an older file may have no part lists at all.
    std::vector<PresetDataId> newSlots;
    if (inSlot <= mSlotPartIds.size())
        newSlots = std::move(mSlotPartIds[inSlot - 1]);
    mId = std::move(newMain);
    mSlotIds = std::move(newSlots);
    // Sized to the new slot list but emptied: the container's part lists describe
    // its own slots, and keeping them would pin the other slot's part ids on the
    // extracted preset's slots.
    mSlotPartIds.assign(mSlotIds.size(), {});
    if (!keptName.empty())
        mId.mName = keptName;
    if (!keptPack.empty())
        mId.mPack = keptPack;

    // The prefix is stripped, so "_Slot2_Cutoff" becomes "Cutoff". Unprefixed container keys do
    // not match and are lost here.
    const std::string prefix = SlotKeyPrefix(inSlot);
    mValues = Rekeyed(mValues, prefix, "");
    DataMap data = Rekeyed(mData, prefix, "");
    if (inSlot == 2)
    {
        for (auto& [key, value] : data)
        {
            if (!StartsWith(key, kHardwareMappingKey))
                continue;
            // A value shorter than four bytes is kept as it is.
            const auto mapping = DecodeMappingValue(value);
            // Undoes the shift of InsertSlotData: 23 becomes 3 again. An unmapped entry was never
            // shifted, so it must not be lowered either.
            if (mapping && *mapping != kNotMapped)
                value = EncodeMappingValue(*mapping - kSlot2HardwareMappingOffset);
        }
    }
    mData = std::move(data);
    return true;
}

// Overwrites one slot of a two-part container with a single preset, leaving the other slot and the
// container's own keys alone. The container must be in multi mode. Everything is checked before
// the first write, so a refusal changes nothing.
bool PresetData::ReplaceMeridoxSlotWithPluginSingle(const PresetData& inSource, std::uint32_t inSlot)
{
    if (!IsLoadableSlot(inSlot, mId, KYV_LOG_HERE))
        return false;
    if (mId.mInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "Cannot replace a slot in a preset that is not an meridox preset.", mId.GetDebugDescription());
        return false;
    }
    // This also rules out passing the preset itself as the source: the check above required the
    // container instrument here, and this one forbids it there. The erasing below therefore cannot
    // empty the source.
    if (inSource.mId.mInstrumentId == static_cast<std::int32_t>(kMeridoxVInstrumentId))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE,
                    "Must replace an meridox slot with a single instrument preset data source.",
                    mId.GetDebugDescription());
        return false;
    }
    if (mId.mMode != PresetDataId::eMode_Multi)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Meridox presets must have eMode_Multi.",
                    mId.GetDebugDescription());
        return false;
    }

    // Short lists are only grown, so an existing entry for the other slot keeps its place and
    // content.
    if (mSlotIds.size() < 2)
        mSlotIds.resize(2);
    if (mSlotPartIds.size() < 2)
        mSlotPartIds.resize(2);
    mSlotIds[inSlot - 1] = inSource.mId;
    mSlotPartIds[inSlot - 1] = inSource.mSlotIds;
    SetPartFields(mId, inSlot, inSource.mId);
    CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "VERSION_STRING not defined !");
    mId.mInstrumentVersion = ContainerVersionString();

    const std::string prefix = SlotKeyPrefix(inSlot);
    // The old slot's keys go first; otherwise a key that the new single lacks would survive from
    // the previous one and mix into its sound.
    EraseWithPrefix(mValues, prefix);
    EraseWithPrefix(mData, prefix);
    for (const auto& [key, value] : inSource.mValues)
        mValues[prefix + key] = value;
    // Hardware mappings get the same slot-2 numbering as a converted single:
    // copied unchanged, extracting the slot again would take 20 off each and
    // corrupt them.
    InsertSlotData(mData, inSource.mData, inSlot);
    return true;
}

// Empties one slot of a container in place: its part fields, id, part list and prefixed keys. The
// container's instrument, mode and name stay as they are. A false return means nothing was
// changed.
bool PresetData::RemoveSlot(std::uint32_t inSlot)
{
    if (inSlot == 0)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "This preset is a Single - cannot remove slot - ",
                    mId.GetDebugDescription());
        return false;
    }
    if (!IsMultiPart(mId.mInstrumentId))
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Can remove slot ONLY on meridox - ",
                    mId.GetDebugDescription());
        return false;
    }
    if (mSlotIds.size() < inSlot)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Trying to remove slot ", inSlot, " when preset only has ",
                    mSlotIds.size(), " children - ", mId.GetDebugDescription());
        return false;
    }

    if (inSlot == 1)
    {
        mId.mInstrumentPart1 = 0;
        mId.mInstrumentPart1VariationIdx = -1;
        mId.mInstVersionPart1.clear();
    }
    else if (inSlot == 2)
    {
        mId.mInstrumentPart2 = 0;
        mId.mInstrumentPart2VariationIdx = -1;
        mId.mInstVersionPart2.clear();
    }
    // The entry is reset, not erased from the list. Erasing slot 1 would move slot 2 to index 0
    // and break its match with the "_Slot2_" keys.
    mSlotIds[inSlot - 1] = PresetDataId();
    if (inSlot <= mSlotPartIds.size())
        mSlotPartIds[inSlot - 1].clear();

    const std::string prefix = SlotKeyPrefix(inSlot);
    EraseWithPrefix(mValues, prefix);
    EraseWithPrefix(mData, prefix);
    return true;
}

// Moves the keys of one child to another. Just the source child's entries survive: the target's
// former entries, those of other children and unprefixed keys are dropped. The ids in mId and
// mSlotIds are not touched.
bool PresetData::ConvertPresetChildXToChildY(std::uint32_t inChildX, std::uint32_t inChildY)
{
    if (inChildX == inChildY)
    {
        CLog::Write(kCategory, kLogInfo, "Do not convert when src and dest are identical");
        return false;
    }
    const auto instrument = static_cast<std::uint32_t>(mId.mInstrumentId);
    // Children count from 0 and parts from 1, so child 0 is part 1 and child 1 is part 2.
    const std::string sourcePrefix = GetPartDisplayName(inChildX + 1, instrument).first;
    const std::string targetPrefix = GetPartDisplayName(inChildY + 1, instrument).first;
    // A child the instrument does not have has no prefix either: refuse rather
    // than re-key the whole preset.
    if (GetPartDisplayName(0, instrument).first.empty() || sourcePrefix.empty() || targetPrefix.empty())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Cannot convert slot when no instrument specified - ",
                    mId.GetDebugDescription());
        return false;
    }
    mValues = Rekeyed(mValues, sourcePrefix, targetPrefix);
    mData = Rekeyed(mData, sourcePrefix, targetPrefix);
    return true;
}

// Erases the listed keys where they exist; absent ones are ignored. True means that at least one
// entry was removed.
bool PresetData::EraseKeys(const std::vector<std::string>& inValueKeys, const std::vector<std::string>& inDataKeys)
{
    bool erased = false;
    // The erase stands to the left of the "or" so that it runs for every key; with the operands
    // swapped, the loop would stop erasing after its first hit.
    for (const auto& key : inValueKeys)
        erased = mValues.erase(key) != 0 || erased;
    for (const auto& key : inDataKeys)
        erased = mData.erase(key) != 0 || erased;
    return erased;
}

// Erases the macros of one slot, or of the main preset for slot 0: one macro by its index from 0,
// or all four plus the mapping entries without an index. False can mean either a refused argument
// or that none of the keys existed.
bool PresetData::RemoveMacrosParameters(std::uint32_t inSlot, std::optional<std::uint32_t> inMacroIndex)
{
    const std::string prefix =
        inSlot != 0 ? GetPartDisplayName(inSlot, static_cast<std::uint32_t>(mId.mInstrumentId)).first : std::string();
    if (inMacroIndex && *inMacroIndex >= kMacroCount)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Cannot remove macro at index ", *inMacroIndex);
        return false;
    }
    // A slot the instrument does not have must not fall back to the main keys.
    if (inSlot != 0 && prefix.empty())
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "Cannot remove macros of slot ", inSlot,
                    ": the instrument has no such part - ", mId.GetDebugDescription());
        return false;
    }

    std::vector<std::string> valueKeys, dataKeys;
    // The index counts from 0 but the keys from 1: index 2 gives first = last = 3, and no index
    // gives 1 to 4.
    const std::uint32_t first = inMacroIndex ? *inMacroIndex + 1 : 1;
    const std::uint32_t last = inMacroIndex ? *inMacroIndex + 1 : kMacroCount;
    for (std::uint32_t macro = first; macro <= last; ++macro)
    {
        valueKeys.push_back(MacroKey(prefix, macro));
        dataKeys.push_back(MacroKey(prefix, macro) + "_Name");
        // Two spellings are in play: the macro's value and name sit under "__Macro1", its mapping
        // details under "Macro1_" without the leading underscores.
        const std::string base = prefix + "Macro" + std::to_string(macro);
        for (std::uint32_t i = 1; i <= kMappingsPerMacro; ++i)
        {
            const std::string number = std::to_string(i);
            for (const char* field : {"_Amount", "_MinValue", "_MaxValue", "_BaseValue", "_TotalValue"})
                valueKeys.push_back(base + field + number);
            const std::string envelope = base + "_Env" + number;
            valueKeys.push_back(envelope + "_LastActivePointIndex");
            // One macro adds up to 1 + 36 * (5 + 1 + 64) = 2521 value keys and 1 + 36 = 37 data
            // keys, nearly all of them from this loop.
            for (std::uint32_t j = 1; j <= kPointsPerMapping; ++j)
            {
                valueKeys.push_back(envelope + "_PointX" + std::to_string(j));
                valueKeys.push_back(envelope + "_PointY" + std::to_string(j));
            }
            dataKeys.push_back(base + "_Mapped" + number);
        }
    }
    // These entries carry no macro number, so they cannot be assigned to one macro and go only
    // when all macros are removed.
    if (!inMacroIndex)
    {
        for (std::uint32_t k = 0; k < kMappingEntries; ++k)
        {
            dataKeys.push_back(prefix + std::string(kHardwareMappingKey) + std::to_string(k));
            dataKeys.push_back(prefix + "__Mapped__" + std::to_string(k));
        }
    }
    return EraseKeys(valueKeys, dataKeys);
}

namespace
{
std::string MacroNamePrefix(const PresetData& inPreset)
{
    // GetPartInstrument supplies the part number: 0 for a plain preset or a two-part multi,
    // otherwise the slot it finds in use. The prefix is looked up with the main instrument id, not
    // with the part's.
    return GetPartDisplayName(inPreset.GetPartInstrument().second,
                              static_cast<std::uint32_t>(inPreset.mId.mInstrumentId))
        .first;
}
} // namespace

// Writes the default name of one macro, or of all four without an index, replacing any name
// already there. Index 2 writes "Time" under the key of macro 3. An index of 4 or more writes
// nothing, and the result is still true.
bool PresetData::SetDefaultMacroNames(std::optional<std::uint32_t> inMacroIndex)
{
    static constexpr std::array<const char*, kMacroCount> kDefaultNames = {"Brightness", "Timbre", "Time", "Movement"};
    const std::string prefix = MacroNamePrefix(*this);
    for (std::uint32_t index = 0; index < kMacroCount; ++index)
        if (!inMacroIndex || *inMacroIndex == index)
            mData[MacroKey(prefix, index + 1) + "_Name"] = kDefaultNames[index];
    return true;
}

// Puts the stored macro names into one letter case: "BRIGHT tone" becomes "Bright tone", and "fx"
// in any case becomes "FX". Missing names are not created. The result is true even when nothing
// changed.
bool PresetData::NormalizeMacroNames()
{
    const std::string prefix = MacroNamePrefix(*this);
    for (std::uint32_t macro = 1; macro <= kMacroCount; ++macro)
    {
        const auto it = mData.find(MacroKey(prefix, macro) + "_Name");
        if (it == mData.end())
            continue;
        std::string name = it->second;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "fx")
            name = "FX";
        else if (!name.empty())
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        it->second = std::move(name);
    }
    return true;
}

// Erases the 4 * 36 = 144 possible mapping keys without a prefix. Slot keys such as
// "_Slot1_Macro1_Mapped1" are different keys and stay. True if at least one existed.
bool PresetData::RemoveSlot0MacroMappings()
{
    std::vector<std::string> dataKeys;
    for (std::uint32_t macro = 1; macro <= kMacroCount; ++macro)
        for (std::uint32_t i = 1; i <= kMappingsPerMacro; ++i)
            dataKeys.push_back("Macro" + std::to_string(macro) + "_Mapped" + std::to_string(i));
    return EraseKeys({}, dataKeys);
}

bool PresetData::RemoveReservedStateKeys()
{
    bool erased = false;
    for (auto it = mData.begin(); it != mData.end();)
    {
        // The marker may stand anywhere in the key, so slot-prefixed keys are caught as well.
        if (it->first.find("__STATE__RESERVED__") != std::string::npos)
        {
            // erase returns the entry after the removed one, so the iterator advances here or in
            // the else branch, never in both; a second step would skip an entry.
            it = mData.erase(it);
            erased = true;
        }
        else
        {
            ++it;
        }
    }
    return erased;
}

namespace
{
// fx1 is the finished selector value, while fx2Position is a whole number of twelfths that
// SetFxSelectors scales.
struct FxSelectorPair
{
    float fx1;
    std::int32_t fx2Position;
};

// Effect choice of a container by the instrument of its first slot.
FxSelectorPair FxSelectorsFor(std::int32_t inInstrument)
{
    switch (inInstrument)
    {
        // 0 is also what GetInstrumentId gives for a slot that does not exist.
        case 0:
            return {0.0f, 0};
        case 22: // pianos
        case 26:
            return {1.0f / 2.0f, 4};
        case 35: // organs
        case 53:
            return {1.0f / 3.0f, 7};
        case 16: // strings
        case 38:
        case 49:
        case 67:
        case 70:
            return {5.0f / 12.0f, 4};
        case 19: // vocals
        case 41:
        case 56:
        case 79:
            return {5.0f / 12.0f, 6};
        default:
            return {5.0f / 12.0f, 7};
    }
}
} // namespace

// Sets both effect selectors under the container's own unprefixed keys, overwriting earlier
// values. The choice depends on slot 1 alone; slot 2 has no influence. False if this is not a
// container or it has no slots.
bool PresetData::SetFxSelectors()
{
    if (mId.mInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId) || mSlotIds.empty())
        return false;
    const FxSelectorPair pair = FxSelectorsFor(GetInstrumentId(1));
    mValues["FX1_SELECTOR"] = pair.fx1;
    // Position 4 is stored as 4/12, about 0.333, and position 7 as 7/12, about 0.583.
    mValues["FX2_SELECTOR"] = static_cast<float>(pair.fx2Position) * (1.0f / 12.0f);
    return true;
}

// Copies the facts in mSlotIds up into the part fields of mId, making the slot list the source of
// truth. A slot missing from the list yields instrument 0, variation -1 and an empty version.
bool PresetData::RefreshPartInstruments()
{
    if (!IsMultiPart(mId.mInstrumentId))
        return false;
    mId.mInstrumentPart1 = GetInstrumentId(1);
    mId.mInstrumentPart2 = GetInstrumentId(2);
    mId.mInstrumentPart1VariationIdx = GetVariationIndex(1);
    mId.mInstrumentPart2VariationIdx = GetVariationIndex(2);
    mId.mInstVersionPart1 = GetSlotVersion(1);
    mId.mInstVersionPart2 = GetSlotVersion(2);
    return true;
}

// Derives the main id's variation from the parameter that the instrument's table entry names. An
// instrument without an entry keeps variation 0 and counts as success; false means the entry
// exists but the preset has no value for its parameter.
bool PresetData::ApplyInstrumentTable()
{
    mId.mVariation = 0;
    const auto& variations = InstrumentVariations();
    const auto entry = variations.find(static_cast<std::uint32_t>(mId.mInstrumentId));
    if (mId.mInstrumentId < 0 || entry == variations.end())
        return true;
    const auto value = mValues.find(entry->second.parameterName);
    if (value == mValues.end())
        return false;
    mId.mVariation = VariationIndexFromValue(value->second, entry->second.names.size());
    return true;
}

// Builds the ids a preset would have after inChosen is loaded into slot inSlot of inCurrent, or as
// the whole preset for slot 0. Only ids are filled in: mValues and mData of the result are not set
// here.
PresetData PresetData::MakeSlotPresetData(const PresetDataId& inChosen, const PresetData& inCurrent,
                                          std::uint32_t inSlot, std::int32_t inInstrumentId)
{
    PresetData result;
    result.mId = inCurrent.mId;
    result.mSlotIds = inCurrent.mSlotIds;
    result.mSlotPartIds = inCurrent.mSlotPartIds;
    if (inSlot != 0)
    {
        // In single mode the chosen preset also gives the container its identity: its id is taken
        // over, then the container's instrument and version are written on top, with the chosen
        // ones kept in the part 1 fields.
        if (inCurrent.mId.mMode == PresetDataId::eMode_Single)
        {
            result.mId = inChosen;
            result.mId.mInstrumentPart1 = inChosen.mInstrumentId;
            result.mId.mInstVersionPart1 = inChosen.mInstrumentVersion;
            result.mId.mInstrumentId = static_cast<std::int32_t>(kMeridoxVInstrumentId);
            result.mId.mInstrumentVersion = inChosen.mMeridoxVersionLast;
            result.mId.mMode = PresetDataId::eMode_Single;
        }
        // at() throws std::out_of_range when the current preset has fewer slots than inSlot, so
        // callers must pass a slot that exists.
        result.mSlotIds.at(inSlot - 1) = inChosen;
    }
    else
    {
        result.mId = inChosen;
        result.mId.mInstrumentId = inInstrumentId;
        const std::uint32_t partCount = GetPartCount(static_cast<std::uint32_t>(inInstrumentId));
        if (partCount != 0 && result.mId.mMode == PresetDataId::eMode_Multi)
        {
            // The slots start as a copy of inCurrent's; resizing keeps those that fit and adds
            // default ids for the rest.
            result.mSlotIds.resize(partCount);
            if (inInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId))
            {
                // For a multi of an instrument other than the container, each part is a single of
                // that same instrument.
                for (auto& slot : result.mSlotIds)
                {
                    slot.mMode = PresetDataId::eMode_Single;
                    slot.mInstrumentId = inInstrumentId;
                }
            }
        }
    }
    result.mId.mSlotFlagA = false;
    result.mId.mSlotFlagB = false;
    return result;
}

namespace
{
// The id of part n (the main id for 0); logs and gives nothing beyond the slots.
const PresetDataId* FindPartId(const PresetData& inPreset, std::uint32_t inSlot)
{
    if (inSlot == 0)
        return &inPreset.mId;
    // The returned pointer refers into the preset's slot list and is invalid once that list is
    // resized or reassigned.
    if (inSlot <= inPreset.mSlotIds.size())
        return &inPreset.mSlotIds[inSlot - 1];
    CLog::Write(kCategory, kLogInfo, "Cannot get instrument on slot ", inSlot, " - only ", inPreset.mSlotIds.size(),
                " slots availables");
    return nullptr;
}
} // namespace

std::int32_t PresetData::GetInstrumentId(std::uint32_t inSlot) const
{
    const PresetDataId* part = FindPartId(*this, inSlot);
    return part ? part->mInstrumentId : 0;
}

// The main id's variation is returned as stored, even if negative. A slot's negative variation is
// raised to 0, so for a slot -1 means that it does not exist.
std::int32_t PresetData::GetVariationIndex(std::uint32_t inSlot) const
{
    const PresetDataId* part = FindPartId(*this, inSlot);
    if (!part)
        return -1;
    return inSlot == 0 ? part->mVariation : std::max(part->mVariation, 0);
}

std::string PresetData::GetSlotVersion(std::uint32_t inSlot) const
{
    const PresetDataId* part = FindPartId(*this, inSlot);
    return part ? part->mInstrumentVersion : std::string();
}

Version PresetData::GetSlotVersionNumber(std::uint32_t inSlot) const
{
    std::string version = GetSlotVersion(inSlot);
    // Only major.minor.patch: the third dot and everything behind it go.
    std::size_t position = std::string::npos;
    int dots = 0;
    while (dots < 3)
    {
        // The first search starts at 0, later ones just behind the last dot found. For
        // "2.7.1.3456" the third dot is at index 5, leaving "2.7.1"; with fewer than three dots
        // the text stays whole.
        position = version.find('.', position == std::string::npos ? 0 : position + 1);
        if (position == std::string::npos)
            break;
        ++dots;
    }
    if (dots == 3)
        version.erase(position);
    if (version.empty())
        return Version{};
    return ParseVersion(version);
}

// The main instrument comes first, so element n belongs to slot n. Empty slots are listed too,
// which keeps that numbering.
std::vector<std::int32_t> PresetData::GetInstrumentIds() const
{
    std::vector<std::int32_t> ids{mId.mInstrumentId};
    for (const auto& slot : mSlotIds)
        ids.push_back(slot.mInstrumentId);
    return ids;
}

// Gives the instrument a preset stands for and the slot it sits in, slot 0 being the preset
// itself. For a container with one part, the fields in mId win over the slot list and slot 1 over
// slot 2; {0, 0} means no part was found.
std::pair<std::int32_t, std::uint32_t> PresetData::GetPartInstrument() const
{
    if (!IsMultiPart(mId.mInstrumentId) || mId.IsTwoPartMulti())
        return {mId.mInstrumentId, 0};
    if (mId.mInstrumentPart1 != 0)
        return {mId.mInstrumentPart1, 1};
    if (mId.mInstrumentPart2 != 0)
        return {mId.mInstrumentPart2, 2};
    if (mSlotIds.size() >= 2)
    {
        if (mSlotIds[0].mInstrumentId != 0)
            return {mSlotIds[0].mInstrumentId, 1};
        if (mSlotIds[1].mInstrumentId != 0)
            return {mSlotIds[1].mInstrumentId, 2};
    }
    return {0, 0};
}

// A container not in multi mode answers with the instrument of slot 1, or 0 with fewer than two
// slots. Unlike GetPartInstrument, it ignores the part fields of mId and never looks at slot 2.
std::int32_t PresetData::GetEffectiveInstrument() const
{
    if (!IsMultiPart(mId.mInstrumentId) || mId.mMode == PresetDataId::eMode_Multi)
        return mId.mInstrumentId;
    return mSlotIds.size() >= 2 ? mSlotIds[0].mInstrumentId : 0;
}

} // namespace Vorlake::JuceVorlakeLib
