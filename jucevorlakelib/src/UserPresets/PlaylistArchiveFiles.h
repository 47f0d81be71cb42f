// The file work the playlist archives share: paths built from names that come
// from archives, concert files and playlist files (kept inside their root),
// extraction of a zip archive into a folder, and a folder tree written as a
// zip archive.
//
// Nothing read from outside bytes leaves its folder: an archive holding one
// unsafe entry name (absolute, "..", a drive letter, a backslash) or a name
// that resolves outside the target folder is refused whole, before anything is
// written, and extraction is bounded in entry and total sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::UserPresets
{

// Whether the path, resolved through existing links, lies strictly inside the
// root (also resolved).
bool IsKeptUnder(const std::filesystem::path& inRoot, const std::filesystem::path& inPath);

// The root joined with the pieces with the platform's separator; a piece may
// hold several parts separated by '/'. Nothing when a part is empty, "." or
// "..", is absolute, holds a backslash, a drive or stream colon or a control
// character, or when the result does not stay strictly inside the root.
std::optional<std::filesystem::path> JoinKeptUnder(const std::filesystem::path& inRoot,
                                                   std::initializer_list<std::string_view> inPieces);

// Limits of one extraction.
struct ArchiveLimits
{
    std::uint64_t mMaxEntrySize = 256ull * 1024 * 1024;
    std::uint64_t mMaxTotalSize = 1024ull * 1024 * 1024;
    std::size_t mMaxEntries = 50000;
};

// The entry names of a checked archive, in byte order (each once). Throws
// std::exception naming the file when the archive is refused (unreadable,
// damaged, beyond the limits).
std::vector<std::string> ListArchiveEntries(const std::filesystem::path& inArchive, const ArchiveLimits& inLimits = {});

// Extracts every entry below inFolder (created), keeping the archive's folders;
// existing files are replaced. Every name is checked first: one unsafe name
// refuses the whole archive and nothing is written. Returns the entry names in
// byte order. Throws std::exception with the reason.
std::vector<std::string> ExtractArchive(const std::filesystem::path& inArchive, const std::filesystem::path& inFolder,
                                        const ArchiveLimits& inLimits = {});

// Writes the folder's tree as a zip archive: every file and sub-folder under
// "<inRootName>/" (directory entries for the sub-folders; links are left
// out), with a directory
// entry "<inRootName>/" itself first when inRootEntry is set. The archive is
// built in memory (stored entries), written in one pass to a temporary file
// beside inZip and renamed over inZip only once complete; on failure nothing is left at inZip's place
// (an earlier file there stays). Throws std::exception with the reason.
void WriteFolderArchive(const std::filesystem::path& inZip, const std::filesystem::path& inFolder,
                        const std::string& inRootName, bool inRootEntry);

// The path's text in double quotes, an embedded double quote or '&' preceded by '&'.
std::string QuotedPath(const std::filesystem::path& inPath);

} // namespace Vorlake::JuceVorlakeLib::UserPresets
