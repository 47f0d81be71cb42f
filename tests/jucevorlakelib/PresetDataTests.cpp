/*
 * Exercises the preset record, from the defaults of its id to the preset a save-as builds. The
 * central path turns a parameter value into a variation index: the instrument decides the
 * parameter and the number of variations, and the result is stored in the main id and, for a part,
 * in that part's slot id as well. An index of -1 means not set, since 0 is a real variation.
 * Further tests cover the four-byte form of numbers and the comparison of version texts.
 */
#include "Preset/PresetData.h"
#include "Preset/PresetWithIdentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

TEST(PresetDataIdTest, Defaults)
{
    const PresetDataId id;
    EXPECT_EQ(id.mLegacyType, "Unknown");
    EXPECT_EQ(id.mFallbackType, "Custom");
    EXPECT_EQ(id.mVariation, -1);
    EXPECT_EQ(id.mHardwareVersion, -1);
    EXPECT_EQ(id.mIsInitPreset, -1);
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(id.mInstrumentPart2VariationIdx, -1);
    // The numbers have different types; widening them to one type lets a single list hold them.
    for (std::int64_t number :
         {std::int64_t(id.mInstrumentId), std::int64_t(id.mSaveTime), std::int64_t(id.mExtraFlag1),
          std::int64_t(id.mExtraFlag2), std::int64_t(id.mExtraFlag3), std::int64_t(id.mMode),
          std::int64_t(id.mPlaylistPreset), std::int64_t(id.mInstrumentPart1), std::int64_t(id.mInstrumentPart2)})
        EXPECT_EQ(number, 0);
    for (bool flag : {id.mFactory, id.mFavorite, id.mRuntimeFlag, id.mSlotFlagA, id.mSlotFlagB, id.mOriginalFactory})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(id.mName.empty() && id.mPack.empty() && id.mType.empty() && id.mSubtype.empty());
    EXPECT_TRUE(id.mMetadata.empty() && id.mCharacteristics.empty() && id.mProductIds.empty());

    // The pack comes before the name in the constructor. Both are texts, so swapping them would
    // still compile.
    const PresetDataId named("MyPack", "Bass 1", "Bass", "Ann");
    EXPECT_EQ(named.mPack, "MyPack");
    EXPECT_EQ(named.mName, "Bass 1");
    EXPECT_EQ(named.mType, "Bass");
    EXPECT_EQ(named.mSoundDesigner, "Ann");
    EXPECT_EQ(named.mVariation, -1);
    EXPECT_EQ(named.mLegacyType, "Unknown");
}

TEST(PresetDataIdTest, DebugDescription)
{
    EXPECT_EQ(PresetDataId().GetDebugDescription(), "p :  sd :  pk :  i :  -1 t :  st :  m : Single c : [] (User)");

    PresetDataId id("MyPack", "Bass 1", "Bass", "Ann");
    id.mInstrumentId = 25;
    id.mVariation = 0;
    id.mSubtype = "Sub Bass";
    id.mMode = 2; // anything but 0 counts as not Single
    id.mFactory = true;
    // The groups come out sorted by key, so "Genres" is printed ahead of "Styles" although it is
    // listed second. A group without values keeps its comma and blank, as in "[Genres, ]".
    id.mCharacteristics = {{"Styles", {"Dark", "Warm"}}, {"Genres", {}}};
    EXPECT_EQ(id.GetDebugDescription(),
              "p : Bass 1 sd : Ann pk : MyPack i : KYV 0 t : Bass st : Sub Bass m : Multi c : "
              "[ [Genres, ]  [Styles, Dark, Warm] ] (Factory)");

    id.mInstrumentId = 105; // no catalogue name
    EXPECT_NE(id.GetDebugDescription().find(" i :  0 t : "), std::string::npos);
}

TEST(PresetDataTest, ValueSemantics)
{
    PresetData preset(PresetDataId("Pack", "Name", "Lead", ""));
    preset.mValues["Volume"] = 0.5f;
    preset.SetStringValue("__Macro1_Name", "Brightness");
    preset.SetStringValue("__Macro1_Name", "Timbre");
    EXPECT_EQ(preset.mData.at("__Macro1_Name"), "Timbre");
    preset.mSlotIds.resize(2);
    preset.mSlotPartIds.resize(2);

    // The copy is the reference for the checks that follow, since the move empties the original.
    const PresetData copy = preset;
    EXPECT_FALSE(copy.IsDifferentFrom(preset));

    PresetData moved = std::move(preset);
    EXPECT_FALSE(moved.IsDifferentFrom(copy));
    EXPECT_TRUE(preset.mValues.empty()); // NOLINT(bugprone-use-after-move): the moved-from state is specified
    EXPECT_TRUE(preset.mData.empty());
    EXPECT_TRUE(preset.mSlotIds.empty());

    // Self-assignment: an operator that cleared its target before copying would lose the data
    // here.
    PresetData& self = moved;
    moved = self;
    EXPECT_FALSE(moved.IsDifferentFrom(copy));
}

TEST(PresetDataTest, VariationIndexFromValue)
{
    struct Case
    {
        float value;
        std::size_t count;
        std::int32_t index;
    };
    // The index is value times count, cut to a whole number and kept within 0 and count - 1:
    // 0.2499 x 4 = 0.9996 gives 0, 0.25 x 4 = 1 gives 1, and 1.0 x 4 = 4 is pulled back to 3. A
    // count of 0 gives 0, and so does NaN. Values such as 1e30 have to be limited before the
    // conversion, because turning a float beyond the integer's range into an integer is undefined.
    const Case cases[] = {
        {1.0f, 4, 3},
        {-0.2f, 4, 0},
        {0.5f, 4, 2},
        {0.2499f, 4, 0},
        {0.25f, 4, 1},
        {0.7f, 0, 0},
        {1e30f, 3, 2},
        {-1e30f, 3, 0},
        {0.999f, 1, 0},
        {std::numeric_limits<float>::quiet_NaN(), 3, 0},
        {std::numeric_limits<float>::infinity(), 3, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariationIndexFromValue(c.value, c.count), c.index) << c.value << " x " << c.count;
}

TEST(PresetDataTest, UpdatePartVariation)
{
    // Instrument 14 offers three variations through "Engine Model".
    PresetData preset;
    preset.mId.mInstrumentId = 14;
    // 1.0 x 3 = 3, which is limited to the last index, 2.
    preset.mValues["Engine Model"] = 1.0f;
    EXPECT_TRUE(preset.UpdatePartVariation(0));
    EXPECT_EQ(preset.mId.mVariation, 2);

    preset.mId.mInstrumentPart1 = 14;
    // Part 1 reads the same parameter under its slot prefix: 0.4 x 3 = 1.2 gives 1. The index goes
    // to two places, the main id and slot 0, because slot ids count from 0 and parts from 1.
    preset.mValues["_Slot1_Engine Model"] = 0.4f;
    preset.mSlotIds.resize(1);
    EXPECT_TRUE(preset.UpdatePartVariation(1));
    EXPECT_EQ(preset.mId.mInstrumentPart1VariationIdx, 1);
    EXPECT_EQ(preset.mSlotIds[0].mVariation, 1);

    // Part 2 has no slot id to take the index: nothing changes.
    preset.mId.mInstrumentPart2 = 14;
    preset.mValues["_Slot2_Engine Model"] = 0.0f;
    EXPECT_FALSE(preset.UpdatePartVariation(2));
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, -1);
    // With a second slot id in place the same call succeeds, and 0.0 x 3 gives 0.
    preset.mSlotIds.resize(2);
    EXPECT_TRUE(preset.UpdatePartVariation(2));
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, 0);
    EXPECT_EQ(preset.mSlotIds[1].mVariation, 0);

    EXPECT_FALSE(preset.UpdatePartVariation(3));

    PresetData kyv;
    kyv.mId.mInstrumentId = 25; // no variations
    // The value is present, but instrument 25 is not in the variation table, so the value is not
    // used and the index stays -1.
    kyv.mValues["Engine Model"] = 1.0f;
    EXPECT_FALSE(kyv.UpdatePartVariation(0));
    EXPECT_EQ(kyv.mId.mVariation, -1);

    PresetData missingValue;
    missingValue.mId.mInstrumentId = 14;
    // Here the instrument has variations, but the preset holds no "Engine Model" value to compute
    // the index from.
    EXPECT_FALSE(missingValue.UpdatePartVariation(0));
}

TEST(PresetDataTest, IsVariationIndexValid)
{
    struct Case
    {
        std::int32_t instrument;
        std::int32_t index;
        bool valid;
    };
    // An instrument without a list of variations accepts whatever index it is given, as 25 does
    // with 7; so do 0 and the negative -4. With a list the index must lie within it: 14 has three
    // variations, so 0 to 2 pass while -1 and 3 fail.
    const Case cases[] = {
        {0, -1, true},   {0, 99, true}, {25, -1, true}, {25, 7, true},  {14, 2, true}, {14, 3, false},
        {14, -1, false}, {14, 0, true}, {87, 2, true},  {87, 3, false}, {-4, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsVariationIndexValid(c.instrument, c.index), c.valid) << c.instrument << " / " << c.index;
}

TEST(PresetDataTest, MappingValues)
{
    // Four bytes, lowest first, so 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(EncodeMappingValue(-1), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(EncodeMappingValue(0x01020304), std::string("\x04\x03\x02\x01", 4));
    for (std::int32_t value : {0, 7, 27, -1, std::numeric_limits<std::int32_t>::min(), 0x7FFFFFFF})
        EXPECT_EQ(DecodeMappingValue(EncodeMappingValue(value)), value);
    // A text shorter than four bytes yields no value rather than a partial number.
    EXPECT_EQ(DecodeMappingValue(""), std::nullopt);
    EXPECT_EQ(DecodeMappingValue("abc"), std::nullopt);
}

TEST(PresetDataTest, VersionComparisons)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool below;
        bool atMost;
    };
    // Parts are compared as numbers, so "4.9" is below "4.90.0" and "10.0.0" above "9.99.99".
    // Missing parts and parts without leading digits count as 0, which makes "x.y.z" equal to
    // 0.0.0, and letters after digits are ignored. A fourth part such as ".B" plays no role.
    const Case cases[] = {
        {"4.89.9", "4.90.0", true, true},  {"4.90.0", "4.90.0", false, true},   {"4.90.1", "4.90.0", false, false},
        {"4.9", "4.90.0", true, true},     {"", "0.0.0", false, true},          {"x.y.z", "0.0.1", true, true},
        {"5.4.3.B", "5.4.3", false, true}, {"10.0.0", "9.99.99", false, false}, {"0.90.1.B", "0.90.2", true, true},
        {"3", "3.0.0", false, true},       {"4.90a.0", "4.90.0", false, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(VersionBelow(c.a, c.b), c.below) << c.a << " < " << c.b;
        EXPECT_EQ(VersionAtMost(c.a, c.b), c.atMost) << c.a << " <= " << c.b;
    }
}

} // namespace

// The preset a save-as writes: the identity in its place, a single preset
// given a part turned into a multi preset of the companion, a multi preset
// keeping its instrument.
TEST(PresetDataTest, BuildPresetWithIdentity)
{
    PresetData single(PresetDataId("Mine", "Solo", "Pad", "Ann"));
    single.mId.mInstrumentId = 25;
    PresetData multi = single;
    multi.mId.mMode = PresetDataId::eMode_Multi;
    multi.mId.mInstrumentId = 1;
    multi.mSlotIds = {PresetDataId("A", "One", "Pad", "Ann"), PresetDataId("B", "Two", "Pad", "Ann")};
    const PresetDataId saved("Mine", "Saved", "Keys", "Bob");
    // Saving into a part of a single preset leaves the main name and switches to instrument 60;
    // saving part 2 also creates an unnamed part 1. A preset that is already multi keeps its
    // instrument 1. Saving the main id replaces it, mode included, but leaves the slot ids in
    // place.
    const struct
    {
        const char* mLabel;
        const PresetData* mCurrent;
        int mPart;
        std::int32_t mInstrument;
        std::int32_t mMode;
        std::string mMainName;
        std::vector<std::string> mPartNames;
    } cases[] = {
        {"main of a single", &single, 0, 25, PresetDataId::eMode_Single, "Saved", {}},
        {"part 1 of a single", &single, 1, 60, PresetDataId::eMode_Multi, "Solo", {"Saved"}},
        {"part 2 of a single", &single, 2, 60, PresetDataId::eMode_Multi, "Solo", {"", "Saved"}},
        {"part 2 of a multi", &multi, 2, 1, PresetDataId::eMode_Multi, "Solo", {"One", "Saved"}},
        {"main of a multi", &multi, 0, 25, PresetDataId::eMode_Single, "Saved", {"One", "Two"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        // The last argument is the instrument of the saved identity; it shows up in the main id
        // when the part is 0.
        const PresetData built = BuildPresetWithIdentity(saved, *test.mCurrent, test.mPart, 25);
        EXPECT_EQ(built.mId.mInstrumentId, test.mInstrument);
        EXPECT_EQ(built.mId.mMode, test.mMode);
        EXPECT_EQ(built.mId.mName, test.mMainName);
        std::vector<std::string> parts;
        for (const PresetDataId& part : built.mSlotIds)
            parts.push_back(part.mName);
        EXPECT_EQ(parts, test.mPartNames);
    }
}
