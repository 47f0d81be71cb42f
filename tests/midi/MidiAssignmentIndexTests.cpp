/*
 * Exercises the MIDI assignment record, which maps a controller number and channel to a parameter
 * id and keeps a reverse index, mParamIndex, from parameter to controllers. The tests fill local
 * records through the add, set and remove calls and then compare look-ups by controller with
 * counts in the reverse index, since both have to change together. They also pin down how ranges
 * are rounded, what a full table refuses and what a merge takes over. No state passes from one
 * record to another except through the merge.
 */
#include "Midi/MidiAssignmentIndex.h"

#include "tests/jucevorlakelib/preset_log_capture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// Number of controllers that the reverse index lists for a parameter: 0 when it is unassigned,
// above 1 when non-exclusive assignments share it.
std::size_t References(const MidiAssignmentIndex& inRecord, std::int32_t inParamId)
{
    return inRecord.mParamIndex.count(inParamId);
}

TEST(MidiAssignmentIndex, AParameterFollowsOneControllerUnlessTheOlderIsNonExclusive)
{
    MidiAssignmentIndex record;
    ASSERT_TRUE(record.AddCCAssignment(7, 0, 42, false, false));
    // Controller 8 takes parameter 42 away from controller 7, and the single reference counted
    // below shows that the old one left the index too.
    ASSERT_TRUE(record.AddCCAssignment(8, 0, 42, false, false));
    EXPECT_FALSE(record.HasAssignment(7, 0));
    EXPECT_EQ(record.FindAssignment(8, 0), 42);
    EXPECT_EQ(References(record, 42), 1u);

    // A non-exclusive older assignment survives; so does an RPN of another kind once marked.
    record.SetNonExclusive(8, 0, true);
    ASSERT_TRUE(record.AddCCAssignment(9, 1, 42, false, false));
    EXPECT_EQ(record.FindAssignment(8, 0), 42);
    EXPECT_EQ(record.FindAssignment(9, 1), 42);
    EXPECT_EQ(References(record, 42), 2u);

    // An RPN takes the parameter from the exclusive controller, not from the protected one.
    ASSERT_TRUE(record.AddRPNAssignment(300, 2, 42, false, true));
    EXPECT_FALSE(record.HasAssignment(9, 1));
    EXPECT_EQ(record.FindAssignment(8, 0), 42);
    // Starts at a value no assignment here uses, so the 42 must come from the look-up.
    std::int32_t id = -1;
    EXPECT_TRUE(record.FindNRPNAssignment(300, 2, id));
    EXPECT_EQ(id, 42);

    // A malformed reference (number -1) does not stop the walk over the others.
    record.mParamIndex.emplace(43, MidiControllerRef{-1, 0, kMidiControllerCC});
    ASSERT_TRUE(record.AddCCAssignment(20, 0, 43, false, false));
    // Controller 20 can lose parameter 43 here just if the search goes on past the malformed
    // reference to the same parameter.
    ASSERT_TRUE(record.AddCCAssignment(21, 0, 43, false, false));
    EXPECT_FALSE(record.HasAssignment(20, 0));
    EXPECT_EQ(record.FindAssignment(21, 0), 43);
}

TEST(MidiAssignmentIndex, IgnoredAndEditableEntriesSurviveRemoval)
{
    MidiAssignmentIndex record;
    // The fourth argument marks the controller as ignored.
    record.AddCCAssignment(10, 0, 5, true, false);
    record.RemoveCCAssignment(10, 0);
    EXPECT_EQ(record.FindAssignment(10, 0), 5) << "an ignored controller cannot be unassigned";

    record.AddCCAssignment(11, 0, 6, false, false);
    record.SetEditable(11, 0, true);
    record.SetNonExclusive(11, 0, true);
    record.SetTakeoverMode(11, 0, kTakeoverScale);
    record.SetRange(11, 0, 0.25f, 0.5f);
    record.SetRelative(11, 0, true);
    record.RemoveCCAssignment(11, 0);
    EXPECT_TRUE(record.HasAssignment(11, 0));
    // An editable entry stays in the table with -1 as its parameter, while its reference leaves
    // the index.
    EXPECT_EQ(record.FindAssignment(11, 0), -1);
    EXPECT_EQ(References(record, 6), 0u);

    // Assigned again: flags and mode kept, range and relative back to their defaults.
    record.AddCCAssignment(11, 0, 7, false, false);
    const MidiCCAssignment* entry = record.FindCCEntry(11, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->mEditable);
    EXPECT_TRUE(entry->mNonExclusive);
    EXPECT_EQ(entry->mTakeoverMode, kTakeoverScale);
    EXPECT_EQ(entry->mMin, 0);
    EXPECT_EQ(entry->mMax, 127);
    EXPECT_EQ(entry->mRelative, 0);
    EXPECT_EQ(References(record, 7), 1u);

    // Setters never create an entry; look-ups of a missing one answer the defaults.
    record.SetRange(50, 0, 0.1f, 0.2f);
    record.SetRelative(50, 0, true);
    EXPECT_FALSE(record.HasAssignment(50, 0));
    // The look-up reports the range as fractions, so the default maximum is 1, where a stored
    // entry holds 127.
    const MidiAssignmentInfo missing = record.GetCCAssignment(50, 0);
    EXPECT_FALSE(missing.mFound);
    EXPECT_EQ(missing.mParamId, 0);
    EXPECT_EQ(missing.mMax, 1.f);
}

TEST(MidiAssignmentIndex, RangesAreStoredInSevenAndFourteenBitSteps)
{
    struct Case
    {
        float mMin;
        float mMax;
        int mMin7;
        int mMax7;
    };
    MidiAssignmentIndex record;
    record.AddCCAssignment(7, 0, 1, false, false);
    // Fractions are scaled by 127 and rounded: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so
    // 32, 0.75 gives 95.25 and so 95. Values outside 0 to 1 are clamped first.
    for (const Case& c : {Case{0.5f, 1.f, 64, 127}, Case{0.25f, 0.75f, 32, 95}, Case{-1.f, 2.f, 0, 127}})
    {
        record.SetRange(7, 0, c.mMin, c.mMax);
        const MidiCCAssignment* entry = record.FindCCEntry(7, 0);
        EXPECT_EQ(entry->mMin, c.mMin7) << c.mMin;
        EXPECT_EQ(entry->mMax, c.mMax7) << c.mMax;
    }
    record.SetRange(7, 0, 0.5f, 1.f);
    // The value read back is the stored step, 64 / 127, and not the 0.5 that was set.
    EXPECT_NEAR(record.GetMin(7, 0), 0.50394f, 1e-5);

    record.AddRPNAssignment(5, 1, 2, false, false);
    // Fourteen bits scale by 16383: 8191.5 becomes 8192 and 4095.75 becomes 4096. A maximum below
    // the minimum is kept as given, not swapped.
    record.SetRPNRange(5, 1, 0.5f, 0.25f, false);
    const auto [min, max] = record.GetRPNRange(5, 1, false);
    EXPECT_FLOAT_EQ(min, 8192.f / 16383.f);
    EXPECT_FLOAT_EQ(max, 4096.f / 16383.f);
}

TEST(MidiAssignmentIndex, NamesAreCutAndNewRecordsAreReadOnly)
{
    MidiAssignmentIndex record;
    EXPECT_TRUE(record.mReadOnly);
    record.SetName(std::string(200, 'n'));
    EXPECT_EQ(record.mName, std::string(127, 'n'));
}

TEST(MidiAssignmentIndex, AFullTableRefusesFurtherEntriesWithALogLine)
{
    presettest::LogCapture log;
    // The refusal is looked up in the log below, so the level is lowered first to let its line
    // through.
    CLog::GetInstance()->SetCategoryLevel("midi", kLogDebug);
    MidiAssignmentIndex record;
    record.SetName("Small");
    record.mCapacity = 2;
    EXPECT_TRUE(record.AddCCAssignment(1, 0, 10, false, false));
    EXPECT_TRUE(record.AddCCAssignment(2, 0, 11, false, false));
    EXPECT_FALSE(record.AddCCAssignment(3, 0, 12, false, false));
    EXPECT_TRUE(record.AddCCAssignment(2, 0, 13, false, false)) << "an existing slot is still reassigned";
    EXPECT_EQ(record.mCCAssignments.size(), 2u);
    // A refused entry must leave nothing in the reverse index either.
    EXPECT_EQ(References(record, 12), 0u);
    EXPECT_NE(log.Find("is full"), "");
    // The capacity holds for each table on its own: two RPNs still fit although the controller
    // table is full.
    EXPECT_TRUE(record.AddRPNAssignment(1, 0, 20, false, false));
    EXPECT_TRUE(record.AddRPNAssignment(2, 0, 21, false, false));
    EXPECT_FALSE(record.AddRPNAssignment(3, 0, 22, false, false));
}

TEST(MidiAssignmentIndex, MergeTakesOnlyTheEditableEntriesOfTheOther)
{
    MidiAssignmentIndex factory;
    factory.AddCCAssignment(20, 0, 1, false, false);
    factory.SetEditable(20, 0, true);
    factory.AddCCAssignment(21, 0, 2, false, false);
    factory.AddCCAssignment(22, 0, 3, false, false);
    factory.SetEditable(22, 0, true);
    factory.AddRPNAssignment(9, 0, 4, false, true);
    factory.SetRPNEditable(9, 0, true, true);

    MidiAssignmentIndex user;
    user.AddCCAssignment(20, 0, 30, false, false);
    user.SetRange(20, 0, 0.25f, 0.75f);
    user.SetRelative(20, 0, true);
    user.AddCCAssignment(21, 0, 31, false, false); // not editable in the factory record
    user.AddCCAssignment(40, 0, 32, false, false); // no counterpart: not added
    user.AddRPNAssignment(9, 0, 33, false, true);

    // Goes through the editable entries of the factory record: 20 and the NRPN take the user's
    // parameter, 21 is locked and keeps 2, and 22 has no user entry and is cleared.
    factory.MergeEditableFrom(user);
    EXPECT_EQ(factory.FindAssignment(20, 0), 30);
    // The user's 0.25 was stored as step 32, and the merge carries the range along with the
    // parameter.
    EXPECT_NEAR(factory.GetMin(20, 0), 32.f / 127.f, 1e-6);
    EXPECT_TRUE(factory.IsRelative(20, 0));
    EXPECT_EQ(factory.FindAssignment(21, 0), 2);
    EXPECT_EQ(factory.FindAssignment(22, 0), -1) << "an editable entry the user lacks is cleared";
    EXPECT_FALSE(factory.HasAssignment(40, 0));
    std::int32_t id = -1;
    EXPECT_TRUE(factory.FindNRPNAssignment(9, 0, id));
    EXPECT_EQ(id, 33);
    // The parameter index follows the merged entries.
    EXPECT_EQ(factory.mParamIndex.count(30), 1u);
    EXPECT_EQ(factory.mParamIndex.count(1), 0u);
    EXPECT_EQ(factory.mParamIndex.count(3), 0u);
}

} // namespace
