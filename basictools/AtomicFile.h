// Replacing a file in one step, so that it is either fully replaced or left
// as it was; and the temporary files of writers that died half-way.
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

// The line ending of a file written in text mode on this platform: CR LF on
// Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kTextLineEnding = "\r\n";
#else
inline constexpr std::string_view kTextLineEnding = "\n";
#endif
// WriteFileAtomically for a text whose line breaks are "\n": each is written
// as kTextLineEnding, as a file opened in text mode writes it, so the file
// reads as text where it is used.
bool WriteTextFileAtomically(const std::filesystem::path& inPath, std::string_view inText,
                             std::string* outReason = nullptr);

enum class NewFileResult
{
    Written,
    // Something (a file, a folder, a link) stands at the path: it is left as it was.
    AlreadyThere,
    Failed,
};
// The same, but the file must be new: whatever stands at the path when the
// complete file is put in place is kept, and the new bytes are dropped.
NewFileResult WriteNewFileAtomically(const std::filesystem::path& inPath, std::string_view inBytes);

// Whether the file name is one of a temporary file of a write above
// ("<name>.tmp<pid>-<n>"), whether or not its writer still runs.
bool IsTemporaryFileName(const std::string& inName);
// Whether the path is the temporary file of a write above ("<name>.tmp<pid>-<n>")
// whose process no longer runs: a process killed between the write and the
// rename leaves it behind, and nothing else would ever remove it.
bool IsStaleTemporaryFile(const std::filesystem::path& inPath);
// Removes the file when it is such a stale temporary file (never a link or a
// folder); true when it was removed (logged).
bool RemoveIfStaleTemporaryFile(const std::filesystem::path& inPath);
// The same for every file directly in the folder (not below it); returns how
// many were removed.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& inFolder);
