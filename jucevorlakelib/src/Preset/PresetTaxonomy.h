// The fixed vocabulary presets are classified with: types and subtypes,
// characteristic groups, factory pack names, and the rename tables that bring
// presets of an older vocabulary up to date. Two parallel sets exist, one for
// instruments and one for effects; the instrument's catalogue category picks one.
//
// Every table is a process-wide constant built on first use and never changed.
// Maps iterate their keys in byte-wise order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

using PresetStringList = std::vector<std::string>;
using PresetListTable = std::map<std::string, PresetStringList>;
using PresetRenameTable = std::map<std::string, std::string>;

// Type -> its subtypes, in display order.
const PresetListTable& PresetSubtypesByType();
const PresetListTable& FxPresetSubtypesByType();
// The instrument types in display order ("Custom" before "Template").
const PresetStringList& PresetTypes();
// Characteristic group ("Characteristics", "Genres", "Styles") -> allowed values.
const PresetListTable& PresetCharacteristics();
const PresetListTable& FxPresetCharacteristics();

inline constexpr std::string_view FactoryPackName = "Factory";
inline constexpr std::string_view VintageFactoryPackName = "Vintage Factory";
inline constexpr std::string_view VintageFactoryCharacteristic = "Vintage Factory";

const PresetStringList& DefaultFactoryPacks();
const PresetStringList& FxFactoryPacks();
// The factory packs of a catalogue index: its own list when it has one, else
// FxFactoryPacks for an effect, else DefaultFactoryPacks.
const PresetStringList& GetFactoryPacks(std::uint32_t inInstrumentId);

// Old characteristic -> subtype, one table per old type (read by the type upgrade).
const PresetRenameTable& BassSubtypeByCharacteristic();
const PresetRenameTable& LeadSubtypeByCharacteristic();
const PresetRenameTable& PadSubtypeByCharacteristic();
const PresetRenameTable& SfxSubtypeByCharacteristic();
const PresetRenameTable& StringsSubtypeByCharacteristic();

// Old type -> current type.
const PresetRenameTable& PresetTypeRenames();
// Current type -> (old subtype -> current subtype).
const std::map<std::string, PresetRenameTable>& PresetSubtypeRenames();
// Old characteristic -> current one; an empty replacement drops the value.
const PresetRenameTable& PresetCharacteristicRenames();

// The set of an instrument: the effect tables when its category is Effects.
const PresetListTable& GetSubtypesByType(std::uint32_t inInstrumentId);
const PresetListTable& GetCharacteristics(std::uint32_t inInstrumentId);

// The first type, in key order, whose subtype list holds the subtype.
std::optional<std::string> FindTypeOfSubtype(const PresetListTable& inSubtypesByType, std::string_view inSubtype);
// Keeps the given type names that PresetTypes lists, in PresetTypes' order.
PresetStringList SortTypesForDisplay(const PresetStringList& inTypes);

// Whether a list holds a text (exact, case-sensitive).
bool ListContains(const PresetStringList& inList, std::string_view inText);

} // namespace Vorlake::JuceVorlakeLib
