/*
 * Converts text between UTF-8 and UTF-16 and copies it into fixed-size fields. Two functions do
 * the conversion on whole strings; the pointer versions wrap them, one to read a field that may
 * lack a terminator and one to write a bounded, terminated result. Where a sequence cannot be
 * decoded, U+FFFD takes its place and the conversion goes on. The Steinberg helpers below only
 * measure and copy, without looking at the encoding.
 */
#include "platform/vst3/stringconvert.h"

namespace VST3
{
namespace StringConvert
{

std::u16string convert(const std::string& utf8)
{
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, four bytes
    // giving at most two units.
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n)
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        // The lead byte gives the length and the top bits. For E2 82 AC, len is 3 and cp starts at
        // 2; the next bytes make it 0x82 and then 0x20AC.
        if (c < 0x80)
        {
            cp = c;
        }
        else if ((c & 0xE0) == 0xC0)
        {
            len = 2;
            cp = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            len = 3;
            cp = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            len = 4;
            cp = c & 0x07;
        }
        else
        {
            // A continuation byte without a lead, or a byte from F8 upwards, is replaced on its
            // own.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Tested before the loop, so a sequence cut off by the end of the text is not read past
        // it.
        bool valid = i + len <= n;
        for (size_t k = 1; valid && k < len; ++k)
        {
            const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out.push_back(u'\uFFFD');
            // Skips the lead byte only, so that a good character right after it is kept: E2 41
            // gives U+FFFD and then A.
            ++i;
            continue;
        }
        if (cp >= 0x10000)
        {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
        else
        {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string convert(const std::u16string& utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i)
    {
        char32_t cp = utf16[i];
        // Joins a high and a low surrogate, the bounds test coming before the look at the next
        // unit. D83D DE00 becomes 0x1F600, written below as F0 9F 98 80. The extra step of i skips
        // the low half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            // A surrogate without its partner has no UTF-8 form and is replaced.
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            out.push_back(char(cp));
        }
        else if (cp < 0x800)
        {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string convert(const Steinberg::char16* utf16, int32_t maxChars)
{
    if (!utf16)
        return {};
    int32_t len = 0;
    // The limit is tested before the read, so a field filled to its last unit without a terminator
    // is not overrun.
    while (len < maxChars && utf16[len] != 0)
        ++len;
    return convert(std::u16string(utf16, size_t(len)));
}

// Cuts text that is too long and still returns true; false means there was no room even for the
// terminator. With destChars 3, the letter a followed by U+1F600 is cut to a and D83D, and then to
// a alone.
bool convert(const std::string& utf8, Steinberg::char16* dest, int32_t destChars)
{
    if (!dest || destChars <= 0)
        return false;
    std::u16string wide = convert(utf8);
    if (int32_t(wide.size()) > destChars - 1)
    {
        wide.resize(size_t(destChars - 1));
        // Do not leave half of a surrogate pair at the cut.
        if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
            wide.pop_back();
    }
    std::copy(wide.begin(), wide.end(), dest);
    dest[wide.size()] = 0;
    return true;
}

} // namespace StringConvert
} // namespace VST3

namespace Steinberg
{

int32 strlen16(const char16* text)
{
    if (!text)
        return 0;
    int32 len = 0;
    // Has no upper limit, so the text must be terminated.
    while (text[len])
        ++len;
    return len;
}

// Copies at most destChars - 1 units and then the terminator. A null source gives an empty string;
// units behind the terminator keep their old content, unlike in strncpy8.
void strncpy16(char16* dest, const char16* source, int32 destChars)
{
    if (!dest || destChars <= 0)
        return;
    int32 i = 0;
    if (source)
        for (; i < destChars - 1 && source[i]; ++i)
            dest[i] = source[i];
    dest[i] = 0;
}

void strncpy8(char8* dest, const char8* source, int32 destChars)
{
    if (!dest || destChars <= 0)
        return;
    int32 i = 0;
    if (source)
        for (; i < destChars - 1 && source[i]; ++i)
            dest[i] = source[i];
    // Writes the terminator and clears the rest of the field, so records that are later copied
    // whole hold no leftover bytes. With destChars 4, abcdef becomes abc and one zero.
    for (; i < destChars; ++i)
        dest[i] = 0;
}

} // namespace Steinberg
