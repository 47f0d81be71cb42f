// The filter entry lists of the preset browser: their layout arithmetic, the
// options read from GUI XML, the element pool, selection and its signals,
// the not-matching modes, keyboard navigation and the editable element.
#include "WidgetTestSupport.h"
#include "tests/basictools/XmlTestSupport.h"
#include "tests/support/MessageLoopWaits.h"
#include "tests/support/MessagePopupParts.h"

#include "NameValidator.h"
#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/EditableButton.h"
#include "PresetBrowser/EditableSmartFilledComponent.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "PresetBrowser/SmartFilledComponentLayout.h"
#include "PresetBrowser/SmartFilledController.h"
#include "PresetBrowser/SmartFilledImages.h"
#include "PresetBrowser/SmartFilledTypes.h"
#include "PresetBrowser/SmartSearchBar.h"
#include "widgets/TextBox.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <set>

namespace
{
using namespace widgettest;
using Vorlake::JuceVorlakeLib::SmartFilledController;
namespace layout = Vorlake::JuceVorlakeLib::FilterListLayout;

// -- Layout arithmetic ------------------------------------------------------------------------

TEST(FilterListLayout, GridCellsAndListHeights)
{
    // A row gives the inputs first (width, entries per row, padding, scale, then column, row and
    // unscaled item height) and the expected cell width and position last.
    struct Cell
    {
        int mWidth, mPerRow, mPadding;
        float mScale;
        int mColumn, mRow, mItemHeight;
        int mCell, mX, mY;
    };
    // The cell is the width less the smallest gaps, shared out and rounded down: (400 - 3 x 10) /
    // 4 = 92.5 gives 92. What rounding leaves goes back into the gaps, (400 - 4 x 92) / 3 = 10.67,
    // so column 3 starts at 3 x 102.67 = 308 and the last cell ends exactly at 400. The rows use
    // the same gap: with cells of 99 in 300 it is 1.5, and row 2 starts at 2 x 41.5 = 83. In the
    // scaled case the item height doubles too, 40 + 20 = 60.
    const Cell cells[] = {
        // 400 over four with padding 10: cells of 92, gaps of 10.67.
        {400, 4, 10, 1.0f, 1, 1, 30, 92, 102, 40},
        {400, 4, 10, 1.0f, 3, 0, 30, 92, 308, 0},
        // Padding 0 still leaves one pixel between cells.
        {300, 3, 0, 1.0f, 1, 2, 40, 99, 100, 83},
        // One column: the cell is the whole width.
        {100, 1, 5, 1.0f, 0, 2, 20, 100, 0, 50},
        // At scale 2 the padding doubles.
        {400, 2, 10, 2.0f, 1, 1, 20, 190, 210, 60},
    };
    for (const Cell& c : cells)
    {
        const layout::Grid grid = layout::GridGeometry(c.mWidth, c.mPerRow, c.mPadding, c.mScale);
        EXPECT_EQ(grid.mCell, c.mCell) << c.mWidth << "/" << c.mPerRow;
        EXPECT_EQ(layout::GridCellX(grid, c.mColumn), c.mX) << c.mWidth << "/" << c.mPerRow;
        EXPECT_EQ(layout::GridCellY(grid, c.mRow, c.mItemHeight, c.mScale), c.mY) << c.mWidth << "/" << c.mPerRow;
    }

    struct Height
    {
        std::int64_t mRows;
        int mItemHeight, mPadding;
        bool mBottom;
        float mScale;
        int mHeight;
    };
    // An empty list still has a height, 1 pixel at scale 1 and 2 at scale 2, and the bottom flag
    // adds nothing to it. With three rows the same flag adds 30 pixels, 83 against 113.
    const Height heights[] = {
        {3, 20, 5, false, 1.0f, 83}, {3, 20, 5, true, 1.0f, 113}, {0, 20, 5, false, 1.0f, 1},
        {0, 20, 5, true, 2.0f, 2},   {1, 40, 0, false, 1.0f, 41}, {2, 20, 5, false, 1.5f, 85},
    };
    for (const Height& h : heights)
        EXPECT_EQ(layout::ListHeight(h.mRows, h.mItemHeight, h.mPadding, h.mBottom, h.mScale), h.mHeight)
            << h.mRows << " rows, bottom " << h.mBottom << ", scale " << h.mScale;
}

TEST(FilterListLayout, PagesAndFlowRows)
{
    struct Page
    {
        int mFirst, mPerRow, mCount;
        bool mForward;
        int mNext;
    };
    // A page moves by one entry less than a row holds, so one entry of the old page stays in
    // sight: four per row go 0, 3, 6. The start never passes count less row, 10 - 4 = 6, nor falls
    // below 0. With one entry per row the step is still 1, since 1 - 1 would never move, and with
    // 0 per row the position stays as it is.
    const Page pages[] = {
        {0, 4, 10, true, 3},  {3, 4, 10, true, 6}, {6, 4, 10, true, 6}, {6, 4, 10, false, 3}, {3, 4, 10, false, 0},
        {0, 4, 10, false, 0}, {0, 4, 3, true, 0},  {0, 1, 5, true, 1},  {4, 1, 5, true, 4},   {2, 0, 10, true, 2},
    };
    for (const Page& p : pages)
        EXPECT_EQ(layout::PageStep(p.mFirst, p.mPerRow, p.mCount, p.mForward), p.mNext)
            << p.mFirst << " by " << p.mPerRow << " of " << p.mCount << (p.mForward ? " forward" : " back");
    EXPECT_EQ(layout::LastPageStart(4, 10), 6);
    // Three entries fit in a row of four, so the last page is also the first; 3 - 4 must not give
    // a negative start.
    EXPECT_EQ(layout::LastPageStart(4, 3), 0);

    // A padding of 0 still gives a gap of one pixel, as in the grid; otherwise padding times
    // scale, 4 x 1.5 = 6.
    EXPECT_FLOAT_EQ(layout::FlowGap(0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(layout::FlowGap(4, 1.5f), 6.0f);
    // Used width, gap and new entry are added up: 60 + 1 + 40 = 101 is over 100 and wraps, 59 + 1
    // + 40 = 100 is not.
    EXPECT_TRUE(layout::FlowWraps(60, 40, 1.0f, 100));
    EXPECT_FALSE(layout::FlowWraps(59, 40, 1.0f, 100)) << "exactly the row's width still fits";
    EXPECT_TRUE(layout::FlowWraps(0, 300, 1.0f, 100)) << "a chip wider than the row starts a row of its own";
}

TEST(FilterListLayout, MiddleEllipsisKeepsWholeCharacters)
{
    // The limit counts the bytes kept, without the three dots. The tail takes 4 of them and the
    // head the rest: a limit of 10 keeps "Electr" and "anos". A limit below 4 leaves no head, so 2
    // still shows "...anos". A limit of 0 switches the cut off, and a text of exactly the limit,
    // 15 here, stays whole.
    const std::pair<std::pair<const char*, int>, const char*> cases[] = {
        {{"Electric Pianos", 10}, "Electr...anos"},
        {{"Electric Pianos Vintage", 12}, "Electric...tage"},
        {{"Electric Pianos", 0}, "Electric Pianos"},
        {{"Electric Pianos", 15}, "Electric Pianos"},
        {{"Bass", 10}, "Bass"},
        // "é" is two bytes: a cut inside it moves to its start (head) or end (tail).
        {{"Caf\xC3\xA9 Noir Band", 8}, "Caf...Band"},
        {{"Caf\xC3\xA9 Noir Band", 9}, "Caf\xC3\xA9...Band"},
        {{"Pianos\xE2\x82\xAC\xE2\x82\xAC", 9}, "Piano...\xE2\x82\xAC"},
        {{"Electric Pianos", 2}, "...anos"},
    };
    for (const auto& [input, expected] : cases)
    {
        const std::string result = EllipsizeMiddle(input.first, input.second);
        EXPECT_EQ(result, expected) << input.first << " at " << input.second;
        // Half of a multi-byte character at either cut would make the text invalid UTF-8, whatever
        // the expected string says.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(result.c_str(), static_cast<int>(result.size()))) << result;
    }
}

// -- Built lists ----------------------------------------------------------------------------

const std::string kPopup = R"(<message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                           kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)";

// Builds lists from GUI XML and drives them as a user would. Mouse events go straight to an
// element through Click(). Keyboard tests first need OnDesktop(), because JUCE gives the focus to
// showing components and Press() goes through the window's peer.
class FilterListTest : public WidgetBuildTest
{
protected:
    bool BuildLists(const std::string& inComponents, const std::string& inStyles = {})
    {
        // The popup is added to every build made here, since a list fails to build without a
        // MessagePopup component. A test of that failure has to call Build itself.
        return Build(inComponents + kPopup, inStyles);
    }
    SimpleFilledComponent& List(const char* inName = "L") { return Get<SimpleFilledComponent>(inName); }
    // Elements past the current entries stay in the pool but hidden, so the texts on screen are
    // those of the visible elements, not of the whole pool.
    static std::vector<std::string> Shown(const SimpleFilledComponent& inList)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < inList.GetPoolSize(); ++i)
            if (inList.GetElement(i).isVisible())
                names.push_back(inList.GetElement(i).GetText());
        return names;
    }
    // The same modifiers go into press and release, so a right click is a right click in both
    // halves.
    static void Click(EditableButton& ioElement, juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
    {
        ioElement.mouseDown(MouseAt(ioElement, 3, 3, inMods));
        ioElement.mouseUp(MouseAt(ioElement, 3, 3, inMods));
    }
    bool OnDesktop()
    {
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        // Adding the window and showing it may post messages; they are run here so that the focus
        // and size are settled before the test goes on.
        testsupport::PumpPosted();
        return mRoot->isShowing();
    }
    void TearDown() override
    {
        // The window leaves the desktop while the fixture is still whole. The root can be null: a
        // test may reset it, and the browser fixture does so before calling this.
        if (mRoot != nullptr && mRoot->isOnDesktop())
            mRoot->removeFromDesktop();
    }
    // A key as the toolkit delivers it: to the focused component, then up its parents.
    bool Press(int inKey, juce::ModifierKeys inMods = {})
    {
        // getPeer() is null for a component without a window, so OnDesktop() has to have succeeded
        // before a key is pressed.
        return mRoot->getPeer()->handleKeyPress(juce::KeyPress(inKey, inMods, 0));
    }
};

TEST_F(FilterListTest, SettingsComeFromTheNodeThenItsStyle)
{
    // List L takes its item height, padding and row limit from the style S and everything else
    // from its own node; list M has no style and writes its options out.
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="200" predefined-style="S"
                                 elem-by-row="2 + 1" not-matching="HIDE" separator="0.5" last-element-name="More"
                                 default-selected="Bass, Lead" item-bg-color="FF102030" nb-char-before-ellipsize="12"/>
                               <simplefilledcomponent title="M" x="0" y="100" w="200" item-h="18" cross="0"
                                 last-element="1" last-element-name="More" not-matching="show"/>)",
                           R"(<predefined-style title="S" item-h="40" padding="3" max-rows="2"/>)"))
        << Error();
    const SmartFilledSettings& s = List().GetSettings();
    EXPECT_EQ(s.mItemHeight, 40) << "item-h from the style";
    EXPECT_EQ(s.mPadding, 3);
    EXPECT_EQ(s.mMaxRows, 2);
    EXPECT_EQ(s.mElemByRow, 3) << "an expression";
    EXPECT_EQ(s.mNotMatching, NotMatchingMode::kObscure) << "HIDE in capitals keeps the default";
    // The separator option is a number taken as a switch: 0.5 is not zero, so it is on.
    EXPECT_TRUE(s.mSeparator);
    EXPECT_FALSE(s.mLastElement);
    EXPECT_EQ(s.mLastElementName, "") << "ignored without last-element";
    EXPECT_EQ(s.mDefaultSelected, "Bass, Lead") << "one name";
    EXPECT_EQ(s.mItemBgColour, 0xFF102030u);
    // A colour nobody wrote stays at a marker value instead of becoming black, so later code can
    // tell "not set" from a chosen colour.
    EXPECT_EQ(s.mItemActiveColour, kUnsetArgb);
    EXPECT_EQ(s.mCharsBeforeEllipsis, 12);
    EXPECT_FLOAT_EQ(s.mHighlightAlpha, 0.6f);
    EXPECT_EQ(s.mImageType, "png");
    // The node gives no h, so the height comes from item-h, which here arrives through the style.
    EXPECT_EQ(List().getHeight(), 40) << "the list starts item-h high";
    const SmartFilledSettings& m = List("M").GetSettings();
    EXPECT_FALSE(m.mSeparator);
    EXPECT_FALSE(m.mCross);
    EXPECT_TRUE(m.mLastElement);
    EXPECT_EQ(m.mLastElementName, "More");
    EXPECT_EQ(m.mNotMatching, NotMatchingMode::kShow);
}

TEST_F(FilterListTest, ZeroEntriesPerRowWrittenOutIsTheFlowLayout)
{
    // A GUI file may write the default: the list flows as without the attribute.
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="200" item-h="20" elem-by-row="0"/>
                              <simplefilledcomponent title="M" x="0" y="100" w="200" item-h="20"/>)"))
        << Error();
    EXPECT_EQ(List().GetSettings().mElemByRow, 0);
    for (SimpleFilledComponent* list : {&List(), &List("M")})
        list->Fill({"Bass", "Keys", "Lead"});
    // Bounds are relative to the parent, so the two lists can be compared entry by entry although
    // one sits 100 pixels lower.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(List().GetElement(i).getBounds(), List("M").GetElement(i).getBounds()) << i;
}

TEST_F(FilterListTest, BadOptionsFailTheBuildNamingTheAttribute)
{
    // The first text of a pair is pasted into the node as its attributes, the second is the part
    // of the message that has to appear. The cases are a missing item height, two negative counts
    // and an expression where a plain whole number is needed.
    const std::pair<const char*, const char*> cases[] = {
        {R"(elem-by-row="3")", "Attribute (item-h) required not defined"},
        {R"(item-h="20" elem-by-row="-2")", "Attribute (elem-by-row) must be 0 or more, not -2"},
        {R"(item-h="20" elem-by-row="2" max-rows="-1")", "Attribute (max-rows) must be 0 or more, not -1"},
        {R"(item-h="20" nb-char-before-ellipsize="2*5")", "Attribute (nb-char-before-ellipsize) must be a whole"},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(BuildLists(std::string(R"(<simplefilledcomponent title="L" x="0" y="0" w="200" h="50" )") +
                                attributes + "/>"))
            << attributes;
        // Searching for a part of the message leaves the builder free to put the place of the
        // error around it.
        EXPECT_NE(Error().find(message), std::string::npos) << attributes << ": " << Error();
    }
    // Build is called directly here, so no popup is added and the missing component is what fails.
    EXPECT_FALSE(Build(R"(<simplefilledcomponent title="L" x="0" y="0" w="200" item-h="20"/>)"));
    EXPECT_NE(Error().find("Mandatory component MessagePopup not found"), std::string::npos) << Error();
}

TEST_F(FilterListTest, PoolGrowsOnlyAndSurplusElementsStayHidden)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="Banks" x="0" y="0" w="300" item-h="20"
                                 display-title-out-of-element="1" title-bounds="0,20,60,10"/>)"))
        << Error();
    SimpleFilledComponent& list = List("Banks");
    list.Fill({"A", "B", "C", "D"});
    ASSERT_EQ(list.GetPoolSize(), 4u);
    // Buttons are named by their position and titles by their text. The position is stable through
    // refills, the text is not.
    EXPECT_EQ(list.GetElement(2).getName(), "Banks filters button 2");
    ASSERT_NE(list.GetTitle(2), nullptr);
    EXPECT_EQ(list.GetTitle(2)->getName(), "Banks title C");
    EXPECT_TRUE(list.GetTitle(3)->isVisible());
    // The address is kept to show later that a longer fill uses this very element again and does
    // not make a new one.
    EditableButton* third = &list.GetElement(2);

    list.Fill({"X", "Y"});
    EXPECT_EQ(list.GetPoolSize(), 4u) << "nothing is destroyed";
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"X", "Y"}));
    EXPECT_FALSE(list.GetTitle(2)->isVisible()) << "the hidden element's title goes with it";
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"X", "Y"}));
    // The pool still has an element at index 2, but no entry does, so a look-up by entry gives
    // null.
    EXPECT_EQ(list.GetEntryComponent(2), nullptr);

    list.Fill({"P", "Q", "R", "S", "T"});
    // Five entries need one element more than the pool of four, so one is made and the four old
    // ones are used again.
    EXPECT_EQ(list.GetPoolSize(), 5u);
    EXPECT_EQ(&list.GetElement(2), third) << "reused before a new one is made";
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"P", "Q", "R", "S", "T"}));
    EXPECT_EQ(list.GetTitle(2)->GetText(), "R");

    // No index outside the pool reaches an element.
    for (const auto& call :
         {std::function<void()>([&] { list.UpdateElement(5); }), std::function<void()>([&] { list.GetElement(99); })})
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "SmartFilledComponent: index out of range");
        }
    }
    // Highlighting and scrolling ignore an index outside the pool, while UpdateElement and
    // GetElement throw. No highlight is left behind by the ignored call.
    list.HighlightElement(99);
    list.ScrollElementIntoView(99);
    EXPECT_FALSE(list.GetHighlighted().has_value());
}

TEST_F(FilterListTest, SpecialEntriesAreNeverSelectedNames)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="300" item-h="20" last-element="1"
                                 last-element-name="More"/>)"))
        << Error();
    SimpleFilledComponent& list = List();
    // The trace writes a signal down as its name, with its value in brackets if it has one. Take()
    // returns what was collected and empties it, so each check sees what happened since the one
    // before.
    sctest::SignalTrace trace;
    trace.WatchText(list, "SelectedNames");
    trace.WatchVoid(list, "LastAdditionalElementClicked");
    trace.WatchVoid(list, "ElementClicked");
    list.Fill({"Bass", " + "});
    ASSERT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", " + ", "More"}));
    // All three elements are switched on directly, the " + " and the extra one included; they are
    // still left out of the selected and visible names.
    for (std::size_t i = 0; i < 3; ++i)
        list.GetElement(i).SetToggleState(true);
    EXPECT_EQ(list.GetSelectedNames(), std::vector<std::string>{"Bass"});
    EXPECT_EQ(list.GetVisibleNames(), std::set<std::string>{"Bass"});
    // SetToggleState changes the look without sending anything. Signals come from clicks and from
    // selecting by name.
    EXPECT_TRUE(trace.Take().empty());

    // The extra element reports itself through a signal of its own. ElementClicked and
    // SelectedNames are watched too, so the single line in the trace shows that they stayed
    // silent.
    Click(list.GetElement(2));
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"LastAdditionalElementClicked"}) << "and nothing else";
    // A right click is the menus': no selection signal.
    Click(list.GetElement(0), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(trace.Take().empty());
    EXPECT_TRUE(list.GetElement(0).GetToggleState()) << "the right button does not toggle";
}

TEST_F(FilterListTest, SelectionByNameAndTheAddedEntry)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="300" item-h="20"/>)")) << Error();
    SimpleFilledComponent& list = List();
    sctest::SignalTrace trace;
    trace.WatchText(list, "SelectedNames");
    trace.WatchText(list, "ComponentChanged");
    trace.WatchInt(list, "IsEmpty");

    // This slot splits its text at the comma, fills the list with the parts and then selects them
    // all.
    sctest::CallSlot<void(const std::string&)>(list, "FillWithNames", std::string("Bass,Lead"));
    EXPECT_EQ(list.GetSelectedNames(), (std::vector<std::string>{"Bass", "Lead"}));
    // The empty brackets show the order: ComponentChanged goes out during the fill, when nothing
    // is selected yet, and the selection that follows sends no signal.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsEmpty(0)", "ComponentChanged()"}))
        << "filled before selecting, and no SelectedNames";

    list.Fill({"a", "b", "c", "d", "e"});
    // Empties the trace so that the signals of the fill do not mix with those of the selection
    // below.
    trace.Take();
    list.SelectItemsByName({"b", "d"}, true);
    // Entry b was on already (the second entry kept its state through the fill).
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"SelectedNames(b)", "SelectedNames(b)", "SelectedNames(b)",
                                                      "SelectedNames(b,d)", "SelectedNames(b,d)"}))
        << "once per element";
    list.Fill({"a", "b", "c"});
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsEmpty(0)", "ComponentChanged(b)"}))
        << "the selection stays with the positions";

    // A typed name already in the list selects it; the " + " entry comes back.
    list.Fill({"a", "b", "a"});
    list.SelectItemsByName({}, false);
    // The last entry stands for the add element that has just taken a typed text. As "a" is in the
    // list already, that last entry turns back into " + " and the first "a" is selected; no second
    // "a" remains.
    list.AddEntry("a");
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"a", "b", " + "}));
    EXPECT_EQ(list.GetSelectedNames(), std::vector<std::string>{"a"});
    list.AddEntry("z");
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"a", "b", " + "})) << "a list ending in + stays";
    list.Fill({"a", "b", "new"});
    // No earlier entry is called "new", so the last one is kept as a real entry, selected, and a "
    // + " is put after it.
    list.AddEntry("new");
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"a", "b", "new", " + "}));
    EXPECT_TRUE(list.IsEntrySelected("new"));
    // An empty list gets its " + " entry, so a name can be typed again.
    list.Fill({});
    // The typed "x" itself is dropped: with no last entry to take it, the list gets its " + " and
    // nothing more.
    list.AddEntry("x");
    EXPECT_EQ(list.GetEntries(), std::vector<std::string>{" + "});

    list.Fill({});
    EXPECT_EQ(trace.Take().back(), "ComponentChanged()");
    // Showing all entries is already the case for a list without a row limit, and with no entries
    // there is no first visible one, hence -1.
    sctest::CallSlot<void(int)>(list, "ShowAll", 1);
    EXPECT_TRUE(list.IsShowingAll()) << "no paging without max-rows";
    EXPECT_EQ(list.GetFirstVisible(), -1);
}

TEST_F(FilterListTest, EntryImagesAndRowSeparators)
{
    // Image paths in the XML are relative to the fixture's folder, so the pictures are written
    // there before the lists are built.
    fs::create_directories(mFolder / "filters");
    for (const char* name : {"Lead", "default"})
    {
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        image.clear(image.getBounds(), juce::Colours::red);
        // The stream is local to one round of the loop, so it is closed and the file complete
        // before a list looks for it.
        juce::FileOutputStream stream(juce::File((mFolder / "filters" / (std::string(name) + ".png")).string()));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="300" elem-by-row="2" item-h="20"
                                 image-path="filters/" separator="1" separator-color="FF00FF00"/>
                              <simplefilledcomponent title="R" x="0" y="100" w="300" elem-by-row="2" item-h="20"
                                 image-path="filters/" element-resize="1" element-bounds="2,3,10,12"/>
                              <simplefilledcomponent title="N" x="0" y="200" w="300" item-h="20" text-display="0"/>)"))
        << Error();
    // element-resize: the entry's picture in a rectangle of the cell, no text;
    // an entry without a picture of its own takes the default one.
    SimpleFilledComponent& resized = List("R");
    resized.Fill({"Lead", "Pad"});
    EXPECT_EQ(resized.GetElement(0).getBounds(), juce::Rectangle<int>(2, 3, 10, 12));
    // "Lead" has a picture of its own and "Pad" takes default.png, so both elements end up with a
    // background image and no text.
    for (std::size_t i : {0u, 1u})
    {
        EXPECT_FALSE(resized.GetElement(i).GetTextDisplay()) << i;
        EXPECT_TRUE(resized.GetElement(i).HasNamedImage("bg-image")) << i;
    }
    // Otherwise an entry shows its name, whatever the list's own text display.
    List("N").Fill({"Lead"});
    EXPECT_TRUE(List("N").GetElement(0).GetTextDisplay());
    SimpleFilledComponent& list = List();
    std::string lead;
    {
        // Loaded through the image manager, as every other picture of the GUI.
        xmltest::LogCapture log;
        // The manager's message is written at info level, so the level is raised for this one call
        // and put back right after it. Otherwise the other tests in the program would run with a
        // changed log.
        const int level = CLog::GetInstance()->GetCategoryLevel("gui");
        CLog::GetInstance()->SetCategoryLevel("gui", kLogInfo);
        lead = list.GetElementImagePath("Lead", false, false);
        CLog::GetInstance()->SetCategoryLevel("gui", level);
        EXPECT_TRUE(log.Contains("[VorlakeImageManager] Load image from file " + lead)) << log.All();
    }
    EXPECT_NE(lead.find("filters/Lead.png"), std::string::npos) << lead;
    // The last argument asks for the default picture when the entry has none: "Pad" gives an empty
    // path without it and default.png with it.
    EXPECT_EQ(list.GetElementImagePath("Pad", false, false), "") << "no image and no default asked for";
    EXPECT_NE(list.GetElementImagePath("Pad", false, true).find("filters/default.png"), std::string::npos);
    // The file is deleted and the same path still comes back, so the look-up is remembered by name
    // and the disk is not asked again.
    fs::remove(mFolder / "filters" / "Lead.png");
    EXPECT_EQ(list.GetElementImagePath("Lead", false, false), lead) << "kept from the first look-up";

    // Five entries in rows of two: one separator above each row after the first.
    list.Fill({"a", "b", "c", "d", "e"});
    // Five entries at two per row make three rows, and the first row has no line above it: two
    // separators.
    ASSERT_EQ(list.GetSeparatorCount(), 2u);
    const int thickness = 2;
    for (std::size_t j = 0; j < 2; ++j)
    {
        // Separator j belongs to the row that starts at element 2 x (j + 1): the first sits above
        // c (element 2), the second above e (element 4). Its lower edge touches the row and it
        // spans the list's whole 300 pixels.
        const SmartComponent& separator = list.GetSeparator(j);
        EXPECT_TRUE(separator.isVisible());
        EXPECT_EQ(separator.getBounds(),
                  juce::Rectangle<int>(0, list.GetElement(2 * (j + 1)).getY() - thickness, 300, thickness));
        EXPECT_EQ(separator.getName().toStdString(), "L filters separator " + std::to_string(j));
    }
    list.Fill({"a", "b"});
    // Separators are kept like elements: after the shorter fill the first one still exists and can
    // be read, but it is hidden.
    EXPECT_FALSE(list.GetSeparator(0).isVisible()) << "no second row";
}

// A list whose controller matches only some names.
class MatchingList : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    // Stands in for a controller's answer. The set starts empty, so nothing matches until a test
    // fills it, and a change shows once the elements are updated.
    bool IsEntryMatching(const std::string& inName) const override { return mMatching.count(inName) != 0; }
    std::set<std::string> mMatching;
};

TEST_F(FilterListTest, ListsOfOneControllerShareItsSelection)
{
    ASSERT_TRUE(BuildLists(R"(<smartfilledcomponent title="A" x="0" y="0" w="300" item-h="20"/>
                              <smartfilledcomponent title="B" x="0" y="30" w="300" item-h="20"
                                                    default-selected="Bass,Keys"/>)"))
        << Error();
    auto& a = Get<SmartFilledComponent>("A");
    auto& b = Get<SmartFilledComponent>("B");
    EXPECT_FALSE(a.GetFocusAfterClick());
    // Unlinked, a list matches every name and keeps its own selection.
    EXPECT_TRUE(a.IsEntryMatching("anything"));
    // The default selection names entries that an unlinked, unfilled list does not have, so it
    // selects nothing instead of adding them.
    EXPECT_EQ(b.GetSelectedNames(), std::vector<std::string>{}) << "nothing listed, nothing selected";

    SmartFilledController controller({"Bass", "Keys", " + "});
    // The " + " entry is left out of the matching names, which makes the next check able to tell
    // the controller's answer from the list's own "everything matches".
    controller.SetMatchingFromEntries({"Bass", "Keys"});
    a.SetController(&controller);
    b.SetController(&controller);
    // Linking by itself is not relied on to fill the lists; this refresh shows the controller's
    // entries in both before elements are clicked.
    controller.RefreshWidgets();
    EXPECT_FALSE(a.IsEntryMatching(" + ")) << "the controller's matching names decide";
    Click(a.GetElement(1));
    EXPECT_TRUE(controller.IsSelected("Keys"));
    // The click went to A. B learns of it through the shared controller, which holds the selection
    // for both.
    EXPECT_TRUE(b.GetElement(1).GetToggleState()) << "the other view shows the selection";
    // One entry at a time: a click on Bass in B leaves Keys.
    Click(b.GetElement(0));
    EXPECT_EQ(controller.GetSelectedNames(), std::vector<std::string>{"Bass"});
    EXPECT_TRUE(a.GetElement(0).GetToggleState());
    EXPECT_FALSE(a.GetElement(1).GetToggleState());
    // The add-entry element is never a selected name.
    a.OnEntryToggled(true, " + ", false, true);
    EXPECT_EQ(controller.GetSelectedNames(), std::vector<std::string>{"Bass"});
    a.ClearSelection(false);
    EXPECT_EQ(controller.GetSelectedNames(), std::vector<std::string>{});
    // The controller's refill clears the toggles of every list it shows.
    EXPECT_FALSE(a.GetElement(0).GetToggleState());
    // Checking the names alone would not be enough: a toggle left on in either view would show an
    // entry as chosen that the controller no longer has.
    EXPECT_FALSE(b.GetElement(0).GetToggleState());
}

// A category hidden with a selection keeps its lists on screen with only the
// selected entries; shown again they list everything. A disabled list is left
// as it is, unless it is set to act while disabled.
TEST_F(FilterListTest, AHiddenCategoryKeepsOnlyItsSelectedEntriesOnScreen)
{
    ASSERT_TRUE(BuildLists(R"(<smartfilledcomponent title="A" x="0" y="0" w="300" item-h="20"/>
                              <smartfilledcomponent title="B" x="0" y="30" w="300" item-h="20"
                                                    react-to-mouse-when-disabled="1"/>
                              <smartfilledcomponent title="C" x="0" y="60" w="300" item-h="20"/>)"))
        << Error();
    const std::vector<std::string> all = {"Bass", "Keys", "Pad"};
    SmartFilledController controller(all);
    std::vector<SmartFilledComponent*> lists;
    // Three lists over one controller: A is enabled, B is disabled but set to react all the same,
    // C is disabled and plain. Their order in the vector is the index used by the checks below.
    for (const char* name : {"A", "B", "C"})
    {
        auto& list = Get<SmartFilledComponent>(name);
        list.SetController(&controller);
        controller.AddWidget(&list.GetEntryList());
        lists.push_back(&list);
    }
    lists[1]->setEnabled(false);
    lists[2]->setEnabled(false);
    controller.RefreshWidgets();
    // Visibility of the list and the entries it shows are compared as a pair, so a list that is
    // hidden but still filled differs from one on screen with the same names.
    const auto state = [&](std::size_t inList) {
        return std::make_pair(lists[inList]->isVisible(), Shown(*lists[inList]));
    };
    const std::pair<bool, std::vector<std::string>> full{true, all};
    ASSERT_EQ(state(0), full);

    // The selection is made before the category is hidden. That is what keeps the lists on screen;
    // with nothing selected, as in the last part, they go away altogether.
    controller.ToggleSelectedName("Keys", true, false);
    controller.SetVisible(false);
    const std::pair<bool, std::vector<std::string>> selectedOnly{true, {"Keys"}};
    EXPECT_EQ(state(0), selectedOnly);
    EXPECT_EQ(state(1), selectedOnly) << "a list that acts while disabled follows";
    // C shows neither the narrowed entries now nor the hiding later, because an inactive list
    // takes no part in the change of visibility.
    EXPECT_EQ(state(2), full) << "an inactive list is left alone";
    controller.SetVisible(true);
    for (std::size_t list = 0; list < lists.size(); ++list)
        EXPECT_EQ(state(list), full) << list;

    // Nothing selected: a hidden category leaves the screen.
    controller.ClearSelection(false);
    // A and B follow the category off the screen, B although it is disabled; C is still visible
    // with its entries.
    controller.SetVisible(false);
    EXPECT_FALSE(lists[0]->isVisible());
    EXPECT_FALSE(lists[1]->isVisible());
    EXPECT_TRUE(lists[2]->isVisible());
}

// A hardware encoder turned part of the way to the next entry: the list
// scrolls on by that part of an entry, so the turn shows before the focus
// moves. Without a remainder the entry just comes into view.
TEST_F(FilterListTest, TheFocusedEntryScrollsInByTheGivenFractionOfItsHeight)
{
    // The viewport is 100 pixels high and has the list attached, so bringing an entry into view
    // moves the viewport's position, which is what the test measures.
    ASSERT_TRUE(BuildLists(R"(<zoomablecomponent title="Z" x="0" y="0" w="300" h="100" attached_comp="L">
                                <smartfilledcomponent title="L" x="0" y="0" w="300" item-h="20" elem-by-row="1"/>
                              </zoomablecomponent>)"))
        << Error();
    auto& list = Get<SmartFilledComponent>("L");
    auto& viewport = Get<Vorlake::JuceVorlakeLib::ZoomableComponent>("Z").GetViewport();
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back("Entry " + std::to_string(i));
    SmartFilledController controller(names);
    list.SetController(&controller);
    controller.AddWidget(&list.GetEntryList());
    controller.RefreshWidgets();
    ASSERT_EQ(list.GetPoolSize(), names.size());
    const int height = list.GetElement(20).getHeight();
    ASSERT_GT(height, 0);
    // The list has to reach well below entry 20. Near its end the viewport would stop at the last
    // pixel and swallow the extra part of the scroll.
    ASSERT_GT(list.getHeight(), viewport.getViewHeight() + 25 * height) << "room to scroll";

    // Going back to the top first gives each measurement the same start; otherwise the entry could
    // already be in view and the result would depend on the call before.
    const auto scrolledTo = [&](int inIndex, float inFraction) {
        viewport.setViewPosition(0, 0);
        controller.SetFocusedIndex(inIndex, inFraction);
        return viewport.getViewPositionY();
    };
    // A fraction of 0 gives the base position that the cases below add to.
    const int shown = scrolledTo(20, 0.f);
    const juce::Rectangle<int> element = list.GetElement(20).getBounds();
    EXPECT_GE(element.getY(), shown);
    EXPECT_LE(element.getBottom(), shown + viewport.getViewHeight()) << "the whole entry in view";
    // With entries 20 pixels high, a fraction of 0.5 scrolls 10 pixels past the base position and
    // 0.25 scrolls 5, while -0.4 adds nothing because that way is already in view.
    struct Case
    {
        float mFraction;
        int mExtra;
    };
    // The highlight brings the whole entry in first: a remainder backwards
    // points inside the view and moves nothing more.
    for (const Case& c :
         {Case{0.5f, height / 2}, Case{0.25f, static_cast<int>(std::lround(height * 0.25f))}, Case{-0.4f, 0}})
        EXPECT_EQ(scrolledTo(20, c.mFraction), shown + c.mExtra) << c.mFraction;
    // The fraction moves the view and not the focus: the index is still 20 after all the partial
    // turns.
    EXPECT_EQ(controller.GetFocusedIndex(), 20);
}

// A browser over one types controller: the lists its views are named like
// link to it when they are built.
class BrowserFilterListTest : public FilterListTest
{
protected:
    // Plays the browser for one filter category. It hands out the types controller, gives null for
    // the other categories, and counts how often it is told that a filter changed.
    struct Owner : Vorlake::JuceVorlakeLib::IFilterOwner
    {
        // Init gets the owner itself, which works in the constructor's body because the controller
        // and the counter have been constructed by then.
        Owner() { mTypes.Init({"Types_V2", "type_v2", "Types", "t"}, this); }
        Vorlake::JuceVorlakeLib::Database* GetFilterDatabase() override { return nullptr; }
        SmartFilledController*
        GetFilterController(Vorlake::JuceVorlakeLib::SearchFilters::FiltersCategories inCategory) override
        {
            return inCategory == Vorlake::JuceVorlakeLib::SearchFilters::FilterTypes ? &mTypes : nullptr;
        }
        Vorlake::JuceVorlakeLib::ActiveFiltersModel* GetActiveFiltersModel() override { return nullptr; }
        // The results filtered again.
        void OnFilterChanged() override { ++mRefilters; }
        std::optional<std::string> FindTypeOfSubtype(const std::string&) override { return std::nullopt; }
        // The first entry is one name with a comma in it, so a default selection that were split
        // at commas would find neither half in the list.
        SmartFilledController mTypes{{"Bass,Keys", "Pad"}};
        int mRefilters = 0;
    };
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = FilterListTest::MakeBuilder();
        // The old scope has to end before the new one begins. Assigning straight away would
        // construct the new one first and destroy the old one after it.
        mScope.reset();
        mScope = std::make_unique<Vorlake::JuceVorlakeLib::ScopedFilterOwner>(builder->GetShared(), &mOwner);
        return builder;
    }
    void TearDown() override
    {
        // The order matters: the widgets go first, while the owner and its controller still exist.
        // Left to the destructors, this class's members would be destroyed before the root held by
        // the base, and lists would be left linked to a controller that is gone.
        mBuilder.reset();
        mRoot.reset();
        mScope.reset();
        // The base finds the root already null and has no window left to remove.
        FilterListTest::TearDown();
    }
    // Declared before the scope that points at it, so the scope is destroyed first.
    Owner mOwner;
    std::unique_ptr<Vorlake::JuceVorlakeLib::ScopedFilterOwner> mScope;
};

TEST_F(BrowserFilterListTest, ListsLinkByNameAndADefaultSelectionIsOneName)
{
    ASSERT_TRUE(BuildLists(R"(<smartfilledcomponent title="List Types Filter" x="0" y="0" w="300" item-h="20"
                                                    default-selected="Bass,Keys"/>
                              <smartfilledcomponent title="Other" x="0" y="30" w="300" item-h="20"/>)"))
        << Error();
    auto& list = Get<SmartFilledComponent>("List Types Filter");
    // Nobody calls SetController here. The title "List Types Filter" is what links the list to the
    // types controller while it is being built, through the scope opened in MakeBuilder.
    EXPECT_EQ(list.GetController(), &mOwner.mTypes);
    EXPECT_EQ(Get<SmartFilledComponent>("Other").GetController(), nullptr) << "no list of the browser by that name";
    EXPECT_EQ(mOwner.mTypes.GetSelectedNames(), std::vector<std::string>{"Bass,Keys"}) << "not split at the comma";
    // Building the list applies the default selection and reports one filter change, so the count
    // is 1 before the test has done anything.
    EXPECT_EQ(mOwner.mRefilters, 1) << "the default narrows the results at once";
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass,Keys", "Pad"}));
    // "ClearSelection" leaves the results to the next filter change;
    // "ClearSelectionAndRefilter" filters them again.
    sctest::CallSlot<void()>(list, "ClearSelection");
    EXPECT_TRUE(mOwner.mTypes.GetSelectedNames().empty());
    EXPECT_EQ(mOwner.mRefilters, 1);
    // Selecting through the controller does not report a change: the count goes from 1 to exactly
    // 2, and the slot below accounts for that one.
    mOwner.mTypes.SetSelectedNames({"Pad"});
    sctest::CallSlot<void()>(list, "ClearSelectionAndRefilter");
    EXPECT_TRUE(mOwner.mTypes.GetSelectedNames().empty());
    EXPECT_EQ(mOwner.mRefilters, 2);
    // A view that goes is forgotten by its controller: later refreshes reach the others only.
    mBuilder.reset();
    mRoot.reset();
    // There is nothing to compare afterwards: the test passes if the refresh gets through without
    // touching the destroyed lists.
    mOwner.mTypes.RefreshWidgets();
}

// With a cross each entry is 30 pixels wider and its name is laid out in the
// room left of the cross, from the entry's left edge (its first letters stay
// in sight).
TEST_F(FilterListTest, EntriesWithACrossKeepTheirNameClearOfIt)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="400" item-h="20" cross="1"/>)"))
        << Error();
    SimpleFilledComponent& plain = List();
    plain.Fill({"Alpha", "Beta"});
    for (std::size_t i : {0u, 1u})
    {
        // The text area starts at the element's left edge and ends 30 pixels before its right one.
        // A name centred over the full width would run under the cross.
        const juce::Rectangle<float> text = plain.GetElement(i).GetTextDrawable().GetDrawBounds();
        EXPECT_FLOAT_EQ(text.getX(), 0.0f) << i;
        EXPECT_FLOAT_EQ(text.getWidth(), static_cast<float>(plain.GetElement(i).getWidth() - 30)) << i;
    }
}

TEST_F(FilterListTest, AChipClickRemovesItsOwnFilterAmongEqualTexts)
{
    namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;
    using Vorlake::JuceVorlakeLib::ActiveFiltersComponent;
    using Vorlake::JuceVorlakeLib::ActiveFiltersModel;
    // Types and banks both have an entry "Other", so a chip's text alone cannot say which filter
    // it stands for.
    struct Owner : Vorlake::JuceVorlakeLib::IFilterOwner
    {
        Vorlake::JuceVorlakeLib::Database* GetFilterDatabase() override { return nullptr; }
        SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) override
        {
            // Null for the remaining categories: this browser has two filters.
            return inCategory == SearchFilters::FilterTypes   ? &mTypes
                   : inCategory == SearchFilters::FilterBanks ? &mBanks
                                                              : nullptr;
        }
        // No chip model is offered to the controllers, so selecting names makes no chips on its
        // own and the test adds both by hand.
        ActiveFiltersModel* GetActiveFiltersModel() override { return nullptr; }
        void OnFilterChanged() override {}
        std::optional<std::string> FindTypeOfSubtype(const std::string&) override { return std::nullopt; }
        SmartFilledController mTypes{{"Other", "Keys"}};
        SmartFilledController mBanks{{"Other"}};
    } owner;
    owner.mTypes.SetSelectedNames({"Other"});
    owner.mBanks.SetSelectedNames({"Other"});
    ActiveFiltersModel model;
    // Add reports whether the chip was taken. Both are, although their texts are equal, because
    // their categories differ.
    ASSERT_TRUE(model.Add(ActiveFiltersModel::MakeChip(SearchFilters::FilterTypes, "Other", &owner)));
    ASSERT_TRUE(model.Add(ActiveFiltersModel::MakeChip(SearchFilters::FilterBanks, "Other", &owner)));

    ASSERT_TRUE(BuildLists(R"(<activefilterscomponent title="Chips" x="0" y="0" w="300" item-h="20"/>)")) << Error();
    auto& chips = Get<ActiveFiltersComponent>("Chips");
    EXPECT_EQ(chips.getDescription(), ActiveFiltersComponent::kAccessibilityDescription);
    // Filled by hand and without a model, the row has a chip to click but nothing that says which
    // filter it belongs to, so the click changes neither the filter nor the row.
    chips.Fill({"Other"});
    Click(chips.GetElement(0));
    EXPECT_TRUE(owner.mTypes.IsSelected("Other")) << "without a model a chip click removes nothing";
    EXPECT_EQ(chips.GetEntries(), std::vector<std::string>{"Other"});
    // Setting the model replaces the hand-made entry with the model's two chips.
    chips.SetModel(&model);
    EXPECT_EQ(chips.GetEntries(), (std::vector<std::string>{"Other", "Other"}));
    EXPECT_EQ(model.GetComponent() != nullptr, true);
    EXPECT_FALSE(chips.GetElement(0).GetToggleState()) << "chips are never shown on";
    // The keyboard focus on a chip looks like the pointer over it.
    chips.OnFocusGained(&chips.GetElement(0));
    // The focus is reported by calling the handlers directly, so the test needs no window.
    EXPECT_TRUE(chips.GetElement(0).IsHovered());
    chips.OnFocusLost(&chips.GetElement(0));
    EXPECT_FALSE(chips.GetElement(0).IsHovered());
    // The second chip is the bank's: the type keeps its filter.
    Click(chips.GetElement(1));
    // The click was on index 1, the chip added second. Looking a chip up by its text would have
    // found the first one and cleared the type.
    EXPECT_TRUE(owner.mTypes.IsSelected("Other"));
    EXPECT_FALSE(owner.mBanks.IsSelected("Other"));
    ASSERT_EQ(model.GetFilters().size(), 1u);
    EXPECT_EQ(model.GetFilters()[0].category, SearchFilters::FilterTypes);
    EXPECT_EQ(chips.GetEntries(), std::vector<std::string>{"Other"}) << "the row shows what is left";
    // A row that goes leaves the model without a component.
    mBuilder.reset();
    mRoot.reset();
    // The model is a local that lives on after the widgets, so the row has to take itself out of
    // it when destroyed.
    EXPECT_EQ(model.GetComponent(), nullptr);
}

TEST_F(FilterListTest, ChipsKeepTheirTextColoursAfterTheirStateColoursAreApplied)
{
    using Vorlake::JuceVorlakeLib::ActiveFiltersComponent;
    ASSERT_TRUE(BuildLists(R"(<activefilterscomponent title="Chips" x="0" y="0" w="300" item-h="20" cross="1"
                                 text-color="FF112233" title-text-color="FF445566"
                                 last-element="1" last-element-name="Clear all"/>)"))
        << Error();
    auto& chips = Get<ActiveFiltersComponent>("Chips");
    chips.Fill({"Bass", "Keys"});
    // Two chips and the "Clear all" element, which counts as shown but is no chip.
    ASSERT_EQ(chips.GetShownCount(), 3u);
    // What the pointer leaving an element does: its state colours again.
    const auto textAfterHover = [&](std::size_t inIndex) {
        auto& element = chips.GetElement(inIndex);
        // Applying the state colours overwrites the text colour of the normal look, so a colour
        // set once when the row was filled would be lost here.
        element.ApplyStateColours(element.GetToggleState());
        return element.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB();
    };
    EXPECT_EQ(textAfterHover(0), 0xFF445566u) << "a chip reads in title-text-color";
    EXPECT_EQ(textAfterHover(1), 0xFF445566u);
    EXPECT_EQ(textAfterHover(2), 0xFF112233u) << "the extra element reads in the list's colour";
    EXPECT_TRUE(chips.GetElement(0).GetToggleState() == false);

    // Without a text colour of its own the extra element takes the look and
    // feel's: it is not written in transparent black.
    ASSERT_TRUE(BuildLists(R"(<activefilterscomponent title="Chips" x="0" y="0" w="300" item-h="20"
                                 last-element="1" last-element-name="Clear all"/>)"))
        << Error();
    // Fetched again because the rebuild made new widgets; the reference from the first half must
    // not be used any more.
    auto& plain = Get<ActiveFiltersComponent>("Chips");
    plain.Fill({"Bass"});
    ASSERT_EQ(plain.GetShownCount(), 2u);
    auto& clearAll = plain.GetElement(1);
    clearAll.ApplyStateColours(clearAll.GetToggleState());
    // Compared with the look and feel's label colour, so the check holds for any theme in use.
    EXPECT_EQ(clearAll.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook),
              plain.getLookAndFeel().findColour(juce::Label::textColourId));
}

TEST_F(FilterListTest, TheAddEntryOfAnEditableListTakesATypedName)
{
    using Vorlake::JuceVorlakeLib::EditableSmartFilledComponent;
    // List E writes its edit width and colour on the node. List S gets both through a style, which
    // shows that the two options are read differently.
    ASSERT_TRUE(BuildLists(R"(<editablesmartfilledcomponent title="E" x="0" y="0" w="390" item-h="24"
                                                            edit-width="120" edit-text-color="FF102030"/>
                              <editablesmartfilledcomponent title="S" x="0" y="40" w="390" item-h="24"
                                                            predefined-style="Wide"/>)",
                           R"(<predefined-style title="Wide" edit-width="300" edit-text-color="FF405060"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& list = Get<EditableSmartFilledComponent>("E");
    EXPECT_EQ(list.GetEditWidth(), 120);
    EXPECT_EQ(list.GetEditTextColour(), 0xFF102030u);
    auto& styled = Get<EditableSmartFilledComponent>("S");
    EXPECT_EQ(styled.GetEditWidth(), EditableSmartFilledComponent::kDefaultEditWidth)
        << "the style's edit-width is not used";
    EXPECT_EQ(styled.GetEditTextColour(), 0xFF405060u) << "the style's colour is";

    list.Fill({"Bass", " + "});
    // A caught out-of-range update leaves the add entry taking names.
    EXPECT_THROW(list.UpdateElement(list.GetPoolSize()), std::out_of_range);
    const auto settle = [] { testsupport::PumpPosted(); };
    // Types a name into the add entry and ends it with the given key: a click opens the editor,
    // the text goes in, and the key's effect arrives with the posted messages.
    const auto type = [&](const std::string& inTyped, int inKey) {
        // The add entry is the last one shown, not the last in the pool, which may hold hidden
        // elements.
        EditableButton& add = list.GetElement(list.GetShownCount() - 1);
        EXPECT_EQ(add.GetText(), " + ");
        add.mouseDown(MouseAt(add, 5, 5, juce::ModifierKeys::leftButtonModifier));
        add.mouseUp(MouseAt(add, 5, 5));
        EXPECT_EQ(add.getWidth(), 120) << "the add-entry element widens for the editor";
        TextBox* editor = add.GetTextEditor();
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return;
        editor->GetEditor().setText({}, false);
        // Text put in at the caret passes the editor's input filter like typed text, while JUCE's
        // setText, used above to empty the field, does not.
        editor->GetEditor().insertTextAtCaret(juce::String::fromUTF8(inTyped.c_str()));
        editor->GetEditor().keyPressed(juce::KeyPress(inKey));
        // Nothing has changed in the list until the messages have run, because the editor reports
        // its keys from the message loop.
        settle();
    };
    // Return takes the name: a new selected entry and a fresh " + ".
    type("Warm", juce::KeyPress::returnKey);
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", "Warm", " + "}));
    // The new entry is selected as well as added, so a typed name takes effect without another
    // click.
    EXPECT_TRUE(list.IsEntrySelected("Warm"));
    // Escape adds nothing, and the element is square again.
    type("Cold", juce::KeyPress::escapeKey);
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", "Warm", " + "}));
    EditableButton& add = list.GetElement(list.GetShownCount() - 1);
    EXPECT_EQ(add.GetText(), " + ");
    // The 120 pixels are for the editor; after Escape the element must not keep that width.
    EXPECT_LT(add.getWidth(), 120) << "narrow again";
    // The editor's character set keeps a separator out of a name; a name the
    // rules refuse (a dot at its end) is not added.
    type("a/b", juce::KeyPress::returnKey);
    // The slash never gets into the field, so what Return takes is "ab", which is a valid name.
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", "Warm", "ab", " + "}));
    type("Dots.", juce::KeyPress::returnKey);
    // A dot is allowed while typing, so this name is refused when Return is pressed. The entries
    // stay as they were and the element reads " + " again.
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", "Warm", "ab", " + "}));
    EXPECT_EQ(list.GetElement(list.GetShownCount() - 1).GetText(), " + ");

    // Brought in line with its entry while being edited, the add entry shows
    // its text again, stays on and the editor keeps what was typed: Return
    // still adds the name, with a fresh " + " after it.
    const std::size_t last = list.GetShownCount() - 1;
    // This reference is good until the name is taken; after that the fresh add entry is another
    // element, which is why the last check looks it up again.
    EditableButton& editing = list.GetElement(last);
    editing.mouseDown(MouseAt(editing, 5, 5, juce::ModifierKeys::leftButtonModifier));
    editing.mouseUp(MouseAt(editing, 5, 5));
    ASSERT_TRUE(editing.IsEditing());
    ASSERT_NE(editing.GetTextEditor(), nullptr);
    juce::TextEditor& editor = editing.GetTextEditor()->GetEditor();
    editor.setText({}, false);
    editor.insertTextAtCaret("Deep");
    // An update from outside can arrive during typing, for example when the list is refreshed. It
    // sets the element's text and state from its entry but must not close the editor or clear it.
    list.UpdateElement(last);
    EXPECT_TRUE(editing.GetTextDisplay());
    EXPECT_TRUE(editing.GetToggleState()) << "the add entry switched off mid-edit";
    EXPECT_EQ(editor.getText(), "Deep");
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    // "Deep" is in the list, so the editor's text was what Return took, and not the " + " that the
    // update had put back on the element.
    EXPECT_EQ(list.GetEntries(), (std::vector<std::string>{"Bass", "Warm", "ab", "Deep", " + "}));
    EXPECT_TRUE(list.IsEntrySelected("Deep"));
    EXPECT_EQ(list.GetElement(list.GetShownCount() - 1).GetText(), " + ") << "no add entry left";
}

// Reorganizing asks the list's nearest SmartComponent ancestor to repaint the
// list's place, so that what the list leaves or takes there is drawn anew.
TEST_F(FilterListTest, ReorganizingAsksTheAncestorToRepaintTheList)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="10" y="20" w="300" item-h="20"/>)")) << Error();
    SimpleFilledComponent& list = List();
    list.Fill({"Bass", "Lead"});
    SmartComponent* ancestor = list.GetSmartParent();
    // Without an ancestor there is nobody to ask for the repaint and nothing to record.
    ASSERT_NE(ancestor, nullptr);
    // Records the areas asked of a component; the list's own repaints stop at
    // the list, so the ancestor hears only what it is asked itself.
    struct Recorder : juce::CachedComponentImage
    {
        Recorder(std::vector<juce::Rectangle<int>>& ioSeen, bool inPass) : mSeen(ioSeen), mPass(inPass) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return mPass; }
        // JUCE asks a component's cached image before passing a repaint on: true lets the area go
        // on to the parent, false ends it there. The list's recorder returns false, so its own
        // repaints never reach the ancestor's record.
        bool invalidate(const juce::Rectangle<int>& inArea) override
        {
            mSeen.push_back(inArea);
            return mPass;
        }
        void releaseResources() override {}
        std::vector<juce::Rectangle<int>>& mSeen;
        bool mPass;
    };
    std::vector<juce::Rectangle<int>> own;
    std::vector<juce::Rectangle<int>> asked;
    // The component takes ownership of the recorder, so there is no delete here.
    list.setCachedComponentImage(new Recorder(own, false));
    ancestor->setCachedComponentImage(new Recorder(asked, true));
    list.Reorganize();
    // The recorders refer to vectors of this test and the components outlive it, so both are taken
    // off again. Setting null also deletes them.
    ancestor->setCachedComponentImage(nullptr);
    list.setCachedComponentImage(nullptr);
    // The list's bounds are relative to its parent, which need not be the ancestor itself, so they
    // are converted before they are compared.
    const juce::Rectangle<int> place = ancestor->getLocalArea(list.getParentComponent(), list.getBounds());
    EXPECT_NE(std::find(asked.begin(), asked.end(), place), asked.end()) << "the list's place is not asked";
}

// Left unset, the selected text and background colours are the plain ones:
// a selected entry keeps its name and its background on screen.
TEST_F(FilterListTest, ASelectedEntryWithoutSelectedColoursKeepsThePlainOnes)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="300" item-h="20"
                                 text-color="FFFFFF00" item-bg-color="FF102030"/>)"))
        << Error();
    SimpleFilledComponent& list = List();
    list.Fill({"Bass"});
    EditableButton& element = list.GetElement(0);
    // A selected entry is where the unset colours would be used; if they were taken as they are,
    // the name and background would vanish.
    element.SetToggleState(true);
    ASSERT_TRUE(element.GetToggleState());
    const juce::Image image = sctest::Paint(element, "filter_list_selected_plain_colours");
    // Counts yellow pixels, red and green high with blue low. The background 10 20 30 has a red of
    // 16, so it is never counted.
    const int text = sctest::CountPixels(image, [](juce::Colour inPixel) {
        return inPixel.getRed() > 150 && inPixel.getGreen() > 150 && inPixel.getBlue() < 100;
    });
    EXPECT_GT(text, 10) << "the name is drawn in the list's text colour";
    // A pixel in the corner, away from the letters.
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(0xFF102030u)) << "the background is the plain one";
}

// A hovered element shows item-hover-color; without one it keeps its plain
// background, in a list that shows icons too (whose icon options tint the
// hover look).
TEST_F(FilterListTest, AHoveredElementShowsTheHoverColourOrNoHoverBackground)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="Plain" x="0" y="0" w="300" item-h="20"
                                 item-bg-color="FF102030"/>
                              <simplefilledcomponent title="Icons" x="0" y="30" w="300" item-h="20"
                                 item-bg-color="FF102030" enable-icon="1" icon-font="DejaVu Sans"/>
                              <simplefilledcomponent title="Tinted" x="0" y="60" w="300" item-h="20"
                                 item-bg-color="FF102030" enable-icon="1" icon-font="DejaVu Sans"
                                 item-hover-color="FF806040"/>)"))
        << Error();
    // Plain and Icons have no hover colour and keep 102030 under the pointer; Tinted has one and
    // shows it. The icon font makes the second case different from the first, as icon options
    // touch the hover look.
    const std::pair<const char*, juce::uint32> cases[] = {
        {"Plain", 0xFF102030u}, {"Icons", 0xFF102030u}, {"Tinted", 0xFF806040u}};
    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE(name);
        auto& list = Get<SimpleFilledComponent>(name);
        list.Fill({"Bass"});
        EditableButton& element = list.GetElement(0);
        // Forces the hover state, so no real pointer has to be over the element.
        element.SetForcedHover(true);
        ASSERT_TRUE(element.IsHovered());
        const juce::Image image = sctest::Paint(element, std::string("filter_list_hover_") + name);
        // Two pixels in from the left, halfway down: inside the background whatever the element's
        // height.
        EXPECT_EQ(image.getPixelAt(2, element.getHeight() / 2), juce::Colour(expected));
    }
}

// A list drawn with a border marks selection and hover on the borders of its
// elements and title buttons; a new selected text colour moves the hover
// border of the elements with it.
TEST_F(FilterListTest, BorderedListColoursTitleButtonsAndFollowsTheActiveTextColour)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="T" x="0" y="0" w="300" item-h="20" border="true"
                                 border-thickness="2" border-color="FF808080" item-bg-color="FF102030"
                                 border-color-active="FFFF0000" display-title-out-of-element="1"
                                 is-title-button="1" title-bounds="0,20,60,10"/>
                               <simplefilledcomponent title="L" x="0" y="40" w="300" item-h="20" border="true"
                                 border-thickness="2" border-color="FF808080" text-color-active="FF0000FF"/>)"))
        << Error();
    SimpleFilledComponent& titled = List("T");
    titled.Fill({"Bass", "Lead"});
    // With is-title-button the titles are buttons. Without it the cast would give null and the
    // test would stop here.
    auto* title = dynamic_cast<Button*>(titled.GetTitle(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook).getARGB(),
              0xFF102030u)
        << "the title button takes the elements' colours";
    // 0xFFFF0000 at alpha 0.6 is 0x99FF0000, since 0.6 x 255 = 153 = 0x99. The same colour at full
    // strength marks the selected state.
    EXPECT_EQ(title->GetLookColour(SmartComponent::kBorderColour, SmartComponent::kHoverLook).getARGB(), 0x99FF0000u)
        << "hovered: the selected border at alpha 153";
    EXPECT_GT(title->GetBorder().GetThickness(), 0.0f);
    title->SetToggleState(true);
    EXPECT_EQ(title->GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook).getARGB(), 0xFFFF0000u)
        << "selected: the selected border";

    SimpleFilledComponent& list = List("L");
    list.Fill({"Bass", "Lead"});
    // Read afresh at each call, so the same lambda shows the border before and after the change of
    // colour.
    const auto hoverBorder = [&list] {
        return list.GetElement(0).GetLookColour(SmartComponent::kBorderColour, SmartComponent::kHoverLook).getARGB();
    };
    // List L has no border-color-active, so its hover border is made from the selected text colour
    // instead.
    EXPECT_EQ(hoverBorder(), 0x990000FFu) << "the selected text colour at highlight-alpha 0.6";
    list.SetActiveTextColour("FF00FF00");
    // The border was worked out from the text colour when the list was set up; it has to be worked
    // out again, at the same alpha 0x99, when that colour changes.
    EXPECT_EQ(hoverBorder(), 0x9900FF00u) << "the new selected text colour";
    list.GetElement(0).SetToggleState(true);
    EXPECT_EQ(list.GetElement(0).GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB(),
              0xFF00FF00u);
}

// A disabled entry takes item-bg-disable-color over item-disable-color when
// both are set, either alone otherwise; and a flow list sizes a cut name by
// its whole text (the same width as a list that does not cut it).
TEST_F(FilterListTest, DisabledBackgroundAndTheWidthOfACutName)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="B" x="0" y="0" w="300" item-h="20"
                                 item-disable-color="FF111111" item-bg-disable-color="FF222222"/>
                               <simplefilledcomponent title="D" x="0" y="30" w="300" item-h="20"
                                 item-disable-color="FF111111"/>
                               <simplefilledcomponent title="G" x="0" y="60" w="300" item-h="20"
                                 item-bg-disable-color="FF222222"/>
                               <simplefilledcomponent title="Cut" x="0" y="90" w="390" item-h="20"
                                 nb-char-before-ellipsize="4"/>
                               <simplefilledcomponent title="Whole" x="0" y="120" w="390" item-h="20"/>)"))
        << Error();
    // B sets both colours, D the general one, G the background one. The specific
    // item-bg-disable-color wins where both are there.
    const struct
    {
        const char* mList;
        juce::uint32 mDisabled;
    } cases[] = {{"B", 0xFF222222u}, {"D", 0xFF111111u}, {"G", 0xFF222222u}};
    for (const auto& c : cases)
    {
        SimpleFilledComponent& list = List(c.mList);
        list.Fill({"Bass"});
        EXPECT_EQ(list.GetElement(0)
                      .GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kDisabledLook)
                      .getARGB(),
                  c.mDisabled)
            << c.mList;
    }
    const std::string name = "Electric Pianos Vintage";
    SimpleFilledComponent& cut = List("Cut");
    SimpleFilledComponent& whole = List("Whole");
    cut.Fill({name});
    whole.Fill({name});
    // If the name were shown whole, the equal widths below would prove nothing.
    ASSERT_NE(cut.GetElement(0).GetDisplayedText(), name) << "the name is not cut";
    EXPECT_EQ(cut.GetElement(0).getWidth(), whole.GetElement(0).getWidth());
}

TEST(FilterListModes, NotMatchingEntriesObscuredOrHidden)
{
    // The same steps run in both modes, so the differences checked at the end come from the mode
    // alone.
    for (const NotMatchingMode mode : {NotMatchingMode::kObscure, NotMatchingMode::kHide})
    {
        SmartFilledSettings settings;
        settings.mItemHeight = 20;
        settings.mNotMatching = mode;
        // Made directly from settings, without XML, because the matching rule is replaced by a
        // subclass the builder does not know.
        MatchingList list("M", settings);
        list.SetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook, juce::Colour(0xFFE0E0E0u));
        list.setBounds(0, 0, 300, 20);
        list.mMatching = {"Bass", "Lead"};
        list.Fill({"Bass", "Pad", "Keys"});
        // Pad is switched on and Keys is left off. Neither matches afterwards, so the two show how
        // a selected and an unselected non-matching entry are treated.
        list.GetElement(1).SetToggleState(true);
        list.mMatching = {"Bass"};
        // Changing the set has no effect by itself; each element takes the new answer when it is
        // updated.
        for (std::size_t i = 0; i < 3; ++i)
            list.UpdateElement(i);
        const EditableButton& pad = list.GetElement(1);
        const EditableButton& keys = list.GetElement(2);
        if (mode == NotMatchingMode::kHide)
        {
            // A hidden entry must not stay on, or the selection would hold a name the user cannot
            // see or switch off.
            EXPECT_FALSE(pad.GetToggleState()) << "a selected entry that no longer matches is switched off";
            EXPECT_FALSE(pad.isVisible());
            EXPECT_FALSE(keys.isVisible());
            EXPECT_TRUE(list.GetElement(0).isVisible());
        }
        else
        {
            EXPECT_TRUE(pad.GetToggleState()) << "it stays selected";
            EXPECT_TRUE(pad.isVisible());
            // A selected entry stays enabled so that it can still be clicked off, although it no
            // longer matches.
            EXPECT_TRUE(pad.isEnabled());
            EXPECT_TRUE(keys.isVisible());
            EXPECT_FALSE(keys.isEnabled()) << "an unselected non-matching entry is disabled";
            // 0xE0E0E0 at alpha 0.4: 0.4 x 255 = 102 = 0x66. The matching Bass keeps the full
            // colour.
            EXPECT_EQ(keys.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB(),
                      0x66E0E0E0u)
                << "at alpha 102";
            EXPECT_EQ(list.GetElement(0).GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook),
                      juce::Colour(0xFFE0E0E0u));
        }
    }
}

TEST_F(FilterListTest, ArrowKeysSkipWhatCannotTakeTheFocus)
{
    ASSERT_TRUE(BuildLists(R"(<simplefilledcomponent title="L" x="0" y="0" w="380" elem-by-row="5" item-h="20"/>
                               <simplefilledcomponent title="Empty" x="0" y="100" w="380" item-h="20"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    SimpleFilledComponent& list = List();
    list.Fill({"a", "b", "c", "d", "e", "f"});
    // Leaves a, d and e able to take the focus: b is disabled, c and f are hidden. At five per row
    // f would be alone on the second row.
    list.GetElement(1).setEnabled(false);
    list.GetElement(2).setVisible(false);
    list.GetElement(5).setVisible(false);
    // Gives the name of the focused element, "list" if the list itself has the focus, or "none".
    // Passing false leaves children out, so a focused element is not taken for the list.
    const auto focused = [&]() -> std::string {
        for (std::size_t i = 0; i < list.GetPoolSize(); ++i)
            if (list.GetElement(i).hasKeyboardFocus(false))
                return list.GetElement(i).GetText();
        return list.hasKeyboardFocus(false) ? "list" : "none";
    };

    // Down on the list itself: the first visible element; Up: the last one.
    list.GrabListFocus();
    ASSERT_EQ(focused(), "list");
    EXPECT_TRUE(Press(juce::KeyPress::downKey));
    EXPECT_EQ(focused(), "a");
    EXPECT_TRUE(Press(juce::KeyPress::rightKey));
    EXPECT_EQ(focused(), "d") << "b is disabled, c hidden";
    EXPECT_TRUE(Press(juce::KeyPress::rightKey));
    EXPECT_EQ(focused(), "e");
    EXPECT_TRUE(Press(juce::KeyPress::rightKey));
    // The key is taken although nothing moves. Returned as unused, it would travel on up the
    // parents.
    EXPECT_EQ(focused(), "e") << "f is hidden: the focus stays at the end";
    EXPECT_TRUE(Press(juce::KeyPress::leftKey));
    // Left went from e to d. Up then steps back past the hidden c and the disabled b to a, just as
    // Left would.
    EXPECT_TRUE(Press(juce::KeyPress::upKey));
    EXPECT_EQ(focused(), "a");
    EXPECT_TRUE(Press(juce::KeyPress::leftKey));
    EXPECT_EQ(focused(), "a") << "and at the start";
    EXPECT_EQ(list.GetFocusIndex(), 0u);
    EXPECT_TRUE(Press(juce::KeyPress::endKey));
    // End sets the focus index to the last entry, 5, even though f is hidden.
    EXPECT_EQ(list.GetFocusIndex(), 5u);

    // Tab on an element goes to the list; Tab on the list goes on.
    list.GetElement(3).setWantsKeyboardFocus(true);
    list.GetElement(3).grabKeyboardFocus();
    ASSERT_EQ(focused(), "d");
    EXPECT_TRUE(Press(juce::KeyPress::tabKey));
    EXPECT_EQ(focused(), "list");
    // Going back to the list starts the index over at the first entry.
    EXPECT_EQ(list.GetFocusIndex(), 0u);
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::tabKey))) << "left to the focus traversal";
    list.GrabListFocus();
    EXPECT_TRUE(Press(juce::KeyPress::upKey));
    // Up from the list looks from the end for something visible and passes over f.
    EXPECT_EQ(focused(), "e") << "Up on the list: the last visible element";
    // An arrow with Shift held is not the list's key and is left to others.
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));

    SimpleFilledComponent& empty = List("Empty");
    // Home and End have no entry to go to here. They are still taken, and the index stays at 0
    // instead of becoming 0 - 1.
    EXPECT_TRUE(empty.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_TRUE(empty.keyPressed(juce::KeyPress(juce::KeyPress::endKey)));
    EXPECT_EQ(empty.GetFocusIndex(), 0u);
}

TEST_F(FilterListTest, EditableButtonTakesATypedName)
{
    ASSERT_TRUE(BuildLists(R"(<editablebutton title="Edit" x="0" y="0" w="120" h="24" editable="1" text="Old"/>
                               <editablebutton title="Plain" x="0" y="30" w="120" h="24" text="Keep"/>
                               <smartcomponent title="Elsewhere" x="0" y="60" w="120" h="24"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& button = Get<EditableButton>("Edit");
    EXPECT_EQ(button.GetEditorMaxLength(), 32);
    EXPECT_EQ(button.GetEditorCharacters(), kFileNameCharacters);

    // Opens the editor with a click and types, but does not end the edit: the caller chooses
    // between Return, Escape and taking the focus away. The editor is returned so that its state
    // can be checked afterwards.
    const auto edit = [&](const std::string& inTyped) {
        button.mouseDown(MouseAt(button, 5, 5, juce::ModifierKeys::leftButtonModifier));
        button.mouseUp(MouseAt(button, 5, 5));
        TextBox* editor = button.GetTextEditor();
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(button.IsEditing());
        EXPECT_EQ(editor->getName(), "Edit_textEditor");
        EXPECT_TRUE(editor->isVisible());
        // The field may open with the button's current text, so it is emptied before typing.
        editor->GetEditor().setText({}, false);
        editor->GetEditor().insertTextAtCaret(juce::String::fromUTF8(inTyped.c_str()));
        return editor;
    };
    // The editor reports keys and the loss of focus from the message loop.
    const auto settle = [] { testsupport::PumpPosted(); };
    // Return takes the name; the editor keeps only allowed characters, 32 at most.
    TextBox* editor = edit("New/Name*" + std::string(40, 'x'));
    editor->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    // The slash and the star are dropped, "NewName" takes 7 of the 32 characters, and 25 of the 40
    // x's fill the rest.
    EXPECT_EQ(button.GetText(), "NewName" + std::string(25, 'x'));
    EXPECT_FALSE(button.IsEditing());
    EXPECT_FALSE(editor->isVisible());
    // The click that opened the editor must not leave the button switched on once the name is
    // taken.
    EXPECT_FALSE(button.GetToggleState());

    // Escape keeps the old name.
    edit("Other");
    editor->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ(button.GetText(), "NewName" + std::string(25, 'x'));
    EXPECT_FALSE(button.IsEditing());

    // Clicking elsewhere adds the name as Return does.
    edit("Typed");
    // The other component has to want the focus first, or the grab would do nothing and the editor
    // would keep it.
    Get<SmartComponent>("Elsewhere").setWantsKeyboardFocus(true);
    Get<SmartComponent>("Elsewhere").grabKeyboardFocus();
    settle();
    EXPECT_EQ(button.GetText(), "Typed");
    EXPECT_FALSE(button.IsEditing());

    // A button that is not editable opens no editor.
    auto& plain = Get<EditableButton>("Plain");
    // A release alone is enough to try: the editor opens on the release, and this button must not
    // open one.
    plain.mouseUp(MouseAt(plain, 5, 5));
    EXPECT_EQ(plain.GetTextEditor(), nullptr);

    // Shortened for the eye, whole for everyone else.
    button.SetEllipsisLength(12);
    button.SetText("Electric Pianos Vintage");
    // Twelve kept bytes are 8 at the front and 4 at the end. GetText still gives the whole name,
    // so whoever uses the button's name never sees the dots.
    EXPECT_EQ(button.GetDisplayedText(), "Electric...tage");
    EXPECT_EQ(button.GetText(), "Electric Pianos Vintage");
    button.SetEllipsisLength(0);
    EXPECT_EQ(button.GetDisplayedText(), "Electric Pianos Vintage");
}

// The name editor opens on a release of either button, and is made in the
// colours of the off state even when the click that opens it switched the
// button on.
TEST_F(FilterListTest, TheNameEditorOpensOnARightClickInTheOffStateColours)
{
    // The on and off states have four different colours, so the checks can tell which state the
    // editor was made in.
    ASSERT_TRUE(BuildLists(R"(<editablebutton title="Edit" x="0" y="0" w="120" h="24" editable="1" text="Old"
                               istoggle="1" text-color="#FF102030" text-color-active="#FF405060"
                               bg-color="#FF708090" bg-active-color="#FFA0B0C0"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& button = Get<EditableButton>("Edit");
    const auto click = [&](juce::ModifierKeys inButton) {
        button.mouseDown(MouseAt(button, 5, 5, inButton));
        button.mouseUp(MouseAt(button, 5, 5, inButton));
    };
    click(juce::ModifierKeys::leftButtonModifier);
    // istoggle makes the opening click switch the button on, which is the case that could give the
    // editor the active colours.
    ASSERT_TRUE(button.GetToggleState()) << "the click that opens the editor switches the button on";
    ASSERT_TRUE(button.IsEditing());
    TextBox* editor = button.GetTextEditor();
    ASSERT_NE(editor, nullptr);
    // The editor's highlight is the off state's text colour and its background the off state's
    // background; neither comes from the active pair.
    EXPECT_EQ(editor->GetEditor().findColour(juce::TextEditor::highlightColourId), juce::Colour(0xFF102030));
    EXPECT_EQ(editor->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF708090));

    editor->GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    testsupport::PumpPosted();
    ASSERT_FALSE(button.IsEditing());
    click(juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(button.IsEditing()) << "a right click opens the editor too";
    // The pointer from the first opening is read again, so the same editor was hidden by Escape
    // and shown once more.
    EXPECT_TRUE(editor->isVisible());
}

// -- Types with subtypes, pictures, linked additions ----------------------------------------

namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;

// A browser with the types and subtypes filters (no database).
struct TypesOwner : Vorlake::JuceVorlakeLib::IFilterOwner
{
    Vorlake::JuceVorlakeLib::Database* GetFilterDatabase() override { return nullptr; }
    SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) override
    {
        // The two controllers have different classes, so the cast gives the conditional a common
        // type to return.
        return inCategory == SearchFilters::FilterTypes      ? static_cast<SmartFilledController*>(&mTypes)
               : inCategory == SearchFilters::FilterSubtypes ? &mSubtypes
                                                             : nullptr;
    }
    Vorlake::JuceVorlakeLib::ActiveFiltersModel* GetActiveFiltersModel() override { return nullptr; }
    void OnFilterChanged() override {}
    std::optional<std::string> FindTypeOfSubtype(const std::string&) override { return std::nullopt; }
    void FocusResultList() override { ++mFocusRequests; }
    // Counts the requests to hand the focus to the results, which the test on clicking a type
    // reads.
    int mFocusRequests = 0;
    Vorlake::JuceVorlakeLib::FilterTypesController mTypes{{"Bass", "Keys"}};
    Vorlake::JuceVorlakeLib::FilterSubtypesController mSubtypes;
};

// Shared by the types lists of two tests, which put x before it. The title outside the element and
// its bounds are needed: an entry without a title gets no subtype row.
constexpr const char* kTypesAttributes = R"(y="0" w="380" elem-by-row="1" item-h="100"
    display-title-out-of-element="1" title-bounds="10,5,200,20")";

TEST_F(FilterListTest, TypeEntriesMakeOneSubtypeRowEachAndANewerRowOfATypeReplacesTheOlder)
{
    using Vorlake::JuceVorlakeLib::SmartFilledTypes;
    using Vorlake::JuceVorlakeLib::ZoomableComponent;
    TypesOwner owner;
    // Both controllers get the owner, through which the types list finds the subtypes controller
    // for its rows.
    owner.mTypes.Init({"Types_V2", "type_v2", "Types", "t", {}, {}}, &owner);
    owner.mSubtypes.Init({"Subtypes_V2", "subtype_v2", "Subtypes", "st"}, &owner);
    ASSERT_TRUE(BuildLists(std::string(R"(<smartfilledtypes title="T" x="0" )") + kTypesAttributes + R"(/>
                              <smartfilledtypes title="U" x="0" )" +
                           kTypesAttributes + R"(/>
                              <smartfilledtypes title="Bare" x="0" y="0" w="380" elem-by-row="1" item-h="100"/>)"))
        << Error();
    auto& types = Get<SmartFilledTypes>("T");
    EXPECT_FALSE(types.GetKeyboardNavigation());
    EXPECT_TRUE(types.GetFocusAfterClick());
    EXPECT_EQ(types.getDescription(), SmartFilledTypes::kAccessibilityDescription);
    // The rows have settings of their own: they flow, with a height of 40, and do not take over
    // the grid, the item height of 100 or the outside titles of the types list.
    const SmartFilledSettings& sub = types.GetSubtypeSettings();
    EXPECT_EQ(sub.mElemByRow, 0);
    EXPECT_EQ(sub.mPadding, 6);
    EXPECT_EQ(sub.mItemHeight, 40);
    EXPECT_FALSE(sub.mTitleOutOfElement);

    // Unlinked: rows are made but belong to no subtypes filter.
    types.Fill({"Bass", "Keys"});
    SmartFilledComponent* row = types.FindSubtypeRow("Bass");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getName(), "T subtypes filter Bass");
    EXPECT_EQ(row->GetController(), nullptr);
    ZoomableComponent* viewport = types.FindSubtypeViewport("Bass");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->getName(), "T subtypes filter zoomable Bass");
    EXPECT_EQ(viewport->getParentComponent(), &types) << "placed in the types list's coordinates";
    EXPECT_EQ(viewport->GetAttached(), row);
    // Entries are 100 high, so the viewport starts at 50 and, with 20 taken off twice, is 60 high.
    // Its x is that of the title, 10.
    EXPECT_EQ(viewport->getBounds(), juce::Rectangle<int>(10, 50, 750, 60)) << "title x, half the entry, 100 - 2 x 20";
    // A second fill of the same entries makes no second row or viewport.
    types.Fill({"Bass", "Keys"});
    EXPECT_EQ(types.FindSubtypeRow("Bass"), row);
    EXPECT_EQ(types.FindSubtypeViewport("Bass"), viewport);
    int viewports = 0;
    // Counts through the children, so a second viewport made beside the first would show even
    // though the look-up by name finds just one.
    for (juce::Component* child : types.getChildren())
        viewports += dynamic_cast<ZoomableComponent*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(viewports, 2) << "one per type";
    // A shorter fill hides the rows of the entries that go; an entry that
    // shows another type hides the row of the type it showed before.
    ZoomableComponent* keys = types.FindSubtypeViewport("Keys");
    ASSERT_NE(keys, nullptr);
    types.Fill({"Bass"});
    // Hidden and not destroyed: the same Keys viewport is visible again further down, when the
    // type comes back.
    EXPECT_FALSE(keys->isVisible());
    EXPECT_TRUE(viewport->isVisible());
    // The entry of Bass shows Pad now: the Bass viewport and its row leave
    // the entry and the list (freed once the event is over).
    juce::Component::SafePointer<ZoomableComponent> bassViewport(viewport);
    // A SafePointer turns null when its component is deleted, which is how the test sees the
    // delayed deletion without reading freed memory.
    juce::Component::SafePointer<SmartFilledComponent> bassRow(row);
    types.Fill({"Pad", "Keys"});
    EXPECT_EQ(types.FindSubtypeViewport("Bass"), nullptr);
    EXPECT_EQ(types.GetElement(0).FindChild("T subtypes filter zoomable Bass", false), nullptr);
    // The viewport still exists here, as the message loop has not run since the fill. It has
    // merely left the list.
    EXPECT_EQ(types.getIndexOfChildComponent(viewport), -1);
    testsupport::PumpUntil([&] { return bassViewport == nullptr && bassRow == nullptr; });
    EXPECT_EQ(bassViewport.getComponent(), nullptr);
    EXPECT_EQ(bassRow.getComponent(), nullptr);
    // The raw pointer refers to a deleted component from here on, so it is cleared.
    viewport = nullptr;
    ASSERT_NE(types.FindSubtypeViewport("Pad"), nullptr);
    EXPECT_TRUE(types.FindSubtypeViewport("Pad")->isVisible());
    EXPECT_TRUE(keys->isVisible());
    // An entry without its title gets no row.
    auto& bare = Get<SmartFilledTypes>("Bare");
    bare.Fill({"Bass"});
    // The list Bare has no titles outside its entries, so there is nothing to place a row under.
    EXPECT_EQ(bare.FindSubtypeRow("Bass"), nullptr);

    // Linked: the rows of a second types list take the place of the first's.
    auto& other = Get<SmartFilledTypes>("U");
    // Linked from here on: new rows are registered with the subtypes controller under their type's
    // name. The rows made earlier were not.
    types.SetController(&owner.mTypes);
    other.SetController(&owner.mTypes);
    types.Fill({"Lead"});
    SmartFilledComponent* lead = types.FindSubtypeRow("Lead");
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->GetController(), &owner.mSubtypes);
    other.Fill({"Lead"});
    SmartFilledComponent* newer = other.FindSubtypeRow("Lead");
    ASSERT_NE(newer, nullptr);
    // Read before the message loop runs again, while the row that was taken out can still be
    // looked at.
    EXPECT_EQ(lead->getParentComponent(), nullptr) << "the older row left its parent";
    // One widget for the type after two lists have made a row for it: the newer row replaced the
    // older in the controller and did not join it.
    ASSERT_EQ(owner.mSubtypes.GetTypeWidgets().size(), 1u);
    EXPECT_EQ(owner.mSubtypes.GetTypeWidgets()[0].second, &newer->GetEntryList());
    // A click on a type hands the keyboard focus on to the result list.
    owner.mTypes.SetMatchingFromEntries({"Bass", "Keys"});
    ASSERT_EQ(types.GetElement(0).GetText(), "Bass");
    // Clicking a type selects it and also asks the owner, once, to move the keyboard to the
    // results.
    Click(types.GetElement(0));
    EXPECT_EQ(owner.mFocusRequests, 1);
    EXPECT_TRUE(owner.mTypes.IsSelected("Bass"));
    // Rows that go are forgotten by the subtypes filter.
    mBuilder.reset();
    mRoot.reset();
    // The types stay registered with a null list, so code going through them has to expect null.
    for (const auto& [type, list] : owner.mSubtypes.GetTypeWidgets())
        EXPECT_EQ(list, nullptr) << type;
    // The refresh meets those null lists and has to pass over them.
    owner.mSubtypes.RefreshWidgets();
}

// Tab keeps the keyboard on the types: from a subtype row (or the list) it
// goes back to the current type rather than on to another; the type the
// focus reached becomes the current one.
TEST_F(FilterListTest, TabOnTheTypesReturnsToTheCurrentTypeOrTakesTheOneReached)
{
    using Vorlake::JuceVorlakeLib::SmartFilledTypes;
    ASSERT_TRUE(BuildLists(std::string(R"(<smartfilledtypes title="T" x="0" )") + kTypesAttributes + R"(/>)"))
        << Error();
    auto& types = Get<SmartFilledTypes>("T");
    types.Fill({"Bass", "Keys", "Pad"});
    ASSERT_TRUE(OnDesktop());
    // Makes a component want the focus, gives it the focus and reports whether it got there, so
    // that a failed set-up is not taken for a wrong result.
    const auto focus = [](juce::Component& ioComponent) {
        ioComponent.setWantsKeyboardFocus(true);
        ioComponent.grabKeyboardFocus();
        return ioComponent.hasKeyboardFocus(false);
    };
    ASSERT_TRUE(focus(types.GetElement(1)));
    // The focus alone makes a type the current one; no click or key was needed.
    ASSERT_EQ(types.GetCurrentType(), 1u);
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress backTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

    // Puts the focus on the list itself, where Tab comes to when it leaves an element or a row.
    ASSERT_TRUE(focus(types));
    EXPECT_TRUE(types.keyPressed(tab));
    EXPECT_EQ(types.GetCurrentType(), 1u) << "the focus was elsewhere: the current type stays";
    EXPECT_TRUE(types.GetElement(1).hasKeyboardFocus(false)) << "and takes the focus back";

    // The focus moved on by the element's own Tab makes that type the current one.
    ASSERT_TRUE(focus(types.GetElement(2)));
    EXPECT_EQ(types.GetCurrentType(), 2u);
    ASSERT_TRUE(focus(types));
    // Tab and Shift+Tab do the same here: both bring the focus back to the current type instead of
    // moving to a neighbour.
    EXPECT_TRUE(types.keyPressed(backTab));
    EXPECT_EQ(types.GetCurrentType(), 2u);
    EXPECT_TRUE(types.GetElement(2).hasKeyboardFocus(false));
}

TEST_F(FilterListTest, ALinkedListAddsTypedNamesToItsControllerAndPicksSeveralNames)
{
    ASSERT_TRUE(BuildLists(R"(<smartfilledcomponent title="A" x="0" y="0" w="300" item-h="20"/>
                              <smartfilledcomponent title="B" x="0" y="30" w="300" item-h="20"/>)"))
        << Error();
    auto& a = Get<SmartFilledComponent>("A");
    auto& b = Get<SmartFilledComponent>("B");
    SmartFilledController controller({"Bass", " + "});
    a.SetController(&controller);
    b.SetController(&controller);
    controller.RefreshWidgets();
    // The list is linked, so the name goes to the controller. It is added before the " + ",
    // selected and made matching, and then both views are filled from there.
    a.AddEntry("Warm");
    EXPECT_EQ(controller.GetEntries(), (std::vector<std::string>{"Bass", "Warm", " + "})) << "before the fresh + ";
    EXPECT_TRUE(controller.IsSelected("Warm"));
    EXPECT_TRUE(controller.IsMatching("Warm"));
    EXPECT_EQ(b.GetEntries(), (std::vector<std::string>{"Bass", "Warm", " + "})) << "every view shows it";
    a.AddEntry("Warm");
    // An unlinked list selects the entry that is there already; the controller does not look for
    // one and appends the name a second time.
    EXPECT_EQ(controller.GetEntries(), (std::vector<std::string>{"Bass", "Warm", "Warm", " + "}))
        << "a name typed again is appended again";

    // An exclusive pick of several names replaces the selection; with
    // command held they join it. No empty name is ever selected.
    a.OnEntriesToggled({"Bass"}, false, true);
    EXPECT_EQ(controller.GetSelectedNames(), std::vector<std::string>{"Bass"});
    // The second argument says that command is held: "Warm" joins "Bass" instead of replacing it.
    a.OnEntriesToggled({"Warm"}, true, true);
    EXPECT_EQ(controller.GetSelectedNames(), (std::vector<std::string>{"Bass", "Warm"}));
    EXPECT_FALSE(controller.IsSelected(""));
    // A command pick that names chosen entries again keeps them chosen.
    a.OnEntriesToggled({"Bass", "Warm"}, true, true);
    EXPECT_EQ(controller.GetSelectedNames(), (std::vector<std::string>{"Bass", "Warm"}));
}

TEST_F(FilterListTest, AnExclusivePickOfNoNamesClearsTheChipsToo)
{
    namespace SearchFilters = Vorlake::JuceVorlakeLib::SearchFilters;
    using Vorlake::JuceVorlakeLib::ActiveFiltersModel;
    struct Owner : Vorlake::JuceVorlakeLib::IFilterOwner
    {
        Vorlake::JuceVorlakeLib::Database* GetFilterDatabase() override { return nullptr; }
        SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) override
        {
            return inCategory == SearchFilters::FilterTypes ? &mTypes : nullptr;
        }
        // The model is offered to the controller this time, so selecting a type also makes its
        // chip.
        ActiveFiltersModel* GetActiveFiltersModel() override { return &mChips; }
        void OnFilterChanged() override {}
        std::optional<std::string> FindTypeOfSubtype(const std::string&) override { return std::nullopt; }
        SmartFilledController mTypes{{"Bass", "Keys"}};
        ActiveFiltersModel mChips;
    } owner;
    // The chips need the owner to reach the filter they stand for, so the two are linked before
    // anything is selected.
    owner.mChips.SetController(&owner);
    owner.mTypes.Init({"Types_V2", "type_v2", "Types", "t", {}, {}}, &owner);
    ASSERT_TRUE(BuildLists(R"(<smartfilledcomponent title="A" x="0" y="0" w="300" item-h="20"/>)")) << Error();
    auto& a = Get<SmartFilledComponent>("A");
    a.SetController(&owner.mTypes);
    owner.mTypes.RefreshWidgets();
    a.OnEntriesToggled({"Bass"}, false, true);
    EXPECT_EQ(owner.mChips.GetNames(), std::vector<std::string>{"Bass"});
    // An empty pick without command replaces the selection with nothing. There is no name to go
    // through, so the chips have to be cleared on this path too.
    a.OnEntriesToggled({}, false, true);
    EXPECT_TRUE(owner.mTypes.GetSelectedNames().empty());
    EXPECT_TRUE(owner.mChips.GetNames().empty()) << "no chip for a name no longer chosen";
}

// The search field of the browser whose filters the chips show, however
// many search fields the editor has before it.
struct SearchOwner : TypesOwner
{
    // Null until the test names a bar, which is the case of a browser without a search field.
    Vorlake::JuceVorlakeLib::SmartSearchBar* GetBrowserSearchBar() override { return mBar; }
    Vorlake::JuceVorlakeLib::SmartSearchBar* mBar = nullptr;
};

TEST_F(FilterListTest, RightArrowOnTheLastChipHandsTheFocusToTheSearchField)
{
    using Vorlake::JuceVorlakeLib::ActiveFiltersComponent;
    using Vorlake::JuceVorlakeLib::SmartSearchBar;
    // "Other" comes first in the GUI, so looking for the first search field would find the wrong
    // one. The right one is the bar its owner names.
    ASSERT_TRUE(BuildLists(R"(<smartsearchbar title="Other" x="0" y="150" w="200" h="30" editable="1"/>
                              <activefilterscomponent title="Chips" x="0" y="0" w="300" item-h="20"/>
                              <smartsearchbar title="Search" x="0" y="100" w="200" h="30" editable="1"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& chips = Get<ActiveFiltersComponent>("Chips");
    auto& search = Get<SmartSearchBar>("Search");
    auto& other = Get<SmartSearchBar>("Other");
    search.GetEditor().setText("warm pad");
    SearchOwner owner;
    Vorlake::JuceVorlakeLib::ActiveFiltersModel model;
    model.SetController(&owner);
    chips.SetModel(&model);
    // Without a browser view there is no field to go to: the key is taken.
    chips.Fill({"Keys", "Bass"});
    chips.GetElement(1).setWantsKeyboardFocus(true);
    chips.GetElement(1).grabKeyboardFocus();
    // With no field to go to, the key is still taken, and the focus does not wander to the
    // unrelated bar.
    EXPECT_TRUE(chips.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_FALSE(other.GetEditor().hasKeyboardFocus(false));
    owner.mBar = &search;
    EditableButton& last = chips.GetElement(1);
    last.setWantsKeyboardFocus(true);
    last.grabKeyboardFocus();
    ASSERT_TRUE(last.hasKeyboardFocus(false));
    EXPECT_TRUE(chips.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(search.GetEditor().hasKeyboardFocus(false));
    EXPECT_EQ(search.GetEditor().getHighlightedText(), "warm pad") << "its whole text selected";
    // On another chip Right goes on to the next chip.
    EditableButton& first = chips.GetElement(0);
    first.setWantsKeyboardFocus(true);
    first.grabKeyboardFocus();
    // Sent through the window this time, so it reaches the focused chip first and then its
    // parents, as a real key does.
    EXPECT_TRUE(Press(juce::KeyPress::rightKey));
    EXPECT_FALSE(search.GetEditor().hasKeyboardFocus(false));
    // The model and owner are locals, while the chips belong to the fixture and are destroyed
    // later, so the row is unlinked before the locals go.
    chips.SetModel(nullptr);
}

// A controller that names one image file for every entry but "Plain".
struct PictureController : SmartFilledController
{
    using SmartFilledController::SmartFilledController;
    // The same path serves all names but one, so a change of mPath followed by a new fill gives
    // the entries another picture.
    std::string GetEntryImagePath(const std::string& inName) override { return inName == "Plain" ? "" : mPath; }
    std::string mPath;
};

TEST_F(FilterListTest, PicturesSitInsideTheEntryAndUnreadableFilesShowNone)
{
    using Vorlake::JuceVorlakeLib::SmartFilledIcon;
    using Vorlake::JuceVorlakeLib::SmartFilledWithImage;
    // Writes a red picture of the given size and returns its path. The stream closes when the
    // lambda ends, so the file is complete for the caller.
    const auto png = [this](const char* inName, int inWidth, int inHeight) {
        juce::Image image(juce::Image::ARGB, inWidth, inHeight, true);
        image.clear(image.getBounds(), juce::Colours::red);
        const fs::path path = mFolder / inName;
        juce::FileOutputStream stream(juce::File(path.string()));
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
        return path.string();
    };
    const std::string square = png("square.png", 40, 40);
    const std::string wide = png("wide.png", 200, 100);
    const fs::path broken = mFolder / "broken.png";
    // A file that exists and has the right ending but cannot be decoded, as opposed to the missing
    // file used for the icons.
    std::ofstream(broken) << "not a picture";
    ASSERT_TRUE(BuildLists(R"(<smartfilledwithimage title="W" x="0" y="0" w="120" elem-by-row="1" item-h="150"/>
                              <smartfilledwithimage title="R" x="0" y="0" w="120" elem-by-row="1" item-h="150"
                                                    image-horizontal-padding="5 * 2" image-corner="4" text-color="#336699"/>
                              <smartfilledicon title="I" x="0" y="0" w="390" item-h="30"/>)"))
        << Error();
    auto& pictures = Get<SmartFilledWithImage>("W");
    EXPECT_FALSE(pictures.GetKeyboardNavigation());
    EXPECT_TRUE(pictures.GetFocusAfterClick());
    PictureController controller({"Alpha", "Plain"});
    controller.mPath = square;
    controller.SetMatchingFromEntries({"Alpha", "Plain"});
    pictures.Fill({"Alpha"});
    // The path of a picture comes from the controller, so an unlinked list has none to show.
    EXPECT_EQ(pictures.FindPicture(0), nullptr) << "without a controller no picture";
    pictures.SetController(&controller);
    controller.RefreshWidgets();
    SmartComponent* picture = pictures.FindPicture(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getName(), "W image Alpha");
    // The entry is 120 wide with 15 pixels free on both sides: 120 - 2 x 15 = 90, and the square
    // picture is as high.
    EXPECT_EQ(picture->getBounds(), juce::Rectangle<int>(15, 15, 90, 90));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(pictures.FindPicture(1), nullptr) << "an empty image path: no picture";
    // An entry that goes takes its picture with it.
    pictures.Fill({"Plain", "Alpha"});
    ASSERT_NE(pictures.FindPicture(1), nullptr);
    pictures.Fill({"Plain"});
    // Element 1 is no longer shown but keeps its picture as a hidden child, ready for the next
    // fill of the same name.
    EXPECT_FALSE(pictures.GetElement(1).FindChild("W image Alpha", false)->isVisible());
    // The entry shows another name: the old name's picture goes.
    pictures.Fill({"Plain"});
    EXPECT_EQ(pictures.GetElement(0).FindChild("W image Alpha", false), nullptr);
    // Every other named child of the entry goes with it, not only pictures.
    pictures.GetElement(0).AddSmartChild(new SmartComponent("Badge"));
    pictures.Fill({"Alpha"});
    EXPECT_EQ(pictures.GetElement(0).FindChild("Badge", false), nullptr) << "a named child kept";
    EXPECT_NE(pictures.GetElement(0).FindChild("W image Alpha", false), nullptr);
    pictures.Fill({"Plain"});
    // An unreadable file leaves the picture of a matching entry without an
    // image; it stays shown as the entry matches.
    controller.mPath = broken.string();
    pictures.Fill({"Alpha"});
    picture = pictures.FindPicture(0);
    ASSERT_NE(picture, nullptr);
    // The component of the picture is made and shown, as the entry matches; it just has no image
    // in it.
    EXPECT_FALSE(picture->HasNamedImage("bg-image"));
    EXPECT_TRUE(picture->isVisible());
    controller.SetMatchingFromEntries({"Plain"});
    controller.RefreshWidgets();
    // Matching decides whether a picture is shown, not whether its file could be read.
    EXPECT_FALSE(picture->isVisible()) << "an entry that does not match shows no picture";
    controller.SetMatchingFromEntries({"Alpha", "Plain"});

    auto& rounded = Get<SmartFilledWithImage>("R");
    EXPECT_EQ(rounded.GetImageLayout().mHorizontalPadding, 10) << "an expression";
    EXPECT_EQ(rounded.GetImageLayout().mTopPadding, 15);
    controller.mPath = square;
    rounded.SetController(&controller);
    rounded.Fill({"Alpha"});
    ASSERT_NE(rounded.FindPicture(0), nullptr);
    EXPECT_EQ(rounded.FindPicture(0)->GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF336699u))
        << "a picture is drawn in its entry's text colour";
    // A side padding of 10 leaves 120 - 2 x 10 = 100 pixels for the picture; the top padding keeps
    // its 15.
    EXPECT_EQ(rounded.FindPicture(0)->getBounds(), juce::Rectangle<int>(10, 15, 100, 100));
    EXPECT_EQ(rounded.FindPicture(0)->GetRoundedCorners(), SmartComponent::kAllSides);
    EXPECT_EQ(pictures.FindPicture(0)->GetRoundedCorners(), 0) << "image-corner 0: square corners";

    // Icons: an entry whose text names a file takes that image's proportions;
    // its text display stays as the list gives it, with a picture or without.
    auto& icons = Get<SmartFilledIcon>("I");
    // Three cases in one fill: a readable picture, a file that does not exist and one that is no
    // picture.
    icons.Fill({wide, (mFolder / "missing.png").string(), broken.string()});
    // The width follows the picture's proportions at the row's height: 200 x 30 / 100 = 60.
    EXPECT_EQ(icons.GetElement(0).getWidth(), 60) << "200 x 100 in 30 pixels";
    EXPECT_EQ(icons.GetElement(0).getHeight(), 30);
    EXPECT_TRUE(icons.GetElement(0).HasNamedImage("bg-image"));
    for (std::size_t i : {0u, 1u, 2u})
        EXPECT_EQ(icons.GetElement(i).GetTextDisplay(), !icons.GetSettings().mElementResize) << i;
    for (std::size_t i : {1u, 2u})
    {
        EXPECT_FALSE(icons.GetElement(i).HasNamedImage("bg-image")) << i;
        // Without an image there are no proportions to size by, and the entry still needs a width
        // so that it can be seen and clicked.
        EXPECT_GT(icons.GetElement(i).getWidth(), 0) << i;
    }
}

} // namespace
