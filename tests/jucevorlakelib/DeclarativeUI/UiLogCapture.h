// Collects the log lines of the signal and slot categories while it exists.
#pragma once

#include "../preset_log_capture.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace uitest
{
// One captured line taken apart: "| time | Tthread | category | level | text".
struct LogLine
{
    std::string mCategory;
    std::string mLevel;
    std::string mText;
};

inline std::string Trimmed(std::string_view inText)
{
    const auto first = inText.find_first_not_of(' ');
    const auto last = inText.find_last_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(inText.substr(first, last - first + 1));
}

inline LogLine ParseLine(std::string_view inLine)
{
    if (!inLine.empty() && inLine.back() == '\n')
        inLine.remove_suffix(1);
    std::string_view field[5];
    inLine.remove_prefix(std::min<std::size_t>(2, inLine.size()));
    for (int i = 0; i < 4; ++i)
    {
        const auto bar = inLine.find(" | ");
        field[i] = inLine.substr(0, bar);
        inLine = bar == std::string_view::npos ? std::string_view() : inLine.substr(bar + 3);
    }
    return {Trimmed(field[2]), Trimmed(field[3]), std::string(inLine)};
}

// Captures every line (the preset capture's set-up) with the signal and slot
// categories logging from level debug.
class LogCapture : public presettest::LogCapture
{
public:
    LogCapture()
    {
        CLog::GetInstance()->SetCategoryLevel("internal", kLogDebug);
        CLog::GetInstance()->SetCategoryLevel("description", kLogDebug);
    }

    // The lines written so far, taken apart, and forgets them.
    std::vector<LogLine> TakeLines()
    {
        std::vector<LogLine> lines;
        for (const auto& line : Take())
            lines.push_back(ParseLine(line));
        return lines;
    }
    // The texts of the lines written so far, and forgets them.
    std::vector<std::string> TakeTexts()
    {
        std::vector<std::string> texts;
        for (auto& line : TakeLines())
            texts.push_back(std::move(line.mText));
        return texts;
    }
};
} // namespace uitest
