// Nodes: the 66 ms display throttle, visibility and event routing, on-demand
// content and the browser's state history and message writer.
#include "HardwareUiFixture.h"

namespace hwtest
{
namespace
{

// Checks how nodes decide whether and when to send, and how the browser node follows states and
// presets. Most tests build this tree, where Inner sits below Group so that visibility can be
// tested through a parent, and N is a plain node with text. Messages leave through the fixture's
// owner, and TakeDisplays is called beforehand where older ones would disturb a check. Tests that
// count displays under the 66 ms throttle let the message loop run first, so that displays caused
// by the build are over.
const char* kTree = "<rootnode><syxcomponents><test_browser title='Br'>"
                    "<test_node title='Group'><test_button title='Inner' index='1'/></test_node>"
                    "<test_node title='N' text='hello'/></test_browser></syxcomponents></rootnode>";

TEST_F(HardwareUiTest, DisplaysWithinTheRefreshWindowSendTwice)
{
    ASSERT_EQ(Build(kTree), "");
    RunMessageLoop(100);
    auto& node = Get<RecordingNode>("N");
    // Two calls and three calls must give the same result: the first displays at once, and the
    // rest are merged into one later display.
    for (const int calls : {2, 3})
    {
        node.mDisplays = 0;
        mOwner.TakeDisplays();
        for (int i = 0; i < calls; ++i)
            node.Display(true);
        EXPECT_EQ(node.mDisplays, 1) << calls;
        // 150 ms covers the delayed display after 66 ms and the window that follows it, which ends
        // at about 132 ms.
        RunMessageLoop(150);
        EXPECT_EQ(node.mDisplays, 2) << calls;
        const std::vector<std::string> sent = mOwner.TakeDisplays();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], "\x10hello");
    }
    // After the window has passed a display goes out at once again.
    node.Display(false);
    // The counter still holds 2 from the last pass, so this display makes it 3 without the loop
    // running.
    EXPECT_EQ(node.mDisplays, 3);
}

TEST_F(HardwareUiTest, HiddenNodesSendNothingAndAHiddenSubtreeSeesNoEvent)
{
    ASSERT_EQ(Build(kTree), "");
    RunMessageLoop(100);
    auto& group = Get<RecordingNode>("Group");
    auto& inner = Get<RecordingButton>("Inner");
    std::vector<std::string> log;
    Record(inner, "VisibilityChanged", log);
    Record(inner, "Hidden", log);
    group.SetVisibleFlag(false);
    // The descendant hears that it is hidden, whatever its own flag.
    EXPECT_EQ(log, (std::vector<std::string>{"VisibilityChanged(0)", "Hidden"}));
    // Hiding the group leaves the flag of Inner untouched. IsVisible also takes the parents into
    // account, so the two answers differ.
    EXPECT_TRUE(inner.GetVisibleFlag());
    EXPECT_FALSE(inner.IsVisible());
    mOwner.TakeDisplays();
    group.Display(true);
    inner.Display(true);
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    // A release alone is enough to toggle a button, so the return value and the state together
    // show that the event never reached Inner.
    EXPECT_FALSE(mManager.SendEventToBrowser(ButtonEvent(1, false)));
    EXPECT_FALSE(inner.IsOn());
    group.SetVisibleFlag(true);
    EXPECT_TRUE(mManager.SendEventToBrowser(ButtonEvent(1, false)));
    EXPECT_TRUE(inner.IsOn());
}

TEST_F(HardwareUiTest, AnOnDemandNodeSendsOncePerDirtyMark)
{
    ASSERT_EQ(Build(kTree), "");
    auto& node = Get<RecordingNode>("N");
    node.SetOnDemand(true);
    node.mDisplays = 0;
    node.Display(true);
    node.Display(true);
    // Asking an on-demand node to display does nothing until its content is marked dirty.
    EXPECT_EQ(node.mDisplays, 0);
    for (int mark = 1; mark <= 3; ++mark)
    {
        node.SetContentDirty();
        node.Display(true);
        node.Display(true);
        // The first display uses up the mark and the second finds none, so the count equals the
        // number of marks. The message loop never runs here, so each display happens inside the
        // Display call.
        EXPECT_EQ(node.mDisplays, mark);
    }
}

TEST_F(HardwareUiTest, TheBrowserKeepsItsStateHistory)
{
    ASSERT_EQ(Build(kTree), "");
    auto& browser = Get<TestBrowser>("Br");
    EXPECT_EQ(mManager.GetSysexBrowser(), &browser);
    std::vector<std::string> log;
    Record(browser, "StateChanged", log);

    // State 0: the history is left alone and the loaded preset shown again
    // (or the controller soft-disconnected).
    EXPECT_TRUE(browser.UndoState());
    EXPECT_TRUE(browser.GetHistory().empty());
    // Written directly to bypass SetState, so the history is still empty: from a state other than
    // 0 there is then nothing to go back to.
    browser.mState = 2;
    EXPECT_FALSE(browser.UndoState());

    browser.mState = 0;
    browser.SetState(1, false);
    browser.SetState(3, false);
    browser.SetState(3, false);
    // 0 to 1 stores 0, 1 to 3 stores 1, and setting 3 again stores nothing.
    EXPECT_EQ(browser.GetHistory(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(browser.UndoState());
    EXPECT_EQ(browser.GetState(), 1);
    // Undo takes the 1 off the history and moves to it, without storing the 3 it came from.
    EXPECT_EQ(browser.GetHistory(), (std::vector<int>{0}));
    browser.SetState(4, false);
    browser.SetState(0, false);
    // Going to 4 had added 1 to the history; reaching state 0 empties it.
    EXPECT_TRUE(browser.GetHistory().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"StateChanged(1)", "StateChanged(3)", "StateChanged(1)", "StateChanged(4)",
                                             "StateChanged(0)"}));
}

TEST_F(HardwareUiTest, AShownPresetReachesTheBrowserInsteadOfTheScreens)
{
    ASSERT_EQ(Build(kTree), "");
    auto& browser = Get<TestBrowser>("Br");
    std::vector<std::string> log;
    for (const char* name : {"LikeChanged", "IsCurrentPresetHighlighted", "LoadedPresetName", "PresetMultiChanged",
                             "SetTextAddPartButton", "ShowSlotControls"})
        Record(browser, name, log);
    int changed = 0;
    browser.mPresetChangedSignal.connect([&] { ++changed; });
    mOwner.TakeDisplays();
    mOwner.mPartBeingChosen = 2;
    // A copy, so that the like can differ from the one in the loaded preset.
    PresetData shown = *mOwner.GetLoadedPreset();
    shown.mId.mFavorite = true;
    mManager.ShowPreset(shown, false, true);
    EXPECT_EQ(changed, 1);
    // The shown copy is the loaded preset: the tree gets the loaded one, with
    // its own like, whatever the copy says.
    EXPECT_EQ(log, (std::vector<std::string>{"LikeChanged(0)", "IsCurrentPresetHighlighted(0)",
                                             "LoadedPresetName(Warm Pad)", "PresetMultiChanged(0)",
                                             "SetTextAddPartButton(ADD P2)", "ShowSlotControls(0)"}));
    // No generic preset screen: what goes out is the tree's.
    for (const std::string& sent : mOwner.TakeDisplays())
        EXPECT_EQ(sent.front(), '\x10');
}

TEST_F(HardwareUiTest, AMessageLargerThanTheDisplayIsNotSent)
{
    mOwner.AddData("Hardware Display", 8);
    ASSERT_EQ(Build(kTree), "");
    RunMessageLoop(100);
    mOwner.TakeDisplays();
    auto& node = Get<RecordingNode>("N");
    node.SetText("1234567");
    node.Display(false);
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, the digits would become part of \x10. The byte and seven characters make exactly
    // 8 bytes, which still fits.
    EXPECT_EQ(mOwner.TakeDisplays(), (std::vector<std::string>{"\x10"
                                                               "1234567"}));
    // Lets the throttle window pass, so the next display is tried at once and not postponed beyond
    // the check.
    RunMessageLoop(100);
    node.SetText("12345678");
    node.Display(false);
    EXPECT_TRUE(mOwner.TakeDisplays().empty());
    // 16 is the leading byte 0x10 in decimal, and one byte plus eight characters makes 9.
    EXPECT_TRUE(mLog.Has("Hardware message 16 not sent: 9 bytes, more than the 8 of Hardware Display"));
}

TEST_F(HardwareUiTest, AMalformedColourFromAnEventKeepsTheOldColour)
{
    const std::string file = "<rootnode><syxcomponents><test_browser title='Br'>"
                             "<test_node title='N' color='#112233'/><test_button title='K' index='0'/>"
                             "</test_browser></syxcomponents><actions>"
                             "<connect signal='ToggleOn' src='K' slot='SetColor(`nocolour`)' dest='N'/>"
                             "</actions></rootnode>";
    ASSERT_EQ(Build(file), "");
    auto& node = Get<RecordingNode>("N");
    const std::uint32_t before = node.GetColour();
    // The release switches K on, and its ToggleOn signal calls SetColor on N with the text between
    // the backticks.
    EXPECT_TRUE(mManager.SendEventToBrowser(ButtonEvent(0, false)));
    // The malformed text is logged, and the node neither loses its colour nor changes it.
    EXPECT_TRUE(node.HasColour());
    EXPECT_EQ(node.GetColour(), before);
    EXPECT_TRUE(mLog.Has("Attribute color malformed nocolour"));
}

} // namespace
} // namespace hwtest
