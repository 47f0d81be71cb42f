// A preset archive read as text by the editor tests: its bytes, the values it
// stores as text, and how many of them the parameters after a run hold.
#pragma once

#include "EditorShots.h"
#include "HostTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace presetarchive
{

inline std::string ReadText(const std::filesystem::path& inPath)
{
    const std::vector<char> bytes = hosttest::readBytes(inPath.string());
    return std::string(bytes.begin(), bytes.end());
}

// The value a preset archive stores for a parameter name: "<length> <name> <value>".
inline std::optional<double> StoredValue(const std::string& inArchive, const std::string& inName)
{
    const std::string key = " " + std::to_string(inName.size()) + " " + inName + " ";
    const std::size_t at = inArchive.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const char* start = inArchive.c_str() + at + key.size();
    const double value = std::strtod(start, &end);
    return end != start ? std::optional<double>(value) : std::nullopt;
}

// How many stored values of the archive the parameters after a run hold, of
// how many compared.
inline std::pair<int, int> MatchingValues(const std::map<std::string, editorshots::ParamValues>& inValues,
                                          const std::string& inArchive)
{
    int matching = 0, compared = 0;
    for (const auto& [title, value] : inValues)
        if (const std::optional<double> stored = StoredValue(inArchive, title))
        {
            ++compared;
            matching += std::fabs(value.mProcessor - *stored) <= 1e-4 ? 1 : 0;
        }
    return {matching, compared};
}

} // namespace presetarchive
