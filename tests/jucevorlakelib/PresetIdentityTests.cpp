/*
 * Checks which parts of a preset's id and content count when two presets are compared, and how an
 * id turns into a file path and a JSON reference. MakeId and MakePreset build the same fixture
 * anew for each use, so a test can change one copy and compare it with an untouched one. The
 * comparison tests are tables that pair one small change with the expected verdict. Paths and JSON
 * are compared as literal text, so a change in their layout fails here.
 */
#include "Preset/PresetData.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// Instrument id 25 has the name "KYV", which the path and JSON tests below expect as the first
// folder and as "instrument_name".
PresetDataId MakeId()
{
    PresetDataId id("Mine", "Bright Bass", "Bass", "Ann");
    id.mInstrumentId = 25;
    id.mSubtype = "Sub Bass";
    id.mCharacteristics = {{"Styles", {"Bright"}}};
    return id;
}

TEST(PresetIdentityTest, EqualityComparesTheIdentityFields)
{
    using Change = std::function<void(PresetDataId&)>;
    // Each change alone must make two otherwise equal ids unequal. Bookkeeping counts as well as
    // naming: a save time of 1 or a single flag is enough.
    const std::pair<const char*, Change> counted[] = {
        {"name", [](PresetDataId& id) { id.mName += "x"; }},
        {"sound designer", [](PresetDataId& id) { id.mSoundDesigner = "Bo"; }},
        {"pack", [](PresetDataId& id) { id.mPack = "Other"; }},
        {"artist", [](PresetDataId& id) { id.mArtist = "Someone"; }},
        {"type", [](PresetDataId& id) { id.mType = "Lead"; }},
        {"subtype", [](PresetDataId& id) { id.mSubtype = "Hard Bass"; }},
        {"instrument", [](PresetDataId& id) { id.mInstrumentId = 60; }},
        {"favourite", [](PresetDataId& id) { id.mFavorite = true; }},
        {"characteristic order", [](PresetDataId& id) { id.mCharacteristics["Styles"].push_back("Dark"); }},
        {"comment", [](PresetDataId& id) { id.mComment = "warm"; }},
        {"factory", [](PresetDataId& id) { id.mFactory = true; }},
        {"save time", [](PresetDataId& id) { id.mSaveTime = 1; }},
        {"instrument version", [](PresetDataId& id) { id.mInstrumentVersion = "1.0.0"; }},
        {"flag 1", [](PresetDataId& id) { id.mExtraFlag1 = 1; }},
        {"flag 2", [](PresetDataId& id) { id.mExtraFlag2 = 1; }},
        {"flag 3", [](PresetDataId& id) { id.mExtraFlag3 = 1; }},
        {"mode", [](PresetDataId& id) { id.mMode = 1; }},
    };
    for (const auto& [what, change] : counted)
    {
        // Every row starts from a new id; if the changes added up, the first one would hide a
        // later field that equality skips.
        PresetDataId other = MakeId();
        change(other);
        EXPECT_FALSE(other == MakeId()) << what;
    }

    // These fields may differ without making the ids unequal. IsDifferentFrom follows the same
    // split: below, a comment on the main id counts as a difference and a variation does not.
    const std::pair<const char*, Change> ignored[] = {
        {"variation", [](PresetDataId& id) { id.mVariation = 3; }},
        {"part fields",
         [](PresetDataId& id) {
             id.mInstrumentPart1 = 25;
             id.mInstrumentPart2VariationIdx = 1;
             id.mInstVersionPart1 = "1.0";
         }},
        {"legacy",
         [](PresetDataId& id) {
             id.mLegacyType = "Bass";
             id.mLegacyCharacteristics = {"Dark"};
         }},
        {"metadata", [](PresetDataId& id) { id.mMetadata["SampleDuration"] = "12"; }},
        {"origin",
         [](PresetDataId& id) {
             id.mOriginalPackName = "Factory";
             id.mOriginalFactory = true;
         }},
        {"run-time",
         [](PresetDataId& id) {
             id.mRuntimeFlag = true;
             id.mSlotFlagA = true;
             id.mFallbackType = "Other";
         }},
    };
    for (const auto& [what, change] : ignored)
    {
        PresetDataId other = MakeId();
        change(other);
        EXPECT_TRUE(other == MakeId()) << what;
    }
}

TEST(PresetIdentityTest, FilePaths)
{
    const PresetDataId id = MakeId();
    EXPECT_EQ(id.GetFilePath("/presets", false).generic_string(), "/presets/User/Mine/Bright Bass");
    // The folder follows the argument, not the id: mFactory is not set on this id, yet true puts
    // it under "Factory".
    EXPECT_EQ(id.GetFilePath("/presets", true).generic_string(), "/presets/Factory/Mine/Bright Bass");
    // An empty root gives a relative path without a leading slash.
    EXPECT_EQ(id.GetFilePath("", false).generic_string(), "User/Mine/Bright Bass");
    EXPECT_EQ(id.GetJsonPath().generic_string(), "KYV V/User/Mine/Bright Bass");

    PresetDataId unknown = id;
    // Instrument id 0 yields no name, so the instrument folder is left out instead of becoming an
    // empty path component.
    unknown.mInstrumentId = 0;
    EXPECT_EQ(unknown.GetJsonPath().generic_string(), "User/Mine/Bright Bass");
}

TEST(PresetIdentityTest, StoredNamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* pack;
        const char* name;
        const char* path;
    };
    // Both kinds of slash become "_", so a stored name stays one path component. A name made of
    // dots alone has its dots replaced: ".." gives "__" and "." gives "_". Other dots stay, as in
    // "Lead.v2" or ".._.._escape", which no longer means a parent folder.
    const Case cases[] = {
        {"Mine", "../../escape", "/root/User/Mine/.._.._escape"}, {"..", "Lead", "/root/User/__/Lead"},
        {"Mine", "/etc/passwd", "/root/User/Mine/_etc_passwd"},   {"A\\B", ".", "/root/User/A_B/_"},
        {"Mine", "Lead.v2", "/root/User/Mine/Lead.v2"},
    };
    for (const auto& c : cases)
    {
        PresetDataId id("", "", "", "");
        id.mPack = c.pack;
        id.mName = c.name;
        EXPECT_EQ(id.GetFilePath("/root", false).generic_string(), c.path) << c.pack << " / " << c.name;
    }
}

TEST(PresetIdentityTest, JsonReference)
{
    PresetDataId user = MakeId();
    const nlohmann::json userJson = user.ToJson();
    EXPECT_EQ(userJson, nlohmann::json({{"path", "KYV V/User/Mine/Bright Bass"},
                                        {"preset_name", "Bright Bass"},
                                        {"type_name", "Bass"},
                                        {"instrument_name", "KYV"}}));

    PresetDataId factory = MakeId();
    factory.mFactory = true;
    factory.mInstrumentId = 60;
    // A factory preset is referred to by its path alone; the name, type and instrument entries are
    // written for user presets.
    EXPECT_EQ(factory.ToJson(), nlohmann::json({{"path", "Meridox V/Factory/Mine/Bright Bass"}}));

    user.mInstrumentId = 300;
    // Id 300 has no name either, but the key is still written with an empty text; at() would throw
    // if it were absent.
    EXPECT_EQ(user.ToJson().at("instrument_name"), "");
}

PresetData MakePreset()
{
    // Both slot lists get two entries, which the cases need in order to edit mSlotIds[1] and
    // mSlotPartIds[0]; the entries themselves stay default.
    PresetData preset(MakeId());
    preset.mValues = {{"Volume", 0.5f}, {"Algorithm", 0.25f}};
    preset.mData = {{"__Macro1_Name", "Brightness"}};
    preset.mSlotIds.resize(2);
    preset.mSlotPartIds.resize(2);
    return preset;
}

TEST(PresetIdentityTest, IsDifferentFrom)
{
    const PresetData base = MakePreset();
    using Change = std::function<void(PresetData&)>;
    // The tolerance for values lies between these rows: 0.5 against 0.500001 is the same, 0.5
    // against 0.50002 is different. Texts in mData must match exactly, including case.
    const std::tuple<const char*, Change, bool> cases[] = {
        {"same", [](PresetData&) {}, false},
        {"read back within tolerance", [](PresetData& p) { p.mValues["Volume"] = 0.500001f; }, false},
        {"variation only", [](PresetData& p) { p.mId.mVariation = 4; }, false},
        {"value beyond tolerance", [](PresetData& p) { p.mValues["Volume"] = 0.50002f; }, true},
        {"one more value", [](PresetData& p) { p.mValues["Pan"] = 0.5f; }, true},
        {"renamed value",
         [](PresetData& p) {
             // The number of values stays at two, so comparing sizes is not enough; the keys must
             // match as well.
             p.mValues.erase("Volume");
             p.mValues["Volume2"] = 0.5f;
         },
         true},
        {"NaN", [](PresetData& p) { p.mValues["Volume"] = std::numeric_limits<float>::quiet_NaN(); }, true},
        {"data text", [](PresetData& p) { p.mData["__Macro1_Name"] = "brightness"; }, true},
        {"data entry", [](PresetData& p) { p.mData["x"] = ""; }, true},
        {"main id", [](PresetData& p) { p.mId.mComment = "c"; }, true},
        {"slot id", [](PresetData& p) { p.mSlotIds[1].mName = "Part"; }, true},
        {"slot count", [](PresetData& p) { p.mSlotIds.pop_back(); }, true},
        {"part ids", [](PresetData& p) { p.mSlotPartIds[0].emplace_back(); }, true},
        {"slot variation only", [](PresetData& p) { p.mSlotIds[0].mVariation = 2; }, false},
    };
    for (const auto& [what, change, different] : cases)
    {
        PresetData other = base;
        change(other);
        EXPECT_EQ(other.IsDifferentFrom(base), different) << what;
        // The verdict must not depend on the side. A check that walked the keys of one preset only
        // would miss the extra "Pan" from the other side.
        EXPECT_EQ(base.IsDifferentFrom(other), different) << what;
    }

    PresetData withNan = base;
    withNan.mValues["Volume"] = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself under ==, yet a preset that holds one must not differ from itself.
    // Against a normal number it does differ, as the table shows.
    EXPECT_FALSE(withNan.IsDifferentFrom(withNan));
}

} // namespace
