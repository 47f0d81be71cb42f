// Bringing presets of earlier versions and vocabularies up to date, in memory:
// the taxonomy of every id and the per-instrument, per-version value rules of
// every part. Every rule is written so that a second upgrade changes nothing.
#include "Preset/PresetData.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetPartNaming.h"
#include "Preset/PresetTaxonomy.h"

#include "basictools/Log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

constexpr std::uint32_t kMappingsPerMacro = 36;
constexpr std::uint32_t kInternalIdBit = 0x80000000u;

// A stored macro name that names nothing: empty, or the zero padding of a
// name that was never typed.
bool IsBlankMacroName(const std::string& inText)
{
    return inText.find_first_not_of('\0') == std::string::npos;
}

// Instruments whose presets get a fixed type and subtype when they have none.
struct TypeDefault
{
    std::uint32_t instrument;
    const char* type;
    const char* subtype;
};
constexpr std::array<TypeDefault, 7> kTypeDefaults = {{
    {22, "Piano", "Acoustic Grand"},
    {26, "Electric Piano", "Classic EP"},
    {35, "Organ", "Pipe Organ"},
    {53, "Organ", "Tonewheel Organ"},
    {86, "Reverb", "Hall"},
    {87, "Delay", "Digital Delay"},
    {88, "Dynamics", "Compressor"},
}};

// Every catalogue instrument that is a synthesizer (pianos, organs and effects are not).
bool IsSynthesizerInstrument(std::uint32_t inInstrument)
{
    static constexpr std::array<std::uint32_t, 10> kOthers = {22, 26, 35, 53, 69, 71, 77, 78, 82, 84};
    return inInstrument < 86 && std::find(kOthers.begin(), kOthers.end(), inInstrument) == kOthers.end();
}

std::string ToLower(std::string inText)
{
    for (char& c : inText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// Version text a is lower than or equal to version text b, on their first three numbers.
bool VersionLowerOrEqual(std::string_view inA, std::string_view inB)
{
    return IsVersionLowerOrEqual(ParseVersion(inA), ParseVersion(inB));
}

bool IsWhole(float inValue)
{
    return std::isfinite(inValue) && inValue == std::trunc(inValue);
}

// Normalised position of a 13-way selector: trunc(13 * value) in 0..12.
std::int32_t SelectorPosition(float inValue)
{
    const float scaled = 13.0f * inValue;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 12.0f)
        return 12;
    return static_cast<std::int32_t>(std::trunc(scaled));
}

} // namespace

void PresetDataId::UpgradeTypes()
{
    const auto instrument = static_cast<std::uint32_t>(mInstrumentId);
    const bool effect = InstrumentCatalog::IsEffect(instrument);
    const PresetListTable& subtypesByType = GetSubtypesByType(instrument);

    if (mType.empty())
        mType = mLegacyType;

    if (mSubtype.empty() && mName != "Default")
    {
        const auto fixed = std::find_if(kTypeDefaults.begin(), kTypeDefaults.end(), [&](const TypeDefault& inDefault) {
            return inDefault.instrument == instrument;
        });
        const auto subtypeByCharacteristic = [this](const PresetRenameTable& inTable) {
            for (const auto& characteristic : mLegacyCharacteristics)
                if (const auto it = inTable.find(characteristic); it != inTable.end())
                {
                    mSubtype = it->second;
                    return;
                }
        };
        const auto hasCharacteristic = [this](std::string_view inValue) {
            return ListContains(mLegacyCharacteristics, inValue);
        };

        if (fixed != kTypeDefaults.end())
        {
            mType = fixed->type;
            mSubtype = fixed->subtype;
        }
        else if (!effect && !mLegacyCharacteristics.empty())
        {
            if (mLegacyType == "Bass")
                subtypeByCharacteristic(BassSubtypeByCharacteristic());
            else if (mLegacyType == "Brass")
            {
                mType = "Brass & Winds";
                mSubtype = "Synth Brass";
            }
            else if (mLegacyType == "Keys")
                mSubtype = hasCharacteristic("Funky") ? "Plucked Keys" : "Classic Synth Keys";
            else if (mLegacyType == "Lead")
                subtypeByCharacteristic(LeadSubtypeByCharacteristic());
            else if (mLegacyType == "Pad")
                subtypeByCharacteristic(PadSubtypeByCharacteristic());
            else if (mLegacyType == "Organ")
                mSubtype = "Synth Organ";
            else if (mLegacyType == "Sequence")
            {
                if (ToLower(mName).find("arp") != std::string::npos)
                    mSubtype = "Arpeggio";
                else if (hasCharacteristic("Noise"))
                    mSubtype = "Noise Sequence";
            }
            else if (mLegacyType == "SFX")
            {
                mType = "Sound Effects";
                subtypeByCharacteristic(SfxSubtypeByCharacteristic());
            }
            else if (mLegacyType == "Strings")
                subtypeByCharacteristic(StringsSubtypeByCharacteristic());
        }

        // A type the vocabulary does not know becomes the subtype of a custom type.
        if (mType != mLegacyType && subtypesByType.count(mType) == 0 && PresetTypeRenames().count(mType) == 0)
        {
            mSubtype = mType;
            mType = mFallbackType;
        }
    }

    if (const auto renamed = PresetTypeRenames().find(mType); renamed != PresetTypeRenames().end())
        mType = renamed->second;

    if (mFactory)
    {
        const auto& subtypeRenames = PresetSubtypeRenames();
        if (const auto byType = subtypeRenames.find(mType); byType != subtypeRenames.end())
        {
            if (const auto renamed = byType->second.find(mSubtype); renamed != byType->second.end())
            {
                if (mType == "Brass & Winds" && IsSynthesizerInstrument(instrument))
                    mSubtype = renamed->second.find("Brass") != std::string::npos ? "Brass Synth" : "Winds Synth";
                else
                    mSubtype = renamed->second;
            }
        }

        std::set<std::string> characteristics;
        const auto& characteristicRenames = PresetCharacteristicRenames();
        for (const auto& characteristic : mLegacyCharacteristics)
        {
            const auto renamed = characteristicRenames.find(characteristic);
            if (renamed == characteristicRenames.end())
                characteristics.insert(characteristic);
            else if (!renamed->second.empty())
                characteristics.insert(renamed->second);
        }
        mLegacyCharacteristics.assign(characteristics.begin(), characteristics.end());

        if (mSubtype == "Ambient Pad")
            mSubtype = ListContains(mLegacyCharacteristics, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    if (mCharacteristics.empty())
    {
        const PresetListTable& groups = GetCharacteristics(instrument);
        for (const auto& characteristic : mLegacyCharacteristics)
        {
            std::string group = "Characteristics";
            for (const auto& [name, values] : groups)
                if (ListContains(values, characteristic))
                {
                    group = name;
                    break;
                }
            mCharacteristics[group].push_back(characteristic);
        }
    }

    if (mFactory && !effect)
    {
        if (const auto group = mCharacteristics.find("Characteristics"); group != mCharacteristics.end())
        {
            // Every occurrence, not only the first: the upgrade runs at each read
            // of a file (and again on a version upgrade and a bank import), so
            // changing one per run would give different characteristics for
            // every read of the same file, and the database indexed from one
            // read would disagree with the preset opened from the next.
            auto& values = group->second;
            std::erase(values, VintageFactoryCharacteristic);
            std::replace(values.begin(), values.end(), std::string("Long Release"), std::string("Long"));
        }
    }
}

bool PresetDataId::FilterCharacteristics()
{
    const PresetListTable& allowed = GetCharacteristics(static_cast<std::uint32_t>(mInstrumentId));
    for (auto& [group, values] : mCharacteristics)
    {
        const auto table = allowed.find(group);
        if (table == allowed.end())
            continue;
        std::erase_if(values, [&](const std::string& inValue) { return !ListContains(table->second, inValue); });
    }
    return true;
}

bool PresetDataId::ForceTypeFromSubtype()
{
    const PresetListTable& subtypesByType = GetSubtypesByType(static_cast<std::uint32_t>(mInstrumentId));
    // A type that already owns its subtype stays, even when another type lists
    // the same subtype (effect subtypes such as "Doubler" have two owners):
    // otherwise the repair would rewrite a correctly typed preset to the other
    // owner, and the next run would move it back, so a pack's stored types
    // would change on every repair.
    if (const auto current = subtypesByType.find(mType);
        current != subtypesByType.end() && ListContains(current->second, mSubtype))
        return false;
    for (const auto& [type, subtypes] : subtypesByType)
    {
        if (type != mType && ListContains(subtypes, mSubtype))
        {
            mType = type;
            return true;
        }
    }
    return false;
}

bool PresetData::UpgradeToCurrentVersion()
{
    mId.UpgradeTypes();
    ApplyVersionUpgrades(0);
    for (auto& slot : mSlotIds)
        slot.UpgradeTypes();
    for (std::uint32_t slot = 1; slot <= mSlotIds.size(); ++slot)
        ApplyVersionUpgrades(slot);
    return true;
}

bool PresetData::ApplyVersionUpgrades(std::uint32_t inSlot)
{
    if (inSlot > mSlotIds.size())
        throw std::out_of_range("ApplyVersionUpgrades: slot " + std::to_string(inSlot) + " of a preset with " +
                                std::to_string(mSlotIds.size()) + " slots");

    const PresetDataId& part = inSlot == 0 ? mId : mSlotIds[inSlot - 1];
    const std::int32_t instrument = part.mInstrumentId;
    const std::string version = part.mInstrumentVersion;
    const std::string prefix = SlotKeyPrefix(inSlot);
    if (inSlot >= 1 && instrument == 0)
        return true;

    const auto kyv = static_cast<std::int32_t>(kKyvInstrumentId);
    const auto meridoxV = static_cast<std::int32_t>(kMeridoxVInstrumentId);
    const auto meridox4 = static_cast<std::int32_t>(kMeridox4InstrumentId);
    const std::int32_t mainInstrument = mId.mInstrumentId;
    const bool mainIsMulti = mId.mMode == PresetDataId::eMode_Multi;

    // Algorithms were once stored over 32 positions, now over 31. A value the
    // rule wrote itself is a multiple of 1/31 and passes through unchanged.
    // A preset without the value is left as it is rather than thrown out with
    // a bare map-lookup error: the start-up preset and the browser upgrade
    // presets outside any handler (an exception there escapes a host call),
    // and the throw would come after earlier rules had already changed it.
    if (instrument == kyv)
    {
        const auto algorithm = mValues.find(prefix + "Algorithm");
        if (algorithm != mValues.end())
        {
            constexpr float kOneThirtyFirst = 0.032258064f;
            const float stored = algorithm->second;
            if (const float scaled = stored * 32.0f; IsWhole(scaled))
                algorithm->second = std::trunc(scaled) * kOneThirtyFirst;
            if (const float scaled = stored * 31.0f; IsWhole(scaled))
                algorithm->second = std::trunc(scaled) * kOneThirtyFirst;
        }
    }

    // A macro's name has been stored under two spellings, "Macro 1 Name" (the
    // parameter's) and "Macro1 Name": the second is read into the first, which
    // keeps a name of its own, so a renamed macro is not lost on reopening.
    if (instrument == kyv)
    {
        for (int macro = 1; macro <= 4; ++macro)
        {
            const std::string other = prefix + "Macro" + std::to_string(macro) + " Name";
            const auto found = mData.Read().find(other);
            if (found == mData.Read().end())
                continue;
            const std::string key = prefix + "Macro " + std::to_string(macro) + " Name";
            std::string name = found->second;
            mData.Write().erase(other);
            if (const auto current = mData.Read().find(key);
                current == mData.Read().end() || IsBlankMacroName(current->second))
                mData.Write()[key] = std::move(name);
        }
    }

    if ((mainInstrument == meridoxV || mainInstrument == meridox4) && VersionBelow(mId.mInstrumentVersion, "4.90.0"))
    {
        for (int macro = 1; macro <= 4; ++macro)
        {
            const std::string oldKey = "Macro" + std::to_string(macro);
            const std::string newKey = "__Macro" + std::to_string(macro);
            if (const auto value = mValues.find(oldKey); value != mValues.end())
            {
                const float moved = value->second;
                mValues.erase(value);
                mValues[newKey] = moved;
            }
            if (const auto name = mData.find(oldKey + "_Name"); name != mData.end())
            {
                std::string moved = std::move(name->second);
                mData.erase(name);
                mData[newKey + "_Name"] = std::move(moved);
            }
        }
    }

    if (mainInstrument == meridoxV && inSlot == 0 && mainIsMulti && !mId.IsTwoPartMulti())
    {
        CLog::Write("common", kLogNotice, "Remove macros on slot 0 on meridox single preset");
        RemoveSlot0MacroMappings();
    }

    if (instrument == kyv && VersionLowerOrEqual(version, "1.8.0"))
        RetargetMacroMappings(prefix, "Macro1", {11390}, 0);

    // Containers saved by 5.4.1 to 5.4.3 stored half the dry/wet of the effect in
    // position 9. The values are the container's own, so they are rescaled once
    // per preset, not once per part.
    if (mainInstrument == meridoxV && mainIsMulti && !mFxDryWetRescaled && VersionLowerOrEqual(version, "5.4.3.B") &&
        VersionLowerOrEqual("5.4.1", version))
    {
        for (const auto& [selectorKey, dryWetKey] :
             {std::pair<const char*, const char*>{"FX1_SELECTOR", "FX1_Dry_Wet"}, {"FX2_SELECTOR", "FX2_Dry_Wet"}})
        {
            const auto selector = mValues.find(selectorKey);
            const auto dryWet = mValues.find(dryWetKey);
            if (selector == mValues.end() || dryWet == mValues.end())
                continue;
            if (SelectorPosition(selector->second) == 9)
                dryWet->second = std::min(2.0f * dryWet->second, 1.0f);
        }
        mFxDryWetRescaled = true;
    }
    return true;
}

namespace
{
// Calls inRewrite(value) for each mapping i = 1..36 of a macro that is present
// and not -1; a returned value replaces the stored one.
template <typename Rewrite>
void RewriteMacroMappings(PresetData::DataMap& ioData, const std::string& inPrefix, const std::string& inMacroName,
                          Rewrite&& inRewrite)
{
    for (std::uint32_t i = 1; i <= kMappingsPerMacro; ++i)
    {
        const auto entry = ioData.find(inPrefix + inMacroName + "_Mapped" + std::to_string(i));
        if (entry == ioData.end())
            continue;
        const auto mapped = DecodeMappingValue(entry->second);
        if (!mapped || *mapped == kNotMapped)
            continue;
        if (const std::optional<std::uint32_t> rewritten = inRewrite(static_cast<std::uint32_t>(*mapped)))
            entry->second = EncodeMappingValue(static_cast<std::int32_t>(*rewritten));
    }
}
} // namespace

void PresetData::RetargetMacroMappings(const std::string& inPrefix, const std::string& inMacroName,
                                       const std::vector<std::uint32_t>& inOldIdentifiers, std::uint32_t inNewBase)
{
    RewriteMacroMappings(mData, inPrefix, inMacroName, [&](std::uint32_t inMapped) -> std::optional<std::uint32_t> {
        for (std::size_t j = 0; j < inOldIdentifiers.size(); ++j)
            if (inMapped == (inOldIdentifiers[j] | kInternalIdBit))
                return (inNewBase + (j > 0 ? inOldIdentifiers[j] - inOldIdentifiers[0] : 0)) | kInternalIdBit;
        return std::nullopt;
    });
}

void PresetData::ShiftMacroMappings(const std::string& inPrefix, const std::string& inMacroName,
                                    const std::vector<std::uint32_t>& inThresholds,
                                    const std::vector<std::int32_t>& inOffsets)
{
    if (inThresholds.size() != inOffsets.size())
        return;
    RewriteMacroMappings(mData, inPrefix, inMacroName, [&](std::uint32_t inMapped) -> std::optional<std::uint32_t> {
        std::uint32_t shifted = inMapped;
        for (std::size_t k = 0; k < inThresholds.size(); ++k)
            if (shifted >= inThresholds[k])
                shifted += static_cast<std::uint32_t>(inOffsets[k]);
        if (shifted == inMapped || static_cast<std::int32_t>(shifted) == kNotMapped)
            return std::nullopt;
        return shifted;
    });
}

void PresetData::RenumberHardwareMappings(std::uint32_t inLow, std::uint32_t inHigh)
{
    constexpr std::string_view kMappedKey = "__Mapped__";
    for (auto entry = mData.lower_bound(std::string(kMappedKey));
         entry != mData.end() && entry->first.compare(0, kMappedKey.size(), kMappedKey) == 0; ++entry)
    {
        const auto mapped = DecodeMappingValue(entry->second);
        if (!mapped || *mapped == kNotMapped)
            continue;
        const auto value = static_cast<std::uint32_t>(*mapped);
        if (value >= inLow && value <= inHigh)
            entry->second = EncodeMappingValue(static_cast<std::int32_t>((value - inLow) | kInternalIdBit));
    }
}

} // namespace Vorlake::JuceVorlakeLib
