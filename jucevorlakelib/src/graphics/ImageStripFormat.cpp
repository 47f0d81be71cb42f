#include "graphics/ImageStripFormat.h"

#include <algorithm>
#include <cstddef>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
uint32_t LittleU32(const unsigned char* inBytes)
{
    return uint32_t(inBytes[0]) | (uint32_t(inBytes[1]) << 8) | (uint32_t(inBytes[2]) << 16) |
           (uint32_t(inBytes[3]) << 24);
}

uint32_t BigU32(const unsigned char* inBytes)
{
    return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) |
           uint32_t(inBytes[3]);
}

const unsigned char* Bytes(std::string_view inText, std::size_t inAt = 0)
{
    return reinterpret_cast<const unsigned char*>(inText.data()) + inAt;
}

bool IsStartOfFrame(unsigned char inMarker)
{
    return inMarker == 0xC0 || inMarker == 0xC1 || inMarker == 0xC2 || inMarker == 0xC3 || inMarker == 0xC9 ||
           inMarker == 0xCA || inMarker == 0xCB;
}
} // namespace

StripFrameLookup FindStripFrame(std::string_view inBytes, uint32_t inIndex)
{
    using Result = StripFrameLookup::Result;
    StripFrameLookup lookup;
    if (inBytes.size() < 4)
        return lookup;
    if (inBytes.substr(0, 4) != "QSTR")
    {
        lookup.mResult = Result::kNotAStrip;
        return lookup;
    }
    if (inBytes.size() < 12)
        return lookup;
    lookup.mCount = LittleU32(Bytes(inBytes, 8));
    if (inIndex >= lookup.mCount)
    {
        lookup.mResult = Result::kBadIndex;
        return lookup;
    }
    // 64 bits: the table entry of a large index lies far past any file.
    const uint64_t entry = 20 + 4 * uint64_t(inIndex);
    if (entry + 4 > inBytes.size())
        return lookup;
    lookup.mOffset = LittleU32(Bytes(inBytes, std::size_t(entry)));
    lookup.mResult = Result::kFound;
    return lookup;
}

ImageHeaderSize ReadImageHeaderSizeFrom(std::string_view inBytes)
{
    ImageHeaderSize result;
    if (inBytes.size() < 24)
        return result;
    const unsigned char* head = Bytes(inBytes);
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    {
        // Segments follow one another by their big-endian length (+2) until a
        // start-of-frame; each must leave 12 bytes and begin with FF.
        std::size_t pos = 2;
        while (pos + 12 <= inBytes.size())
        {
            const unsigned char* seg = Bytes(inBytes, pos);
            if (seg[0] != 0xFF)
                return result;
            // The frame header gives the height first, then the width.
            if (IsStartOfFrame(seg[1]))
                return {int32_t((seg[7] << 8) | seg[8]), int32_t((seg[5] << 8) | seg[6]), true};
            pos += std::size_t((seg[2] << 8) | seg[3]) + 2;
        }
        return result;
    }
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F')
        return {int32_t(head[6] | (head[7] << 8)), int32_t(head[8] | (head[9] << 8)), true};
    static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(png, png + 8, head) && inBytes.substr(12, 4) == "IHDR")
        return {int32_t(BigU32(head + 16)), int32_t(BigU32(head + 20)), true};
    if (inBytes.substr(0, 4) == "QSTR")
        return {int32_t(LittleU32(head + 12)), int32_t(LittleU32(head + 16)), true};
    return result;
}
} // namespace Vorlake::JuceVorlakeLib
