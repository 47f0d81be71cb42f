/*
 * Draws a list of text rows in columns, the header that labels and sorts such columns, and a lamp
 * lit by a parameter. The list holds no row texts: it asks the rows object given at construction
 * for them and keeps its own state as row indices, so RowsChanged has to follow a change of the
 * rows. With the fixed look it keeps its height and scrolls itself through mScrollY; otherwise it
 * grows to the height of its rows, scales with its width and is scrolled by an enclosing
 * ZoomableComponent. Mouse and key input changes mSelection first and then tells the listeners.
 * The header uses the list's LayoutColumns, so labels stand above their cells when both have the
 * same ratios and side margin.
 */
#include "widgets/ResultList.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"
#include "widgets/zoomable/ZoomableComponent.h"
#include <algorithm>

#include <climits>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
juce::String Utf8(const std::string& inText)
{
    // The plain juce::String constructor takes 8-bit text as ASCII, so names with accents have to
    // go through the UTF-8 decoder.
    return juce::String::fromUTF8(inText.c_str(), static_cast<int>(inText.size()));
}

// Sizes are in points, as every other text of a GUI file is (labels, drop-down
// lists): an "11" in a list then draws as large as an "11" beside it. A
// height of ascent plus descent drew the rows about two pixels smaller.
juce::Font NamedFont(const std::string& inName, float inHeight)
{
    // An empty name means the toolkit's default font, not an error.
    juce::Font font = inName.empty() ? juce::Font() : AFont::GetInstance()->GetFont(inName);
    // A list that has no width yet computes a font height of 0; the floor keeps the height
    // positive.
    return font.withPointHeight(std::max(inHeight, 0.1f));
}

// Rounds up, so a text 40.2 pixels wide counts as 41. Rounded down, a text slightly too wide for
// its cell would be taken as fitting and would not scroll.
int CeilWidth(const juce::Font& inFont, const std::string& inText)
{
    return static_cast<int>(std::ceil(inFont.getStringWidthFloat(Utf8(inText))));
}

// Descending shows an up triangle of the icon font, ascending a down one.
const char* const kSortUpIcon = "\xEF\x83\x98";
const char* const kSortDownIcon = "\xEF\x83\x97";
} // namespace

// -- ResultList -----------------------------------------------------------------------------------

ResultList::ResultList(const std::string& inName, const ResultListAttributes& inAttributes, ISRows& inRows,
                       const std::string& inFirstRowFont)
    : SmartComponent(inName), mRows(inRows), mTextHoverColour(inAttributes.mTextHoverColour),
      mTextActiveColour(inAttributes.mTextActiveColour), mTextGreyColour(inAttributes.mTextGreyColour),
      mBgHoverColour(inAttributes.mBgHoverColour), mBgActiveColour(inAttributes.mBgActiveColour),
      mBarColour(inAttributes.mBarColour), mFontName(inAttributes.mFontName), mFirstRowFont(inFirstRowFont),
      mFontSizeRatio(inAttributes.mFontSize), mRowHeightAttribute(inAttributes.mRowHeight),
      mSideMarginRatio(inAttributes.mSideMargin), mIconText(inAttributes.mIconText)
{
    // The fixed-look constructor delegates to this one and then replaces the whole style, so these
    // values last only for a list built from attributes.
    mStyle.mRowHeight = static_cast<int>(inAttributes.mRowHeight);
    mStyle.mFontSize = inAttributes.mFontSize;
    mStyle.mSecondColour = mTextGreyColour;
    mStyle.mSelectedRowColour = mBgActiveColour;
    mStyle.mSelectedTextColour = mTextActiveColour;
    mStyle.mHoverRowColour = mBgHoverColour;
    RegisterSignal<void()>("ListChanged", &mListChanged);
    RegisterSignal<void()>("ListDoubleClicked", &mListDoubleClicked);
    // Makes a slot handler for one colour. The reference it captures is to a member of this list,
    // not to a local of the constructor, so it stays valid as long as the list does.
    const auto colourSlot = [this](juce::Colour& outColour) {
        return [this, &outColour](const std::string& inText) {
            outColour = Envelopes::ParseHexColour(inText);
            repaint();
        };
    };
    RegisterSlot<void(const std::string&)>("SetTextHoverColor", colourSlot(mTextHoverColour));
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", colourSlot(mTextActiveColour));
    RegisterSlot<void(const std::string&)>("SetBgActiveColor", colourSlot(mBgActiveColour));
    setWantsKeyboardFocus(true);
    // The press takes the focus itself (see mouseDown): a right click leaves
    // it where it was.
    setMouseClickGrabsKeyboardFocus(false);
}

// Builds the general list from default attributes first, then overrides what the fixed look
// differs in. The delegated constructor has finished by then, so the assignments here win. There
// are no blank rows after the last one, one column and single selection.
ResultList::ResultList(const std::string& inName, const ResultListStyle& inStyle, ISRows& inRows)
    : ResultList(inName, ResultListAttributes{}, inRows, {})
{
    mFixedLook = true;
    mStyle = inStyle;
    mRowHeightAttribute = static_cast<float>(std::max(1, inStyle.mRowHeight));
    mFontSizeRatio = inStyle.mFontSize;
    mFixedTextColour = inStyle.mTextColour;
    mTextHoverColour = inStyle.mTextColour;
    mTextActiveColour = inStyle.mSelectedTextColour;
    mTextGreyColour = inStyle.mSecondColour;
    mBgHoverColour = inStyle.mHoverRowColour;
    mBgActiveColour = inStyle.mSelectedRowColour;
    mExtraRows = 0;
    mMultiSelection = false;
    mColumns.resize(1);
    // UpdateAfterChildrenLoading returns early for the fixed look, so the flag that lets
    // PaintContent draw has to be set here.
    mLoaded = true;
}

ResultList::~ResultList()
{
    // Ends the hovered text's scrolling before the members that timerCallback works on are
    // destroyed.
    stopTimer(kTextScrollTimer);
}

ResultListAttributes ResultList::GetResultListAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    const auto requiredFloat = [&reader](std::string_view inName) {
        return XMLUtils::GetRequiredAttributeWithMax<float>(inName, reader.Node(), reader.Style(),
                                                            reader.Shared().mDoubleConstants);
    };
    ResultListAttributes a;
    a.mTitleColour = reader.RequiredColour("title-color");
    a.mHeaderColour = reader.RequiredColour("header-color");
    a.mBarColour = reader.RequiredColour("bar-color");
    a.mFontName = XMLUtils::GetRequiredAttribute(ioShared, "font", reader.Node(), reader.Style());
    // The title font falls back to the list's own font, so mFontName has to be read before this
    // line.
    a.mTitleFontName = reader.Text("font-title", a.mFontName);
    a.mTitleFontSize = requiredFloat("fontsize-title");
    a.mFontSize = requiredFloat("fontsize");
    a.mScrollbarWidth = requiredFloat("scrollbar-width");
    a.mRowHeight = requiredFloat("row-height");
    a.mBgHoverColour = reader.RequiredColour("bg-hover-color");
    a.mBgActiveColour = reader.RequiredColour("bg-active-color");
    a.mTextHoverColour = reader.RequiredColour("text-hover-color");
    a.mTextActiveColour = reader.RequiredColour("text-active-color");
    a.mTextGreyColour = reader.RequiredColour("text-color-grey");
    a.mSideMargin = reader.Float("padding-x", 0.0f);
    a.mIconText = reader.Text("non-clickable-icon", {});
    a.mDisplayTitle = XMLUtils::GetBoolAttribute("display-title", &inNode, nullptr, true);
    return a;
}

// Reads the fixed look; the unused name parameter is what tells this overload from the one above.
// An absent attribute keeps the default that ResultListStyle gives it, and the row height is at
// least 1 because row lookups divide by it.
ResultListStyle ResultList::GetResultListAttribute(const XmlNode& inNode, const std::string& /*inName*/,
                                                   SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    ResultListStyle style;
    style.mRowHeight = std::max(1, reader.Int("row-height", style.mRowHeight));
    style.mFontSize = reader.Float("row-font-size", style.mFontSize);
    style.mTextMargin = reader.Int("row-text-margin", style.mTextMargin);
    style.mTextColour = reader.Colour("row-text-color", style.mTextColour);
    style.mSecondColour = reader.Colour("row-second-color", style.mSecondColour);
    style.mSelectedRowColour = reader.Colour("selected-row-color", style.mSelectedRowColour);
    style.mSelectedTextColour = reader.Colour("selected-row-text-color", style.mSelectedTextColour);
    style.mHoverRowColour = reader.Colour("hover-row-color", style.mHoverRowColour);
    return style;
}

// Places the columns side by side. Both ratios are shares of the whole available width, not of the
// column. With 400 pixels from x 10, ratios 0.5 and 0.25 and a margin ratio of 0.05, the first
// column is 200 wide with its text at 30 and 180 wide, and the second starts at 210 with its text
// at 230 and 80 wide.
void ResultList::LayoutColumns(std::vector<ResultListColumn>& ioColumns, int inAvailableWidth, int inStartX)
{
    const auto available = static_cast<float>(inAvailableWidth);
    int x = inStartX;
    for (ResultListColumn& column : ioColumns)
    {
        // Widths are cut to whole pixels, so the columns can end a little short of the available
        // width: three thirds of 100 give 33 each, 99 together.
        column.mWidth = static_cast<int>(available * column.mWidthRatio);
        const int margin = static_cast<int>(available * column.mMarginRatio);
        column.mTextX = x + margin;
        column.mTextWidth = column.mWidth - margin;
        column.mX = x;
        x += column.mWidth;
    }
}

// Turns the list into one of a single column, dropping further ones, and lays it out at once at
// the present width, so no layout call has to follow.
void ResultList::SetColumn(float inWidthRatio, float inMarginRatio, juce::Justification inJustification)
{
    mColumns.resize(1);
    mColumns[0].mWidthRatio = inWidthRatio;
    mColumns[0].mMarginRatio = inMarginRatio;
    mColumns[0].mJustification = inJustification.getFlags();
    LayoutColumns(mColumns, getWidth() - 2 * GetSideMargin(), GetSideMargin());
}

// -- Geometry ------------------------------------------------------------------------------------

int ResultList::GetRowHeight() const
{
    // The row height of the XML holds for the width declared there and grows with the real width:
    // 20 declared at a width of 400 becomes 30 at 600. The fixed look, or a list without a
    // declared width, uses the height unscaled. The result is at least 1, as GetRowIndexAt divides
    // by it.
    const int declared = mXmlBounds.getWidth();
    if (mFixedLook || declared <= 0)
        return std::max(1, static_cast<int>(mRowHeightAttribute));
    return std::max(
        1, static_cast<int>(mRowHeightAttribute * static_cast<float>(getWidth()) / static_cast<float>(declared)));
}

// Outside the fixed look the height follows the width, through the ratio that
// UpdateAfterChildrenLoading makes of the XML's font size.
float ResultList::GetFontHeight() const
{
    return mFixedLook ? mStyle.mFontSize : static_cast<float>(getWidth()) * mFontSizeRatio;
}

int ResultList::GetSideMargin() const
{
    return static_cast<int>(static_cast<float>(getWidth()) * mSideMarginRatio);
}

juce::Font ResultList::RowFont() const
{
    return NamedFont(mFontName, GetFontHeight());
}

juce::Colour ResultList::TextColour() const
{
    return mFixedLook ? mFixedTextColour : GetLookColour(kTextColour, kNormalLook);
}

// Takes a y of the list's content, not of a list scrolled by mScrollY (GetRowAt handles that). The
// blank rows after the last count as hits, so the result can be RowCount() or more, and callers
// that read the row have to check it.
int ResultList::GetRowIndexAt(int inY) const
{
    const int row = inY / GetRowHeight();
    if (row < 0)
        return -1;
    return row < RowCount() + mExtraRows ? row : -1;
}

// A row outside the list gives 0, so scrolling to an index that no longer exists goes to the top.
int ResultList::GetRowY(int inRow) const
{
    return inRow >= 0 && inRow < RowCount() + mExtraRows ? inRow * GetRowHeight() : 0;
}

// The upper bound is RowCount(), not the last row: that value stands for the blank space after the
// rows, and callers test for it before they read a row.
int ResultList::ClampRow(int inRow) const
{
    return std::clamp(inRow, 0, RowCount());
}

// Starts one row above the one at the view's top edge, as a margin: with rows of 20 and the view
// at 100, the row there is 5 and drawing starts at 4. The clamp also takes in the -1 of a failed
// lookup.
int ResultList::GetFirstVisibleRow() const
{
    if (mViewport == nullptr)
        return 0;
    const int top = mViewport->GetViewport().getViewPositionY();
    return std::clamp(GetRowIndexAt(top) - 1, 0, RowCount());
}

// Without a viewport the end of the list is returned; PaintContent caps it at the last row and
// skips the rows that lie outside the clip.
int ResultList::GetLastVisibleRow() const
{
    if (mViewport == nullptr)
        return RowCount();
    const VorlakeViewport& viewport = mViewport->GetViewport();
    return std::clamp(GetRowIndexAt(viewport.getViewPositionY() + viewport.getViewHeight() - 1) + 1, 0, RowCount());
}

void ResultList::ScrollToRow(int inRow)
{
    if (mViewport != nullptr)
        mViewport->AutoScroll(0, GetRowY(inRow), 3 * GetRowHeight(), INT_MAX);
}

// Scrolls only when needed, so a row already in view does not jump. The part that has to be
// visible is one row height, starting inFraction down the row: row 10 with fraction 0.5 and rows
// of 20 needs 210 to 230 in view.
void ResultList::ShowRow(int inRow, float inFraction)
{
    if (mViewport == nullptr)
        return;
    const VorlakeViewport& viewport = mViewport->GetViewport();
    const int top = GetRowY(inRow) + static_cast<int>(std::lround(inFraction * static_cast<float>(GetRowHeight())));
    if (top >= viewport.getViewPositionY() &&
        top + GetRowHeight() <= viewport.getViewPositionY() + viewport.getViewHeight())
        return;
    mViewport->AutoScroll(0, top, 3 * GetRowHeight(), INT_MAX);
}

int ResultList::GetColumnTextWidth(int inColumn)
{
    if (inColumn < 0 || inColumn >= static_cast<int>(mColumns.size()))
        return 0;
    return mColumns[static_cast<std::size_t>(inColumn)].mTextWidth;
}

// The height follows from the row count and the blank rows, while position and width stay. Ten
// rows and two blank ones of 20 pixels give 240; an empty list is still one row high.
void ResultList::UpdateContentSize()
{
    setBounds(getX(), getY(), getWidth(), std::max(RowCount() + mExtraRows, 1) * GetRowHeight());
}

// Subtracting mScrollY turns the row's place in the content into one on the component. The -1 of
// no hovered row gives a band above the top edge, which repaints nothing, so callers need no
// check.
void ResultList::RepaintRow(int inRow)
{
    repaint(0, inRow * GetRowHeight() - mScrollY, getWidth(), GetRowHeight());
}

// -- Lifecycle ------------------------------------------------------------------------------------

void ResultList::UpdateAfterChildrenLoading()
{
    // The fixed look takes its font height straight from the style and needs no ratio.
    if (mFixedLook)
        return;
    // Turns the font size of the XML into a share of the width: 11 at a width of 440 becomes
    // 0.025, which draws as 22 at a width of 880. This has to run once, since a second call would
    // divide the ratio again. A width of 0 is skipped, as the ratio would become infinite.
    if (getWidth() > 0)
        mFontSizeRatio = mFontSizeRatio / static_cast<float>(getWidth());
    mLoaded = true;
}

// Accepts the nearest enclosing ZoomableComponent only if this list is what it scrolls. A list
// lying deeper inside other scrolled content must not move that view.
void ResultList::FindViewport()
{
    auto* zoomable = findParentComponentOfClass<ZoomableComponent>();
    if (zoomable != nullptr && zoomable->GetAttached() == this)
        mViewport = zoomable;
}

void ResultList::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    FindViewport();
}

// A list placed into its viewport after the GUI was loaded finds it here, as InitAfterAllGUILoaded
// has already run.
void ResultList::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FindViewport();
}

void ResultList::LayoutChildren()
{
    // A list with its own fixed look keeps the height its XML gives and
    // scrolls by itself.
    if (!mFixedLook)
        UpdateContentSize();
    SmartComponent::LayoutChildren();
    // A new size moves the rows, so the view returns to the row selected first, or to the top
    // without a selection. RowsChanged turns this off through mKeepScrollOnLayout, so that new
    // rows do not pull the view away from what the user is looking at.
    if (!mKeepScrollOnLayout)
        ScrollToRow(mSelection.empty() ? 0 : mSelection.front());
    LayoutColumns(mColumns, getWidth() - 2 * GetSideMargin(), GetSideMargin());
}

// To be called after the rows object has changed. It brings height, columns and scroll position in
// line with the new row count before the ListChanged signal goes out, so that handlers meet a
// finished layout. Selection and highlight are not touched.
void ResultList::RowsChanged()
{
    // The old index may now belong to another row, so the hover is forgotten until the mouse moves
    // again.
    mHoveredRow = -1;
    mKeepScrollOnLayout = true;
    LayoutChildren();
    mKeepScrollOnLayout = false;
    // Fits the list's own scroll position to the new row count. When 100 rows of 20 in a height of
    // 100 shrink to 10, the largest position falls from 1900 to 100, and a larger one would show
    // empty space.
    ScrollToY(mScrollY);
    repaint();
    mListChanged();
}

// -- Painting -------------------------------------------------------------------------------------

bool ResultList::IsSelected(int inRow) const
{
    // A linear search, because mSelection holds the rows in the order they were picked. Its last
    // entry is the anchor of shift clicks and arrow keys and the row read out to screen readers,
    // so it must not be sorted.
    return std::find(mSelection.begin(), mSelection.end(), inRow) != mSelection.end();
}

// Works from the weakest rule to the strongest: base colours, then AdjustRowColours, then
// selection, then hover or highlight for a row that is not selected. What AdjustRowColours sets is
// therefore replaced on a selected or hovered row. A transparent background tells PaintContent to
// fill nothing.
void ResultList::GetRowColours(int inRow, juce::Colour& outText, juce::Colour& outSecond, juce::Colour& outBackground)
{
    outText = TextColour();
    outSecond = mTextGreyColour;
    AdjustRowColours(outText, outSecond, inRow);
    outBackground = juce::Colours::transparentBlack;
    if (IsSelected(inRow))
    {
        outText = outSecond = mTextActiveColour;
        outBackground = mBgActiveColour;
    }
    else if (inRow == mHoveredRow || inRow == mHighlightedRow)
    {
        outText = outSecond = mTextHoverColour;
        outBackground = mBgHoverColour;
    }
}

void ResultList::PaintContent(juce::Graphics& ioGraphics)
{
    // Before loading ends the font ratio still holds the plain size, and 11 times a width of 440
    // would ask for a font of 4840.
    if (!mLoaded)
        return;
    const juce::Rectangle<int> clip = ioGraphics.getClipBounds();
    ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook));
    ioGraphics.fillRect(clip);
    const juce::Graphics::ScopedSaveState saved(ioGraphics);
    ioGraphics.setOrigin(0, -mScrollY);
    // The clip was read before the origin moved, so it has to be shifted by hand to be compared
    // with row positions: scrolled by 40, a clip of 0 to 100 covers 40 to 140 of the content.
    const juce::Rectangle<int> area = clip.translated(0, mScrollY);
    const int w = getWidth();
    const int h = GetRowHeight();
    const int p = GetSideMargin();
    const float fontHeight = GetFontHeight();
    const juce::Font font = RowFont();
    const juce::Colour separator = Envelopes::ScaleAlpha(TextColour(), 0.1f);
    const int first = GetFirstVisibleRow();
    const int last = std::min(GetLastVisibleRow(), RowCount() + mExtraRows - 1);
    for (int j = first; j <= last; ++j)
    {
        const juce::Rectangle<int> line(0, j * h, w, h);
        if (!line.intersects(area))
            continue;
        juce::Colour primary, secondary, background;
        GetRowColours(j, primary, secondary, background);
        if (!background.isTransparent())
        {
            ioGraphics.setColour(background);
            ioGraphics.fillRect(p, j * h, w, h);
        }
        ioGraphics.setColour(separator);
        ioGraphics.drawRect(p, (j + 1) * h - 1, w, 1);
        // The blank rows after the last have no cells: no text and no
        // not-clickable icon is drawn on them.
        if (j >= RowCount() || mColumns.empty())
            continue;
        const bool clickable = IsRowClickable(j);
        if (!clickable)
        {
            primary = Envelopes::ScaleAlpha(primary, 0.5f);
            secondary = Envelopes::ScaleAlpha(primary, 0.5f);
            if (!mIconText.empty())
            {
                ioGraphics.setColour(primary);
                ioGraphics.setFont(NamedFont("fontawesome-webfont.ttf", 1.3f * fontHeight));
                ioGraphics.drawText(Utf8(mIconText), mColumns[0].mTextX, j * h, GetColumnTextWidth(0) - h / 2, h,
                                    juce::Justification(0x22), false);
            }
        }
        // Set anew for each row, since the icon above may have left its own font behind and the
        // first row can have a special one.
        ioGraphics.setFont(j == 0 && !mFirstRowFont.empty() ? NamedFont(mFirstRowFont, fontHeight) : font);
        for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
        {
            const ResultListColumn& column = mColumns[static_cast<std::size_t>(k)];
            int width = GetCellTextWidth(j, k);
            // A row that cannot be clicked gives up one row height at the right of its first cell,
            // so that its text does not run into the icon.
            if (k == 0 && !clickable)
                width -= h;
            // At rest the first column marks a cut text with an ellipsis. The others do so only
            // when text scrolling is off, because otherwise hovering brings the rest into view.
            const bool ellipsis = k == 0 || !mTextScrolling;
            ioGraphics.setColour(k == 0 ? primary : secondary);
            // Offsets belong to the scrolled row alone. The size check covers the time before
            // SetRowScrollOffset has first filled the offsets.
            const int offset = j == mScrollRow && k < static_cast<int>(mCellOffsets.size())
                                   ? mCellOffsets[static_cast<std::size_t>(k)]
                                   : 0;
            const juce::String text = Utf8(mRows.GetCellText(j, k));
            if (offset == 0)
                ioGraphics.drawText(text, column.mTextX, j * h, width, h, juce::Justification(column.mJustification),
                                    ellipsis);
            else
            {
                // A moved text starts left of its cell, so the clip keeps it out of the
                // neighbouring column. With an offset of -30 and a cell of 100, the text is laid
                // out over 130 pixels, of which the cell shows 100. The saved state lifts the clip
                // again for the next cell.
                const juce::Graphics::ScopedSaveState cell(ioGraphics);
                ioGraphics.reduceClipRegion(column.mTextX, j * h, std::max(width, 0), h);
                ioGraphics.drawText(text, column.mTextX + offset, j * h, std::max(width - offset, 0), h,
                                    juce::Justification(column.mJustification), !mTextScrolling);
            }
        }
    }
}

// -- Selection ------------------------------------------------------------------------------------

void ResultList::AddToSelection(int inRow)
{
    // Rows outside the list and rows already selected are ignored, so no duplicate gets in this
    // way. Listeners are not told here: callers may add several rows and notify once at the end.
    if (inRow < 0 || inRow >= RowCount() || IsSelected(inRow))
        return;
    mSelection.push_back(inRow);
    UpdateAccessibleTitle();
    repaint();
}

void ResultList::RemoveFromSelection(int inRow)
{
    // Unlike AddToSelection, this tells the listeners itself.
    if (inRow < 0 || inRow >= RowCount())
        return;
    const auto found = std::find(mSelection.begin(), mSelection.end(), inRow);
    if (found != mSelection.end())
        mSelection.erase(found);
    UpdateAccessibleTitle();
    NotifySelectionChanged(mSelection);
    repaint();
}

// Selects everything between the row picked last and inRow, in either direction: with 5 picked
// last, a shift click on 2 gives 2, 3, 4, 5. The rows go in ascending order, so the larger end is
// the next anchor. Without a selection there is no anchor and nothing happens.
void ResultList::SelectRange(int inRow)
{
    if (mSelection.empty())
        return;
    // Has to be read before the selection is cleared.
    const int anchor = mSelection.back();
    mSelection.clear();
    for (int row = std::min(anchor, inRow); row <= std::max(anchor, inRow); ++row)
        AddToSelection(row);
    repaint();
}

// Listeners first hear of an empty selection here. The new row is then added without notice, so
// the caller has to follow up with NotifySelectionChanged, as mouseUp, mouseDrag and keyPressed
// do.
void ResultList::SelectAlone(int inRow)
{
    mSelection.clear();
    mHighlightedRow = -1;
    NotifySelectionChanged({});
    repaint();
    AddToSelection(inRow);
}

// Takes the rows as they are, without the range and duplicate checks of SetSelectedRows, so the
// caller has to pass valid ones.
void ResultList::SetSelection(const std::vector<int>& inRows, bool inScrollTo)
{
    // Has to come before mSelection is overwritten, because a single row is scrolled to only if it
    // differs from the present selection. An empty selection goes to the top, and several rows
    // leave the view where it is.
    if (inScrollTo)
    {
        if (inRows.empty())
            ScrollToRow(0);
        else if (inRows.size() == 1 && mSelection != inRows)
            ScrollToRow(inRows.front());
    }
    mSelection = inRows;
    if (!mSelection.empty())
        mHighlightedRow = -1;
    NotifySelectionChanged(mSelection);
    repaint();
}

// Drops rows outside the list and repeated ones and keeps the order of the rest: with five rows,
// 3, 7, 3, -1 becomes just 3. It does not scroll, and inNotify decides whether listeners hear of
// it.
void ResultList::SetSelectedRows(const std::vector<int>& inRows, bool inNotify)
{
    std::vector<int> rows;
    for (const int row : inRows)
        if (row >= 0 && row < RowCount() && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    mSelection = rows;
    UpdateAccessibleTitle();
    repaint();
    if (inNotify)
        NotifySelectionChanged(mSelection);
}

// Acts like a click on the first row, so listeners get the item click as well as the selection. An
// empty list just takes the keyboard focus.
void ResultList::SelectFirstRow()
{
    if (RowCount() > 0)
    {
        SetSelection({0}, true);
        HandleItemMouseEvent(kClick, 0, 0, juce::ModifierKeys());
    }
    grabKeyboardFocus();
}

// The highlight is drawn like a hovered row and is not part of the selection. A negative row
// removes it, as do SelectAlone and SetSelection with at least one row.
void ResultList::SetHighlightedRow(int inRow)
{
    mHighlightedRow = inRow;
    if (inRow >= 0)
        ScrollToRow(inRow);
    repaint();
}

// Makes the cells of the row picked last the list's accessible title, so that a screen reader can
// speak them: cells "Piano" and "12" give "Piano, 12". An empty selection leaves the old title,
// and an unchanged text is not set again.
void ResultList::UpdateAccessibleTitle()
{
    if (mSelection.empty())
        return;
    const int last = mSelection.back();
    std::string text = mRows.GetCellText(last, 0);
    for (int i = 1; i < static_cast<int>(mColumns.size()); ++i)
        text += ", " + mRows.GetCellText(last, i);
    if (Utf8(text) != getTitle())
        SetAccessibilityTexts(Utf8(text), {}, {}, false);
}

// -- Notifications --------------------------------------------------------------------------------

void ResultList::NotifyDeleteRequested(const std::vector<int>& inRows)
{
    // A listener may add or remove listeners from its callback, which would upset a loop over
    // mListeners itself, so a copy is walked; the other Notify methods do the same. The copy holds
    // plain pointers, so a listener must not be destroyed while a round is running.
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnDeleteRequested(inRows);
}

void ResultList::NotifyReservedEvent(int inA, int inB, bool inC)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnReservedEvent(inA, inB, inC);
}

void ResultList::NotifyItemClicked(int inRow, int inClickType)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnItemClicked(inRow, inClickType);
}

void ResultList::NotifySelectionChanged(const std::vector<int>& inRows)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnSelectionChanged(inRows);
}

void ResultList::NotifyHoveredRowChanged(int inRow)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnHoveredRowChanged(inRow);
}

// -- Mouse ----------------------------------------------------------------------------------------

void ResultList::HandleItemMouseEvent(int inClickType, int inRow, int /*inX*/, const juce::ModifierKeys& inMods)
{
    // A row whose first cell is empty counts as no row, and no click on it is reported.
    if (mRows.GetCellText(inRow, 0).empty())
        return;
    // Reports both ways, to the listeners and through the signal. The first click of the pair has
    // already gone out as a single one, so handlers have to cope with getting both.
    if (inClickType == kDoubleClick)
    {
        if (IsRowClickable(inRow))
        {
            NotifyItemClicked(inRow, kDoubleClick);
            mListDoubleClicked();
        }
        return;
    }
    if (inClickType == kRightClick && !mRightClickEvents)
        return;
    if (inClickType != kClick && inClickType != kRightClick)
        return;
    // With multiple selection, a ctrl click, or a shift click while something is selected, just
    // changes the selection and is not reported as an item click.
    if (mMultiSelection && (inMods.isCtrlDown() || (inMods.isShiftDown() && !mSelection.empty())))
        return;
    if (IsRowClickable(inRow))
    {
        // Starts the hovered text's scroll cycle again from its resting position.
        mElapsed = 0.0;
        NotifyItemClicked(inRow, inClickType);
    }
}

void ResultList::mouseDown(const juce::MouseEvent& inEvent)
{
    // A row's context menu is a detour: the keyboard focus stays with what
    // had it (the search field being typed into), and the menu gives it back
    // there when it closes, so the next keys reach it. Any other press
    // focuses the list, for its arrow keys.
    if (!inEvent.mods.isPopupMenu())
        grabKeyboardFocus();
    SmartComponent::mouseDown(inEvent);
    // The fixed look selects at the press. The other look waits for mouseUp, since selecting here
    // would reduce a multiple selection that the user is about to drag to one row.
    if (!mFixedLook)
        return;
    const int row = GetRowAt(inEvent.getPosition().y);
    if (row >= 0)
        SetSelectedRows({row}, true);
}

void ResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mFixedLook)
        return;
    // The release that ends a drag is not a click; mouseDrag set this flag when the drag began.
    if (mDragStarted)
    {
        mDragStarted = false;
        return;
    }
    const int row = ClampRow(GetRowIndexAt(inEvent.getPosition().y));
    const std::int64_t time = inEvent.eventTime.toMilliseconds();
    const std::int64_t since = time - mLastClickTime;
    mLastClickTime = time;
    const juce::ModifierKeys mods = inEvent.mods;
    // Two releases on the same row within kDoubleClickMs make a double click. It leaves before the
    // selection code, so the second click does not toggle or replace what the first one selected.
    if (since < kDoubleClickMs && row == mLastClickedRow)
    {
        HandleItemMouseEvent(kDoubleClick, row, inEvent.getPosition().x, mods);
        return;
    }
    if (row >= RowCount())
        return;
    // The popup test also covers a ctrl click on macOS.
    const bool right = mods.isRightButtonDown() || inEvent.mods.isPopupMenu();
    // A right click stores -1, which matches no row, so the click after it cannot be taken as the
    // second half of a double click.
    mLastClickedRow = right ? -1 : row;
    // A frozen selection stays as it is, yet the click is still passed on below.
    if (!mSelectionFrozen)
    {
        if (mMultiSelection && mods.isCtrlDown())
        {
            if (IsSelected(row))
                RemoveFromSelection(row);
            else
                AddToSelection(row);
            NotifySelectionChanged(mSelection);
        }
        else if (mMultiSelection && mods.isShiftDown() && !mSelection.empty())
        {
            SelectRange(row);
            NotifySelectionChanged(mSelection);
        }
        else if (IsRowClickable(row))
        {
            if (mRows.GetCellText(row, 0).empty())
                return;
            SelectAlone(row);
            NotifySelectionChanged(mSelection);
        }
    }
    HandleItemMouseEvent(right ? kRightClick : kClick, row, inEvent.getPosition().x, mods);
}

void ResultList::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    // The fixed look scrolls by itself, so GetRowAt adds mScrollY and gives -1 past the rows.
    // Otherwise the y is already one of the content, and the clamp turns the first blank row into
    // RowCount().
    const int r = mFixedLook ? GetRowAt(inEvent.getPosition().y) : GetRowIndexAt(inEvent.getPosition().y);
    const int row = mFixedLook ? r : ClampRow(r);
    if (row == mHoveredRow)
        return;
    // The row being left goes back to rest before the members move on, because SetRowScrollOffset
    // measures mScrollRow and repaints mHoveredRow. StartRowTextScroll comes last, as it needs the
    // new mScrollRow.
    stopTimer(kTextScrollTimer);
    SetRowScrollOffset(mScrollRow, 0);
    RepaintRow(mHoveredRow);
    mScrollRow = row;
    RepaintRow(row);
    mHoveredRow = row;
    StartRowTextScroll();
    NotifyHoveredRowChanged(r == RowCount() ? -1 : r);
}

void ResultList::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    // Leaving a list without a hovered row is not reported, so listeners do not get the same -1
    // twice.
    if (mHoveredRow == -1)
        return;
    stopTimer(kTextScrollTimer);
    SetRowScrollOffset(mScrollRow, 0);
    RepaintRow(mHoveredRow);
    mHoveredRow = -1;
    NotifyHoveredRowChanged(-1);
}

void ResultList::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (!mDragEnabled || mDragStarted)
        return;
    // Small movements of the hand during a click must not start a drag: a distance that rounds to
    // 6 pixels or less is ignored.
    if (juce::roundToInt(inEvent.getPosition().getDistanceFrom(inEvent.getMouseDownPosition())) <= 6)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    const int row = GetRowIndexAt(inEvent.getPosition().y);
    if (container == nullptr || row < 0 || row >= RowCount())
        return;
    mDragStarted = true;
    // The selection is changed for a moment, as a click with the same modifiers would, to find the
    // rows to drag, and is then put back. With 2 and 4 selected, dragging from 7 carries row 7 and
    // leaves 2 and 4 selected; dragging from 4 carries both. Listeners hear of each change.
    const std::vector<int> before = mSelection;
    const juce::ModifierKeys mods = juce::ModifierKeys::getCurrentModifiers();
    if (mods.isCtrlDown())
    {
        if (IsSelected(row))
            RemoveFromSelection(row);
        else
            AddToSelection(row);
    }
    else if (mods.isShiftDown() && !mSelection.empty())
        SelectRange(row);
    else if (!IsSelected(row))
        SelectAlone(row);
    NotifySelectionChanged(mSelection);
    // Ctrl on the one selected row leaves nothing to drag. As mDragStarted is already set, the
    // release is still not taken as a click.
    if (mSelection.empty() || RowCount() == 0)
        return;
    mDragRows = mSelection;
    // The selection is in picking order; the dragged rows travel, and are drawn, in list order.
    std::sort(mDragRows.begin(), mDragRows.end());
    juce::Point<int> offset;
    const juce::Image image = CreateDragImage(inEvent.getMouseDownPosition(), offset);
    mSelection = before;
    NotifySelectionChanged(mSelection);
    UpdateAccessibleTitle();
    StartDrag(*container, image, offset);
}

// Draws the first two columns of the dragged rows, at most kMaxDragImageRows of them, half
// transparent. outOffset is where the image's corner lies as seen from the pointer.
juce::Image ResultList::CreateDragImage(juce::Point<int> inMouseDown, juce::Point<int>& outOffset)
{
    const int h = GetRowHeight();
    const int w = getWidth();
    const int n = std::min(static_cast<int>(mDragRows.size()), kMaxDragImageRows);
    const int e = static_cast<int>(static_cast<float>(w) * 0.025f);
    // An image needs at least one pixel each way, even if the list has no size.
    juce::Image image(juce::Image::ARGB, std::max(w - e, 1), std::max(h * n, 1), true);
    {
        juce::Graphics g(image);
        g.setColour(mBgActiveColour.withMultipliedAlpha(0.5f));
        g.fillAll();
        g.setFont(RowFont());
        g.setColour(mTextActiveColour.withMultipliedAlpha(0.6f));
        for (int i = 0; i < n; ++i)
        {
            const int row = mDragRows[static_cast<std::size_t>(i)];
            if (row < 0 || row >= RowCount())
                continue;
            g.drawText(Utf8(mRows.GetCellText(row, 0)), e, i * h, w / 2 - e, h, juce::Justification(0x21), false);
            g.drawText(Utf8(mRows.GetCellText(row, 1)), w / 2, i * h, w / 2 - e, h, juce::Justification(0x21), false);
        }
    }
    const int under = ClampRow(GetRowIndexAt(inMouseDown.y));
    const auto found = std::find(mDragRows.begin(), mDragRows.end(), under);
    const int k =
        found == mDragRows.end() ? static_cast<int>(mDragRows.size()) - 1 : static_cast<int>(found - mDragRows.begin());
    // Puts the pointer on the middle of the row it grabbed. If that is the third dragged row (k is
    // 2) with rows of 20, y is 10 - 60 = -50, and 50 is the middle of the band from 40 to 60. A
    // row that is not among the dragged ones counts as the last of them.
    outOffset = {-inMouseDown.x, h / 2 - h * (k + 1)};
    return image;
}

void ResultList::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    // Only a fixed look without a viewport moves its own content; otherwise the event goes on to
    // the base class.
    if (mViewport != nullptr || !mFixedLook)
    {
        SmartComponent::mouseWheelMove(inEvent, inWheel);
        return;
    }
    // A full wheel delta of 1 is three rows. A delta of 0.5 with rows of 20 moves the content by
    // 30 pixels, towards the top when positive.
    ScrollToY(mScrollY - static_cast<int>(inWheel.deltaY * 3.0f * static_cast<float>(GetRowHeight())));
}

// Is 0 when the rows fit. Blank rows are left out, since the fixed look, the only one that scrolls
// this way, has none.
int ResultList::MaxScroll() const
{
    return std::max(0, RowCount() * GetRowHeight() - getHeight());
}

// Takes positions outside the range and fits them in, so callers can pass a plain sum. Outside the
// fixed look it does nothing and mScrollY keeps its value.
void ResultList::ScrollToY(int inY)
{
    if (!mFixedLook)
        return;
    mScrollY = std::clamp(inY, 0, MaxScroll());
    repaint();
}

// Like GetRowIndexAt, but for a y on the component, and blank space gives -1. The sign of inY is
// tested separately because the division cuts towards zero: a y of -5 in an unscrolled list would
// otherwise be row 0.
int ResultList::GetRowAt(int inY) const
{
    const int row = GetRowIndexAt(inY + mScrollY);
    return inY >= 0 && row < RowCount() ? row : -1;
}

// -- Keyboard -------------------------------------------------------------------------------------

bool ResultList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::deleteKey)
    {
        // An unhandled key is returned as such, so that a parent can still use it.
        if (!mDeleteEnabled)
            return false;
        // Nothing is removed here: the listeners get the selected rows, possibly none, and decide.
        NotifyDeleteRequested(mSelection);
        return true;
    }
    // Passing false leaves children out of the test, so Tab pressed in a child brings the focus
    // back to the list. If the list itself has it, the key goes on to the base class.
    if (code == juce::KeyPress::tabKey && !hasKeyboardFocus(false))
    {
        grabKeyboardFocus();
        return true;
    }
    const bool up = code == juce::KeyPress::upKey;
    if ((up || code == juce::KeyPress::downKey) && RowCount() > 0)
    {
        const int count = RowCount();
        int target = 0;
        if (!mSelection.empty())
        {
            const int c = mSelection.back() + (up ? -1 : 1);
            // The arrows wrap around: in a list of 10, up from row 0 gives -1 and so row 9, and
            // down from row 9 gives 10 and so row 0. Without a selection either arrow picks row 0.
            target = c < 0 ? c + count : (c >= count ? c - count : c);
            if (mViewport != nullptr)
            {
                // An ordinary step has no difference between c and target and uses 1.5 rows, 30
                // for rows of 20. A wrap differs by the row count, so 10 such rows give 200 and
                // the long way back is scrolled faster.
                const double speed = GetRowHeight() * std::max(std::abs(c - target) * 1.0, 1.5);
                mViewport->AutoScroll(0, GetRowY(target), 3 * GetRowHeight(), static_cast<int>(speed));
            }
        }
        SelectAlone(target);
        NotifySelectionChanged(mSelection);
        // Reported as a click, so that listeners treat a row reached with the arrows like one
        // picked with the mouse.
        HandleItemMouseEvent(kClick, target, 0, juce::ModifierKeys());
        repaint();
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

void ResultList::focusGained(FocusChangeType inCause)
{
    // Done before the base class handles the focus, so that the title already names the row
    // selected last.
    UpdateAccessibleTitle();
    SmartComponent::focusGained(inCause);
}

// -- Hovered-row text scrolling -------------------------------------------------------------------

int ResultList::TextOverflow(int inColumn, int inRow)
{
    // The width the list class gives the text (a list that draws marks
    // beside the name makes it narrower), not the column's raw one: a text
    // measured against more room than it is drawn in would stop scrolling
    // before its end came into view.
    return GetCellTextWidth(inRow, inColumn) - CeilWidth(RowFont(), mRows.GetCellText(inRow, inColumn));
}

// Finds how far the widest text sticks out of its cell and starts the timer if one does.
// TextOverflow is negative for a text that is too wide: a text of 130 in a cell of 100 gives -30.
// As the minimum starts at 0, texts that fit start nothing.
void ResultList::StartRowTextScroll()
{
    mOverflow = 0;
    if (mScrollRow < 0 || mScrollRow >= RowCount())
        return;
    for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
        mOverflow = std::min(mOverflow, TextOverflow(k, mScrollRow));
    if (mOverflow != 0)
    {
        mElapsed = 0.0;
        mScrollDuration = -mOverflow * mScrollTimePerPixel;
        startTimer(kTextScrollTimer, static_cast<int>(mScrollTick));
    }
}

void ResultList::timerCallback(int inTimerId)
{
    if (inTimerId != kTextScrollTimer)
        return;
    // One cycle is a wait, the scrolling and a second wait at the end. With a delay of 1000, a
    // duration of 600 and an overflow of -30, the offset is 0 up to 1000, -15 at 1300 and -30 from
    // 1600; past 2600 the cycle starts again. Time is counted in ticks of mScrollTick, not read
    // from a clock.
    const double progress =
        mScrollDuration > 0.0 ? std::clamp((mElapsed - mScrollStartDelay) / mScrollDuration, 0.0, 1.0) : 0.0;
    SetRowScrollOffset(mScrollRow, static_cast<int>(mOverflow * progress));
    mElapsed += mScrollTick;
    if (mElapsed > 2.0 * mScrollStartDelay + mScrollDuration)
        mElapsed = 0.0;
}

void ResultList::SetRowScrollOffset(int inRow, int inOffset)
{
    if (!mTextScrolling || inRow < 0 || inRow >= RowCount())
        return;
    mCellOffsets.assign(mColumns.size(), 0);
    for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
    {
        const int fit = TextOverflow(k, mScrollRow);
        // Each column stops at its own end: with overflows of -30 and -10, an offset of -20 moves
        // the first by 20 and the second by 10. A column whose text fits stays at 0.
        if (fit < 1)
            mCellOffsets[static_cast<std::size_t>(k)] = std::max(fit, inOffset);
    }
    RepaintRow(mHoveredRow);
}

// -- ResultListHeader -----------------------------------------------------------------------------

ResultListHeader::ResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mShowTitle(inAttributes.mDisplayTitle),
      mTitleColour(inAttributes.mTitleColour), mHeaderColour(inAttributes.mHeaderColour),
      mBarColour(inAttributes.mBarColour), mTextActiveColour(inAttributes.mTextActiveColour),
      mTextGreyColour(inAttributes.mTextGreyColour), mTitleFontName(inAttributes.mTitleFontName),
      mFontName(inAttributes.mFontName), mTitleFontSizeRatio(inAttributes.mTitleFontSize),
      mFontSizeRatio(inAttributes.mFontSize), mScrollbarWidth(inAttributes.mScrollbarWidth),
      mSideMarginRatio(inAttributes.mSideMargin)
{
    RegisterSlot<void(const std::string&)>("SetTitleColor", [this](const std::string& inText) {
        mTitleColour = Envelopes::ParseHexColour(inText);
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", [this](const std::string& inText) {
        mTextActiveColour = Envelopes::ParseHexColour(inText);
        repaint();
    });
}

ResultListHeader::~ResultListHeader()
{
    // The children hold this header as a listener and must not keep it past its end. The pointers
    // in the columns still have to be valid at this point.
    Unregister();
}

void ResultListHeader::Unregister()
{
    for (ResultListColumn& column : mColumns)
        for (SmartComponent* child : {static_cast<SmartComponent*>(column.mSortButton),
                                      static_cast<SmartComponent*>(column.mSelectionButton), column.mHeaderComponent})
            if (child != nullptr)
                child->RemoveListener(this);
}

void ResultListHeader::SetTitleTexts(const std::string& inTitle, const std::string& inSubtitle)
{
    mTitle = inTitle;
    mSubtitle = inSubtitle;
    repaint();
}

void ResultListHeader::NotifyColumnSelected(int inColumn, int inOptionIndex, bool inFlag)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnColumnSelected(inColumn, inOptionIndex, inFlag);
}

void ResultListHeader::NotifySortChanged(int inColumn, int inOptionIndex, bool inDescending)
{
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnSortChanged(inColumn, inOptionIndex, inDescending);
}

juce::Colour ResultListHeader::OwnTextColour() const
{
    return GetLookColour(kTextColour, kNormalLook);
}

void ResultListHeader::UpdateAfterChildrenLoading()
{
    // A header built without a width yet keeps its ratios: divided by 0 they
    // would be infinite, and the font heights drawn from them NaN (undefined
    // once the toolkit turns them into pixel sizes).
    if (getWidth() > 0)
    {
        mTitleFontSizeRatio /= static_cast<float>(getWidth());
        mFontSizeRatio /= static_cast<float>(getWidth());
    }
    const std::string name = getName().toStdString();
    // Finds the columns' children by name, counted from 1: in a header named "Results" the first
    // column looks for "Results Sort Button 1". A child that is absent or of another type leaves a
    // null pointer, which the other methods check for. The columns have to be set up before this
    // runs.
    for (std::size_t n = 0; n < mColumns.size(); ++n)
    {
        ResultListColumn& column = mColumns[n];
        const std::string number = std::to_string(n + 1);
        column.mSortButton = dynamic_cast<Button*>(FindChild(name + " Sort Button " + number, true));
        column.mSelectionButton = dynamic_cast<Button*>(FindChild(name + " Sel Button " + number, true));
        column.mHeaderComponent = FindChild(name + " Header Component " + number, true);
        for (SmartComponent* child : {static_cast<SmartComponent*>(column.mSortButton),
                                      static_cast<SmartComponent*>(column.mSelectionButton), column.mHeaderComponent})
            if (child != nullptr)
                child->AddListener(this);
    }
    // Shows the first column as sorted without telling the listeners.
    SetSortColumn(0);
    mLoaded = true;
}

void ResultListHeader::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    for (ResultListColumn& column : mColumns)
        for (Button* button : {column.mSortButton, column.mSelectionButton})
            if (button != nullptr)
                button->LayoutChildren();
    const int p = static_cast<int>(static_cast<float>(getWidth()) * mSideMarginRatio);
    ResultList::LayoutColumns(mColumns, getWidth() - 2 * p, p);
}

// Sets the sorted column and its looks only. Callers that act for the user send NotifySortChanged
// themselves. An index outside the columns is ignored.
void ResultListHeader::SetSortColumn(int inColumn)
{
    if (inColumn < 0 || inColumn >= static_cast<int>(mColumns.size()))
        return;
    mSortColumn = inColumn;
    const juce::Colour own = OwnTextColour();
    for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
    {
        ResultListColumn& column = mColumns[static_cast<std::size_t>(k)];
        const juce::Colour colour = k == inColumn ? own : mTextGreyColour;
        if (column.mSortButton != nullptr)
        {
            column.mSortButton->SetStateTextColours(colour.getARGB(), colour.getARGB());
            // Applied with the button's present state, so that the new colours show without a
            // click.
            column.mSortButton->ApplyStateColours(column.mSortButton->GetToggleState());
            // A column with its own header component shows its sort button only while it is the
            // sorted one. Without such a component the button's visibility is left alone.
            if (column.mHeaderComponent != nullptr)
                column.mSortButton->setVisible(k == inColumn);
            column.mSortButton->repaint();
        }
    }
    for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
        if (SmartComponent* component = mColumns[static_cast<std::size_t>(k)].mHeaderComponent)
        {
            component->SetLookColour(kTextColour, kNormalLook, k == inColumn ? own : mTextGreyColour);
            component->repaint();
        }
}

// Finds the column a child belongs to, or -1. The argument must not be null, since a column
// without one of the children holds a null pointer too and would match.
int ResultListHeader::ColumnOf(const SmartComponent* inComponent) const
{
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        const ResultListColumn& column = mColumns[i];
        if (inComponent == column.mSortButton || inComponent == column.mSelectionButton ||
            inComponent == column.mHeaderComponent)
            return static_cast<int>(i);
    }
    return -1;
}

void ResultListHeader::RefreshSortIcon(ResultListColumn& ioColumn)
{
    if (ioColumn.mSortButton == nullptr)
        return;
    ioColumn.mSortButton->SetIconText(ioColumn.mDescending ? kSortUpIcon : kSortDownIcon);
    ioColumn.mSortButton->UpdateIcon();
}

// Handles three kinds of clicks: the sort button, the button that opens a choice of contents for
// the column, and the header component. Each column remembers its own direction, so coming back to
// one sorts it as it was left.
void ResultListHeader::OnHeaderButtonClicked(SmartComponent* inComponent)
{
    const int i = ColumnOf(inComponent);
    if (i < 0)
        return;
    ResultListColumn& column = mColumns[static_cast<std::size_t>(i)];
    const auto option = static_cast<int>(column.mOptionIndex);
    if (inComponent == column.mSortButton)
    {
        // A click on another column's button just moves the sorting there; a second click on the
        // same column turns the direction round.
        if (i == mSortColumn)
            column.mDescending = !column.mDescending;
        RefreshSortIcon(column);
        // Here listeners are told while mSortColumn still holds the old column; the other two
        // branches switch the column first.
        NotifySortChanged(i, option, column.mDescending);
        SetSortColumn(i);
    }
    else if (inComponent == column.mSelectionButton)
    {
        if (column.mOptions.size() < 2)
            return;
        juce::PopupMenu menu;
        // Item ids start at 1 because the menu returns 0 when it is dismissed: choosing the second
        // option gives 2, which becomes index 1 below.
        for (std::size_t k = 0; k < column.mOptions.size(); ++k)
            menu.addItem(static_cast<int>(k) + 1, Utf8(column.mOptions[k]), true, k == column.mOptionIndex);
        const int itemHeight = static_cast<int>(mFontSizeRatio);
        int result = 0;
        // An injected runner answers in place of the modal menu. Without one, in a build that does
        // not permit modal loops, the result stays 0 and nothing changes.
        if (mMenuRunner)
            result = mMenuRunner(menu, *column.mSelectionButton, itemHeight);
        else
        {
#if JUCE_MODAL_LOOPS_PERMITTED
            result = menu.showAt(column.mSelectionButton, 0, 0, 0, itemHeight);
#endif
        }
        // Covers both a dismissed menu and an id outside the options, before it is used as an
        // index.
        if (result < 1 || result > static_cast<int>(column.mOptions.size()))
            return;
        column.mOptionIndex = static_cast<unsigned>(result - 1);
        column.mLabel = column.mOptions[column.mOptionIndex];
        NotifyColumnSelected(i, result - 1, true);
        // Choosing the contents of a column that is not sorted also makes it the sorted one, in
        // its remembered direction.
        if (i != mSortColumn)
        {
            SetSortColumn(i);
            NotifySortChanged(i, static_cast<int>(column.mOptionIndex), column.mDescending);
        }
        repaint();
    }
    else
    {
        // The first click on a header component selects its column, and the next ones turn the
        // direction round. Listeners get a sort change in both cases.
        if (i != mSortColumn)
        {
            SetSortColumn(i);
            NotifyColumnSelected(i, 0, true);
        }
        else
        {
            column.mDescending = !column.mDescending;
            RefreshSortIcon(column);
        }
        NotifySortChanged(i, option, column.mDescending);
        repaint();
    }
}

void ResultListHeader::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    OnHeaderButtonClicked(inComponent);
}

void ResultListHeader::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int i = ColumnOf(inComponent);
    // Only header components change colour under the mouse; the buttons also report here, as the
    // header listens to them too.
    if (i < 0 || inComponent != mColumns[static_cast<std::size_t>(i)].mHeaderComponent)
        return;
    inComponent->SetLookColour(kTextColour, kNormalLook, OwnTextColour());
    inComponent->repaint();
}

void ResultListHeader::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int i = ColumnOf(inComponent);
    if (i < 0 || inComponent != mColumns[static_cast<std::size_t>(i)].mHeaderComponent)
        return;
    // Goes back to the colour SetSortColumn would give, which depends on whether the column is the
    // sorted one.
    inComponent->SetLookColour(kTextColour, kNormalLook, i == mSortColumn ? OwnTextColour() : mTextGreyColour);
    inComponent->repaint();
}

void ResultListHeader::PaintContent(juce::Graphics& ioGraphics)
{
    if (!mLoaded)
        return;
    const int w = getWidth();
    const int b = getHeight();
    const int p = static_cast<int>(static_cast<float>(w) * mSideMarginRatio);
    const int a = w - 2 * p;
    const juce::Colour background = GetLookColour(kBackgroundColour, kNormalLook);
    ioGraphics.setColour(background);
    ioGraphics.fillRect(ioGraphics.getClipBounds());
    // A title text, shown or not, keeps its band above the labels: a header
    // whose count title is hidden lays its labels under the same band as
    // one that shows it. The labels run to the header's foot.
    const int labelTop = !mTitle.empty() ? 2 * (b / 4) : 0;
    // A header 60 high with a title leaves a band of 2 * 15 = 30 and labels of 30 below it;
    // without a title text the labels get all 60.
    const int labelHeight = b - labelTop;
    const float titleHeight = static_cast<float>(w) * mTitleFontSizeRatio;
    if (mShowTitle && !mTitle.empty())
    {
        ioGraphics.setFont(NamedFont(mTitleFontName, titleHeight));
        ioGraphics.setColour(mTitleColour);
        ioGraphics.drawText(Utf8(mTitle), p, b / 4, a, b / 4, juce::Justification(0x21), false);
    }
    // The subtitle shares the title's line, starting a quarter of the way in, so it is not drawn
    // without a title.
    if (mShowTitle && !mSubtitle.empty() && !mTitle.empty())
    {
        const int quarter = static_cast<int>(static_cast<float>(a) * 0.25f);
        ioGraphics.setFont(NamedFont(mFontName, titleHeight));
        ioGraphics.setColour(mTextActiveColour);
        ioGraphics.drawText(Utf8(mSubtitle), quarter, b / 4, a - quarter, b / 4, juce::Justification(0x21), false);
    }
    ioGraphics.setFont(NamedFont(mFontName, static_cast<float>(w) * mFontSizeRatio));
    const juce::Colour own = OwnTextColour();
    for (int k = 0; k < static_cast<int>(mColumns.size()); ++k)
    {
        ResultListColumn& column = mColumns[static_cast<std::size_t>(k)];
        if (column.mHeaderComponent != nullptr)
        {
            // The component draws the label itself; it is handed over here so that a newly chosen
            // option shows at the next paint.
            column.mHeaderComponent->SetText(column.mLabel);
            continue;
        }
        ioGraphics.setColour(k == mSortColumn ? own : mHeaderColour);
        ioGraphics.drawText(Utf8(column.mLabel), column.mTextX, labelTop, column.mTextWidth, labelHeight,
                            juce::Justification(column.mJustification), false);
    }
    // The gaps after the labels: a label running past its column is cut there.
    ioGraphics.setColour(background);
    for (std::size_t k = 1; k < mColumns.size(); ++k)
        ioGraphics.fillRect(mColumns[k].mX, labelTop, 1, labelHeight);
    if (p < w)
    {
        ioGraphics.setColour(mBarColour);
        // The line lies 4 scaled pixels above the foot: at y 36 in a header 40 high with a scale
        // of 1.
        ioGraphics.fillRect(p, static_cast<int>(static_cast<float>(b) - 4.0f * GetRenderScale()), w - p, 1);
    }
}

// -- Led ------------------------------------------------------------------------------------------

Led::Led(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId)
{
    RegisterNamedSignals(*this);
}

// Builds a lamp from its XML node. The image is optional, and without one PaintContent draws
// ellipses, but a name that cannot be loaded throws. mHasImage is set after the loading has
// succeeded, so painting can rely on the image.
std::unique_ptr<SmartComponent> Led::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const SliderReading::Reader r(inNode, shared);
    const std::string image = r.Text("image", std::string());
    auto led = std::make_unique<Led>(inName, &ioBuilder, record.mParamId);
    if (!image.empty())
    {
        if (!led->LoadNamedImage("image", image))
            KYV_THROW("Can't find image ", image, " for Led ", inName);
        led->mHasImage = true;
    }
    FinishParameterWidget(inNode, inName, shared, record, *led, *led, false);
    return led;
}

// The off colour fills the whole lamp, and the on colour is laid over it more strongly as the
// value rises.
void Led::SetColours(juce::Colour inOff, juce::Colour inOn)
{
    SetLookColour(kBackgroundColour, kNormalLook, inOff);
    SetLookColour(kForegroundColour, kNormalLook, inOn);
    repaint();
}

float Led::Value()
{
    // A lamp without a parameter or controller reads as 0, that is, off.
    if (mParamId < 0 || !HasController())
        return 0.0f;
    return GetParameterController(mParamId).GetNormalizedValue();
}

void Led::UpdateViewFromModel(int /*inParamId*/)
{
    // Lets PaintContent start drawing: until the first update the lamp stays blank instead of
    // showing a value it has not been given.
    mValueReceived = true;
    repaint();
    if (mParamId >= 0 && HasController())
        EmitValueSignals(mParamId, Value());
}

void Led::PaintContent(juce::Graphics& ioGraphics)
{
    if (!mValueReceived)
        return;
    const float v = Value();
    if (mHasImage)
    {
        SmartComponent::PaintContent(ioGraphics);
        const juce::Image image = FindNamedImage("image");
        // The base class paints first and the image goes on top, as opaque as the value: 0.5 shows
        // it at half strength. Values above 1 are held at 1.
        ioGraphics.setOpacity(std::min(v, 1.0f));
        ioGraphics.drawImage(image, getLocalBounds().toFloat());
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook));
    ioGraphics.fillEllipse(0.0f, 0.0f, w, h);
    // The inner ellipse is set in by 15 percent of the width on all sides: a lamp 20 wide has a
    // margin of 3 and a lit part 14 wide.
    const float m = 0.15f * w;
    // The ends are handled before the conversion, because a number outside 0 to 255 does not fit
    // the 8-bit type. A value of 0.5 gives 127.5, rounded to 128.
    const juce::uint8 alpha =
        v <= 0.0f ? 0 : (v >= 1.0f ? 255 : static_cast<juce::uint8>(std::lround(static_cast<double>(v) * 255.0)));
    ioGraphics.setColour(GetLookColour(kForegroundColour, kNormalLook).withAlpha(alpha));
    ioGraphics.fillEllipse(m, m, w - 2.0f * m, h - 2.0f * m);
}

} // namespace Vorlake::JuceVorlakeLib
