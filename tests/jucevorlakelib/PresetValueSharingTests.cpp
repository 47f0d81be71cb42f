// Copies of a preset share their value and data tables until one changes: a
// change through any copy must never show in another, whichever way it is made.
#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// Each call builds its own preset with the same content, so a fresh one can serve as the expected
// value for a copy that must not have changed.
PresetData MakePreset()
{
    PresetData preset;
    preset.mId.mName = "Shared";
    // Values are exact fractions from 0 to 63/64. Param 0 therefore starts at 0, which the
    // threaded test relies on.
    for (int i = 0; i < 64; ++i)
        preset.mValues["Param " + std::to_string(i) + " with a long key"] = static_cast<float>(i) / 64.f;
    preset.mData["__Macro1_Name"] = "Brightness";
    preset.mData["Blob"] = std::string(300, 'x');
    return preset;
}

struct Change
{
    const char* mName;
    // Takes the preset by non-const reference, so the change lands in the caller's copy.
    std::function<void(PresetData&)> mApply;
};

TEST(PresetValueSharingTest, AChangeToOneCopyNeverShowsInAnother)
{
    const std::vector<Change> changes = {
        {"operator[]", [](PresetData& p) { p.mValues["Param 3 with a long key"] = 9.f; }},
        {"new key", [](PresetData& p) { p.mValues["Zeta"] = 1.f; }},
        {"at", [](PresetData& p) { p.mValues.at("Param 4 with a long key") = -1.f; }},
        {"erase key", [](PresetData& p) { p.mValues.erase("Param 5 with a long key"); }},
        {"erase found", [](PresetData& p) { p.mValues.erase(p.mValues.find("Param 6 with a long key")); }},
        {"erase range", [](PresetData& p) { p.mValues.erase(p.mValues.begin(), p.mValues.end()); }},
        {"mutable walk",
         [](PresetData& p) {
             // The writes go straight through the references, so the table has to be this copy's
             // own as soon as the walk begins.
             for (auto& [key, value] : p.mValues)
                 value += 1.f;
         }},
        {"emplace", [](PresetData& p) { p.mValues.emplace("Alpha", 2.f); }},
        {"insert_or_assign", [](PresetData& p) { p.mValues.insert_or_assign("Param 7 with a long key", 3.f); }},
        {"clear", [](PresetData& p) { p.mValues.clear(); }},
        {"assign map",
         [](PresetData& p) {
             p.mValues = PresetData::ValueMap{{"Only", 1.f}};
         }},
        {"as std::map&",
         [](PresetData& p) {
             // Later writes through this reference look like plain map writes, so the table must
             // stop being shared when the reference is handed out.
             PresetData::ValueMap& values = p.mValues;
             values["Param 8 with a long key"] = 7.f;
         }},
        {"data text", [](PresetData& p) { p.mData["__Macro1_Name"] = "Timbre"; }},
        {"data erase", [](PresetData& p) { p.mData.erase("Blob"); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.mName);
        const PresetData original = MakePreset();
        // Never changed below: it stands for the other holder of the shared table.
        PresetData copy = original;
        PresetData changed = original;
        // Without this check the test would also pass if copying duplicated the tables.
        EXPECT_TRUE(changed.mValues.SharesWith(original.mValues));
        change.mApply(changed);
        // Compared with a fresh preset, not with the original: both share one table, so a leaked
        // change would show in both and they would still be equal.
        EXPECT_EQ(copy.mValues, MakePreset().mValues);
        EXPECT_EQ(copy.mData, MakePreset().mData);
        EXPECT_EQ(original.mValues, MakePreset().mValues);
        // A change touches either the values or the data, so one of the two must differ. This
        // proves the change really took place.
        EXPECT_FALSE(changed.mValues == original.mValues && changed.mData == original.mData);
        // Only the changed preset leaves the shared table; the two untouched ones stay together.
        EXPECT_TRUE(copy.mValues.SharesWith(original.mValues));
    }
}

TEST(PresetValueSharingTest, ReadingAndErasingNothingKeepTheTableShared)
{
    const PresetData original = MakePreset();
    PresetData copy = original;
    // Walking through a const reference picks the read-only iteration; the same loop on the
    // non-const copy would count as a mutable walk.
    const PresetData& reader = copy;
    float sum = 0.f;
    for (const auto& [key, value] : reader.mValues)
        sum += value;
    EXPECT_GT(sum, 0.f);
    EXPECT_EQ(reader.mValues.count("Param 1 with a long key"), 1u);
    EXPECT_EQ(copy.mValues.erase("No such key"), 0u);
    EXPECT_TRUE(copy.mValues.SharesWith(original.mValues));
    // Moved from, a preset is empty and the table goes with the move.
    PresetData moved = std::move(copy);
    EXPECT_TRUE(moved.mValues.SharesWith(original.mValues));
    EXPECT_TRUE(copy.mValues.empty());
}

// A position found while the table was shared still names the same entry once
// the change gives this copy its own table.
TEST(PresetValueSharingTest, PositionsFoundWhileSharedActOnTheOwnTable)
{
    const PresetData original = MakePreset();
    PresetData copy = original;
    // The const view lets find return a position without giving the copy its own table first.
    const auto& shared = std::as_const(copy.mValues);

    auto hint = shared.find("Param 2 with a long key");
    const auto added = copy.mValues.emplace_hint(hint, "Param 2 with a long key!", 5.f);
    EXPECT_EQ(added->first, "Param 2 with a long key!");
    EXPECT_EQ(copy.mValues.size(), original.mValues.size() + 1);
    EXPECT_EQ(original.mValues.count("Param 2 with a long key!"), 0u);

    PresetData other = original;
    const auto at = std::as_const(other.mValues).find("Param 3 with a long key");
    // The position still points into the table shared with the original, yet the entry must go
    // from this copy only.
    const auto next = other.mValues.erase(at);
    ASSERT_NE(next, other.mValues.end());
    // The two positions belong to different tables, so their keys are compared, not the iterators.
    EXPECT_EQ(next->first, std::next(original.mValues.find("Param 3 with a long key"))->first);
    EXPECT_EQ(other.mValues.count("Param 3 with a long key"), 0u);
    EXPECT_EQ(original.mValues.count("Param 3 with a long key"), 1u);

    PresetData ranged = original;
    const auto from = std::as_const(ranged.mValues).find("Param 1 with a long key");
    const auto to = std::as_const(ranged.mValues).find("Param 2 with a long key");
    ranged.mValues.erase(from, to);
    EXPECT_EQ(ranged.mValues.count("Param 1 with a long key"), 0u);
    EXPECT_EQ(ranged.mValues.count("Param 2 with a long key"), 1u);
    EXPECT_EQ(original.mValues.count("Param 1 with a long key"), 1u);
}

// Copies of one preset changed on several threads at once, each its own way.
TEST(PresetValueSharingTest, CopiesChangedOnSeveralThreadsStayApart)
{
    const PresetData original = MakePreset();
    std::vector<PresetData> copies(4, original);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < copies.size(); ++i)
        threads.emplace_back([&copies, i] {
            for (int round = 0; round < 200; ++round)
            {
                // In the first round all four threads copy and detach from the one table the
                // original holds, at the same time.
                PresetData mine = copies[i];
                mine.mValues["Param 0 with a long key"] = static_cast<float>(i);
                copies[i] = std::move(mine);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies[i].mValues.at("Param 0 with a long key"), static_cast<float>(i));
    // Thread 0 writes 0 as well, so a leak would show here only from threads 1 to 3.
    EXPECT_EQ(original.mValues.at("Param 0 with a long key"), 0.f);
}

} // namespace
