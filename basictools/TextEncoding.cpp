/*
 * Converts between UTF-8, UTF-16 and path texts with the utf8cpp library, and fills fixed-size
 * text records. Both conversion directions build their result in a local string and turn the
 * library's exceptions into std::range_error, so callers get either a whole text or an exception.
 * The pointer variants feed the same two conversions.
 */
#include "basictools/TextEncoding.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>

std::u16string Utf8ToWString(const char* inText, std::size_t inLength)
{
    std::u16string result;
    if (inLength == 0)
        return result;
    // One UTF-8 byte never yields more than one UTF-16 unit (four bytes give two), so this
    // capacity always suffices.
    result.reserve(inLength);
    try
    {
        // utf8::next rejects overlong forms, encoded surrogates and code points
        // above U+10FFFF as well as broken sequences.
        utf8::utf8to16(inText, inText + inLength, std::back_inserter(result));
    }
    catch (const utf8::exception&)
    {
        throw std::range_error("bad conversion");
    }
    return result;
}

std::u16string Utf8ToWString(std::string_view inText)
{
    return Utf8ToWString(inText.data(), inText.size());
}

std::string WStringToUtf8(std::u16string_view inText)
{
    std::string result;
    // Only a first guess: a single unit such as U+20AC becomes three bytes, so the string may
    // still grow.
    result.reserve(inText.size());
    try
    {
        utf8::utf16to8(inText.begin(), inText.end(), std::back_inserter(result));
    }
    catch (const utf8::exception&)
    {
        throw std::range_error("bad conversion");
    }
    return result;
}

std::string WideToUtf8(const char16_t* inText)
{
    if (inText == nullptr)
        return {};
    return WStringToUtf8(std::u16string_view(inText));
}

std::string_view Utf8Prefix(std::string_view inText, std::size_t inMaxBytes)
{
    if (inText.size() <= inMaxBytes)
        return inText;
    // inText[length] is the first byte cut off. For "aé" (61 C3 A9) and a limit of 2 it is A9, so
    // length drops to 1 and "a" remains.
    std::size_t length = inMaxBytes;
    // Back off the continuation bytes of the character the limit falls in.
    while (length > 0 && (static_cast<unsigned char>(inText[length]) & 0xC0) == 0x80)
        --length;
    return inText.substr(0, length);
}

std::string PathToGenericUtf8(const std::filesystem::path& inPath)
{
    // Paths are byte strings here; they carry UTF-8 already.
    std::string text = inPath.string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

const std::filesystem::path& EmptyWidePath()
{
    static const std::filesystem::path empty;
    return empty;
}

void FixedString256::Assign(std::string_view inText)
{
    std::memset(mText, 0, sizeof(mText));
    if (inText.empty())
    {
        mLength = 0;
        return;
    }
    // Without a zero byte find gives npos, which min turns into the full size.
    const std::size_t untilZero = std::min(inText.find('\0'), inText.size());
    const std::size_t copied = std::min<std::size_t>(untilZero, sizeof(mText) - 1);
    std::memcpy(mText, inText.data(), copied);
    mLength = static_cast<std::int32_t>(copied);
}
