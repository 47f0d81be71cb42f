// The check a module file passes before the dynamic linker maps it: the
// linker maps the file's segments as they are described, so a module cut
// short (a copy that stopped, a full disk) is touched past its end and the
// process dies of SIGBUS inside dlopen. The header, the program headers, the
// bytes of every segment and the section table must all lie inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Win32Layer
{

// Reads inSize bytes at inOffset into outBytes; false when they are not all there.
using ImageReader = std::function<bool(std::uint64_t inOffset, void* outBytes, std::size_t inSize)>;

// Empty when the 64-bit little-endian ELF image of inFileSize bytes is whole;
// otherwise what is wrong ("not an ELF module", "cut short: ...").
std::string CheckElfImage(const ImageReader& inRead, std::uint64_t inFileSize);
// The same on a file; the reason also covers a file that cannot be read.
std::string CheckElfFile(const std::string& inPath);

} // namespace Win32Layer
