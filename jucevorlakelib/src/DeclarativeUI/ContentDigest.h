// Whether a file already holds a given content, so that a caller can reuse it
// instead of writing a second copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

// The MD5 digest of every byte the stream yields from its position, as 32
// lower-case hexadecimal digits.
std::string MD5HexOfStream(std::istream& ioStream);

// True when the file has that size and the digest of the stream's content. A
// different size answers false without reading anything.
bool FileHasSameContent(const std::filesystem::path& inPath, std::istream& ioContent, std::uintmax_t inSize);

} // namespace Vorlake::JuceVorlakeLib
