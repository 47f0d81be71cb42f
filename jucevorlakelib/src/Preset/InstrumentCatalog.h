// The catalogue of the maker's instruments and effects. Its index is the
// instrument id stored in presets, the preset database and playlists, so an
// entry never moves once published.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

enum class InstrumentCategory : std::uint32_t
{
    NoCategory = 0,
    AnalogSynthesizers = 1,
    DigitalSynthesizers = 2,
    Pianos = 3,
    Organs = 4,
    Vocals = 5,
    Strings = 6,
    Samplers = 7,
    Other = 8,
    Effects = 9,
    Companion = 10,
};

// Names of the categories as the browser shows them ("No Category" .. "Companion").
std::string_view GetInstrumentCategoryName(InstrumentCategory inCategory);

struct InstrumentCatalogEntry
{
    std::string_view name;       // name without generation mark
    std::uint32_t version = 0;   // generation number
    std::string_view identifier; // compact lower-case identifier
    InstrumentCategory category = InstrumentCategory::NoCategory;
    std::string_view suffix; // " V", " " or ""
    std::string_view slug;   // lower-case hyphenated identifier
};

// Number of catalogue entries; an index is valid when it is below this.
inline constexpr std::uint32_t kInstrumentCount = 105;

// Instrument ids the system itself depends on.
inline constexpr std::uint32_t kNoInstrumentId = 0;
inline constexpr std::uint32_t kMeridox4InstrumentId = 1;
inline constexpr std::uint32_t kKyvInstrumentId = 25;
inline constexpr std::uint32_t kDuolithInstrumentId = 50;
inline constexpr std::uint32_t kMeridoxVInstrumentId = 60;

// Instruments that hold other instruments' presets as parts (1, 50 and 60).
bool IsMultiPartInstrument(std::uint32_t inInstrumentId);

// The variations an instrument offers and the preset value that selects one.
struct InstrumentVariation
{
    std::string parameterName;
    std::vector<std::string> names;
    bool flag = false;
};

// Companion tables of the catalogue (process-wide constants, built on first use).
const std::map<std::uint32_t, InstrumentVariation>& InstrumentVariations();
// Older generation -> newer generation.
const std::map<std::uint32_t, std::uint32_t>& InstrumentUpgrades();
// Former full name -> current full name.
const std::map<std::string, std::string>& InstrumentRenames();
// Index -> short display name used in lists.
const std::map<std::uint32_t, std::string>& InstrumentShortNames();

namespace InstrumentCatalog
{
// The whole table, indices 0 to 104.
const std::array<InstrumentCatalogEntry, kInstrumentCount>& GetEntries();
// The entry of an index; the empty entry (empty strings, 0) from 105 on.
const InstrumentCatalogEntry& GetEntry(std::uint32_t inIndex);

std::string GetName(std::uint32_t inIndex);
// The short name of InstrumentShortNames when the index has one, else GetName.
std::string GetDisplayName(std::uint32_t inIndex);
// The catalogue name of the entry whose short name is the given name; the
// given name unchanged when no short name equals it.
std::string GetNameFromDisplayName(std::string_view inName);
// The lowest index whose name equals the given name; 0 when none does.
std::uint32_t GetIndexFromName(std::string_view inName);
// The lowest index whose full name with version equals the given name; 0 when none does.
std::uint32_t GetIndexFromFullName(std::string_view inName);
// name + suffix (+ version when asked for, above 1 and not in the no-version set).
std::string GetFullName(std::uint32_t inIndex, bool inWithVersion);
// Whether the full name never shows the version (15, 22, 48, 60, ...).
bool IsInNoVersionSet(std::uint32_t inIndex);

std::uint32_t GetVersion(std::uint32_t inIndex);
InstrumentCategory GetCategory(std::uint32_t inIndex);
// Category Effects; an index of 105 or more is not an effect.
bool IsEffect(std::uint32_t inIndex);
// The index is a key of InstrumentUpgrades (a newer generation exists).
bool IsSuperseded(std::uint32_t inIndex);
// Indices of every entry in the Effects category, ascending.
std::vector<std::uint32_t> GetEffectIndices();
} // namespace InstrumentCatalog

} // namespace Vorlake::JuceVorlakeLib
