#include "platform/win32/Paths.h"

#include <algorithm>
#include <system_error>

namespace Win32Layer
{

std::string ToNativePath(std::string_view inPath)
{
    std::string result(inPath);
    std::replace(result.begin(), result.end(), '\\', kNativeSeparator);
    return result;
}

std::filesystem::path ToFsPath(std::string_view inPath)
{
    const std::string native = ToNativePath(inPath);
    return std::filesystem::path(std::u8string(native.begin(), native.end()));
}

bool IsAbsolutePath(std::string_view inPath)
{
    return !inPath.empty() && IsPathSeparator(inPath.front());
}

std::string JoinPath(std::string_view inFolder, std::string_view inName)
{
    std::string result = ToNativePath(inFolder);
    if (result.empty())
        return ToNativePath(inName);
    while (!inName.empty() && IsPathSeparator(inName.front()))
        inName.remove_prefix(1);
    if (!IsPathSeparator(result.back()))
        result += kNativeSeparator;
    result += ToNativePath(inName);
    return result;
}

std::string ToLibraryFileName(std::string_view inName)
{
    std::string result = ToNativePath(inName);
    constexpr std::string_view dll = ".dll";
    if (result.size() >= dll.size() &&
        std::equal(dll.begin(), dll.end(), result.end() - static_cast<std::ptrdiff_t>(dll.size()),
                   [](char inA, char inB) { return inA == std::tolower(static_cast<unsigned char>(inB)); }))
    {
        result.resize(result.size() - dll.size());
        result += kSharedLibraryExtension;
    }
    return result;
}

bool PathExists(std::string_view inPath)
{
    if (!IsAbsolutePath(inPath))
        return false;
    std::error_code error;
    return std::filesystem::exists(ToFsPath(inPath), error);
}

} // namespace Win32Layer
