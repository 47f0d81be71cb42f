// Where the rows of the editor's menus lie, for tests that click menu items.
//
// The editor's shared look gives its menus the font of the GUI file's
// "popupmenu-item-height" at the editor's scale. The product's file sets no
// height, so the look's default of 32 px at the last resolution (200 %) holds:
// 16 px in the menu's own pixels at every editor size (the toolkit zooms a
// menu with the editor it opens for). The toolkit makes a row 1.3 times the
// font's height, a separator 10 px high, and draws a 2 px border around the
// items.
#pragma once

namespace menurows
{
constexpr double kItemHeight = 32.0;      // "popupmenu-item-height", the look's default
constexpr double kLastResolution = 200.0; // the product's largest size, in percent
constexpr int kFont = static_cast<int>(kItemHeight * 100.0 / kLastResolution);
constexpr int kRow = static_cast<int>(kFont * 1.3 + 0.5);
constexpr int kSeparator = 10;
constexpr int kBorder = 2;

// How far below the menu's top (at 100 %) the middle of the item lies that
// follows inRows items and inSeparators separators.
constexpr int Centre(int inRows, int inSeparators = 0)
{
    return kBorder + inRows * kRow + inSeparators * kSeparator + kRow / 2;
}

// How far below the menu's top the bottom of the item after inRows items and
// inSeparators separators lies (the menu's last row, when none follows).
constexpr int Bottom(int inRows, int inSeparators = 0)
{
    return kBorder + (inRows + 1) * kRow + inSeparators * kSeparator;
}
} // namespace menurows
