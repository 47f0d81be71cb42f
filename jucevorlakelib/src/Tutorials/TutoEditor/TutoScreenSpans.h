// Where the steps of a tutorial text lie, found in the text itself so that an
// edit of one step's elements can stay inside that step and leave every other
// byte of the file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
struct ScreenSpan
{
    // The '<' of its start tag.
    std::size_t mStart = 0;
    // Just past its "</screen>" or its "/>"; npos when the end is not found.
    std::size_t mEnd = std::string::npos;
};

// The "screen" elements of a tutorial text in file order, comments and
// character data skipped, quoted values read as values. An element whose end
// is not found is the last one given.
std::vector<ScreenSpan> FindScreenElements(std::string_view inText);

// How many "<zone " element starts lie inside [inStart, inEnd) of the text.
std::size_t CountZoneStarts(std::string_view inText, std::size_t inStart, std::size_t inEnd);

// Moves the spans after inIndex, and the end of span inIndex, by the change
// of length of an edit that lay inside span inIndex.
void ShiftScreenSpans(std::vector<ScreenSpan>& ioSpans, std::size_t inIndex, std::ptrdiff_t inShift);
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
