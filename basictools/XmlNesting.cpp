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

// Where the XML declaration opened at inStart ends when it is read as the
// parser reads it with declaration nodes: its attribute values are quoted, and
// a "?>" inside one does not end it.
std::size_t QuotedDeclarationEnd(std::string_view inText, std::size_t inStart)
{
    for (std::size_t i = inStart + 5; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (c == '"' || c == '\'')
        {
            i = inText.find(c, i + 1);
            if (i == std::string_view::npos)
                return inText.size();
        }
        else if (c == '?' && i + 1 < inText.size() && inText[i + 1] == '>')
            return i + 2;
    }
    return inText.size();
}

// "<?xml" followed by a blank, in any case, as the parser tells the
// declaration from other processing instructions.
bool IsXmlDeclaration(std::string_view inText, std::size_t inStart)
{
    if (inStart + 5 >= inText.size())
        return false;
    const auto is = [&](std::size_t inAt, char inLower) {
        return inText[inAt] == inLower || inText[inAt] == inLower - 'a' + 'A';
    };
    return is(inStart + 2, 'x') && is(inStart + 3, 'm') && is(inStart + 4, 'l') && kBlank.Has(inText[inStart + 5]);
}

// One reading of the text. The parser ends an XML declaration at its first
// "?>" in one mode and past its quoted values in the other: with
// inQuotedDeclarations false, ioAmbiguous tells whether the two differ here.
XmlNesting Scan(std::string_view text, std::size_t inStopAbove, bool inQuotedDeclarations, bool& ioAmbiguous)
{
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
        {
            const std::size_t start = i;
            i = skipPast(i + 2, "?>");
            // Once the readings are known to differ, the plain one needs no
            // more quoted ends (each of which may run far ahead).
            if (IsXmlDeclaration(text, start) && (inQuotedDeclarations || !ioAmbiguous))
            {
                const std::size_t quotedEnd = QuotedDeclarationEnd(text, start);
                if (inQuotedDeclarations)
                    i = quotedEnd;
                else if (quotedEnd != i)
                    ioAmbiguous = true;
            }
        }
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
    result.mPosition = text.size();
    return result;
}
} // namespace

XmlNesting ScanXmlNesting(std::string_view inText, std::size_t inStopAbove)
{
    const std::string_view text = inText.substr(0, inText.find('\0'));
    bool ambiguous = false;
    XmlNesting result = Scan(text, inStopAbove, false, ambiguous);
    if (ambiguous && result.mDepth <= inStopAbove)
    {
        bool unused = false;
        const XmlNesting quoted = Scan(text, inStopAbove, true, unused);
        if (quoted.mDepth > result.mDepth)
            result = quoted;
    }
    if (result.mDepth <= inStopAbove)
        result.mPosition = inText.size();
    return result;
}
