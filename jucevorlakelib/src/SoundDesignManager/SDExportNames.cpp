// The name and text rules of the pack exports. They depend on nothing but the
// standard library, so that the fuzz target builds them on their own.
#include "SoundDesignManager/SDExportBundle.h"

#include <cstdio>
#include <sstream>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
constexpr const char* kPlaceholder = "TBD";
} // namespace

// The name is read once from left to right. "a/../b" gives "a___b", one "_" for each slash and one
// for the run of dots, while the single dot of "Pad.v2" stays.
std::string SafeExportComponent(const std::string& inName)
{
    std::string name;
    name.reserve(inName.size());
    for (std::size_t i = 0; i < inName.size(); ++i)
    {
        const char c = inName[i];
        if (c == '/' || c == '\\')
            name += '_';
        else if (c == '.' && i + 1 < inName.size() && inName[i + 1] == '.')
        {
            // Every run of dots of two or more is one "_".
            while (i + 1 < inName.size() && inName[i + 1] == '.')
                ++i;
            name += '_';
        }
        else
            name += c;
    }
    // The name can equal "." here only when the input was ".", since a longer run of dots has
    // already become "_".
    return name == "." ? "_" : name;
}

std::string YamlScalar(const std::string& inText)
{
    static constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
    bool quote = !inText.empty() && (kIndicators.find(inText.front()) != std::string_view::npos);
    // Left plain, "Pads: Warm" would read as a nested mapping, and " #" would start a YAML comment
    // that cuts the value short.
    quote = quote || inText.find(": ") != std::string::npos || inText.find(" #") != std::string::npos ||
            (!inText.empty() && inText.back() == ':');
    // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative there,
    // count as below 0x20 and force quotes.
    for (const char c : inText)
        quote = quote || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    if (!quote)
        return inText;
    std::string text = "\"";
    for (const char c : inText)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            text += escaped;
        }
        else
            text += c;
    }
    return text + "\"";
}

// Blank lines are skipped like "#" lines, and reading stops at the third slug. "# hosts", "" and "
// abc " give {"abc", "TBD", "TBD"}.
std::vector<std::string> ParseHostSlugs(const std::string& inText)
{
    std::vector<std::string> slugs;
    std::istringstream lines(inText);
    std::string line;
    while (slugs.size() < 3 && std::getline(lines, line))
    {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        slugs.push_back(line.substr(first, last - first + 1));
    }
    slugs.resize(3, kPlaceholder);
    return slugs;
}

std::string InAppStamp(const std::tm& inLocalTime)
{
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2, 5, 9 and 7 give "20240305_09h07".
    // Seconds are dropped: two calls within one minute give the same text.
    std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d_%02dh%02d", inLocalTime.tm_year + 1900, inLocalTime.tm_mon + 1,
                  inLocalTime.tm_mday, inLocalTime.tm_hour, inLocalTime.tm_min);
    return stamp;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
