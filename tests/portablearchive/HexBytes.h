// Byte strings written and shown as hexadecimal text ("01 16 73 ...").
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace archivetest
{
// "01 0a ff" -> the three bytes; spaces are ignored.
inline std::string FromHex(std::string_view inHex)
{
    std::string bytes;
    int high = -1;
    for (const char c : inHex)
    {
        int nibble = -1;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        if (nibble < 0)
            continue;
        if (high < 0)
            high = nibble;
        else
        {
            bytes.push_back(static_cast<char>(high * 16 + nibble));
            high = -1;
        }
    }
    return bytes;
}

inline std::string ToHex(std::string_view inBytes)
{
    std::string text;
    char piece[4];
    for (std::size_t i = 0; i < inBytes.size(); ++i)
    {
        std::snprintf(piece, sizeof(piece), i == 0 ? "%02X" : " %02X", static_cast<unsigned char>(inBytes[i]));
        text += piece;
    }
    return text;
}

// The header of an archive written with flags 0: signature, version 10, flag byte.
inline std::string Header(std::string_view inFlagByte = "00")
{
    return FromHex("01 16 73 65 72 69 61 6C 69 7A 61 74 69 6F 6E 3A 3A 61 72 63 68 69 76 65 01 0A") +
           FromHex(inFlagByte);
}
} // namespace archivetest
