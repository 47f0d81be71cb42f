// The copy selector (two-click copy over a row of copy icons) and the group
// dispatcher (user groups of GUI elements bound to discrete parameters).
#include "../../gui_actions_ii/ActionTestSupport.h"

#include "actions/CopySelector.h"
#include "actions/GroupDispatcher.h"
#include "actions/ParamBehaviourActions.h"

#include "../../support/InertUndoSystem.h"

#include "widgets/display/CopyIcon.h"

#include <algorithm>

namespace
{
using namespace actiontest;
using Vorlake::JuceVorlakeLib::CopyIcon;
using Vorlake::JuceVorlakeLib::CopySelector;
using Vorlake::JuceVorlakeLib::GroupDispatcher;
using Vorlake::JuceVorlakeLib::IUndoSystem;
using Vorlake::JuceVorlakeLib::IUndoSystemGetter;

// Records the transactions opened and closed, in one list with the signals.
class TransactionLog : public testsupport::InertUndoSystem, public IUndoSystemGetter
{
public:
    // Keeps a reference, so the list must outlive this object.
    explicit TransactionLog(std::vector<std::string>& ioEvents) : mEvents(ioEvents) {}
    void BeginTransaction(const std::string& inName, bool) override
    {
        mEvents.push_back("Begin " + inName);
        mOpen = true;
    }
    // The merge flag gets its own text, so that a test expecting "End" fails if the transaction
    // was merged.
    void EndTransaction(bool inMerge) override
    {
        mEvents.push_back(inMerge ? "End merge" : "End");
        mOpen = false;
    }
    // Tests may set mOpen directly to act as a transaction opened by someone else, which leaves no
    // "Begin" in the list.
    bool IsInTransaction() const override { return mOpen; }
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    // One object is both the getter and the history, so the model needs this single pointer.
    IUndoSystem* GetUndoSystem() override { return this; }

    std::vector<std::string>& mEvents;
    bool mOpen = false;
};

// Shared base of both test groups: the action under test bears the title "A", and parameters are
// read and written by name through the model. Values are normalised, so item i of a parameter with
// n items is i / (n - 1).
class ActionsTest : public UIBuilderTest
{
protected:
    ActionsTest() { Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions(); }
    template <class T>
    T& Action()
    {
        return FindAction<T>(*mBuilder, "A");
    }
    // The name must exist in the model, as the result of Find is dereferenced unchecked.
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    void Set(const std::string& inName, float inValue, bool inNotify = true)
    {
        mModel.SetValue(mModel.FindId(inName), inValue, inNotify);
    }

    std::vector<std::string> mEvents;
};

// -- Copy selector -----------------------------------------------------------

class CopySelectorTest : public ActionsTest
{
protected:
    // mEvents belongs to the base class and so is already built when mHistory takes its reference.
    // Signals and transactions then land in one list, which lets a test check their order.
    CopySelectorTest() : mHistory(mEvents) { Vorlake::JuceVorlakeLib::RegisterCopyIconWidget(); }
    // Builds icons I1 to I4 with indices 1 to 4 and the selector over them; inIconAttributes goes
    // to every icon. Unlike the signals, which are connected again for each new action, mEvents is
    // not cleared here: a test that builds twice clears it itself.
    bool BuildSelector(const std::string& inAttributes, const std::string& inIconAttributes = {})
    {
        NewRoot();
        std::string icons;
        std::string names;
        for (int i = 1; i <= 4; ++i)
        {
            icons += "<copyicon title=\"I" + std::to_string(i) + "\" x=\"" + std::to_string(30 * i) +
                     "\" y=\"0\" w=\"20\" h=\"20\" index=\"" + std::to_string(i) + "\" " + inIconAttributes + "/>";
            names += "<component name=\"I" + std::to_string(i) + "\"/>";
        }
        // The order of the parameters carries their meaning: the first holds the selection, the
        // next four light slots 1 to 4, and the last four flag slots 1 to 4.
        std::string params = "<multiple_params param=\"Mode\"/>";
        for (int i = 1; i <= 8; ++i)
            params += "<multiple_params param=\"P" + std::to_string(i) + "\"/>";
        const bool built =
            Build("<components x=\"0\" y=\"0\">" + icons + "</components><actions><copyselector title=\"A\" " +
                  inAttributes + ">" + params + names + "</copyselector></actions>");
        if (built)
        {
            ListenSignal<void()>(Action<CopySelector>(), "TrigCopy", [this] { mEvents.push_back("TrigCopy"); });
            ListenSignal<void()>(Action<CopySelector>(), "TrigPaste", [this] { mEvents.push_back("TrigPaste"); });
        }
        return built;
    }
    // The lights of slots 1 to 4, read from the parameters and not from the icons.
    std::vector<float> Lit() { return {Value("P1"), Value("P2"), Value("P3"), Value("P4")}; }

    TransactionLog mHistory;
};

TEST_F(CopySelectorTest, TwoClicksCopyThenPasteInANamedTransaction)
{
    mModel.SetUndoSystemGetter(&mHistory);
    ASSERT_TRUE(BuildSelector("nb-components=\"4\" transaction_name=\"Paste to @ now\"")) << Error();
    CopySelector& selector = Action<CopySelector>();

    selector.Click(2);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.5f); // item 2 of 5
    EXPECT_EQ(Lit(), (std::vector<float>{0, 1, 0, 0}));
    // State 1 means that a source is chosen and the next click names the destination. Every icon
    // is told, not just the one clicked.
    EXPECT_EQ(selector.GetState(), 1);
    EXPECT_EQ(Get<CopyIcon>("I3").GetCopyState(), 1);

    selector.Click(3);
    // Item 3 of 0 to 4: 3 / 4 = 0.75.
    EXPECT_FLOAT_EQ(Value("Mode"), 0.75f);
    EXPECT_EQ(Lit(), (std::vector<float>{0, 0, 1, 0}));
    // The transaction opens before TrigPaste, so what a listener writes in answer belongs to it.
    // The @ in the name has become the destination's number, 3.
    EXPECT_EQ(mEvents, (std::vector<std::string>{"TrigCopy", "Begin Paste to 3 now", "TrigPaste"}));

    // The selector does not end the paste itself: until this slot is called the transaction stays
    // open and the state is not reset.
    CallSlot<void()>(selector, "PasteDone");
    EXPECT_EQ(mEvents.back(), "End");
    EXPECT_EQ(selector.GetState(), 0);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.0f); // back to the first index
    EXPECT_EQ(Get<CopyIcon>("I3").GetCopyState(), 0);
    // mHistory is a member of the derived fixture and is destroyed before the inherited model, so
    // the model must let go of it first.
    mModel.SetUndoSystemGetter(nullptr);
}

// The icons say what a click does: copy, then (on the source) copied and
// (elsewhere) paste, and copy again once the paste is done.
TEST_F(CopySelectorTest, IconsShowTheCopyCopiedAndPasteTexts)
{
    ASSERT_TRUE(BuildSelector(R"(nb-components="4" copy-text="Copy" copied-text="Copied" paste-text="Paste")"))
        << Error();
    CopySelector& selector = Action<CopySelector>();
    // Looks the icons up by name at every call, so it also works on those of the second build
    // below.
    const auto texts = [this] {
        std::vector<std::string> out;
        for (const char* name : {"I1", "I2", "I3", "I4"})
            out.push_back(Get<CopyIcon>(name).GetText());
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"Copy", "Copy", "Copy", "Copy"}));
    selector.Click(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Paste", "Copied", "Paste", "Paste"}));
    selector.Click(3);
    CallSlot<void()>(selector, "PasteDone");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Copy", "Copy", "Copy", "Copy"}));

    // Without all three texts the selector's are empty, and so are the
    // icons', whatever their own nodes say.
    ASSERT_TRUE(BuildSelector(R"(nb-components="4" copy-text="Copy")", R"(text="Own")")) << Error();
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
    // A click must not bring back a text either.
    Action<CopySelector>().Click(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(CopySelectorTest, TransactionsFollowTheHistoryAndTheSettings)
{
    mModel.SetUndoSystemGetter(&mHistory);
    // Without a name the transaction bears the title; without resetting, the
    // selection stays on the destination.
    ASSERT_TRUE(BuildSelector("nb-components=\"4\" reset-to-first-index=\"0\"")) << Error();
    Action<CopySelector>().Click(1);
    Action<CopySelector>().Click(4);
    CallSlot<void()>(Action<CopySelector>(), "PasteDone");
    EXPECT_EQ(mEvents, (std::vector<std::string>{"TrigCopy", "Begin A", "TrigPaste", "End"}));
    // The destination is item 4 of 0 to 4, so 4 / 4 = 1. With the default setting PasteDone would
    // have put it back to 0.
    EXPECT_FLOAT_EQ(Value("Mode"), 1.0f);

    // Another transaction already open: none is opened, none is closed.
    mEvents.clear();
    // Set directly, so the list holds no "Begin" for it.
    mHistory.mOpen = true;
    Action<CopySelector>().Click(1);
    Action<CopySelector>().Click(2);
    // The selector remembers that this transaction is not its own; PasteDone would otherwise close
    // one that belongs to others.
    EXPECT_FALSE(Action<CopySelector>().IsTransactionOpen());
    CallSlot<void()>(Action<CopySelector>(), "PasteDone");
    EXPECT_EQ(mEvents, (std::vector<std::string>{"TrigCopy", "TrigPaste"}));
    mModel.SetUndoSystemGetter(nullptr);

    // Without any history the paste still goes ahead.
    mEvents.clear();
    // Built again so that the default settings apply, this time with no getter in the model.
    ASSERT_TRUE(BuildSelector("nb-components=\"4\"")) << Error();
    Action<CopySelector>().Click(1);
    Action<CopySelector>().Click(2);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"TrigCopy", "TrigPaste"}));
}

TEST_F(CopySelectorTest, FlaggedSlotsLightTogether)
{
    ASSERT_TRUE(BuildSelector("nb-components=\"4\"")) << Error();
    // The flag of slot n is parameter P(4 + n): P6 for slot 2, P8 for slot 4.
    Set("P6", 1.0f); // slot 2
    Set("P8", 1.0f); // slot 4
    CopySelector& selector = Action<CopySelector>();
    selector.Click(1);
    selector.Click(2);
    // Slot 2 is flagged, so the click on it lights the other flagged slot, 4, as well.
    EXPECT_EQ(Lit(), (std::vector<float>{0, 1, 0, 1}));
    selector.Click(3);
    // Slot 3 has no flag and lights alone; the flagged pair goes dark.
    EXPECT_EQ(Lit(), (std::vector<float>{0, 0, 1, 0}));
}

TEST_F(CopySelectorTest, IconsMustExistAndBeCopyIcons)
{
    NewRoot();
    EXPECT_FALSE(
        Build("<components x=\"0\" y=\"0\"/><actions><copyselector title=\"A\"><multiple_params param=\"Mode\"/>"
              "<component name=\"Nope\"/></copyselector></actions>"));
    EXPECT_NE(mBuilder->GetLastError().find("[Copy Selector] Component Nope does not exist."), std::string::npos)
        << mBuilder->GetLastError();
    NewRoot();
    // Here the component exists but has another type, which is an error of its own.
    EXPECT_FALSE(
        Build("<components x=\"0\" y=\"0\"><probe title=\"X\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/></components><actions>"
              "<copyselector title=\"A\"><multiple_params param=\"Mode\"/><component name=\"X\"/>"
              "</copyselector></actions>"));
    EXPECT_NE(mBuilder->GetLastError().find("[Copy Selector] Component X is not an CopyIcon."), std::string::npos)
        << mBuilder->GetLastError();
}

// -- Group dispatcher --------------------------------------------------------

class GroupDispatcherTest : public ActionsTest
{
protected:
    // Seven items, more than the dispatcher's groups 0 to 4, so that this parameter can hold a
    // number that is no group.
    GroupDispatcherTest() { mModel.Add({"Grp7", "Grp7", {"0", "1", "2", "3", "4", "5", "6"}, 0.0f, 0.0f}); }
    // Builds three nodes, each with one probe and one parameter: N1 with Mode, N2 with Size4, N3
    // with Grp7. The "changed" events give the node by its index, 0 to 2, and then the group.
    bool BuildDispatcher()
    {
        NewRoot();
        const bool built = Build(
            "<components x=\"0\" y=\"0\"><probe title=\"N1\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
            "<probe title=\"N2\" x=\"20\" y=\"0\" w=\"10\" h=\"10\"/><probe title=\"N3\" x=\"40\" y=\"0\" w=\"10\" "
            "h=\"10\"/></components><actions><group_dispatcher title=\"A\">"
            "<node name=\"one\" param=\"Mode\"><component name=\"N1\"/></node>"
            "<node name=\"two\" param=\"Size4\"><component name=\"N2\"/></node>"
            "<node name=\"big\" param=\"Grp7\"><component name=\"N3\"/></node></group_dispatcher></actions>");
        if (built)
        {
            GroupDispatcher& dispatcher = Action<GroupDispatcher>();
            // Connected after the build, so signals sent during it are not logged.
            ListenSignal<void(int)>(dispatcher, "GroupIsEmpty",
                                    [this](int inGroup) { mEvents.push_back("empty " + std::to_string(inGroup)); });
            ListenSignal<void(int)>(dispatcher, "GroupIsNonEmpty",
                                    [this](int inGroup) { mEvents.push_back("full " + std::to_string(inGroup)); });
            ListenSignal<void(int, int)>(dispatcher, "GroupChanged", [this](int inNode, int inGroup) {
                mEvents.push_back("changed " + std::to_string(inNode) + " " + std::to_string(inGroup));
            });
        }
        return built;
    }
};

TEST_F(GroupDispatcherTest, ClicksMoveNodesInAndOutOfTheCurrentGroup)
{
    ASSERT_TRUE(BuildDispatcher()) << Error();
    GroupDispatcher& dispatcher = Action<GroupDispatcher>();
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 2);
    mEvents.clear();

    // The node is in group 0 and joins the current group: item 2 of 0 to 4 writes 0.5.
    dispatcher.Click(Get("N1"));
    EXPECT_FLOAT_EQ(Value("Mode"), 0.5f);
    // Searched for rather than compared as a list, since the write may bring other events with it.
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "full 2"), mEvents.end());
    // N2 and N3 are still in group 0.
    EXPECT_EQ(std::find(mEvents.begin(), mEvents.end(), "empty 0"), mEvents.end());
    EXPECT_EQ(Get("N1").GetBorder().GetColour(), juce::Colour(0xFFEC9CF9u));
    mEvents.clear();

    // Group 2 lost its last node (the write's own refresh says so); the node
    // joined group 0, whose counter was still 0.
    dispatcher.Click(Get("N1"));
    EXPECT_FLOAT_EQ(Value("Mode"), 0.0f);
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "empty 2"), mEvents.end());
    EXPECT_EQ(mEvents.back(), "full 0");
    EXPECT_EQ(std::find(mEvents.begin(), mEvents.end(), "empty 0"), mEvents.end());
    mEvents.clear();

    // All three nodes are back in group 0, so groups 1 to 4 are reported as empty and group 0 is
    // not.
    CallSlot<void()>(dispatcher, "RefreshEmptyness");
    EXPECT_EQ(mEvents, (std::vector<std::string>{"empty 1", "empty 2", "empty 3", "empty 4"}));
    mEvents.clear();
    // Unlike the slot above, this one sends nothing for a group that was empty and still is. A
    // number out of range, such as -1, is ignored.
    CallSlot<void(int)>(dispatcher, "RefreshGroup", 3);
    CallSlot<void(int)>(dispatcher, "RefreshGroup", -1);
    EXPECT_TRUE(mEvents.empty());

    // Size4 has items 0 to 3, so 1.0 is group 3; for Mode, with items 0 to 4, 0.25 is group 1.
    Set("Size4", 1.0f); // group 3
    Set("Mode", 0.25f); // group 1
    mEvents.clear();
    // Only the nodes of group 1 go back to group 0. N2, in group 3, keeps its value.
    CallSlot<void(int)>(dispatcher, "ClearGroupInt", 1);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Size4"), 1.0f);
    EXPECT_EQ(mEvents.back(), "empty 1");

    // Leaving the edit mode disables the components. N1 in group 0 and N2 in group 3 then bear
    // different border colours.
    CallSlot<void(int)>(dispatcher, "EditModeChanged", 0);
    EXPECT_FALSE(Get("N1").isEnabled());
    EXPECT_EQ(Get("N1").GetBorder().GetColour(), juce::Colour(0xFF5E5E62u));
    EXPECT_EQ(Get("N2").GetBorder().GetColour(), juce::Colour(0xFF46C6F5u));
}

TEST_F(GroupDispatcherTest, GroupsBeyondFourAreIgnored)
{
    ASSERT_TRUE(BuildDispatcher()) << Error();
    GroupDispatcher& dispatcher = Action<GroupDispatcher>();
    // Kept from before the change, so the test needs no knowledge of the colour itself.
    const juce::Colour before = Get("N3").GetBorder().GetColour();
    mEvents.clear();
    Set("Grp7", 1.0f); // item 6: no group of that number
    EXPECT_TRUE(mEvents.empty());
    EXPECT_EQ(Get("N3").GetBorder().GetColour(), before);

    CallSlot<void()>(dispatcher, "RefreshEmptyness");
    // A node with number 6 counts for no group, so the result is the same as with empty groups 1
    // to 4.
    EXPECT_EQ(mEvents, (std::vector<std::string>{"empty 1", "empty 2", "empty 3", "empty 4"}));
    mEvents.clear();

    // A current group out of range assigns nothing; clearing one clears nothing.
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 5);
    dispatcher.Click(Get("N3"));
    EXPECT_FLOAT_EQ(Value("Grp7"), 1.0f);
    CallSlot<void(int)>(dispatcher, "ClearGroupInt", 5);
    // A negative number tests the lower bound, as it would also pass a check against the upper one
    // alone.
    CallSlot<void(int)>(dispatcher, "ClearGroupInt", -3);
    EXPECT_TRUE(mEvents.empty());
    EXPECT_FLOAT_EQ(Value("Grp7"), 1.0f);
}

// The editor may destroy a node's component before the action: refreshing,
// outlining, clicking and the action's own end then leave it alone.
TEST_F(GroupDispatcherTest, AComponentDestroyedBeforeTheActionIsLeftAlone)
{
    ASSERT_TRUE(BuildDispatcher()) << Error();
    GroupDispatcher& dispatcher = Action<GroupDispatcher>();
    // The root hands over ownership of N2, and the reset below destroys it while the dispatcher
    // still has its node.
    std::unique_ptr<SmartComponent> gone = mRoot->DetachChild("N2", true);
    ASSERT_NE(gone, nullptr);
    gone.reset();
    mEvents.clear();
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 1);
    CallSlot<void(int)>(dispatcher, "EditModeChanged", 0);
    Set("Size4", 1.0f); // node "two", group 3, has no component left
    // The node is still bound to its parameter and reports the change: index 1, group 3. Only the
    // work on its component falls away.
    EXPECT_NE(std::find(mEvents.begin(), mEvents.end(), "changed 1 3"), mEvents.end());
    CallSlot<void(int)>(dispatcher, "EditModeChanged", 1);
    CallSlot<void(int)>(dispatcher, "CurrentGroupNumberChanged", 1);
    // The other nodes must go on working: N1 joins group 1, which is 1 / 4 = 0.25.
    dispatcher.Click(Get("N1"));
    EXPECT_FLOAT_EQ(Value("Mode"), 0.25f);
    // Entering the edit mode again has undone the earlier disabling, past the node without a
    // component.
    EXPECT_TRUE(Get("N1").isEnabled());
    mBuilder.reset(); // the action goes after its component
}

TEST_F(GroupDispatcherTest, NodesNeedAParameterAndTheirComponents)
{
    NewRoot();
    EXPECT_FALSE(Build("<components x=\"0\" y=\"0\"/><actions><group_dispatcher title=\"A\"><node "
                       "name=\"one\"/></group_dispatcher></actions>"));
    EXPECT_NE(mBuilder->GetLastError().find("[Group Dispatcher] A : The node one does not have a parameter "),
              std::string::npos)
        << mBuilder->GetLastError();
    NewRoot();
    // The node has its parameter this time, so the build gets as far as the missing component.
    EXPECT_FALSE(
        Build("<components x=\"0\" y=\"0\"/><actions><group_dispatcher title=\"A\"><node name=\"one\" param=\"Mode\">"
              "<component name=\"Gone\"/></node></group_dispatcher></actions>"));
    EXPECT_NE(mBuilder->GetLastError().find("[Group Dispatcher] A : Child component Gone of node one does not exist."),
              std::string::npos)
        << mBuilder->GetLastError();
}
} // namespace
