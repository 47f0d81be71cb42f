// Linked views, linked view groups and the envelope panel actions, built from
// GUI XML against a small parameter model.
#include "../../../gui_actions_ii/ActionTestSupport.h"

#include "actions/EnvelopePanelManager.h"
#include "actions/EnvelopeTabbedGroup.h"
#include "actions/ParamBehaviourActions.h"
#include "actions/views/ViewLinked.h"
#include "actions/views/ViewLinkedGroup.h"

#include "../../../support/InertUndoSystem.h"

#include <map>

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::EnvelopePanelManager;
using Vorlake::JuceVorlakeLib::EnvelopeTabbedGroup;
using Vorlake::JuceVorlakeLib::IUndoSystem;
using Vorlake::JuceVorlakeLib::IUndoSystemGetter;
using Vorlake::JuceVorlakeLib::ViewLinked;
using Vorlake::JuceVorlakeLib::ViewLinkedControlled;
using Vorlake::JuceVorlakeLib::ViewLinkedGroup;

// Counts the requests to undo the latest transaction in recorded order.
class OrderLog : public testsupport::InertUndoSystem, public IUndoSystemGetter
{
public:
    // The list keeps each flag in call order, so one comparison checks both how many requests came
    // and which direction each asked for.
    void SetTransactionUndoOrder(bool inReverse) override { mOrders.push_back(inReverse); }
    // Listeners are not stored, so nothing in this class ever calls one back.
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    // The log is its own getter, so one object serves both roles. Whoever registers it must clear
    // the registration before the object is destroyed.
    IUndoSystem* GetUndoSystem() override { return this; }
    std::vector<bool> mOrders;
};

class LinkedViewsTest : public UIBuilderTest
{
protected:
    // GoogleTest constructs a new fixture for each test, so values, defaults and reset values
    // changed in one test do not reach the next.
    LinkedViewsTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        // The two lists differ in length on purpose: the same index has a different normalised
        // value in each, for example index 2 is 2/4 = 0.5 here and 2/8 = 0.25 in D8.
        mModel.Add({"D4", "D4", {"0", "1", "2", "3"}, 0.0f, 0.0f});
        mModel.Add({"D8", "D8", {"0", "1", "2", "3", "4", "5", "6", "7"}, 0.0f, 0.0f});
        for (const char* name : {"Sel", "Pan1", "Pan2", "Tab"})
            mModel.Add({name, name, {"a", "b", "c", "d"}, 0.0f, 0.0f});
        // Only the id is recorded, in order of arrival. Tests that need the value read it from the
        // model afterwards.
        mModel.AddChangeListener([this](int inId, float) { mNotified.push_back(inId); });
    }

    // One action "A" (tag, attributes, parameter names as its list), beside
    // the given components.
    bool BuildAction(const std::string& inTag, const std::string& inAttributes,
                     const std::vector<std::string>& inParams, const std::string& inChildren = {},
                     const std::string& inComponents = {})
    {
        // The parameters are written in the order given, and the tests rely on that order: slot
        // arguments, reset indices and the direction of the increasing modes all refer to
        // positions in this list.
        std::string params;
        for (const auto& name : inParams)
            params += "<multiple_params param=\"" + name + "\"/>";
        NewRoot();
        // Cleared before Build and not after it, so changes reported while the action is being
        // built are counted too. The values in mModel are not reset here and carry over from one
        // build to the next within a test, so a test that needs a known start calls Preset.
        mNotified.clear();
        return Build("<components x=\"0\" y=\"0\">" + inComponents + "</components><actions><" + inTag +
                     " title=\"A\" " + inAttributes + ">" + params + inChildren + "</" + inTag + "></actions>");
    }
    template <class T>
    T& Action()
    {
        // The lookup goes through mBuilder on each call. Tests take the reference again after
        // another BuildAction instead of keeping one from the earlier build.
        return FindAction<T>(*mBuilder, "A");
    }
    int Id(const std::string& inName) const { return mModel.FindId(inName); }
    // The name must exist in the model, as the result of Find is dereferenced unchecked.
    float Value(const std::string& inName) { return mModel.Find(Id(inName))->mValue; }
    void Move(const std::string& inName, float inValue) { mModel.SetValue(Id(inName), inValue, true); }
    // SetValue gets false as its last argument here and true in Move. Tests use this for the
    // starting state and Move for the change under test. The map is walked in sorted name order,
    // not in the order in which a test writes the entries.
    void Preset(const std::map<std::string, float>& inValues)
    {
        for (const auto& [name, value] : inValues)
            mModel.SetValue(Id(name), value, false);
    }
    std::vector<float> Values(const std::vector<std::string>& inNames)
    {
        std::vector<float> values;
        for (const auto& name : inNames)
            values.push_back(Value(name));
        return values;
    }
    int Notifications(const std::string& inName) const
    {
        // The count includes the change made by the test's own Move as well as the writes made by
        // the action.
        return static_cast<int>(std::count(mNotified.begin(), mNotified.end(), Id(inName)));
    }
    void ExpectValues(const std::vector<std::string>& inNames, const std::vector<float>& inExpected)
    {
        const std::vector<float> values = Values(inNames);
        // The size check protects the indexing below. A failing ASSERT returns from this helper
        // only, so the calling test goes on.
        ASSERT_EQ(values.size(), inExpected.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], inExpected[i], 1e-5f) << inNames[i];
    }

    // Ids of changed parameters since the last BuildAction, or since a test cleared the list by
    // hand.
    std::vector<int> mNotified;
};

// P0 to P3 are not among the parameters added in the fixture's constructor, so the base fixture
// has to provide them.
const std::vector<std::string> kThree = {"P0", "P1", "P2"};

// -- ViewLinked ---------------------------------------------------------------

TEST_F(LinkedViewsTest, NotifiedModeCopiesToEveryNotifiedMemberOnce)
{
    ASSERT_TRUE(BuildAction("view_linked", "", kThree)) << Error();
    Move("P1", 0.4f);
    ExpectValues(kThree, {0.4f, 0.4f, 0.4f});
    // A written value starts no second pass: each parameter changed once.
    EXPECT_EQ(Notifications("P0"), 1);
    EXPECT_EQ(Notifications("P1"), 1);
    EXPECT_EQ(Notifications("P2"), 1);

    // A member whose notified flag is cleared is neither written nor a source.
    CallSlot<void(int, int)>(Action<ViewLinked>(), "Parameter_NotifyIdx", 2, 0);
    // P2 at index 2 now has its flag cleared, so P0 follows to 0.7 while P2 stays at 0.4.
    Move("P1", 0.7f);
    ExpectValues(kThree, {0.7f, 0.7f, 0.4f});
    Move("P2", 0.1f);
    ExpectValues(kThree, {0.7f, 0.7f, 0.1f});
    // An index outside the list changes nothing.
    CallSlot<void(int, int)>(Action<ViewLinked>(), "Parameter_NotifyIdx", 3, 0);
    CallSlot<void(int, int)>(Action<ViewLinked>(), "Parameter_NotifyIdx", -1, 0);
    // P0 and P1 still move together and P2 still stays behind, which shows that indices 3 and -1
    // neither failed nor altered another member's flag.
    Move("P0", 0.2f);
    ExpectValues(kThree, {0.2f, 0.2f, 0.1f});
}

TEST_F(LinkedViewsTest, IncreasingModeKeepsTheListOrderedAroundTheChange)
{
    // Each case starts from 0.2, 0.5, 0.8 and moves the middle value. At 0.9 it passes P2, which
    // is raised to 0.9. At 0.1 it falls below P0, which is lowered to 0.1. At 0.6 the order still
    // holds, so the neighbours keep their values.
    const struct
    {
        float mMiddle;
        std::vector<float> mExpected;
    } cases[] = {
        {0.9f, {0.2f, 0.9f, 0.9f}},
        {0.1f, {0.1f, 0.1f, 0.8f}},
        {0.6f, {0.2f, 0.6f, 0.8f}},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildAction("view_linked", "mode=\"increasing\"", kThree)) << Error();
        // The previous case left other values in the model, so the starting state is set again
        // after every build.
        Preset({{"P0", 0.2f}, {"P1", 0.5f}, {"P2", 0.8f}});
        Move("P1", c.mMiddle);
        ExpectValues(kThree, c.mExpected);
    }
}

TEST_F(LinkedViewsTest, DiscreteIncreasingWritesFromTheSourceIndex)
{
    ASSERT_TRUE(BuildAction("view_linked", "mode=\"discrete-increasing\"", {"D4", "D8"})) << Error();
    // D4 on index 2 (of 4): D8 gets index 2 of 8, not D4's normalised value.
    Move("D4", 0.5f);
    // The expected value is index over count, 2/8 = 0.25. Copying the normalised value would have
    // given 0.5.
    EXPECT_NEAR(Value("D8"), 0.25f, 1e-6f);
    // Moving D8 below D4 lowers D4 to the value of D8's index over 4 values.
    Move("D8", 1.0f / 8.0f);
    // D8 is on index 1, below D4's index 2, so D4 comes down to index 1 of 4, which is 1/4 = 0.25.
    EXPECT_NEAR(Value("D4"), 0.25f, 1e-6f);
    // An index beyond the target's values is limited to 1.
    Move("D4", 0.0f);
    // D4 precedes D8 in this list, so a high D8 already satisfies the order and D4 stays at 0.
    Move("D8", 7.0f / 8.0f);
    EXPECT_FLOAT_EQ(Value("D4"), 0.0f);
    // With the list reversed D4 must not be below D8. Index 7 over 4 values would be 1.75, which
    // is where the limit of 1 applies.
    ASSERT_TRUE(BuildAction("view_linked", "mode=\"discrete-increasing\"", {"D8", "D4"})) << Error();
    Preset({{"D4", 0.0f}, {"D8", 0.0f}});
    Move("D8", 7.0f / 8.0f);
    EXPECT_FLOAT_EQ(Value("D4"), 1.0f);
}

TEST_F(LinkedViewsTest, NoPassWhileAPresetLoadsOrWhileUnlinked)
{
    // A state being applied (the controllers busy) and a preset loaded by the
    // preset manager, whose values reach the link one by one while the
    // controllers are not busy: the other members keep the loaded values.
    for (const bool presetManager : {false, true})
    {
        SCOPED_TRACE(presetManager ? "preset manager" : "state");
        for (const char* tag : {"view_linked", "view_linked_controlled"})
        {
            SCOPED_TRACE(tag);
            const bool controlled = std::string(tag) == "view_linked_controlled";
            ASSERT_TRUE(BuildAction(tag, controlled ? "param=\"Sel\"" : "", kThree)) << Error();
            // The controlled variant is on only while its controlling parameter is above zero.
            // Without this move the values would stay apart simply because the link is off, and
            // the loading state would not be exercised.
            if (controlled)
                Move("Sel", 1.0f);
            Preset({{"P0", 0.0f}, {"P1", 0.0f}, {"P2", 0.0f}});
            const auto loading = [&](bool inOn) {
                if (presetManager)
                    mModel.SetPresetLoading(inOn);
                else
                    mModel.SetBusy(inOn);
            };
            loading(true);
            Move("P0", 0.5f);
            Move("P1", 0.2f);
            loading(false);
            // Had a pass run for the last move, every member would hold 0.2.
            ExpectValues(kThree, {0.5f, 0.2f, 0.0f});
        }
    }
    ASSERT_TRUE(BuildAction("view_linked", "", kThree)) << Error();
    Preset({{"P0", 0.5f}, {"P1", 0.0f}, {"P2", 0.0f}});

    CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 0);
    EXPECT_FALSE(Action<ViewLinked>().IsActive());
    Move("P0", 0.6f);
    ExpectValues(kThree, {0.6f, 0.0f, 0.0f});
    // Switching on aligns from the first entry (no affinity).
    CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 1);
    ExpectValues(kThree, {0.6f, 0.6f, 0.6f});

    ASSERT_TRUE(BuildAction("view_linked", "start-as-unlinked=\"true\"", kThree)) << Error();
    EXPECT_FALSE(Action<ViewLinked>().IsActive());
    // P0 and P1 still hold 0.6 from the alignment before this build, and only P2 moves because the
    // link starts switched off.
    Move("P2", 0.3f);
    ExpectValues(kThree, {0.6f, 0.6f, 0.3f});
}

TEST_F(LinkedViewsTest, SwitchingOffResetsTheResettableMembers)
{
    // The reset value where the description gives one, else the default.
    for (const char* name : {"P0", "P1", "P2"})
        mModel.Find(Id(name))->mDefault = 0.25f;
    // P2 alone gets a reset value that differs from its default, so the expected 0.75 can only
    // come from mReset, while P0's 0.25 comes from mDefault.
    mModel.Find(Id("P2"))->mReset = 0.75f;
    ASSERT_TRUE(BuildAction("view_linked", "rst-on-unlink=\"0;2\"", kThree)) << Error();
    Preset({{"P0", 0.9f}, {"P1", 0.9f}, {"P2", 0.9f}});
    // Switching on an active link does nothing.
    CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 1);
    ExpectValues(kThree, {0.9f, 0.9f, 0.9f});
    mNotified.clear();
    CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 0);
    // Positions 0 and 2 are listed in the attribute and are reset. P1 is not listed and keeps 0.9.
    ExpectValues(kThree, {0.25f, 0.9f, 0.75f});
    // This reset changes the values without any change notification, unlike the one made with the
    // reset affinity below.
    EXPECT_TRUE(mNotified.empty());

    // Affinity "reset": every member is reset, with notification, on both switches.
    ASSERT_TRUE(BuildAction("view_linked", "link-affinity=\"reset\" rst-on-unlink=\"1\"", kThree)) << Error();
    EXPECT_EQ(Action<ViewLinked>().GetAffinity(), ViewLinked::LinkAffinity::Reset);
    Preset({{"P0", 0.9f}, {"P1", 0.8f}, {"P2", 0.7f}});
    CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 0);
    // P1 is the only index listed in the attribute, yet all three are reset, so the affinity takes
    // precedence over the list.
    ExpectValues(kThree, {0.25f, 0.25f, 0.75f});
    EXPECT_EQ(Notifications("P0"), 1);
    EXPECT_EQ(Notifications("P2"), 1);
}

TEST_F(LinkedViewsTest, AffinityChoosesWhichMemberDrivesTheAlignment)
{
    // The members hold 0.6, 0.2 and 0.9 when the link is switched on. The smallest gives 0.2 and
    // the largest 0.9. The null entry leaves the attribute out, and the first member then drives
    // with 0.6.
    const struct
    {
        const char* mAffinity;
        float mExpected;
    } cases[] = {{"min", 0.2f}, {"max", 0.9f}, {nullptr, 0.6f}};
    for (const auto& c : cases)
    {
        const std::string affinity = c.mAffinity ? std::string("link-affinity=\"") + c.mAffinity + "\"" : "";
        // The link starts switched off so that the three values can differ before the toggle; the
        // alignment under test happens at that toggle.
        ASSERT_TRUE(BuildAction("view_linked", "start-as-unlinked=\"1\" " + affinity, kThree)) << Error();
        Preset({{"P0", 0.6f}, {"P1", 0.2f}, {"P2", 0.9f}});
        CallSlot<void(int)>(Action<ViewLinked>(), "ToggleLinkedViewActive", 1);
        ExpectValues(kThree, {c.mExpected, c.mExpected, c.mExpected});
    }
}

TEST_F(LinkedViewsTest, OutsideConditionMutesTheLinkForItsIdentifier)
{
    ASSERT_TRUE(BuildAction("view_linked", "ignore-updates-condition=\"1\" idx=\"4\"", kThree)) << Error();
    auto& link = Action<ViewLinked>();
    std::vector<int> asked;
    RegistryEntry entry;
    ASSERT_TRUE(link.GetSignal("IsLinkedAlready", entry));
    // any_cast throws unless the stored type is exactly this pointer type, so a change to the
    // signal's signature shows up here. The connection is made before the toggles so that no
    // request is missed.
    boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([&](int inIdx) { asked.push_back(inIdx); });

    // The first argument is compared with the link's idx of 4. Identifier 3 belongs to another
    // link, so this condition is ignored and the copy still runs.
    CallSlot<void(int, int)>(link, "CheckLink", 3, 1);
    Move("P0", 0.3f);
    ExpectValues(kThree, {0.3f, 0.3f, 0.3f});
    // The identifier matches, so a condition of 1 mutes the link: P0 moves alone until the same
    // identifier sends 0.
    CallSlot<void(int, int)>(link, "CheckLink", 4, 1);
    Move("P0", 0.5f);
    ExpectValues(kThree, {0.5f, 0.3f, 0.3f});
    CallSlot<void(int, int)>(link, "CheckLink", 4, 0);
    Move("P1", 0.7f);
    ExpectValues(kThree, {0.7f, 0.7f, 0.7f});

    CallSlot<void(int)>(link, "ToggleLinkedViewActive", 0);
    CallSlot<void(int)>(link, "ToggleLinkedViewActive", 1);
    // One request has been sent for each of the two switches, off and on, and each carries the
    // link's own idx.
    EXPECT_EQ(asked, (std::vector<int>{4, 4}));
}

TEST_F(LinkedViewsTest, ControllingParameterSwitchesTheLink)
{
    // The log must be registered before the build and the moves, and it lives on this test's
    // stack.
    OrderLog history;
    mModel.SetUndoSystemGetter(&history);
    ASSERT_TRUE(BuildAction("view_linked_controlled", "param=\"P3\" start-as-unlinked=\"1\"", {"P0", "P1"})) << Error();
    auto& link = Action<ViewLinkedControlled>();
    EXPECT_EQ(link.GetControlParamId(), Id("P3"));
    // The controlling parameter is reported on its own and does not appear among the linked ids.
    EXPECT_EQ(link.GetLinkedIds(), (std::vector<int>{Id("P0"), Id("P1")}));
    Move("P0", 0.4f);
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
    // Any value above zero is enough here; 0.5 switches the link on. The switch aligns P1 to P0's
    // 0.4 and makes exactly one request for the recorded, not reversed, undo order.
    Move("P3", 0.5f);
    EXPECT_TRUE(link.IsActive());
    EXPECT_FLOAT_EQ(Value("P1"), 0.4f);
    EXPECT_FLOAT_EQ(Value("P3"), 0.5f);
    EXPECT_EQ(history.mOrders, (std::vector<bool>{false}));
    Move("P3", 0.0f);
    EXPECT_FALSE(link.IsActive());
    Move("P1", 0.9f);
    EXPECT_FLOAT_EQ(Value("P0"), 0.4f);
    // The model outlives the local log, so the pointer is removed before the log goes out of
    // scope.
    mModel.SetUndoSystemGetter(nullptr);

    // A controlling parameter listed among the linked ones is never written.
    ASSERT_TRUE(BuildAction("view_linked_controlled", "param=\"P3\"", {"P0", "P3", "P1"})) << Error();
    // 0.2 switches the link on. P3 sits between the two linked members in the list, yet P0's 0.6
    // passes to P1 and leaves P3 at 0.2.
    Move("P3", 0.2f);
    Move("P0", 0.6f);
    ExpectValues({"P0", "P1", "P3"}, {0.6f, 0.6f, 0.2f});
}

TEST_F(LinkedViewsTest, BadDeclarationsFailTheBuildWithTheirCause)
{
    // Two rows are easy to misread. A controlling parameter that stands first in the list is
    // rejected with the same message as a missing one, although a later position is accepted. The
    // discrete mode also looks at the controlling parameter: D4 and D8 qualify, but P3 does not,
    // so that build fails.
    const struct
    {
        const char* mTag;
        std::string mAttributes;
        std::vector<std::string> mParams;
        // Matched as a part of the builder's last error. Several entries include the function name
        // and number that the action puts into its message, so those are part of what is checked.
        std::string mError;
    } cases[] = {
        {"view_linked", "mode=\"sideways\"", kThree,
         "Unknown mode sideways for ViewLinked(Vorlake::JuceVorlakeLib::ViewLinked::GetSynchronousModeFromXml:179)"},
        {"view_linked", "link-affinity=\"up\"", kThree,
         "Unknown affinity up for ViewLinked(Vorlake::JuceVorlakeLib::ViewLinked::CreateVL:215)"},
        {"view_linked",
         "mode=\"discrete-increasing\"",
         {"D4", "P0"},
         "Trying to use the discrete inscreasing mode with non discrete parameters"
         "(Vorlake::JuceVorlakeLib::ViewLinked::CreateVL:223)"},
        {"view_linked", "rst-on-unlink=\"3\"", kThree,
         "[ViewLinked] Resettable idx bigger than param list size.(Vorlake::JuceVorlakeLib::ViewLinked::CreateVL:238)"},
        {"view_linked", "rst-on-unlink=\"0;-1\"", kThree, "[ViewLinked] Resettable idx bigger than param list size."},
        {"view_linked", "ignore-updates-condition=\"1\"", kThree,
         "[ViewLinked] A have ignore-updates-condition attribute set to 1 but no idx is set. "
         "(jucevorlakelib/src/actions/ViewLinked:255)"},
        {"view_linked", "start-as-unlinked=\"yes\"", kThree, "Invalid argument for attribute"},
        {"view_linked_controlled", "", kThree, "ViewLinkedControlled requires a paramId"},
        {"view_linked_controlled", "param=\"P0\"", kThree, "ViewLinkedControlled requires a paramId"},
        // The controlling parameter's position is not a resettable index.
        {"view_linked_controlled", "param=\"P3\" rst-on-unlink=\"3\"", kThree,
         "[ViewLinked] Resettable idx bigger than param list size."},
        {"view_linked_controlled",
         "param=\"P3\" mode=\"discrete-increasing\"",
         {"D4", "D8"},
         "Trying to use the discrete inscreasing mode with non discrete parameters"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildAction(c.mTag, c.mAttributes, c.mParams)) << c.mAttributes;
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << c.mAttributes << "\n"
                                                                              << mBuilder->GetLastError();
    }
    // An empty reset list is valid and means no index at all, and the default mode may also be
    // named explicitly.
    EXPECT_TRUE(BuildAction("view_linked", "rst-on-unlink=\"\" mode=\"notified\"", kThree)) << Error();
    try
    {
        // The factory is called directly, since a build from XML always has a node to hand over.
        ViewLinked::CreateVL(nullptr, "A", *mBuilder);
        // Reached only when nothing was thrown. An exception of another type is not caught below
        // and fails the test as well.
        ADD_FAILURE() << "a null node was accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Rapid xml node must not be null : jucevorlakelib/src/actions/ViewLinked190");
    }
}

// -- ViewLinkedGroup -----------------------------------------------------------

TEST_F(LinkedViewsTest, CopyGroupsMoveTogetherByGroupNumber)
{
    // An unknown mode falls back to Copy here, whereas view_linked refuses to build with one.
    ASSERT_TRUE(BuildAction("view_linked_group", "mode=\"whatever\"", kThree)) << Error();
    auto& group = Action<ViewLinkedGroup>();
    EXPECT_EQ(group.GetMode(), ViewLinkedGroup::GroupLinkMode::Copy);
    // Nothing is linked until groups are assigned.
    Move("P0", 0.3f);
    ExpectValues(kThree, {0.3f, 0.0f, 0.0f});
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 0, 1);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 1, 1);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 2, 2);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", -1, 3);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 3, 3);
    // The calls with index -1 and 3 named no member, so the list still has one entry for each of
    // the three parameters.
    ASSERT_EQ(group.GetGroups().size(), 3u);
    EXPECT_EQ(group.GetGroups()[2].group, 2);
    // P0 and P1 share group 1 and move together. P2 is alone in group 2 and keeps 0.
    Move("P0", 0.7f);
    ExpectValues(kThree, {0.7f, 0.7f, 0.0f});
    Move("P1", 0.1f);
    ExpectValues(kThree, {0.1f, 0.1f, 0.0f});
    // Back in group 0, a member neither drives nor follows.
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 1, 0);
    Move("P1", 0.5f);
    Move("P0", 0.9f);
    ExpectValues(kThree, {0.9f, 0.5f, 0.0f});
}

TEST_F(LinkedViewsTest, OffsetGroupsKeepTheirDistanceBeyondTheBounds)
{
    // Set before the build so that the group starts from these values, with P1 0.3 above P0.
    Preset({{"P0", 0.2f}, {"P1", 0.5f}});
    ASSERT_TRUE(BuildAction("view_linked_group", "mode=\"offset\"", {"P0", "P1"})) << Error();
    auto& group = Action<ViewLinkedGroup>();
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 0, 1);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 1, 1);
    Move("P0", 0.3f);
    EXPECT_NEAR(Value("P1"), 0.6f, 1e-5f);
    Move("P0", 0.9f);
    // 0.9 + 0.3 would be 1.2, so the written value is limited to 1.
    EXPECT_FLOAT_EQ(Value("P1"), 1.0f);
    Move("P0", 0.3f);
    // The distance of 0.3 survives the limit. Had the group taken the written 1.0 as its new base,
    // the distance would have shrunk to 0.1 and P1 would now be 0.4.
    EXPECT_NEAR(Value("P1"), 0.6f, 1e-5f);

    // Suspended, the source's remembered value still follows it, so the
    // distance between the two has changed afterwards.
    CallSlot<void(int)>(group, "SuspendLinks", 1);
    Move("P0", 0.1f);
    EXPECT_NEAR(Value("P1"), 0.6f, 1e-5f);
    CallSlot<void(int)>(group, "SuspendLinks", 0);
    Move("P0", 0.2f);
    // While suspended P0 went from 0.3 to 0.1 and P1 stayed at 0.6, so the distance grew to 0.5
    // and 0.2 now gives 0.7. With a stale 0.3 remembered for P0, the result would have been 0.5.
    EXPECT_NEAR(Value("P1"), 0.7f, 1e-5f);
}

TEST_F(LinkedViewsTest, HeldSuspendKeyMovesOnlyTheChangedParameter)
{
    ASSERT_TRUE(BuildAction("view_linked_group", "suspend-link=\"shift\"", {"P0", "P1"})) << Error();
    auto& group = Action<ViewLinkedGroup>();
    EXPECT_EQ(group.GetSuspendKey(), ViewLinkedGroup::SuspendKey::Shift);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 0, 5);
    CallSlot<void(int, int)>(group, "ChangeGroupValue", 1, 5);
    // currentModifiers is a static in JUCE shared by the whole process, so the old state is saved
    // here and put back as soon as the two moves are done.
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    Move("P0", 0.4f);
    // Alt is not the key chosen for this group, so the link acts again and P1 takes P0's 0.5.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    Move("P0", 0.5f);
    juce::ModifierKeys::currentModifiers = before;
    EXPECT_NEAR(Value("P1"), 0.5f, 1e-6f);
    Move("P0", 0.6f);
    EXPECT_NEAR(Value("P1"), 0.6f, 1e-6f);
}

// -- Envelope panels ---------------------------------------------------------------

// Small components "<prefix>0" .. "<prefix><count - 1>".
std::string Probes(const std::string& inPrefix, int inCount)
{
    std::string probes;
    for (int i = 0; i < inCount; ++i)
        probes += "<probe title=\"" + inPrefix + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    return probes;
}

const std::string kPanels = Probes("Pan", 3);
// The order of these children sets the panel indices. Pan1 and Pan2 are also names of parameters:
// Index and Move act on the parameters, while Get and Shown look at the components.
const std::string kPanelChildren = "<panel name=\"Pan0\"/><panel name=\"Pan1\"/><panel name=\"Pan2\"/>";

class EnvelopePanelsTest : public LinkedViewsTest
{
protected:
    std::vector<bool> Shown(const std::string& inPrefix, int inCount)
    {
        std::vector<bool> shown;
        for (int i = 0; i < inCount; ++i)
            shown.push_back(Get(inPrefix + std::to_string(i)).isVisible());
        return shown;
    }
    // Index k of a parameter with four items.
    void Index(const std::string& inName, int inIndex) { Move(inName, static_cast<float>(inIndex) / 3.0f); }
};

TEST_F(EnvelopePanelsTest, SelectedEnvelopesPanelParameterOpensItsPanel)
{
    // The list holds the selector followed by one panel parameter per envelope, which makes three
    // for two envelopes.
    ASSERT_TRUE(BuildAction("envelopepanelmanager", "nb-env=\"2\"", {"Sel", "Pan1", "Pan2"}, kPanelChildren, kPanels))
        << Error();
    // Loaded with the selector on 0: its own index opens panel 0.
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{true, false, false}));
    auto& manager = Action<EnvelopePanelManager>();
    Index("Sel", 2);
    // The selector's item 0 stands for its own panel, so envelopes begin at item 1 and item 2 is
    // envelope 1 counted from zero.
    EXPECT_EQ(manager.GetCurrentEnv(), 1);
    Index("Pan2", 1);
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(manager.GetCurrentPanel(), 1);
    // Pan1 belongs to envelope 0, which is not selected, so the new index is only held in the
    // parameter. Selecting that envelope next opens panel 2.
    Index("Pan1", 2);
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{false, true, false}));
    Index("Sel", 1);
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{false, false, true}));
    // A selector item beyond the envelopes names no panel parameter.
    Index("Sel", 3);
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{false, false, true}));
    // A panel index outside the three closes them all.
    Index("Sel", 2);
    Index("Pan2", 3);
    EXPECT_EQ(Shown("Pan", 3), (std::vector<bool>{false, false, false}));
}

TEST_F(EnvelopePanelsTest, TwoPanelsAreNeverOpenedOrClosed)
{
    // Three probes are built but only two are declared as panels.
    ASSERT_TRUE(BuildAction("envelopepanelmanager", "nb-env=\"1\"", {"Sel", "Pan1"},
                            "<panel name=\"Pan0\"/><panel name=\"Pan1\"/>", kPanels))
        << Error();
    Get("Pan0").setVisible(false);
    Index("Sel", 1);
    Index("Pan1", 1);
    // Pan0 remains hidden as set by hand, and Pan1 remains visible as it was built.
    EXPECT_EQ(Shown("Pan", 2), (std::vector<bool>{false, true}));
}

const std::string kEnvelopes = Probes("Env", 4);
const std::string kEnvelopeChildren = "<envelope component=\"Env0\"/><envelope component=\"Env1\"/>"
                                      "<envelope component=\"Env2\"/><envelope component=\"Env3\"/>";

TEST_F(EnvelopePanelsTest, TabbedGroupOpensTheTabsComponent)
{
    // With synchronisation off the action takes the tab parameter alone; otherwise it needs a
    // second one.
    ASSERT_TRUE(BuildAction("env_tabbed_group", "synced-param=\"0\"", {"Tab"}, kEnvelopeChildren, kEnvelopes))
        << Error();
    EXPECT_EQ(Shown("Env", 3), (std::vector<bool>{true, false, false}));
    Index("Tab", 1);
    EXPECT_EQ(Shown("Env", 3), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Action<EnvelopeTabbedGroup>().GetCurrentTab(), 1);
}

TEST_F(EnvelopePanelsTest, SyncedTabbedGroupChoosesTheThirdTabsVariant)
{
    // The fifth envelope is ignored, even though no component has its name.
    ASSERT_TRUE(BuildAction("env_tabbed_group", "", {"Tab", "P0"},
                            kEnvelopeChildren + "<envelope component=\"Nowhere\"/>", kEnvelopes))
        << Error();
    auto& group = Action<EnvelopeTabbedGroup>();
    // 0.7 counts as on and 0.2 below as off.
    Move("P0", 0.7f);
    EXPECT_TRUE(group.IsSyncedOn());
    Index("Tab", 2);
    // The third tab has two components: index 2 when the sync parameter is off and index 3 when it
    // is on.
    EXPECT_EQ(Shown("Env", 4), (std::vector<bool>{false, false, false, true}));
    // This is the index of the opened component, 3, and not the tab parameter's own index of 2.
    EXPECT_EQ(group.GetCurrentTab(), 3);
    // The third tab is open, so a change of the sync parameter alone swaps its variant without any
    // move of the tab parameter.
    Move("P0", 0.2f);
    EXPECT_EQ(Shown("Env", 4), (std::vector<bool>{false, false, true, false}));
    // The fourth item names no tab in this mode, so the open component stays.
    Index("Tab", 3);
    EXPECT_EQ(Shown("Env", 4), (std::vector<bool>{false, false, true, false}));
    Index("Tab", 0);
    EXPECT_EQ(Shown("Env", 4), (std::vector<bool>{true, false, false, false}));
    // The first tab has no variant, so the sync parameter has no effect while it is open.
    Move("P0", 0.9f);
    EXPECT_EQ(Shown("Env", 4), (std::vector<bool>{true, false, false, false}));

    // A group with fewer components than its mode uses opens what it has.
    ASSERT_TRUE(BuildAction("env_tabbed_group", "", {"Tab", "P0"}, "<envelope component=\"Env0\"/>", kEnvelopes))
        << Error();
    // Neither variant of the third tab exists in this group. Env0 is closed all the same and
    // nothing opens in its place.
    Index("Tab", 2);
    Move("P0", 0.9f);
    EXPECT_FALSE(Get("Env0").isVisible());
}

TEST_F(EnvelopePanelsTest, BadDeclarationsFailTheBuildWithTheirCause)
{
    // The expected counts follow from the attributes: a panel manager wants one more than nb-env,
    // and just one when it is absent, while a tabbed group wants two unless synced-param is off.
    const struct
    {
        const char* mTag;
        std::string mAttributes;
        std::vector<std::string> mParams;
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {"envelopepanelmanager",
         "nb-env=\"2\"",
         {"Sel", "Pan1"},
         kPanelChildren,
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 2"},
        {"envelopepanelmanager",
         "",
         {"Sel", "Pan1"},
         kPanelChildren,
         "[Envelope Panel Manager] Wrong number of parameters, expected : 1, actual : 2"},
        {"envelopepanelmanager",
         "nb-env=\"1\"",
         {"Sel", "Pan1"},
         "<panel name=\"Ghost\"/>",
         "[Env Panel Manager] Component Ghost does not exist."},
        {"envelopepanelmanager",
         "nb-env=\"1\"",
         {"Sel", "Pan1"},
         kPanelChildren + "<panel name=\"Pan0\"/>",
         "[Envelope Panel Manager] Trying to have more than 3 panels."},
        {"envelopepanelmanager", "nb-env=\"1\"", {"Sel", "Pan1"}, "<panel/>", "a panel has no name."},
        {"env_tabbed_group",
         "",
         {"Tab"},
         kEnvelopeChildren,
         "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        {"env_tabbed_group",
         "synced-param=\"false\"",
         {"Tab", "P0"},
         kEnvelopeChildren,
         "[Envelope tabbed group] Wrong number of parameters, expected : 1, actual : 2"},
        {"env_tabbed_group",
         "synced-param=\"0\"",
         {"Tab"},
         "<envelope component=\"Ghost\"/>",
         "[EnvTabbedGroup] Component Ghost does not exist."},
        {"env_tabbed_group", "synced-param=\"maybe\"", {"Tab"}, kEnvelopeChildren, "synced-param"},
        {"env_tabbed_group", "synced-param=\"0\"", {"Tab"}, "<envelope/>", "an envelope has no component."},
    };
    for (const auto& c : cases)
    {
        // Both sets of probes are present for every row, so a component counts as missing only
        // when its row names one that neither set contains, such as Ghost.
        EXPECT_FALSE(BuildAction(c.mTag, c.mAttributes, c.mParams, c.mChildren, kPanels + kEnvelopes))
            << c.mAttributes << c.mChildren;
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << c.mChildren << "\n"
                                                                              << mBuilder->GetLastError();
    }
}

} // namespace
