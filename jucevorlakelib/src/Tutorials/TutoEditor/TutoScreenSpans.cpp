/*
 * Scans the raw text once from front to back and notes byte offsets, so an edit can cut and
 * replace inside one element and leave the rest alone. FindScreenElements gives the spans in
 * ascending order without overlap, and CountZoneStarts looks inside one such range. After an edit
 * that changes the length, ShiftScreenSpans has to run before the offsets behind the edit are used
 * again.
 */
#include "Tutorials/TutoEditor/TutoScreenSpans.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
namespace
{
constexpr std::string_view kOpen = "<screen";
constexpr std::string_view kClose = "</screen>";

// Keeps a longer name such as "<screenshot" from being taken for a "<screen" element.
bool IsNameEnd(char inCharacter)
{
    return inCharacter == ' ' || inCharacter == '\t' || inCharacter == '\r' || inCharacter == '\n' ||
           inCharacter == '/' || inCharacter == '>';
}

// The '>' that ends the tag opened at inStart, quoted values skipped.
std::size_t EndOfTag(std::string_view inText, std::size_t inStart)
{
    // Holds the quote character that opened the current value, or 0 outside one, so a '>' or the
    // other kind of quote inside a value is passed over.
    char quote = 0;
    for (std::size_t i = inStart; i < inText.size(); ++i)
    {
        const char character = inText[i];
        if (quote != 0)
            quote = character == quote ? 0 : quote;
        else if (character == '"' || character == '\'')
            quote = character;
        else if (character == '>')
            return i;
    }
    return std::string_view::npos;
}

std::size_t Move(std::size_t inPosition, std::ptrdiff_t inShift)
{
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(inPosition) + inShift);
}
} // namespace

std::vector<ScreenSpan> FindScreenElements(std::string_view inText)
{
    std::vector<ScreenSpan> screens;
    std::size_t position = 0;
    while ((position = inText.find('<', position)) != std::string_view::npos)
    {
        // Without an end marker the position goes to the end of the text, which ends the outer
        // search.
        const auto skipPast = [&](std::string_view inEnd) {
            const std::size_t end = inText.find(inEnd, position);
            position = end == std::string_view::npos ? inText.size() : end + inEnd.size();
        };
        const std::string_view rest = inText.substr(position);
        if (rest.starts_with("<!--"))
            skipPast("-->");
        else if (rest.starts_with("<![CDATA["))
            skipPast("]]>");
        else if (rest.starts_with(kOpen) && rest.size() > kOpen.size() && IsNameEnd(rest[kOpen.size()]))
        {
            ScreenSpan screen;
            screen.mStart = position;
            const std::size_t tagEnd = EndOfTag(inText, position);
            if (tagEnd != std::string_view::npos && inText[tagEnd - 1] == '/')
                screen.mEnd = tagEnd + 1;
            else if (tagEnd != std::string_view::npos)
            {
                // Searching from the tag's end keeps a "</screen>" inside a quoted attribute from
                // counting.
                const std::size_t close = inText.find(kClose, tagEnd);
                if (close != std::string_view::npos)
                    screen.mEnd = close + kClose.size();
            }
            screens.push_back(screen);
            if (screen.mEnd == std::string::npos)
                break;
            position = screen.mEnd;
        }
        else
            ++position;
    }
    return screens;
}

std::size_t CountZoneStarts(std::string_view inText, std::size_t inStart, std::size_t inEnd)
{
    static constexpr std::string_view kZone = "<zone ";
    std::size_t count = 0;
    // A start must fit completely: one found at 10 takes 6 characters and needs inEnd to be at
    // least 16.
    for (std::size_t at = inText.find(kZone, inStart); at != std::string_view::npos && at + kZone.size() <= inEnd;
         at = inText.find(kZone, at + kZone.size()))
        ++count;
    return count;
}

// With spans 10 to 50 and 60 to 90, index 0 and a shift of 5, they become 10 to 55 and 65 to 95.
// An end of npos stays npos.
void ShiftScreenSpans(std::vector<ScreenSpan>& ioSpans, std::size_t inIndex, std::ptrdiff_t inShift)
{
    for (std::size_t i = inIndex; i < ioSpans.size(); ++i)
    {
        if (i != inIndex)
            ioSpans[i].mStart = Move(ioSpans[i].mStart, inShift);
        if (ioSpans[i].mEnd != std::string::npos)
            ioSpans[i].mEnd = Move(ioSpans[i].mEnd, inShift);
    }
}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
