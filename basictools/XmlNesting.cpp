#include "basictools/XmlNesting.h"

#include <algorithm>

XmlNesting ScanXmlNesting(std::string_view inText, std::size_t inStopAbove)
{
    const std::string_view text = inText.substr(0, inText.find('\0'));
    const auto skipPast = [&](std::size_t inFrom, std::string_view inEnd) {
        const std::size_t found = text.find(inEnd, inFrom);
        return found == std::string_view::npos ? text.size() : found + inEnd.size();
    };
    XmlNesting result;
    std::size_t depth = 0;
    std::size_t i = text.find('<');
    while (i < text.size())
    {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--"))
            i = skipPast(i + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            i = skipPast(i + 9, "]]>");
        else if (rest.starts_with("<?"))
            i = skipPast(i + 2, "?>");
        else if (rest.starts_with("<!DOCTYPE") && rest.size() > 9 &&
                 (rest[9] == ' ' || rest[9] == '\t' || rest[9] == '\r' || rest[9] == '\n'))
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
        else if (rest.starts_with("<!"))
            i = skipPast(i + 2, ">");
        else if (rest.starts_with("</"))
        {
            if (depth > 0)
                --depth;
            i = skipPast(i + 2, ">");
        }
        else
        {
            // As the parser reads a tag: the element's name runs to a blank,
            // '/', '?' or '>' (quotes and '=' included); after it a quote opens
            // a value only after an '=' (blanks between); anywhere else it is
            // part of a name.
            const std::size_t start = i;
            char quote = 0;
            char previous = 0;
            bool inName = true;
            bool afterEquals = false;
            for (++i; i < text.size(); ++i)
            {
                // Inside a value nothing counts but its closing quote: jump to it.
                if (quote != 0)
                    i = std::min(text.find(quote, i), text.size() - 1);
                const char c = text[i];
                const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
                if (c == '>' && quote == 0)
                    break;
                if (inName)
                    inName = !(blank || c == '/' || c == '?');
                else if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if ((c == '"' || c == '\'') && afterEquals)
                    quote = c;
                if (!inName && quote == 0 && !blank)
                    afterEquals = c == '=';
                previous = c;
            }
            // The element's own level counts, an empty one's too; the parser
            // still opens an element that is cut short.
            const std::size_t level = depth + 1;
            if (!(i < text.size() && previous == '/'))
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
