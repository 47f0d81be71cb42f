/*
 * Exercises MidiConfigManager from the caller's side: Config builds a record, Add files it under
 * its own key, a selection call makes it the current or the fallback configuration, and lookups,
 * edits and takeover are then compared with expected answers. Recorder registers as a listener to
 * see which changes are announced. Lookups exist twice, as GetAssignment and as the published
 * table that the audio thread reads, and both have to give the same result. Takeover calls carry
 * state from one incoming value to the next, in bank 1 for the audio thread. The log and the
 * BasicMidiAssignmentManager instance are shared by the whole process, so the tests using them
 * restore or destroy them at the end.
 */
#include "Midi/IMidiAssignmentManager.h"
#include "tests/basictools/LogTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

// A record with one control change per (controller, parameter) pair.
MidiAssignmentIndex Config(const std::string& inName, bool inFactory,
                           std::initializer_list<std::pair<int, std::int32_t>> inAssignments, int inChannel = 0)
{
    MidiAssignmentIndex config;
    config.SetName(inName);
    config.mFactory = inFactory;
    // Cleared explicitly because the flag changes how a fallback named "Default" is resolved; the
    // test that needs a read-only record sets it afterwards.
    config.mReadOnly = false;
    for (const auto& [controller, param] : inAssignments)
        config.AddCCAssignment(controller, inChannel, param, false, false);
    return config;
}

void Add(MidiConfigManager& ioManager, MidiAssignmentIndex inConfig, bool inFallback = false)
{
    // The key is taken from the record itself, so the name and factory flag it is listed under
    // agree with its contents. A user and a factory record of the same name therefore stay two
    // separate entries.
    ioManager.AddOrReplaceMidiConfig(inConfig.GetKey(), inConfig, inFallback);
}

// Counts the two configuration callbacks and keeps the assignment callbacks in order of arrival,
// so a test can check both that a refused edit is silent and what the latest announcement was.
class Recorder : public MidiConfigManager::IListener
{
public:
    void OnMidiConfigChanged() override { ++mConfigChanges; }
    void OnMidiAssignmentChanged(std::int32_t inParamId, int inController, int, float, float, bool) override
    {
        // Channel, range and the last flag are dropped; the tests compare parameter and controller
        // alone. A removal arrives with parameter -1 and the controller that lost its assignment.
        mAssignments.emplace_back(inParamId, inController);
    }
    void OnFallbackMidiConfigChanged() override { ++mFallbackChanges; }
    int mConfigChanges = 0;
    int mFallbackChanges = 0;
    std::vector<std::pair<std::int32_t, int>> mAssignments;
};

TEST(MidiConfigManager, SetMIDICCAssignedRefusesOutOfRangeAndKeepsNonExclusiveOnRemoval)
{
    MidiConfigManager manager;
    Add(manager, Config("User", false, {{7, 42}}));
    // Edits whose last argument is false go to the current configuration, so one has to be
    // selected before the first SetMIDICCAssigned.
    manager.SetCurrentMidiConfigName(MidiConfigKey{"User", false});
    Recorder recorder;
    manager.AddListener(&recorder);

    // Out of range: nothing changes, nobody is told.
    for (const auto& [controller, channel] : {std::pair{130, 0}, std::pair{-2, 0}, std::pair{7, 16}, std::pair{7, -1}})
        EXPECT_FALSE(manager.SetMIDICCAssigned(42, controller, channel, false)) << controller << "/" << channel;
    // 130 and 16 are the first values past the last controller and channel. The negative
    // controller tried is -2 and not -1, because -1 is the request to remove a parameter's
    // assignments. The old assignment 7 -> 42 and the unmodified flag show that a refusal comes
    // before any change.
    EXPECT_EQ(manager.GetAssignedParamId(7, 0), 42);
    EXPECT_FALSE(manager.GetCurrentConfig().mModified);
    EXPECT_TRUE(recorder.mAssignments.empty());

    // A second controller takes the parameter over; the first one is marked non-exclusive afterwards.
    EXPECT_TRUE(manager.SetMIDICCAssigned(42, 8, 0, false));
    EXPECT_EQ(manager.GetAssignedParamId(7, 0), -1);
    // The flag belongs to the assignment of controller 8. It lets 8 keep parameter 42 when
    // controller 9 takes it next, which gives two assignments where controller 7 was simply
    // replaced.
    EXPECT_TRUE(manager.SetAssignmentNonExclusive(true, 8, 0, false));
    EXPECT_TRUE(manager.SetMIDICCAssigned(42, 9, 0, false));
    EXPECT_EQ(manager.GetParamAssignments(42).size(), 2u);

    // Removing with -1 keeps the non-exclusive one; a parameter without assignments answers false.
    EXPECT_TRUE(manager.SetMIDICCAssigned(42, -1, -1, false));
    EXPECT_EQ(manager.GetAssignedParamId(8, 0), 42);
    EXPECT_EQ(manager.GetAssignedParamId(9, 0), -1);
    EXPECT_FALSE(manager.SetMIDICCAssigned(77, -1, -1, false));
    // Controller 9 is the one that was removed, so it is the last one announced. The refused call
    // for parameter 77 adds no entry after it.
    EXPECT_EQ(recorder.mAssignments.back(), (std::pair<std::int32_t, int>{-1, 9}));
    // The manager holds a plain pointer to the recorder, which is destroyed first at the end of
    // the scope, so it is unregistered while it still exists.
    manager.RemoveListener(&recorder);
}

// An index outside the 16 channels of 130 controllers is an assertion of
// category "internal": one line with the condition and its note, and an
// exception when that category admits the "except" level.
TEST(MidiConfigManager, AControllerIndexOutOfRangeIsAnAssertionWithItsNote)
{
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    // The collector is a local object while the log lives on, so the listener has to be cleared
    // before this function returns.
    kyvtest::LineCollector lines;
    log->SetOutputListener(&lines);
    // At this level a failed check writes its line and the function still returns the sum, which
    // is what the table of cases relies on. Lowering the level to kLogWarning further down turns
    // the same failure into an exception.
    log->SetCategoryLevel("internal", kLogError);
    // The index is channel * 130 + controller, here 2 * 130 + 7 = 267.
    EXPECT_EQ(MidiConfigManager::GetAssignableControllerIndex(7, 2), 267);
    // These strings are searched for literally in the log line, so they have to follow the wording
    // and spacing of the checked conditions, including the missing spaces around the second
    // comparison of the range check.
    const std::pair<const char*, const char*> cc = {"inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel",
                                                    "out of range CC"};
    const std::pair<const char*, const char*> channel = {"channel < MidiAssignmentConfig::kNbChannels",
                                                         "out of range channel"};
    const std::pair<const char*, const char*> range = {
        "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", "out of range controller index"};
    // Each failed check has its line, in order; the sum is answered all the same.
    struct Case
    {
        int mController;
        int mChannel;
        int mResult;
        std::vector<std::pair<const char*, const char*>> mFailed;
    };
    // Valid indices run from 0 to 2079. Controller 130 on channel 0 gives 130, which is inside
    // that range but is really controller 0 of channel 1, so the controller check alone catches
    // it. On channel 15 the same controller gives 15 * 130 + 130 = 2080 and fails the range check
    // as well. Controller -1 passes the controller check, which has an upper bound only, and is
    // caught by the result.
    for (const Case& c : {Case{130, 0, 130, {cc}}, Case{5, 16, 2085, {channel, range}}, Case{-1, 0, -1, {range}},
                          Case{130, 15, 2080, {cc, range}}})
    {
        SCOPED_TRACE(testing::Message() << c.mController << " on channel " << c.mChannel);
        // The collector keeps the lines of earlier cases, so each case looks only at what was
        // added after this count.
        const std::size_t before = lines.Lines().size();
        EXPECT_EQ(MidiConfigManager::GetAssignableControllerIndex(c.mController, c.mChannel), c.mResult);
        const std::vector<std::string> written = lines.Lines();
        // Stops the test on a wrong count, since the loop below indexes the new lines by position
        // and would read past the end if one were missing.
        ASSERT_EQ(written.size(), before + c.mFailed.size());
        for (std::size_t i = 0; i < c.mFailed.size(); ++i)
        {
            const std::string& line = written[before + i];
            EXPECT_NE(line.find(std::string("assert fail  => ") + c.mFailed[i].first), std::string::npos) << line;
            EXPECT_NE(line.find("at file : jucevorlakelib/src/Midi/IMidiAssignmentManager:"), std::string::npos)
                << line;
            EXPECT_NE(line.find(c.mFailed[i].second), std::string::npos) << line;
        }
    }
    // Below "error" the line is written and "except" is admitted too.
    log->SetCategoryLevel("internal", kLogWarning);
    EXPECT_THROW(MidiConfigManager::GetAssignableControllerIndex(130, 0), std::logic_error);
    // The line has to be there although the call threw, so it is written before the exception
    // leaves the function.
    EXPECT_NE(lines.Lines().back().find("out of range CC"), std::string::npos) << lines.Lines().back();
    log->SetCategoryLevel("internal", kLogError);
    // Detaches the local collector before it is destroyed; the log would otherwise keep a pointer
    // to a dead object.
    log->SetOutputListener(nullptr);
    log->SetLogInRelease(false, false);
}

// Follows one manager through a chain of edits, so the order of the blocks matters: the user
// "Generic" stored in the first is what forces the name "Generic_1" in the second, and it is the
// one deleted at the end.
TEST(MidiConfigManager, SelectionDeletionAndFactoryEdits)
{
    MidiConfigManager manager;
    Add(manager, Config("Generic", true, {{7, 1}}));
    Add(manager, Config("Empty", true, {}));
    manager.SetCurrentMidiConfigName(MidiConfigKey{"Generic", true});

    // Editing the factory configuration makes a user one of its own name
    // while the user has none of that name.
    EXPECT_TRUE(manager.SetAssignmentRange(0.25f, 0.75f, 7, 0, false));
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Generic");
    EXPECT_FALSE(manager.GetCurrentConfig().mFactory);
    EXPECT_TRUE(manager.GetCurrentConfig().mModified);
    // Until this call the edited copy exists only as the current configuration. Storing it takes
    // the user name "Generic", which the next edit of the factory record then has to avoid.
    manager.StoreCurrentMidiConfigInList(false);
    EXPECT_TRUE(manager.MidiConfigExists({"Generic", false}));
    EXPECT_FALSE(manager.MidiConfigExists({"Generic_1", false}));
    EXPECT_NEAR(manager.GetMidiConfig(MidiConfigKey{"Generic", true}).GetMin(7, 0), 0.f, 1e-6)
        << "the factory record is untouched";

    // ... and "Generic_1" once a user "Generic" exists.
    manager.SetCurrentMidiConfigName(MidiConfigKey{"Generic", true});
    EXPECT_TRUE(manager.SetMIDICCAssigned(5, 10, 0, false));
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Generic_1");
    {
        // With "Generic_1" to "_99" all taken by the user, the
        // edit gets "Generic_100": the user's "Generic_99" keeps its own assignments.
        MidiConfigManager crowded;
        Add(crowded, Config("Generic", true, {{7, 1}}));
        Add(crowded, Config("Generic", false, {}));
        // Together with the user "Generic" added above, this leaves no free name up to and
        // including "Generic_99". Each record assigns 20 -> 3, so an overwritten one would be
        // recognised by its contents.
        for (int i = 1; i <= 99; ++i)
            Add(crowded, Config("Generic_" + std::to_string(i), false, {{20, 3}}));
        crowded.SetCurrentMidiConfigName(MidiConfigKey{"Generic", true});
        EXPECT_TRUE(crowded.SetMIDICCAssigned(5, 10, 0, false));
        EXPECT_EQ(crowded.GetCurrentMidiConfigName(), "Generic_100");
        crowded.StoreCurrentMidiConfigInList(false);
        // The edit assigned controller 10. Finding -1 for it here and still 3 for controller 20
        // shows that the edit was not stored over the existing record.
        EXPECT_EQ(crowded.GetMidiConfig(MidiConfigKey{"Generic_99", false}).FindAssignment(10, 0), -1);
        EXPECT_EQ(crowded.GetMidiConfig(MidiConfigKey{"Generic_99", false}).FindAssignment(20, 0), 3);
    }

    // Unsaved edits are dropped on selection; an unknown name copies the first listed configuration.
    manager.SetCurrentMidiConfigName(MidiConfigKey{"Nowhere", false});
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Nowhere");
    // Parameter 1 on controller 7 comes from the copied "Generic" record. The dropped edit, which
    // had become "Generic_1", was never stored and so is not in the list either.
    EXPECT_EQ(manager.GetAssignedParamId(7, 0), 1);
    EXPECT_FALSE(manager.MidiConfigExists({"Generic_1", false}));

    // Deleting the current configuration selects "Empty".
    manager.SetCurrentMidiConfigName(MidiConfigKey{"Generic", false});
    manager.SetDefaultConfigForController(1, "Generic");
    manager.DeleteMidiConfig(MidiConfigKey{"Generic", false});
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Empty");
    EXPECT_TRUE(manager.GetCurrentConfig().IsEmpty());
    // The default is stored as a name and is cleared along with the deleted user record, even
    // though a factory record called "Generic" is still listed.
    EXPECT_EQ(manager.GetDefaultConfigForController(1), "");
    EXPECT_EQ(manager.GetMidiConfigNames(true), (std::vector<std::string>{"Generic", "Empty"}));
}

// Each case builds a new manager with one user and one fallback record, resolves one controller by
// hand-written expectation, and then compares the published table with GetAssignment over the
// whole grid.
TEST(MidiConfigManager, TheCurrentConfigurationWinsAndTheFallbackAnswersTheRest)
{
    // mFound and mParamId are checked separately because an ignored assignment still reports its
    // parameter: "Pads" answers controller 9 with not found and parameter 4, while a controller
    // without any answer gives parameter 0.
    struct Case
    {
        const char* mFallbackName;
        bool mFallbackReadOnly;
        const char* mCurrentName;
        int mController;
        bool mFound;
        std::int32_t mParamId;
    };
    // Current assigns 7 -> 1; every fallback assigns 7 -> 2, 8 -> 3 and ignores 9.
    const Case cases[] = {
        {"Pads", false, "User", 7, true, 1},   {"Pads", false, "User", 8, true, 3},
        {"Pads", false, "User", 9, false, 4},  {"Default", false, "User", 8, false, 0},
        {"Default", false, "", 8, true, 3},    {"Default", true, "User", 8, true, 3},
        {"Default", true, "User", 9, true, 4}, {"Generic 9 Knobs + 9 Faders", false, "User", 8, false, 0},
    };
    for (const Case& c : cases)
    {
        MidiConfigManager manager;
        Add(manager, Config("User", false, {{7, 1}}));
        MidiAssignmentIndex fallback = Config(c.mFallbackName, true, {{7, 2}, {8, 3}});
        fallback.AddCCAssignment(9, 0, 4, true, false);
        fallback.mReadOnly = c.mFallbackReadOnly;
        Add(manager, fallback, true);
        manager.SetLoaded(true);
        // An empty name means that no selection is made at all, which leaves the manager without a
        // chosen current configuration.
        if (*c.mCurrentName != '\0')
            manager.SetCurrentMidiConfigName(MidiConfigKey{c.mCurrentName, false});
        manager.SetCurrentFallbackMidiConfigName(c.mFallbackName);
        const MidiAssignmentInfo info = manager.GetAssignment(c.mController, 0, true);
        const std::string label =
            std::string(c.mFallbackName) + " / '" + c.mCurrentName + "' / " + std::to_string(c.mController);
        EXPECT_EQ(info.mFound, c.mFound) << label;
        EXPECT_EQ(info.mParamId, c.mParamId) << label;
        // The audio thread's published table answers the same.
        const MidiAssignmentInfo published = manager.GetPublishedAssignment(c.mController, 0, true);
        EXPECT_EQ(published.mFound, info.mFound) << label;
        EXPECT_EQ(published.mParamId, info.mParamId) << label;
        // Every other cell too, with and without the fallback (the table is
        // built from the listed cells only).
        for (int channel = 0; channel < MidiConfigManager::kNbChannels; ++channel)
            for (int controller = 0; controller < MidiConfigManager::kNbControllersPerChannel; ++controller)
                for (const bool useFallback : {true, false})
                {
                    const MidiAssignmentInfo resolved = manager.GetAssignment(controller, channel, useFallback);
                    const MidiAssignmentInfo cell = manager.GetPublishedAssignment(controller, channel, useFallback);
                    // With 16 channels, 130 controllers and two fallback settings this compares
                    // 4160 answers per case, so it stops at the first difference. Exact comparison
                    // of the ranges is intended: the table has to hold the same values, not close
                    // ones.
                    ASSERT_TRUE(cell.mFound == resolved.mFound && cell.mParamId == resolved.mParamId &&
                                cell.mMin == resolved.mMin && cell.mMax == resolved.mMax &&
                                cell.mTakeoverMode == resolved.mTakeoverMode && cell.mRelative == resolved.mRelative &&
                                cell.mIgnore == resolved.mIgnore && cell.mOnlyIfChanged == resolved.mOnlyIfChanged)
                        << label << " cell " << controller << "/" << channel << " fallback " << useFallback;
                }
    }
}

TEST(MidiConfigManager, GlobalTakeoverReplacesModeNoneOfTheCurrentConfigurationOnly)
{
    MidiConfigManager manager;
    Add(manager, Config("User", false, {{7, 1}}));
    Add(manager, Config("Pads", true, {{8, 2}}), true);
    manager.SetCurrentMidiConfigName(MidiConfigKey{"User", false});
    manager.SetCurrentFallbackMidiConfigName("Pads");
    // Set after both selections, so the published table has to follow this change as well.
    // Controller 7 has no mode of its own and takes over the hook mode; controller 8 is answered
    // by the fallback and keeps kTakeoverNone.
    manager.SetGlobalTakeoverMode(kTakeoverHook);
    EXPECT_EQ(manager.GetAssignment(7, 0, true).mTakeoverMode, kTakeoverHook);
    EXPECT_EQ(manager.GetAssignment(8, 0, true).mTakeoverMode, kTakeoverNone);
    EXPECT_EQ(manager.GetPublishedAssignment(7, 0, true).mTakeoverMode, kTakeoverHook);
}

TEST(MidiConfigManager, FallbackEditsSurviveAnotherSelectionButNotReselection)
{
    MidiConfigManager manager;
    Add(manager, Config("Pads", true, {{8, 2}}), true);
    Add(manager, Config("Keys", true, {{8, 3}}), true);
    Recorder recorder;
    manager.AddListener(&recorder);
    manager.SetCurrentFallbackMidiConfigName("Pads");
    EXPECT_EQ(recorder.mFallbackChanges, 1);

    // The last argument directs the edit to the fallback configuration instead of the current one.
    EXPECT_TRUE(manager.SetMIDICCAssigned(5, 20, 0, true));
    manager.SetCurrentFallbackMidiConfigName("Pads");
    EXPECT_EQ(manager.GetAssignedParamId(20, 0, true), -1) << "re-selection discards unsaved edits";
    // Selecting the fallback that is already selected reloads it but does not announce a change,
    // so the count stays at the one from the first selection.
    EXPECT_EQ(recorder.mFallbackChanges, 1);

    EXPECT_TRUE(manager.SetMIDICCAssigned(5, 20, 0, true));
    // Leaving "Pads" for another fallback stores its edits first, so selecting it again brings
    // back 20 -> 5. This is the opposite of the re-selection above, which threw the same edit
    // away.
    manager.SetCurrentFallbackMidiConfigName("Keys");
    manager.SetCurrentFallbackMidiConfigName("Pads");
    EXPECT_EQ(manager.GetAssignedParamId(20, 0, true), 5) << "edits stored when another one was selected";

    // An unknown name selects none.
    manager.SetCurrentFallbackMidiConfigName("Nothing");
    EXPECT_EQ(manager.GetCurrentFallbackMidiConfigName(), "");
    EXPECT_FALSE(manager.GetAssignment(8, 0, true).mFound);
    manager.RemoveListener(&recorder);
}

TEST(MidiConfigManager, ControllerSelectionUsesItsDefaultOrItsFamily)
{
    // User-interface code without a plug-in controller works on the process-wide manager.
    IMidiAssignmentManager& manager = *BasicMidiAssignmentManager::GetInstance();
    Add(manager, Config("Generic", true, {{7, 1}}));
    Add(manager, Config("Pelto", true, {{7, 2}}));
    Add(manager, Config("Mine", false, {{7, 3}}));
    // The index is found from the family part of the name, and 0 stands for a name that matches no
    // family.
    EXPECT_EQ(MidiConfigManager::GetControllerIndex("Generic 9 Knobs"), 1);
    EXPECT_EQ(MidiConfigManager::GetControllerIndex("Not a controller"), 0);
    // No default is set for this controller yet, so the configuration named after its family is
    // chosen, with 7 -> 2.
    manager.SelectMidiConfigForController("Pelto 49");
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Pelto");
    // The default is kept per controller index, not per full controller name. Once set it wins
    // over the family, and "Mine" shows that it may name a user configuration.
    manager.SetDefaultConfigForController(MidiConfigManager::GetControllerIndex("Pelto 49"), "Mine");
    manager.SelectMidiConfigForController("Pelto 49");
    EXPECT_EQ(manager.GetAssignedParamId(7, 0), 3);
    manager.SelectMidiConfigForController("Generic MIDI Controller");
    EXPECT_EQ(manager.GetAssignedParamId(7, 0), 1);
    EXPECT_TRUE(manager.CheckAssignmentTableSize(16, 130));
    // The instance is shared by the process, so its configurations and defaults would otherwise
    // reach later tests. The reference above must not be used after this call.
    BasicMidiAssignmentManager::DestroyInstance();
}

// Takeover by mode, on both banks: each step is (incoming, applied, value after).
TEST(MidiConfigManager, TakeoverHookScaleAndLegacyRelative)
{
    // mApplied is the answer of ComputeTakeoverValue. When it is false, mValue repeats the value
    // from before, because a refused step must leave the parameter alone.
    struct Step
    {
        float mIncoming;
        bool mApplied;
        float mValue;
    };
    struct Case
    {
        const char* mName;
        std::int32_t mMode;
        float mStart;
        std::vector<Step> mSteps;
    };
    // In the hook case 0.1 and 0.3 both lie below 0.5, and 0.6 is the first value on the other
    // side, so it catches and later values are followed directly. The value 0.505 differs by
    // 0.005, less than 1/128 = 0.0078, and catches without crossing. Scale takes no action on its
    // first value and then moves the parameter by an adjusted amount: 0.2 to 0.3 moves it by about
    // 0.023. The legacy relative results are 64 + 3, 64 - 2 and 64 + 0 over 127, so steps do not
    // add up.
    const std::vector<Case> cases = {
        {"none jumps", kTakeoverNone, 0.8f, {{0.2f, true, 0.2f}}},
        {"hook waits, crosses, then follows",
         kTakeoverHook,
         0.5f,
         {{0.1f, false, 0.5f}, {0.3f, false, 0.5f}, {0.6f, true, 0.6f}, {0.2f, true, 0.2f}, {0.9f, true, 0.9f}}},
        {"hook within 1/128 catches at once", kTakeoverHook, 0.5f, {{0.505f, true, 0.505f}, {0.1f, true, 0.1f}}},
        {"scale down to the parameter", kTakeoverScale, 0.8f, {{0.2f, false, 0.8f}, {0.3f, true, 0.8228571f}}},
        {"scale up with the minimum step", kTakeoverScale, 0.2f, {{0.5f, false, 0.2f}, {0.55f, true, 0.2888889f}}},
        {"legacy relative",
         kTakeoverLegacyRelative,
         0.0f,
         {{3.f / 127.f, true, 67.f / 127.f}, {66.f / 128.f, true, 62.f / 127.f}, {64.f / 128.f, true, 64.f / 127.f}}},
    };
    for (const int bank : {0, 1})
        for (const Case& c : cases)
        {
            // A new manager for each case and bank, since a controller 7 caught in one case would
            // otherwise be followed at once in the next.
            MidiConfigManager manager;
            // Passed by reference through all steps, so each step starts from the parameter value
            // that the previous one left.
            float value = c.mStart;
            for (const Step& step : c.mSteps)
            {
                EXPECT_EQ(manager.ComputeTakeoverValue(bank, 7, 0, c.mMode, step.mIncoming, value), step.mApplied)
                    << c.mName << " bank " << bank << " at " << step.mIncoming;
                EXPECT_NEAR(value, step.mValue, 1e-5f) << c.mName << " bank " << bank << " at " << step.mIncoming;
            }
        }

    // A caught controller whose parameter moved elsewhere has to catch again.
    MidiConfigManager manager;
    float value = 0.5f;
    // Incoming and parameter are equal, so the controller catches at once. The rest of the check
    // needs that state, hence the assertion.
    ASSERT_TRUE(manager.ComputeTakeoverValue(0, 9, 2, kTakeoverHook, 0.5f, value));
    value = 0.9f;
    // Going from 0.5 to 0.4 neither reaches nor crosses 0.9. Following it would make the parameter
    // jump from 0.9 to 0.4.
    EXPECT_FALSE(manager.ComputeTakeoverValue(0, 9, 2, kTakeoverHook, 0.4f, value));
    EXPECT_FLOAT_EQ(value, 0.9f);
}

// The audio thread's takeover bank: resets asked on the message thread are
// honoured at its next value, even when one lands in the middle of an update.
TEST(MidiConfigManager, AudioBankHonoursResetsFromTheMessageThread)
{
    MidiConfigManager manager;
    float value = 0.5f;
    // Hook: 0.1 waits, 0.6 crosses and catches, then the controller drives directly.
    EXPECT_FALSE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.1f, value));
    EXPECT_TRUE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.6f, value));
    EXPECT_TRUE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.2f, value));
    EXPECT_FLOAT_EQ(value, 0.2f);
    for (const bool all : {false, true})
    {
        // Both passes start with the controller caught: the first from the steps above, the second
        // from the 0.1 that ends the first pass. Without that, a refusal of 0.9 would prove
        // nothing about the reset.
        value = 0.2f;
        if (all)
            manager.ResetAllTakeoverStates();
        else
            manager.ResetTakeoverState(7, 0);
        // After a reset the first value is never taken: the controller has to catch again.
        EXPECT_FALSE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.9f, value)) << all;
        EXPECT_FLOAT_EQ(value, 0.2f);
        // 0.9 was refused but remembered, so 0.1 crosses the parameter at 0.2 and catches again.
        EXPECT_TRUE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.1f, value)) << all;
    }
    // Changing the configuration resets every controller.
    MidiAssignmentIndex other = Config("Other", false, {});
    manager.AddOrReplaceMidiConfig(other.GetKey(), other, false);
    manager.SetCurrentMidiConfigName(MidiConfigKey{"Other", false});
    // The controller was caught at 0.1 before the selection and would have followed 0.5 directly;
    // the refusal comes from the reset.
    EXPECT_FALSE(manager.ComputeTakeoverValue(1, 7, 0, kTakeoverHook, 0.5f, value));
}

// Selecting and editing while an audio thread reads: every answer is one of
// the two configurations (never a torn or freed table) and the reading
// thread allocates nothing.
TEST(MidiConfigManager, AudioThreadReadsWhileTheMessageThreadSelectsAndEdits)
{
    MidiConfigManager manager;
    Add(manager, Config("A", false, {{7, 1}}));
    Add(manager, Config("B", false, {{7, 2}}));
    manager.SetLoaded(true);
    // Selected before the thread starts, so that its first read already finds an assignment for
    // controller 7.
    manager.SetCurrentMidiConfigName(MidiConfigKey{"A", false});

    std::atomic<bool> stop{false};
    std::atomic<bool> bad{false};
    std::atomic<std::uint64_t> allocations{0};
    std::atomic<long> reads{0};
    std::thread audio([&] {
        // Created inside the thread because it counts the allocations of the thread it belongs to;
        // the message thread is free to allocate while it edits.
        kyv::testing::AllocationCounter counter(kyv::testing::AllocationCounter::Threads::ThisThread);
        float value = 0.5f;
        while (!stop.load())
        {
            const MidiAssignmentInfo info = manager.GetPublishedAssignment(7, 0, true, 1);
            // Parameters 1 and 2 belong to the stored records and 3 to the edit made in the loop
            // below. Failures go into a flag, since building a test message here would itself
            // allocate.
            if (!info.mFound || (info.mParamId != 1 && info.mParamId != 2 && info.mParamId != 3))
                bad = true;
            manager.ComputeTakeoverValue(1, 7, 0, kTakeoverScale, info.mMin, value);
            ++reads;
        }
        allocations = counter.Allocations();
    });
    // Runs at least 400 rounds and goes on until 1000 reads have happened, so a thread that is
    // slow to start still overlaps with the edits.
    for (int i = 0; i < 400 || reads.load() < 1000; ++i)
    {
        // Starts with "B" because "A" is already current, so each round is a real change of
        // configuration. Selecting also drops the unsaved edits of the round before, bringing back
        // parameter 1 or 2 before 3 is assigned again.
        manager.SetCurrentMidiConfigName(MidiConfigKey{i % 2 == 0 ? "B" : "A", false});
        manager.SetAssignmentRange(0.1f, 0.9f, 7, 0, false);
        manager.SetMIDICCAssigned(3, 7, 0, false);
        manager.ResetAllTakeoverStates();
    }
    stop = true;
    // The thread stores its allocation count as its last act, so the result is complete only after
    // the join.
    audio.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(allocations.load(), 0u);
    // However many tables the loop replaced, at most one may still be held back, so retired tables
    // are released along the way and do not pile up.
    EXPECT_LE(manager.GetPublisher().GetRetiredCount(), 1u);
}

} // namespace
