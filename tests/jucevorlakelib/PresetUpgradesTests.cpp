/*
 * Checks how presets saved by older versions are brought up to date in place: parameter values,
 * macro names and mappings, effect mixes, and the type data in their ids.
 * UpgradeToCurrentVersion() handles a whole preset with its slots, ApplyVersionUpgrades() a single
 * slot, where 0 is the container itself, and UpgradeTypes() a single id. The keys of a part carry
 * a prefix such as _Slot1_, while the container's own keys have none. Instrument, version and mode
 * decide which step applies, so many cases lie just beside a limit. Upgrading again must change
 * nothing, and many tests run the upgrade twice to prove it.
 */
#include "Preset/PresetData.h"

#include "preset_log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// The top bit of a mapping value marks an internal id. The value -1 has this bit set too, since
// all its bits are set, so code that tests the bit has to treat -1 separately.
constexpr std::uint32_t kInternal = 0x80000000u;
// One step on a scale of 31 steps. Multiplied by 31 it rounds to exactly 1.0 as a float, so the
// tests can compare without a tolerance.
constexpr float kOneThirtyFirst = 0.032258064f;

// Sets the top bit and returns the result as the signed number that the mapping functions use.
// Internal(0) is the lowest 32-bit integer, and Internal(5) is five above it.
std::int32_t Internal(std::uint32_t inId)
{
    return static_cast<std::int32_t>(inId | kInternal);
}

// A user preset of this product whose taxonomy is already current.
PresetData MakeKyvPreset(const char* inVersion)
{
    // Lead with Solo Lead is a current pair, so the type upgrade finds nothing to do and a
    // difference comes from the step under test.
    PresetData preset(PresetDataId("Mine", "Lead 1", "Lead", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mSubtype = "Solo Lead";
    preset.mId.mInstrumentVersion = inVersion;
    // Position 0 is the same on the old and the new scale, so the algorithm step does not disturb
    // tests about other things.
    preset.mValues["Algorithm"] = 0.0f;
    return preset;
}

// Builds a container of instrument 60 with the current pair Pad and Choir. The mode is a parameter
// because the effect mix is upgraded in Multi mode and not in Single mode. No slots are filled;
// tests that need parts add them.
PresetData MakeContainer(const char* inVersion, std::int32_t inMode = PresetDataId::eMode_Multi)
{
    PresetData preset(PresetDataId("Multis", "Stack", "Pad", ""));
    preset.mId.mSubtype = "Choir";
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = inMode;
    preset.mId.mInstrumentVersion = inVersion;
    return preset;
}

// Upgrades a copy, so that the caller's preset remains the reference. If ASSERT_TRUE fails, it
// leaves only this function and the calling test goes on.
void ExpectUnchangedBySecondUpgrade(const PresetData& inUpgraded)
{
    PresetData again = inUpgraded;
    ASSERT_TRUE(again.UpgradeToCurrentVersion());
    EXPECT_EQ(again.mValues, inUpgraded.mValues);
    EXPECT_EQ(again.mData, inUpgraded.mData);
    EXPECT_FALSE(again.IsDifferentFrom(inUpgraded));
}

// Covers the move from k/32 to k/31 for the 33 old positions. The new scale has one position
// fewer, so 31/32 and 32/32 both end at 31/31, which is 1.0.
TEST(PresetUpgradesTest, AlgorithmMovesFrom32To31Positions)
{
    for (int k = 0; k <= 32; ++k)
    {
        SCOPED_TRACE(k);
        PresetData preset = MakeKyvPreset("1.9.0");
        // Dividing by 32 is exact in a float, so the old positions are hit without a rounding
        // error.
        preset.mValues["Algorithm"] = static_cast<float>(k) / 32.0f;
        ASSERT_TRUE(preset.UpgradeToCurrentVersion());
        const float expected = static_cast<float>(std::min(k, 31)) * kOneThirtyFirst;
        EXPECT_EQ(preset.mValues.at("Algorithm"), expected);
        // The arithmetic supports the repeat: between the two ends, k/31 is never equal to a
        // multiple of 1/32, so a moved value is no longer an old position.
        ExpectUnchangedBySecondUpgrade(preset);
    }
    PresetData half = MakeKyvPreset("1.9.0");
    half.mValues["Algorithm"] = 0.5f;
    half.UpgradeToCurrentVersion();
    // 0.5 is position 16 of 32 and becomes 16/31, about 0.516.
    EXPECT_EQ(half.mValues.at("Algorithm"), 16.0f * 0.032258064f);

    // The ends must not move at all. 1.0 is position 32, which is limited to 31 and gives 1.0
    // again.
    for (float exact : {0.0f, 1.0f})
    {
        PresetData preset = MakeKyvPreset("1.9.0");
        preset.mValues["Algorithm"] = exact;
        preset.UpgradeToCurrentVersion();
        EXPECT_EQ(preset.mValues.at("Algorithm"), exact);
    }
    PresetData almostAll = MakeKyvPreset("1.9.0");
    almostAll.mValues["Algorithm"] = 31.0f / 32.0f;
    almostAll.UpgradeToCurrentVersion();
    EXPECT_EQ(almostAll.mValues.at("Algorithm"), 1.0f);

    // A value between positions is not an old position and stays.
    PresetData between = MakeKyvPreset("1.9.0");
    // 0.3 times 32 is 9.6, which is no whole position. Rounding it to 10 would change a value that
    // was never on the old scale.
    between.mValues["Algorithm"] = 0.3f;
    between.UpgradeToCurrentVersion();
    EXPECT_EQ(between.mValues.at("Algorithm"), 0.3f);
}

// The parameter may be missing from the map. The upgrade must neither throw nor create the key:
// reading it with operator[] would add Algorithm with the value 0 and make the preset differ from
// its original.
TEST(PresetUpgradesTest, PresetWithoutAlgorithmStaysAsItIs)
{
    PresetData preset = MakeKyvPreset("1.9.0");
    preset.mValues.erase("Algorithm");
    preset.mValues["Volume"] = 0.5f;
    const PresetData before = preset;
    EXPECT_NO_THROW(preset.UpgradeToCurrentVersion());
    EXPECT_EQ(preset.mValues, before.mValues);
    EXPECT_EQ(preset.mData, before.mData);
    EXPECT_FALSE(preset.IsDifferentFrom(before));
}

TEST(PresetUpgradesTest, AlgorithmOfEachPart)
{
    PresetData container = MakeKyvPreset("1.9.0");
    container.mValues["Algorithm"] = 0.5f;
    // Moving the preset into slot 2 puts the prefix in front of its keys and leaves slot 1 empty,
    // so one container serves to test a filled and an empty slot.
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(2, PresetDataId::eMode_Multi));
    ASSERT_TRUE(container.UpgradeToCurrentVersion());
    EXPECT_EQ(container.mValues.at("_Slot2_Algorithm"), 16.0f * kOneThirtyFirst);
    ExpectUnchangedBySecondUpgrade(container);

    // Slots count from 1 and this container has two of them, so 3 is out of range and throws,
    // whereas the existing but empty slot 1 counts as success.
    EXPECT_THROW(container.ApplyVersionUpgrades(3), std::out_of_range);
    EXPECT_TRUE(container.ApplyVersionUpgrades(1)) << "an empty slot has nothing to upgrade";
}

TEST(PresetUpgradesTest, Macro1MappingsOfOldVersionsAreRetargeted)
{
    struct Case
    {
        const char* version;
        bool retargeted;
    };
    const Case cases[] = {{"1.8.0", true}, {"1.8.1", false}, {"1.8.0.5", true}, {"1.7", true}, {"2.0.0", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        PresetData preset = MakeKyvPreset(c.version);
        // Only the first entry meets all conditions. The others show what must be left alone: a
        // neighbouring id, the value -1, the same number without the internal bit, and the same id
        // on another macro.
        preset.mData = {{"Macro1_Mapped3", EncodeMappingValue(Internal(11390))},
                        {"Macro1_Mapped4", EncodeMappingValue(Internal(11391))},
                        {"Macro1_Mapped5", EncodeMappingValue(-1)},
                        {"Macro1_Mapped6", EncodeMappingValue(11390)},
                        {"Macro2_Mapped1", EncodeMappingValue(Internal(11390))}};
        const PresetData before = preset;
        ASSERT_TRUE(preset.UpgradeToCurrentVersion());
        EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped3")), c.retargeted ? Internal(0) : Internal(11390));
        for (const char* unchanged : {"Macro1_Mapped4", "Macro1_Mapped5", "Macro1_Mapped6", "Macro2_Mapped1"})
            EXPECT_EQ(preset.mData.at(unchanged), before.mData.at(unchanged)) << unchanged;
        ExpectUnchangedBySecondUpgrade(preset);
    }

    // A part keeps its mappings under its slot prefix.
    PresetData container = MakeKyvPreset("1.0.0");
    container.mData["Macro1_Mapped1"] = EncodeMappingValue(Internal(11390));
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    // Upgrades slot 1 directly. The mapping is found only if the step puts the slot prefix in
    // front of Macro1_Mapped1.
    container.ApplyVersionUpgrades(1);
    EXPECT_EQ(DecodeMappingValue(container.mData.at("_Slot1_Macro1_Mapped1")), Internal(0));
}

// A macro's name is read under either spelling into the parameter's own key;
// a name already stored there is kept, a blank one (never typed) is not.
TEST(PresetUpgradesTest, MacroNamesAreReadUnderEitherSpelling)
{
    // Names are padded to 20 bytes with zero bytes here. The strings are built with a count
    // because a plain literal would end at its first zero byte. A blank name therefore has the
    // length 20, and a test with empty() alone would take it for a real name.
    const std::string blank(20, '\0');
    const std::string pluck = std::string("Pluck") + std::string(15, '\0');
    struct Case
    {
        const char* what;
        PresetData::DataMap stored;
        PresetData::DataMap expected;
    };
    // In the first four cases the other spelling is gone afterwards, even where the stored name
    // wins, so a second name cannot come back later. Macro5 is outside the range that is respelled
    // and keeps its key.
    const Case cases[] = {
        {"only the other spelling", {{"Macro1 Name", pluck}}, {{"Macro 1 Name", pluck}}},
        {"over a blank name", {{"Macro 2 Name", blank}, {"Macro2 Name", pluck}}, {{"Macro 2 Name", pluck}}},
        {"over an empty name", {{"Macro 3 Name", ""}, {"Macro3 Name", pluck}}, {{"Macro 3 Name", pluck}}},
        {"a stored name wins", {{"Macro 4 Name", "Wide"}, {"Macro4 Name", pluck}}, {{"Macro 4 Name", "Wide"}}},
        {"the own spelling alone", {{"Macro 1 Name", pluck}}, {{"Macro 1 Name", pluck}}},
        {"not a macro of this product", {{"Macro5 Name", pluck}}, {{"Macro5 Name", pluck}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetData preset = MakeKyvPreset("1.10.0");
        preset.mData = c.stored;
        ASSERT_TRUE(preset.UpgradeToCurrentVersion());
        EXPECT_EQ(preset.mData.Read(), c.expected);
        ExpectUnchangedBySecondUpgrade(preset);
    }

    // Another instrument's keys are its own.
    PresetData other = MakeContainer("5.0.0", PresetDataId::eMode_Single);
    // Instrument 60 keeps the key that would be respelled for instrument 25, so the step has to
    // look at the instrument and not only at the key.
    other.mData = {{"Macro1 Name", pluck}};
    ASSERT_TRUE(other.ApplyVersionUpgrades(0));
    EXPECT_EQ(other.mData.count("Macro1 Name"), 1u);

    // A part of a container keeps its name under its slot prefix.
    PresetData container = MakeKyvPreset("1.10.0");
    container.mData["Macro1 Name"] = pluck;
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    ASSERT_TRUE(container.ApplyVersionUpgrades(1));
    // The prefix stays in front and only the rest of the key is respelled. The old key must be
    // removed from the slot as well.
    EXPECT_EQ(container.mData.count("_Slot1_Macro1 Name"), 0u);
    EXPECT_EQ(container.mData.at("_Slot1_Macro 1 Name"), pluck);
}

// Covers the move of a container's own macros to keys that begin with two underscores, for
// instruments 60 and 1 before 4.90.0. Instrument 25 keeps its keys even at 1.0.0.
TEST(PresetUpgradesTest, OldContainersMoveTheirMacros)
{
    struct Case
    {
        std::int32_t instrument;
        const char* version;
        bool moved;
    };
    // Version parts count as numbers: 4.2 is older than 4.90.0 because 2 is less than 90, and
    // 4.89.9 is the near miss below the limit.
    const Case cases[] = {{60, "4.89.9", true}, {60, "4.90.0", false}, {1, "4.2", true}, {25, "1.0.0", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        PresetData preset = MakeContainer(c.version, PresetDataId::eMode_Single);
        preset.mId.mInstrumentId = c.instrument;
        // The old and the new key are both present on purpose. The old value 0.3 has to replace
        // the 0.9 already stored under __Macro2, and Algorithm has to pass through untouched.
        preset.mValues = {{"Macro2", 0.3f}, {"__Macro2", 0.9f}, {"Algorithm", 0.0f}};
        preset.mData = {{"Macro2_Name", "Wide"}};
        ASSERT_TRUE(preset.ApplyVersionUpgrades(0));
        if (c.moved)
        {
            // Comparing the whole maps proves that the old key is gone and was not merely copied.
            EXPECT_EQ(preset.mValues, (PresetData::ValueMap{{"Algorithm", 0.0f}, {"__Macro2", 0.3f}}));
            EXPECT_EQ(preset.mData, (PresetData::DataMap{{"__Macro2_Name", "Wide"}}));
        }
        else
        {
            EXPECT_EQ(preset.mValues.at("Macro2"), 0.3f);
            EXPECT_EQ(preset.mData.count("Macro2_Name"), 1u);
        }
        // After the move no key without the underscores is left, so a second pass must find
        // nothing to do and must not add a second prefix.
        PresetData again = preset;
        again.ApplyVersionUpgrades(0);
        EXPECT_EQ(again.mValues, preset.mValues);
        EXPECT_EQ(again.mData, preset.mData);
    }
}

// With one part, the container's own macro mappings are removed and those of the part are kept;
// with two parts the container keeps its own. Only the mInstrumentPart fields tell the number of
// parts here, since no slot ids are filled.
TEST(PresetUpgradesTest, ContainerWithOnePartLosesItsOwnMacroMappings)
{
    // The capture has to exist before the upgrade runs, or the notice would be written with
    // nothing there to record it.
    presettest::LogCapture log;
    PresetData onePart = MakeContainer("5.6.0");
    onePart.mId.mInstrumentPart1 = 25;
    onePart.mData = {{"Macro1_Mapped1", EncodeMappingValue(3)}, {"_Slot1_Macro1_Mapped1", EncodeMappingValue(3)}};
    onePart.ApplyVersionUpgrades(0);
    const std::string notice = log.Find("Remove macros on slot 0 on meridox single preset");
    EXPECT_NE(notice.find("common"), std::string::npos) << notice;
    EXPECT_EQ(onePart.mData.count("Macro1_Mapped1"), 0u);
    EXPECT_EQ(onePart.mData.count("_Slot1_Macro1_Mapped1"), 1u);

    PresetData twoParts = MakeContainer("5.6.0");
    twoParts.mId.mInstrumentPart1 = 25;
    twoParts.mId.mInstrumentPart2 = 25;
    twoParts.mData = {{"Macro1_Mapped1", EncodeMappingValue(3)}};
    twoParts.ApplyVersionUpgrades(0);
    EXPECT_EQ(twoParts.mData.count("Macro1_Mapped1"), 1u);
}

// The mix is doubled and limited to 1.0 when three conditions meet: a version from 5.4.1 to 5.4.3,
// Multi mode, and a selector that is high enough, where 0.70 still counts and 0.68 does not.
TEST(PresetUpgradesTest, EffectDryWetOfContainersFrom541To543)
{
    struct Case
    {
        const char* version;
        std::int32_t mode;
        float selector;
        float dryWet;
        float expected;
    };
    // 0.3 becomes 0.6, while 0.7 would give 1.4 and is cut to 1.0. The suffix in 5.4.3.B does not
    // take that version out of the range. The last four cases each miss one condition and keep
    // 0.3.
    const Case cases[] = {
        {"5.4.2", PresetDataId::eMode_Multi, 0.75f, 0.7f, 1.0f},
        {"5.4.2", PresetDataId::eMode_Multi, 0.75f, 0.3f, 0.6f},
        {"5.4.1", PresetDataId::eMode_Multi, 0.70f, 0.3f, 0.6f},
        {"5.4.3.B", PresetDataId::eMode_Multi, 0.75f, 0.3f, 0.6f},
        {"5.4.3", PresetDataId::eMode_Multi, 0.75f, 0.3f, 0.6f},
        {"5.4.4", PresetDataId::eMode_Multi, 0.75f, 0.3f, 0.3f},
        {"5.4.0", PresetDataId::eMode_Multi, 0.75f, 0.3f, 0.3f},
        {"5.4.2", PresetDataId::eMode_Multi, 0.68f, 0.3f, 0.3f},
        {"5.4.2", PresetDataId::eMode_Single, 0.75f, 0.3f, 0.3f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " selector " + std::to_string(c.selector));
        PresetData preset = MakeContainer(c.version, c.mode);
        // Both effects get the same values, so a step that handled only the first one would fail.
        preset.mValues = {{"FX1_SELECTOR", c.selector},
                          {"FX1_Dry_Wet", c.dryWet},
                          {"FX2_SELECTOR", c.selector},
                          {"FX2_Dry_Wet", c.dryWet}};
        ASSERT_TRUE(preset.UpgradeToCurrentVersion());
        EXPECT_EQ(preset.mValues.at("FX1_Dry_Wet"), std::min(c.expected, 1.0f));
        EXPECT_EQ(preset.mValues.at("FX2_Dry_Wet"), std::min(c.expected, 1.0f));
        // Doubling is where a repeat would show most clearly: 0.6 would go on to 1.0. After the
        // upgrade the preset must no longer count as one that needs this step.
        ExpectUnchangedBySecondUpgrade(preset);
    }

    // Parts of the same version do not double the container's values again.
    PresetData withParts = MakeContainer("5.4.2");
    withParts.mValues = {{"FX1_SELECTOR", 0.75f}, {"FX1_Dry_Wet", 0.2f}};
    // Both parts carry the affected version too. If they also started the step, 0.2 would go to
    // 0.4, then 0.8, then 1.0, where a single doubling stops at 0.4.
    withParts.mSlotIds.resize(2);
    for (auto& slot : withParts.mSlotIds)
    {
        slot.mInstrumentId = 87;
        slot.mInstrumentVersion = "5.4.2";
    }
    // The part ids are resized together with the slot ids, so that both lists have an entry for
    // each slot.
    withParts.mSlotPartIds.resize(2);
    ASSERT_TRUE(withParts.UpgradeToCurrentVersion());
    EXPECT_EQ(withParts.mValues.at("FX1_Dry_Wet"), 0.4f);

    // A container without the values is left alone.
    PresetData noValues = MakeContainer("5.4.2");
    // The selector alone meets the condition, but there is no mix to double. The step must not
    // create FX1_Dry_Wet, and comparing the whole map shows that it does not.
    noValues.mValues = {{"FX1_SELECTOR", 0.75f}};
    ASSERT_TRUE(noValues.UpgradeToCurrentVersion());
    EXPECT_EQ(noValues.mValues, (PresetData::ValueMap{{"FX1_SELECTOR", 0.75f}}));
}

// One row of the type test: the id before the upgrade, followed by the expected type, subtype,
// remaining legacy names and grouped characteristics.
struct TypeCase
{
    const char* what;
    PresetDataId id;
    const char* type;
    const char* subtype;
    std::vector<std::string> legacy;
    std::map<std::string, std::vector<std::string>> characteristics;
};

// Builds an id that passes an empty current type and has its information in the legacy fields, so
// UpgradeTypes() has to work out the rest.
PresetDataId Legacy(const char* inName, const char* inLegacyType, std::vector<std::string> inCharacteristics,
                    bool inFactory = false, std::int32_t inInstrument = 25)
{
    PresetDataId id("Pack", inName, "", "");
    id.mInstrumentId = inInstrument;
    id.mLegacyType = inLegacyType;
    id.mLegacyCharacteristics = std::move(inCharacteristics);
    id.mFactory = inFactory;
    return id;
}

// Builds an id with a type and a subtype but no legacy data, to reach the steps that work on the
// current fields.
PresetDataId Current(const char* inType, const char* inSubtype, bool inFactory, std::int32_t inInstrument = 25)
{
    PresetDataId id("Pack", "Name", inType, "");
    id.mSubtype = inSubtype;
    id.mFactory = inFactory;
    id.mInstrumentId = inInstrument;
    return id;
}

// Legacy names are sorted into the category that lists them: Dark goes to Styles and Soundtrack to
// Genres, while Fat, which no list contains, goes to Characteristics. Old type names are
// translated for user presets too, but old subtypes such as Grand Piano only for factory presets.
TEST(PresetUpgradesTest, UpgradeTypes)
{
    PresetDataId acidBass = Legacy("Acid", "Bass", {"Fat"});
    // Acid Bass is no known type. It is expected to survive as the subtype under Custom and takes
    // precedence over the legacy type Bass.
    acidBass.mType = "Acid Bass";
    PresetDataId vintage = Current("Bass", "Sub Bass", true);
    // Vintage Factory is listed twice to prove that both are removed. Long Release becomes Long
    // and stays, so the dropping of Long that applies to a factory preset's legacy names must not
    // reach this list.
    vintage.mCharacteristics = {{"Characteristics", {"Vintage Factory", "Long Release", "Vintage Factory"}}};

    // The first characteristic with an entry decides: Funky before Hard gives Solo Lead, and Fat
    // is passed over so that Short gives Plucked Bass. The name counts too: Default gets no
    // subtype despite Dark, and ARP leads to Arpeggio. Dark and Long both mean Ambient Pad in the
    // pad table, yet one factory pad ends as Atmosphere and the other as Classic Synth Pad. A
    // factory Woodwind becomes Winds Synth for instrument 25 and Winds Acoustic for 35.
    const TypeCase cases[] = {
        {"brass",
         Legacy("Horns", "Brass", {"Aggressive"}),
         "Brass & Winds",
         "Synth Brass",
         {"Aggressive"},
         {{"Characteristics", {"Aggressive"}}}},
        {"factory brass", Legacy("Horns", "Brass", {"Aggressive"}, true), "Brass & Winds", "Brass Synth", {}, {}},
        {"default", Legacy("Default", "Bass", {"Dark"}), "Bass", "", {"Dark"}, {{"Styles", {"Dark"}}}},
        {"unknown type", acidBass, "Custom", "Acid Bass", {"Fat"}, {{"Characteristics", {"Fat"}}}},
        {"funky keys", Legacy("K", "Keys", {"Funky"}), "Keys", "Plucked Keys", {"Funky"}, {{"Styles", {"Funky"}}}},
        {"keys", Legacy("K", "Keys", {"Dark"}), "Keys", "Classic Synth Keys", {"Dark"}, {{"Styles", {"Dark"}}}},
        {"arpeggio",
         Legacy("Big ARP Line", "Sequence", {"Dark"}),
         "Sequence",
         "Arpeggio",
         {"Dark"},
         {{"Styles", {"Dark"}}}},
        {"noise sequence",
         Legacy("Seq", "Sequence", {"Noise"}),
         "Sequence",
         "Noise Sequence",
         {"Noise"},
         {{"Characteristics", {"Noise"}}}},
        {"sequence", Legacy("Seq", "Sequence", {"Dark"}), "Sequence", "", {"Dark"}, {{"Styles", {"Dark"}}}},
        {"sfx",
         Legacy("Boom", "SFX", {"Soundtrack"}),
         "Sound Effects",
         "Soundtrack",
         {"Soundtrack"},
         {{"Genres", {"Soundtrack"}}}},
        {"lead",
         Legacy("L", "Lead", {"Funky", "Hard"}),
         "Lead",
         "Solo Lead",
         {"Funky", "Hard"},
         {{"Styles", {"Funky", "Hard"}}}},
        {"bass without entry",
         Legacy("B", "Bass", {"Fat", "Short"}),
         "Bass",
         "Plucked Bass",
         {"Fat", "Short"},
         {{"Characteristics", {"Fat", "Short"}}}},
        {"strings",
         Legacy("S", "Strings", {"Long"}),
         "Strings",
         "Bowed Strings",
         {"Long"},
         {{"Characteristics", {"Long"}}}},
        {"organ", Legacy("O", "Organ", {"Dark"}), "Organ", "Synth Organ", {"Dark"}, {{"Styles", {"Dark"}}}},
        {"factory ambient pad",
         Legacy("P", "Pad", {"Dark", "Soundtrack"}, true),
         "Pad",
         "Atmosphere",
         {"Dark", "Soundtrack"},
         {{"Genres", {"Soundtrack"}}, {"Styles", {"Dark"}}}},
        {"factory pad",
         Legacy("P", "Pad", {"Long", "Quiet", "Soundscapes"}, true),
         "Pad",
         "Classic Synth Pad",
         {"Soundscape"},
         {{"Styles", {"Soundscape"}}}},
        {"renamed type", Legacy("P", "Percussive", {}), "Drums", "", {}, {}},
        {"no legacy characteristics", Legacy("P", "Bass", {}), "Bass", "", {}, {}},
        {"piano default", Legacy("Grand", "Unknown", {}, false, 22), "Piano", "Acoustic Grand", {}, {}},
        {"effect", Legacy("Verb", "Bass", {"Dark"}, false, 90), "Bass", "", {"Dark"}, {{"Styles", {"Dark"}}}},
        {"factory piano subtype", Current("Piano", "Grand Piano", true), "Piano", "Acoustic Grand", {}, {}},
        {"factory woodwind synth", Current("Brass & Winds", "Woodwind", true), "Brass & Winds", "Winds Synth", {}, {}},
        {"factory woodwind organ",
         Current("Brass & Winds", "Woodwind", true, 35),
         "Brass & Winds",
         "Winds Acoustic",
         {},
         {}},
        {"user piano subtype", Current("Piano", "Grand Piano", false), "Piano", "Grand Piano", {}, {}},
        {"factory characteristics", vintage, "Bass", "Sub Bass", {}, {{"Characteristics", {"Long"}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetDataId id = c.id;
        id.UpgradeTypes();
        EXPECT_EQ(id.mType, c.type);
        EXPECT_EQ(id.mSubtype, c.subtype);
        EXPECT_EQ(id.mLegacyCharacteristics, c.legacy);
        EXPECT_EQ(id.mCharacteristics, c.characteristics);

        // Legacy names can still be in the id after the first run, so the second run sees them
        // again and must not choose another subtype from them.
        PresetDataId again = id;
        again.UpgradeTypes();
        EXPECT_TRUE(again == id);
        EXPECT_EQ(again.mLegacyCharacteristics, id.mLegacyCharacteristics);
    }
}

// One call has to reach the container's own id as well as the ids of its slots.
TEST(PresetUpgradesTest, UpgradeToCurrentVersionUpgradesEveryId)
{
    PresetData container = MakeContainer("5.6.0");
    container.mId.mType = "";
    container.mId.mSubtype = "";
    container.mId.mLegacyType = "SFX";
    // The vector counts from 0 and the slots from 1, so mSlotIds[0] belongs to the keys with
    // _Slot1_. The second entry is a default id for an empty slot and must keep the type Unknown.
    container.mSlotIds = {Legacy("Horns", "Brass", {"Aggressive"}), PresetDataId()};
    container.mSlotIds[0].mInstrumentVersion = "1.9.0";
    container.mSlotPartIds.resize(2);
    container.mValues["_Slot1_Algorithm"] = 0.0f;
    ASSERT_TRUE(container.UpgradeToCurrentVersion());
    EXPECT_EQ(container.mId.mType, "Sound Effects");
    EXPECT_EQ(container.mSlotIds[0].mType, "Brass & Winds");
    // This part is not a factory preset, so Synth Brass is not renamed further to Brass Synth.
    EXPECT_EQ(container.mSlotIds[0].mSubtype, "Synth Brass");
    EXPECT_EQ(container.mSlotIds[1].mType, "Unknown");
}

TEST(PresetUpgradesTest, FilterCharacteristics)
{
    PresetDataId id = Current("Bass", "Sub Bass", false);
    // Names missing from the instrument lists are removed by exact comparison: dark goes while
    // Dark stays, and Ad Libs survives only with its leading space. Moods is no known category, so
    // there is no list to compare with and its content is kept.
    id.mCharacteristics = {{"Styles", {"Dark", "Bogus", "Warm", "dark"}},
                           {"Moods", {"Anything"}},
                           {"Genres", {"Dub / Reggae", "Dub/Reggae"}},
                           {"Characteristics", {"Ad Libs", " Ad Libs"}}};
    EXPECT_TRUE(id.FilterCharacteristics());
    EXPECT_EQ(id.mCharacteristics,
              (std::map<std::string, std::vector<std::string>>{{"Styles", {"Dark", "Warm"}},
                                                               {"Moods", {"Anything"}},
                                                               {"Genres", {"Dub/Reggae"}},
                                                               {"Characteristics", {" Ad Libs"}}}));

    PresetDataId effect = Current("Reverb", "Hall", false, 90);
    // Instrument 90 uses the effect lists, so here the spelling with spaces survives. Latin is a
    // genre for instruments only and is removed.
    effect.mCharacteristics = {{"Genres", {"Dub / Reggae", "Dub/Reggae", "Latin"}}};
    effect.FilterCharacteristics();
    EXPECT_EQ(effect.mCharacteristics.at("Genres"), std::vector<std::string>{"Dub / Reggae"});
}

TEST(PresetUpgradesTest, ForceTypeFromSubtype)
{
    struct Case
    {
        PresetDataId id;
        bool changed;
        const char* type;
    };
    // Lead with Sub Bass becomes Bass. A subtype that no type lists changes nothing, and case
    // matters: High pass leads to Filter, but high pass leaves Keys as it is. Custom does not list
    // Enhancer, so the first owner in key order, Other, is taken.
    const Case cases[] = {
        {Current("Lead", "Sub Bass", false), true, "Bass"},
        {Current("Bass", "Sub Bass", false), false, "Bass"},
        {Current("Bass", "Nothing", false), false, "Bass"},
        {Current("", "Guitar", false), true, "Strings"},
        {Current("Reverb", "Doubler", false, 90), true, "Delay"},
        {Current("Custom", "Enhancer", false, 90), true, "Other"},
        // A type that owns the subtype keeps it, even where another type lists it too.
        {Current("Delay", "Doubler", false, 90), false, "Delay"},
        {Current("Pitch", "Doubler", false, 90), false, "Pitch"},
        {Current("Stereo", "Enhancer", false, 90), false, "Stereo"},
        {Current("Keys", "High pass", false, 90), true, "Filter"},
        {Current("Keys", "high pass", false, 90), false, "Keys"},
    };
    for (const auto& c : cases)
    {
        PresetDataId id = c.id;
        EXPECT_EQ(id.ForceTypeFromSubtype(), c.changed) << c.id.mType << " / " << c.id.mSubtype;
        EXPECT_EQ(id.mType, c.type) << c.id.mType << " / " << c.id.mSubtype;
    }
}

TEST(PresetUpgradesTest, MappingRewrites)
{
    PresetData preset;
    preset.mData = {{"Macro3_Mapped1", EncodeMappingValue(Internal(100))},
                    {"Macro3_Mapped2", EncodeMappingValue(Internal(105))},
                    {"Macro3_Mapped3", EncodeMappingValue(Internal(106))},
                    {"Macro3_Mapped4", "xy"}};
    // A listed id moves to the target plus its distance from the first listed id, so 100 becomes
    // 300 and 105 becomes 305, not 301. The id 106 is not listed and stays, and so does the text
    // xy, which is no encoded mapping.
    preset.RetargetMacroMappings("", "Macro3", {100, 105}, 300);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro3_Mapped1")), Internal(300));
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro3_Mapped2")), Internal(305));
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro3_Mapped3")), Internal(106));
    EXPECT_EQ(preset.mData.at("Macro3_Mapped4"), "xy");

    preset.mData = {{"Macro1_Mapped1", EncodeMappingValue(50)},   {"Macro1_Mapped2", EncodeMappingValue(150)},
                    {"Macro1_Mapped3", EncodeMappingValue(195)},  {"Macro1_Mapped36", EncodeMappingValue(250)},
                    {"Macro1_Mapped37", EncodeMappingValue(250)}, {"Macro1_Mapped4", EncodeMappingValue(-1)}};
    PresetData mismatched = preset;
    // A threshold needs a shift of its own. With two thresholds and one shift the call changes
    // nothing, where applying the first pair alone would leave the mappings half converted.
    mismatched.ShiftMacroMappings("", "Macro1", {100, 200}, {10});
    EXPECT_EQ(mismatched.mData, preset.mData);
    // The thresholds are tested in order against the value as already shifted. 150 becomes 160 and
    // stays below 200. 195 becomes 205, which passes 200 as well, and ends at 305. The order of
    // the two lists therefore matters.
    preset.ShiftMacroMappings("", "Macro1", {100, 200}, {10, 100});
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped1")), 50);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped2")), 160);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped3")), 305) << "each shift is seen by the next threshold";
    // The mapping numbers are handled up to 36. The same value 250 goes through 260 to 360 under
    // number 36 and stays as it is under 37.
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped36")), 360);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped37")), 250);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("Macro1_Mapped4")), -1);

    preset.mData = {{"__Mapped__0", EncodeMappingValue(15)},
                    {"__Mapped__1", EncodeMappingValue(9)},
                    {"__Mapped__2", EncodeMappingValue(20)},
                    {"__Mapped__3", EncodeMappingValue(-1)},
                    {"__Mapped__4", "z"},
                    {"_Slot1___Mapped__0", EncodeMappingValue(15)},
                    {"__Mapped_X", EncodeMappingValue(15)}};
    // Values in the range become internal ids counted from its lower bound: 15 gives Internal(5),
    // and 20, the upper bound, is still included and gives Internal(10). 9 lies below the range,
    // and -1 and text that cannot be decoded stay untouched.
    preset.RenumberHardwareMappings(10, 20);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("__Mapped__0")), Internal(5));
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("__Mapped__1")), 9);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("__Mapped__2")), Internal(10));
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("__Mapped__3")), -1);
    EXPECT_EQ(preset.mData.at("__Mapped__4"), "z");
    // Both remaining keys hold 15, which is in the range, so only their names protect them: one
    // has a slot prefix and the other does not have the form __Mapped__ with a number.
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("_Slot1___Mapped__0")), 15);
    EXPECT_EQ(DecodeMappingValue(preset.mData.at("__Mapped_X")), 15);
}

} // namespace
