/*
 * Resolves a name against a folder by normalising both first and comparing afterwards, so "..",
 * "." and symlinks are judged by where they really lead.
 */
#include "basictools/PathInside.h"

#include <algorithm>

std::optional<std::filesystem::path> ResolvePathInside(const std::filesystem::path& inFolder,
                                                       const std::filesystem::path& inName)
{
    // An empty folder would otherwise let the name resolve against the current directory.
    if (inFolder.empty() || inName.empty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(inFolder, error);
    if (error)
        return std::nullopt;
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(inName.is_absolute() ? inName : folder / inName, error);
    if (error)
        return std::nullopt;
    // Component by component: "/a/bc" is not inside "/a/b".
    auto inside = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    // Folder "/a/b" with name "../c" resolves to "/a/c": the mismatch stops at "b", before the
    // folder's end, so it is refused.
    if (inside.first != folder.end() || inside.second == target.end())
        return std::nullopt;
    // A trailing empty component ("dir/") names the folder itself.
    if (std::next(inside.second) == target.end() && inside.second->empty())
        return std::nullopt;
    return target;
}
