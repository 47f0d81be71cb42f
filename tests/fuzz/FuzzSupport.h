// Shared pieces of the fuzz targets of the instrumented tree: a scratch folder
// of the process (the only place a target writes), and files written there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kyvfuzz
{

// A fresh folder under $KYV_FUZZ_TMP (else the system's temporary folder),
// made at the first call and removed when the process ends normally.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("KYV_FUZZ_TMP");
        std::filesystem::path parent =
            base != nullptr && *base != '\0' ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "kyv-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void WriteBytes(const std::filesystem::path& inPath, const std::uint8_t* inData, std::size_t inSize)
{
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    if (!file)
        std::abort();
}

// Removes everything inside inFolder, keeping the folder.
inline void EmptyFolder(const std::filesystem::path& inFolder)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(inFolder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// Whether inPath, made absolute and normal without following links, lies
// strictly inside inFolder.
inline bool IsInside(const std::filesystem::path& inPath, const std::filesystem::path& inFolder)
{
    const std::filesystem::path path = std::filesystem::absolute(inPath).lexically_normal();
    const std::filesystem::path folder = std::filesystem::absolute(inFolder).lexically_normal();
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

} // namespace kyvfuzz
