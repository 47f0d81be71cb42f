/*
 * Checks the fixed vocabulary by which presets are sorted: types with their subtypes,
 * characteristics, factory pack names, and the tables that turn old names into current ones.
 * Instruments and effects have separate sets, and an instrument index chooses between them. The
 * expected content is written out in full, so a change to one of these tables has to be repeated
 * here. Names are compared exactly, with their case, spaces and order. Two small helpers reduce a
 * table to its keys and to its number of values. The tests share no state of their own and can run
 * in any order.
 */
#include "Preset/PresetTaxonomy.h"

#include "Preset/InstrumentCatalog.h"

#include <gtest/gtest.h>

#include <set>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

using Names = std::vector<std::string>;

// Adds up the lengths of the lists, so a name listed under two types counts twice and a type with
// an empty list adds nothing. The total shows at once that an entry was added or lost, before the
// rows tell which one.
std::size_t CountValues(const PresetListTable& inTable)
{
    std::size_t count = 0;
    for (const auto& [key, values] : inTable)
        count += values.size();
    return count;
}

// Returns the keys in the table's own iteration order. The expected lists are sorted by character
// code, which is why FX Chain stands before Filter in the effect table: a capital X comes before a
// small i.
Names Keys(const PresetListTable& inTable)
{
    Names keys;
    for (const auto& [key, values] : inTable)
        keys.push_back(key);
    return keys;
}

// Looks at the instrument set from three sides: its size, its complete rows, and its agreement
// with the separate list of types. The size and key checks are needed beside the rows, because the
// row loop looks up only the types it names and would not notice an extra one.
TEST(PresetTaxonomyTest, InstrumentTypesAndSubtypes)
{
    const auto& table = PresetSubtypesByType();
    EXPECT_EQ(table.size(), 15u);
    // The rows below add up to this: 5 + 6 + 7 + 9 + 6 + 11 + 9 + 4 + 4 + 4 + 4 + 4 + 3 is 76,
    // with nothing from Template and Custom.
    EXPECT_EQ(CountValues(table), 76u);
    EXPECT_EQ(Keys(table), (Names{"Bass", "Brass & Winds", "Custom", "Drums", "Electric Piano", "Keys", "Lead", "Organ",
                                  "Pad", "Piano", "Sequence", "Sound Effects", "Strings", "Template", "Vocal"}));

    // The rows may stand in any order, since they are looked up by key, but the names inside a row
    // must follow the table's order, because lists are compared element by element. Template and
    // Custom are present with an empty list, which is not the same as a missing key.
    const std::pair<const char*, Names> rows[] = {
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
    // at() throws on a missing key, so a type that has disappeared fails the test and does not
    // pass as an empty list. This matters for Template and Custom, whose expected lists are empty.
    for (const auto& [type, subtypes] : rows)
        EXPECT_EQ(table.at(type), subtypes) << type;

    // Every instrument subtype belongs to exactly one type.
    std::set<std::string> seen;
    // insert() reports in second whether the name was new, so the second appearance of a subtype
    // fails and is printed. With this rule a subtype name alone determines its type; the effect
    // table does not have that property.
    for (const auto& [type, subtypes] : table)
        for (const auto& subtype : subtypes)
            EXPECT_TRUE(seen.insert(subtype).second) << subtype;

    // This list holds the order of display, which is not alphabetical: Custom and Template come
    // last, and Keys directly follows Bass.
    EXPECT_EQ(PresetTypes(),
              (Names{"Bass", "Keys", "Lead", "Pad", "Piano", "Electric Piano", "Organ", "Strings", "Brass & Winds",
                     "Drums", "Sequence", "Vocal", "Sound Effects", "Custom", "Template"}));
    // Sorting a local list removes the display order, so that only the question remains whether
    // both sources name the same types. A type added to the table alone, or to the list alone,
    // fails here.
    Names sortedTypes = PresetTypes();
    std::sort(sortedTypes.begin(), sortedTypes.end());
    EXPECT_EQ(sortedTypes, Keys(table));
}

// The effect set is checked like the instrument set but without a uniqueness loop, because Doubler
// and Enhancer are each listed under two types. The lookups at the end fix what happens with such
// names.
TEST(PresetTaxonomyTest, EffectTypesAndSubtypes)
{
    const auto& table = FxPresetSubtypesByType();
    EXPECT_EQ(table.size(), 18u);
    // Doubler and Enhancer count once for each type that lists them, so 132 is a number of entries
    // and not of different names.
    EXPECT_EQ(CountValues(table), 132u);
    EXPECT_EQ(Keys(table), (Names{"Custom", "Delay", "Distortion", "Dynamics", "EQ", "Experimental", "FX Chain",
                                  "Filter", "Modulation", "Other", "Pitch", "Reverb", "Rhythmic", "Stereo", "Template",
                                  "Texture", "Transition", "Utilities"}));

    const std::pair<const char*, Names> rows[] = {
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
    for (const auto& [type, subtypes] : rows)
        EXPECT_EQ(table.at(type), subtypes) << type;

    // If two types list a subtype, the first type in key order is returned. Doubler is under Delay
    // and Pitch, and Delay sorts first.
    EXPECT_EQ(FindTypeOfSubtype(table, "Doubler"), "Delay");
    // Other sorts before Stereo. A caller whose preset already has the type Stereo can therefore
    // not use this lookup to confirm it.
    EXPECT_EQ(FindTypeOfSubtype(table, "Enhancer"), "Other");
    // The lookup searches the subtype lists and not the keys. Template is found because Other
    // lists it, not because a type has the same name.
    EXPECT_EQ(FindTypeOfSubtype(table, "Template"), "Other");
    EXPECT_EQ(FindTypeOfSubtype(table, "High pass"), "Filter");
    // Case matters, and a name that is not found gives nullopt rather than an empty string.
    EXPECT_EQ(FindTypeOfSubtype(table, "high pass"), std::nullopt);
    // Among the instruments Template is only a key with an empty list, so the same name finds
    // nothing here.
    EXPECT_EQ(FindTypeOfSubtype(PresetSubtypesByType(), "Template"), std::nullopt);
    EXPECT_EQ(FindTypeOfSubtype(PresetSubtypesByType(), "Guitar"), "Strings");
}

// Both sets have the same three categories, but the lists differ in content, spelling and order,
// so one set cannot stand in for the other.
TEST(PresetTaxonomyTest, Characteristics)
{
    const auto& table = PresetCharacteristics();
    EXPECT_EQ(Keys(table), (Names{"Characteristics", "Genres", "Styles"}));
    // The leading space of Ad Libs is part of the stored name. The order of the list is fixed as
    // well and is not plain character order, in which the space would put that name first.
    EXPECT_EQ(table.at("Characteristics"),
              (Names{"Acoustic",    "Additive",    " Ad Libs", "Amp",       "Analog",       "Arpeggiated",
                     "Chord",       "Delay",       "Digital",  "Distorted", "Dry",          "Ensemble",
                     "Evolving",    "Filtered",    "FM",       "Gated",     "Glide",        "Glitch",
                     "Granular",    "Hoover",      "Hybrid",   "Layered",   "Leslie",       "Long",
                     "Multi/Split", "Natural",     "Noise",    "Phrases",   "Processed",    "Random",
                     "Reese",       "Reverb",      "Reversed", "Rise",      "Sample-based", "Sequence/Loop",
                     "Short",       "Slow Attack", "Solo",     "Stab",      "Synced",       "Synth",
                     "Transient",   "Tribute",     "Vibrato",  "Wah"}));
    EXPECT_EQ(table.at("Styles"),
              (Names{"Acid", "Airy",  "Atmospheric", "Bizarre", "Bright",     "Classic", "Clean",  "Complex", "Dark",
                     "Deep", "Dirty", "Funky",       "Hard",    "Harsh",      "Huge",    "Mellow", "Melodic", "Punchy",
                     "Sad",  "Sharp", "Simple",      "Soft",    "Soundscape", "Thin",    "Warm"}));
    // Genres are spelled differently in the two sets: instruments have Dub/Reggae and Soul/R&B,
    // effects have spaces around the slash. Latin is only in this list and Neo-Classical only in
    // the effect list. Disco stands before Detroit here and after it there.
    EXPECT_EQ(
        table.at("Genres"),
        (Names{
            "60s",         "70s",         "80s",        "90s",         "Ambient",      "Bass Music",  "Berlin",
            "Breakbeat",   "Chiptune",    "Cinematic",  "Classical",   "Disco",        "Detroit",     "Downtempo",
            "Drum & Bass", "Dub/Reggae",  "Dubstep",    "Electro",     "Experimental", "Footwork",    "Funk",
            "Fusion",      "Future Bass", "Game Audio", "Grime",       "Hard Techno",  "Heavy Metal", "Hip Hop/Trap",
            "House",       "IDM",         "Industrial", "Indie Dance", "Jazz/Blues",   "Jungle",      "Latin",
            "Lofi",        "Minimal",     "Modern",     "Pop",         "Psytrance",    "Reggaeton",   "Rock",
            "Soundtrack",  "Soul/R&B",    "Synthwave",  "Techno",      "Trance",       "Trip Hop",    "Tropical House",
            "UK Garage",   "World"}));
    // ListContains compares the whole string without trimming, so the name is found with its space
    // and not without it. Trimming a name before the lookup would lose this entry.
    EXPECT_TRUE(ListContains(table.at("Characteristics"), " Ad Libs"));
    EXPECT_FALSE(ListContains(table.at("Characteristics"), "Ad Libs"));

    const auto& fx = FxPresetCharacteristics();
    EXPECT_EQ(Keys(fx), (Names{"Characteristics", "Genres", "Styles"}));
    // Some names are shared with the instruments, such as Acoustic and Evolving, while others
    // differ slightly: Reverse here is Reversed there, so a name cannot be carried from one set to
    // the other unchecked.
    EXPECT_EQ(fx.at("Characteristics"),
              (Names{"Acoustic",      "Bass",         "Digital",      "Distorted",  "Drums",       "Envelope Follower",
                     "Evolving",      "Feedback",     "Filtered",     "Gated",      "Guitar",      "Keys",
                     "LFO",           "Long Release", "Mechanical",   "Mono",       "Noise",       "Orchestral",
                     "Parallel",      "Piano",        "Plucks",       "Random",     "Resonant",    "Reverse",
                     "Rhythmic",      "Rotating",     "Sequenced",    "Short Tail", "Side Chain",  "Solid State",
                     "Sound Effects", "Synth",        "Tempo-Synced", "Threshold",  "Transformer", "Transient",
                     "Triggered",     "Tube",         "Vocals"}));
    // Sci-Fi is a style here and also a subtype of Experimental. Styles and subtypes are separate
    // lists, so the same word in both is no conflict.
    EXPECT_EQ(
        fx.at("Styles"),
        (Names{"Airy",   "Atmospheric", "Bizarre",  "Bright", "Chaotic", "Dark",   "Dusty",    "Fast",     "Glitchy",
               "Harsh",  "Hissy",       "Hypnotic", "Loud",   "Lush",    "Mellow", "Metallic", "Piercing", "Pulsating",
               "Sci-Fi", "Shimmer",     "Slammed",  "Slow",   "Subtle",  "Thick",  "Thin",     "Warm",     "Wide"}));
    EXPECT_EQ(fx.at("Genres"), (Names{"60s",
                                      "70s",
                                      "80s",
                                      "90s",
                                      "Ambient",
                                      "Bass Music",
                                      "Berlin",
                                      "Breakbeat",
                                      "Chiptune",
                                      "Cinematic",
                                      "Classical",
                                      "Detroit",
                                      "Disco",
                                      "Downtempo",
                                      "Drum & Bass",
                                      "Dub / Reggae",
                                      "Dubstep",
                                      "Electro",
                                      "Experimental",
                                      "Footwork",
                                      "Funk",
                                      "Fusion",
                                      "Future Bass",
                                      "Game Audio",
                                      "Grime",
                                      "Hard Techno",
                                      "Heavy Metal",
                                      "Hip Hop / Trap",
                                      "House",
                                      "IDM",
                                      "Indie Dance",
                                      "Industrial",
                                      "Jazz / Blues",
                                      "Jungle",
                                      "Lofi",
                                      "Minimal",
                                      "Modern",
                                      "Neo-Classical",
                                      "Pop",
                                      "Psytrance",
                                      "Reggaeton",
                                      "Rock",
                                      "Soul / R&B",
                                      "Soundtrack",
                                      "Synthwave",
                                      "Techno",
                                      "Trance",
                                      "Trip Hop",
                                      "Tropical House",
                                      "UK Garage",
                                      "World"}));
}

// Checks which list of factory packs belongs to an instrument index: the default list, the effect
// list or a list of the instrument's own.
TEST(PresetTaxonomyTest, FactoryPacks)
{
    EXPECT_EQ(FactoryPackName, "Factory");
    EXPECT_EQ(VintageFactoryPackName, "Vintage Factory");
    // The pack name and the characteristic have the same text but are separate constants, so a
    // change to one does not show in the other and both are checked.
    EXPECT_EQ(VintageFactoryCharacteristic, "Vintage Factory");
    EXPECT_EQ(DefaultFactoryPacks(), (Names{"Factory", "Vintage Factory"}));
    EXPECT_EQ(FxFactoryPacks(), (Names{"Factory", "Mono", "Stereo", "MonoToStereo"}));

    // These comparisons are by content. The index 999 shows that a very large number is answered
    // with the default list and not with an error.
    EXPECT_EQ(GetFactoryPacks(25), DefaultFactoryPacks());
    EXPECT_EQ(GetFactoryPacks(0), DefaultFactoryPacks());
    EXPECT_EQ(GetFactoryPacks(999), DefaultFactoryPacks());
    EXPECT_EQ(GetFactoryPacks(87), FxFactoryPacks()); // an effect without a list of its own
    // The expected name is built from the catalog, so it follows when the instrument is renamed
    // there. The other names in the list are left open.
    EXPECT_TRUE(ListContains(GetFactoryPacks(60), InstrumentCatalog::GetName(60) + " Factory"));

    // Six entries have lists of their own; two of them share one.
    std::set<const PresetStringList*> ownLists;
    int ownEntries = 0;
    for (std::uint32_t index = 0; index < kInstrumentCount; ++index)
    {
        const PresetStringList& packs = GetFactoryPacks(index);
        // Compares addresses and not content: a list counts as an own one if it is neither of the
        // two common objects. This needs GetFactoryPacks to return a reference to a lasting list.
        // If it returned a copy, each index would look like an entry with its own list.
        if (&packs != &DefaultFactoryPacks() && &packs != &FxFactoryPacks())
        {
            ++ownEntries;
            // The set keeps an address once. Two entries that refer to the same list raise
            // ownEntries by two but the set by one, which is how 6 entries give 5 lists.
            ownLists.insert(&packs);
        }
    }
    EXPECT_EQ(ownEntries, 6);
    EXPECT_EQ(ownLists.size(), 5u);
}

// Fixes the tables that translate old names. The first five give a subtype for a characteristic,
// with one table for each type concerned; the last three rename types, subtypes and
// characteristics.
TEST(PresetTaxonomyTest, RenameTables)
{
    using Renames = PresetRenameTable;
    // Several characteristics may lead to one subtype: Aggressive and Hard both give Hard Bass. A
    // characteristic may also have no entry, such as Fat, and the upgrade then has to look at the
    // next one.
    EXPECT_EQ(BassSubtypeByCharacteristic(), (Renames{{"Aggressive", "Hard Bass"},
                                                      {"Dark", "Sub Bass"},
                                                      {"Digital", "Digital Bass"},
                                                      {"Hard", "Hard Bass"},
                                                      {"Quiet", "Sub Bass"},
                                                      {"Short", "Plucked Bass"}}));
    // The same word leads elsewhere for another type: Short gives Plucked Lead here, Plucked Bass
    // for a bass and Plucked Strings for strings. The type must therefore be known before a table
    // is chosen.
    EXPECT_EQ(LeadSubtypeByCharacteristic(), (Renames{{"Aggressive", "Hard Lead"},
                                                      {"Ambient", "Soft Lead"},
                                                      {"Dark", "Soft Lead"},
                                                      {"Ensemble", "Poly Lead"},
                                                      {"Funky", "Solo Lead"},
                                                      {"Hard", "Hard Lead"},
                                                      {"Quiet", "Soft Lead"},
                                                      {"Short", "Plucked Lead"},
                                                      {"Simple", "Solo Lead"},
                                                      {"Soft", "Soft Lead"}}));
    // The current Pad list has no Ambient Pad, so this target is an intermediate name. In the
    // upgrade tests a factory pad with Dark and Soundtrack ends as Atmosphere.
    EXPECT_EQ(PadSubtypeByCharacteristic(), (Renames{{"Acid", "Bright Pad"},
                                                     {"Aggressive", "Bright Pad"},
                                                     {"Ambient", "Ambient Pad"},
                                                     {"Bizarre", "Evolving Pad"},
                                                     {"Bright", "Bright Pad"},
                                                     {"Complex", "Evolving Pad"},
                                                     {"Dark", "Ambient Pad"},
                                                     {"Digital", "Bright Pad"},
                                                     {"Hard", "Bright Pad"},
                                                     {"Long", "Ambient Pad"},
                                                     {"Quiet", "Ambient Pad"},
                                                     {"Simple", "Ambient Pad"},
                                                     {"Soft", "Ambient Pad"},
                                                     {"Soundtrack", "Evolving Pad"}}));
    // Noise and Soundtrack keep their words but change their role from characteristic to subtype,
    // so these entries are not redundant.
    EXPECT_EQ(SfxSubtypeByCharacteristic(),
              (Renames{{"Ambient", "Ambient SFX"}, {"Noise", "Noise"}, {"Soundtrack", "Soundtrack"}}));
    EXPECT_EQ(StringsSubtypeByCharacteristic(),
              (Renames{{"Ensemble", "String Ensemble"}, {"Long", "Bowed Strings"}, {"Short", "Plucked Strings"}}));
    // Guitar as an old type becomes Keys, while Guitar as a current subtype belongs to Strings.
    // This table is meant for types and would give a wrong answer for subtypes.
    EXPECT_EQ(PresetTypeRenames(), (Renames{{"Percussive", "Drums"},
                                            {"Percussion", "Drums"},
                                            {"Brass", "Brass & Winds"},
                                            {"Synth Lead", "Lead"},
                                            {"SFX", "Sound Effects"},
                                            {"Guitar", "Keys"}}));
    // The outer key is the type under its current name, Brass & Winds and not Brass. A type has to
    // be renamed before its subtype is looked up here, or the old name would find no entry.
    EXPECT_EQ(PresetSubtypeRenames(), (std::map<std::string, Renames>{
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
                                      }));
    // An empty target means that the name is dropped, not that an empty name is stored. In the
    // upgrade tests a factory pad with Long, Quiet and Soundscapes keeps just Soundscape. Hip
    // Hop/Trap is the instrument spelling; the effect list has the form with spaces.
    EXPECT_EQ(PresetCharacteristicRenames(), (Renames{{"Soundscapes", "Soundscape"},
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
                                                      {"Quiet", ""}}));
    // Subtypes the old tables produce are current ones, except the two the type upgrade handles.
    for (const Renames* table :
         {&BassSubtypeByCharacteristic(), &LeadSubtypeByCharacteristic(), &PadSubtypeByCharacteristic(),
          &SfxSubtypeByCharacteristic(), &StringsSubtypeByCharacteristic()})
    {
        for (const auto& [old, subtype] : *table)
        {
            // The lookup below would fail for these two, since no current type lists them. Another
            // exception added here needs a matching step in the type upgrade, or presets would
            // keep a subtype that no list contains.
            if (subtype == "Digital Bass" || subtype == "Ambient Pad")
                continue;
            // Asks only whether some type lists the subtype, not whether it is the type the table
            // was made for. Sub Bass would pass in the lead table too.
            EXPECT_TRUE(FindTypeOfSubtype(PresetSubtypesByType(), subtype).has_value()) << subtype;
        }
    }
}

// Compares addresses where a set is chosen, which proves that the shared table itself is returned
// and not an equal copy.
TEST(PresetTaxonomyTest, SetChoiceAndDisplayOrder)
{
    EXPECT_EQ(&GetSubtypesByType(25), &PresetSubtypesByType());
    EXPECT_EQ(&GetCharacteristics(25), &PresetCharacteristics());
    EXPECT_EQ(&GetSubtypesByType(90), &FxPresetSubtypesByType());
    EXPECT_EQ(&GetCharacteristics(90), &FxPresetCharacteristics());
    // The choice is not a simple limit on the index: 90 gets the effect set, but the higher 105
    // gets the instrument set again.
    EXPECT_EQ(&GetSubtypesByType(105), &PresetSubtypesByType());

    // Unknown is left out and the rest follows the order of PresetTypes(), so the result can be
    // shorter than the input.
    EXPECT_EQ(SortTypesForDisplay({"Template", "Custom", "Unknown", "Bass", "Pad"}),
              (Names{"Bass", "Pad", "Custom", "Template"}));
    // Empty input gives an empty list; no default type is added.
    EXPECT_EQ(SortTypesForDisplay({}), Names{});
}

} // namespace
