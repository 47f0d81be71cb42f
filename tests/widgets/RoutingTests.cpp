// The routing widgets built from GUI XML: patch cables between jacks (drags,
// menus, hidden jacks, undo transactions), effect pedals, stomp slots and the
// module switcher, with their build-time refusals.
#include "WidgetTestSupport.h"

#include "InertUndoSystem.h"

#include "widgets/PopupMenuProvider.h"
#include "widgets/routing/CableJacks.h"
#include "widgets/routing/CableManager.h"
#include "widgets/routing/EffectPedals.h"
#include "widgets/routing/ModuleManager.h"
#include "widgets/routing/StackableCables.h"
#include "widgets/routing/Stomps.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{
using namespace widgettest;
using sctest::CallSlot;

// Counts the transactions the widgets open and close.
class RecordingUndo : public testsupport::InertUndoSystem, public IUndoSystemGetter
{
public:
    // Both arguments are dropped. mOpen is a flag and not a depth, so a second begin before an end
    // would raise mBegun but not nest: the first end would already read as closed.
    void BeginTransaction(const std::string&, bool) override
    {
        ++mBegun;
        mOpen = true;
    }
    void EndTransaction(bool) override
    {
        ++mEnded;
        mOpen = false;
    }
    // True from a begin to the next end, so whoever asks during a connection gets an answer that
    // matches the calls made so far.
    bool IsInTransaction() const override { return mOpen; }
    void AddUndoListener(IUndoSystem::Listener*) override {}
    void RemoveUndoListener(IUndoSystem::Listener*) override {}
    // One object plays both roles: the fixture hands it to the model as the getter, and the getter
    // then returns it as the undo system. The begin and end calls made through it therefore land
    // in the counters below.
    IUndoSystem* GetUndoSystem() override { return this; }

    // The counters are never reset. A test compares them with the totals since its fixture was
    // built, so a third drag is expected to give 2 and not 1.
    int mBegun = 0;
    int mEnded = 0;
    bool mOpen = false;
};

// "#header", "[Sub]" ... "[/]", "*ticked", "-disabled", "---".
void ListMenu(const juce::PopupMenu& inMenu, std::vector<std::string>& ioLines)
{
    // The iterator stands before the first item until next() is called, so the call in the
    // condition must precede getItem(). An empty menu adds nothing to ioLines. The walk covers one
    // level only; deeper levels come from the recursive call.
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        // The order of the tests decides the form: a separator or header never reaches the branch
        // that writes an id. An entry "Osc B" with id 12 becomes "Osc B=12" when plain, "*Osc
        // B=12" when ticked and "-Osc B=12" when disabled.
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            ioLines.push_back("---");
        else if (item.isSectionHeader)
            ioLines.push_back("#" + item.text.toStdString());
        else if (item.subMenu != nullptr)
        {
            // A sub-menu's line shows its tick, but neither its id nor whether it is enabled. A
            // test that cares about the enabled state of a sub-menu has to ask the manager
            // instead.
            ioLines.push_back(std::string(item.isTicked ? "*" : "") + "[" + item.text.toStdString() + "]");
            ListMenu(*item.subMenu, ioLines);
            ioLines.push_back("[/]");
        }
        else
            ioLines.push_back(std::string(item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-") +
                              item.text.toStdString() + "=" + std::to_string(item.itemID));
    }
}

class CableTest : public WidgetBuildTest
{
protected:
    // Gives the cable tests a model whose routes all stand at "None", an undo recorder and a menu
    // that answers itself.
    CableTest()
    {
        // Three items per route put the indices at the values 0, 0.5 and 1: "None" is 0, "Osc A"
        // is 1 and "Osc B" is 2. Index() and SetIndex() below rest on this count and must change
        // with it.
        for (const char* name : {"Route 1", "Route 2", "Route 3", "Route 4"})
            mModel.Add({name, name, {"None", "Osc A", "Osc B"}, 0.0f, 0.0f});
        mModel.SetUndoSystemGetter(&mUndo);
        // Replaces the popup window: the menu is written down as text and mChoice is returned as
        // if the user had picked that id. The list is emptied first, so mMenu describes the last
        // menu opened and no earlier one.
        SetPopupMenuProvider([this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
            mMenu.clear();
            ListMenu(inMenu, mMenu);
            return mChoice;
        });
    }
    // The provider is installed through a free function and holds this fixture's address. If it
    // stayed in place, a menu opened after the test would write into a destroyed object.
    ~CableTest() override { SetPopupMenuProvider(nullptr); }

    // Two inputs (the first with a bypass item) under three outputs whose
    // targets fill the item list; inExtra goes inside the manager node.
    static std::string Manager(const std::string& inAttributes = R"(nb-inputs="2")", const std::string& inExtra = {},
                               const std::string& inOut3 = R"(out-target="Osc B")")
    {
        // inAttributes replaces the default text, so a caller that passes its own must repeat
        // nb-inputs unless its absence is the point. inOut3 stands for the whole out-target
        // attribute and not just its value, which lets a test drop it by passing some other
        // attribute. The out-targets None, Osc A and Osc B match the item indices 0, 1 and 2, and
        // bypass-index 2 therefore means Osc B.
        return R"(<cablemanager title="CM" x="0" y="0" w="300" h="200" nb-outputs="3" none-index="0" )" + inAttributes +
               R"(><multiple_params param="Route 1"/><multiple_params param="Route 2"/>)" + inExtra +
               R"(<cableinput title="CM In 1" x="10" y="150" w="20" h="20" param="Route 1" bypass-index="2"/>
               <cableinput title="CM In 2" x="110" y="150" w="20" h="20" param="Route 2"/>
               <cableoutput title="CM Out 1" x="10" y="10" w="20" h="20" out-target="None" cable-color="FF808080"/>
               <cableoutput title="CM Out 2" x="110" y="10" w="20" h="20" out-target="Osc A" cable-color="FFFF0000"/>
               <cableoutput title="CM Out 3" x="210" y="10" w="20" h="20" )" +
               inOut3 + R"( cable-color="FF0000FF"/></cablemanager>)";
    }
    // Adding 0.5 before the cast rounds to the nearest index: a stored 0.5 gives 1.5 and then 1,
    // and a stored 1 gives 2.5 and then 2.
    int Index(const char* inName) { return static_cast<int>(Value(inName) * 2.0f + 0.5f); }
    void SetIndex(const char* inName, int inIndex)
    {
        // Index 1 is written as 0.5 and index 2 as 1. The tests read the widgets straight after
        // this call, so they expect them to have followed by the time it returns.
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inIndex) / 2.0f, true);
    }
    // A press on the jack, a drag to (inX, inY) in the manager's coordinates
    // and the release there.
    void DragAndDrop(const std::string& inFrom, int inX, int inY)
    {
        // Events are given in the jack's own coordinates, so the target is shifted by the jack's
        // origin. From "CM In 1" at (10, 150), a drop at (115, 155) becomes (105, 5). This holds
        // because the jacks are direct children of the manager; one nested deeper would need more
        // than its own getX() and getY().
        auto& jack = Get<SmartComponent>(inFrom);
        const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
        const auto local = [&](int inAt, int inOrigin) { return static_cast<float>(inAt - inOrigin); };
        jack.mouseDown(MouseAt(jack, 5, 5, left));
        // A first move of 3 px in each direction is still over the 20 px jack, so the widget gets
        // one drag event at the source before the one at the target.
        jack.mouseDrag(MouseEventAt(jack, 8, 8, left, 5, 5));
        jack.mouseDrag(MouseEventAt(jack, local(inX, jack.getX()), local(inY, jack.getY()), left, 5, 5));
        // The release happens at the last drag position and carries no mouse button, unlike the
        // press and the two moves. The closing 5, 5 repeats the point of the press.
        jack.mouseUp(MouseEventAt(jack, local(inX, jack.getX()), local(inY, jack.getY()), {}, 5, 5));
    }
    void RightClick(const std::string& inJack, int inChoice)
    {
        // The choice must be set before the press, since the menu provider reads it while the
        // mouse events are handled. It stays in force until the next call. An id of 0 is what JUCE
        // returns for a menu closed without a choice, so tests pass 0 to look at a menu without
        // changing anything.
        mChoice = inChoice;
        auto& jack = Get<SmartComponent>(inJack);
        const juce::ModifierKeys right = juce::ModifierKeys::rightButtonModifier;
        jack.mouseDown(MouseAt(jack, 5, 5, right));
        jack.mouseUp(MouseAt(jack, 5, 5, right));
    }

    RecordingUndo mUndo;
    // The lines of the last menu shown, in the notation of ListMenu. They describe the state
    // before the choice was carried out.
    std::vector<std::string> mMenu;
    int mChoice = 0;
};

// Every case is built with the same fixture, one after the other, so a refused build must leave
// things fit for the next one.
TEST_F(CableTest, BuildRefusalsNameTheComponentAndTheFault)
{
    // Added without an item list, which makes it a parameter that is not discrete. The last case
    // uses it to reach the refusal by the type of the parameter.
    mModel.Add({"Level", "Level", {}, 0.0f, 0.0f});
    const struct
    {
        // The complete XML to build. The cases made with Manager() differ from a valid node in one
        // detail, such as nb-inputs 3 against the two parameters it lists, so the refusal can be
        // traced to that detail.
        std::string mGui;
        // A part of the expected message and not the whole of it: the check searches for it
        // anywhere in Error().
        std::string mError;
    } cases[] = {
        {Manager(R"(nb-inputs="3")"),
         "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {Manager(R"(nb-inputs="2" gravity="heavy")"), "invalid stof argument"},
        {Manager(R"(nb-inputs="2" finger_active="maybe")"), "maybe"},
        {Manager(R"(nb-inputs="2")", {}, R"(x2="1")"),
         "Cable output CM Out 3: Attribute (out-target) required not defined"},
        {Manager(R"(nb-inputs="2")", {}, R"(out-target="Noise")"),
         "Cable Manager - Target : Noise, for cable ouput: CM Out 3 not found in the cable manager out target list"},
        {R"(<cablemanager title="CM" nb-outputs="1" none-index="0"><multiple_params param="Route 1"/></cablemanager>)",
         "Attribute (nb-inputs) required not defined"},
        {Manager(R"(nb-inputs="2")", R"(<input-submenu title="In" display-order="0_x"/>)"), "invalid stoi argument"},
        // A target whose item index is beyond the outputs would be stored out of bounds.
        {R"(<cablemanager title="CM" x="0" y="0" w="90" h="90" nb-inputs="1" nb-outputs="1" none-index="0">
            <multiple_params param="Route 1"/>
            <cableinput title="CM In 1" x="0" y="0" w="9" h="9" param="Route 1"/>
            <cableoutput title="CM Out 1" x="0" y="50" w="9" h="9" out-target="Osc A"/></cablemanager>)",
         "Cable Manager - Target : Osc A, for cable ouput: CM Out 1 has the item index 1, beyond the 1 outputs"},
        // Two inputs on one parameter leave a position without its jack.
        {R"(<cablemanager title="CM" x="0" y="0" w="90" h="90" nb-inputs="2" nb-outputs="0" none-index="0">
            <multiple_params param="Route 1"/><multiple_params param="Route 2"/>
            <cableinput title="CM In 1" x="0" y="0" w="9" h="9" param="Route 1"/>
            <cableinput title="CM In 2" x="20" y="0" w="9" h="9" param="Route 1"/></cablemanager>)",
         "Cable Manager - CM: no cable input carries parameter id 1"},
        {R"(<cablemanager title="CM" x="0" y="0" w="90" h="90" nb-inputs="1" nb-outputs="0" none-index="0">
            <multiple_params param="Route 1"/>
            <cableinput title="CM In 1" x="0" y="0" w="9" h="9"/></cablemanager>)",
         "Cable Manager - Param id for cable input: CM In 1 not found in the cable manager param list"},
        {R"(<cablemanager title="CM" x="0" y="0" w="90" h="90" nb-inputs="1" nb-outputs="0" none-index="0">
            <multiple_params param="Route 1"/></cablemanager>)",
         "Cable Manager - Cable input not found: CM In 1"},
        {R"(<cablemanager title="CM" x="0" y="0" w="90" h="90" nb-inputs="1" nb-outputs="0" none-index="0">
            <multiple_params param="Level"/></cablemanager>)",
         "IViewControlled - The parameter Level(attached to CM) should be discrete but isn't, maybe you forgot to "
         "assign an item list for this parameter."},
    };
    // The expected text is printed when a GUI builds after all, and the real error when the text
    // is not found in it, so a failure shows which case it came from.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.mGui)) << c.mError;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// The numbers in an input sub-menu stand for positions in the parameter list, those in an output
// sub-menu for items. Both are checked while building.
TEST_F(CableTest, DisplayOrdersAreCheckedAgainstParametersAndItems)
{
    // Four parameters allow the positions 0 to 3, so the 9 in "0_9" is out of range while the
    // number of pieces is not. The node also lacks its input jacks, so the error expected here
    // requires the order to be checked before the jacks are looked for.
    const std::string four = R"(<cablemanager title="CM" nb-inputs="4" nb-outputs="0" none-index="0">
        <multiple_params param="Route 1"/><multiple_params param="Route 2"/><multiple_params param="Route 3"/>
        <multiple_params param="Route 4"/><input-submenu title="In" display-order="0_9"/></cablemanager>)";
    EXPECT_FALSE(Build(four));
    const std::string tail = " out of order for indexParam 9";
    // Without this guard a shorter error would make the unsigned subtraction below wrap round to a
    // huge position, and substr would throw instead of reporting a failed test.
    ASSERT_GE(Error().size(), tail.size());
    // Compares the end of the message, which is stricter than a search: nothing may follow the
    // index.
    EXPECT_EQ(Error().substr(Error().size() - tail.size()), tail) << Error();

    // Output menus list items: more pieces than parameters is malformed.
    EXPECT_FALSE(Build(Manager(R"(nb-inputs="2")", R"(<output-submenu title="Out" display-order="0_1_2"/>)")));
    // The items 0, 1 and 2 all exist, so the fault reported is the number of pieces, three against
    // two parameters, and not their range.
    EXPECT_NE(Error().find("display-order 0_1_2 attribute on component CM not well formed"), std::string::npos)
        << Error();
}

// A cable is visible when its input's index is not the none index and the output it leads to is
// visible. The steps below change one of the two at a time.
TEST_F(CableTest, CablesFollowTheParametersAndTheOutputsVisibility)
{
    ASSERT_TRUE(Build(Manager())) << Error();
    auto& manager = Get<CableManager>("CM");
    // The cable exists from the build on, one per input and numbered by the input's position;
    // unplugged means invisible and not absent.
    EXPECT_FALSE(manager.GetCable(0)->GetStyle().isVisible()) << "at the none index";
    SetIndex("Route 1", 1);
    // The reference is read again after several routing changes further down, so the manager has
    // to keep the same Cable object instead of making a new one for each connection.
    Cable& cable = *manager.GetCable(0);
    EXPECT_TRUE(cable.GetStyle().isVisible());
    // The first node belongs to the input and the last to the output, in the manager's
    // coordinates. A 20 px jack at (10, 150) has its centre at (20, 160), and one at (110, 10) at
    // (120, 20).
    EXPECT_EQ(cable.GetNodes().front().position, juce::Point<double>(20, 160)) << "input centre";
    EXPECT_EQ(cable.GetNodes().back().position, juce::Point<double>(120, 20)) << "centre of the Osc A output";
    EXPECT_EQ(cable.GetStyle().GetThickness(), 20) << "the width of the first input";

    // Off screen, hiding a jack leaves the routing alone.
    SetIndex("Route 2", 1);
    // Nothing has been added to the desktop yet, so this jack is not showing either before or
    // after the call. That is how a page being switched or built differs from a jack the user sees
    // disappear.
    Get<SmartComponent>("CM Out 2").setVisible(false);
    EXPECT_EQ(Index("Route 2"), 1);
    // Made visible again so that the next setVisible(false) is a real change; JUCE reports nothing
    // to a component whose visibility stays as it was.
    Get<SmartComponent>("CM Out 2").setVisible(true);
    // On screen, hiding an output unplugs every input hanging from it.
    mRoot->addToDesktop(0);
    Get<SmartComponent>("CM Out 2").setVisible(false);
    // Both routes hold item 1, so hiding one output has to reset two parameters.
    EXPECT_EQ(Index("Route 1"), 0);
    EXPECT_EQ(Index("Route 2"), 0);
    EXPECT_FALSE(cable.GetStyle().isVisible());
    // A hidden output shows no cable even when a preset plugs it.
    SetIndex("Route 1", 1);
    // "CM Out 2" is still hidden from the step above. The parameter is written from outside here,
    // and the check is on the cable alone, because the index by itself must not make it visible.
    EXPECT_FALSE(cable.GetStyle().isVisible());
    // A hidden input is unplugged.
    SetIndex("Route 2", 2);
    Get<SmartComponent>("CM In 2").setVisible(false);
    EXPECT_EQ(Index("Route 2"), 0);
    // The window is taken down within the test, before the fixture begins to destroy the widgets
    // in it.
    mRoot->removeFromDesktop();
}

// Only the jack itself takes a drop: over a child of its own that takes the
// mouse (a label), the picked cable connects nothing.
TEST_F(CableTest, ADropOnAJacksOwnChildConnectsNothing)
{
    // Starts from the common GUI and swaps one jack for the same jack with a label inside, so that
    // everything else stays as in the other drag tests.
    std::string xml = Manager();
    const std::string jack = R"(<cableinput title="CM In 2" x="110" y="150" w="20" h="20" param="Route 2"/>)";
    // The text searched for has to match Manager() character for character. If the two drift apart
    // the test stops here, where replace() would otherwise throw because of the npos position.
    ASSERT_NE(xml.find(jack), std::string::npos);
    xml.replace(xml.find(jack), jack.size(),
                R"(<cableinput title="CM In 2" x="110" y="150" w="20" h="20" param="Route 2">)"
                R"(<smartcomponent title="CM In 2 Label" x="0" y="0" w="20" h="10"/></cableinput>)");
    ASSERT_TRUE(Build(xml)) << Error();
    // The jack's origin is (110, 150), so this point is (5, 2) inside it, within the label's 10 px
    // of height.
    DragAndDrop("CM Out 2", 115, 152);
    EXPECT_EQ(Index("Route 2"), 0) << "the drop on the jack's label connected it";
    // Now the point is (5, 15) inside the same jack, below the label, and the same drag connects.
    DragAndDrop("CM Out 2", 115, 165);
    EXPECT_EQ(Index("Route 2"), 1) << "the jack below its label";
}

// The four drags build on each other: each starts from the routing the one before it left behind,
// and the transaction counts add up. Their order can't be changed without changing the expected
// numbers.
TEST_F(CableTest, DragsReplugInputsInOneTransactionPerConnection)
{
    ASSERT_TRUE(Build(Manager())) << Error();
    auto& manager = Get<CableManager>("CM");

    // From an output onto an input: that input takes the output's item, no
    // transaction of the widget's own.
    DragAndDrop("CM Out 2", 15, 155);
    // The drop at (15, 155) lies inside "CM In 1", and "CM Out 2" stands for Osc A, hence item 1.
    EXPECT_EQ(Index("Route 1"), 1);
    EXPECT_EQ(mUndo.mBegun, 0);
    // The state and the cable that follows the mouse both have to be put back after a drop, or the
    // next drag would start in the middle of this one.
    EXPECT_EQ(manager.GetDragState(), CableManager::kNoDrag);
    EXPECT_FALSE(manager.GetCurrentCable().GetStyle().isVisible());

    // The plugged cable's end picked up at input 1 and dropped on input 2.
    DragAndDrop("CM In 1", 115, 155);
    // Two parameters change, the input that loses the cable and the one that gets it. Both writes
    // belong to the single transaction counted below, so one undo step can cover the move.
    EXPECT_EQ(Index("Route 1"), 0);
    EXPECT_EQ(Index("Route 2"), 1);
    EXPECT_EQ(mUndo.mBegun, 1);
    EXPECT_EQ(mUndo.mEnded, 1);

    // Dropped on nothing: the picked input stays unplugged.
    DragAndDrop("CM In 2", 250, 100);
    // The point (250, 100) is clear of all jacks: the outputs end at y 30 and the inputs begin at
    // y 150.
    EXPECT_EQ(Index("Route 2"), 0);
    // The count is the running total: one for the move before and one for this unplugging, which
    // is closed even though nothing was hit.
    EXPECT_EQ(mUndo.mEnded, 2);

    // From a free input onto an output.
    DragAndDrop("CM In 2", 215, 15);
    // The point (215, 15) lies in "CM Out 3", whose target Osc B is item 2. The result is the same
    // as when dragging from the output to the input.
    EXPECT_EQ(Index("Route 2"), 2);
    // Asked of an output that was neither the source nor the target, because the drag may mark
    // other jacks as well and every mark has to go.
    EXPECT_FALSE(Get<SmartComponent>("CM Out 1").GetLook(SmartComponent::kNormalLook).IsBorderVisible())
        << "borders go off at the drop";
}

// The ids in the expected lists follow a pattern: 1 is the bypass entry, 2 removes connections,
// and from 10 on come the connections themselves, as 10 plus an item index in an input's menu or
// 10 plus an input position in an output's menu.
TEST_F(CableTest, JackMenusListConnectionsAndWriteTheChoice)
{
    // The orders are chosen to differ from the natural ones: "1_2" leaves out item 0, and "1_0"
    // lists the second input first. A menu that ignored display-order would fail the comparisons
    // below.
    ASSERT_TRUE(Build(Manager(R"(nb-inputs="2")", R"(<output-submenu title="Sources" display-order="1_2"/>
        <input-submenu title="Inputs" display-order="1_0"/>)")))
        << Error();
    // Input 1 at the none index with a bypass item: bypass offered; its own
    // none index is -1, so "Remove Connection" stays whatever its value.
    RightClick("CM In 1", 0);
    // No entry carries a tick, since item 0 is not part of the sub-menu. The 0 given as choice
    // leaves the route as it was.
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Route 1", "[Sources]", "Osc A=11", "Osc B=12", "[/]", "---",
                                               "Remove Connection=2", "Bypass Default Connection=1"}));
    RightClick("CM In 1", 1);
    // Id 1 was the bypass entry, and the jack's bypass-index is 2, so the route goes to Osc B.
    EXPECT_EQ(Index("Route 1"), 2);
    // Opened only to be read: with the route at its bypass item the bypass entry is no longer
    // offered, and the tick appears both on the item and on the sub-menu that holds it.
    RightClick("CM In 1", 0);
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Route 1", "*[Sources]", "Osc A=11", "*Osc B=12", "[/]", "---",
                                               "Remove Connection=2"}));
    // The input's own none index is -1: "Remove Connection" writes it (clamped to item 0).
    RightClick("CM In 1", 2);
    EXPECT_EQ(Index("Route 1"), 0);

    // An output's menu lists the inputs of its sub-menus; a choice plugs one.
    RightClick("CM Out 3", 11);
    // The menu was recorded before the choice took effect, so nothing is ticked and there is no
    // entry for removing. Id 11 is position 1, which is "Route 2", although it is listed first.
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Osc B", "[Inputs]", "Route 2=11", "Route 1=10", "[/]"}));
    EXPECT_EQ(Index("Route 2"), 2);
    // With "Route 2" now at Osc B, the output has a connection and the entry for removing appears
    // at the end. Choosing it sends the input back to item 0.
    RightClick("CM Out 3", 2);
    EXPECT_EQ(mMenu.back(), "Remove Connections=2");
    EXPECT_EQ(Index("Route 2"), 0);

    // Disabled entries and sub-menus; indices beyond the lists are ignored.
    auto& manager = Get<CableManager>("CM");
    // The 1 counts entries as they are listed, so it means Osc B; as an item index it would mean
    // Osc A. The second argument is a flag, with 0 for disabled.
    CallSlot<void(int, int)>(manager, "SetOutputMenuItemEnabled", 1, 0);
    // There is only one output sub-menu, so index 5 points beyond the list. The check that
    // sub-menu 0 is still enabled shows that the call didn't reach a neighbour.
    CallSlot<void(int, int)>(manager, "SetOutputSubMenuEnabled", 5, 0);
    CallSlot<void(int, int)>(manager, "SetInputSubMenuEnabled", 0, 0);
    EXPECT_FALSE(manager.GetOutputSubMenus()[0].mEntries[1].mEnabled);
    EXPECT_TRUE(manager.GetOutputSubMenus()[0].mEnabled);
    EXPECT_FALSE(manager.GetInputSubMenus()[0].mEnabled);
    RightClick("CM In 2", 0);
    EXPECT_EQ(mMenu[3], "-Osc B=12");
}

// Compares two paintings of the same plugged cable, one after a second of steps off screen and one
// after a second of steps on screen.
TEST_F(CableTest, PluggedCablesHangBetweenTheirJacks)
{
    ASSERT_TRUE(Build(Manager())) << Error();
    auto& manager = Get<CableManager>("CM");
    // Moves the finger far to the left of the 300 px wide manager, so that it plays no part in the
    // shape the cable takes.
    manager.GetSettings().fingerX = -1000.0;
    SetIndex("Route 1", 1);
    // Only cables on screen are simulated: off the desktop the cable stays
    // straight, on it a second at the timer's pace lets it hang.
    for (std::uint32_t t = 25; t <= 1000; t += 25)
        manager.Simulate(t);
    // Taken after the first 40 steps of 25 ms, which ran while the widget was off the desktop.
    const juce::Image straight = sctest::Paint(*mRoot, "routing_cable_straight");
    // A component counts as showing when it is visible and sits on the desktop, so both calls are
    // needed for the simulation to start.
    mRoot->setVisible(true);
    mRoot->addToDesktop(0);
    // The time goes on from 1000 instead of starting again at 25, because the steps are given as
    // absolute times and should not run backwards.
    for (std::uint32_t t = 1025; t <= 2000; t += 25)
        manager.Simulate(t);
    mRoot->removeFromDesktop();
    // The root has left the desktop by now. The cable keeps the shape of its last step, since
    // painting doesn't simulate.
    const juce::Image image = sctest::Paint(*mRoot, "routing_cable");
    // The straight line from the input (20, 160) to the output (120, 20)
    // crosses row 90 at x 70; the hanging cable bows out and down, below the
    // line: its red tube crosses row 150 well right of where the line would.
    const auto red = [](const juce::Image& inImage, int inX, int inY) {
        // Red is a range and not one exact colour, which leaves room for shading and soft edges.
        // Only "CM Out 2" has a red cable, and "Route 1" is plugged into it.
        const juce::Colour c = inImage.getPixelAt(inX, inY);
        return c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 120;
    };
    // Rows grow downwards, so the greatest row with a red pixel is the lowest point on screen. The
    // scan covers the whole height and the left 140 px, where this cable runs. It returns 0 when
    // no pixel is red.
    const auto lowest = [&](const juce::Image& inImage) {
        int row = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 140; ++x)
                if (red(inImage, x, y))
                    row = std::max(row, y);
        return row;
    };
    // The limit lies 5 px below the input's centre at row 160. The same limit serves both images:
    // the hanging cable has to pass it and the straight one must stay at or above it.
    EXPECT_GT(lowest(image), 165) << "the cable sags below the input's centre";
    EXPECT_FALSE(red(image, 70, 90)) << "nothing drawn on the straight line";
    EXPECT_LE(lowest(straight), 165) << "not simulated while off screen";
}

TEST_F(CableTest, SimulationAttributesOverrideOnlyWhatTheyName)
{
    // The XML names two settings and leaves the others out, so the checks cover both sorts.
    ASSERT_TRUE(Build(Manager(R"(nb-inputs="2" finger_strength="12.5" finger_active="false")"))) << Error();
    const CableSimulationSettings& settings = Get<CableManager>("CM").GetSettings();
    EXPECT_DOUBLE_EQ(settings.fingerStrength, 12.5);
    // Gravity and cable tension are not in the XML, so these two numbers are the defaults.
    // Changing a default means changing it here too.
    EXPECT_DOUBLE_EQ(settings.gravity, 500.0);
    EXPECT_FALSE(settings.fingerActive);
    EXPECT_DOUBLE_EQ(settings.cableTension, 1.3);
}

// -- Stomps -----------------------------------------------------------------------

class StompsTest : public WidgetBuildTest
{
protected:
    StompsTest()
    {
        // Six items put index i at the value i / 5; Index() and SetIndex() of this fixture use
        // that factor.
        const std::vector<std::string> effects{"Empty", "Delay", "Chorus", "Reverb", "Drive", "Phaser"};
        for (const char* name : {"Slot 1", "Slot 2", "Slot 3"})
            mModel.Add({name, name, effects, 0.0f, 0.0f});
        // The two marker parameters have the items "0" and "1", so writing 1.0 selects the second.
        // A test brackets a batch by writing first this one and then the other.
        mModel.Add({"Start Loading Stomps", "Start", {"0", "1"}, 0.0f, 0.0f});
        mModel.Add({"Stop Loading Stomps", "Stop", {"0", "1"}, 0.0f, 0.0f});
        // A continuous parameter at 0.25. The batch test moves it away and expects exactly this
        // value back after the reset.
        mModel.Add({"Drive Gain", "Gain", {}, 0.25f, 0.25f});
    }
    // Six effect panels per slot, each with an on/off button as its last child.
    static std::string Node(int inSlots, const std::string& inAttributes = {})
    {
        // A panel's index within its slot comes from its order among the children, so the effects
        // are written in ascending order for each slot.
        std::string children;
        for (int slot = 1; slot <= inSlots; ++slot)
            for (int e = 0; e < 6; ++e)
            {
                // The last character of the title is the slot, counted from 1: "Effect4_1" belongs
                // to the first slot. The effect's number stands before it and serves to find the
                // panel by name.
                const std::string name = "Effect" + std::to_string(e) + "_" + std::to_string(slot);
                // Only effect 4 of the first slot gets a knob, placed before the button so that
                // the button remains the last child.
                const std::string knob =
                    slot == 1 && e == 4 ? R"(<knob title="Gain" x="0" y="0" w="10" h="10" param="Drive Gain"/>)" : "";
                children += "<smartcomponent title=\"" + name + "\" x=\"" + std::to_string(slot * 40) +
                            "\" y=\"0\" w=\"30\" h=\"30\">" + knob + "<button title=\"On " + name +
                            "\" x=\"0\" y=\"20\" w=\"10\" h=\"10\"/></smartcomponent>";
            }
        std::string params;
        // The slot parameters come first and in slot order, followed by the two markers.
        // nb-effects is given the number of slots, not of effects.
        for (int slot = 1; slot <= inSlots; ++slot)
            params += "<multiple_params param=\"Slot " + std::to_string(slot) + "\"/>";
        return "<stomps title=\"S\" x=\"0\" y=\"0\" w=\"200\" h=\"40\" nb-effects=\"" + std::to_string(inSlots) +
               "\" " + inAttributes + ">" + params +
               R"(<multiple_params param="Start Loading Stomps"/><multiple_params param="Stop Loading Stomps"/>)" +
               children + "</stomps>";
    }
    // Rounds to the nearest of the six indices: 0.4 gives 2.5 and then 2.
    int Index(const std::string& inName) { return static_cast<int>(Value(inName.c_str()) * 5.0f + 0.5f); }
    void SetIndex(const std::string& inName, int inIndex)
    {
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inIndex) / 5.0f, true);
    }
    // Gives the index of the first visible panel in a slot, or "-" when the slot shows none. The
    // slot is counted from 0 here, while the parameter names and panel titles count from 1.
    std::string Shown(int inSlot)
    {
        const auto& widgets = Get<Stomps>("S").GetSlotWidgets()[static_cast<std::size_t>(inSlot)];
        for (std::size_t e = 0; e < widgets.size(); ++e)
            if (widgets[e]->isVisible())
                return std::to_string(e);
        return "-";
    }
    bool On(const std::string& inEffect) { return Get<Button>("On " + inEffect).GetToggleState(); }
};

TEST_F(StompsTest, ChoosingAnotherSlotsEffectSwapsTheTwoSlots)
{
    ASSERT_TRUE(Build(Node(2))) << Error();
    // The two slots get different effects first, so that the swap has something to hand back.
    // Choosing 5 in "Slot 1" later finds it in "Slot 2", which must then receive the 2.
    SetIndex("Slot 1", 2);
    SetIndex("Slot 2", 5);
    EXPECT_TRUE(On("Effect5_2")) << "a newly chosen effect is switched on";
    SetIndex("Slot 1", 5);
    EXPECT_EQ(Index("Slot 1"), 5);
    EXPECT_EQ(Index("Slot 2"), 2) << "slot 1 takes the effect slot 0 had";
    EXPECT_EQ(Shown(0), "5");
    // Both the parameter and the visible panel are checked, because the swap has to reach the
    // widgets of the second slot and not just its value.
    EXPECT_EQ(Shown(1), "2");
    // The empty index (-1 by default here: 0 is a real effect) and a slot's
    // own repeat change nothing elsewhere.
    SetIndex("Slot 1", 5);
    EXPECT_EQ(Index("Slot 2"), 2);
}

TEST_F(StompsTest, EachSlotPaintsTheEffectItHolds)
{
    // Colour goes with the effect and position with the slot: A is red, B is green, and the panels
    // of each slot lie on top of each other. One pixel per slot therefore tells which effect is on
    // view.
    ASSERT_TRUE(Build(R"(<stomps title="S" x="0" y="0" w="200" h="40" nb-effects="2">
        <multiple_params param="Slot 1"/><multiple_params param="Slot 2"/>
        <smartcomponent title="EffectA1" x="0" y="0" w="90" h="40" bg-color="FFFF0000"/>
        <smartcomponent title="EffectB1" x="0" y="0" w="90" h="40" bg-color="FF00FF00"/>
        <smartcomponent title="EffectA2" x="100" y="0" w="90" h="40" bg-color="FFFF0000"/>
        <smartcomponent title="EffectB2" x="100" y="0" w="90" h="40" bg-color="FF00FF00"/></stomps>)"))
        << Error();
    // "Slot 1" stays at index 0, effect A. The parameter still has six items, so index 1 is
    // written as 0.2 although each slot has only two panels.
    SetIndex("Slot 2", 1);
    const juce::Image before = sctest::Paint(*mRoot, "routing_stomps");
    EXPECT_EQ(before.getPixelAt(45, 20), juce::Colour(0xFFFF0000u)) << "slot 0 holds effect A";
    EXPECT_EQ(before.getPixelAt(145, 20), juce::Colour(0xFF00FF00u)) << "slot 1 holds effect B";
    // Effect B is already in the other slot, so this one write exchanges the two and both pixels
    // change colour.
    SetIndex("Slot 1", 1);
    const juce::Image after = sctest::Paint(*mRoot, "routing_stomps_swapped");
    EXPECT_EQ(after.getPixelAt(45, 20), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(after.getPixelAt(145, 20), juce::Colour(0xFFFF0000u));
}

// The markers are the parameters the file names so: one written by its id is
// an ordinary parameter, and starts no batch.
TEST_F(StompsTest, AMarkerWrittenByItsIdIsNoMarker)
{
    std::string node = Node(2);
    const std::string start = R"(param="Start Loading Stomps")";
    // Puts the numeric id of the same parameter where its name stood. The node still lists the
    // same parameters in the same order; only the spelling differs.
    node.replace(node.find(start), start.size(),
                 "param=\"" + std::to_string(mModel.FindId("Start Loading Stomps")) + "\"");
    ASSERT_TRUE(Build(node)) << Error();
    // With the marker written by name this same write would begin a batch, as the next test shows.
    mModel.SetValue(mModel.FindId("Start Loading Stomps"), 1.0f, true);
    EXPECT_FALSE(Get<Stomps>("S").IsLoading());
}

TEST_F(StompsTest, ABatchFillsEmptySlotsAndResetsUnusedEffects)
{
    // With empty-index 0 and all values at 0, the three slots start out empty, and the effects
    // that can be given out are 1 to 5.
    ASSERT_TRUE(Build(Node(3, R"(empty-index="0")"))) << Error();
    mModel.SetValue(mModel.FindId("Start Loading Stomps"), 1.0f, true);
    EXPECT_TRUE(Get<Stomps>("S").IsLoading());
    SetIndex("Slot 2", 1);
    EXPECT_FALSE(On("Effect1_2")) << "no switching on inside a batch";
    // Moved during the batch so that the reset at its end can be told from a value that was never
    // touched.
    mModel.SetValue(mModel.FindId("Drive Gain"), 0.9f, true);
    mModel.SetValue(mModel.FindId("Stop Loading Stomps"), 1.0f, true);
    EXPECT_FALSE(Get<Stomps>("S").IsLoading());
    // Effect 1 is taken by "Slot 2", so the empty slots receive the lowest free ones in slot
    // order: 2 goes to the first and 3 to the third. Effects 4 and 5 are left over.
    EXPECT_EQ(Index("Slot 1"), 2);
    EXPECT_EQ(Index("Slot 2"), 1);
    EXPECT_EQ(Index("Slot 3"), 3);
    EXPECT_FLOAT_EQ(Value("Drive Gain"), 0.25f) << "effect 4 is held by no slot: its controls are reset";
    EXPECT_EQ(Shown(0), "2");
    EXPECT_EQ(Shown(2), "3");
}

TEST_F(StompsTest, RefusesMoreSlotsThanParametersAndIgnoresForeignDigits)
{
    EXPECT_FALSE(Build(R"(<stomps title="S" nb-effects="4"><multiple_params param="Slot 1"/></stomps>)"));
    EXPECT_NE(Error().find("Stomps S: nb-effects (4) exceeds the 1 parameters listed"), std::string::npos) << Error();
    // With nb-effects absent the build stops at the missing attribute; no number of slots is
    // assumed from the parameter list.
    EXPECT_FALSE(Build(R"(<stomps title="S"><multiple_params param="Slot 1"/></stomps>)"));
    EXPECT_NE(Error().find("Attribute (nb-effects) required not defined"), std::string::npos) << Error();
    // The last character of the title is read as a number, and "X" is none, so the build is
    // refused rather than the panel skipped.
    EXPECT_FALSE(Build(R"(<stomps title="S" x="0" y="0" w="50" h="50" nb-effects="1"><multiple_params param="Slot 1"/>
        <smartcomponent title="EffectX" x="0" y="0" w="5" h="5"/></stomps>)"));
    EXPECT_NE(Error().find("invalid stoi argument"), std::string::npos) << Error();
    // "Effect3" names a slot beyond the two that exist. Unlike a letter, such a digit is accepted,
    // and the panel joins no slot.
    ASSERT_TRUE(Build(R"(<stomps title="S" x="0" y="0" w="50" h="50" nb-effects="2"><multiple_params param="Slot 1"/>
        <multiple_params param="Slot 2"/><smartcomponent title="Effect3" x="0" y="0" w="5" h="5"/>
        <smartcomponent title="Effect2" x="0" y="0" w="5" h="5"/></stomps>
        <stomp-cable title="SC" x="0" y="0" w="5" h="5" from-slot="1" to-slot="2"/>)"))
        << Error();
    EXPECT_EQ(Get<Stomps>("S").GetSlotWidgets()[0].size(), 0u);
    // "Effect2" belongs to the second slot, which is index 1 in this list. The first slot stays
    // empty, so the panel was not placed by its order among the children.
    EXPECT_EQ(Get<Stomps>("S").GetSlotWidgets()[1].size(), 1u);
    // The cable keeps the slot as the file writes it, counted from 1.
    EXPECT_EQ(Get<StompCable>("SC").mToSlot, 2);
}

// -- Module manager ----------------------------------------------------------------

class ModulesTest : public WidgetBuildTest
{
protected:
    ModulesTest()
    {
        // Six items again, so index i is i / 5. The tests build fewer modules than items, which
        // makes it possible to choose an index that names no module.
        const std::vector<std::string> modules{"None", "Filter", "Drive", "Delay", "Comb", "Bits"};
        for (const char* name : {"Pos 1", "Pos 2"})
            mModel.Add({name, name, modules, 0.0f, 0.0f});
        mLog = std::make_unique<sctest::GuiLog>();
        // Lets messages down to the debug level through for this category, so that the notice
        // about a wrong index can be found in the log.
        CLog::GetInstance()->SetCategoryLevel("parameters", kLogDebug);
    }
    static std::string Node(int inModules)
    {
        std::string children;
        // All modules are written at x 0, so any other position seen in a test was set by the
        // manager.
        for (int m = 0; m < inModules; ++m)
            children += "<smartcomponent title=\"M" + std::to_string(m) + "\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>";
        return R"(<modulemanager title="MM" x="0" y="0" w="400" h="50"><multiple_params param="Pos 1"/>)"
               R"(<multiple_params param="Pos 2"/>)" +
               children + "</modulemanager>";
    }
    int Index(const char* inName) { return static_cast<int>(Value(inName) * 5.0f + 0.5f); }
    void SetIndex(const char* inName, int inIndex)
    {
        // Divides by the item count minus one and not by the number of modules: index 1 is 0.2
        // even when only three modules exist.
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inIndex) / 5.0f, true);
    }
    std::unique_ptr<sctest::GuiLog> mLog;
};

TEST_F(ModulesTest, ModulesStandInOneColumnAndAnnounceTheirChanges)
{
    ASSERT_TRUE(Build(Node(3))) << Error();
    auto& manager = Get<ModuleManager>("MM");
    sctest::SignalTrace trace;
    std::vector<std::string> changes;
    RegistryEntry entry;
    // The signal is looked up by name and comes back as a type-erased value. The cast below must
    // name the exact signal type, since any_cast throws on any other.
    ASSERT_TRUE(manager.GetSignal("ModuleChanged", entry));
    // Declared after the list it writes to, so it is destroyed first, and no late signal can reach
    // a list that is gone.
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([&](int inModule, int inShown) {
            changes.push_back(std::to_string(inModule) + ":" + std::to_string(inShown));
        });
    SetIndex("Pos 2", 1);
    EXPECT_EQ(Get<SmartComponent>("M1").getX(), 200) << "column 1 of two in 400 px";
    // Puts module 2 in the first column, so that the next choice both pushes a module out and
    // takes one from the other column.
    SetIndex("Pos 1", 2);
    changes.clear();
    SetIndex("Pos 1", 1);
    EXPECT_EQ(Index("Pos 2"), 0) << "the module leaves the other column";
    // The module that leaves is announced first with 0, then the one that arrives with 1. Module 1
    // was already on view in the other column, and its move gives no extra "1:0".
    EXPECT_EQ(changes, (std::vector<std::string>{"2:0", "1:1"}));
    EXPECT_EQ(Get<SmartComponent>("M1").getX(), 0);
    EXPECT_FALSE(Get<SmartComponent>("M2").isVisible());

    // An index naming no module is logged and changes nothing.
    mLog->TakeLines();
    changes.clear();
    // A copy, so that the comparison is with the old state even if the manager changes its own
    // list.
    const std::vector<int> before = manager.GetShown();
    // Item 5 is a valid choice for the parameter, but the modules here go from 0 to 2.
    SetIndex("Pos 2", 5);
    EXPECT_EQ(manager.GetShown(), before);
    EXPECT_TRUE(changes.empty());
    bool logged = false;
    for (const auto& line : mLog->TakeLines())
        logged = logged || (line.mCategory == "parameters" &&
                            line.mText.find("Module Manager - Incorrect index value") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(ModulesTest, ASingleModuleAndTooFewPositions)
{
    // One module shown in both columns at load: emptying the other column
    // would divide the empty index by the module count minus one, 0; the
    // parameter's own item count gives the value instead (3 of 0..5).
    std::string node = Node(1);
    // The first " x=" in the text is the manager's own, since the modules follow later, so the
    // attribute lands in the right tag.
    node.insert(node.find(" x="), R"( empty-index="3")");
    ASSERT_TRUE(Build(node)) << Error();
    EXPECT_FLOAT_EQ(Value("Pos 2"), 0.6f);
    // The first column keeps the module; the second one gives way when both ask for the same one
    // at load.
    EXPECT_EQ(Index("Pos 1"), 0);
    EXPECT_TRUE(Get<SmartComponent>("M0").isVisible());
    // The count that matters is that of the positions: the node above builds with one module
    // because it lists two parameters, while this one lists a single parameter.
    EXPECT_FALSE(Build(R"(<modulemanager title="MM"><multiple_params param="Pos 1"/></modulemanager>)"));
    EXPECT_NE(Error().find("Module Manager - This component must contain at least two modules"), std::string::npos);
}

TEST_F(ModulesTest, EmptyIndexReadsAsAtoi)
{
    // With one module, the second column shows the empty index at load: its
    // value tells which index the attribute gave.
    const auto shownAtLoad = [&](const std::string& inAttribute) {
        // The attribute is inserted in the manager's tag as in the test above; an empty text
        // leaves the node without the attribute.
        std::string node = Node(1);
        node.insert(node.find(" x="), inAttribute);
        // The previous build's widgets go first, so that they do not answer the reset.
        mBuilder.reset();
        mRoot.reset();
        // Both columns have to ask for module 0 again before each build. Otherwise the second
        // would still hold the value of the previous case, and there would be no clash to resolve.
        SetIndex("Pos 1", 0);
        SetIndex("Pos 2", 0);
        EXPECT_TRUE(Build(node)) << Error();
        return Value("Pos 2");
    };
    const float none = shownAtLoad("");
    // The comparisons below tell the two outcomes apart by value, which works only if the result
    // without the attribute differs from 0.6.
    ASSERT_NE(none, 0.6f);
    const struct
    {
        const char* mText;
        // True where the text gives 3 as atoi reads it: spaces and a plus sign may come before the
        // digits and other characters after them. "-3" gives -3 and "x3" gives 0, and both are
        // expected to end at the same value as no attribute.
        bool mReadsThree;
    } cases[] = {{"3", true}, {"3rd", true}, {"+3", true}, {"-3", false}, {" 3", true}, {"x3", false}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(shownAtLoad(std::string(R"( empty-index=")") + c.mText + "\""), c.mReadsThree ? 0.6f : none)
            << c.mText;
}

// -- Effect pedals -------------------------------------------------------------------

class PedalsTest : public WidgetBuildTest
{
protected:
    PedalsTest()
    {
        // This parameter has two items and the others four, which is why SetIndex() of this
        // fixture asks for the count.
        mModel.Add({"Routing", "Routing", {"Direct", "Out"}, 0.0f, 1.0f});
        mModel.Add({"Pedal", "Pedal", {"P0", "P1", "P2", "P3"}, 0.0f, 0.0f});
        for (const char* name : {"FX 1", "FX 2"})
            mModel.Add({name, name, {"E0", "E1", "E2", "E3"}, 0.0f, 0.0f});
        // The widget appends a number and ".png" to most of the paths it is given. Out and direct
        // images are numbered from 1 for positions 0 to 2, so "out1" belongs to position 0. Two
        // links are enough to join three positions.
        for (const char* image :
             {"in1", "out1", "out2", "out3", "dout1", "dout2", "dout3", "link1", "link2", "none", "nonedirect"})
            sctest::MakePng((mFolder / (std::string(image) + ".png")).string(), 40, 10, juce::Colours::orange);
    }
    // inSlots is text, as it goes straight into nb-slots. The default 3 fits the default chain:
    // one position for the pedal and one for each of the two effect parameters.
    std::string Node(const std::string& inSlots = "3", int inSlotParams = 2, int inPedals = 4)
    {
        // The order gives the parameters their roles: routing first, pedal second, then the effect
        // slots.
        std::string params = R"(<multiple_params param="Routing"/><multiple_params param="Pedal"/>)";
        for (int k = 1; k <= inSlotParams; ++k)
            params += "<multiple_params param=\"FX " + std::to_string(k) + "\"/>";
        std::string children;
        for (int p = 0; p < inPedals; ++p)
            children += "<smartcomponent title=\"Pedal" + std::to_string(p) + "\" x=\"0\" y=\"20\" w=\"40\" h=\"40\"/>";
        for (int e = 0; e < 4; ++e)
            children +=
                "<smartcomponent title=\"Effect" + std::to_string(e) + "\" x=\"0\" y=\"20\" w=\"40\" h=\"40\"/>";
        // The paths are prefixes without number or extension, and the temporary folder makes them
        // absolute.
        const std::string dir = mFolder.string() + "/";
        return R"(<effect-pedals title="EP" x="0" y="0" w="300" h="80" nb-slots=")" + inSlots +
               R"(" slot-width="100" cable-in-img-path=")" + dir + R"(in" cable-out-img-path=")" + dir +
               R"(out" cable-direct-out-img-path=")" + dir + R"(dout" cable-link-img-path=")" + dir +
               R"(link" cable-nostomp-img-path=")" + dir + R"(none" cable-nostomp-direct-img-path=")" + dir +
               R"(nonedirect">)" + params + children + "</effect-pedals>";
    }
    void SetIndex(const char* inName, int inIndex, int inCount)
    {
        // inCount is the number of items of that parameter and must be at least 2. Index 2 of 4 is
        // written as 2 / 3.
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inIndex) / static_cast<float>(inCount - 1), true);
    }
};

// Position 0 of the chain is the pedal, and positions 1 and 2 are "FX 1" and "FX 2". Index 0 means
// that a position is empty, for the pedal as well as for the effects.
TEST_F(PedalsTest, EffectsTakeTheirSlotsAndTheChainShowsItsCables)
{
    ASSERT_TRUE(Build(Node())) << Error();
    auto& pedals = Get<EffectPedals>("EP");
    SetIndex("FX 1", 2, 4);
    // The panel of pedal 0 is visible although it counts as an empty position: the cables below
    // begin at position 1.
    EXPECT_TRUE(Get<SmartComponent>("Pedal0").isVisible());
    // Position 1 starts at 100 px, and the panel stands 10 px further in. The value is written as
    // the float calculation and not as 110, so that its truncation is part of the expected value.
    EXPECT_EQ(Get<SmartComponent>("Effect2").getX(), static_cast<int>(300.0f * (100.0f / 300.0f)) + 10);
    EXPECT_EQ(pedals.GetShownCables(), (std::vector<std::string>{"In Cable 1", "Out Cable 1"}));
    SetIndex("Pedal", 3, 4);
    EXPECT_TRUE(Get<SmartComponent>("Pedal3").isVisible());
    // With the pedal in use the chain begins at position 0, a link leads to position 1, and the
    // signal leaves there, because position 2 is still empty.
    EXPECT_EQ(pedals.GetShownCables(), (std::vector<std::string>{"In Cable 0", "Link Cable 0 to 1", "Out Cable 1"}));
    // An effect stands in one slot: choosing it in slot 1 empties slot 0.
    SetIndex("FX 2", 2, 4);
    EXPECT_EQ(Value("FX 1"), 0.0f);
    SetIndex("Pedal", 0, 4);
    SetIndex("FX 2", 0, 4);
    // All three positions are empty now, so a single cable replaces the in, link and out cables.
    EXPECT_EQ(pedals.GetShownCables(), (std::vector<std::string>{"No Stomp Cable"}));
}

// A missing cable image leaves that position without its cable; the other
// positions keep theirs (the direct out cable of position 1 is not taken from
// position 2 because position 0 had no out image).
TEST_F(PedalsTest, AMissingImageHidesOnlyItsOwnPositionsCable)
{
    // Has to happen before the build, since the images are looked up while the widget loads.
    std::filesystem::remove(mFolder / "out1.png");
    ASSERT_TRUE(Build(Node())) << Error();
    auto& pedals = Get<EffectPedals>("EP");
    SetIndex("Routing", 0, 2);
    SetIndex("FX 1", 1, 4);
    std::vector<std::string> shown = pedals.GetShownCables();
    // Sorted because this test is about which cables are shown and not about their order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"In Cable 1", "Out Cable 1"}));
    SetIndex("FX 1", 0, 4);
    SetIndex("Pedal", 1, 4);
    // The pedal is alone in the chain at position 0. Its direct image "dout1" still exists, but
    // without "out1" the position gets no direct cable either.
    EXPECT_EQ(pedals.GetShownCables(), (std::vector<std::string>{"In Cable 0"})) << "position 0 has no out cable";
}

// The cables left out are named in the "init" log as errors, with the path
// of the image looked for and where the widget was loading its children; a
// widget without pedals builds no cable at all.
TEST_F(PedalsTest, MissingImagesAndPedalsAreLoggedAtLoading)
{
    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("init", kLogDebug);
    // Each call empties the log, so it returns the errors since the call before. Searching for
    // "rror" accepts the level's name with a capital or a small first letter.
    const auto initErrors = [&log] {
        std::vector<std::string> texts;
        for (const auto& line : log.TakeLines())
            if (line.mCategory == "init" && line.mLevel.find("rror") != std::string::npos)
                texts.push_back(line.mText);
        return texts;
    };
    // The name is literal text in the expected message, so moving or renaming that function
    // changes what this test has to look for.
    const std::string where = "Vorlake::JuceVorlakeLib::EffectPedals::UpdateAfterChildrenLoading ";

    std::filesystem::remove(mFolder / "out1.png");
    ASSERT_TRUE(Build(Node())) << Error();
    std::vector<std::string> errors = initErrors();
    // One missing file gives one message, and the images that are present give none.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    const std::string missing =
        "There is no background image for the out cable " + (mFolder / "out1.png").string() + where;
    // rfind with position 0 tests whether the message begins with the text; whatever follows it is
    // left open.
    EXPECT_EQ(errors[0].rfind(missing, 0), 0u) << errors[0];

    ASSERT_TRUE(Build(Node("3", 2, 0))) << Error();
    errors = initErrors();
    // "out1.png" is still missing, yet the empty list of pedals is the only error. The widget
    // therefore stops before it looks for any image.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("The list of pedals is empty " + where, 0), 0u) << errors[0];
    // An effect in the chain would normally bring at least an in and an out cable.
    SetIndex("FX 1", 1, 4);
    EXPECT_TRUE(Get<EffectPedals>("EP").GetShownCables().empty());
}

TEST_F(PedalsTest, RefusesListsTooShortForTheirPositions)
{
    EXPECT_FALSE(Build(
        R"(<effect-pedals title="EP" nb-slots="1" slot-width="10"><multiple_params param="Routing"/></effect-pedals>)"));
    EXPECT_NE(Error().find("Effect Pedals - EP: needs a routing and a pedal parameter, 1 given"), std::string::npos)
        << Error();
    // Two effect parameters and the pedal make three positions, one more than the out images
    // nb-slots asks for.
    EXPECT_FALSE(Build(Node("2")));
    EXPECT_NE(Error().find("Effect Pedals - EP: nb-slots gives 2 out cable images for 3 positions"), std::string::npos)
        << Error();
    // This node is short of a parameter as well, and the error names the attribute: slot-width is
    // read before the parameters are counted.
    EXPECT_FALSE(Build(R"(<effect-pedals title="EP" nb-slots="1"><multiple_params param="Routing"/></effect-pedals>)"));
    EXPECT_NE(Error().find("Attribute (slot-width) required not defined"), std::string::npos) << Error();
}

TEST_F(CableTest, StackableJacksCountTheirConnections)
{
    ASSERT_TRUE(
        Build(R"(<stackable_cableoutput title="O1" x="0" y="0" w="30" h="20" out-target="Osc A" stack-max="2.9"/>
        <stackable_cableoutput title="O2" x="40" y="0" w="30" h="20" out-target="Osc B" cable-color="FF102030"/>
        <stackable_cableinput title="I" x="80" y="0" w="30" h="20" none-index="1" bypass-index="x2">
          <multiple_params param="Route 1"/><multiple_params param="Route 2"/></stackable_cableinput>)"))
        << Error();
    // An output of "stack-max" 2.9 takes two cables; without it, one.
    auto& two = Get<StackableCableOutput>("O1");
    EXPECT_EQ(two.GetOutTarget(), "Osc A");
    // CanConnect() is asked before each Connect(), so entry i tells whether connection i was still
    // welcome. Connect() itself does not refuse, and its result is the count before the call: 0,
    // 1, 2.
    std::vector<bool> canConnect;
    for (int i = 0; i < 3; ++i)
    {
        canConnect.push_back(two.CanConnect());
        EXPECT_EQ(two.Connect(), i) << "the index of the new connection";
    }
    EXPECT_EQ(canConnect, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(two.GetConnectionCount(), 3) << "a connection beyond the maximum still counts";
    auto& one = Get<StackableCableOutput>("O2");
    EXPECT_EQ(one.GetMaximum(), 1);
    EXPECT_EQ(one.GetCableColour().getARGB(), 0xFF102030u);
    // A disconnection without a connection stays at 0, so the output still
    // takes exactly one cable afterwards.
    one.Disconnect();
    // If the count went down to -1 here, the connection below would bring it only to 0 and the
    // output would accept a second cable.
    EXPECT_EQ(one.GetConnectionCount(), 0);
    one.Connect();
    EXPECT_FALSE(one.CanConnect());

    auto& input = Get<StackableCableInput>("I");
    // The order of the list decides which parameter is the first and which the second.
    EXPECT_EQ(input.mParamId, mModel.FindId("Route 1"));
    EXPECT_EQ(input.GetSecondParamId(), mModel.FindId("Route 2"));
    EXPECT_EQ(input.mNoneIndex, 1);
    EXPECT_EQ(input.mBypassIndex, 0) << "a text that does not start with a number";
    EXPECT_EQ(input.GetConnectionCount(), 0);
    EXPECT_EQ(input.Connect(), 0);
    EXPECT_EQ(input.GetConnectionCount(), 1);
    // An input takes one cable and has no attribute for more in this test; after disconnecting,
    // its count is back at 0.
    EXPECT_FALSE(input.CanConnect());
    input.Disconnect();
    EXPECT_EQ(input.GetConnectionCount(), 0);

    // Refusals: an input needs its second parameter, an output its target.
    EXPECT_FALSE(Build(R"(<stackable_cableinput title="I" x="0" y="0" w="20" h="20" param="Route 1"/>)"));
    // A param attribute supplies a single entry, so the second one is missing.
    EXPECT_NE(Error().find("Stackable cable input I: param needs two entries, 1 given"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<stackable_cableoutput title="O" x="0" y="0" w="20" h="20"/>)"));
    EXPECT_NE(Error().find("Cable output O: Attribute (out-target) required not defined"), std::string::npos)
        << Error();
}

TEST_F(CableTest, StackableJacksDrawARingOnlyWhenShown)
{
    ASSERT_TRUE(Build(R"(<stackable_cableoutput title="O" x="0" y="0" w="30" h="20" out-target="Osc A"
                              bg-color="FF0000FF"/>
        <stackable_cableinput title="I" x="40" y="0" w="60" h="60" highlight-color="FFFF0000">
          <multiple_params param="Route 1"/><multiple_params param="Route 2"/></stackable_cableinput>)"))
        << Error();
    // A text as it may stand in the XML and the ARGB value it should give.
    struct Case
    {
        const char* mText;
        juce::uint32 mColour;
    };
    // Hexadecimal digits are read from the start, after optional spaces and an optional "0x", and
    // the rest is ignored. No digits at all, or a number that doesn't fit 32 bits such as the nine
    // digits of "1ffffffff", gives transparent white.
    const Case colours[] = {{"ff00ff00", 0xFF00FF00u},
                            {"0x8000ff00 rest", 0x8000FF00u},
                            {"zz", 0x00FFFFFFu},
                            {"1ffffffff", 0x00FFFFFFu},
                            {"  ff0000ff", 0xFF0000FFu}};
    for (const Case& c : colours)
        EXPECT_EQ(ParseHighlightColour(c.mText).getARGB(), c.mColour) << c.mText;

    auto& output = Get<StackableCableOutput>("O");
    CallSlot<void(const std::string&)>(output, "SetHighlightColor", std::string("ff00ff00"));
    EXPECT_EQ(output.GetHighlightColour().getARGB(), 0xFF00FF00u);
    // Highlighted but not shown: the highlight alone must not make the jack appear.
    output.mHighlighted = true;
    const juce::Image hidden = sctest::Paint(output, "stackable_hidden");
    EXPECT_EQ(hidden.getPixelAt(15, 10).getAlpha(), 0) << "not even the jack's background";
    EXPECT_EQ(hidden.getPixelAt(15, 4).getAlpha(), 0);

    // W = 30, H = 20: d = 20, a ring of 13.33 px from (8.33, 3.33), 1.6 px
    // thick, 2.4 px and lighter when highlighted.
    output.mShown = true;
    // Switched off to get the plain ring first. The colour is then the pure green set above, with
    // no red in it, which gives the lit ring something to differ from.
    output.mHighlighted = false;
    const juce::Image ring = sctest::Paint(output, "stackable_ring");
    EXPECT_EQ(ring.getPixelAt(15, 10).getAlpha(), 0) << "the centre";
    EXPECT_EQ(ring.getPixelAt(15, 4).getGreen(), 255) << "the top of the ring";
    EXPECT_EQ(ring.getPixelAt(15, 4).getRed(), 0);
    EXPECT_EQ(ring.getPixelAt(15, 1).getAlpha(), 0) << "outside the ring";
    output.mHighlighted = true;
    const juce::Image lit = sctest::Paint(output, "stackable_ring_lit");
    // Going 40 % of the way from 0 to 255 gives a red of about 102, so 90 leaves a little room for
    // rounding.
    EXPECT_GT(lit.getPixelAt(15, 4).getRed(), 90) << "40 % towards white";

    auto& input = Get<StackableCableInput>("I");
    input.mShown = true;
    const juce::Image inputRing = sctest::Paint(input, "stackable_input_ring");
    // This jack is 60 px square, so the ring measures 40 px and starts at (10, 10). Row 11 in the
    // middle column lies on its top edge, and (30, 30) is its empty centre. The red comes from the
    // highlight-color attribute, not from the slot used for the output.
    EXPECT_EQ(inputRing.getPixelAt(30, 11).getRed(), 255);
    EXPECT_EQ(inputRing.getPixelAt(30, 30).getAlpha(), 0);
}

} // namespace
