// Reading the user's files without ever blocking and only when they are
// regular files: a FIFO or a device put where a data file belongs would hold
// the reading thread (and the host waiting for it) for ever.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Opens a file with the open flags given (O_NOFOLLOW refuses a link, naming
// it "a link, not followed"), never blocking, and keeps it only when it is a
// regular file: the descriptor (blocking again), or -1 with the reason in
// outWhy ("not a regular file", or the system's own).
int OpenRegularFileWith(const std::filesystem::path& inPath, int inFlags, std::string& outWhy);
// Opens a user's file for reading without blocking and keeps it only when it
// is a regular file. The descriptor (blocking again), or -1 with
// the reason in outWhy ("not a regular file", or the system's own).
int OpenRegularFileForReading(const std::filesystem::path& inPath, std::string& outWhy);
// The whole regular file, read no further than inLimit bytes; nullopt with the
// reason in outWhy when it cannot be opened or read, is not a regular file or
// is larger than the limit.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& inPath, std::uintmax_t inLimit,
                                           std::string& outWhy);
