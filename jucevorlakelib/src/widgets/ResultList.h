// The scrolling list of text rows that preset, MIDI-assignment and undo lists
// derive from (selection, mouse and keyboard handling, hovered-row text
// scrolling, drag start, listeners), its column header, and an LED image
// bound to one parameter.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Button;
class ZoomableComponent;

// The rows a list reads.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual std::size_t GetRowCount() const = 0;
    // Empty for a row outside 0 .. count - 1.
    virtual std::string GetCellText(int inRow, int inColumn) const = 0;
    virtual void OnRowsChanged() = 0;
};

// The rows of a list kept as a vector of row records: the count and the
// bounds come from the vector, and the list class says how a record reads in
// each column.
template <class Row>
class SRows : public ISRows
{
public:
    std::size_t GetRowCount() const override { return mRowRecords.size(); }
    std::string GetCellText(int inRow, int inColumn) const override
    {
        if (inRow < 0 || static_cast<std::size_t>(inRow) >= mRowRecords.size())
            return {};
        return GetRecordText(mRowRecords[static_cast<std::size_t>(inRow)], inColumn);
    }
    void OnRowsChanged() override {}

    std::vector<Row> mRowRecords;

protected:
    virtual std::string GetRecordText(const Row& inRow, int inColumn) const = 0;
};

// The look of a list and of its header, read from the widget's node and its
// predefined style.
struct ResultListAttributes
{
    juce::Colour mTitleColour;
    juce::Colour mHeaderColour;
    juce::Colour mBarColour;
    std::string mFontName;
    std::string mTitleFontName;
    float mTitleFontSize = 0.0f;
    float mFontSize = 0.0f;
    float mScrollbarWidth = 0.0f;
    float mRowHeight = 0.0f;
    float mSideMargin = 0.0f;
    juce::Colour mBgHoverColour;
    juce::Colour mBgActiveColour;
    juce::Colour mTextHoverColour;
    juce::Colour mTextActiveColour;
    juce::Colour mTextGreyColour;
    std::string mIconText;
    bool mDisplayTitle = true;
};

struct ResultListColumn
{
    Button* mSortButton = nullptr;
    Button* mSelectionButton = nullptr;
    DeclarativeUI::SmartComponent* mHeaderComponent = nullptr;
    bool mDescending = false;
    unsigned mOptionIndex = 0;
    std::string mLabel;
    std::vector<std::string> mOptions;
    float mWidthRatio = 1.0f;
    float mMarginRatio = 0.0f;
    int mJustification = juce::Justification::centredLeft;
    int mWidth = 0;
    int mX = 0;
    int mTextX = 0;
    int mTextWidth = 0;
};

// The fixed-pixel look of the single-column lists that read their own
// attributes ("row-height", "row-font-size", ...).
struct ResultListStyle
{
    int mRowHeight = 20;
    float mFontSize = 14.0f;
    int mTextMargin = 4;
    juce::Colour mTextColour{0xFFE0E0E0u};
    juce::Colour mSecondColour{0xFFA0A0A0u};
    juce::Colour mSelectedRowColour{0xFF2F5F8Fu};
    juce::Colour mSelectedTextColour{0xFFFFFFFFu};
    juce::Colour mHoverRowColour{0x30FFFFFFu};
};

class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum ClickType
    {
        kDoubleClick = 0,
        kClick = 1,
        kRightClick = 2
    };
    static constexpr int kDoubleClickMs = 400;
    static constexpr int kTextScrollTimer = 1;
    static constexpr int kMaxDragImageRows = 25;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnItemClicked(int /*inRow*/, int /*inClickType*/) {}
        virtual void OnDeleteRequested(const std::vector<int>& /*inRows*/) {}
        virtual void OnReservedEvent(int /*inA*/, int /*inB*/, bool /*inC*/) {}
        virtual void OnSelectionChanged(const std::vector<int>& /*inRows*/) {}
        virtual void OnHoveredRowChanged(int /*inRow*/) {}
    };

    ResultList(const std::string& inName, const ResultListAttributes& inAttributes, ISRows& inRows,
               const std::string& inFirstRowFont);
    // A single-column list with a fixed pixel look; it selects on the press.
    ResultList(const std::string& inName, const ResultListStyle& inStyle, ISRows& inRows);
    ~ResultList() override;

    // The record of the node, else of its "predefined-style".
    static ResultListAttributes GetResultListAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // "row-height", "row-font-size", "row-text-margin", "row-text-color",
    // "row-second-color", "selected-row-color", "selected-row-text-color",
    // "hover-row-color" of the node or its style.
    static ResultListStyle GetResultListAttribute(const XmlNode& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);
    static void LayoutColumns(std::vector<ResultListColumn>& ioColumns, int inAvailableWidth, int inStartX);

    void AddResultListListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveResultListListener(IListener* inListener) { mListeners.erase(inListener); }

    virtual void HandleItemMouseEvent(int inClickType, int inRow, int inX, const juce::ModifierKeys& inMods);
    virtual bool IsRowClickable(int /*inRow*/) { return true; }
    virtual void NotifyDeleteRequested(const std::vector<int>& inRows);
    virtual void NotifyReservedEvent(int inA, int inB, bool inC);
    virtual void NotifyItemClicked(int inRow, int inClickType);
    virtual void NotifySelectionChanged(const std::vector<int>& inRows);
    virtual void NotifyHoveredRowChanged(int inRow);
    virtual void SetSelection(const std::vector<int>& inRows, bool inScrollTo);
    virtual void SetHighlightedRow(int inRow);
    virtual void UpdateAccessibleTitle();
    virtual int GetColumnTextWidth(int inColumn);
    // The width of one cell's text: its column's, unless the row draws marks beside it.
    virtual int GetCellTextWidth(int /*inRow*/, int inColumn) { return GetColumnTextWidth(inColumn); }
    virtual void AdjustRowColours(juce::Colour& /*ioPrimary*/, juce::Colour& /*ioSecondary*/, int /*inRow*/) {}
    virtual void UpdateContentSize();
    virtual void StartDrag(juce::DragAndDropContainer& /*ioContainer*/, const juce::Image& /*inImage*/,
                           juce::Point<int> /*inOffset*/)
    {
    }

    void AddToSelection(int inRow);
    void RemoveFromSelection(int inRow);
    void SelectRange(int inRow);
    void SelectFirstRow();
    int GetRowIndexAt(int inY) const;
    int GetRowY(int inRow) const;
    void ScrollToRow(int inRow);
    // Scrolls only when the row is not wholly in view: a row already shown
    // stays where it is. inFraction moves the row by that part of a row
    // height (an encoder turned part of a step).
    void ShowRow(int inRow, float inFraction = 0.f);
    int GetFirstVisibleRow() const;
    int GetLastVisibleRow() const;
    void StartRowTextScroll();
    void SetRowScrollOffset(int inRow, int inOffset);
    juce::Image CreateDragImage(juce::Point<int> inMouseDown, juce::Point<int>& outOffset);
    // After the rows were replaced: the height follows them without scrolling
    // to the selection, then "ListChanged".
    void RowsChanged();

    // Selects the rows (indices out of range and repeats dropped); with
    // inNotify the listeners are told.
    void SetSelectedRows(const std::vector<int>& inRows, bool inNotify);
    const std::vector<int>& GetSelectedRows() const { return mSelection; }
    bool IsSelected(int inRow) const;
    // Re-reads the rows, repaints and emits "ListChanged".
    void UpdateContent() { RowsChanged(); }
    // Own scrolling of a list outside a zoomable viewport.
    void ScrollToY(int inY);
    int GetScrollY() const { return mScrollY; }
    // The row under a point of the visible area; -1 past the rows.
    int GetRowAt(int inY) const;
    const ResultListStyle& GetStyle() const { return mStyle; }
    // The colours a row is painted with (after the hook and the selection).
    void GetRowColours(int inRow, juce::Colour& outText, juce::Colour& outSecond, juce::Colour& outBackground);
    int GetRowHeight() const;
    float GetFontHeight() const;
    int GetSideMargin() const;
    int GetHoveredRow() const { return mHoveredRow; }
    // "text-hover-color".
    juce::Colour GetTextHoverColour() const { return mTextHoverColour; }
    int GetHighlightedRow() const { return mHighlightedRow; }
    int GetScrollRow() const { return mScrollRow; }
    const std::vector<int>& GetCellOffsets() const { return mCellOffsets; }
    const std::vector<int>& GetDragRows() const { return mDragRows; }
    // A drag of rows started and its mouse-up has not come yet.
    bool IsDragInProgress() const { return mDragStarted; }
    ZoomableComponent* GetViewportComponent() const { return mViewport; }
    std::vector<ResultListColumn>& GetColumns() { return mColumns; }
    void SetColumn(float inWidthRatio, float inMarginRatio, juce::Justification inJustification);
    bool IsLoaded() const { return mLoaded; }

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void parentHierarchyChanged() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void timerCallback(int inTimerId) override;

    // Configuration set by the derived lists.
    bool mMultiSelection = true;
    bool mSelectionFrozen = false;
    bool mDeleteEnabled = true;
    int mExtraRows = 1;
    bool mKeepScrollOnLayout = false;
    bool mTextScrolling = false;
    bool mRightClickEvents = false;
    bool mDragEnabled = false;
    double mScrollStartDelay = 500.0;
    double mScrollTick = 30.0;
    double mScrollTimePerPixel = 20.0;

protected:
    juce::Font RowFont() const;
    // The rows' text colour before any selection or hover look.
    juce::Colour TextColour() const;
    // No row is hovered any more (the rows under the mouse changed or went).
    void ClearHoveredRow() { mHoveredRow = -1; }
    // The next click is no second click of a double click.
    void ForgetLastClick() { mLastClickedRow = -1; }
    ISRows& mRows;
    std::vector<ResultListColumn> mColumns;
    std::vector<int> mSelection;

private:
    int RowCount() const { return static_cast<int>(mRows.GetRowCount()); }
    int ClampRow(int inRow) const;
    void RepaintRow(int inRow);
    void SelectAlone(int inRow);
    void FindViewport();
    int TextOverflow(int inColumn, int inRow);
    int MaxScroll() const;

    std::set<IListener*> mListeners;
    bool mLoaded = false;
    bool mFixedLook = false;
    ResultListStyle mStyle;
    std::int64_t mLastClickTime = 0;
    int mLastClickedRow = -1;
    juce::Colour mTextHoverColour, mTextActiveColour, mTextGreyColour, mBgHoverColour, mBgActiveColour, mBarColour;
    juce::Colour mFixedTextColour;
    std::string mFontName;
    std::string mFirstRowFont;
    float mFontSizeRatio = 0.0f;
    float mRowHeightAttribute = 20.0f;
    float mSideMarginRatio = 0.0f;
    int mHoveredRow = -1;
    int mHighlightedRow = -1;
    ZoomableComponent* mViewport = nullptr;
    double mScrollDuration = 0.0;
    int mOverflow = 0;
    int mScrollRow = -1;
    double mElapsed = 0.0;
    std::vector<int> mCellOffsets;
    std::string mIconText;
    std::vector<int> mDragRows;
    bool mDragStarted = false;
    int mScrollY = 0;
    DeclarativeUI::SignalOf<void()> mListChanged;
    DeclarativeUI::SignalOf<void()> mListDoubleClicked;
};

// The column header above a list: a title line, one label per column, sort
// and selection buttons and header components found by name among its
// children; it announces the sort column, its direction and the options.
class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumnSelected(int /*inColumn*/, int /*inOptionIndex*/, bool /*inFlag*/) {}
        virtual void OnSortChanged(int /*inColumn*/, int /*inOptionIndex*/, bool /*inDescending*/) {}
    };
    // The menu of a selection button: the chosen item id, 0 when dismissed.
    using MenuRunner = std::function<int(juce::PopupMenu&, Button&, int inItemHeight)>;

    ResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes);
    ~ResultListHeader() override;

    void AddHeaderListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveHeaderListener(IListener* inListener) { mListeners.erase(inListener); }
    void NotifyColumnSelected(int inColumn, int inOptionIndex, bool inFlag);
    void NotifySortChanged(int inColumn, int inOptionIndex, bool inDescending);
    void SetSortColumn(int inColumn);
    int GetSortColumn() const { return mSortColumn; }
    void OnHeaderButtonClicked(DeclarativeUI::SmartComponent* inComponent);
    std::vector<ResultListColumn>& GetColumns() { return mColumns; }
    void SetTitleTexts(const std::string& inTitle, const std::string& inSubtitle);
    void SetMenuRunner(MenuRunner inRunner) { mMenuRunner = std::move(inRunner); }
    bool IsLoaded() const { return mLoaded; }

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

protected:
    std::vector<ResultListColumn> mColumns;
    std::string mTitle;
    std::string mSubtitle;

private:
    int ColumnOf(const DeclarativeUI::SmartComponent* inComponent) const;
    juce::Colour OwnTextColour() const;
    void RefreshSortIcon(ResultListColumn& ioColumn);
    void Unregister();

    std::set<IListener*> mListeners;
    bool mLoaded = false;
    bool mShowTitle = true;
    juce::Colour mTitleColour, mHeaderColour, mBarColour, mTextActiveColour, mTextGreyColour;
    std::string mTitleFontName, mFontName;
    float mTitleFontSizeRatio = 0.0f;
    float mFontSizeRatio = 0.0f;
    float mScrollbarWidth = 0.0f;
    float mSideMarginRatio = 0.0f;
    int mSortColumn = 0;
    MenuRunner mMenuRunner;
};

// A light bound to one parameter: an image faded by the value, or two
// ellipses whose inner one takes the value as its opacity. Nothing is drawn
// until the parameter has been read once.
class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Led(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The outer (background) and inner (foreground) colours.
    void SetColours(juce::Colour inOff, juce::Colour inOn);
    bool IsOn() const { return mValueReceived && Value() > 0.5f; }
    bool HasValue() const { return mValueReceived; }
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    float Value();
    float Value() const { return const_cast<Led*>(this)->Value(); }

    int mParamId;
    bool mValueReceived = false;
    bool mHasImage = false;
};

} // namespace Vorlake::JuceVorlakeLib
