// Conversions between UTF-8 texts, UTF-16 ("wide") texts and file paths, and a
// fixed-size text buffer for plain records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// UTF-8 -> UTF-16 (surrogate pairs above U+FFFF, no byte-order mark). Throws
// std::range_error("bad conversion") for invalid UTF-8 (bad lead or continuation
// byte, overlong form, truncated sequence, encoded surrogate, above U+10FFFF).
std::u16string Utf8ToWString(const char* inText, std::size_t inLength);
std::u16string Utf8ToWString(std::string_view inText);

// UTF-16 -> UTF-8. Throws std::range_error("bad conversion") for an unpaired surrogate.
std::string WStringToUtf8(std::u16string_view inText);
// The same for a zero-terminated wide text (null gives the empty text).
std::string WideToUtf8(const char16_t* inText);

// The longest start of a UTF-8 text that fits in inMaxBytes bytes and ends
// between two characters: a cut never leaves half a character behind.
std::string_view Utf8Prefix(std::string_view inText, std::size_t inMaxBytes);

// The path as UTF-8 with every backslash turned into a slash (the path itself is
// not changed).
std::string PathToGenericUtf8(const std::filesystem::path& inPath);

// An empty path, the default value of path arguments.
const std::filesystem::path& EmptyWidePath();

// A 256-byte zero-terminated text buffer followed by its length (at most 255),
// embedded in plain records. The bytes after the text are zero.
struct FixedString256
{
    char mText[256] = {};
    std::int32_t mLength = 0;

    // Copies at most 255 bytes of the text, up to its first zero byte; longer
    // texts are cut.
    void Assign(std::string_view inText);

    std::string_view View() const { return std::string_view(mText, static_cast<std::size_t>(mLength)); }
};
