/*
 * Decodes the length prefix of a state chunk and accepts it only when that many bytes fit in what
 * the size field leaves.
 */
#include "StateBlock.h"

#include <cstring>

namespace StateBlock
{
bool Parse(std::int32_t inSizeField, const unsigned char* inData, std::uint32_t* outLength, std::string* outError)
{
    if (inData == nullptr || inSizeField < kOverhead)
    {
        *outError = "a chunk of " + std::to_string(inSizeField) + " bytes holds no state (at least " +
                    std::to_string(kOverhead) + " expected)";
        return false;
    }
    std::uint32_t bits = 0;
    // Shifting byte by byte needs no alignment and suits either host byte order: 2C 01 00 00 gives
    // 300.
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(inData[i]) << (8 * i);
    std::int32_t length = 0;
    std::memcpy(&length, &bits, sizeof length);
    const std::int32_t given = inSizeField - kOverhead;
    // A size field of 100 leaves 40: length 40 passes, 41 fails, and a shorter one leaves trailing
    // bytes ignored.
    if (length < 0 || length > given)
    {
        *outError = "a state of " + std::to_string(length) + " bytes in a chunk of " + std::to_string(inSizeField) +
                    " bytes, which holds " + std::to_string(given);
        return false;
    }
    *outLength = static_cast<std::uint32_t>(length);
    return true;
}
} // namespace StateBlock
