// The bytes of the library's image strip files (".qstr": every frame of an
// animation in one file) and the size fields of image file headers, read
// without the toolkit so that the reading of these outside bytes stands alone.
//
// A strip file is little-endian: "QSTR", a word read and ignored, the frame
// count, the frame width and height, then the absolute offset of each frame
// (frame 0 first); each frame is a complete image file starting at its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
struct ImageHeaderSize
{
    int32_t width = 0;
    int32_t height = 0;
    bool valid = false;
};

struct StripFrameLookup
{
    enum class Result
    {
        kFound,     // mOffset is the frame's offset (it may lie past the end)
        kNotAStrip, // the first four bytes are not the magic
        kTruncated, // the file ends inside the header or the offset table
        kBadIndex,  // the index is not below mCount
    };
    Result mResult = Result::kTruncated;
    uint32_t mCount = 0;
    uint32_t mOffset = 0;
};

// The bytes of a file where the readers below ask for them: up to inCount
// bytes at offset inAt copied to outBytes, answering how many (fewer only at
// the end of the file). The readers take only what they need, never the file.
using ImageByteReader = std::function<std::size_t(std::uint64_t inAt, unsigned char* outBytes, std::size_t inCount)>;

// Where frame inIndex (from 0) of the strip file starts.
StripFrameLookup FindStripFrame(const ImageByteReader& inRead, uint32_t inIndex);
StripFrameLookup FindStripFrame(std::string_view inBytes, uint32_t inIndex);

// Width and height from the first bytes of a PNG, GIF or strip file, or from
// the start-of-frame segment of a JPEG file; not valid for anything shorter
// than 24 bytes or of another kind.
ImageHeaderSize ReadImageHeaderSizeFrom(const ImageByteReader& inRead);
ImageHeaderSize ReadImageHeaderSizeFrom(std::string_view inBytes);
} // namespace Vorlake::JuceVorlakeLib
