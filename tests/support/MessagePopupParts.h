// The parts a message popup of the test GUIs declares, each named after the
// popup: its title and its message, which every message popup must have, and
// three buttons along its bottom edge (the first on the right), laid out for
// the popup's size.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace kyvtest
{
inline std::string MessagePopupParts(const std::string& inName, int inW, int inH)
{
    const int title = std::max(8, static_cast<int>(std::lround(inH * 0.15)));
    const int button = std::max(9, static_cast<int>(std::lround(inH * 0.18)));
    const int buttonW = std::min(90, (inW - 16) / 3);
    const auto at = [](int inX, int inY, int inWidth, int inHeight) {
        return "x=\"" + std::to_string(inX) + "\" y=\"" + std::to_string(inY) + "\" w=\"" + std::to_string(inWidth) +
               "\" h=\"" + std::to_string(inHeight) + "\"";
    };
    std::string parts = "<smartcomponent title=\"" + inName + " Title\" " + at(4, 2, inW - 8, title) + "/>" +
                        "<smartcomponent title=\"" + inName + " Message\" " +
                        at(4, title + 4, inW - 8, inH - (title + 4) - (button + 6)) + " text-multiline=\"1\"/>";
    for (int i = 1; i <= 3; ++i)
        parts += "<button title=\"" + inName + " Buttons " + std::to_string(i) + "\" " +
                 at(inW - (buttonW + 4) * i, inH - button - 3, buttonW, button) + "/>";
    return parts;
}
} // namespace kyvtest
