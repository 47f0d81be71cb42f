// The keyboard-navigable item list (items found by name, Shift ranges, Ctrl
// toggles, keys, clear buttons, highlighting, stacking of resized items) and
// the dynamic template list (copies named after their index, connections
// repeated in every copy, vertical and grid layouts, the slots).
#include "WidgetTestSupport.h"
#include "XKeyState.h"
#include "tests/support/MessageLoopWaits.h"

#include "DeclarativeUI/MouseEnterGroup.h"
#include "actions/EasingCurve.h"
#include "widgets/containers/Decorators.h"
#include "widgets/display/ParamLabel.h"
#include "widgets/display/SCList.h"
#include "widgets/lists/DynaList.h"
#include "widgets/small/StatusBars.h"

#include <boost/any.hpp>

namespace
{
using namespace widgettest;

// Fixture for the item list tests. ItemList builds a fresh list and records its two signals as
// text in mSignals, and Click drives the list's click handler directly, so a test can compare the
// selection, the current index and the exact order of announcements.
class ItemListTest : public WidgetBuildTest
{
protected:
    // A list S of inCount 20-pixel items S_Item_1 .. S_Item_n, the first with
    // a clear button.
    SCList& ItemList(int inCount, const std::string& inAttributes = {})
    {
        std::string items;
        for (int n = 1; n <= inCount; ++n)
        {
            // Names count from 1 while the list's indices count from 0, so S_Item_1 is index 0 and
            // the signals of a click on it carry 0.
            const std::string name = "S_Item_" + std::to_string(n);
            // Each item starts where the one before it ends: the third gets y = (3 - 1) * 20 = 40.
            items += "<smartcomponent title=\"" + name + "\" x=\"0\" y=\"" + std::to_string((n - 1) * 20) +
                     "\" w=\"100\" h=\"20\" bg-color=\"FF101010\">";
            if (n == 1)
                items += "<button title=\"" + name + "_Clean\" x=\"80\" y=\"0\" w=\"20\" h=\"20\"/>";
            items += "</smartcomponent>";
        }
        const std::string node = R"(<sclist title="S" x="0" y="0" w="100" h=")" + std::to_string(20 * inCount + 1) +
                                 "\" check-bounds=\"0\" " + inAttributes + ">" + items + "</sclist>";
        // The ASSERT macros return without a value, which a function returning a reference cannot
        // do, so a failed build is thrown and ends the test with the builder's message.
        if (!Build(node))
            throw std::runtime_error(Error());
        SCList& list = Get<SCList>("S");
        for (const char* name : {"SCList_LastActive", "SCList_CleanItem"})
        {
            RegistryEntry entry;
            EXPECT_TRUE(list.GetSignal(name, entry));
            // The registry entry holds a pointer to the signal, and any_cast throws unless the
            // signature named here matches exactly. The scoped connection drops the slot when the
            // fixture is destroyed, so the captured this is not used after that.
            mConnections.emplace_back(boost::any_cast<SignalOf<void(const std::string&, int)>*>(entry.mValue)
                                          ->connect([this, name](const std::string& inList, int inIndex) {
                                              // One entry reads "SCList_LastActive S 2": signal
                                              // name, list title, zero-based index. Both signals
                                              // write to the same vector, so their relative order
                                              // can be checked as well.
                                              mSignals.push_back(std::string(name) + " " + inList + " " +
                                                                 std::to_string(inIndex));
                                          }));
        }
        return list;
    }
    // Calls the handler with the item as the clicked component and a position 5 pixels inside it,
    // so no window or mouse dispatch is involved. A failed assertion here leaves only this helper;
    // the calling test goes on.
    void Click(SCList& ioList, int inIndex, juce::ModifierKeys inMods = {})
    {
        SmartComponent* item = ioList.GetItem(inIndex);
        ASSERT_NE(item, nullptr);
        ioList.onSmartComponentClicked(item, MouseAt(*item, 5.0f, 5.0f, inMods));
    }
    std::vector<std::string> mSignals;
    // Declared after mSignals and so destroyed before it: the slots are disconnected while the
    // vector they write to still exists.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

TEST_F(ItemListTest, ShiftClickSelectsTheRangeAndAnnouncesTheAnchorOnce)
{
    SCList& list = ItemList(6);
    ASSERT_EQ(list.GetItemCount(), 6);
    Click(list, 2);
    // Drops the announcement of the first click, so that what follows is the Shift click alone.
    mSignals.clear();
    Click(list, 5, juce::ModifierKeys::shiftModifier);
    // The anchor goes to the end: a click on 2 and a Shift click on 5 give 3, 4, 5 and then 2. The
    // order matters, because the comparison is of whole vectors and the anchor stays the current
    // item.
    EXPECT_EQ(list.GetSelectedIndices(), (std::vector<int>{3, 4, 5, 2}));
    EXPECT_EQ(mSignals, std::vector<std::string>{"SCList_LastActive S 2"});
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    // Ctrl takes one out again; the current index becomes the last left.
    mSignals.clear();
    Click(list, 2, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(list.GetSelectedIndices(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(mSignals, std::vector<std::string>{"SCList_LastActive S 5"});
}

TEST_F(ItemListTest, CtrlClickKeepsTheLastItemWhenEmptySelectionIsRefused)
{
    // With empty selections refused, the second click would remove the only selected item, so it
    // has no effect on the selection. The list built below without the attribute does become
    // empty, and its current index falls to -1.
    SCList& list = ItemList(3, R"(allow-empty-selection="0")");
    Click(list, 1);
    Click(list, 1, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{1});
    SCList& lax = ItemList(3);
    Click(lax, 1);
    Click(lax, 1, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE(lax.GetSelectedIndices().empty());
    EXPECT_EQ(lax.GetCurrentIndex(), -1);
}

TEST_F(ItemListTest, MultiSelectOrderAddsWithoutMovingTheCurrentItem)
{
    const juce::ModifierKeys ctrl = juce::ModifierKeys::ctrlModifier;
    const juce::Colour active(0xFF00FF00u);
    // Lit means that the item's normal background has become the list's active-color; ItemList
    // gives the items FF101010, so the two cannot be confused.
    const auto highlighted = [&active](SCList& inList, int inIndex) {
        return inList.GetItem(inIndex)->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook) ==
               active;
    };
    // In order: a Ctrl-click adds the item unlit and keeps the current one,
    // which the signal carries; removing the current item moves it to the
    // last one left.
    SCList& ordered = ItemList(4, R"(multi-select-order="1" active-color="FF00FF00")");
    Click(ordered, 0);
    mSignals.clear();
    Click(ordered, 2, ctrl);
    EXPECT_EQ(ordered.GetSelectedIndices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(ordered.GetCurrentIndex(), 0);
    EXPECT_FALSE(highlighted(ordered, 2));
    // The selection goes from {0, 2} to {0, 2, 3} and, once 2 is taken out, to {0, 3}. Item 0 is
    // current throughout.
    Click(ordered, 3, ctrl);
    Click(ordered, 2, ctrl);
    EXPECT_EQ(ordered.GetSelectedIndices(), (std::vector<int>{0, 3}));
    EXPECT_EQ(ordered.GetCurrentIndex(), 0) << "a removed item that was not current leaves it";
    // Takes out the current item itself: {0, 3} becomes {3}, the current index moves to 3 and item
    // 0 loses its highlight.
    Click(ordered, 0, ctrl);
    EXPECT_EQ(ordered.GetCurrentIndex(), 3);
    EXPECT_FALSE(highlighted(ordered, 0));
    // One announcement for each of the four Ctrl clicks, even where the current item did not
    // change: three carry 0 and the last carries 3.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"SCList_LastActive S 0", "SCList_LastActive S 0",
                                                  "SCList_LastActive S 0", "SCList_LastActive S 3"}));

    // Without the order a Ctrl-click selects, lights and moves the current item.
    SCList& plain = ItemList(4, R"(active-color="FF00FF00")");
    Click(plain, 0);
    mSignals.clear();
    Click(plain, 2, ctrl);
    EXPECT_EQ(plain.GetCurrentIndex(), 2);
    EXPECT_TRUE(highlighted(plain, 2));
    // The first of these two clicks adds 3 and makes it current, the second removes it again. That
    // leaves {0, 2}, so 2 is current once more and is announced a second time.
    Click(plain, 3, ctrl);
    Click(plain, 3, ctrl);
    EXPECT_EQ(plain.GetCurrentIndex(), 2) << "the last one left";
    EXPECT_EQ(mSignals,
              (std::vector<std::string>{"SCList_LastActive S 2", "SCList_LastActive S 3", "SCList_LastActive S 2"}));
}

TEST_F(ItemListTest, KeysMoveWithinTheItems)
{
    // One key press: the number of items, the index clicked first, the key, and the index expected
    // to be both current and the only one selected.
    struct Case
    {
        int mItems;
        int mStart;
        int mKey;
        int mExpected;
    };
    // Arrows move by one and page keys by three in these lists, held within the first and last
    // index: Page Up from 2 would reach -1 and stops at 0, Page Down from 23 would reach 26 and
    // stops at 24.
    const std::vector<Case> cases{
        {5, 0, juce::KeyPress::upKey, 0},          {5, 3, juce::KeyPress::upKey, 2},
        {5, 4, juce::KeyPress::downKey, 4},        {5, 1, juce::KeyPress::downKey, 2},
        {25, 4, juce::KeyPress::pageDownKey, 7},   {25, 2, juce::KeyPress::pageUpKey, 0},
        {25, 23, juce::KeyPress::pageDownKey, 24},
    };
    for (const Case& c : cases)
    {
        SCList& list = ItemList(c.mItems);
        Click(list, c.mStart);
        // The key counts as handled even when the index cannot move, as with Up on the first item.
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(c.mKey)));
        EXPECT_EQ(list.GetCurrentIndex(), c.mExpected) << c.mItems << " " << c.mStart << " " << c.mKey;
        EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{c.mExpected});
    }
    // Other keys pass on; a list without items clears its current index.
    SCList& list = ItemList(2);
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    // The only child is called E_Item_2. With no E_Item_1 before it the list counts no items,
    // although it has a child.
    ASSERT_TRUE(Build(R"(<sclist title="E" x="0" y="0" w="100" h="40"><smartcomponent title="E_Item_2" )"
                      R"(x="0" y="0" w="10" h="10"/></sclist>)"))
        << Error();
    SCList& empty = Get<SCList>("E");
    EXPECT_EQ(empty.GetItemCount(), 0);
    // An arrow key is still reported as handled on a list without items, and the current index
    // reads -1 afterwards.
    EXPECT_TRUE(empty.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(empty.GetCurrentIndex(), -1);
}

TEST_F(ItemListTest, TheFirstHeldKeyInOrderMovesTheSelection)
{
    SCList& list = ItemList(25);
    Click(list, 10);
    // A window of the toolkit's own that the keyboard tells which keys are down.
    juce::Component window;
    window.setBounds(0, 0, 40, 40);
    // The native window receives the key events; the list is not placed in it and gets its keys
    // through direct keyPressed calls.
    window.addToDesktop(0);
    ASSERT_NE(window.getPeer(), nullptr);
    // The window's mapping is the X server's, which the toolkit does not report.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    ASSERT_TRUE(SendXKey(window.getPeer()->getNativeHandle(), "Up", true));
    // The toolkit knows a key is down only after it has processed the event, so the message loop
    // is pumped until the state shows. Calling keyPressed earlier could find nothing held and let
    // Page Down win.
    ASSERT_TRUE(testsupport::PumpUntil([] { return juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::upKey); }));
    // Page Down pressed while Up is held: Up comes first and moves.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey)));
    // Up moves 10 to 9; had Page Down counted, the index would be 13.
    EXPECT_EQ(list.GetCurrentIndex(), 9);
    // Up has to be released, and seen to be released, before the next step, or it would again take
    // precedence over the key passed in.
    ASSERT_TRUE(SendXKey(window.getPeer()->getNativeHandle(), "Up", false));
    ASSERT_TRUE(testsupport::PumpUntil([] { return !juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::upKey); }));
    // With nothing held (a key the host forwards) the event's own key counts.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey)));
    // Page Down now moves by its own three: 9 + 3 = 12.
    EXPECT_EQ(list.GetCurrentIndex(), 12);
}

TEST_F(ItemListTest, HandledKeysAndABadReorganisationAreLogged)
{
    SCList& list = ItemList(25, R"(fit-on-child-resize="1")");
    Click(list, 10);
    sctest::GuiLog log;
    for (const int key :
         {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey})
        list.keyPressed(juce::KeyPress(key));
    // Home is not one of the list's keys, so it must add no notice to the four expected below.
    list.keyPressed(juce::KeyPress(juce::KeyPress::homeKey));
    std::vector<std::string> notices;
    // Only notices of the gui category are kept, so other lines in the log do not disturb the
    // exact comparison.
    for (const uitest::LogLine& line : log.TakeLines())
        if (line.mCategory == "gui" && line.mLevel == "notice")
            notices.push_back(line.mText);
    // Each text gives the index after the move: from 10, Up gives 9, Down 10, Page Up 7 and Page
    // Down 10.
    EXPECT_EQ(notices, (std::vector<std::string>{"Upkey pressed on SCList S, current idx = 9",
                                                 "Downkey pressed on SCList S, current idx = 10",
                                                 "pageUpKey pressed on SCList S, current idx = 7",
                                                 "pageDownKey pressed on SCList S, current idx = 10"}));

    // A start past the items is logged and changes nothing; the next
    // resize still reorganises.
    const int height = list.getHeight();
    // The list has 25 items, so 27 lies past the end.
    list.ReorganizeToFit(27);
    bool logged = false;
    // Searches for the message inside each line's text rather than comparing the whole, and one
    // matching line is enough.
    for (const uitest::LogLine& line : log.TakeLines())
        logged = logged || (line.mCategory == "gui" && line.mLevel == "error" &&
                            line.mText.find("SCList: ReorganizeToFit called with invalid index 27 (size = 25)") !=
                                std::string::npos);
    EXPECT_TRUE(logged);
    EXPECT_EQ(list.getHeight(), height);
    EXPECT_EQ(list.GetVisibleCount(), 25);
    // Growing the first item from 20 to 30 pixels must push the second from y = 20 to y = 30,
    // which shows that the refused call did not leave reorganising blocked.
    list.GetItem(0)->setSize(100, 30);
    EXPECT_EQ(list.GetItem(1)->getY(), 30);
}

TEST_F(ItemListTest, ClearButtonsAnnounceAndHighlightingFollowsTheSelection)
{
    SCList& list = ItemList(3, R"(active-color="FF00FF00")");
    Click(list, 1);
    mSignals.clear();
    auto& clean = Get<Button>("S_Item_1_Clean");
    // The clear button itself is passed as the clicked component. The list answers with the index
    // of the item that owns it, 0, and leaves the selection on 1 without announcing a new current
    // item.
    list.onSmartComponentClicked(&clean, MouseAt(clean, 2.0f, 2.0f));
    EXPECT_EQ(mSignals, std::vector<std::string>{"SCList_CleanItem S 0"});
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{1});
    const auto background = [&list](int inIndex) {
        return list.GetItem(inIndex)->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook);
    };
    EXPECT_EQ(background(1), juce::Colour(0xFF00FF00u));
    // A plain click moves the highlight: the item that loses the selection gets back the
    // background from its own node, not a default colour.
    Click(list, 2);
    EXPECT_EQ(background(1), juce::Colour(0xFF101010u));
    EXPECT_EQ(background(2), juce::Colour(0xFF00FF00u));
    // The slot selects by index without a click, and must move the highlight just as a click does.
    sctest::CallSlot<void(int)>(list, "SCList_UpdateLastActive", 0);
    EXPECT_EQ(list.GetSelectedIndices(), std::vector<int>{0});
    EXPECT_EQ(background(2), juce::Colour(0xFF101010u));
    const juce::Image picture = sctest::Paint(list, "sclist_highlight");
    // The first sample lies in item 0 (y 0 to 20) and the second in item 1 (y 20 to 40). At x = 40
    // both are clear of the clear button, which starts at x = 80.
    EXPECT_EQ(picture.getPixelAt(40, 10), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(picture.getPixelAt(40, 30), juce::Colour(0xFF101010u));
}

TEST_F(ItemListTest, FittedListsStackVisibleItemsAfterAResize)
{
    SCList& list = ItemList(4, R"(fit-on-child-resize="1")");
    list.GetItem(2)->setVisible(false);
    EXPECT_EQ(list.GetVisibleCount(), 3);
    // Hiding an item does not restack the list by itself: item 3 stays at 3 * 20 = 60 until some
    // item is resized.
    EXPECT_EQ(list.GetItem(3)->getY(), 60);
    // The resize triggers the stacking, which skips the hidden item: item 0 ends at 20, item 1 at
    // 20 + 50 = 70, item 3 starts there and ends at 90, the new height of the list.
    list.GetItem(1)->setSize(100, 50);
    EXPECT_EQ(list.GetItem(3)->getY(), 70);
    EXPECT_EQ(list.getHeight(), 90);
    EXPECT_EQ(list.GetItem(0)->getWidth(), 100);
}

// A list that grows with its items paints its own background over its whole
// new height, not only over the height its node gave it.
TEST_F(WidgetBuildTest, FittedListsPaintTheirBackgroundOverTheirNewHeight)
{
    ASSERT_TRUE(Build(R"(<sclist title="S" x="0" y="0" w="100" h="20" check-bounds="0" fit-on-child-resize="1" )"
                      R"(bg-color="FF0000FF"><smartcomponent title="S_Item_1" x="0" y="0" w="100" h="20"/>)"
                      "</sclist>"))
        << Error();
    SCList& list = Get<SCList>("S");
    // The item has no background of its own, so the pixels sampled below show what the list
    // paints. Of the two, y = 50 lies in the part gained by growing from 20 to 60.
    list.GetItem(0)->setSize(100, 60);
    ASSERT_EQ(list.getHeight(), 60);
    const juce::Image picture = sctest::Paint(list, "sclist_fitted_background");
    EXPECT_EQ(picture.getPixelAt(50, 10), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(picture.getPixelAt(50, 50), juce::Colour(0xFF0000FFu));
}

// Fixture for the template list tests. Dyna builds a list D whose template Row, 40 by 30, holds a
// Knob; tests add list attributes and, where needed, a signals node that is placed ahead of the
// template.
class TemplateListTest : public WidgetBuildTest
{
protected:
    DynaList& Dyna(const std::string& inAttributes, const std::string& inSignals = {})
    {
        const std::string node = R"(<dynalist title="D" x="0" y="0" w="100" h="200" template-comp="Row" )" +
                                 inAttributes + ">" + inSignals +
                                 R"(<smartcomponent title="Row" x="0" y="0" w="40" h="30" check-bounds="0">)"
                                 R"(<smartcomponent title="Knob" x="5" y="5" w="20" h="20"/></smartcomponent>)"
                                 "</dynalist>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<DynaList>("D");
    }
};

TEST_F(TemplateListTest, CopiesAreNamedAfterTheirIndexAndConnectInsideThemselves)
{
    // The connection is written with the template's names. In each copy both ends get that copy's
    // index, so 1Knob is joined to 1Row and to no other row.
    const std::string signals = "<signals><connect src=\"Knob\" signal=\"SwitchToNotVisible\" dest=\"Row\" "
                                "slot=\"CloseComponentVoid\"/></signals>";
    DynaList& list = Dyna(R"(initial-nb-elem="3")", signals);
    ASSERT_EQ(list.GetItemCount(), 3);
    // The template itself stays hidden and is not among the three items counted.
    EXPECT_FALSE(list.GetTemplate()->isVisible());
    for (int i = 0; i < 3; ++i)
    {
        SmartComponent* row = list.GetItem(i);
        EXPECT_EQ(row->getName(), juce::String(i) + "Row");
        EXPECT_TRUE(row->isVisible());
        SmartComponent* knob = row->FindChild(std::to_string(i) + "Knob", false);
        EXPECT_NE(knob, nullptr) << i;
    }
    // Hiding one knob fires its signal and closes its own row; rows 0 and 2 staying visible shows
    // that the connections do not cross between copies.
    list.GetItem(1)->FindChild("1Knob", false)->setVisible(false);
    EXPECT_FALSE(list.GetItem(1)->isVisible());
    EXPECT_TRUE(list.GetItem(0)->isVisible());
    EXPECT_TRUE(list.GetItem(2)->isVisible());
    // The slots grow and shrink the list; an empty list is as high as the padding.
    sctest::CallSlot<void()>(list, "EmplaceBack");
    EXPECT_EQ(list.GetItem(3)->getName(), "3Row");
    // Shrinking takes copies off the end, and a removed copy can no longer be found as a child of
    // the list.
    sctest::CallSlot<void(int)>(list, "Resize", 1);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.FindChild("2Row", false), nullptr);
    sctest::CallSlot<void()>(list, "DeleteBack");
    // The first call removes the last copy; this one meets an empty list and must leave the count
    // at 0.
    sctest::CallSlot<void()>(list, "DeleteBack");
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.getHeight(), 0);
}

TEST_F(TemplateListTest, GridWrapsAtTheContainerWidth)
{
    DynaList& list = Dyna(R"(display="grid" padding="5" initial-nb-elem="3")");
    // Lays the copies out at once, so the positions below can be read without waiting for a later
    // layout.
    list.LayoutChildren();
    EXPECT_EQ(list.GetItem(0)->getPosition(), juce::Point<int>(5, 5));
    // The second copy starts at 5 + 40 + 5 = 50 and ends at 90. A third would start at 95 and pass
    // the width of 100, so it wraps to y = 5 + 30 + 5 = 40.
    EXPECT_EQ(list.GetItem(1)->getPosition(), juce::Point<int>(50, 5));
    EXPECT_EQ(list.GetItem(2)->getPosition(), juce::Point<int>(5, 40));
    // Grid copies keep the template's size, and their children theirs.
    EXPECT_EQ(list.GetItem(2)->FindChild("2Knob", false)->getBounds(), juce::Rectangle<int>(5, 5, 20, 20));
    // Two rows of copies: 5 + 2 * (30 + 5) = 75. With no copies only the leading padding of 5 is
    // left.
    EXPECT_EQ(list.getHeight(), 75);
    sctest::CallSlot<void(int)>(list, "Resize", 0);
    EXPECT_EQ(list.getHeight(), 5);
}

// A copy takes its template's look: what the GUI file gives the row shows on
// every copy.
TEST_F(WidgetBuildTest, TemplateCopiesTakeTheTemplatesLook)
{
    ASSERT_TRUE(Build(R"(<dynalist title="D" x="0" y="0" w="100" h="200" template-comp="Row" initial-nb-elem="2">)"
                      R"(<smartcomponent title="Row" x="0" y="0" w="40" h="30" bg-color="FF00FF00" check-bounds="0">)"
                      R"(<smartcomponent title="Knob" x="5" y="5" w="20" h="20" bg-color="FFFF0000"/></smartcomponent>)"
                      "</dynalist>"))
        << Error();
    DynaList& list = Get<DynaList>("D");
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        SmartComponent* row = list.GetItem(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
                  juce::Colour(0xFF00FF00u));
        // The nested part is checked too, since the look has to be carried over at every level of
        // the row and not just at its top.
        SmartComponent* knob = row->FindChild(std::to_string(i) + "Knob", false);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
                  juce::Colour(0xFFFF0000u));
    }
}

TEST_F(TemplateListTest, VerticalListsStackTheirCopies)
{
    DynaList& list = Dyna(R"(padding="2" initial-nb-elem="2")");
    list.LayoutChildren();
    // One padding at the top, then each copy with its own: 2 + 2 * 32 = 66.
    EXPECT_EQ(list.getHeight(), 2 + 2 * (2 + 30));
    // A vertical list stretches its copies to its own width, here from the template's 40 to 100;
    // the padding does not narrow them.
    EXPECT_EQ(list.GetItem(0)->getWidth(), 100);
    // With whole pixels this means that the first copy's bottom is at or above the second's top,
    // so the copies do not overlap.
    EXPECT_LT(list.GetItem(0)->getBottom(), list.GetItem(1)->getY() + 1);
}

// The list keeps the container's own settings: flex attributes written on
// its node are not read, whatever they say.
TEST_F(TemplateListTest, FlexAttributesOnTheListAreNotRead)
{
    // Each value differs from the setting expected below, for example a duration of 50 against
    // 500, so reading any of them would show. The words given for align-items and wrap must not
    // make the build fail either.
    DynaList& list = Dyna(R"(initial-nb-elem="2" animate-resize="1" animation-duration="50" easing-type="Linear"
                             align-items="sideways" wrap="never")");
    EXPECT_FALSE(list.mAnimateResize);
    EXPECT_EQ(list.mAnimationDuration, 500);
    EXPECT_EQ(list.mEasingType, static_cast<int>(Vorlake::JuceVorlakeLib::EasingCurve::FromName("OutQuad")));
    EXPECT_EQ(list.GetFlexBox().alignItems, juce::FlexBox::AlignItems::flexStart);
    EXPECT_EQ(list.GetFlexBox().flexWrap, juce::FlexBox::Wrap::noWrap);
    EXPECT_EQ(list.GetFlexBox().flexDirection, juce::FlexBox::Direction::column);
}

TEST_F(WidgetBuildTest, TemplateListsPaintTheirBackgroundAsTheyGrow)
{
    ASSERT_TRUE(Build(R"(<dynalist title="D" x="0" y="0" w="100" h="10" template-comp="Row" initial-nb-elem="3" )"
                      R"(bg-color="FF0000FF"><smartcomponent title="Row" x="0" y="0" w="40" h="30" check-bounds="0"/>)"
                      "</dynalist>"))
        << Error();
    DynaList& list = Get<DynaList>("D");
    list.LayoutChildren();
    // Three copies of 30 pixels without padding make 90, well past the 10 the node gave.
    ASSERT_EQ(list.getHeight(), 90);
    const juce::Image picture = sctest::Paint(list, "dynalist_grown_background");
    EXPECT_EQ(picture.getPixelAt(50, 5), juce::Colour(0xFF0000FFu));
    // This sample lies in the third copy, below the original height. The rows have no background,
    // so the colour has to come from the list.
    EXPECT_EQ(picture.getPixelAt(50, 80), juce::Colour(0xFF0000FFu));
}

// Copies of a shadowed row keep its shadow at their own height, and a
// progress bar in the row stays a progress bar in every copy.
TEST_F(WidgetBuildTest, TemplateCopiesKeepShadowersAndProgressBars)
{
    ASSERT_TRUE(Build(R"(<dynalist title="D" x="0" y="0" w="100" h="200" template-comp="Row" initial-nb-elem="2">)"
                      R"(<smartcomponent title="Row" x="0" y="0" w="60" h="40" check-bounds="0">)"
                      R"(<shadower title="Shade" x="0" y="0" w="60" h="20" radius="6" off-x="2" off-y="4" alpha="0.5">)"
                      R"(<smartcomponent title="Face" x="5" y="5" w="40" h="10"/></shadower>)"
                      R"(<progressbar title="Bar" x="0" y="25" w="60" h="10"/></smartcomponent></dynalist>)"))
        << Error();
    DynaList& list = Get<DynaList>("D");
    // The template keeps the plain titles while each copy's parts carry its index, so Shade is
    // compared with 0Shade and 1Shade.
    const auto* model = dynamic_cast<Shadower*>(list.GetTemplate()->FindChild("Shade", true));
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        const std::string prefix = std::to_string(i);
        auto* shade = dynamic_cast<Shadower*>(list.GetItem(i)->FindChild(prefix + "Shade", true));
        ASSERT_NE(shade, nullptr) << i;
        // The same distances relative to the height, so the same shadow at the same height.
        EXPECT_FLOAT_EQ(shade->GetRadius(), model->GetRadius());
        EXPECT_FLOAT_EQ(shade->GetOffsetX(), model->GetOffsetX());
        EXPECT_FLOAT_EQ(shade->GetOffsetY(), model->GetOffsetY());
        // The radius is held as a fraction of the component's height: 6 pixels on a height of 20
        // give 0.3.
        EXPECT_FLOAT_EQ(shade->GetRadius(), 6.0f / 20.0f);
        EXPECT_EQ(shade->GetDropShadow().colour, model->GetDropShadow().colour);
        // The cast yields null if the copy was made as a plain component, so this checks the type
        // and not only that a child of that name exists.
        EXPECT_NE(dynamic_cast<ProgressBar*>(list.GetItem(i)->FindChild(prefix + "Bar", true)), nullptr) << i;
    }
}

TEST_F(WidgetBuildTest, TemplateCopiesKeepTheKindsOfTheirParts)
{
    // A grid keeps each copy at the template's size.
    ASSERT_TRUE(Build(R"(<dynalist title="D" x="0" y="0" w="200" h="200" template-comp="Row" initial-nb-elem="2" )"
                      R"(display="grid"><smartcomponent title="Row" x="0" y="0" w="150" h="40" check-bounds="0">)"
                      R"(<button title="Push" x="0" y="0" w="20" h="20" monostable="1"/>)"
                      R"(<button title="Switch" x="20" y="0" w="20" h="20"/>)"
                      R"(<spinner title="Spin" x="40" y="0" w="20" h="20" period="0.8"/>)"
                      R"(<smartcomponentmousegroup title="Group" x="60" y="0" w="20" h="20"/>)"
                      R"(<flex-vertical title="Column" x="80" y="0" w="40" h="40">)"
                      R"(<smartcomponent title="Cell" x="0" y="0" w="40" h="10"/></flex-vertical>)"
                      R"(</smartcomponent></dynalist>)"))
        << Error();
    DynaList& list = Get<DynaList>("D");
    SmartComponent& model = *list.GetTemplate();
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const std::string prefix = std::to_string(i);
        SmartComponent& row = *list.GetItem(i);
        // Looks a part up by its template title with the copy's index in front, so "Push" finds
        // 0Push in the first copy.
        const auto part = [&](const char* inName) { return row.FindChild(prefix + inName, true); };
        auto* push = dynamic_cast<Button*>(part("Push"));
        auto* toggle = dynamic_cast<Button*>(part("Switch"));
        ASSERT_NE(push, nullptr);
        ASSERT_NE(toggle, nullptr);
        // The two buttons differ in the monostable attribute: with it set to 1 the button does not
        // toggle, without it the button does. Having both in one row shows that the copy takes the
        // setting from its own source.
        EXPECT_FALSE(push->IsToggle());
        EXPECT_TRUE(toggle->IsToggle());
        // The copy turns at the template's speed.
        auto* spin = dynamic_cast<Spinner*>(part("Spin"));
        ASSERT_NE(spin, nullptr);
        EXPECT_NEAR(spin->GetAngularStep(), dynamic_cast<Spinner*>(model.FindChild("Spin", true))->GetAngularStep(),
                    1e-6);
        EXPECT_NE(dynamic_cast<SmartComponentMouseGroup*>(part("Group")), nullptr);
        EXPECT_NE(dynamic_cast<Flex*>(part("Column")), nullptr);
        EXPECT_NE(part("Cell"), nullptr);
        // The flex container keeps its place and size inside the copy, and the cell it holds is
        // copied along with it.
        EXPECT_EQ(part("Column")->getBounds(), juce::Rectangle<int>(80, 0, 40, 40));
    }
}

TEST_F(TemplateListTest, BuildErrorsNameWhatIsMissing)
{
    // A node that must fail to build, and a piece of the error text it must produce.
    struct Case
    {
        std::string mNode;
        const char* mMessage;
    };
    const std::string row = R"(<smartcomponent title="Row" x="0" y="0" w="40" h="30" check-bounds="0"/>)";
    // The two cases with an unknown signal end need initial-nb-elem="1", because names are
    // resolved as a copy is connected; hence 0Knob in the message. The last case creates no copies
    // and still fails, so a missing signal attribute is found without any.
    const std::vector<Case> cases{
        {R"(<dynalist title="D" x="0" y="0" w="100" h="100">)" + row + "</dynalist>",
         "Attribute (template-comp) required not defined"},
        {R"(<dynalist title="D" x="0" y="0" w="100" h="100" template-comp="Nope">)" + row + "</dynalist>",
         "D: can't find template_comp 'Nope'. Must be a direct child of D."},
        {R"(<dynalist title="D" x="0" y="0" w="100" h="100" template-comp="Row" initial-nb-elem="1">)"
         R"(<signals><connect src="Knob" signal="IsShown" dest="Row" slot="SetText"/></signals>)" +
             row + "</dynalist>",
         "D: can't find signal src 0Knob"},
        {R"(<dynalist title="D" x="0" y="0" w="100" h="100" template-comp="Row" initial-nb-elem="1">)"
         R"(<signals><connect src="Row" signal="IsShown" dest="Knob" slot="SetText"/></signals>)" +
             row + "</dynalist>",
         "D: can't find signal dest 0Knob"},
        {R"(<dynalist title="D" x="0" y="0" w="100" h="100" template-comp="Row">)"
         R"(<signals><connect src="Row" dest="Row" slot="SetText"/></signals>)" +
             row + "</dynalist>",
         "Attribute (signal) required not defined"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mNode)) << c.mNode;
        // Only part of the error is compared, which leaves room for the builder to add context
        // around the message.
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

} // namespace
