/*
 * Pulls a frame's offset or an image's pixel size out of raw header bytes without decoding any
 * picture. The parsers see their input only through an ImageByteReader, which takes a position and
 * a count and answers how many bytes it delivered; a short answer is how they notice the end of
 * the data. The string_view overloads wrap memory in such a reader, so both kinds of input take
 * the same path.
 */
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

ImageByteReader ReaderOf(std::string_view inBytes)
{
    return [inBytes](uint64_t inAt, unsigned char* outBytes, std::size_t inCount) -> std::size_t {
        // Must precede the subtraction below, which would wrap for a position past the end. The
        // lambda holds only a view, so the bytes must outlive it.
        if (inAt >= inBytes.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(inCount, inBytes.size() - std::size_t(inAt));
        std::copy_n(Bytes(inBytes, std::size_t(inAt)), count, outBytes);
        return count;
    };
}

bool IsStartOfFrame(unsigned char inMarker)
{
    // C4, C8 and CC lie in the same range but start no frame; C4, for one, carries Huffman tables.
    return inMarker == 0xC0 || inMarker == 0xC1 || inMarker == 0xC2 || inMarker == 0xC3 || inMarker == 0xC9 ||
           inMarker == 0xCA || inMarker == 0xCB;
}
} // namespace

StripFrameLookup FindStripFrame(const ImageByteReader& inRead, uint32_t inIndex)
{
    using Result = StripFrameLookup::Result;
    StripFrameLookup lookup;
    // The magic, the word after it and the frame count.
    unsigned char head[12];
    const std::size_t got = inRead(0, head, sizeof head);
    // Four bytes settle the magic, so a short foreign file is still reported as not a strip, while
    // a cut-off strip keeps the lookup's initial result.
    if (got < 4)
        return lookup;
    if (std::string_view(reinterpret_cast<const char*>(head), 4) != "QSTR")
    {
        lookup.mResult = Result::kNotAStrip;
        return lookup;
    }
    if (got < sizeof head)
        return lookup;
    lookup.mCount = LittleU32(head + 8);
    if (inIndex >= lookup.mCount)
    {
        lookup.mResult = Result::kBadIndex;
        return lookup;
    }
    // 64 bits: the table entry of a large index lies far past any file.
    unsigned char entry[4];
    // The table of 4-byte offsets starts at 20, so index 3 is read at 32.
    if (inRead(20 + 4 * uint64_t(inIndex), entry, sizeof entry) < sizeof entry)
        return lookup;
    lookup.mOffset = LittleU32(entry);
    lookup.mResult = Result::kFound;
    return lookup;
}

ImageHeaderSize ReadImageHeaderSizeFrom(const ImageByteReader& inRead)
{
    ImageHeaderSize result;
    unsigned char head[24];
    // The PNG height, the furthest field read from head, ends at byte 23.
    if (inRead(0, head, sizeof head) < sizeof head)
        return result;
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    {
        // Segments follow one another by their big-endian length (+2) until a
        // start-of-frame; each must leave 12 bytes and begin with FF.
        uint64_t pos = 2;
        unsigned char seg[12];
        while (inRead(pos, seg, sizeof seg) == sizeof seg)
        {
            if (seg[0] != 0xFF)
                return result;
            // The frame header gives the height first, then the width.
            if (IsStartOfFrame(seg[1]))
                return {int32_t((seg[7] << 8) | seg[8]), int32_t((seg[5] << 8) | seg[6]), true};
            // The length counts its own two bytes but not the marker: a first segment of length 16
            // moves pos from 2 to 20. Even length 0 advances, so the loop cannot stall.
            pos += uint64_t((seg[2] << 8) | seg[3]) + 2;
        }
        return result;
    }
    const std::string_view text(reinterpret_cast<const char*>(head), sizeof head);
    if (head[0] == 'G' && head[1] == 'I' && head[2] == 'F')
        return {int32_t(head[6] | (head[7] << 8)), int32_t(head[8] | (head[9] << 8)), true};
    static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(png, png + 8, head) && text.substr(12, 4) == "IHDR")
        return {int32_t(BigU32(head + 16)), int32_t(BigU32(head + 20)), true};
    // These two words lie between the frame count and the offset table that FindStripFrame reads.
    if (text.substr(0, 4) == "QSTR")
        return {int32_t(LittleU32(head + 12)), int32_t(LittleU32(head + 16)), true};
    return result;
}

StripFrameLookup FindStripFrame(std::string_view inBytes, uint32_t inIndex)
{
    return FindStripFrame(ReaderOf(inBytes), inIndex);
}

ImageHeaderSize ReadImageHeaderSizeFrom(std::string_view inBytes)
{
    return ReadImageHeaderSizeFrom(ReaderOf(inBytes));
}
} // namespace Vorlake::JuceVorlakeLib
