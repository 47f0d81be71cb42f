// What the curve editor and curve view tests share: a titled parameter of a
// widget's list and the rows a drawn path runs along.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <utility>
#include <vector>

namespace curvetest
{
inline std::string Param(const std::string& inName, const std::string& inTitle)
{
    return R"(<multiple_params param=")" + inName + R"(" title=")" + inTitle + R"("/>)";
}

// The distinct rows of the line-to vertices of a path, in order, with the
// number of consecutive vertices on each.
inline std::vector<std::pair<float, int>> RunsOfRows(const juce::Path& inPath)
{
    std::vector<std::pair<float, int>> runs;
    juce::Path::Iterator it(inPath);
    while (it.next())
    {
        if (it.elementType != juce::Path::Iterator::lineTo)
            continue;
        if (!runs.empty() && runs.back().first == it.y1)
            ++runs.back().second;
        else
            runs.emplace_back(it.y1, 1);
    }
    return runs;
}
} // namespace curvetest
