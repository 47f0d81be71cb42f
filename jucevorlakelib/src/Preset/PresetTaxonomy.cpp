/*
 * Holds the preset vocabulary as function-local constant tables and answers lookups on them.
 * UpgradeTypes, FilterCharacteristics and ForceTypeFromSubtype ask for the table that fits an
 * instrument, and InstrumentCatalog::IsEffect decides between the instrument and the effect set.
 * The texts are matched exactly and are also what presets store, so changing one spelling changes
 * which stored presets still match. The rename tables feed a fixed sequence in UpgradeTypes:
 * subtype from old characteristics, then type, then subtype by type, then the characteristics
 * themselves. No call order is needed, since each accessor builds its own table when first called
 * and returns a reference that stays valid while the program runs.
 */
#include "Preset/PresetTaxonomy.h"

#include "Preset/InstrumentCatalog.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{

// The order written here is for reading only: the map iterates from "Bass" and "Brass & Winds" to
// "Vocal". Display order comes from PresetTypes, so a type added here must be added there too, or
// SortTypesForDisplay drops it. No subtype has two owners in this table, which makes the type
// found for a subtype unambiguous.
const PresetListTable& PresetSubtypesByType()
{
    // "Template" and "Custom" have empty lists but must stay as keys, because UpgradeTypes treats
    // a type missing from the keys as unknown. With no subtypes of their own they never hold a
    // preset in ForceTypeFromSubtype: type "Custom" with subtype "Kick" becomes "Drums", while a
    // subtype that no list holds leaves "Custom" in place.
    static const PresetListTable table = {
        {"Bass", {"Bass Line", "Hard Bass", "Plucked Bass", "Soft Bass", "Sub Bass"}},
        {"Brass & Winds",
         {"Brass Acoustic", "Brass Hybrid", "Brass Synth", "Winds Acoustic", "Winds Hybrid", "Winds Synth"}},
        {"Keys",
         {"Classic Synth Keys", "Lofi Keys", "Evolving Keys", "Percussive Keys", "Plucked Keys", "Bells", "Mallets"}},
        {"Lead",
         {"Solo Lead", "Poly Lead", "Big Lead", "Hard Lead", "Soft Lead", "Percussive Lead", "Plucked Lead",
          "Dirty Lead", "Synced Lead"}},
        {"Pad", {"Choir", "Atmosphere", "Classic Synth Pad", "Evolving Pad", "Bright Pad", "Strings Pad"}},
        {"Drums",
         {"Clap", "Cowbell", "Cymbal", "High Hat", "Kick", "Drum Kit", "Snare", "Tom", "Percussion", "Creative Drums",
          "Drum Loop"}},
        {"Sound Effects",
         {"Ambient SFX", "Nature Sounds", "Soundtrack", "Noise", "Creative SFX", "Machines", "Hit", "Sweeps", "Drone"}},
        {"Sequence", {"Arpeggio", "Rhythmic Sequence", "Noise Sequence", "Melodic Sequence"}},
        {"Strings", {"Bowed Strings", "Plucked Strings", "String Ensemble", "Guitar"}},
        {"Piano", {"Acoustic Grand", "Acoustic Upright", "Hybrid", "Percussive"}},
        {"Electric Piano", {"Clavinet", "Classic EP", "Creative EP", "Digital Piano"}},
        {"Organ", {"Combo Organ", "Synth Organ", "Tonewheel Organ", "Pipe Organ"}},
        {"Vocal", {"Real Choir", "Synth Choir", "Vocoder"}},
        {"Template", {}},
        {"Custom", {}},
    };
    return table;
}

const PresetListTable& FxPresetSubtypesByType()
{
    // "Doubler" stands under both Delay and Pitch, and "Enhancer" under both Other and Stereo. A
    // search by subtype alone therefore depends on key order, which is why ForceTypeFromSubtype
    // first checks whether the current type already owns the subtype. "Template" is a type here
    // and also a subtype of Other.
    static const PresetListTable table = {
        {"EQ",
         {"Classic EQ", "Dynamic EQ", "Graphical EQ", "Loudness Curve", "M/S EQ", "Resonant EQ", "Telephone FX", "Tilt",
          "Vocal Presence"}},
        {"Filter",
         {"Bandpass", "Comb Filter", "Envelope Filter", "Formant", "High pass", "Low pass", "Modulated Filter",
          "Multimode Filter", "Notch Filter", "Sequenced Filter", "Static Filter", "Wah FX"}},
        {"Dynamics",
         {"Clipper", "Compressor", "De-Esser", "Ducker", "Expander", "Gate", "Glue Comp", "Limiter", "Multiband Comp",
          "Levelling", "Transient Shaper", "Wobble"}},
        {"Reverb",
         {"Ambience Reverb", "Chamber", "Church Reverb", "Early Reflections", "FX Reverb", "Gated Reverb", "Hall",
          "IR Reverb", "Non Linear", "Plate", "Reverse Reverb", "Room", "Spring", "Studio Reverb"}},
        {"Delay",
         {"Analog Delay", "Creative Delay", "Digital Delay", "Doubler", "Looper", "M/S Delay", "Modulated Delay",
          "Multi-tap Delay", "Ping-Pong Delay", "Slap Delay", "Tape Delay"}},
        {"Modulation",
         {"Chorus", "Flanger", "Rotator", "Panner", "Phaser", "Ring Mod", "Sequenced Modulation", "Tremolo", "Vibrato",
          "Frequency Shifter"}},
        {"Distortion",
         {"Bass Amp", "Bitcrusher", "Cabinet & Speaker", "Feedback", "Fuzz", "Guitar Amp", "Multiband Distortion",
          "Overdrive", "Preamp", "Saturation", "Tube Distortion", "Waveshaper"}},
        {"Pitch",
         {"Arpeggiator", "Pitch Shifter", "Doubler", "Granular", "Harmonizer", "MicroShift", "Pitch Correction",
          "Octaver", "Unison/Spread", "Vocoder", "Tape Stop"}},
        {"Utilities",
         {"Audio Repair", "Dithering", "Gain", "Metering", "Noise Reduction", "Signal Generator", "Tuner", "Modulator",
          "Phase Correction"}},
        {"FX Chain", {"Bus Processing", "Channel Strip", "Mastering", "Mixing", "Multi FX"}},
        {"Other",
         {"Enhancer", "Exciter", "Imaging", "Mechanical", "Phase Shifter", "Spectral FX", "Sub Bass", "Surround",
          "Tape", "Template", "Time Stretch", "Vinyl"}},
        {"Rhythmic", {"Gated Rhythm", "Stutter", "Beat Repeat", "Groove & Swing", "Sequenced"}},
        {"Transition", {"Sweeps", "Risers"}},
        {"Texture", {"Crackles", "Ambiance", "Slow Movement", "Reverse"}},
        {"Stereo", {"Enhancer", "Modulated Stereo"}},
        {"Experimental", {"Glitches", "Sci-Fi"}},
        {"Template", {}},
        {"Custom", {}},
    };
    return table;
}

const PresetStringList& PresetTypes()
{
    // Must list the same names as the keys of PresetSubtypesByType, as nothing checks the two
    // against each other. Only "Custom" and "Template" are shared with the effect types.
    static const PresetStringList list = {"Bass",           "Keys",  "Lead",          "Pad",           "Piano",
                                          "Electric Piano", "Organ", "Strings",       "Brass & Winds", "Drums",
                                          "Sequence",       "Vocal", "Sound Effects", "Custom",        "Template"};
    return list;
}

const PresetListTable& PresetCharacteristics()
{
    // The group names are keys that presets store as well. UpgradeTypes puts an old value into the
    // first group that lists it, in the order Characteristics, Genres, Styles, so a value should
    // stand in one group only. A value that no group lists goes to "Characteristics", where
    // FilterCharacteristics later erases it; "Ad Libs" without its leading space would go that
    // way.
    static const PresetListTable table = {
        {"Characteristics",
         {"Acoustic",      "Additive",  " Ad Libs", // the leading space is part of the stored value
          "Amp",           "Analog",    "Arpeggiated", "Chord",  "Delay",  "Digital",     "Distorted", "Dry",
          "Ensemble",      "Evolving",  "Filtered",    "FM",     "Gated",  "Glide",       "Glitch",    "Granular",
          "Hoover",        "Hybrid",    "Layered",     "Leslie", "Long",   "Multi/Split", "Natural",   "Noise",
          "Phrases",       "Processed", "Random",      "Reese",  "Reverb", "Reversed",    "Rise",      "Sample-based",
          "Sequence/Loop", "Short",     "Slow Attack", "Solo",   "Stab",   "Synced",      "Synth",     "Transient",
          "Tribute",       "Vibrato",   "Wah"}},
        {"Styles", {"Acid", "Airy",  "Atmospheric", "Bizarre", "Bright",     "Classic", "Clean",  "Complex", "Dark",
                    "Deep", "Dirty", "Funky",       "Hard",    "Harsh",      "Huge",    "Mellow", "Melodic", "Punchy",
                    "Sad",  "Sharp", "Simple",      "Soft",    "Soundscape", "Thin",    "Warm"}},
        {"Genres",
         {"60s",         "70s",         "80s",        "90s",         "Ambient",      "Bass Music",  "Berlin",
          "Breakbeat",   "Chiptune",    "Cinematic",  "Classical",   "Disco",        "Detroit",     "Downtempo",
          "Drum & Bass", "Dub/Reggae",  "Dubstep",    "Electro",     "Experimental", "Footwork",    "Funk",
          "Fusion",      "Future Bass", "Game Audio", "Grime",       "Hard Techno",  "Heavy Metal", "Hip Hop/Trap",
          "House",       "IDM",         "Industrial", "Indie Dance", "Jazz/Blues",   "Jungle",      "Latin",
          "Lofi",        "Minimal",     "Modern",     "Pop",         "Psytrance",    "Reggaeton",   "Rock",
          "Soundtrack",  "Soul/R&B",    "Synthwave",  "Techno",      "Trance",       "Trip Hop",    "Tropical House",
          "UK Garage",   "World"}},
    };
    return table;
}

const PresetListTable& FxPresetCharacteristics()
{
    // Not interchangeable with the instrument lists even where the meaning is the same: this set
    // writes "Dub / Reggae" and "Jazz / Blues" with spaces, the other "Dub/Reggae" and
    // "Jazz/Blues", and the comparison is exact.
    static const PresetListTable table = {
        {"Characteristics",
         {"Acoustic",      "Bass",         "Digital",      "Distorted",  "Drums",       "Envelope Follower",
          "Evolving",      "Feedback",     "Filtered",     "Gated",      "Guitar",      "Keys",
          "LFO",           "Long Release", "Mechanical",   "Mono",       "Noise",       "Orchestral",
          "Parallel",      "Piano",        "Plucks",       "Random",     "Resonant",    "Reverse",
          "Rhythmic",      "Rotating",     "Sequenced",    "Short Tail", "Side Chain",  "Solid State",
          "Sound Effects", "Synth",        "Tempo-Synced", "Threshold",  "Transformer", "Transient",
          "Triggered",     "Tube",         "Vocals"}},
        {"Styles",
         {"Airy",   "Atmospheric", "Bizarre",  "Bright", "Chaotic", "Dark",   "Dusty",    "Fast",     "Glitchy",
          "Harsh",  "Hissy",       "Hypnotic", "Loud",   "Lush",    "Mellow", "Metallic", "Piercing", "Pulsating",
          "Sci-Fi", "Shimmer",     "Slammed",  "Slow",   "Subtle",  "Thick",  "Thin",     "Warm",     "Wide"}},
        {"Genres",
         {"60s",         "70s",          "80s",           "90s",        "Ambient",      "Bass Music",  "Berlin",
          "Breakbeat",   "Chiptune",     "Cinematic",     "Classical",  "Detroit",      "Disco",       "Downtempo",
          "Drum & Bass", "Dub / Reggae", "Dubstep",       "Electro",    "Experimental", "Footwork",    "Funk",
          "Fusion",      "Future Bass",  "Game Audio",    "Grime",      "Hard Techno",  "Heavy Metal", "Hip Hop / Trap",
          "House",       "IDM",          "Indie Dance",   "Industrial", "Jazz / Blues", "Jungle",      "Lofi",
          "Minimal",     "Modern",       "Neo-Classical", "Pop",        "Psytrance",    "Reggaeton",   "Rock",
          "Soul / R&B",  "Soundtrack",   "Synthwave",     "Techno",     "Trance",       "Trip Hop",    "Tropical House",
          "UK Garage",   "World"}},
    };
    return table;
}

const PresetStringList& DefaultFactoryPacks()
{
    // The conversions are spelled out because a string_view does not turn into a std::string
    // implicitly.
    static const PresetStringList list = {std::string(FactoryPackName), std::string(VintageFactoryPackName)};
    return list;
}

const PresetStringList& FxFactoryPacks()
{
    static const PresetStringList list = {"Factory", "Mono", "Stereo", "MonoToStereo"};
    return list;
}

namespace
{
// Factory-pack lists of the catalogue entries that ship packs of their own.
const std::map<std::uint32_t, const PresetStringList*>& OwnFactoryPacks()
{
    // These lists are static because the table below keeps their addresses; as plain locals they
    // would be gone after the first call. Each list replaces the default one instead of extending
    // it, so each repeats "Factory", and strata also repeats the effect packs before adding
    // "Chains".
    static const PresetStringList meridox = {"Factory", "Meridox Factory"};
    static const PresetStringList ulvane = {"Factory", "Concert Grand", "Studio Grand"};
    static const PresetStringList chapelwood = {"Factory", "Chapel Organs"};
    static const PresetStringList duolith = {"Factory", "Duolith Factory"};
    static const PresetStringList strata = {"Factory", "Mono", "Stereo", "MonoToStereo", "Chains"};
    // Two ids may point to one list, as both Meridox entries do, so an edit to that list reaches
    // both.
    static const std::map<std::uint32_t, const PresetStringList*> table = {
        {kMeridox4InstrumentId, &meridox},
        {kMeridoxVInstrumentId, &meridox},
        {22, &ulvane},
        {35, &chapelwood},
        {kDuolithInstrumentId, &duolith},
        {96, &strata},
    };
    return table;
}
} // namespace

const PresetStringList& GetFactoryPacks(std::uint32_t inInstrumentId)
{
    const auto& own = OwnFactoryPacks();
    // The own list is looked up before the category, so index 96 gets its five packs whatever
    // IsEffect says about it.
    if (const auto it = own.find(inInstrumentId); it != own.end())
        return *it->second;
    return InstrumentCatalog::IsEffect(inInstrumentId) ? FxFactoryPacks() : DefaultFactoryPacks();
}

const PresetRenameTable& BassSubtypeByCharacteristic()
{
    // UpgradeTypes walks the preset's old characteristics in their stored order and takes the
    // first one found here, so the preset's order decides and not the table's: "Short" before
    // "Dark" gives "Plucked Bass", the reverse gives "Sub Bass". With no match the subtype stays
    // empty. "Aggressive" and "Quiet" can still match because this lookup runs before
    // PresetCharacteristicRenames drops them.
    static const PresetRenameTable table = {
        {"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
        {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"},
    };
    return table;
}

const PresetRenameTable& LeadSubtypeByCharacteristic()
{
    // Every replacement is a subtype listed under "Lead", so the result needs no further renaming.
    static const PresetRenameTable table = {
        {"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"}, {"Dark", "Soft Lead"},  {"Ensemble", "Poly Lead"},
        {"Funky", "Solo Lead"},      {"Hard", "Hard Lead"},    {"Quiet", "Soft Lead"}, {"Short", "Plucked Lead"},
        {"Simple", "Solo Lead"},     {"Soft", "Soft Lead"},
    };
    return table;
}

const PresetRenameTable& PadSubtypeByCharacteristic()
{
    // "Ambient Pad" is an intermediate name that the current "Pad" list does not hold. For factory
    // presets UpgradeTypes replaces it at the end: old characteristics "Dark", "Soundtrack" give
    // "Ambient Pad" and then "Atmosphere", while "Dark" alone ends as "Classic Synth Pad".
    static const PresetRenameTable table = {
        {"Acid", "Bright Pad"},      {"Aggressive", "Bright Pad"},   {"Ambient", "Ambient Pad"},
        {"Bizarre", "Evolving Pad"}, {"Bright", "Bright Pad"},       {"Complex", "Evolving Pad"},
        {"Dark", "Ambient Pad"},     {"Digital", "Bright Pad"},      {"Hard", "Bright Pad"},
        {"Long", "Ambient Pad"},     {"Quiet", "Ambient Pad"},       {"Simple", "Ambient Pad"},
        {"Soft", "Ambient Pad"},     {"Soundtrack", "Evolving Pad"},
    };
    return table;
}

const PresetRenameTable& SfxSubtypeByCharacteristic()
{
    // Read for the old type "SFX", which UpgradeTypes changes to "Sound Effects" in the same step;
    // the replacements are subtypes of that new type.
    static const PresetRenameTable table = {
        {"Ambient", "Ambient SFX"},
        {"Noise", "Noise"},
        {"Soundtrack", "Soundtrack"},
    };
    return table;
}

const PresetRenameTable& StringsSubtypeByCharacteristic()
{
    // "Long" must be read here before the characteristic renames remove it from the old list.
    static const PresetRenameTable table = {
        {"Ensemble", "String Ensemble"},
        {"Long", "Bowed Strings"},
        {"Short", "Plucked Strings"},
    };
    return table;
}

const PresetRenameTable& PresetTypeRenames()
{
    // No replacement is itself a key, so one lookup settles the type and a second upgrade finds
    // nothing to do. Keep that when adding entries. The table applies to types only: "Guitar" and
    // "Percussion" remain valid as subtypes.
    static const PresetRenameTable table = {
        {"Percussive", "Drums"}, {"Percussion", "Drums"},  {"Brass", "Brass & Winds"},
        {"Synth Lead", "Lead"},  {"SFX", "Sound Effects"}, {"Guitar", "Keys"},
    };
    return table;
}

const std::map<std::string, PresetRenameTable>& PresetSubtypeRenames()
{
    // The outer key is the current type because the type is renamed first: "Brass" with "Woodwind"
    // is looked up under "Brass & Winds" and gives "Winds Acoustic". For a synthesizer
    // UpgradeTypes only tests whether the replacement contains "Brass", so the same preset gets
    // "Winds Synth" there; the wording of the replacements therefore matters. Only factory presets
    // are renamed this way.
    static const std::map<std::string, PresetRenameTable> table = {
        {"Piano",
         {{"Grand Piano", "Acoustic Grand"},
          {"Upright Piano", "Acoustic Upright"},
          {"Cinematic Piano", "Hybrid"},
          {"Creative Piano", "Hybrid"}}},
        {"Brass & Winds",
         {{"Orchestral Brass", "Brass Acoustic"},
          {"Creative Brass", "Brass Hybrid"},
          {"Wind Ensemble", "Winds Hybrid"},
          {"Woodwind", "Winds Acoustic"},
          {"Synth Brass", "Brass Synth"}}},
    };
    return table;
}

const PresetRenameTable& PresetCharacteristicRenames()
{
    // Applied to the old flat list of factory presets, not to the grouped characteristics. That is
    // why "Long" can be dropped here and still be a current value: UpgradeTypes later writes it
    // into the group in place of "Long Release". Results are gathered in a set, so "Pop/Rock" next
    // to "Pop" leaves one "Pop".
    static const PresetRenameTable table = {
        {"Soundscapes", "Soundscape"},
        {"Sequence", "Sequence/Loop"},
        {"Overdrive", "Distorted"},
        {"Pop/Rock", "Pop"},
        {"Hip Hop / Trap", "Hip Hop/Trap"},
        {"Aggressive", ""},
        {"Arpeggio", ""},
        {"Kick", ""},
        {"Synth Choir", ""},
        {"Woodwind", ""},
        {"Initial", ""},
        {"Long", ""},
        {"Phase", ""},
        {"Quiet", ""},
    };
    return table;
}

const PresetListTable& GetSubtypesByType(std::uint32_t inInstrumentId)
{
    // UpgradeTypes passes the id of the part it works on, so the slots of one preset can use
    // different sets.
    return InstrumentCatalog::IsEffect(inInstrumentId) ? FxPresetSubtypesByType() : PresetSubtypesByType();
}

const PresetListTable& GetCharacteristics(std::uint32_t inInstrumentId)
{
    return InstrumentCatalog::IsEffect(inInstrumentId) ? FxPresetCharacteristics() : PresetCharacteristics();
}

bool ListContains(const PresetStringList& inList, std::string_view inText)
{
    // Compares each entry with the view directly, without building a string. An empty list gives
    // false, and "pad" does not match "Pad".
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}

std::optional<std::string> FindTypeOfSubtype(const PresetListTable& inSubtypesByType, std::string_view inSubtype)
{
    // Key order settles shared subtypes: "Doubler" gives "Delay", never "Pitch", and "Enhancer"
    // gives "Other". A caller that already knows a type should test that type's list first, as
    // ForceTypeFromSubtype does.
    for (const auto& [type, subtypes] : inSubtypesByType)
        if (ListContains(subtypes, inSubtype))
            return type;
    return std::nullopt;
}

PresetStringList SortTypesForDisplay(const PresetStringList& inTypes)
{
    PresetStringList sorted;
    // Looping over the fixed list instead of the input gives the order and also removes repeats
    // and unknown names: "Template", "Bass", "Bass", "Reverb" becomes "Bass", "Template".
    for (const auto& type : PresetTypes())
        if (ListContains(inTypes, type))
            sorted.push_back(type);
    return sorted;
}

} // namespace Vorlake::JuceVorlakeLib
