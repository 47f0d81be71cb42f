// libFuzzer target of the image strip files (".qstr") and the image header
// sizes read before any decoding: for any bytes, a frame found lies in the
// offset table at its index below the count, every refusal is the one the
// bytes call for, and a header size is read only from 24 bytes or more.
#include "graphics/ImageStripFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
uint32_t U32At(std::string_view inBytes, std::size_t inAt)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(inBytes.data()) + inAt;
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void CheckLookup(std::string_view inBytes, uint32_t inIndex)
{
    using Result = StripFrameLookup::Result;
    const StripFrameLookup lookup = FindStripFrame(inBytes, inIndex);
    const bool magic = inBytes.size() >= 4 && inBytes.substr(0, 4) == "QSTR";
    switch (lookup.mResult)
    {
        case Result::kNotAStrip:
            if (inBytes.size() < 4 || magic)
                std::abort();
            break;
        case Result::kTruncated:
            if (inBytes.size() >= 4 && !magic)
                std::abort();
            if (inBytes.size() >= 12 && (inIndex >= U32At(inBytes, 8) || 24 + 4 * uint64_t(inIndex) <= inBytes.size()))
                std::abort();
            break;
        case Result::kBadIndex:
            if (!magic || inBytes.size() < 12 || inIndex < lookup.mCount || lookup.mCount != U32At(inBytes, 8))
                std::abort();
            break;
        case Result::kFound:
        {
            const uint64_t entry = 20 + 4 * uint64_t(inIndex);
            if (!magic || inIndex >= lookup.mCount || entry + 4 > inBytes.size() ||
                lookup.mOffset != U32At(inBytes, std::size_t(entry)))
                std::abort();
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view bytes(reinterpret_cast<const char*>(inData), inSize);
    const uint32_t count = inSize >= 12 ? U32At(bytes, 8) : 0;
    for (const uint32_t index : {0u, 1u, count - 1, count, 0xFFFFFFFFu})
        CheckLookup(bytes, index);

    const ImageHeaderSize size = ReadImageHeaderSizeFrom(bytes);
    if (size.valid && inSize < 24)
        std::abort();
    if (inSize >= 24 && bytes.substr(0, 4) == "QSTR" &&
        (!size.valid || uint32_t(size.width) != U32At(bytes, 12) || uint32_t(size.height) != U32At(bytes, 16)))
        std::abort();
    return 0;
}
