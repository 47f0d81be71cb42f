// Mouse, keys, listeners, urls, the guard around toolkit entries and mouse
// groups.
#include "SmartComponentTestSupport.h"

#include "DeclarativeUI/MouseEnterGroup.h"
#include "tests/support/MessageLoopWaits.h"

using namespace sctest;

namespace
{

// The expected texts carry the event position, the component's size and its parent's size, so the
// bounds set below reappear in them: 30 by 40 inside 300 by 200.
TEST(SmartComponentInput, ClicksAndReturnLogAndNotify)
{
    GuiLog log;
    std::vector<std::string> journal;
    SmartComponent parent("P");
    parent.setBounds(0, 0, 300, 200);
    SmartComponent component("K");
    component.setBounds(10, 20, 30, 40);
    parent.addAndMakeVisible(component);
    JournalListener listener("L", journal);
    component.AddListener(&listener);
    // Drops whatever the set-up logged. The check after the key press expects two lines, not four,
    // so it relies on the first TextsOf having emptied the log as well.
    log.TakeLines();

    component.mouseDown(MouseAt(component, 3, 4));
    component.mouseUp(MouseAt(component, 3, 4));
    EXPECT_EQ(log.TextsOf("gui_event"),
              (std::vector<std::string>{"Down Component K (x:3,y:4)(w:30,h:40) Parent P (w:300,h:200) on component K",
                                        "Up Component K (x:3,y:4)(w:30,h:40) Parent P (w:300,h:200) on component K"}));
    // The click is reported between press and release. The next test sends a press alone and gets
    // just "down", which places "clicked" in the handling of the release.
    EXPECT_EQ(journal, (std::vector<std::string>{"L: down", "L: clicked", "L: up"}));

    journal.clear();
    // Return stands for a whole press and release at (0, 0), with the same log lines and listener
    // calls as the mouse. The true result tells the toolkit that the key was used.
    EXPECT_TRUE(component.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(log.TextsOf("gui_event"),
              (std::vector<std::string>{"Down Component K (x:0,y:0)(w:30,h:40) Parent P (w:300,h:200) on component K",
                                        "Up Component K (x:0,y:0)(w:30,h:40) Parent P (w:300,h:200) on component K"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"L: down", "L: clicked", "L: up"}));
    // Tab without an accessibility layer is left to the toolkit.
    EXPECT_FALSE(component.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

// Signals and listener calls are separate paths here: while disabled the component still emits its
// signals, but neither listeners nor the url launcher are reached.
TEST(SmartComponentInput, ADisabledComponentSignalsButSendsNoClick)
{
    std::vector<std::string> journal;
    SmartComponent component("K");
    component.setBounds(0, 0, 30, 30);
    JournalListener listener("L", journal);
    component.AddListener(&listener);
    SignalTrace trace;
    trace.WatchText(component, "MouseDown");
    trace.WatchInt(component, "MouseClick");
    trace.WatchInt(component, "ComponentDraggedY");
    std::vector<std::string> opened;
    // The launcher belongs to the class, not to this component, and the lambda holds a reference
    // to the local vector. It has to be replaced before the test returns, or a later click could
    // write into a dead vector.
    SmartComponent::SetUrlLauncher([&](const std::string& inUrl) { opened.push_back(inUrl); });
    component.SetURL("https://example.org");
    component.setEnabled(false);

    component.mouseDown(MouseAt(component, 1, 2));
    // The drag signal carries the event's own y. The value expected is 9, not the 7 pixels moved
    // since the press at y 2.
    component.mouseDrag(MouseAt(component, 1, 9));
    component.mouseUp(MouseAt(component, 1, 2));
    // MouseClick is sent twice, with 1 on the press and 0 on the release; the trace also fixes the
    // order between the different signals.
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"MouseDown(K)", "MouseClick(1)", "ComponentDraggedY(9)", "MouseClick(0)"}));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(opened.empty());

    // The component stays disabled; this flag alone lets the press through to the launcher and the
    // listener. No release follows, so the journal ends at "down".
    component.SetReactToMouseWhenDisabled(true);
    component.mouseDown(MouseAt(component, 1, 2));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"L: down"}));
    SmartComponent::SetUrlLauncher({});
}

TEST(SmartComponentInput, OnlyWebAndMailUrlsAreOpened)
{
    GuiLog log;
    std::vector<std::string> opened;
    SmartComponent::SetUrlLauncher([&](const std::string& inUrl) { opened.push_back(inUrl); });
    SmartComponent component("K");
    component.setBounds(0, 0, 10, 10);
    // The cases cover an upper-case scheme, which must still match, other schemes, and a plain
    // path with no scheme at all.
    const std::pair<const char*, bool> cases[] = {
        {"http://a.example", true},    {"HTTPS://b.example", true},    {"mailto:x@example.org", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"/usr/bin/xterm", false},
    };
    for (const auto& [url, open] : cases)
    {
        opened.clear();
        // The url goes in through the slot, found by its name and signature, where the test above
        // calls SetURL directly.
        CallSlot<void(const std::string&)>(component, "SetUrl", url);
        component.mouseDown(MouseAt(component, 0, 0));
        // A press is enough to open the url. The list was emptied at the start of the round, so
        // the count belongs to this url alone.
        EXPECT_EQ(opened.size(), open ? 1u : 0u) << url;
    }
    SmartComponent::SetUrlLauncher({});
}

// Removes itself (and optionally deletes another listener) when clicked.
class SelfRemover : public ISmartComponentListener
{
public:
    void OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        // Changes the listener set while the component is still walking through it, which is the
        // case the test below is about.
        inComponent->RemoveListener(this);
        // Destroys the other listener in the middle of the same notification. On a later call the
        // pointer would be null and this would do nothing.
        mOther.reset();
        ++mCalls;
    }
    std::unique_ptr<ISmartComponentListener> mOther;
    int mCalls = 0;
};

class Counter : public ISmartComponentListener
{
public:
    void OnMouseDown(SmartComponent*, const juce::MouseEvent&) override { ++mCalls; }
    int mCalls = 0;
};

TEST(SmartComponentInput, ListenersMayLeaveDuringANotification)
{
    SmartComponent component("K");
    component.setBounds(0, 0, 10, 10);
    // Two listeners around the one that removes itself and destroys one of
    // them: whichever order the set has, the destroyed one is not called.
    auto remover = std::make_unique<SelfRemover>();
    auto doomed = std::make_unique<Counter>();
    Counter survivor;
    component.AddListener(remover.get());
    component.AddListener(doomed.get());
    component.AddListener(&survivor);
    // Moving the pointer hands over ownership but leaves the object at its address, so the
    // registration made above stays valid.
    remover->mOther = std::move(doomed);
    component.mouseDown(MouseAt(component, 0, 0));
    component.mouseDown(MouseAt(component, 0, 0));
    // Two presses were sent. The remover left during the first and so counts 1, while the survivor
    // was reached both times.
    EXPECT_EQ(remover->mCalls, 1);
    EXPECT_EQ(survivor.mCalls, 2);
    // Nothing removed the destroyed listener by an explicit call, so a count of one shows that its
    // destruction took it out of the set.
    EXPECT_EQ(component.GetListeners().size(), 1u);
}

TEST(SmartComponentInput, DeletionTellsEachListenerOnceBeforeTheChildrenGo)
{
    std::vector<std::string> journal;
    JournalListener first("first", journal);
    JournalListener second("second", journal);
    JournalListener third("third", journal);
    {
        auto* component = new SmartComponent("K");
        auto* child = new SmartComponent("child");
        component->addChildComponent(child);
        // The toolkit's addChildComponent does not take ownership, and the test never deletes the
        // child itself. Its deletion together with the parent therefore rests on this call.
        component->AddSmartChild(child);
        JournalListener childWatcher("childWatcher", journal);
        child->AddListener(&childWatcher);
        for (JournalListener* listener : {&first, &second, &third})
            component->AddListener(listener);
        delete component;
        // childWatcher goes after the child was deleted: it must not touch it.
    }
    // Must stop the test on a mismatch, since the lines below take iterators and an index up to
    // the fourth entry.
    ASSERT_EQ(journal.size(), 4u);
    std::vector<std::string> parentPart(journal.begin(), journal.begin() + 3);
    // The order among the parent's listeners is not fixed, so their three entries are sorted
    // before comparing. The child's entry is checked by position, because it has to come last.
    std::sort(parentPart.begin(), parentPart.end());
    EXPECT_EQ(parentPart, (std::vector<std::string>{"first: deleted K", "second: deleted K", "third: deleted K"}));
    EXPECT_EQ(journal[3], "childWatcher: deleted child");
    // The surviving listener must have forgotten the deleted component, or it would keep a
    // dangling pointer.
    EXPECT_TRUE(first.GetWatchedComponents().empty());
}

// In debug view the window's name tells which component is under the mouse,
// the window itself included.
TEST(SmartComponentInput, DebugViewNamesTheWindowAfterTheComponentUnderTheMouse)
{
    SmartComponent window("W");
    window.setBounds(0, 0, 300, 200);
    SmartComponent child("K");
    child.setBounds(10, 20, 30, 40);
    window.addAndMakeVisible(child);
    // Both components get the flag; the one made at the end of the test does not, and keeps its
    // name.
    window.SetBuildFlags(1);
    child.SetBuildFlags(1);

    child.mouseMove(MouseAt(child, 3, 4));
    EXPECT_EQ(window.getName(), "Component K (x:3,y:4)(w:30,h:40) Parent W (w:300,h:200)");
    window.mouseMove(MouseAt(window, 5, 6));
    // The window's name is by now the text from the child's move, and it may find its way into the
    // new text. Just the start and the geometry are compared.
    EXPECT_EQ(window.getName().toStdString().rfind("Component ", 0), 0u) << window.getName();
    EXPECT_NE(window.getName().toStdString().find("(x:5,y:6)(w:300,h:200)"), std::string::npos) << window.getName();

    // Outside debug view nothing is renamed.
    SmartComponent plain("Q");
    plain.setBounds(0, 0, 10, 10);
    plain.mouseMove(MouseAt(plain, 1, 1));
    EXPECT_EQ(plain.getName(), "Q");
}

TEST(SmartComponentInput, ExceptionsStayOutOfTheToolkit)
{
    class Thrower : public ISmartComponentListener
    {
    public:
        void OnMouseDown(SmartComponent*, const juce::MouseEvent&) override { throw std::runtime_error("boom"); }
        // Reached through setBounds, so this throw would otherwise pass through the toolkit's own
        // code on its way out.
        void OnResized(SmartComponent*) override { throw std::runtime_error("resize boom"); }
    };
    GuiLog log;
    SmartComponent component("K");
    Thrower thrower;
    component.AddListener(&thrower);
    log.TakeLines();
    EXPECT_NO_THROW(component.mouseDown(MouseAt(component, 0, 0)));
    EXPECT_NO_THROW(component.setBounds(0, 0, 20, 20));
    // The log names the entry point, the component and the exception's text, one line for each of
    // the two calls.
    EXPECT_EQ(log.TextsOf("gui"), (std::vector<std::string>{"Exception in mouseDown of component K: boom",
                                                            "Exception in resized of component K: resize boom"}));
    // Still usable.
    component.RemoveListener(&thrower);
    component.mouseDown(MouseAt(component, 0, 0));
}

TEST(MouseGroup, CrossingOntoAChildIsNotLeaving)
{
    SmartComponentMouseGroup group("G");
    group.setBounds(0, 0, 100, 100);
    SmartComponent child("c");
    child.setBounds(10, 10, 20, 20);
    group.addAndMakeVisible(child);
    SignalTrace trace;
    trace.WatchVoid(group, "MouseEnterVoid");
    trace.WatchVoid(group, "MouseExitVoid");
    trace.WatchInt(group, "MouseIsOverGroup");
    juce::MouseListener& listener = group.GetMouseListener();
    // The group's signals are checked only after posted messages have run, so an exit and the
    // enter following it can be judged together.
    const auto settle = [] { testsupport::PumpPosted(); };

    listener.mouseEnter(MouseAt(group, 1, 1));
    settle();
    // Exit and enter are sent back to back, as when the pointer moves onto the child. Settling
    // between them would let the exit count as leaving the group.
    listener.mouseExit(MouseAt(group, 11, 11));
    listener.mouseEnter(MouseAt(child, 1, 1));
    settle();
    listener.mouseExit(MouseAt(child, 1, 1));
    listener.mouseEnter(MouseAt(group, 5, 5));
    settle();
    // One enter is reported for the whole walk from group to child and back, and no exit.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"MouseEnterVoid", "MouseIsOverGroup(1)"}));

    CallSlot<void(int)>(group, "DisableMouseEvents", 1);
    listener.mouseExit(MouseAt(group, 5, 5));
    settle();
    EXPECT_TRUE(trace.Take().empty());
    // The last signal sent was an enter, yet the next enter is reported again. The inside state
    // must therefore be lost during the disabled spell, without an exit signal.
    CallSlot<void(int)>(group, "DisableMouseEvents", 0);
    listener.mouseEnter(MouseAt(group, 5, 5));
    settle();
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"MouseEnterVoid", "MouseIsOverGroup(1)"}));
}

} // namespace
