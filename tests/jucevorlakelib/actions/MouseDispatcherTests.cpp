// The mouse dispatcher's split by button and the first-visible listener.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/Layout.h"
#include "actions/MouseDispatcher.h"

#include "DeclarativeUI/SignalConnector.h"

#include <algorithm>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::MouseDispatcher;
using Vorlake::JuceVorlakeLib::MultiComponentListener;

// Writes which component got which gesture.
class GestureJournal : public ISmartComponentListener
{
public:
    // Every callback writes one line, such as "L1 down", so a test can compare both who was told
    // and in which order.
    void OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent&) override { Add(inComponent, "down"); }
    void OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent&) override { Add(inComponent, "up"); }
    void OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent&) override { Add(inComponent, "drag"); }
    // Lines gather in the order of arrival over all the components that share the journal. Tests
    // clear them between gestures, so an expected list covers one step alone.
    std::vector<std::string> mLines;

private:
    void Add(SmartComponent* inComponent, const char* inWhat)
    {
        mLines.push_back(inComponent->getName().toStdString() + " " + inWhat);
    }
};

// Calls the built dispatcher or listener directly with hand-made events, so no real mouse input or
// event loop is needed. Each test builds its own actions next to the same seven components.
class MouseDispatcherTest : public UIBuilderTest
{
protected:
    // Done in the constructor, so it has run before any test body calls Build.
    MouseDispatcherTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }
    static std::string Components()
    {
        std::string text = "<components x=\"0\" y=\"0\">";
        // Mask is written fourth of seven, so a test that finds it last among its siblings knows
        // it was moved there.
        for (const char* title : {"L1", "R1", "L2", "Mask", "A", "B", "C"})
            text += std::string("<smartcomponent title=\"") + title + R"(" x="0" y="0" w="50" h="50"/>)";
        return text + "</components>";
    }
    // The event sits at (5, 5), inside the 50 x 50 mask, and names Mask as both its component and
    // its origin. Only the button flags differ between calls, so they alone decide which targets
    // are chosen.
    juce::MouseEvent Event(int inButtons)
    {
        SmartComponent& mask = Get("Mask");
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f},
                                juce::ModifierKeys(inButtons), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &mask, &mask, juce::Time(),
                                {5.0f, 5.0f}, juce::Time(), 1, false);
    }
};

// Drag, click and release are each split by button, and a deleted target drops out of the split.
TEST_F(MouseDispatcherTest, GesturesGoToTheTargetsOfTheirButton)
{
    // Only the exact text "right_click" makes a right target. L2 says "Right_Click" with capitals
    // and is treated as a left target, as the expected lines below show.
    ASSERT_TRUE(Build(Components() + R"(<actions><mouse_dispatcher title="M" mask-name="Mask">
        <smartcomponent title="L1" event_type="left_click"/><smartcomponent title="R1" event_type="right_click"/>
        <smartcomponent title="L2" event_type="Right_Click"/></mouse_dispatcher></actions>)"))
        << Error();
    // The cast to a reference throws when "M" is of another type, which fails the test at once.
    auto& dispatcher = dynamic_cast<MouseDispatcher&>(*mBuilder->FindComponentListener("M"));
    GestureJournal journal;
    // One journal serves all three targets, so the order across targets is recorded too, and a
    // gesture sent to the wrong one shows as an extra line.
    for (const char* title : {"L1", "R1", "L2"})
        Get(title).AddListener(&journal);

    dispatcher.OnMouseDrag(&Get("Mask"), Event(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(journal.mLines, (std::vector<std::string>{"R1 drag"}));
    // The mask stays on top of the targets it passes drags to.
    const auto& siblings = Get("Mask").getParentComponent()->getChildren();
    // The last child is the one JUCE draws in front, so this is the check that the mask still
    // covers its targets.
    EXPECT_EQ(siblings.getLast(), &Get("Mask"));

    journal.mLines.clear();
    // A click on the mask reaches the targets as a mouse down, while the release is passed on as a
    // mouse up.
    dispatcher.onSmartComponentClicked(&Get("Mask"), Event(juce::ModifierKeys::leftButtonModifier));
    dispatcher.OnMouseUp(&Get("Mask"), Event(juce::ModifierKeys::leftButtonModifier));
    // Both left targets get the press, in the order they are declared, before either gets the
    // release.
    EXPECT_EQ(journal.mLines, (std::vector<std::string>{"L1 down", "L2 down", "L1 up", "L2 up"}));

    // A deleted target is never reached.
    SmartComponent& parent = *Get("L1").GetSmartParent();
    // The parent is fetched while L1 still exists. Its name then leaves the shared map before the
    // component is deleted, so the map keeps no entry for a component that is gone.
    mBuilder->GetShared().mComponents.erase("L1");
    parent.DeleteSmartChild(parent.FindChild("L1", false));
    journal.mLines.clear();
    dispatcher.onSmartComponentClicked(&Get("Mask"), Event(juce::ModifierKeys::leftButtonModifier));
    // L2 still gets its press: losing one target does not stop the dispatcher from going on to the
    // next.
    EXPECT_EQ(journal.mLines, (std::vector<std::string>{"L2 down"}));
}

// Each action is wrong in its own way, and the build must fail with a message that names the
// cause. The fourth target "Z" also has an odd event type, yet the missing component is what gets
// reported.
TEST_F(MouseDispatcherTest, BuildErrors)
{
    const struct
    {
        std::string mAction;
        std::string mError;
    } cases[] = {
        {R"(<mouse_dispatcher title="M" mask-name="Nothing"/>)",
         "Maskcomponent Nothing not found for MouseDispatcher M"},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><knob title="L1"/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node knob"},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent title="Z" event_type="x"/></mouse_dispatcher>)",
         "The MouseDispatcher target component Z has not been found."},
        {R"(<mouse_dispatcher title="M" mask-name="Mask"><smartcomponent title="L1"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
        {R"(<multicomponentlistener title="W"><smartcomponent title="Z"/></multicomponentlistener>)",
         "The component Z has not been found."},
        {R"(<multicomponentlistener title="W"><knob title="A"/></multicomponentlistener>)",
         "[MultiComponentListener] Unknown node knob"},
    };
    for (const auto& c : cases)
    {
        // Each build declares the same seven titles, so it starts from a new root instead of
        // adding to the last one.
        NewRoot();
        EXPECT_FALSE(Build(Components() + "<actions>" + c.mAction + "</actions>")) << c.mAction;
        // The expected text is searched for within the message, so wording around it may change
        // freely.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// The index sent is the position of the first visible component in the declared list, counted from
// 0.
TEST_F(MouseDispatcherTest, ListenerSendsTheFirstVisibleIndex)
{
    ASSERT_TRUE(Build(Components() + R"(<actions><multicomponentlistener title="W"><smartcomponent title="A"/>
        <smartcomponent title="B"/><smartcomponent title="C"/></multicomponentlistener></actions>)"))
        << Error();
    auto& listener = dynamic_cast<MultiComponentListener&>(*mBuilder->FindComponentListener("W"));
    // All the values sent are kept, not just the last, so the checks below can also tell that
    // nothing was sent.
    std::vector<int> sent;
    Slots recorder;
    recorder.RegisterSlot<void(int)>("Got", [&](int inIndex) { sent.push_back(inIndex); });
    ASSERT_TRUE(SignalConnector(&listener, &recorder).Connect("sendfirstvisible", "Got"));
    Get("A").setVisible(false);
    // C is the component passed in and has index 2, yet 1 is expected: the index comes from
    // searching the list for the first visible one, here B, and not from the component that
    // changed.
    listener.OnShownChanged(&Get("C"), true);
    ASSERT_FALSE(sent.empty());
    // Hiding A may itself have caused a send, so only the latest value is compared and the number
    // of sends is left open.
    EXPECT_EQ(sent.back(), 1);
    for (const char* title : {"B", "C"})
        Get(title).setVisible(false);
    // Counted after B and C are hidden, so anything those two changes sent is not held against the
    // direct call below.
    const std::size_t before = sent.size();
    listener.OnShownChanged(&Get("A"), false);
    EXPECT_EQ(sent.size(), before); // nothing visible: nothing sent

    SmartComponent& parent = *Get("A").GetSmartParent();
    mBuilder->GetShared().mComponents.erase("A");
    parent.DeleteSmartChild(parent.FindChild("A", false));
    Get("B").setVisible(true);
    listener.OnShownChanged(&Get("B"), true);
    // B is visible again, but with A deleted the listener sends nothing, neither for the change
    // itself nor for the direct call.
    EXPECT_EQ(sent.size(), before);
}

TEST_F(MouseDispatcherTest, ListenerReadsAliasedChildrenWithoutChangingTheConstants)
{
    // Two groups: the first watches B and C through an alias of WHICH, the
    // second A. The aliases go to a copy: the later listener still reads
    // WHICH as "A".
    ASSERT_TRUE(Build(R"(<constants><string name="WHICH" value="A"/></constants>)" + Components() +
                      R"(<actions><multicomponentlistener title="W">
          <group><replace src="WHICH" from="B" to="C"/><smartcomponent title="WHICH"/></group>
          <group><smartcomponent title="A"/></group></multicomponentlistener>
          <multicomponentlistener title="V"><smartcomponent title="WHICH"/></multicomponentlistener></actions>)"))
        << Error();
    std::vector<std::string> sent;
    Slots recorder;
    for (const char* title : {"W", "V"})
    {
        // Each listener gets a slot of its own, and its title goes into the entry: "W1" means W
        // sent index 1.
        const std::string slot = std::string("Got") + title;
        // The title is captured by value. It points to a string literal, so it stays valid after
        // the loop has ended.
        recorder.RegisterSlot<void(int)>(
            slot, [&sent, title](int inIndex) { sent.push_back(std::string(title) + std::to_string(inIndex)); });
        auto& listener = dynamic_cast<MultiComponentListener&>(*mBuilder->FindComponentListener(title));
        ASSERT_TRUE(SignalConnector(&listener, &recorder).Connect("sendfirstvisible", slot));
    }
    Get("B").setVisible(false);
    // With B hidden, C at index 1 comes first; with C hidden as well, A at index 2 does. V has no
    // entry because A did not change.
    Get("C").setVisible(false);
    // W watches [B, C, A]: A is the first visible; V watches A alone.
    EXPECT_EQ(sent, (std::vector<std::string>{"W1", "W2"}));
    sent.clear();
    Get("A").setVisible(false);
    // Hiding A leaves both lists with nothing visible and so sends nothing. Showing it again gives
    // index 2 in W and index 0 in V.
    Get("A").setVisible(true);
    // Listeners are told in no particular order.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"V0", "W2"}));
}

} // namespace
