// The inside of an SQL list of text literals: each name with its single
// quotes doubled, joined by a separator that closes one literal and opens the
// next ("'), ('" or "','"). The caller writes the first opening quote and the
// last closing one; the separator itself is never escaped.
#pragma once

#include "PresetBrowser/Database.h"

#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

template <typename Iterator>
std::string JoinEscapedSqlStrings(Iterator inFirst, Iterator inLast, const char* inSeparator)
{
    std::string joined;
    for (Iterator it = inFirst; it != inLast; ++it)
    {
        if (it != inFirst)
            joined += inSeparator;
        joined += EscapeSqlQuotes(*it);
    }
    return joined;
}

// The set form: the set's own order, the caller's separator.
inline std::string JoinEscapedSqlStrings(const std::set<std::string>& inNames, const char* inSeparator)
{
    return JoinEscapedSqlStrings(inNames.begin(), inNames.end(), inSeparator);
}

// The list form: list order, always "','".
inline std::string JoinEscapedSqlStrings(const std::vector<std::string>& inNames)
{
    return JoinEscapedSqlStrings(inNames.begin(), inNames.end(), "','");
}

} // namespace Vorlake::JuceVorlakeLib
