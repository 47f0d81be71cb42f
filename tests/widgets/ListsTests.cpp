// The scrolling result list and its header over generated rows: the
// attribute record and its errors, clicks and double clicks timed by event
// times (a stepped clock, no sleeps), selection by Ctrl and Shift, the arrow
// keys wrapping round, hover, the header's sort and option protocol, and
// pixel probes of a painted list.
#include "WidgetTestSupport.h"

#include "tests/support/TextResultLists.h"

#include <boost/any.hpp>

namespace
{
using namespace widgettest;
using kyvtest::TextResultList;
using kyvtest::TextResultListHeader;

const char* const kLook = R"(title-color="FFFFFFFF" header-color="FF808080" bar-color="FF00FF00" font="" )"
                          R"(fontsize-title="14" fontsize="12" scrollbar-width="5" row-height="20" )"
                          R"(bg-hover-color="FF303030" bg-active-color="FF0000FF" text-hover-color="FFFFFF00" )"
                          R"(text-active-color="FFFFFFFF" text-color-grey="FF909090" text-color="FFE0E0E0" )";

// Journals what a list tells its listeners.
struct Journal : ResultList::IListener
{
    void OnItemClicked(int inRow, int inType) override { mEvents.push_back("click " + Pair(inRow, inType)); }
    void OnSelectionChanged(const std::vector<int>& inRows) override
    {
        std::string text = "sel";
        for (const int row : inRows)
            text += " " + std::to_string(row);
        mEvents.push_back(text);
    }
    void OnDeleteRequested(const std::vector<int>& inRows) override
    {
        mEvents.push_back("delete " + std::to_string(inRows.size()));
    }
    void OnHoveredRowChanged(int inRow) override { mEvents.push_back("hover " + std::to_string(inRow)); }
    static std::string Pair(int inA, int inB) { return std::to_string(inA) + "," + std::to_string(inB); }
    std::vector<std::string> mEvents;
};

struct HeaderJournal : ResultListHeader::IListener
{
    void OnColumnSelected(int inColumn, int inOption, bool inFlag) override
    {
        mEvents.push_back("column " + std::to_string(inColumn) + "," + std::to_string(inOption) + "," +
                          (inFlag ? "1" : "0"));
    }
    void OnSortChanged(int inColumn, int inOption, bool inDescending) override
    {
        mEvents.push_back("sort " + std::to_string(inColumn) + "," + std::to_string(inOption) + "," +
                          (inDescending ? "1" : "0"));
    }
    std::vector<std::string> mEvents;
};

class ResultListTest : public WidgetBuildTest
{
protected:
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<kyvtest::TextListsBuilder>(mRoot.get(), mModel);
    }

    TextResultList& List(int inRows, const std::string& inExtra = {})
    {
        const std::string node = R"(<textresultlist title="L" x="0" y="0" w="200" h="100" rows=")" +
                                 std::to_string(inRows) + "\" " + kLook + inExtra + "/>";
        if (!Build(node))
            throw std::runtime_error(Error());
        TextResultList& list = Get<TextResultList>("L");
        list.AddResultListListener(&mJournal);
        return list;
    }
    // A release at (x, y) at inMs on the stepped clock.
    void Release(ResultList& ioList, float inX, float inY, std::int64_t inMs, juce::ModifierKeys inMods = {})
    {
        const juce::Time at(inMs);
        ioList.mouseUp(
            juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, inMods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &ioList, &ioList, at, {inX, inY}, at, 1, false));
    }
    // A 200 x 40 header over the two text columns with the sort and
    // selection buttons of the tests (plus inExtra children), journalled.
    TextResultListHeader& Header(const std::string& inExtra = {}, const std::string& inAttributes = {})
    {
        const std::string children = R"(<button title="H Sort Button 1" x="100" y="0" w="20" h="20"/>)"
                                     R"(<button title="H Sort Button 2" x="180" y="0" w="20" h="20"/>)"
                                     R"(<button title="H Sel Button 2" x="160" y="0" w="20" h="20"/>)" +
                                     inExtra;
        if (!Build(R"(<textresultlistheader title="H" x="0" y="0" w="200" h="40" )" + std::string(kLook) +
                   inAttributes + ">" + children + "</textresultlistheader>"))
            throw std::runtime_error(Error());
        auto& header = Get<TextResultListHeader>("H");
        header.AddHeaderListener(&mHeaderJournal);
        return header;
    }
    Journal mJournal;
    HeaderJournal mHeaderJournal;
};

TEST_F(ResultListTest, AttributeRecordNeedsEveryRequiredValue)
{
    EXPECT_FALSE(Build(R"(<textresultlist title="L" x="0" y="0" w="200" h="100" rows="3"/>)"));
    EXPECT_NE(Error().find("Attribute (title-color) required not defined"), std::string::npos) << Error();
    // Each required attribute left out in turn names itself.
    for (const char* name : {"font", "row-height", "text-color-grey", "bg-active-color"})
    {
        std::string look = kLook;
        const std::size_t at = look.find(std::string(name) + "=\"");
        look.erase(at, look.find('"', look.find('"', at) + 1) - at + 1);
        EXPECT_FALSE(Build(R"(<textresultlist title="L" x="0" y="0" w="200" h="100" )" + look + "/>")) << name;
        EXPECT_NE(Error().find(std::string("Attribute (") + name + ") required not defined"), std::string::npos)
            << Error();
    }
    // The style supplies what the node lacks; a missing style is an error.
    ASSERT_TRUE(Build(R"(<textresultlist title="L" x="0" y="0" w="200" h="100" predefined-style="Look"/>)",
                      std::string(R"(<predefined-style title="Look" )") + kLook + "/>"))
        << Error();
    EXPECT_EQ(Get<TextResultList>("L").GetRowHeight(), 20);
    EXPECT_FALSE(Build(R"(<textresultlist title="L" x="0" y="0" w="200" h="100" predefined-style="Nope"/>)"));
    EXPECT_NE(Error().find("Style Nope not existing"), std::string::npos) << Error();
}

TEST_F(ResultListTest, TwoReleasesUnder400MsAreADoubleClick)
{
    struct Case
    {
        std::int64_t mGap;
        std::vector<std::string> mEvents;
        int mDoubles;
    };
    const std::vector<Case> cases{
        {399, {"sel", "sel 2", "click 2,1", "click 2,0"}, 1},
        {400, {"sel", "sel 2", "click 2,1", "sel", "sel 2", "click 2,1"}, 0},
    };
    for (const Case& c : cases)
    {
        TextResultList& list = List(5);
        int doubles = 0;
        RegistryEntry entry;
        ASSERT_TRUE(list.GetSignal("ListDoubleClicked", entry));
        boost::signals2::scoped_connection connection =
            boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([&] { ++doubles; });
        Release(list, 10.0f, 50.0f, 10'000);
        Release(list, 10.0f, 50.0f, 10'000 + c.mGap);
        EXPECT_EQ(mJournal.mEvents, c.mEvents) << c.mGap;
        EXPECT_EQ(doubles, c.mDoubles) << c.mGap;
        EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
        mJournal.mEvents.clear();
    }
}

TEST_F(ResultListTest, RightThenLeftIsNoDoubleClickAndEmptyFirstCellsTakeNoPlainClick)
{
    TextResultList& list = List(5);
    list.Rows().mOverrides = {"", "-"};
    Release(list, 10.0f, 50.0f, 1'000, juce::ModifierKeys::rightButtonModifier);
    Release(list, 10.0f, 50.0f, 1'100);
    // The right release selects (right-click events are off) but is no click.
    EXPECT_EQ(mJournal.mEvents, (std::vector<std::string>{"sel", "sel 2", "sel", "sel 2", "click 2,1"}));
    mJournal.mEvents.clear();
    Release(list, 10.0f, 30.0f, 5'000);
    EXPECT_TRUE(mJournal.mEvents.empty()) << ::testing::PrintToString(mJournal.mEvents);
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{2});
    // Ctrl toggles it all the same.
    Release(list, 10.0f, 30.0f, 9'000, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 1}));
    // A release on the blank row after the last changes nothing.
    mJournal.mEvents.clear();
    Release(list, 10.0f, 5 * 20 + 5, 20'000);
    EXPECT_TRUE(mJournal.mEvents.empty());
}

TEST_F(ResultListTest, CtrlTogglesAndShiftSelectsARangeFromTheLastRow)
{
    TextResultList& list = List(8);
    Release(list, 10.0f, 2 * 20 + 5, 1'000);
    Release(list, 10.0f, 5 * 20 + 5, 2'000, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    Release(list, 10.0f, 3 * 20 + 5, 3'000, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 4, 5}));
    Release(list, 10.0f, 7 * 20 + 5, 4'000, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2, 4, 5, 7}));
    // Neither modifier click is reported as a click.
    for (const std::string& event : mJournal.mEvents)
        EXPECT_NE(event, "click 5,1");
    EXPECT_EQ(list.getTitle(), "Row 7, 7");
}

TEST_F(ResultListTest, ArrowKeysWrapRoundAndDeleteReportsTheSelection)
{
    TextResultList& list = List(4);
    const juce::KeyPress down(juce::KeyPress::downKey);
    const juce::KeyPress up(juce::KeyPress::upKey);
    EXPECT_TRUE(list.keyPressed(down));
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(list.keyPressed(up));
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{3});
    EXPECT_TRUE(list.keyPressed(down));
    EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(mJournal.mEvents.back(), "click 0,1");
    mJournal.mEvents.clear();
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(mJournal.mEvents, std::vector<std::string>{"delete 1"});
    list.mDeleteEnabled = false;
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));

    // An empty list: one blank row tall, the arrows go on to the component.
    TextResultList& empty = List(0);
    empty.LayoutChildren();
    EXPECT_EQ(empty.getHeight(), 20);
    EXPECT_FALSE(empty.keyPressed(down));
    EXPECT_TRUE(empty.GetSelectedRows().empty());
    EXPECT_TRUE(empty.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
}

TEST_F(ResultListTest, HoverReportsRowsAndMinusOneOnTheBlankRow)
{
    TextResultList& list = List(3);
    list.LayoutChildren();
    EXPECT_EQ(list.getHeight(), 4 * 20);
    list.mouseMove(MouseAt(list, 10.0f, 25.0f));
    list.mouseMove(MouseAt(list, 10.0f, 28.0f));
    list.mouseMove(MouseAt(list, 10.0f, 65.0f));
    list.mouseExit(MouseAt(list, 10.0f, 300.0f));
    EXPECT_EQ(mJournal.mEvents, (std::vector<std::string>{"hover 1", "hover -1", "hover -1"}));
    EXPECT_EQ(list.GetRowIndexAt(-1), 0);
    EXPECT_EQ(list.GetRowIndexAt(-20), -1);
    EXPECT_EQ(list.GetRowIndexAt(80), -1);
}

TEST_F(ResultListTest, ColumnsShareTheWidthAfterTheSideMargin)
{
    TextResultList& list = List(3, R"(padding-x="0.05")");
    list.LayoutChildren();
    const auto& columns = list.GetColumns();
    // Available 180 from x 10: 126 and 54 pixels, 3-pixel text margins.
    EXPECT_EQ(columns[0].mX, 10);
    EXPECT_EQ(columns[0].mWidth, 126);
    EXPECT_EQ(columns[0].mTextX, 13);
    EXPECT_EQ(columns[0].mTextWidth, 123);
    EXPECT_EQ(columns[1].mX, 136);
    EXPECT_EQ(columns[1].mWidth, 54);
    EXPECT_EQ(list.GetColumnTextWidth(2), 0);
}

TEST_F(ResultListTest, PaintsSelectedAndHoveredRows)
{
    TextResultList& list = List(4);
    list.LayoutChildren();
    Release(list, 10.0f, 25.0f, 1'000);
    list.mouseMove(MouseAt(list, 10.0f, 45.0f));
    const juce::Image picture = sctest::Paint(list, "result_list_rows");
    EXPECT_EQ(picture.getPixelAt(195, 30), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(picture.getPixelAt(195, 50), juce::Colour(0xFF303030u));
    EXPECT_EQ(picture.getPixelAt(195, 70).getAlpha(), 0);
    // The colour slots parse hexadecimal text; an unreadable one is transparent white.
    sctest::CallSlot<void(const std::string&)>(list, "SetBgActiveColor", std::string("FF00FF00"));
    EXPECT_EQ(sctest::Paint(list, "result_list_recoloured").getPixelAt(195, 30), juce::Colour(0xFF00FF00u));
    sctest::CallSlot<void(const std::string&)>(list, "SetBgActiveColor", std::string("zz"));
    juce::Colour text, second, background;
    list.GetRowColours(1, text, second, background);
    EXPECT_EQ(background, juce::Colour(0x00FFFFFFu));
}

// A list that gives its first column's text less room than the column (as a
// list that draws marks beside its names does), and one that keeps what it
// is handed when a drag starts.
class NarrowTextList : public TextResultList
{
public:
    using TextResultList::TextResultList;
    int GetColumnTextWidth(int inColumn) override
    {
        const int width = TextResultList::GetColumnTextWidth(inColumn);
        return inColumn == 0 ? width - 60 : width;
    }
};

class DraggedTextList : public TextResultList
{
public:
    using TextResultList::TextResultList;
    void StartDrag(juce::DragAndDropContainer& /*ioContainer*/, const juce::Image& inImage,
                   juce::Point<int> inOffset) override
    {
        mImage = inImage;
        mOffset = inOffset;
        mDragRowsAtStart = GetDragRows();
        ++mStarts;
    }
    juce::Image mImage;
    juce::Point<int> mOffset;
    std::vector<int> mDragRowsAtStart;
    int mStarts = 0;
};

struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

ResultListAttributes PlainLook()
{
    ResultListAttributes look;
    look.mFontSize = 12.0f;
    look.mRowHeight = 20.0f;
    look.mBgActiveColour = juce::Colour(0xFF0000FFu);
    look.mTextActiveColour = juce::Colour(0xFFFFFFFFu);
    return look;
}

TEST_F(ResultListTest, HoveredTextScrollsToTheEndOfTheRoomItIsDrawnIn)
{
    NarrowTextList list("N", PlainLook(), 3);
    const std::string name = "Preset long name";
    list.Rows().mOverrides = {name};
    list.setBounds(0, 0, 200, 60);
    list.UpdateAfterChildrenLoading();
    list.LayoutChildren();
    list.mTextScrolling = true;
    const int room = list.GetColumnTextWidth(0);
    const int textWidth = static_cast<int>(
        std::ceil(juce::Font().withPointHeight(list.GetFontHeight()).getStringWidthFloat(juce::String(name))));
    // The name fits the column but not the room it is drawn in.
    ASSERT_GT(textWidth, room);
    ASSERT_LT(textWidth, list.GetColumns()[0].mTextWidth);

    list.mouseMove(MouseAt(list, 10.0f, 5.0f));
    EXPECT_TRUE(list.isTimerRunning(ResultList::kTextScrollTimer));
    // At the end of the slide the name's end is in view; the index, which
    // fits, never moves.
    list.SetRowScrollOffset(0, -1000);
    EXPECT_EQ(list.GetCellOffsets(), (std::vector<int>{room - textWidth, 0}));
    // A row whose texts fit does not start the timer.
    list.mouseMove(MouseAt(list, 10.0f, 25.0f));
    EXPECT_FALSE(list.isTimerRunning(ResultList::kTextScrollTimer));
}

TEST_F(ResultListTest, DragCarriesTheRowUnderThePointerAndKeepsTheSelection)
{
    DragHost host;
    host.setBounds(0, 0, 200, 800);
    DraggedTextList list("D", PlainLook(), 40);
    host.addAndMakeVisible(list);
    list.setBounds(0, 0, 200, 800);
    list.UpdateAfterChildrenLoading();
    list.LayoutChildren();
    list.AddResultListListener(&mJournal);
    list.SetSelection({2}, false);
    mJournal.mEvents.clear();

    // Not far enough, then no drag at all while drags are off.
    list.mouseDrag(MouseEventAt(list, 10.0f, 10.0f, {}, 10.0f, 5.0f));
    list.mouseDrag(MouseEventAt(list, 10.0f, 25.0f, {}, 10.0f, 5.0f));
    EXPECT_EQ(list.mStarts, 0);
    list.mDragEnabled = true;
    list.mouseDrag(MouseEventAt(list, 10.0f, 10.0f, {}, 10.0f, 5.0f));
    EXPECT_EQ(list.mStarts, 0) << "within 6 pixels of the press";

    // Row 1 is not selected: it alone is dragged, the selection comes back.
    list.mouseDrag(MouseEventAt(list, 10.0f, 25.0f, {}, 10.0f, 5.0f));
    ASSERT_EQ(list.mStarts, 1);
    EXPECT_EQ(mJournal.mEvents, (std::vector<std::string>{"sel", "sel 1", "sel 2"}));
    EXPECT_EQ(list.mDragRowsAtStart, (std::vector<int>{1}));
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(list.mImage.getWidth(), 200 - 5);
    EXPECT_EQ(list.mImage.getHeight(), 20);
    // The press was on row 0, which is not dragged: the image hangs below the pointer.
    EXPECT_EQ(list.mOffset, juce::Point<int>(-10, 10 - 20));
    // One drag per gesture; the release that ends it changes nothing.
    list.mouseDrag(MouseEventAt(list, 10.0f, 45.0f, {}, 10.0f, 5.0f));
    EXPECT_EQ(list.mStarts, 1);
    mJournal.mEvents.clear();
    Release(list, 10.0f, 45.0f, 5'000);
    EXPECT_TRUE(mJournal.mEvents.empty());
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{2}));

    // A selected row drags the whole selection; the image shows 25 rows at most.
    std::vector<int> many;
    for (int row = 30; row >= 0; --row)
        many.push_back(row);
    list.SetSelection(many, false);
    list.mouseDrag(MouseEventAt(list, 10.0f, 75.0f, {}, 10.0f, 65.0f));
    ASSERT_EQ(list.mStarts, 2);
    EXPECT_EQ(list.mDragRowsAtStart.size(), 31u);
    EXPECT_EQ(list.mDragRowsAtStart.front(), 0);
    EXPECT_EQ(list.mImage.getHeight(), 25 * 20);
    // The press was on row 3, the fourth dragged row.
    EXPECT_EQ(list.mOffset, juce::Point<int>(-10, 10 - 20 * 4));
    EXPECT_EQ(list.GetSelectedRows(), many);
    host.removeChildComponent(&list);
}

TEST_F(ResultListTest, HeaderSortClicksAnnounceAndInvert)
{
    auto& header = Header();
    HeaderJournal& journal = mHeaderJournal;
    auto& sort1 = Get<Button>("H Sort Button 1");
    auto& sort2 = Get<Button>("H Sort Button 2");
    ASSERT_EQ(header.GetSortColumn(), 0);
    header.OnHeaderButtonClicked(&sort2);
    header.OnHeaderButtonClicked(&sort2);
    header.OnHeaderButtonClicked(&sort1);
    EXPECT_EQ(journal.mEvents, (std::vector<std::string>{"sort 1,0,0", "sort 1,0,1", "sort 0,0,0"}));
    EXPECT_EQ(sort2.GetIcon().mText, "\xEF\x83\x98");
    EXPECT_EQ(header.GetSortColumn(), 0);

    // Choosing an option of another column: the choice, then the sort change.
    journal.mEvents.clear();
    int answer = 2;
    header.SetMenuRunner([&answer](juce::PopupMenu&, Button&, int) { return answer; });
    header.OnHeaderButtonClicked(&Get<Button>("H Sel Button 2"));
    EXPECT_EQ(journal.mEvents, (std::vector<std::string>{"column 1,1,1", "sort 1,1,1"}));
    EXPECT_EQ(header.GetColumns()[1].mLabel, "Reverse");
    // A dismissed menu changes nothing.
    journal.mEvents.clear();
    answer = 0;
    header.OnHeaderButtonClicked(&Get<Button>("H Sel Button 2"));
    EXPECT_TRUE(journal.mEvents.empty());
    EXPECT_EQ(header.GetColumns()[1].mOptionIndex, 1u);

    const juce::Image picture = sctest::Paint(header, "result_list_header");
    EXPECT_EQ(picture.getPixelAt(150, 36), juce::Colour(0xFF00FF00u)); // bottom bar
}

TEST_F(ResultListTest, HeaderComponentsChooseTheColumnAndFollowTheSortColumn)
{
    auto& header = Header(R"(<smartcomponent title="H Header Component 1" x="0" y="0" w="90" h="20"/>)"
                          R"(<smartcomponent title="H Header Component 2" x="140" y="0" w="20" h="20"/>)");
    HeaderJournal& journal = mHeaderJournal;
    auto& sort1 = Get<Button>("H Sort Button 1");
    auto& sort2 = Get<Button>("H Sort Button 2");
    auto& label1 = Get<SmartComponent>("H Header Component 1");
    auto& label2 = Get<SmartComponent>("H Header Component 2");
    const juce::Colour own = header.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook);
    const juce::Colour grey(0xFF909090u);
    const auto colourOf = [](const SmartComponent& inLabel) {
        return inLabel.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook);
    };
    // Loading picks column 0 silently: its label in the header's own text
    // colour, the others grey, and only its sort button shows.
    EXPECT_EQ(colourOf(label1), own);
    EXPECT_EQ(colourOf(label2), grey);
    EXPECT_TRUE(sort1.isVisible());
    EXPECT_FALSE(sort2.isVisible());
    EXPECT_TRUE(journal.mEvents.empty());

    // A header component of another column: the column choice carries option
    // 0 even while another is shown, the sort change the current option.
    header.GetColumns()[1].mOptionIndex = 1;
    header.OnHeaderButtonClicked(&label2);
    EXPECT_EQ(journal.mEvents, (std::vector<std::string>{"column 1,0,1", "sort 1,1,0"}));
    EXPECT_EQ(header.GetSortColumn(), 1);
    EXPECT_EQ(colourOf(label1), grey);
    EXPECT_EQ(colourOf(label2), own);
    EXPECT_FALSE(sort1.isVisible());
    EXPECT_TRUE(sort2.isVisible());
    // The same component again inverts the direction and its icon.
    journal.mEvents.clear();
    header.OnHeaderButtonClicked(&label2);
    EXPECT_EQ(journal.mEvents, (std::vector<std::string>{"sort 1,1,1"}));
    EXPECT_EQ(sort2.GetIcon().mText, "\xEF\x83\x98");

    // Hover lights a label and its exit gives back the sort column's colours.
    const juce::MouseEvent move = MouseAt(label1, 5.0f, 5.0f);
    header.OnMouseEnter(&label1, move);
    EXPECT_EQ(colourOf(label1), own);
    header.OnMouseExit(&label1, move);
    EXPECT_EQ(colourOf(label1), grey);
    header.OnMouseExit(&label2, move);
    EXPECT_EQ(colourOf(label2), own);

    // An option of the sort column is only a column choice; a direct
    // SetSortColumn recolours and announces nothing.
    journal.mEvents.clear();
    header.SetMenuRunner([](juce::PopupMenu&, Button&, int) { return 1; });
    header.OnHeaderButtonClicked(&Get<Button>("H Sel Button 2"));
    EXPECT_EQ(journal.mEvents, (std::vector<std::string>{"column 1,0,1"}));
    header.SetSortColumn(0);
    header.SetSortColumn(5);
    EXPECT_EQ(header.GetSortColumn(), 0);
    EXPECT_EQ(journal.mEvents.size(), 1u);

    // The labels of columns with a header component are shown by it.
    sctest::Paint(header, "result_list_header_components");
    EXPECT_EQ(label1.GetText(), "Name");
    EXPECT_EQ(label2.GetText(), "Index");
}

// A title text keeps the labels in the lower half even while the title is
// hidden, and the gap at each column's left edge is drawn over a label that
// runs past it (a negative margin starts the text left of its column).
TEST_F(ResultListTest, HeaderLabelsAreCutAtTheColumnGaps)
{
    auto& header = Header({}, R"(display-title="false" bg-color="FF102030" )");
    header.SetTitles("Presets", "");
    ResultListColumn& index = header.GetColumns()[1];
    index.mMarginRatio = -0.03f;
    index.mJustification = 0x21;
    index.mLabel = "||||||||";
    header.resized();
    const juce::Image picture = sctest::Paint(header, "result_list_header_bands");
    const juce::Colour background =
        header.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook);
    const auto inked = [&](int inX, int inY, int inW, int inH) {
        int count = 0;
        for (int y = inY; y < inY + inH; ++y)
            for (int x = inX; x < inX + inW; ++x)
                count += picture.getPixelAt(x, y) != background ? 1 : 0;
        return count;
    };
    EXPECT_GT(inked(0, 20, 100, 16), 5) << "the first label is drawn";
    ASSERT_GT(inked(index.mX - 4, 20, 4, 16), 3) << "the second label does not start left of its column";
    EXPECT_EQ(inked(index.mX, 20, 1, 16), 0) << "the gap is under the label";
}

// A title text, shown or hidden, puts the labels in the band under the
// title's (from half the height to the foot); without one they take the
// whole height. Either way the band reaches the header's foot, the bar
// drawn across it: the label's ink lies where the same text drawn in that
// band lies.
TEST_F(ResultListTest, HeaderLabelsTakeTheBandUnderAnyTitleTextDownToTheFoot)
{
    struct Case
    {
        const char* mTitle;
        const char* mDisplay;
        int mBandTop;
    };
    const juce::Colour label(0xFFE0E0E0u);
    const auto inkRows = [&label](const juce::Image& inPicture, int inX, int inW) {
        std::vector<int> rows;
        for (int y = 0; y < inPicture.getHeight(); ++y)
        {
            bool inked = false;
            for (int x = inX; x < inX + inW && !inked; ++x)
            {
                const juce::Colour pixel = inPicture.getPixelAt(x, y);
                inked = std::abs(pixel.getRed() - label.getRed()) < 40 &&
                        std::abs(pixel.getGreen() - label.getGreen()) < 40 &&
                        std::abs(pixel.getBlue() - label.getBlue()) < 40 && pixel.getAlpha() > 128;
            }
            if (inked)
                rows.push_back(y);
        }
        return rows;
    };
    for (const Case& c :
         {Case{"", "true", 0}, Case{"", "false", 0}, Case{"Presets", "true", 20}, Case{"Presets", "false", 20}})
    {
        SCOPED_TRACE(std::string("title \"") + c.mTitle + "\", display-title " + c.mDisplay);
        auto& header = Header({}, std::string("display-title=\"") + c.mDisplay + "\" ");
        header.SetTitles(c.mTitle, "");
        // The title in red: only the sort column's label is near the label colour.
        sctest::CallSlot<void(const std::string&)>(header, "SetTitleColor", std::string("FFFF0000"));
        header.resized();
        const ResultListColumn& name = header.GetColumns()[0];
        const std::vector<int> drawn = inkRows(sctest::Paint(header, "result_list_header_band"), 0, 90);
        ASSERT_FALSE(drawn.empty()) << "the sort column's label is not drawn";

        juce::Image expected(juce::Image::ARGB, header.getWidth(), header.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g(expected);
            g.setColour(label);
            g.setFont(juce::Font().withPointHeight(12.0f));
            g.drawText("Name", name.mTextX, c.mBandTop, name.mTextWidth, header.getHeight() - c.mBandTop,
                       juce::Justification(name.mJustification), false);
        }
        EXPECT_EQ(drawn, inkRows(expected, 0, 90)) << "the label's rows are not those of its band";
    }
}

TEST_F(ResultListTest, HeaderTitleColourSlotTakesHexAndFallsBackToTransparent)
{
    auto& header = Header();
    header.SetTitles("Presets", "");
    // Pixels of the title band (from a quarter to half the height) near a colour.
    const auto countNear = [&header](const char* inName, juce::Colour inColour) {
        const juce::Image picture = sctest::Paint(header, inName);
        int count = 0;
        for (int y = 10; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const juce::Colour pixel = picture.getPixelAt(x, y);
                if (std::abs(pixel.getRed() - inColour.getRed()) < 40 &&
                    std::abs(pixel.getGreen() - inColour.getGreen()) < 40 &&
                    std::abs(pixel.getBlue() - inColour.getBlue()) < 40 && pixel.getAlpha() > 128)
                    ++count;
            }
        return count;
    };
    const juce::Colour red(0xFFFF0000u);
    sctest::CallSlot<void(const std::string&)>(header, "SetTitleColor", std::string("FFFF0000"));
    EXPECT_GT(countNear("result_list_header_title_red", red), 5);
    // Not a hexadecimal number: transparent white, the title disappears.
    sctest::CallSlot<void(const std::string&)>(header, "SetTitleColor", std::string("zz"));
    EXPECT_EQ(countNear("result_list_header_title_bad", red), 0);
}

} // namespace
