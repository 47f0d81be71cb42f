// Replacing a file in one step, so that it is either fully replaced or left
// as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The most bytes the temporary file's name adds to the target's: ".tmp", the
// process id and "-" and a counter (each at most ten digits). A file name is
// only writable when it leaves room for them.
inline constexpr std::size_t kAtomicTemporarySuffixBytes = 25;

// Writes the bytes to the file through a temporary file in the same folder that
// is renamed over the target, so the file is either fully replaced or left as it
// was. Returns false (and logs) on any failure; outReason, when given, then
// holds what failed and the system's reason ("rename failed: Is a directory").
bool WriteFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes,
                         std::string* outReason = nullptr);
