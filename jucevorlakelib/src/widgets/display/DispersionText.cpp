/*
 * Converts between text and named lists of floats, one "NAME : v, v" line per list. SplitLines
 * cuts a text into lines, NameOf lets a caller check a name before ParseLine reads the numbers,
 * and FormatLine writes the form ParseLine takes apart.
 */
#include "widgets/display/DispersionText.h"

#include "basictools/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DispersionText
{

std::vector<std::string> SplitLines(std::string_view inText)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < inText.size())
    {
        const std::size_t end = inText.find('\n', start);
        std::string_view line =
            inText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank lines are kept, so a caller can count lines as they stand in the text. A final
        // newline adds no extra line.
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string_view NameOf(std::string_view inLine)
{
    return inLine.substr(0, inLine.find(" : "));
}

std::optional<Line> ParseLine(std::string_view inLine, std::string& outError)
{
    Line line;
    const std::size_t separator = inLine.find(" : ");
    line.mName = std::string(NameOf(inLine));
    // A bare name is valid and gives an empty list, as does "NAME : " with nothing after it.
    if (separator == std::string_view::npos)
        return line;
    const std::string_view values = inLine.substr(separator + 3);
    std::size_t start = 0;
    while (!values.empty())
    {
        const std::size_t comma = values.find(", ", start);
        const std::string piece(
            values.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        std::size_t consumed = 0;
        const std::optional<float> value = ReadLeadingFloat(piece, NumberSyntax{true, false}, &consumed);
        // The number must fill the whole piece, so trailing characters refuse the line.
        if (!value || consumed != piece.size())
        {
            outError = "'" + piece + "' is not a number";
            return std::nullopt;
        }
        line.mValues.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        // For "0.5, 2" the comma is at 3 and the next piece starts at 5.
        start = comma + 2;
    }
    return line;
}

std::string FormatLine(const std::string& inName, const std::vector<float>& inValues)
{
    std::string text = inName + " : ";
    for (std::size_t k = 0; k < inValues.size(); ++k)
    {
        // The largest float needs 39 digits, a point and six decimals, so 64 characters suffice.
        char value[64];
        std::snprintf(value, sizeof value, "%f", static_cast<double>(inValues[k]));
        text += (k == 0 ? "" : ", ") + std::string(value);
    }
    return text;
}

} // namespace Vorlake::JuceVorlakeLib::DispersionText
