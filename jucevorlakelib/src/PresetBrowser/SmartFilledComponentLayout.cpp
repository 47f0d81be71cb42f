#include "PresetBrowser/SmartFilledComponentLayout.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::FilterListLayout
{

Grid GridGeometry(int inWidth, int inPerRow, int inPadding, float inScale)
{
    Grid grid;
    const int n = std::max(1, inPerRow);
    grid.mGap0 = std::max(static_cast<float>(inPadding) * inScale, 1.0f);
    grid.mCell = static_cast<int>((static_cast<float>(inWidth) - static_cast<float>(n - 1) * grid.mGap0) /
                                  static_cast<float>(n));
    grid.mGap = n > 1 ? static_cast<float>(inWidth - n * grid.mCell) / static_cast<float>(n - 1) : grid.mGap0;
    return grid;
}

int GridCellX(const Grid& inGrid, int inColumn)
{
    return static_cast<int>((static_cast<float>(inGrid.mCell) + inGrid.mGap) * static_cast<float>(inColumn));
}

int GridCellY(const Grid& inGrid, int inRow, int inItemHeight, float inScale)
{
    const float row = static_cast<float>(inRow);
    return static_cast<int>(row * static_cast<float>(inItemHeight) * inScale + row * inGrid.mGap);
}

int ListHeight(std::int64_t inRows, int inItemHeight, int inPadding, bool inBottomPadding, float inScale)
{
    if (inRows == 0)
        return static_cast<int>(inScale);
    std::int64_t pad = (inRows + 1) * inPadding;
    if (inBottomPadding)
        pad = 2 * pad + inItemHeight / 2;
    const double height = static_cast<double>(inRows * (inItemHeight + 1) + pad) * static_cast<double>(inScale);
    return static_cast<int>(height);
}

float FlowGap(int inPadding, float inScale)
{
    return std::max(static_cast<float>(inPadding) * inScale, 1.0f);
}

bool FlowWraps(int inX, int inWidth, float inGap, int inRowWidth)
{
    return static_cast<float>(inX + inWidth) + inGap > static_cast<float>(inRowWidth);
}

int LastPageStart(int inPerRow, int inCount)
{
    return std::max(inCount - inPerRow, 0);
}

int PageStep(int inFirst, int inPerRow, int inCount, bool inForward)
{
    if (inPerRow < 1)
        return inFirst;
    // One entry per row still moves by one: a step of n - 1 would be 0 there,
    // and the paging buttons of a one-column list would stay lit and do
    // nothing at a click, leaving the user on its first page without a sign.
    const int step = std::max(inPerRow - 1, 1);
    if (inForward)
        return std::min(inFirst + step, LastPageStart(inPerRow, inCount));
    return std::max(inFirst - step, 0);
}

} // namespace Vorlake::JuceVorlakeLib::FilterListLayout
