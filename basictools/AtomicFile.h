// Replacing a file in one step, so that it is either fully replaced or left
// as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes the bytes to the file through a temporary file in the same folder that
// is renamed over the target, so the file is either fully replaced or left as it
// was. Returns false (and logs) on any failure; outReason, when given, then
// holds what failed and the system's reason ("rename failed: Is a directory").
bool WriteFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes,
                         std::string* outReason = nullptr);
