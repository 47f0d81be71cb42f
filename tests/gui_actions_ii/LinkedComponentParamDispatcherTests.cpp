// The linked component parameter dispatcher: followers of a master parameter
// in absolute, keep-difference or relative mode.
#include "ActionTestSupport.h"

#include "actions/LinkedComponentParamDispatcher.h"
#include "actions/ParamBehaviourActions.h"

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::LinkedComponentParamDispatcher;

// Links followers to a master parameter and checks what a master move does to them. A test builds
// the dispatcher, sets start values, gives members their status, then calls MoveMaster and reads
// the model or the recorded signals. Start values come before the status calls because
// keep-difference mode takes its offsets when a member is linked.
class LinkedDispatcherTest : public UIBuilderTest
{
protected:
    LinkedDispatcherTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        for (int j = 1; j <= 4; ++j)
            mModel.Add({"Op" + std::to_string(j) + " Level", "Level", {}, 0.0f, 0.0f});
    }
    bool BuildDispatcher(const std::string& inAttributes)
    {
        NewRoot();
        const bool built =
            Build("<components x=\"0\" y=\"0\"/><actions><linkedcompparamdispatcher title=\"L\" param_prefix=\"Op\" "
                  "param_suffix=\" Level\" params_count=\"4\" " +
                  inAttributes + "/></actions>");
        // The action exists only after a successful build, so the signal is hooked up here.
        // Received pairs are appended to mSignalled, which is not emptied by a second build.
        if (built)
            ListenSignal<void(int, float)>(Dispatcher(), "lcpd_updateparam",
                                           [this](int inId, float inValue) { mSignalled.emplace_back(inId, inValue); });
        return built;
    }
    LinkedComponentParamDispatcher& Dispatcher() { return FindAction<LinkedComponentParamDispatcher>(*mBuilder, "L"); }
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArgs)
    {
        CallSlot<Sig>(Dispatcher(), inSlot, inArgs...);
    }
    // Members count from 0 while the parameter names count from 1: member 0 is "Op1 Level".
    int Id(int inMember) { return mModel.FindId("Op" + std::to_string(inMember + 1) + " Level"); }
    float Value(int inMember) { return mModel.Find(Id(inMember))->mValue; }
    void Set(int inMember, float inValue, bool inNotify = false) { mModel.SetValue(Id(inMember), inValue, inNotify); }
    // The user moves the master: the model changes and the slot hears of it.
    void MoveMaster(float inValue)
    {
        // The model is written without a notice and the slot is then called by hand, so the
        // dispatcher hears of the move through this one call, with the model already at the new
        // value.
        Set(0, inValue);
        Call<void(int, float)>("lcpdParamChanged", Id(0), inValue);
    }
    void Status(int inMember, int inStatus)
    {
        // As used in these tests, status 3 makes the member the master, 1 links it as a follower
        // and 0 unlinks it.
        Call<void(int, int)>("LinkedComponentParamDispatcherStatus", inMember, inStatus);
    }

    // Parameter id and value of the "lcpd_updateparam" signals, in the order received.
    std::vector<std::pair<int, float>> mSignalled;
};

TEST_F(LinkedDispatcherTest, FollowersTrackTheMasterInEachMode)
{
    const struct
    {
        std::string mAttributes;
        float mFollowerA;
        float mFollowerB;
    } cases[] = {
        {"", 1.0f, 0.30f},                   // relative: +0.10 each, limited to 1
        {"keep_diff=\"1\"", 1.0f, 0.30f},    // the offsets of linking: 0.40-0.95, 0.40-0.20
        {"absolute_link=\"1\"", 0.5f, 0.5f}, // all take the master value
    };
    // The model outlives the rebuild, so the four values are set again for each mode. The master
    // goes from 0.40 to 0.50; the follower at 0.95 would reach 1.05 and stops at 1, the one at
    // 0.20 reaches 0.30.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildDispatcher(c.mAttributes)) << Error();
        Set(0, 0.40f);
        Set(1, 0.95f);
        Set(2, 0.20f);
        Set(3, 0.70f);
        Status(0, 3);
        Status(1, 1);
        Status(2, 1);
        MoveMaster(0.50f);
        EXPECT_NEAR(Value(1), c.mFollowerA, 1e-6) << c.mAttributes;
        EXPECT_NEAR(Value(2), c.mFollowerB, 1e-6) << c.mAttributes;
        EXPECT_FLOAT_EQ(Value(3), 0.70f) << c.mAttributes; // not linked
    }
}

TEST_F(LinkedDispatcherTest, KeepDifferenceFollowsAHandMovedFollower)
{
    ASSERT_TRUE(BuildDispatcher("keep_diff=\"1\"")) << Error();
    Set(0, 0.50f);
    Set(1, 0.30f);
    Status(0, 3);
    Status(1, 1);
    Status(1, 1); // already linked: keeps its difference
    // The follower lies 0.20 below the master, so a master at 0.70 puts it at 0.50.
    MoveMaster(0.70f);
    EXPECT_NEAR(Value(1), 0.50f, 1e-6);
    // The notice lets the dispatcher hear of the hand move. The offset becomes 0.70 - 0.60 = 0.10,
    // so a master at 0.80 gives 0.70; the old offset of 0.20 would give 0.60.
    Set(1, 0.60f, true); // by hand
    MoveMaster(0.80f);
    EXPECT_NEAR(Value(1), 0.70f, 1e-6);

    // Unlinked, it stays; only the master's own id counts.
    Status(1, 0);
    MoveMaster(0.10f);
    EXPECT_NEAR(Value(1), 0.70f, 1e-6);
    Status(1, 1);
    // Id(1) belongs to a follower, so the slot ignores the call and the follower keeps its 0.70.
    Call<void(int, float)>("lcpdParamChanged", Id(1), 0.9f);
    EXPECT_NEAR(Value(1), 0.70f, 1e-6);
}

TEST_F(LinkedDispatcherTest, SignalModeEmitsInsteadOfWriting)
{
    ASSERT_TRUE(BuildDispatcher("update-mode=\"signal\"")) << Error();
    // No master yet: ignored.
    Call<void(int, float)>("lcpdParamChanged", Id(0), 0.9f);
    Set(0, 0.40f);
    Set(1, 0.20f);
    Set(2, 1.0f);
    Status(0, 3);
    Status(1, 1);
    Status(2, 1);
    MoveMaster(0.50f);
    // In signal mode the new value is only announced: the model still holds 0.20 while the signal
    // carries 0.30.
    EXPECT_FLOAT_EQ(Value(1), 0.20f);
    // The follower already at 1 would stay there: no signal for it.
    ASSERT_EQ(mSignalled.size(), 1u);
    EXPECT_EQ(mSignalled[0].first, Id(1));
    EXPECT_NEAR(mSignalled[0].second, 0.30f, 1e-6);
}

TEST_F(LinkedDispatcherTest, AMemberWithoutParameterCannotBeLinked)
{
    NewRoot();
    // "Op5 Level" does not exist.
    ASSERT_TRUE(
        Build("<components x=\"0\" y=\"0\"/><actions><linkedcompparamdispatcher title=\"L\" param_prefix=\"Op\" "
              "param_suffix=\" Level\" params_count=\"5\"/></actions>"))
        << Error();
    Set(0, 0.40f);
    Status(0, 3);
    // Member 4 stands for "Op5 Level". Neither linking it nor making it the master has an effect:
    // the master stays member 0 and no offset is stored.
    Status(4, 1);
    Status(4, 3);
    EXPECT_EQ(Dispatcher().GetMasterParamId(), Id(0));
    EXPECT_TRUE(Dispatcher().GetLinkedDiffs().empty());
    // A master move with no followers linked must pass and leave the master at the value just set.
    MoveMaster(0.5f);
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
}

TEST_F(LinkedDispatcherTest, MissingAttributesAreRefused)
{
    // Leaves out one required attribute at a time. The suffix goes together with the prefix in the
    // first case, yet the error names the prefix.
    for (const std::string missing : {"param_prefix", "params_count"})
    {
        NewRoot();
        const std::string attributes =
            missing == "param_prefix" ? "params_count=\"4\"" : "param_prefix=\"Op\" param_suffix=\" Level\"";
        EXPECT_FALSE(Build("<components x=\"0\" y=\"0\"/><actions><linkedcompparamdispatcher title=\"L\" " +
                           attributes + "/></actions>"));
        EXPECT_NE(Error().find("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute " + missing), std::string::npos)
            << Error();
    }
}

} // namespace
