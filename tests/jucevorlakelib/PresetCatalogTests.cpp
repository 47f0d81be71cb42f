/*
 * Pins the fixed contents of the instrument catalogue and of the side tables keyed by its indices.
 * A few known rows are compared in full, then loops walk the tables for rules that must hold
 * across entries, such as full names that lead back to their index. Index 0 is the empty entry and
 * also the look-up result for text that matches nothing, so it is kept apart from real
 * instruments. The last test checks the key prefixes and labels that the parts of a preset get
 * from the instrument index.
 */
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetPartNaming.h"

#include <gtest/gtest.h>

#include <set>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

struct KnownEntry
{
    std::uint32_t index;
    const char* name;
    std::uint32_t version;
    const char* identifier;
    InstrumentCategory category;
    const char* suffix;
    const char* slug;
    const char* fullWithVersion;
    const char* fullWithoutVersion;
};

TEST(InstrumentCatalogTest, EntriesTheSystemDependsOn)
{
    // The full name is name plus suffix, and for index 1 the version after that: "Meridox" + " " +
    // "4" gives "Meridox 4". Without the version the blank of the suffix stays, hence "Meridox "
    // with a trailing space. Index 60 has version 5 but reads "Meridox V" in both forms.
    const KnownEntry known[] = {
        {0, "", 0, "", InstrumentCategory::NoCategory, "", "", "", ""},
        {1, "Meridox", 4, "meridox2", InstrumentCategory::Other, " ", "meridox", "Meridox 4", "Meridox "},
        {25, "KYV", 1, "kyv", InstrumentCategory::DigitalSynthesizers, " V", "kyv-v", "KYV V", "KYV V"},
        {60, "Meridox", 5, "meridox2", InstrumentCategory::Other, " V", "meridox-v", "Meridox V", "Meridox V"},
    };
    for (const auto& row : known)
    {
        SCOPED_TRACE(row.index);
        const InstrumentCatalogEntry& entry = InstrumentCatalog::GetEntry(row.index);
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(entry.version, row.version);
        EXPECT_EQ(entry.identifier, row.identifier);
        EXPECT_EQ(entry.category, row.category);
        EXPECT_EQ(entry.suffix, row.suffix);
        EXPECT_EQ(entry.slug, row.slug);
        EXPECT_EQ(InstrumentCatalog::GetFullName(row.index, true), row.fullWithVersion);
        EXPECT_EQ(InstrumentCatalog::GetFullName(row.index, false), row.fullWithoutVersion);
    }
}

TEST(InstrumentCatalogTest, TableShape)
{
    const auto& entries = InstrumentCatalog::GetEntries();
    // Must be fatal, because the loop below indexes the table by position.
    ASSERT_EQ(entries.size(), 105u);
    std::set<std::string> fullNames;
    // Entry 0 is left out: its name is empty and its version is 0, which the checks below refuse
    // for an instrument.
    for (std::uint32_t index = 1; index < kInstrumentCount; ++index)
    {
        SCOPED_TRACE(index);
        const auto& entry = entries[index];
        EXPECT_FALSE(entry.name.empty());
        EXPECT_GT(entry.version, 0u) << "the database refuses major version 0";
        EXPECT_TRUE(entry.suffix == " V" || entry.suffix == " " || entry.suffix.empty());
        // Full names are how files, playlists and commands name an instrument: they must be unique.
        EXPECT_TRUE(fullNames.insert(InstrumentCatalog::GetFullName(index, true)).second);
        // The round trip relies on unique names: with two equal ones the look-up could return just
        // one of the two indices.
        EXPECT_EQ(InstrumentCatalog::GetIndexFromFullName(InstrumentCatalog::GetFullName(index, true)), index);
    }
    // 105 is one past the last index. An index outside the table yields an empty entry instead of
    // an error; the last check tries the largest 32-bit value, which is what -1 turns into when
    // unsigned.
    EXPECT_EQ(InstrumentCatalog::GetEntry(105).name, "");
    EXPECT_EQ(InstrumentCatalog::GetEntry(105).version, 0u);
    EXPECT_EQ(InstrumentCatalog::GetEntry(0xFFFFFFFFu).category, InstrumentCategory::NoCategory);
}

TEST(InstrumentCatalogTest, FullNames)
{
    // The no-version set hides the version whatever the caller asks.
    for (std::uint32_t index : {15u, 22u, 48u, 60u, 66u, 71u, 77u, 78u, 82u, 84u, 86u, 96u, 101u})
    {
        SCOPED_TRACE(index);
        EXPECT_TRUE(InstrumentCatalog::IsInNoVersionSet(index));
        EXPECT_EQ(InstrumentCatalog::GetFullName(index, true), InstrumentCatalog::GetFullName(index, false));
    }
    // An index outside the set need not show a version: 25 is outside, yet its full name is "KYV
    // V" in both forms.
    EXPECT_FALSE(InstrumentCatalog::IsInNoVersionSet(1));
    EXPECT_FALSE(InstrumentCatalog::IsInNoVersionSet(25));
    EXPECT_EQ(InstrumentCatalog::GetFullName(0, true), "");
    EXPECT_EQ(InstrumentCatalog::GetFullName(105, true), "");
    EXPECT_EQ(InstrumentCatalog::GetFullName(1000, false), "");
}

TEST(InstrumentCatalogTest, LookUps)
{
    struct Case
    {
        const char* text;
        std::uint32_t byFullName;
        std::uint32_t byName;
    };
    // 0 stands for no match. Both look-ups compare the whole text and mind the case. "Meridox" is
    // the name of entries 1 and 60, and the look-up by name gives 1. "Meridox ", the versionless
    // form of entry 1, matches neither as a name nor as a full name.
    const Case cases[] = {
        {"KYV V", 25, 0},  {"Meridox V", 60, 0}, {"Meridox 4", 1, 0}, {"KYV", 0, 25},
        {"Meridox", 0, 1}, {"", 0, 0},           {"kyv v", 0, 0},     {"Meridox ", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InstrumentCatalog::GetIndexFromFullName(c.text), c.byFullName);
        EXPECT_EQ(InstrumentCatalog::GetIndexFromName(c.text), c.byName);
    }
}

TEST(InstrumentCatalogTest, DisplayNames)
{
    EXPECT_EQ(InstrumentCatalog::GetDisplayName(60), "Multi");
    EXPECT_EQ(InstrumentCatalog::GetDisplayName(25), "KYV");
    EXPECT_EQ(InstrumentCatalog::GetDisplayName(1), "Meridox");
    EXPECT_EQ(InstrumentCatalog::GetDisplayName(200), "");
    EXPECT_EQ(InstrumentCatalog::GetNameFromDisplayName("Multi"), "Meridox");
    EXPECT_EQ(InstrumentCatalog::GetNameFromDisplayName("KYV"), "KYV");
    // The match minds the case, so "multi" is not the short name "Multi" and comes back unchanged.
    EXPECT_EQ(InstrumentCatalog::GetNameFromDisplayName("multi"), "multi");

    // Every short name turns back into its entry's name.
    for (const auto& [index, shortName] : InstrumentShortNames())
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(InstrumentCatalog::GetDisplayName(index), shortName);
        // This needs short names that are not shared by entries with different names, since the
        // way back has the text alone to go by.
        EXPECT_EQ(InstrumentCatalog::GetNameFromDisplayName(shortName), InstrumentCatalog::GetName(index));
    }
}

TEST(InstrumentCatalogTest, Categories)
{
    EXPECT_EQ(InstrumentCatalog::GetCategory(25), InstrumentCategory::DigitalSynthesizers);
    EXPECT_FALSE(InstrumentCatalog::IsEffect(25));
    EXPECT_EQ(InstrumentCatalog::GetCategory(0), InstrumentCategory::NoCategory);
    EXPECT_FALSE(InstrumentCatalog::IsEffect(105));

    // The position in this list is the numeric value of the category, so the order must follow the
    // enumeration from 0 to 10.
    const char* names[] = {"No Category",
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
    for (std::uint32_t value = 0; value < 11; ++value)
        EXPECT_EQ(GetInstrumentCategoryName(static_cast<InstrumentCategory>(value)), names[value]);

    const auto effects = InstrumentCatalog::GetEffectIndices();
    EXPECT_TRUE(std::is_sorted(effects.begin(), effects.end()));
    for (std::uint32_t index : effects)
        EXPECT_TRUE(InstrumentCatalog::IsEffect(index));
}

TEST(InstrumentCatalogTest, CompanionTables)
{
    const auto& variations = InstrumentVariations();
    // The 24 are the 22 effects counted below, index 0, and one further instrument that is not an
    // effect.
    EXPECT_EQ(variations.size(), 24u);
    EXPECT_EQ(variations.count(25), 0u);
    // Fatal, because at(0) would throw if the key were missing.
    ASSERT_EQ(variations.count(0), 1u);
    EXPECT_EQ(variations.at(0).parameterName, "");
    EXPECT_EQ(variations.at(0).names, std::vector<std::string>{"Undefined"});

    int stereoMono = 0, threeWay = 0, stereoMonoToStereo = 0, effectEntries = 0;
    for (const auto& [index, variation] : variations)
    {
        EXPECT_FALSE(variation.flag);
        if (!InstrumentCatalog::IsEffect(index))
            continue;
        ++effectEntries;
        EXPECT_EQ(variation.parameterName, "Variations");
        using Names = std::vector<std::string>;
        // The order of the names matters in these comparisons: "Mono" ahead of "Stereo" would fall
        // into none of the three groups.
        if (variation.names == Names{"Stereo", "Mono"})
            ++stereoMono;
        else if (variation.names == Names{"Stereo", "MonoToStereo", "Mono"})
            ++threeWay;
        else if (variation.names == Names{"Stereo", "MonoToStereo"})
            ++stereoMonoToStereo;
    }
    // 16 + 3 + 3 = 22, so each effect in the table has one of the three lists; a different list
    // would leave the sums short.
    EXPECT_EQ(effectEntries, 22);
    EXPECT_EQ(stereoMono, 16);
    EXPECT_EQ(threeWay, 3);
    EXPECT_EQ(stereoMonoToStereo, 3);

    // Each pair leads from an older index to a newer one of the same name, as 1 (version 4) leads
    // to 60 (version 5).
    EXPECT_EQ(InstrumentUpgrades().size(), 11u);
    EXPECT_EQ(InstrumentUpgrades().at(1), 60u);
    EXPECT_TRUE(InstrumentCatalog::IsSuperseded(1));
    EXPECT_FALSE(InstrumentCatalog::IsSuperseded(60));
    for (const auto& [older, newer] : InstrumentUpgrades())
    {
        EXPECT_EQ(InstrumentCatalog::GetName(older), InstrumentCatalog::GetName(newer));
        EXPECT_LT(InstrumentCatalog::GetVersion(older), InstrumentCatalog::GetVersion(newer));
    }

    EXPECT_EQ(InstrumentRenames().size(), 3u);
    EXPECT_EQ(InstrumentRenames().at("Meridox 4"), "Meridox V");
    // 0 means not found, so a rename must end at a full name the catalogue has.
    for (const auto& [former, current] : InstrumentRenames())
        EXPECT_NE(InstrumentCatalog::GetIndexFromFullName(current), 0u) << current;

    EXPECT_EQ(InstrumentShortNames().size(), 10u);
    EXPECT_EQ(InstrumentShortNames().at(60), "Multi");
}

TEST(PresetPartNamingTest, PrefixesAndCounts)
{
    using Naming = std::pair<std::string, std::string>;
    for (std::uint32_t instrument : {1u, 50u, 60u})
    {
        SCOPED_TRACE(instrument);
        EXPECT_TRUE(IsMultiPartInstrument(instrument));
        EXPECT_EQ(GetPartCount(instrument), 2u);
        // Part 0 gets neither prefix nor label for these instruments, unlike those in the rows
        // further down.
        EXPECT_EQ(GetPartDisplayName(0, instrument), Naming());
        EXPECT_EQ(GetPartDisplayName(1, instrument), Naming("_Slot1_", "Part 1"));
        EXPECT_EQ(GetPartDisplayName(2, instrument), Naming("_Slot2_", "Part 2"));
        // Naming is not bound by the part count of 2: part 12 still gets a prefix and a label.
        EXPECT_EQ(GetPartDisplayName(12, instrument), Naming("_Slot12_", "Part 12"));
    }
    EXPECT_FALSE(IsMultiPartInstrument(25));
    EXPECT_EQ(GetPartCount(25), 0u);
    EXPECT_EQ(GetPartDisplayName(1, 25), Naming());
    EXPECT_EQ(GetPartDisplayName(1, 0), Naming());
    // Instruments whose every part has a prefix, part 0 included.
    struct Row
    {
        std::uint32_t mInstrument;
        std::uint32_t mPart;
        Naming mNaming;
    };
    // The prefix counts from 0 and the label from 1, so part 3 of instrument 4 is "Patch3_" but
    // "Patch 4". Instrument 7 has words in place of numbers, and part 1 of instrument 33 has no
    // name, which gives an empty pair.
    for (const Row& row : {Row{4, 0, {"Patch0_", "Patch 1"}}, Row{4, 3, {"Patch3_", "Patch 4"}},
                           Row{7, 0, {"PROG0_", "Upper"}}, Row{7, 1, {"PROG1_", "Lower"}},
                           Row{13, 11, {"Voice11_", "Voice 12"}}, Row{26, 0, {"Voice0_", "Voice 1"}}, Row{33, 1, {}}})
        EXPECT_EQ(GetPartDisplayName(row.mPart, row.mInstrument), row.mNaming) << row.mInstrument << " " << row.mPart;
    EXPECT_EQ(SlotKeyPrefix(0), "");
    EXPECT_EQ(SlotKeyPrefix(2), "_Slot2_");
}

} // namespace
