// The text form of the dispersion panel's values: one line per target,
// "name : v1, v2, ...", each value with six decimals. A file a user picks is
// read back through ParseLine, which refuses a piece that is no finite number
// instead of guessing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DispersionText
{
struct Line
{
    std::string mName;
    std::vector<float> mValues;
};

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> SplitLines(std::string_view inText);
// The name before the first " : " (the whole line without one).
std::string_view NameOf(std::string_view inLine);
// The name, as NameOf gives it, and the
// values after it, separated by ", ". Nothing, with the offending piece in
// outError, when a value is no finite float.
std::optional<Line> ParseLine(std::string_view inLine, std::string& outError);
// The line of a name and its values, without a line end.
std::string FormatLine(const std::string& inName, const std::vector<float>& inValues);
} // namespace Vorlake::JuceVorlakeLib::DispersionText
