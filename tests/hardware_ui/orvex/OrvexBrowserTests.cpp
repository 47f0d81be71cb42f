// The browser of the full-screen keyboard: its states, the global colour and
// the encoder while part 2 is being removed.
#include "OrvexFixture.h"

namespace hwtest
{
namespace
{

// Drives an OrvexBrowser built with no screens inside it and checks three results: the state it
// reports, the bytes written to the display and the calls recorded in mOrvex.mCalls. Most tests
// bring the browser to a known state, empty one of the recorders (log, mCalls or Sent()), make one
// change and compare what that change alone left behind. Changes come from SetState, from named
// slots called through CallSlot, from hardware events, or from the manager. The last test rebuilds
// the browser with components of its own, because it needs a node that throws.
class OrvexBrowserTest : public OrvexTest
{
protected:
    // BuildInBrowser returns the error text, so an empty string means the browser was built. The
    // assertion is fatal, which keeps the test bodies from asking for a browser that does not
    // exist.
    void SetUp() override { ASSERT_EQ(BuildInBrowser(""), ""); }
};

TEST_F(OrvexBrowserTest, StatesAndTheirGlobalColours)
{
    std::vector<std::string> log;
    Record(Browser(), "StateChanged", log);
    Browser().SetState(OrvexBrowser::kKeyboardSettingsState, false);
    std::vector<ByteVec> sent = Sent();
    // Entering the state writes one message: id 0, then field 0 with the three colour bytes 7F 3C
    // 18, then the 00 that ends the field. Sent() has taken it from the queue, so the next call
    // shows what came later.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Hex("00 00 7F 3C 18 00"));
    Browser().UpdateGlobalColor();
    EXPECT_TRUE(Sent().empty()) << "no change, nothing sent";

    mLog.Clear();
    // Setting the current state again is still logged, but StateChanged stays at its single entry
    // from the first call.
    Browser().SetState(OrvexBrowser::kKeyboardSettingsState, false);
    EXPECT_TRUE(mLog.Has("Set state 4"));
    EXPECT_EQ(log, std::vector<std::string>{"StateChanged(4)"}) << "the same state runs no hook";

    // 6 and -1 lie just outside the accepted states. Both must leave the current state as it was.
    for (const int bad : {6, -1})
    {
        mLog.Clear();
        Browser().SetState(bad, false);
        EXPECT_EQ(Browser().GetState(), OrvexBrowser::kKeyboardSettingsState);
    }
    // The rejected number is printed as an unsigned 64-bit value, so -1 appears as 2^64 - 1. Since
    // -1 is the last value of the loop and the log is cleared on every pass, the message for 6 is
    // gone by now and has to be provoked again.
    EXPECT_TRUE(mLog.Has("[OrvexBrowser] Trying to set a state that does not exists. 18446744073709551615"));
    Browser().SetState(6, false);
    EXPECT_TRUE(mLog.Has("[OrvexBrowser] Trying to set a state that does not exists. 6"));

    // Filters are always blue; the edit page follows its control.
    Browser().SetState(OrvexBrowser::kFiltersState, false);
    EXPECT_EQ(Browser().GetLastGlobalColour(), OrvexBrowser::kBlue);
    // Choosing control 1 while filters are shown must not recolour the device. The choice is kept
    // and shows once the edit page is entered: green for control 1, then blue as soon as control 2
    // is chosen there.
    CallSlot<void(int)>(Browser(), "SetEditPresetControl", 1);
    EXPECT_EQ(Browser().GetLastGlobalColour(), OrvexBrowser::kBlue);
    CallSlot<void()>(Browser(), "EnterEditPresetState");
    EXPECT_EQ(Browser().GetLastGlobalColour(), OrvexBrowser::kGreen);
    CallSlot<void(int)>(Browser(), "SetEditPresetControl", 2);
    EXPECT_EQ(Browser().GetLastGlobalColour(), OrvexBrowser::kBlue);
    CallSlot<void(int)>(Browser(), "SetKeyboardSettingsSlot", 1);
    EXPECT_EQ(Browser().GetKeyboardSettingsColour(), OrvexBrowser::kBlue) << "a single-part preset";

    mLog.Clear();
    // An unknown category is logged and dropped, so the category stays at 0.
    CallSlot<void(int)>(Browser(), "SetCurrentFilterCategory", 7);
    EXPECT_TRUE(mLog.Has("[OrvexBrowser] Trying to set a filter category that does not exists. 7"));
    EXPECT_EQ(Browser().GetFilterCategory(), 0);
}

TEST_F(OrvexBrowserTest, LeavingFiltersAndPartsTellsTheManager)
{
    Browser().SetState(OrvexBrowser::kFiltersState, false);
    // Entering the filters may have made calls of its own, so the list is emptied to leave what
    // the exit causes.
    mOrvex.mCalls.clear();
    Browser().SetState(OrvexBrowser::kPresetsState, false);
    // std::find accepts the two calls at any position, so the test does not fix their order.
    EXPECT_NE(std::find(mOrvex.mCalls.begin(), mOrvex.mCalls.end(), "load-first-result"), mOrvex.mCalls.end());
    EXPECT_NE(std::find(mOrvex.mCalls.begin(), mOrvex.mCalls.end(), "confirm-filter"), mOrvex.mCalls.end());

    mOrvex.mCalls.clear();
    // Slot 2 moves the browser to part browsing by itself, and the manager hears of the slot
    // before anything else.
    Browser().SetHotswappedSlot(2);
    EXPECT_EQ(Browser().GetState(), OrvexBrowser::kPartBrowsingState);
    EXPECT_EQ(mOrvex.mCalls.front(), "hardware-slot 2");
    Browser().SetState(OrvexBrowser::kPresetsState, false);
    EXPECT_EQ(mOrvex.mCalls.back(), "hardware-slot 0") << "the part selection is reset";
}

// Leaving filters from within the tree's own change ends in the state the
// change enters, with one "StateChanged" and the history of that change.
TEST_F(OrvexBrowserTest, LeavingFiltersThroughTheTreeEndsInTheChosenState)
{
    // A start from filters: the state to go to, the history expected afterwards with the oldest
    // entry first, and the global colour expected there. Going back to presets leaves no history,
    // while the edit page remembers presets and then filters.
    struct Case
    {
        const char* mName;
        int mTarget;
        std::vector<int> mHistory;
        std::uint32_t mColour;
    } cases[] = {
        {"done", OrvexBrowser::kPresetsState, {}, OrvexBrowser::kBlue},
        {"edit preset",
         OrvexBrowser::kEditPresetState,
         {OrvexBrowser::kPresetsState, OrvexBrowser::kFiltersState},
         OrvexBrowser::kGreen},
    };
    // The edit page in its green look.
    CallSlot<void(int)>(Browser(), "SetEditPresetControl", 1);
    std::vector<std::string> log;
    Record(Browser(), "StateChanged", log);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Both cases have to reach filters from presets, as the expected history begins with that
        // state.
        Browser().SetState(OrvexBrowser::kPresetsState, false);
        Browser().SetState(OrvexBrowser::kFiltersState, false);
        log.clear();
        Browser().SetState(c.mTarget, false);
        EXPECT_EQ(Browser().GetState(), c.mTarget);
        // The comparison is with a list of exactly one entry, so a second state change nested
        // inside the first would fail here.
        EXPECT_EQ(log, std::vector<std::string>{"StateChanged(" + std::to_string(c.mTarget) + ")"});
        EXPECT_EQ(Browser().GetHistory(), c.mHistory);
        EXPECT_EQ(Browser().GetLastGlobalColour(), c.mColour);
        // The back button follows the history of the state shown.
        if (!c.mHistory.empty())
        {
            // Undo goes to the newest history entry, which is filters and not presets.
            EXPECT_TRUE(Browser().UndoState());
            EXPECT_EQ(Browser().GetState(), OrvexBrowser::kFiltersState);
        }
    }
}

// Filter browsing ended from outside the tree (no change of its own runs)
// takes the tree to preset browsing, or to part browsing while a part is
// being chosen.
TEST_F(OrvexBrowserTest, FilterBrowsingEndedByTheManagerShowsPresetOrPartBrowsing)
{
    std::vector<std::string> log;
    Record(Browser(), "StateChanged", log);
    // The first number is the part being chosen, with 0 for none, and the second is the state the
    // browser must fall back to.
    for (const auto& [part, state] :
         {std::pair<int, int>{0, OrvexBrowser::kPresetsState}, {1, OrvexBrowser::kPartBrowsingState}})
    {
        SCOPED_TRACE(part);
        Browser().SetState(OrvexBrowser::kPresetsState, false);
        Browser().SetState(OrvexBrowser::kFiltersState, false);
        // Set after filters are entered, so that it affects the way out and not the way in.
        mOrvex.mPartBeingChosen = part;
        log.clear();
        // Goes straight to the manager and not through SetState, so the browser has to learn of
        // the end of filtering from outside.
        mOrvexManager.SetBrowsingFilters(false);
        EXPECT_EQ(Browser().GetState(), state);
        EXPECT_EQ(log, std::vector<std::string>{"StateChanged(" + std::to_string(state) + ")"});
        EXPECT_EQ(Browser().GetLastGlobalColour(), OrvexBrowser::kBlue);
        // Back to no part, so that a case does not depend on the one before it.
        mOrvex.mPartBeingChosen = 0;
    }
}

TEST_F(OrvexBrowserTest, RemovingPartTwoWithTheEncoder)
{
    Browser().ShowAuxView1();
    mOrvex.mCalls.clear();
    // The turn and the press are claimed but trigger no call. The removal happens on the release,
    // which lets the user hold the encoder without having changed anything yet.
    EXPECT_TRUE(Browser().HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 3)));
    EXPECT_TRUE(Browser().HandleOwnEvent(Event(HardwareEvent::EncoderClick, true)));
    EXPECT_TRUE(mOrvex.mCalls.empty());
    EXPECT_TRUE(Browser().HandleOwnEvent(Event(HardwareEvent::EncoderClick, false)));
    // The removal is a load into part 2 with an empty name. After it the browser is back at
    // presets and no longer claims encoder turns, as the last check shows.
    EXPECT_EQ(mOrvex.mCalls.front(), "load-into-part 2 \"\"");
    EXPECT_EQ(Browser().GetState(), OrvexBrowser::kPresetsState);
    EXPECT_FALSE(Browser().HandleOwnEvent(Event(HardwareEvent::EncoderTurn, false, 3)));
}

TEST_F(OrvexBrowserTest, BlankButtonsOnlyDuringAChangeOrWhenForced)
{
    Browser().RefreshHardware(false);
    EXPECT_TRUE(Sent().empty());
    // Forced, the refresh writes one message for each of the ids 1 to 8. Each has field 0 set to
    // zero, the same form a button sends when it is hidden.
    Browser().RefreshHardware(true);
    const std::vector<ByteVec> sent = Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0], Hex("01 00 00 00"));
    EXPECT_EQ(sent[7], Hex("08 00 00 00"));
}

TEST_F(OrvexBrowserTest, ControlledSlotColourComesLast)
{
    std::vector<std::string> log;
    // Both signals are recorded into one list, which makes their order part of the comparison. A
    // listener that reacts to the slot change can therefore expect the colour to follow.
    Record(Browser(), "ControlledSlotChanged", log);
    Record(Browser(), "ControlledSlotColorChanged", log);
    Browser().OnControlledSlotChanged(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ControlledSlotChanged(1)", "ControlledSlotColorChanged(ff00bcfa)"}));
}

// A node whose handler fails the way an empty function would.
class ThrowingNode final : public SysexComponent
{
public:
    using SysexComponent::SysexComponent;
    // std::bad_function_call is what calling an empty std::function raises.
    bool HandleOwnEvent(const HardwareEvent&) override { throw std::bad_function_call(); }
};

TEST_F(OrvexBrowserTest, HardwareEntriesCatchWhatTheTreeThrows)
{
    // The builder finds components by tag name, so the tag must be registered before the
    // description that uses it is built.
    SysexUIBuilder::RegisterComponentTag("test_throwing", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
        return std::make_unique<ThrowingNode>(inTitle);
    });
    ASSERT_EQ(BuildInBrowser("<test_throwing title='X'/>"), "");
    HardwareEvent event;
    event.mKind = HardwareEvent::Button;
    // The event counts as handled even though its handler threw. The failure goes to the log with
    // the event's number and does not reach the caller.
    EXPECT_NO_THROW(EXPECT_TRUE(mOrvexManager.SendEventToBrowser(event)));
    EXPECT_TRUE(mLog.Has("Hardware event 1 failed: bad_function_call"));
    // The registration is not tied to the fixture, so the test takes it back itself.
    SysexUIBuilder::UnregisterComponentTag("test_throwing");

    // The filter screen's source fails without a browser controller; its
    // list sends again afterwards.
    ASSERT_EQ(BuildInBrowser("<orvex_browse_filters title='F'/>"), "");
    // Cleared after the build, so the fixture owner starts to throw when the screen next asks for
    // its filter names.
    mOrvex.mHasBrowser = false;
    // Called directly on the screen, the exception comes through, because no hardware entry of the
    // manager stands in between. The list must be active again even though the update was left by
    // an exception.
    EXPECT_THROW(Get<OrvexBrowseFiltersScreen>("F").UpdateScreenContent(true), std::runtime_error);
    EXPECT_TRUE(Get<OrvexBrowseFiltersScreen>("F").GetList().IsActive());
}

} // namespace
} // namespace hwtest
