#include "basictools/XmlNesting.h"

#include <array>

namespace
{
// Which bytes a scan stops at: a table lookup per byte instead of a compare
// per candidate (the scan runs over every file before its parse).
class ByteSet
{
public:
    constexpr explicit ByteSet(std::string_view inBytes)
    {
        for (const char c : inBytes)
            mIn[static_cast<unsigned char>(c)] = true;
    }
    bool Has(char inByte) const { return mIn[static_cast<unsigned char>(inByte)]; }

private:
    std::array<bool, 256> mIn{};
};

constexpr ByteSet kBlank(" \t\r\n");
// An element's name runs to a blank, '/', '?' or '>' (quotes and '=' included).
constexpr ByteSet kNameEnd(" \t\r\n/?>");
// After the name only the tag's end and the quotes matter (a quote opens a
// value when an '=' comes before it, blanks between).
constexpr ByteSet kTagStop(">\"'");

std::size_t SkipTo(std::string_view inText, std::size_t inFrom, const ByteSet& inStops)
{
    while (inFrom < inText.size() && !inStops.Has(inText[inFrom]))
        ++inFrom;
    return inFrom;
}

// Where the element tag opened at inStart ends: at its '>' or at the text's end.
std::size_t TagEnd(std::string_view inText, std::size_t inStart)
{
    std::size_t i = SkipTo(inText, inStart + 1, kNameEnd);
    while (i < inText.size() && inText[i] != '>')
    {
        const std::size_t segment = i + 1;
        i = SkipTo(inText, segment, kTagStop);
        if (i >= inText.size() || inText[i] == '>')
            break;
        std::size_t last = i;
        while (last > segment && kBlank.Has(inText[last - 1]))
            --last;
        if (last > segment && inText[last - 1] == '=')
        {
            // Inside a value nothing counts but its closing quote.
            i = inText.find(inText[i], i + 1);
            if (i == std::string_view::npos)
                return inText.size();
        }
    }
    return i;
}
} // namespace

XmlNesting ScanXmlNesting(std::string_view inText, std::size_t inStopAbove)
{
    const std::string_view text = inText.substr(0, inText.find('\0'));
    const auto skipPast = [&](std::size_t inFrom, std::string_view inEnd) {
        const std::size_t found = text.find(inEnd, inFrom);
        return found == std::string_view::npos ? text.size() : found + inEnd.size();
    };
    const auto at = [&](std::size_t inFrom, std::string_view inStart) {
        return text.compare(inFrom, inStart.size(), inStart) == 0;
    };
    XmlNesting result;
    std::size_t depth = 0;
    std::size_t i = text.find('<');
    while (i < text.size())
    {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '!' && at(i, "<!--"))
            i = skipPast(i + 4, "-->");
        else if (next == '!' && at(i, "<![CDATA["))
            i = skipPast(i + 9, "]]>");
        else if (next == '?')
            i = skipPast(i + 2, "?>");
        else if (next == '!' && at(i, "<!DOCTYPE") && i + 9 < text.size() && kBlank.Has(text[i + 9]))
        {
            // The internal subset may hold '>' inside brackets (not quotes).
            int brackets = 0;
            for (i += 9; i < text.size(); ++i)
            {
                const char c = text[i];
                if (c == '[')
                    ++brackets;
                else if (c == ']' && brackets > 0)
                    --brackets;
                else if (c == '>' && brackets == 0)
                    break;
            }
            ++i;
        }
        else if (next == '!')
            i = skipPast(i + 2, ">");
        else if (next == '/')
        {
            if (depth > 0)
                --depth;
            i = skipPast(i + 2, ">");
        }
        else
        {
            // The element's own level counts, an empty one's too; the parser
            // still opens an element that is cut short.
            const std::size_t start = i;
            i = TagEnd(text, start);
            const std::size_t level = depth + 1;
            if (!(i < text.size() && i > start + 1 && text[i - 1] == '/'))
                depth = level;
            if (level > result.mDepth)
            {
                result.mDepth = level;
                if (level > inStopAbove)
                {
                    result.mPosition = start;
                    return result;
                }
            }
            if (i >= text.size())
                break;
            ++i;
        }
        i = i < text.size() ? text.find('<', i) : std::string_view::npos;
    }
    result.mPosition = inText.size();
    return result;
}
