/*
 * Maps an instrument id to its name, generation, category and related tables, and maps names back
 * to ids. Everything rests on one constant array whose position is the id; the small maps for
 * variations, successors, renames and short names refer to it by that number or by full name and
 * have to be kept in step with it by hand. An id outside the array gives an empty, zero or false
 * result, and a name that matches nothing gives id 0. Full names are not stored but composed from
 * name, suffix and generation, so a search by full name builds its candidates anew on each call.
 */
#include "Preset/InstrumentCatalog.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

// Short forms for the category column of the table below. NoCategory is used there by entry 0
// alone, which stands for no instrument.
constexpr InstrumentCategory kNone = InstrumentCategory::NoCategory;
constexpr InstrumentCategory kAnalog = InstrumentCategory::AnalogSynthesizers;
constexpr InstrumentCategory kDigital = InstrumentCategory::DigitalSynthesizers;
constexpr InstrumentCategory kPiano = InstrumentCategory::Pianos;
constexpr InstrumentCategory kOrgan = InstrumentCategory::Organs;
constexpr InstrumentCategory kVocal = InstrumentCategory::Vocals;
constexpr InstrumentCategory kString = InstrumentCategory::Strings;
constexpr InstrumentCategory kSampler = InstrumentCategory::Samplers;
constexpr InstrumentCategory kOther = InstrumentCategory::Other;
constexpr InstrumentCategory kEffect = InstrumentCategory::Effects;
constexpr InstrumentCategory kCompanion = InstrumentCategory::Companion;

// Stored indices: never reorder, only fill.
constexpr std::array<InstrumentCatalogEntry, kInstrumentCount> kCatalog = {{
    /*   0 */ {"", 0, "", kNone, "", ""},
    /*   1 */ {"Meridox", 4, "meridox2", kOther, " ", "meridox"},
    /*   2 */ {"Aldern", 1, "aldern", kAnalog, "", "aldern"},
    /*   3 */ {"Brevik", 1, "brevik", kAnalog, "", "brevik"},
    /*   4 */ {"Calyra", 1, "calyra", kDigital, "", "calyra"},
    /*   5 */ {"Dovetail", 1, "dovetail", kDigital, "", "dovetail"},
    /*   6 */ {"Emberline", 1, "emberline", kAnalog, "", "emberline"},
    /*   7 */ {"Fennick", 1, "fennick", kDigital, "", "fennick"},
    /*   8 */ {"Garrowin", 1, "garrowin", kAnalog, "", "garrowin"},
    /*   9 */ {"Halvard", 1, "halvard", kDigital, "", "halvard"},
    /*  10 */ {"Istrel", 1, "istrel", kSampler, "", "istrel"},
    /*  11 */ {"Jorvane", 1, "jorvane", kAnalog, "", "jorvane"},
    /*  12 */ {"Kestrin", 1, "kestrin", kDigital, "", "kestrin"},
    /*  13 */ {"Lunvar", 1, "lunvar", kAnalog, "", "lunvar"},
    /*  14 */ {"Morrow", 1, "morrow", kDigital, "", "morrow"},
    /*  15 */ {"Norvik", 3, "norvik", kAnalog, " V", "norvik-v"},
    /*  16 */ {"Orsolo", 1, "orsolo", kString, "", "orsolo"},
    /*  17 */ {"Pellan", 1, "pellan", kDigital, "", "pellan"},
    /*  18 */ {"Quillon", 1, "quillon", kAnalog, "", "quillon"},
    /*  19 */ {"Rastel", 1, "rastel", kVocal, "", "rastel"},
    /*  20 */ {"Sorvane", 1, "sorvane", kDigital, "", "sorvane"},
    /*  21 */ {"Tamber", 1, "tamber", kAnalog, "", "tamber"},
    /*  22 */ {"Ulvane Grand", 2, "ulvanegrand", kPiano, " V", "ulvane-grand-v"},
    /*  23 */ {"Veyra", 1, "veyra", kDigital, "", "veyra"},
    /*  24 */ {"Wendel", 1, "wendel", kAnalog, "", "wendel"},
    /*  25 */ {"KYV", 1, "kyv", kDigital, " V", "kyv-v"},
    /*  26 */ {"Tinefield", 1, "tinefield", kPiano, "", "tinefield"},
    /*  27 */ {"Yarrow", 1, "yarrow", kDigital, "", "yarrow"},
    /*  28 */ {"Zenthe", 1, "zenthe", kDigital, "", "zenthe"},
    /*  29 */ {"Astrel", 1, "astrel", kAnalog, "", "astrel"},
    /*  30 */ {"Borrin", 1, "borrin", kDigital, "", "borrin"},
    /*  31 */ {"Cindral", 1, "cindral", kAnalog, "", "cindral"},
    /*  32 */ {"Dannick", 1, "dannick", kSampler, "", "dannick"},
    /*  33 */ {"Elvoria", 1, "elvoria", kDigital, "", "elvoria"},
    /*  34 */ {"Fjordane", 1, "fjordane", kAnalog, "", "fjordane"},
    /*  35 */ {"Chapelwood", 1, "chapelwood", kOrgan, "", "chapelwood"},
    /*  36 */ {"Harwin", 1, "harwin", kDigital, "", "harwin"},
    /*  37 */ {"Ilmare", 1, "ilmare", kAnalog, "", "ilmare"},
    /*  38 */ {"Jessamy", 1, "jessamy", kString, "", "jessamy"},
    /*  39 */ {"Korvel", 1, "korvel", kDigital, "", "korvel"},
    /*  40 */ {"Brevik", 2, "brevik", kAnalog, " ", "brevik-2"},
    /*  41 */ {"Lorrow", 1, "lorrow", kVocal, "", "lorrow"},
    /*  42 */ {"Mavrin", 1, "mavrin", kDigital, "", "mavrin"},
    /*  43 */ {"Nesterin", 1, "nesterin", kAnalog, "", "nesterin"},
    /*  44 */ {"Oakvale", 1, "oakvale", kSampler, "", "oakvale"},
    /*  45 */ {"Calyra", 2, "calyra", kDigital, " ", "calyra-2"},
    /*  46 */ {"Pyrrhen", 1, "pyrrhen", kDigital, "", "pyrrhen"},
    /*  47 */ {"Quenby", 1, "quenby", kAnalog, "", "quenby"},
    /*  48 */ {"Rovane", 2, "rovane", kDigital, " V", "rovane-v"},
    /*  49 */ {"Selvarin", 1, "selvarin", kString, "", "selvarin"},
    /*  50 */ {"Duolith", 1, "duolith", kCompanion, "", "duolith"},
    /*  51 */ {"Umbrin", 1, "umbrin", kDigital, "", "umbrin"},
    /*  52 */ {"Varro", 1, "varro", kAnalog, "", "varro"},
    /*  53 */ {"Hallmere", 1, "hallmere", kOrgan, "", "hallmere"},
    /*  54 */ {"Wyncombe", 1, "wyncombe", kDigital, "", "wyncombe"},
    /*  55 */ {"Xarvel", 1, "xarvel", kDigital, "", "xarvel"},
    /*  56 */ {"Yselin", 1, "yselin", kVocal, "", "yselin"},
    /*  57 */ {"Halvard", 2, "halvard", kDigital, " ", "halvard-2"},
    /*  58 */ {"Zorlan", 1, "zorlan", kAnalog, "", "zorlan"},
    /*  59 */ {"Arvel", 1, "arvel", kDigital, "", "arvel"},
    /*  60 */ {"Meridox", 5, "meridox2", kOther, " V", "meridox-v"},
    /*  61 */ {"Bellrow", 1, "bellrow", kSampler, "", "bellrow"},
    /*  62 */ {"Corrin", 1, "corrin", kDigital, "", "corrin"},
    /*  63 */ {"Dunmaren", 1, "dunmaren", kAnalog, "", "dunmaren"},
    /*  64 */ {"Emberline", 2, "emberline", kAnalog, " ", "emberline-2"},
    /*  65 */ {"Estrel", 1, "estrel", kDigital, "", "estrel"},
    /*  66 */ {"Faywind", 3, "faywind", kDigital, " V", "faywind-v"},
    /*  67 */ {"Glenmar", 1, "glenmar", kString, "", "glenmar"},
    /*  68 */ {"Hollisar", 1, "hollisar", kDigital, "", "hollisar"},
    /*  69 */ {"Rime Delay", 1, "rimedelay", kEffect, "", "rime-delay"},
    /*  70 */ {"Orsolo", 2, "orsolo", kString, " ", "orsolo-2"},
    /*  71 */ {"Harrow Reverb", 2, "harrowreverb", kEffect, "", "harrow-reverb"},
    /*  72 */ {"Isveld", 1, "isveld", kDigital, "", "isveld"},
    /*  73 */ {"Quillon", 2, "quillon", kAnalog, " ", "quillon-2"},
    /*  74 */ {"Kaldera", 1, "kaldera", kDigital, "", "kaldera"},
    /*  75 */ {"Lyssen", 1, "lyssen", kAnalog, "", "lyssen"},
    /*  76 */ {"Fennick", 2, "fennick", kDigital, " ", "fennick-2"},
    /*  77 */ {"Drift Chorus", 2, "driftchorus", kEffect, "", "drift-chorus"},
    /*  78 */ {"Ember Drive", 2, "emberdrive", kEffect, "", "ember-drive"},
    /*  79 */ {"Mirelle", 1, "mirelle", kVocal, "", "mirelle"},
    /*  80 */ {"Pellan", 2, "pellan", kDigital, " ", "pellan-2"},
    /*  81 */ {"Nolwen", 1, "nolwen", kDigital, "", "nolwen"},
    /*  82 */ {"Prism Phaser", 2, "prismphaser", kEffect, "", "prism-phaser"},
    /*  83 */ {"Garrowin", 2, "garrowin", kAnalog, " ", "garrowin-2"},
    /*  84 */ {"Tessel Filter", 2, "tesselfilter", kEffect, "", "tessel-filter"},
    /*  85 */ {"Zenthe", 2, "zenthe", kDigital, " ", "zenthe-2"},
    /*  86 */ {"Lumen Reverb", 2, "lumenreverb", kEffect, "", "lumen-reverb"},
    /*  87 */ {"Quarry Delay", 1, "quarrydelay", kEffect, "", "quarry-delay"},
    /*  88 */ {"Tallow Compressor", 1, "tallowcompressor", kEffect, "", "tallow-compressor"},
    /*  89 */ {"Sable EQ", 1, "sableeq", kEffect, "", "sable-eq"},
    /*  90 */ {"Wisp Chorus", 1, "wispchorus", kEffect, "", "wisp-chorus"},
    /*  91 */ {"Flint Distortion", 1, "flintdistortion", kEffect, "", "flint-distortion"},
    /*  92 */ {"Marrow Filter", 1, "marrowfilter", kEffect, "", "marrow-filter"},
    /*  93 */ {"Ripple Flanger", 1, "rippleflanger", kEffect, "", "ripple-flanger"},
    /*  94 */ {"Cinder Crusher", 1, "cindercrusher", kEffect, "", "cinder-crusher"},
    /*  95 */ {"Vesper Shimmer", 1, "vespershimmer", kEffect, "", "vesper-shimmer"},
    /*  96 */ {"Strata Chain", 3, "stratachain", kEffect, "", "strata-chain"},
    /*  97 */ {"Glass Limiter", 1, "glasslimiter", kEffect, "", "glass-limiter"},
    /*  98 */ {"Hollow Tremolo", 1, "hollowtremolo", kEffect, "", "hollow-tremolo"},
    /*  99 */ {"Pivot Pitch", 1, "pivotpitch", kEffect, "", "pivot-pitch"},
    /* 100 */ {"Brume Gate", 1, "brumegate", kEffect, "", "brume-gate"},
    /* 101 */ {"Orbit Stereo", 2, "orbitstereo", kEffect, "", "orbit-stereo"},
    /* 102 */ {"Tangle Phaser", 1, "tanglephaser", kEffect, "", "tangle-phaser"},
    /* 103 */ {"Loom Tape", 1, "loomtape", kEffect, "", "loom-tape"},
    /* 104 */ {"Crest Transient", 1, "cresttransient", kEffect, "", "crest-transient"},
}};

// What GetEntry hands out for an index outside the table. It has static storage, so the returned
// reference stays valid like one into the table.
constexpr InstrumentCatalogEntry kEmptyEntry{};

// Entries whose generation is above 1 but must not show in the full name. They are of two kinds:
// instruments whose suffix is already " V" (60 would otherwise read "Meridox V5") and effects of a
// later generation (71 would read "Harrow Reverb2"). Entry 25 also has the suffix " V" but needs
// no place here, because its generation is 1.
constexpr std::array<std::uint32_t, 13> kNoVersionSet = {15, 22, 48, 60, 66, 71, 77, 78, 82, 84, 86, 96, 101};

// Position is the numeric value of InstrumentCategory, so both lists must keep the same order:
// Effects is 9 and finds "Effects" as the tenth name.
constexpr std::array<std::string_view, 11> kCategoryNames = {"No Category",
                                                             "Analog Synthesizers",
                                                             "Digital Synthesizers",
                                                             "Pianos",
                                                             "Organs",
                                                             "Vocals",
                                                             "Strings",
                                                             "Samplers",
                                                             "Other",
                                                             "Effects",
                                                             "Companion"};

} // namespace

std::string_view GetInstrumentCategoryName(InstrumentCategory inCategory)
{
    // The enum may have been cast from a stored number, so the value is compared with the table
    // size before it is used; 11 and above give an empty view.
    const auto index = static_cast<std::uint32_t>(inCategory);
    return index < kCategoryNames.size() ? kCategoryNames[index] : std::string_view();
}

bool IsMultiPartInstrument(std::uint32_t inInstrumentId)
{
    // Both generations of Meridox count, as well as Duolith. An instrument added to this group has
    // to be named here, since the catalogue entry itself has no mark for it.
    return inInstrumentId == kMeridox4InstrumentId || inInstrumentId == kDuolithInstrumentId ||
           inInstrumentId == kMeridoxVInstrumentId;
}

const std::map<std::uint32_t, InstrumentVariation>& InstrumentVariations()
{
    // Built once by the lambda on the first call; initialisation of a local static is thread-safe,
    // and the map is constant afterwards, so references to it can be kept.
    static const std::map<std::uint32_t, InstrumentVariation> table = [] {
        // The order of names differs between the lists: "Mono" is at position 1 in the first and
        // at position 2 in the second. A position therefore has a meaning only together with its
        // instrument id.
        const std::vector<std::string> stereoMono = {"Stereo", "Mono"};
        const std::vector<std::string> stereoMonoToStereoMono = {"Stereo", "MonoToStereo", "Mono"};
        const std::vector<std::string> stereoMonoToStereo = {"Stereo", "MonoToStereo"};
        std::map<std::uint32_t, InstrumentVariation> built;
        // Id 0 gets an entry of its own, so a lookup for no instrument finds the single name
        // "Undefined" instead of nothing.
        built[0] = {"", {"Undefined"}, false};
        // Not every effect is listed in these three loops: 96, 99 and 101 have no variations, so a
        // caller must expect a failed find even for an effect.
        for (std::uint32_t id : {69u, 71u, 77u, 78u, 82u, 84u, 88u, 89u, 91u, 92u, 94u, 97u, 98u, 100u, 102u, 104u})
            built[id] = {"Variations", stereoMono, false};
        for (std::uint32_t id : {86u, 87u, 95u})
            built[id] = {"Variations", stereoMonoToStereoMono, false};
        for (std::uint32_t id : {90u, 93u, 103u})
            built[id] = {"Variations", stereoMonoToStereo, false};
        // The one entry here that belongs to a synthesizer rather than an effect; its parameter
        // name differs from the "Variations" used by the loops above.
        built[14] = {"Engine Model", {"Classic", "Modern", "Vintage"}, false};
        return built;
    }();
    return table;
}

// Each pair leads to the newest generation in one step, as no target is itself a key: 3 (Brevik)
// gives 40 (Brevik 2), and 40 has no entry. A third generation would have to replace the old
// target as well, or callers would need to follow a chain.
const std::map<std::uint32_t, std::uint32_t>& InstrumentUpgrades()
{
    static const std::map<std::uint32_t, std::uint32_t> table = {
        {1, 60}, {3, 40}, {4, 45}, {6, 64}, {7, 76}, {8, 83}, {9, 57}, {16, 70}, {17, 80}, {18, 73}, {28, 85},
    };
    return table;
}

// The new names are full names as GetFullName composes them with the version, so a renamed text
// can be handed to GetIndexFromFullName: "Harrow Verb" becomes "Harrow Reverb" and finds 71.
// "Meridox 4" is also still the full name of entry 1, so the result depends on whether the rename
// is applied first: 60 with it, 1 without.
const std::map<std::string, std::string>& InstrumentRenames()
{
    static const std::map<std::string, std::string> table = {
        {"Meridox 4", "Meridox V"},
        {"Tinefield EP", "Tinefield"},
        {"Harrow Verb", "Harrow Reverb"},
    };
    return table;
}

// The texts must differ from one another, because GetNameFromDisplayName searches this map
// backwards and stops at the first match.
const std::map<std::uint32_t, std::string>& InstrumentShortNames()
{
    static const std::map<std::uint32_t, std::string> table = {
        {22, "Ulvane"}, {26, "Tines"},  {35, "Chapel"}, {50, "Duo"},    {60, "Multi"},
        {86, "Lumen"},  {88, "Tallow"}, {91, "Flint"},  {96, "Strata"}, {104, "Crest"},
    };
    return table;
}

namespace InstrumentCatalog
{

// Gives the array itself without a copy; its size is fixed at compile time by kInstrumentCount.
const std::array<InstrumentCatalogEntry, kInstrumentCount>& GetEntries()
{
    return kCatalog;
}

const InstrumentCatalogEntry& GetEntry(std::uint32_t inIndex)
{
    // Preset ids are signed where they are stored; a negative one converted to this unsigned type
    // becomes a very large index and ends at the empty entry too.
    return inIndex < kInstrumentCount ? kCatalog[inIndex] : kEmptyEntry;
}

// Generations of one instrument share this name: 3 and 40 both give "Brevik". Use GetFullName
// where they must be told apart.
std::string GetName(std::uint32_t inIndex)
{
    return std::string(GetEntry(inIndex).name);
}

// Gives "Ulvane" for 22 and, lacking a short name, "Aldern" for 2.
std::string GetDisplayName(std::uint32_t inIndex)
{
    const auto& shortNames = InstrumentShortNames();
    if (const auto it = shortNames.find(inIndex); it != shortNames.end())
        return it->second;
    return GetName(inIndex);
}

// Reverses GetDisplayName as far as the name, not the index: "Multi" belongs to 60 and gives
// "Meridox", which GetIndexFromName then resolves to 1, the first entry of that name.
std::string GetNameFromDisplayName(std::string_view inName)
{
    for (const auto& [index, shortName] : InstrumentShortNames())
        if (shortName == inName)
            return GetName(index);
    return std::string(inName);
}

// Compares the exact text, including case. Where generations share a name the lowest index wins,
// so "Calyra" gives 4 and 45 is not reachable this way.
std::uint32_t GetIndexFromName(std::string_view inName)
{
    for (std::uint32_t index = 0; index < kInstrumentCount; ++index)
        if (kCatalog[index].name == inName)
            return index;
    return 0;
}

// Tells generations apart where GetIndexFromName cannot: "Brevik" gives 3 and "Brevik 2" gives 40.
// Up to 105 strings are composed per call, so a caller with many names does better to keep the
// results.
std::uint32_t GetIndexFromFullName(std::string_view inName)
{
    for (std::uint32_t index = 0; index < kInstrumentCount; ++index)
        if (GetFullName(index, true) == inName)
            return index;
    return 0;
}

// A linear search is enough for thirteen numbers, and it keeps the list free of any need to be
// sorted.
bool IsInNoVersionSet(std::uint32_t inIndex)
{
    return std::find(kNoVersionSet.begin(), kNoVersionSet.end(), inIndex) != kNoVersionSet.end();
}

// The suffix brings its own leading blank, so nothing is inserted between the pieces: entry 40 is
// "Brevik" + " " + "2", and entry 60 is "Meridox" + " V" with its 5 left out.
std::string GetFullName(std::uint32_t inIndex, bool inWithVersion)
{
    // Entry 0 is excluded along with indices past the end, so no instrument has no full name.
    if (inIndex == 0 || inIndex >= kInstrumentCount)
        return {};
    const InstrumentCatalogEntry& entry = kCatalog[inIndex];
    std::string fullName(entry.name);
    fullName += entry.suffix;
    // A first generation carries no number: entry 3 stays "Brevik", not "Brevik1".
    if (inWithVersion && !IsInNoVersionSet(inIndex) && entry.version > 1)
        fullName += std::to_string(entry.version);
    return fullName;
}

// The generation as stored, also for entries whose full name hides it: 60 gives 5. Both 0 and an
// index past the end give 0.
std::uint32_t GetVersion(std::uint32_t inIndex)
{
    return GetEntry(inIndex).version;
}

InstrumentCategory GetCategory(std::uint32_t inIndex)
{
    return GetEntry(inIndex).category;
}

bool IsEffect(std::uint32_t inIndex)
{
    return GetCategory(inIndex) == InstrumentCategory::Effects;
}

// Looks at the key side of the map alone: 1 is superseded by 60, while 60 itself is not.
bool IsSuperseded(std::uint32_t inIndex)
{
    return InstrumentUpgrades().count(inIndex) != 0;
}

// Collected from the category column on each call, so a new effect in the table shows up without a
// second list to maintain. The result begins 69, 71, 77.
std::vector<std::uint32_t> GetEffectIndices()
{
    std::vector<std::uint32_t> indices;
    for (std::uint32_t index = 0; index < kInstrumentCount; ++index)
        if (kCatalog[index].category == InstrumentCategory::Effects)
            indices.push_back(index);
    return indices;
}

} // namespace InstrumentCatalog

} // namespace Vorlake::JuceVorlakeLib
