// libFuzzer target of the state block in the shell's own chunk: the data area
// a host hands back (the input), under its honest size field and under the
// size field the input's first four bytes claim when that is no larger. An
// accepted length always lies inside the data area, which is then read whole.
#include "avshim/src/vst3/StateBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void Check(std::int32_t inSizeField, const unsigned char* inData, std::size_t inSize)
{
    std::uint32_t length = 0;
    std::string error;
    if (!StateBlock::Parse(inSizeField, inData, &length, &error))
    {
        if (error.empty())
            std::abort();
        return;
    }
    if (static_cast<std::size_t>(length) + 4 > inSize)
        std::abort();
    // Read where the shell reads: a byte past the data area is an ASan report.
    const std::vector<unsigned char> state(inData + 4, inData + 4 + length);
    if (state.size() != length)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 4 || inSize > 0x7FFFFFFF - 56)
        return 0;
    // The data area in a buffer of exactly its size.
    std::vector<unsigned char> area(inData, inData + inSize);
    const std::int32_t honest = static_cast<std::int32_t>(56 + inSize);
    Check(honest, area.data(), area.size());
    std::int32_t claimed = 0;
    std::memcpy(&claimed, inData, sizeof claimed);
    if (claimed <= honest)
        Check(claimed, area.data(), area.size());
    return 0;
}
