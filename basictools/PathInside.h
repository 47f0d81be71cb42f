// Paths that outside input names, kept inside one folder.
#pragma once

#include <filesystem>
#include <optional>

// The path a name stands for inside a folder: a relative name is taken inside
// it, an absolute one as it is. Both are normalised with the symlinks of their
// existing parts followed; a result outside the folder (or the folder itself)
// gives no path.
std::optional<std::filesystem::path> ResolvePathInside(const std::filesystem::path& inFolder,
                                                       const std::filesystem::path& inName);
