// Buttons (toggle, long press, monostable) and tab groups.
#include "HardwareUiFixture.h"

#include <chrono>

namespace hwtest
{
namespace
{

// Buttons and tab groups are built here from small XML descriptions, driven by hardware button
// events or by direct slot and toggle calls, and checked through the signals they emit. Each test
// calls Build first, then fetches components with Get and wires a log with Record, because a later
// Build replaces the whole tree and whatever was fetched from it. Tests that depend on the 500 ms
// long press pump the message loop; the others rely on signals arriving during the call itself.
// ButtonFile and Tabs vary one template by splicing text into it, so a test shows only the
// attribute it cares about.
std::string ButtonFile(const std::string& inAttributes)
{
    // The attributes land inside the button's own tag: "monostable='1'" gives a test_button with
    // title K, index 2 and that setting. Index 2 is what ButtonEvent(2, ...) must match.
    return "<rootnode><syxcomponents><test_browser title='Br'><test_button title='K' index='2' " + inAttributes +
           "/></test_browser></syxcomponents></rootnode>";
}

TEST_F(HardwareUiTest, APressAndReleaseToggleOnce)
{
    ASSERT_EQ(Build(ButtonFile("")), "");
    auto& button = Get<RecordingButton>("K");
    std::vector<std::string> log;
    for (const char* name : {"ButtonPressed", "ToggleStatus", "ToggleOn", "ToggleOff", "ButtonLongPressed"})
        Record(button, name, log);
    EXPECT_TRUE(mManager.SendEventToBrowser(ButtonEvent(2, true)));
    // 200 ms stays under the 500 ms long press, so this counts as a short press.
    RunMessageLoop(200);
    EXPECT_TRUE(mManager.SendEventToBrowser(ButtonEvent(2, false)));
    // By the end of this wait 700 ms have passed since the press, so a long press timer that
    // outlived the release would have shown up in the log.
    RunMessageLoop(500);
    EXPECT_TRUE(button.IsOn());
    // The release does the toggling, and the toggle signals come before ButtonPressed(0).
    EXPECT_EQ(log, (std::vector<std::string>{"ButtonPressed(1)", "ToggleStatus(1)", "ToggleOn", "ButtonPressed(0)"}));
    // Another button number is not this one's.
    EXPECT_FALSE(mManager.SendEventToBrowser(ButtonEvent(3, false)));
}

TEST_F(HardwareUiTest, HoldingEmitsOneLongPress)
{
    for (const bool actionOnLongPress : {false, true})
    {
        ASSERT_EQ(Build(ButtonFile(actionOnLongPress ? "action-on-long-press='true'" : "")), "");
        auto& button = Get<RecordingButton>("K");
        std::vector<std::string> log;
        Record(button, "ButtonLongPressed", log);
        Record(button, "ToggleOn", log);
        const auto pressed = std::chrono::steady_clock::now();
        mManager.SendEventToBrowser(ButtonEvent(2, true));
        RunMessageLoop(400);
        // Only while the loop really returned before the 500 ms (a loaded
        // machine may run it late).
        if (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(480))
        {
            EXPECT_TRUE(log.empty());
        }
        // The 500 ms timer fires late on a loaded machine, never early.
        for (int waited = 0; log.empty() && waited < 3000; waited += 50)
            RunMessageLoop(50);
        // ToggleOn is recorded too, so this equality also shows that the long press itself toggles
        // nothing while the button is held.
        EXPECT_EQ(log, (std::vector<std::string>{"ButtonLongPressed"}));
        mManager.SendEventToBrowser(ButtonEvent(2, false));
        // Longer than the 500 ms timer, so a second long press started by the first one or by the
        // release would be counted below.
        RunMessageLoop(600);
        // Without the attribute the release still toggles after a long press, so the button is on.
        // With it the release is swallowed and the button stays off.
        EXPECT_EQ(button.IsOn(), !actionOnLongPress) << actionOnLongPress;
        EXPECT_EQ(std::count(log.begin(), log.end(), "ButtonLongPressed"), 1);
    }
}

TEST_F(HardwareUiTest, AMonostableButtonEndsOff)
{
    ASSERT_EQ(Build(ButtonFile("monostable='1'")), "");
    auto& button = Get<RecordingButton>("K");
    std::vector<std::string> log;
    Record(button, "ToggleOn", log);
    Record(button, "ToggleOff", log);
    mManager.SendEventToBrowser(ButtonEvent(2, true));
    mManager.SendEventToBrowser(ButtonEvent(2, false));
    // No message loop runs between the events and this check, so both signals must be emitted
    // during the release call, on before off.
    EXPECT_EQ(log, (std::vector<std::string>{"ToggleOn", "ToggleOff"}));
    EXPECT_FALSE(button.IsOn());
}

TEST_F(HardwareUiTest, ARebuildDuringAPressLeavesNoTimer)
{
    ASSERT_EQ(Build(ButtonFile("")), "");
    mManager.SendEventToBrowser(ButtonEvent(2, true));
    // Destroys the button while it is held, with its long press still pending; the new K has never
    // seen a press.
    ASSERT_EQ(Build(ButtonFile("")), "");
    int longPresses = 0;
    Get<RecordingButton>("K").mButtonLongPressed.connect([&] { ++longPresses; });
    // 700 ms outlasts the 500 ms long press, so a pending one would come due inside this loop.
    RunMessageLoop(700);
    EXPECT_EQ(longPresses, 0);
}

// ALLOFF is a placeholder, and the text is not well-formed XML until Tabs replaces it. Tab 0 shows
// Both and Only0, tab 1 shows Both and Only1, tab 2 has a button but no components. The bogus tag
// is there to be logged without failing the build.
const char* kTabs = "<rootnode><syxcomponents><test_browser title='Br'>"
                    "<test_button title='Tab One'/><test_button title='T1'/><test_button title='T2'/>"
                    "<test_node title='Both'/><test_node title='Only0'/><test_node title='Only1'/>"
                    "</test_browser></syxcomponents><actions><tab_group title='G' ALLOFF>"
                    "<controller control='Tab One' title='First Tab'><component name='Both'/>"
                    "<component name='Only0'/></controller>"
                    "<controller control='T1'><component name='Both'/><component name='Only1'/></controller>"
                    "<controller control='T2'/><bogus/></tab_group></actions></rootnode>";

std::string Tabs(const std::string& inAllOff)
{
    std::string file = kTabs;
    // 6 is the length of ALLOFF. If the placeholder were missing, find would return npos and
    // replace would throw std::out_of_range.
    file.replace(file.find("ALLOFF"), 6, inAllOff);
    return file;
}

// The description must define a tab_group titled G: at() throws when the name is absent. Fetch the
// group again after each Build, which replaces the shared state it is looked up in.
SysexTabGroup& Group(SysexShared& inShared)
{
    return *dynamic_cast<SysexTabGroup*>(inShared.mActions.at("G"));
}

TEST_F(HardwareUiTest, SetActiveSwitchesTabsAndTheirComponents)
{
    ASSERT_EQ(Build(Tabs("")), "");
    EXPECT_TRUE(mLog.Has(": Unknown tag bogus in tab_group G"));
    SysexTabGroup& group = Group(*mShared);
    EXPECT_EQ(group.GetCurrentIndex(), 0u);
    EXPECT_TRUE(Get<RecordingButton>("Tab One").IsOn());
    EXPECT_FALSE(Get<RecordingNode>("Only1").GetVisibleFlag());
    std::vector<std::string> log;
    for (const char* name : {"Activated_0", "Activated_1", "Activated_2", "StateChanged"})
        Record(group, name, log);
    DUI::RegistryEntry slot;
    ASSERT_TRUE(group.GetSlot("SetActive", slot));
    // any_cast needs the exact stored type, so a slot registered with another signature throws
    // here instead of being called wrongly.
    boost::any_cast<DUI::SlotFunction<void(int)>>(slot.mValue)(1);
    // The old tab is told before the new one, and StateChanged comes last. Tab 2 takes no part in
    // the change and stays silent.
    EXPECT_EQ(log, (std::vector<std::string>{"Activated_0(0)", "Activated_1(1)", "StateChanged(1)"}));
    // Both is listed by tab 0 and tab 1, so leaving tab 0 must not leave it hidden.
    EXPECT_TRUE(Get<RecordingNode>("Both").GetVisibleFlag());
    EXPECT_FALSE(Get<RecordingNode>("Only0").GetVisibleFlag());
    EXPECT_TRUE(Get<RecordingNode>("Only1").GetVisibleFlag());
    EXPECT_FALSE(Get<RecordingButton>("Tab One").IsOn());
    EXPECT_TRUE(Get<RecordingButton>("T1").IsOn());
    // Each tab can be reached by its control name, with the space turned into an underscore, and
    // by its title, where the space is kept. T1 has no title, so its control name serves alone.
    for (const char* name : {"SetActive_Tab_One", "SetActive_First Tab", "SetActive_T1", "Prev", "Next", "Reset"})
        EXPECT_TRUE(group.GetSlot(name, slot)) << name;
}

TEST_F(HardwareUiTest, SwitchingTheActiveButtonOff)
{
    ASSERT_EQ(Build(Tabs("")), "");
    SysexTabGroup& group = Group(*mShared);
    auto& first = Get<RecordingButton>("Tab One");
    std::vector<std::string> log;
    Record(group, "StateChanged", log);
    first.SetToggleState(false, true);
    // No all-off tab: the button comes back on silently.
    EXPECT_TRUE(first.IsOn());
    EXPECT_EQ(group.GetCurrentIndex(), 0u);
    EXPECT_TRUE(log.empty());

    ASSERT_EQ(Build(Tabs("all-off-idx='2'")), "");
    SysexTabGroup& other = Group(*mShared);
    Get<RecordingButton>("Tab One").SetToggleState(false, true);
    // The index counts from zero, so 2 selects the third controller, T2.
    EXPECT_EQ(other.GetCurrentIndex(), 2u);
    EXPECT_TRUE(Get<RecordingButton>("T2").IsOn());
}

// One button bound to two tabs of a group with an all-off tab: each tab
// change toggled the button, whose handlers asked for the other tab, until
// the stack ran out (found by the description fuzzer). A change asked during
// a change is now ignored.
TEST_F(HardwareUiTest, AButtonOfTwoTabsEndsItsChange)
{
    std::string file = Tabs("all-off-idx='2'");
    // 26 is the length of the replaced tag. T1 now drives tab 1 and also tab 2, which is the
    // all-off tab.
    file.replace(file.find("<controller control='T2'/>"), 26, "<controller control='T1'/>");
    ASSERT_EQ(Build(file), "");
    SysexTabGroup& group = Group(*mShared);
    std::vector<std::string> log;
    Record(group, "StateChanged", log);
    Get<RecordingButton>("T1").SetToggleState(true, true);
    // Both of its tabs take the press in turn; the last one holds.
    EXPECT_EQ(group.GetCurrentIndex(), 2u);
    Get<RecordingButton>("T1").SetToggleState(false, true);
    // An upper limit rather than an exact sequence: what matters is that the number of changes
    // stays small and the calls return.
    EXPECT_LE(log.size(), 4u);
}

TEST_F(HardwareUiTest, PrevAndNextAtTheEnds)
{
    SysexTabGroup group("Lone");
    DUI::RegistryEntry prev;
    ASSERT_TRUE(group.GetSlot("Prev", prev));
    boost::any_cast<DUI::SlotFunction<void()>>(prev.mValue)();
    // The number is 2^64 - 2, which is what -2 becomes in an unsigned 64-bit index. A group
    // without tabs logs the request instead of acting on it.
    EXPECT_TRUE(mLog.Has("Lone - Trying to set a state that doesn't exists : 18446744073709551614"));

    ASSERT_EQ(Build(Tabs("")), "");
    SysexTabGroup& built = Group(*mShared);
    DUI::RegistryEntry next;
    ASSERT_TRUE(built.GetSlot("Next", next));
    // Overwrites prev, which until now held the slot of the empty group.
    ASSERT_TRUE(built.GetSlot("Prev", prev));
    boost::any_cast<DUI::SlotFunction<void()>>(prev.mValue)();
    // Prev on the first tab stays there; wrapping round would give 2.
    EXPECT_EQ(built.GetCurrentIndex(), 0u);
    for (int i = 0; i < 4; ++i)
        boost::any_cast<DUI::SlotFunction<void()>>(next.mValue)();
    // Four steps over three tabs go 0, 1, 2, 2, 2. Wrapping round would end on 1.
    EXPECT_EQ(built.GetCurrentIndex(), 2u);
}

TEST_F(HardwareUiTest, TabGroupErrors)
{
    // Leaves the tab_group open so that each case supplies its body and the loop closes it.
    const std::string head = "<rootnode><syxcomponents><test_node title='N'/><test_button title='K'/>"
                             "</syxcomponents><actions><tab_group title='G'>";
    struct Case
    {
        const char* mBody;
        const char* mMessage;
    } cases[] = {
        {"<controller control='X'/>", "[SYXML] Cannot find reference to component named X in XML"},
        {"<controller control='N'/>", "[SYXML] Cannot point non-button component 'N' to tab group 'G'"},
        {"<controller control='K'><component name='Z'/></controller>",
         "[SYXML] Cannot find component named Z in tab_group G"},
        {"<controller/>", "Attribute (control) required not defined"},
        {"<default index='2147483648'/>", "too big"},
    };
    for (const Case& c : cases)
    {
        // Build turns the exception into its text, and only a part of that text is compared. The
        // last case uses 2147483648, one above the largest 32-bit signed int.
        const std::string error = Build(head + c.mBody + "</tab_group></actions></rootnode>");
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << c.mBody << " -> " << error;
    }
}

} // namespace
} // namespace hwtest
