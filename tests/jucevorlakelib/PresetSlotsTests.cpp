/*
 * Exercises the moves between a plain preset and a two-slot container: putting a single into a
 * slot, extracting, replacing and removing slots, and the key edits for macros, FX selectors and
 * part fields. A container keeps each part's values and data under a "_Slot1_" or "_Slot2_"
 * prefix, and that part's id in mSlotIds at slot minus one. MakeSingle and MakeTwoPartMulti build
 * the fixtures, and ExpectSame judges round trips. Slots count from 1 and 0 means the preset
 * itself, while macro indices and child numbers count from 0. The last test reads the log messages
 * that the same calls produce.
 */
#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// A single preset of this product with values, macro data and hardware mappings.
PresetData MakeSingle(const char* inName = "Bright Bass")
{
    PresetData preset(PresetDataId("Mine", inName, "Bass", "Ann"));
    preset.mId.mInstrumentId = 25;
    preset.mId.mVariation = 0;
    preset.mId.mInstrumentVersion = "1.9.0";
    // Values are plain floats that must survive a round trip bit for bit; 3/31 has no exact binary
    // form, so any arithmetic on the way would tend to show.
    preset.mValues = {{"Volume", 0.5f}, {"Algorithm", 3.0f / 31.0f}, {"__Macro1", 0.25f}};
    // The mapping entries hold integers encoded as strings. The two "__HW_Mapped__" entries cover
    // a used mapping (7) and the value -1, which is not renumbered on the way into slot 2.
    preset.mData = {{"__Macro1_Name", "Brightness"},
                    {"Macro1_Mapped1", EncodeMappingValue(42)},
                    {"__HW_Mapped__0", EncodeMappingValue(7)},
                    {"__HW_Mapped__1", EncodeMappingValue(-1)},
                    {"__Mapped__3", EncodeMappingValue(5)}};
    return preset;
}

// The checks in here are EXPECT and not ASSERT because ASSERT needs a function that returns void.
// A failed step is reported and the helper still returns its preset.
PresetData MakeTwoPartMulti()
{
    PresetData first = MakeSingle("First");
    PresetData second = MakeSingle("Second");
    // The different volume tells the parts apart: slot 1 holds 0.5 and slot 2 holds 0.75.
    second.mValues["Volume"] = 0.75f;
    EXPECT_TRUE(first.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    // Renaming after the conversion gives the container a name and pack that neither part has, so
    // tests can tell which of them an extraction picked.
    first.mId.mName = "Container";
    first.mId.mPack = "Multis";
    EXPECT_TRUE(first.ReplaceMeridoxSlotWithPluginSingle(second, 2));
    return first;
}

// IsDifferentFrom alone is too lenient for a round trip: it allows a small tolerance on values and
// ignores the variation. The exact map comparisons and the variation check close that gap.
void ExpectSame(const PresetData& inActual, const PresetData& inExpected)
{
    EXPECT_FALSE(inActual.IsDifferentFrom(inExpected));
    EXPECT_EQ(inActual.mValues, inExpected.mValues);
    EXPECT_EQ(inActual.mData, inExpected.mData);
    EXPECT_EQ(inActual.mId.mVariation, inExpected.mId.mVariation);
    EXPECT_EQ(inActual.mSlotIds.size(), inExpected.mSlotIds.size());
    EXPECT_EQ(inActual.mSlotPartIds.size(), inExpected.mSlotPartIds.size());
}

TEST(PresetSlotsTest, SingleIntoSlotAndBack)
{
    for (std::uint32_t slot : {1u, 2u})
    {
        SCOPED_TRACE(slot);
        const PresetData original = MakeSingle();
        // The conversion works in place, so the original is kept for the comparison at the end.
        PresetData container = original;
        ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(slot, PresetDataId::eMode_Multi));

        // Keys that already start with underscores keep them: "__HW_Mapped__0" in slot 2 becomes
        // "_Slot2___HW_Mapped__0", with three underscores in a row.
        const std::string prefix = "_Slot" + std::to_string(slot) + "_";
        EXPECT_EQ(container.mId.mInstrumentId, 60);
        EXPECT_EQ(container.mId.mMode, PresetDataId::eMode_Multi);
        // The container gets a version of its own here; the single's "1.9.0" moves to the version
        // field of the part.
        EXPECT_EQ(container.mId.mInstrumentVersion, "5");
        EXPECT_EQ(container.mId.mName, "Bright Bass");
        ASSERT_EQ(container.mSlotIds.size(), 2u);
        ASSERT_EQ(container.mSlotPartIds.size(), 2u);
        EXPECT_TRUE(container.mSlotIds[slot - 1] == original.mId);
        // 2 - slot is the index of the other slot: 1 for slot 1 and 0 for slot 2. That slot must
        // stay empty, which instrument id 0 marks.
        EXPECT_EQ(container.mSlotIds[2 - slot].mInstrumentId, 0);
        EXPECT_EQ(slot == 1 ? container.mId.mInstrumentPart1 : container.mId.mInstrumentPart2, 25);
        EXPECT_EQ(slot == 1 ? container.mId.mInstVersionPart1 : container.mId.mInstVersionPart2, "1.9.0");
        EXPECT_EQ(slot == 1 ? container.mId.mInstrumentPart1VariationIdx : container.mId.mInstrumentPart2VariationIdx,
                  0);
        // Nothing of the container stays without prefix.
        EXPECT_EQ(container.mValues.size(), original.mValues.size());
        // rfind with position 0 tests only the start of the key, so a result of 0 means that the
        // key begins with the prefix.
        for (const auto& [key, value] : container.mValues)
            EXPECT_EQ(key.rfind(prefix, 0), 0u) << key;
        for (const auto& [key, value] : container.mData)
            EXPECT_EQ(key.rfind(prefix, 0), 0u) << key;
        EXPECT_EQ(container.mValues.at(prefix + "Volume"), 0.5f);
        // Slot 2's hardware mappings are numbered after slot 1's.
        EXPECT_EQ(DecodeMappingValue(container.mData.at(prefix + "__HW_Mapped__0")), slot == 2 ? 27 : 7);
        // The offset for slot 2 is 20, so 7 becomes 27. The value -1 is left out of the shift;
        // otherwise it would turn into 19 and look like a real mapping.
        EXPECT_EQ(DecodeMappingValue(container.mData.at(prefix + "__HW_Mapped__1")), -1);
        // "__Mapped__" entries are not renumbered in either slot; only the "__HW_Mapped__" family
        // is.
        EXPECT_EQ(DecodeMappingValue(container.mData.at(prefix + "__Mapped__3")), 5);

        PresetData extracted = container;
        // Extraction has to undo both steps, the prefix and the shift of 20, for the result to
        // equal the original.
        ASSERT_TRUE(extracted.ConvertMeridoxSlotToPluginSingle(slot, false));
        ExpectSame(extracted, original);
    }
}

TEST(PresetSlotsTest, ShortHardwareMappings)
{
    PresetData single = MakeSingle();
    // Two bytes are too few for an encoded integer, so there is no number to shift when this entry
    // moves into slot 2.
    single.mData["__HW_Mapped__5"] = "ab";
    PresetData intoSlot2 = single;
    ASSERT_TRUE(intoSlot2.ConvertPresetToMeridoxSlot(2, PresetDataId::eMode_Multi));
    EXPECT_EQ(intoSlot2.mData.count("_Slot2___HW_Mapped__5"), 0u) << "a value shorter than four bytes goes";

    // Extraction keeps a short value as it is instead of reading past it.
    intoSlot2.mData["_Slot2___HW_Mapped__6"] = "x";
    ASSERT_TRUE(intoSlot2.ConvertMeridoxSlotToPluginSingle(2, false));
    EXPECT_EQ(intoSlot2.mData.at("__HW_Mapped__6"), "x");
    // Valid entries next to the short one are still converted: 27 goes back to 7.
    EXPECT_EQ(DecodeMappingValue(intoSlot2.mData.at("__HW_Mapped__0")), 7);
}

// Each conversion checks its preconditions before it changes anything. A caller that gets false
// can go on using the preset, so a new check belongs ahead of the first write.
TEST(PresetSlotsTest, RefusedConversionsLeaveThePresetAlone)
{
    const PresetData single = MakeSingle();
    const PresetData multi = MakeTwoPartMulti();

    // Each case owns a copy of its preset as the reference for "unchanged"; convert runs on a
    // second copy.
    struct Case
    {
        const char* what;
        PresetData preset;
        std::function<bool(PresetData&)> convert;
    };
    PresetData singleContainer = MakeSingle();
    ASSERT_TRUE(singleContainer.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Single));
    // Only mSlotIds is emptied. The id still says Multi container, so the refusal has to come from
    // the size of the list and not from the mode.
    PresetData noSlots = multi;
    noSlots.mSlotIds.clear();
    PresetData notMulti = multi;
    notMulti.mId.mMode = PresetDataId::eMode_Single;
    // Instrument id 60 is what marks the container; with id 1 the same slots and prefixed keys are
    // refused.
    PresetData otherContainer = multi;
    otherContainer.mId.mInstrumentId = 1;

    // Valid slots are 1 and 2, and macro indices run from 0 to 3. A container made in Single mode
    // offers slot 1 only for extraction. Replacing needs a container in Multi mode and a source
    // that is not itself a container.
    const Case cases[] = {
        {"to slot 0", single, [](PresetData& p) { return p.ConvertPresetToMeridoxSlot(0, 1); }},
        {"to slot 3", single, [](PresetData& p) { return p.ConvertPresetToMeridoxSlot(3, 1); }},
        {"extract slot 0", multi, [](PresetData& p) { return p.ConvertMeridoxSlotToPluginSingle(0, false); }},
        {"extract from a single", single, [](PresetData& p) { return p.ConvertMeridoxSlotToPluginSingle(1, false); }},
        {"extract slot 2 of a Single container", singleContainer,
         [](PresetData& p) { return p.ConvertMeridoxSlotToPluginSingle(2, false); }},
        {"extract beyond the slots", noSlots,
         [](PresetData& p) { return p.ConvertMeridoxSlotToPluginSingle(1, false); }},
        {"replace slot 0", multi, [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(single, 0); }},
        {"replace slot 3", multi, [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(single, 3); }},
        {"replace in a single", single, [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(single, 1); }},
        {"replace in another container", otherContainer,
         [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(single, 1); }},
        {"replace with a container", multi,
         [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(multi, 1); }},
        {"replace in a container not Multi", notMulti,
         [&](PresetData& p) { return p.ReplaceMeridoxSlotWithPluginSingle(single, 1); }},
        {"remove slot 0", multi, [](PresetData& p) { return p.RemoveSlot(0); }},
        {"remove from a single", single, [](PresetData& p) { return p.RemoveSlot(1); }},
        {"remove beyond the slots", noSlots, [](PresetData& p) { return p.RemoveSlot(2); }},
        {"child to itself", single, [](PresetData& p) { return p.ConvertPresetChildXToChildY(1, 1); }},
        {"children of this product", single, [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 1); }},
        {"children of a container", multi, [](PresetData& p) { return p.ConvertPresetChildXToChildY(0, 1); }},
        {"macro index 4", single, [](PresetData& p) { return p.RemoveMacrosParameters(0, 4u); }},
        {"macros of a slot a single does not have", single, [](PresetData& p) { return p.RemoveMacrosParameters(1); }},
    };
    for (const auto& c : cases)
    {
        PresetData preset = c.preset;
        EXPECT_FALSE(c.convert(preset)) << c.what;
        EXPECT_FALSE(preset.IsDifferentFrom(c.preset)) << c.what;
        // The exact comparison catches value changes too small for IsDifferentFrom to report.
        EXPECT_EQ(preset.mValues, c.preset.mValues) << c.what;
        EXPECT_EQ(preset.mData, c.preset.mData) << c.what;
    }
}

// The second argument asks to keep names. Which name wins depends on the container: with two parts
// the slot's own name is used, with one part the container's.
TEST(PresetSlotsTest, ExtractKeepsNames)
{
    // A two-part multi gives the slot its own name and pack.
    PresetData multi = MakeTwoPartMulti();
    ASSERT_TRUE(multi.mId.IsTwoPartMulti());
    ASSERT_TRUE(multi.ConvertMeridoxSlotToPluginSingle(2, true));
    EXPECT_EQ(multi.mId.mName, "Second");
    EXPECT_EQ(multi.mId.mPack, "Mine");
    EXPECT_EQ(multi.mValues.at("Volume"), 0.75f);
    // The mapping was stored as 27 in slot 2, and extraction returns it to 7.
    EXPECT_EQ(DecodeMappingValue(multi.mData.at("__HW_Mapped__0")), 7);

    // A container with one part keeps its own name and pack.
    PresetData container = MakeSingle();
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    container.mId.mName = "Wrapped";
    container.mId.mPack = "Multis";
    // This key has no slot prefix, so it belongs to the container and not to the part being
    // extracted.
    container.mValues["FX1_SELECTOR"] = 0.5f;
    ASSERT_TRUE(container.ConvertMeridoxSlotToPluginSingle(1, true));
    EXPECT_EQ(container.mId.mName, "Wrapped");
    EXPECT_EQ(container.mId.mPack, "Multis");
    EXPECT_EQ(container.mId.mInstrumentId, 25);
    EXPECT_EQ(container.mValues.count("FX1_SELECTOR"), 0u) << "the container's own keys are dropped";
}

TEST(PresetSlotsTest, ExtractFromContainerWithoutPartLists)
{
    // Containers from older files have slot ids but no part-id lists.
    PresetData container = MakeTwoPartMulti();
    // With mSlotPartIds empty, code that indexes it by slot would read past its end; extraction
    // and removal must both cope with that.
    container.mSlotPartIds.clear();
    PresetData slot2 = container;
    ASSERT_TRUE(slot2.ConvertMeridoxSlotToPluginSingle(2, false));
    EXPECT_EQ(slot2.mId.mName, "Second");
    // The part list of the slot becomes the slot list of the extracted preset. As there is none,
    // the result has no slots at all.
    EXPECT_TRUE(slot2.mSlotIds.empty());
    EXPECT_TRUE(slot2.mSlotPartIds.empty());

    ASSERT_TRUE(container.RemoveSlot(2));
    // Removing a slot empties its entry and does not shorten the list.
    EXPECT_EQ(container.mSlotIds.size(), 2u);
}

TEST(PresetSlotsTest, ExtractedSlotGetsNoPartIdsOfTheOtherSlot)
{
    // Slot 1 held a preset with two slots of its own; slot 2's part list
    // describes slot 2 only and must not end up on the extracted preset.
    PresetData container = MakeTwoPartMulti();
    PresetDataId own1("Mine", "Own 1", "Bass", "Ann"), own2("Mine", "Own 2", "Bass", "Ann");
    PresetDataId other("Theirs", "Other", "Pad", "Bo");
    // The outer index is the slot, the inner list holds the ids of the preset inside it: two for
    // slot 1 and two for slot 2.
    container.mSlotPartIds = {{own1, own2}, {other, other}};
    ASSERT_TRUE(container.ConvertMeridoxSlotToPluginSingle(1, false));
    ASSERT_EQ(container.mSlotIds.size(), 2u);
    // The list of slot 1 has moved up one level and is now the slot list of the extracted preset.
    EXPECT_EQ(container.mSlotIds[1].mName, "Own 2");
    // One part list for each new slot, both empty, because the container stored nothing one level
    // deeper.
    ASSERT_EQ(container.mSlotPartIds.size(), 2u);
    EXPECT_TRUE(container.mSlotPartIds[0].empty());
    EXPECT_TRUE(container.mSlotPartIds[1].empty());
}

// A replacement swaps everything under the slot's prefix. The other slot and the container's own
// unprefixed keys must come through untouched.
TEST(PresetSlotsTest, ReplaceSlot)
{
    PresetData multi = MakeTwoPartMulti();
    multi.mValues["FX1_SELECTOR"] = 0.25f;
    PresetData replacement = MakeSingle("Third");
    replacement.mValues = {{"Pan", 0.1f}};
    replacement.mData.clear();
    replacement.mId.mInstrumentVersion = "2.0.0";
    replacement.mId.mVariation = 1;
    // The single gets one slot id of its own, which the container must store as the part list of
    // slot 1, hence the size of 1 expected below.
    replacement.mSlotIds.resize(1);

    ASSERT_TRUE(multi.ReplaceMeridoxSlotWithPluginSingle(replacement, 1));
    EXPECT_EQ(multi.mSlotIds[0].mName, "Third");
    EXPECT_EQ(multi.mSlotPartIds[0].size(), 1u);
    // The version and variation are also copied into the part fields of the main id, so they have
    // to follow the new part.
    EXPECT_EQ(multi.mId.mInstVersionPart1, "2.0.0");
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, 1);
    EXPECT_EQ(multi.mValues.at("_Slot1_Pan"), 0.1f);
    // The replacement has no "Volume", so the old one must be erased first; writing the new keys
    // over the old would leave a mix of both presets.
    EXPECT_EQ(multi.mValues.count("_Slot1_Volume"), 0u);
    EXPECT_EQ(multi.mValues.at("_Slot2_Volume"), 0.75f);
    EXPECT_EQ(multi.mValues.at("FX1_SELECTOR"), 0.25f);
    // The replacement's data is empty, which still has to clear the old texts of the slot.
    EXPECT_EQ(multi.mData.count("_Slot1___Macro1_Name"), 0u);
    EXPECT_EQ(multi.mData.at("_Slot2___Macro1_Name"), "Brightness");
}

TEST(PresetSlotsTest, ReplacedSlotExtractsToTheSource)
{
    // Slot 2's hardware mappings are numbered after slot 1's however the single got there.
    PresetData multi = MakeTwoPartMulti();
    EXPECT_EQ(DecodeMappingValue(multi.mData.at("_Slot1___HW_Mapped__0")), 7);
    EXPECT_EQ(DecodeMappingValue(multi.mData.at("_Slot2___HW_Mapped__0")), 27);
    EXPECT_EQ(DecodeMappingValue(multi.mData.at("_Slot2___HW_Mapped__1")), -1);

    for (std::uint32_t slot : {1u, 2u})
    {
        SCOPED_TRACE(slot);
        PresetData source = MakeSingle("Source");
        // A key that the replaced part did not have shows that the values come from the source and
        // not from the earlier occupant.
        source.mValues["Cutoff"] = 0.125f;
        PresetData container = MakeTwoPartMulti();
        ASSERT_TRUE(container.ReplaceMeridoxSlotWithPluginSingle(source, slot));
        ASSERT_TRUE(container.ConvertMeridoxSlotToPluginSingle(slot, false));
        ExpectSame(container, source);
    }
}

// The slot becomes empty but keeps its place, so slot 2 stays slot 2 and its keys need no new
// prefix.
TEST(PresetSlotsTest, RemoveSlot)
{
    PresetData multi = MakeTwoPartMulti();
    ASSERT_TRUE(multi.RemoveSlot(1));
    ASSERT_EQ(multi.mSlotIds.size(), 2u);
    EXPECT_TRUE(multi.mSlotIds[0] == PresetDataId());
    EXPECT_TRUE(multi.mSlotPartIds[0].empty());
    EXPECT_EQ(multi.mId.mInstrumentPart1, 0);
    // An empty part has variation -1, since 0 is a valid index; its instrument goes to 0 and its
    // version to an empty text.
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(multi.mId.mInstVersionPart1, "");
    EXPECT_EQ(multi.mId.mInstrumentPart2, 25);
    for (const auto& [key, value] : multi.mValues)
        EXPECT_NE(key.rfind("_Slot1_", 0), 0u) << key;
    for (const auto& [key, value] : multi.mData)
        EXPECT_NE(key.rfind("_Slot1_", 0), 0u) << key;
    EXPECT_EQ(multi.mValues.at("_Slot2_Volume"), 0.75f);
}

TEST(PresetSlotsTest, ChildConversionOfAPatchInstrument)
{
    // Instrument 4 names its patches "Patch0_", "Patch1_" ...: child x is part x + 1.
    PresetData patches;
    // Child 0 is "Patch1_" and child 1 is "Patch2_". "Patch2_Cutoff" is there to be overwritten,
    // and "Volume" belongs to no child.
    patches.mId.mInstrumentId = 4;
    patches.mValues = {{"Patch1_Cutoff", 0.3f}, {"Patch2_Cutoff", 0.9f}, {"Volume", 1.0f}};
    patches.mData = {{"Patch1_Name", "a"}};
    PresetData converted = patches;
    ASSERT_TRUE(converted.ConvertPresetChildXToChildY(0, 1));
    // Only the source child remains, under the new prefix: 0.3 replaces 0.9, and the unprefixed
    // "Volume" is dropped.
    EXPECT_EQ(converted.mValues, (PresetData::ValueMap{{"Patch2_Cutoff", 0.3f}}));
    EXPECT_EQ(converted.mData, (PresetData::DataMap{{"Patch2_Name", "a"}}));

    // An instrument without part prefixes converts nothing.
    PresetData plain = patches;
    plain.mId.mInstrumentId = 33;
    EXPECT_FALSE(plain.ConvertPresetChildXToChildY(0, 1));
    EXPECT_EQ(plain.mValues, patches.mValues);
}

TEST(PresetSlotsTest, RemoveMacros)
{
    PresetData preset;
    preset.mId.mInstrumentId = 25;
    // Macro numbers in keys run from 1 to 4, while the call takes an index from 0, so index 2
    // below means "Macro3". The keys 36 and 32 are meant to reach the upper end of the numbered
    // families.
    for (int macro = 1; macro <= 4; ++macro)
    {
        const std::string m = std::to_string(macro);
        preset.mValues["__Macro" + m] = 0.5f;
        preset.mValues["Macro" + m + "_Amount36"] = 0.5f;
        preset.mValues["Macro" + m + "_Env2_PointY32"] = 0.5f;
        preset.mValues["Macro" + m + "_Env1_LastActivePointIndex"] = 3.0f;
        preset.mData["__Macro" + m + "_Name"] = "M";
        preset.mData["Macro" + m + "_Mapped1"] = EncodeMappingValue(3);
    }
    // Mapping entries of these two families name no macro. They stay when one macro is removed and
    // go when all of them are.
    preset.mData["__HW_Mapped__19"] = EncodeMappingValue(1);
    preset.mData["__Mapped__0"] = EncodeMappingValue(1);
    preset.mValues["Macro3_Amount37"] = 0.5f; // beyond the 36 mappings
    preset.mValues["Volume"] = 0.5f;

    PresetData one = preset;
    ASSERT_TRUE(one.RemoveMacrosParameters(0, 2u));
    EXPECT_EQ(one.mValues.count("__Macro3"), 0u);
    EXPECT_EQ(one.mValues.count("Macro3_Env2_PointY32"), 0u);
    EXPECT_EQ(one.mData.count("Macro3_Mapped1"), 0u);
    EXPECT_EQ(one.mValues.count("__Macro2"), 1u);
    EXPECT_EQ(one.mData.count("__HW_Mapped__19"), 1u);
    EXPECT_EQ(one.mData.count("__Mapped__0"), 1u);
    EXPECT_EQ(one.mValues.count("Macro3_Amount37"), 1u);
    // The result tells whether something was erased, so a repeated call gives false.
    // "Macro3_Amount37" is still there but does not count as part of the macro.
    EXPECT_FALSE(one.RemoveMacrosParameters(0, 2u)) << "nothing left to erase";

    PresetData all = preset;
    // Without an index all four macros go, together with the mapping entries that belong to no
    // single macro.
    ASSERT_TRUE(all.RemoveMacrosParameters(0));
    EXPECT_EQ(all.mValues, (PresetData::ValueMap{{"Macro3_Amount37", 0.5f}, {"Volume", 0.5f}}));
    EXPECT_TRUE(all.mData.empty());

    // Slot n uses the part prefix of the container.
    PresetData container = preset;
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(2, PresetDataId::eMode_Multi));
    // Slot 2 with index 0 addresses "_Slot2___Macro1" and its related keys.
    ASSERT_TRUE(container.RemoveMacrosParameters(2, 0u));
    EXPECT_EQ(container.mValues.count("_Slot2___Macro1"), 0u);
    EXPECT_EQ(container.mValues.count("_Slot2___Macro2"), 1u);
}

TEST(PresetSlotsTest, MacroNames)
{
    PresetData preset;
    preset.mId.mInstrumentId = 25;
    // Given an index, the call writes that one name: index 1 sets "__Macro2_Name".
    EXPECT_TRUE(preset.SetDefaultMacroNames(1u));
    EXPECT_EQ(preset.mData, (PresetData::DataMap{{"__Macro2_Name", "Timbre"}}));
    // An index past the fourth macro still returns true but adds no entry, so the result does not
    // tell whether a name was written.
    EXPECT_TRUE(preset.SetDefaultMacroNames(7u));
    EXPECT_EQ(preset.mData.size(), 1u);
    EXPECT_TRUE(preset.SetDefaultMacroNames());
    EXPECT_EQ(preset.mData, (PresetData::DataMap{{"__Macro1_Name", "Brightness"},
                                                 {"__Macro2_Name", "Timbre"},
                                                 {"__Macro3_Name", "Time"},
                                                 {"__Macro4_Name", "Movement"}}));

    // The four names cover distinct cases: "bRIGHT" gets one capital followed by small letters,
    // "fX" becomes all capitals, and an empty name and one that starts with a digit stay as they
    // are.
    preset.mData = {
        {"__Macro1_Name", "fX"}, {"__Macro2_Name", "bRIGHT"}, {"__Macro3_Name", ""}, {"__Macro4_Name", "7th"}};
    EXPECT_TRUE(preset.NormalizeMacroNames());
    EXPECT_EQ(
        preset.mData,
        (PresetData::DataMap{
            {"__Macro1_Name", "FX"}, {"__Macro2_Name", "Bright"}, {"__Macro3_Name", ""}, {"__Macro4_Name", "7th"}}));

    // A container with one part names the macros of that part.
    PresetData container = MakeSingle();
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(2, PresetDataId::eMode_Multi));
    // The preset-level call finds the one filled slot and writes under its prefix, here "_Slot2_",
    // instead of leaving an unprefixed name on the container.
    container.SetDefaultMacroNames(0u);
    EXPECT_EQ(container.mData.at("_Slot2___Macro1_Name"), "Brightness");
    EXPECT_EQ(container.mData.count("__Macro1_Name"), 0u);
}

TEST(PresetSlotsTest, KeyCleanUps)
{
    PresetData preset;
    // The entries mark the limits of both clean-ups: mappings 1 to 36 without a slot prefix go,
    // number 37 and the prefixed key stay. The reserved text matches anywhere in a key, even
    // between "x" and "y".
    preset.mData = {{"Macro1_Mapped1", "a"},        {"Macro4_Mapped36", "b"},       {"Macro4_Mapped37", "c"},
                    {"_Slot1_Macro1_Mapped1", "d"}, {"x__STATE__RESERVED__y", "e"}, {"__STATE__RESERVED__", "f"}};
    EXPECT_TRUE(preset.RemoveSlot0MacroMappings());
    // The second call finds nothing, so false means that the preset was not changed; the same
    // holds for the other clean-up.
    EXPECT_FALSE(preset.RemoveSlot0MacroMappings());
    EXPECT_TRUE(preset.RemoveReservedStateKeys());
    EXPECT_FALSE(preset.RemoveReservedStateKeys());
    EXPECT_EQ(preset.mData, (PresetData::DataMap{{"Macro4_Mapped37", "c"}, {"_Slot1_Macro1_Mapped1", "d"}}));

    preset.mValues = {{"a", 1.0f}};
    // The first list applies to mValues and the second to mData. "a" exists as a value only, so
    // asking for it in the data erases nothing.
    EXPECT_FALSE(preset.EraseKeys({"b"}, {"a"}));
    EXPECT_TRUE(preset.EraseKeys({"a"}, {}));
    EXPECT_TRUE(preset.mValues.empty());
}

// The selectors are stored as an index divided by 12. The instrument in the slot decides the two
// indices, here 5 and 7 for instrument 25.
TEST(PresetSlotsTest, FxSelectors)
{
    PresetData container = MakeSingle();
    EXPECT_FALSE(container.SetFxSelectors()) << "not a container";
    ASSERT_TRUE(container.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    ASSERT_TRUE(container.SetFxSelectors());
    EXPECT_EQ(container.mValues.at("FX1_SELECTOR"), 5.0f / 12.0f);
    // The comparison is exact, and 7 * (1/12) can differ from 7/12 in the last bit of a float, so
    // the expression has to keep this form.
    EXPECT_EQ(container.mValues.at("FX2_SELECTOR"), 7.0f * (1.0f / 12.0f));

    container.mSlotIds[0].mInstrumentId = 0;
    // An empty slot does not make the call fail; it resets both selectors to 0.
    ASSERT_TRUE(container.SetFxSelectors());
    EXPECT_EQ(container.mValues.at("FX1_SELECTOR"), 0.0f);
    EXPECT_EQ(container.mValues.at("FX2_SELECTOR"), 0.0f);

    container.mSlotIds[0].mInstrumentId = 22;
    ASSERT_TRUE(container.SetFxSelectors());
    // Instrument 22 gives the indices 6 and 4, and 6/12 is exactly 0.5.
    EXPECT_EQ(container.mValues.at("FX1_SELECTOR"), 0.5f);
    EXPECT_EQ(container.mValues.at("FX2_SELECTOR"), 4.0f * (1.0f / 12.0f));

    container.mSlotIds.clear();
    // With no slot ids there is no instrument to choose by, so the call refuses.
    EXPECT_FALSE(container.SetFxSelectors());
}

TEST(PresetSlotsTest, PartAccessors)
{
    PresetData multi = MakeTwoPartMulti();
    multi.mSlotIds[1].mVariation = -1;
    multi.mSlotIds[1].mInstrumentVersion = "1.2.3.4";
    // The container's own instrument comes first, followed by the slots in order, so the position
    // in the list equals the slot number.
    EXPECT_EQ(multi.GetInstrumentIds(), (std::vector<std::int32_t>{60, 25, 25}));
    EXPECT_EQ(multi.GetInstrumentId(2), 25);
    EXPECT_EQ(multi.GetInstrumentId(3), 0);
    multi.mId.mVariation = -1;
    // The main id reports -1 unchanged; only slots have a negative variation raised to 0. A slot
    // that does not exist gives -1.
    EXPECT_EQ(multi.GetVariationIndex(0), -1);
    EXPECT_EQ(multi.GetVariationIndex(1), 0);
    EXPECT_EQ(multi.GetVariationIndex(2), 0) << "negative slot variations read as 0";
    EXPECT_EQ(multi.GetVariationIndex(3), -1);
    EXPECT_EQ(multi.GetSlotVersion(0), "5");
    EXPECT_EQ(multi.GetSlotVersion(3), "");
    EXPECT_EQ(multi.GetSlotVersionNumber(2), (Version{1, 2, 3}));
    EXPECT_EQ(multi.GetSlotVersionNumber(1), (Version{1, 9, 0}));
    EXPECT_EQ(multi.GetSlotVersionNumber(7), Version{});
    // The pair is the instrument and the slot it sits in. With two parts there is no single
    // answer, so the container itself is given with slot 0.
    EXPECT_EQ(multi.GetPartInstrument(), (std::pair<std::int32_t, std::uint32_t>{60, 0}));
    EXPECT_EQ(multi.GetEffectiveInstrument(), 60);

    PresetData oneSlot = MakeSingle();
    ASSERT_TRUE(oneSlot.ConvertPresetToMeridoxSlot(2, PresetDataId::eMode_Single));
    EXPECT_EQ(oneSlot.GetPartInstrument(), (std::pair<std::int32_t, std::uint32_t>{25, 2}));
    oneSlot.mId.mInstrumentPart2 = 0;
    // The part is found even with its field in the main id at 0, because the id in mSlotIds still
    // names instrument 25.
    EXPECT_EQ(oneSlot.GetPartInstrument(), (std::pair<std::int32_t, std::uint32_t>{25, 2}));
    // The two accessors differ here: GetPartInstrument finds the filled slot 2, while
    // GetEffectiveInstrument looks at slot 1 in a container of Single mode.
    EXPECT_EQ(oneSlot.GetEffectiveInstrument(), 0) << "slot 1 of this container is empty";

    const PresetData single = MakeSingle();
    EXPECT_EQ(single.GetPartInstrument(), (std::pair<std::int32_t, std::uint32_t>{25, 0}));
    EXPECT_EQ(single.GetEffectiveInstrument(), 25);
    EXPECT_EQ(single.GetInstrumentIds(), std::vector<std::int32_t>{25});
}

TEST(PresetSlotsTest, RefreshPartInstrumentsAndInstrumentTable)
{
    PresetData multi = MakeTwoPartMulti();
    // The part fields of the main id duplicate what mSlotIds holds. The test makes them disagree
    // in three ways, and the refresh must rebuild them from the slots.
    multi.mId.mInstrumentPart1 = 0;
    multi.mId.mInstVersionPart2.clear();
    multi.mSlotIds[1].mVariation = 1;
    ASSERT_TRUE(multi.RefreshPartInstruments());
    EXPECT_EQ(multi.mId.mInstrumentPart1, 25);
    EXPECT_EQ(multi.mId.mInstVersionPart2, "1.9.0");
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, 1);
    PresetData single = MakeSingle();
    EXPECT_FALSE(single.RefreshPartInstruments());

    // This product has no variations: the index becomes 0.
    single.mId.mVariation = -1;
    // The call returns true here because the variation changes from -1 to 0.
    EXPECT_TRUE(single.ApplyInstrumentTable());
    EXPECT_EQ(single.mId.mVariation, 0);

    PresetData effect;
    effect.mId.mInstrumentId = 86; // Stereo, MonoToStereo, Mono
    EXPECT_FALSE(effect.ApplyInstrumentTable());
    EXPECT_EQ(effect.mId.mVariation, 0);
    // The value selects one of three variations: 0.7 * 3 is 2.1, which gives index 2. Scaling by
    // the last index instead would give 1.4 and so index 1.
    effect.mValues["Variations"] = 0.7f;
    EXPECT_TRUE(effect.ApplyInstrumentTable());
    EXPECT_EQ(effect.mId.mVariation, 2);
}

// Builds a preset from a chosen id before its content is loaded: it fills in the ids and leaves
// the values empty. The slot argument decides whether the chosen id becomes one part of a
// container or the whole preset.
TEST(PresetSlotsTest, MakeSlotPresetData)
{
    PresetDataId chosen("Mine", "Chosen", "Lead", "");
    chosen.mInstrumentId = 25;
    chosen.mInstrumentVersion = "1.9.0";
    chosen.mMeridoxVersionLast = "5.6.0";
    chosen.mSlotFlagA = true;

    PresetData current = MakeSingle();
    // A load into slot 1 starts from the current preset's slot list, so that list needs an entry
    // for the slot.
    current.mSlotIds.resize(2);
    current.mValues["Volume"] = 0.1f;
    const PresetData loaded = PresetData::MakeSlotPresetData(chosen, current, 1, 25);
    // The current volume of 0.1 must not leak into the new preset.
    EXPECT_TRUE(loaded.mValues.empty());
    EXPECT_EQ(loaded.mId.mInstrumentId, 60);
    EXPECT_EQ(loaded.mId.mInstrumentPart1, 25);
    EXPECT_EQ(loaded.mId.mInstVersionPart1, "1.9.0");
    // The container takes its version from mMeridoxVersionLast, while the chosen preset's own
    // version goes to the part field.
    EXPECT_EQ(loaded.mId.mInstrumentVersion, "5.6.0");
    EXPECT_EQ(loaded.mId.mMode, PresetDataId::eMode_Single);
    EXPECT_EQ(loaded.mId.mName, "Chosen");
    EXPECT_FALSE(loaded.mId.mSlotFlagA);
    EXPECT_EQ(loaded.mSlotIds[0].mName, "Chosen");

    PresetData noSlots = MakeSingle();
    // The same call without slots throws instead of returning a half-filled preset, so callers
    // must make sure that the slots exist.
    EXPECT_THROW(PresetData::MakeSlotPresetData(chosen, noSlots, 1, 25), std::out_of_range);

    PresetDataId multiChosen = chosen;
    multiChosen.mMode = PresetDataId::eMode_Multi;
    // Slot 0 means the whole preset, so a current preset without slots is fine. The instrument
    // argument wins over the chosen id, giving 50 and not 25, and both slots of a Multi take that
    // instrument in Single mode.
    const PresetData whole = PresetData::MakeSlotPresetData(multiChosen, noSlots, 0, 50);
    EXPECT_EQ(whole.mId.mInstrumentId, 50);
    ASSERT_EQ(whole.mSlotIds.size(), 2u);
    EXPECT_EQ(whole.mSlotIds[1].mInstrumentId, 50);
    EXPECT_EQ(whole.mSlotIds[1].mMode, PresetDataId::eMode_Single);
    // For the container instrument 60 the slots stay empty, since a container cannot be a part of
    // itself.
    const PresetData container = PresetData::MakeSlotPresetData(multiChosen, noSlots, 0, 60);
    ASSERT_EQ(container.mSlotIds.size(), 2u);
    EXPECT_EQ(container.mSlotIds[1].mInstrumentId, 0);
    // Outside Multi mode no slots are created.
    const PresetData ownInstrument = PresetData::MakeSlotPresetData(chosen, noSlots, 0, 25);
    EXPECT_EQ(ownInstrument.mId.mInstrumentId, 25);
    EXPECT_TRUE(ownInstrument.mSlotIds.empty());
}

} // namespace

#include "preset_log_capture.h"

namespace
{

TEST(PresetSlotsLogTest, MessagesNameTheOperationAndThePreset)
{
    // The capture has to exist before the first call, as the test looks up messages that the calls
    // below write.
    presettest::LogCapture log;

    PresetData single = MakeSingle();
    ASSERT_FALSE(single.ConvertPresetToMeridoxSlot(3, PresetDataId::eMode_Multi));
    const std::string refused = log.Find("Cannot convert on slot bigger than 2 (meridox slots nb)");
    // The message names the method in brackets and the preset with its name, sound designer, pack
    // and instrument, so a log line can be traced without a debugger.
    EXPECT_NE(refused.find("[ConvertPresetToMeridoxSlot] "), std::string::npos) << refused;
    EXPECT_NE(refused.find("p : Bright Bass sd : Ann pk : Mine i : KYV 0"), std::string::npos) << refused;

    // The refused call above left the preset as it was, so the same object can now be converted
    // into a valid slot.
    ASSERT_TRUE(single.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
    EXPECT_NE(log.Find("VERSION_STRING not defined !"), "");

    EXPECT_EQ(single.GetInstrumentId(3), 0);
    EXPECT_NE(log.Find("Cannot get instrument on slot 3 - only 2 slots availables"), "");

    PresetData noSlots = single;
    // One slot id is left, so slot 2 is valid as a number but missing from the list; the message
    // has to give the real count of 1.
    noSlots.mSlotIds.resize(1);
    ASSERT_FALSE(noSlots.ConvertMeridoxSlotToPluginSingle(2, false));
    EXPECT_NE(log.Find("Trying to extract slot 2 to single when preset only has 1 children - p : "), "");

    PresetData other = single;
    other.mValues["_Slot1_Volume"] = 0.6f;
    EXPECT_TRUE(other.IsDifferentFrom(single));
    // The log names the key that differs and both values, with the preset that was asked (0.6)
    // first and the argument (0.5) second.
    EXPECT_NE(log.Find("Preset are different _Slot1_Volume : 0.6 =/= _Slot1_Volume : 0.5"), "");
}

} // namespace
