#include "SampleBrowser/SampleFiles.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib::SampleFiles
{
namespace fs = boost::filesystem;

namespace
{
// Gives up on a folder after this many taken names rather than looping on a
// file system that reports every name as taken.
constexpr unsigned kMaxSuffix = 1000000;

// Whether something (a file, a folder, a link, dangling or not) holds the
// name. An error other than "not found" counts as taken: a copy onto it would
// fail anyway, and a free name is looked for further on.
bool IsTaken(const fs::path& inPath)
{
    boost::system::error_code error;
    const fs::file_status status = fs::symlink_status(inPath, error);
    return status.type() != fs::file_not_found;
}

std::string Lowered(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return inText;
}

// The fully resolved form of an existing path, or empty.
fs::path Resolved(const fs::path& inPath)
{
    boost::system::error_code error;
    fs::path resolved = fs::canonical(inPath, error);
    return error ? fs::path() : resolved;
}

// Whether inPath lies strictly below inRoot, both already resolved.
bool IsBelow(const fs::path& inPath, const fs::path& inRoot)
{
    auto path = inPath.begin();
    for (auto part = inRoot.begin(); part != inRoot.end(); ++part, ++path)
    {
        // A trailing "." stands for a trailing separator of the root.
        if (*part == "." && std::next(part) == inRoot.end())
            break;
        if (path == inPath.end() || *path != *part)
            return false;
    }
    return path != inPath.end();
}
} // namespace

fs::path UniqueFilePath(const fs::path& folder, const std::string& fileName)
{
    fs::path candidate = folder / fileName;
    if (!IsTaken(candidate))
        return candidate;
    const fs::path name(fileName);
    const std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    for (unsigned n = 1; n < kMaxSuffix; ++n)
    {
        candidate = folder / (stem + "(" + std::to_string(n) + ")" + extension);
        if (!IsTaken(candidate))
            break;
    }
    return candidate;
}

fs::path UniqueFolderPath(const fs::path& parent, const std::string& folderName)
{
    fs::path candidate = parent / folderName;
    if (!IsTaken(candidate))
        return candidate;
    for (unsigned n = 1; n < kMaxSuffix; ++n)
    {
        candidate = parent / (folderName + "(" + std::to_string(n) + ")");
        if (!IsTaken(candidate))
            break;
    }
    return candidate;
}

bool IsInsideRoot(const fs::path& p, const fs::path& root)
{
    if (p.empty() || root.empty())
        return false;
    const fs::path resolvedRoot = Resolved(root);
    const fs::path resolvedPath = Resolved(p);
    if (resolvedRoot.empty() || resolvedPath.empty())
        return false;
    return IsBelow(resolvedPath, resolvedRoot);
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool HasExtension(const fs::path& p, const std::vector<std::string>& extensions)
{
    const std::string extension = Lowered(p.extension().string());
    if (extension.empty())
        return false;
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& accepted) { return Lowered(accepted) == extension; });
}

bool RemoveConfinedFile(const fs::path& p, const std::vector<fs::path>& roots,
                        const std::vector<std::string>& extensions, std::string& error)
{
    boost::system::error_code code;
    const fs::file_status status = fs::symlink_status(p, code);
    if (code || status.type() == fs::file_not_found)
    {
        error = p.string() + " does not exist.";
        return false;
    }
    if (status.type() != fs::regular_file)
    {
        error = p.string() + " is not a regular file.";
        return false;
    }
    if (!HasExtension(p, extensions))
    {
        error = p.string() + " is not a sample file.";
        return false;
    }
    if (std::none_of(roots.begin(), roots.end(), [&](const fs::path& root) { return IsInsideRoot(p, root); }))
    {
        error = p.string() + " lies outside the sample folders.";
        return false;
    }
    if (!fs::remove(p, code) || code)
    {
        error = p.string() + " could not be deleted" + (code ? ": " + code.message() : std::string()) + ".";
        return false;
    }
    return true;
}

bool RemoveUserBankFolder(const fs::path& userRoot, const std::string& bankName, std::string& error)
{
    if (!IsPlainName(bankName))
    {
        error = "\"" + bankName + "\" is not a bank name.";
        return false;
    }
    const fs::path folder = userRoot / bankName;
    boost::system::error_code code;
    const fs::file_status status = fs::symlink_status(folder, code);
    if (code || status.type() != fs::directory_file)
    {
        error = folder.string() + " is not a bank folder.";
        return false;
    }
    // userRoot itself may be reached through a link: what matters is that the
    // bank is a real folder directly inside it.
    const fs::path resolvedRoot = Resolved(userRoot);
    const fs::path resolvedFolder = Resolved(folder);
    if (resolvedRoot.empty() || resolvedFolder.empty() || resolvedFolder.parent_path() != resolvedRoot)
    {
        error = folder.string() + " is not a bank folder.";
        return false;
    }
    fs::remove_all(folder, code);
    if (code)
    {
        error = folder.string() + " could not be deleted: " + code.message() + ".";
        return false;
    }
    return true;
}

} // namespace Vorlake::JuceVorlakeLib::SampleFiles
