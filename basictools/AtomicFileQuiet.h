// Replacing a file in one step (as WriteFileAtomically in AtomicFile.h) for
// the files whose writer skips a failure without a message: a write that
// fails writes no "[XML] Could not write file" line.
#pragma once

#include <filesystem>
#include <string_view>

bool WriteFileAtomicallyQuietly(const std::filesystem::path& inPath, std::string_view inBytes);
// With each "\n" written as kTextLineEnding, as WriteTextFileAtomically.
bool WriteTextFileAtomicallyQuietly(const std::filesystem::path& inPath, std::string_view inText);
