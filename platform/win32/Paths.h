// Path helpers of the Win32 layer: paths written with either separator become
// native paths of this platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Win32Layer
{

constexpr char kNativeSeparator = '/';
// The file extension of shared libraries here (".dll" names are mapped to it).
constexpr std::string_view kSharedLibraryExtension = ".so";

inline bool IsPathSeparator(char inChar)
{
    return inChar == '/' || inChar == '\\';
}

// The path with every backslash replaced by the native separator.
std::string ToNativePath(std::string_view inPath);
// The same as a filesystem path (the text is UTF-8).
std::filesystem::path ToFsPath(std::string_view inPath);
// Whether the path is absolute here: it begins with a separator of either kind.
// A drive-letter path ("C:\x") is not absolute on this platform.
bool IsAbsolutePath(std::string_view inPath);
// The folder and the name joined by exactly one native separator; the name alone
// when the folder is empty.
std::string JoinPath(std::string_view inFolder, std::string_view inName);
// A library file name with a final ".dll" (any case) replaced by ".so", in
// native form.
std::string ToLibraryFileName(std::string_view inName);
// The module file a library name stands for: a VST 3 bundle folder
// "NAME.vst3" stands for "NAME.vst3/Contents/x86_64-linux/NAME.so"; any other
// name is its library file name (ToLibraryFileName).
std::string ModuleFileOf(std::string_view inName);
// Whether a path names an existing file or folder. Relative paths are never
// tested (they would depend on the current directory): they give false.
bool PathExists(std::string_view inPath);

// The loader's own text for the calling thread's last failed LoadLibraryW
// (empty after a success); the system error text stays the number's text.
std::string GetLastLoaderMessage();
// Records, for the calling thread, that a module file was refused after the
// loader itself took it (its contents are not the build's, it is not the
// module the caller needs): "refused module FILE: PROBLEM", as the loader's
// own refusals read.
void RefuseModule(const std::string& inPath, const std::string& inProblem);

} // namespace Win32Layer
