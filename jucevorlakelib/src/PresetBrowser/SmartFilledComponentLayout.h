// The arithmetic of the filter entry lists' layouts, kept apart from the
// widgets: grid cells, the list's height, flow rows and the paging step.
// Sizes are in screen pixels; s is the render scale.
#pragma once

#include <cstdint>

namespace Vorlake::JuceVorlakeLib::FilterListLayout
{

// A size in pixels, truncated toward zero as every placement of the lists does.
inline int Trunc(float inValue)
{
    return static_cast<int>(inValue);
}

// The cells of a grid of inPerRow (at least 1) cells over inWidth: gap0 =
// max(padding x s, 1); cell = trunc((width - (n - 1) x gap0) / n); the gap
// then spreads what is left over the n - 1 gaps (gap0 for one column).
struct Grid
{
    float mGap0 = 1.0f;
    int mCell = 0;
    float mGap = 1.0f;
};
Grid GridGeometry(int inWidth, int inPerRow, int inPadding, float inScale);

// The top-left corner of the cell at column inColumn, row inRow.
int GridCellX(const Grid& inGrid, int inColumn);
int GridCellY(const Grid& inGrid, int inRow, int inItemHeight, float inScale);

// The list's height for inRows rows: trunc((rows x (item-h + 1) + pad) x s)
// with pad = (rows + 1) x padding, or 2 x pad + item-h / 2 with bottom
// padding; trunc(s) for no rows.
int ListHeight(std::int64_t inRows, int inItemHeight, int inPadding, bool inBottomPadding, float inScale);

// The flow layout's gap between chips: max(padding x s, 1).
float FlowGap(int inPadding, float inScale);
// Whether a chip of inWidth at inX leaves the row of inRowWidth; a chip wider
// than the row, first in it, starts a row of its own below.
bool FlowWraps(int inX, int inWidth, float inGap, int inRowWidth);

// The first shown entry after one page step: forward min(first + n - 1,
// max(count - n, 0)); backward max(first - n + 1, 0). A page keeps one entry
// of the page before; with one entry per row a page moves by one. Nothing
// moves for inPerRow below 1.
int PageStep(int inFirst, int inPerRow, int inCount, bool inForward);
// The last first entry a page can start at: max(count - n, 0).
int LastPageStart(int inPerRow, int inCount);

} // namespace Vorlake::JuceVorlakeLib::FilterListLayout
