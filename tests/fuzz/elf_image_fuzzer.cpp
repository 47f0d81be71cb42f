// libFuzzer target of the module check the loader runs before the dynamic
// linker maps a file: any bytes as a whole file, read through the same reader
// interface as a file on disk. The check never reads past the input and
// answers a reason or nothing.
#include "platform/win32/ElfImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const auto read = [inData, inSize](std::uint64_t inOffset, void* outBytes, std::size_t inCount) {
        if (inOffset > inSize || inCount > inSize - inOffset)
            return false;
        std::memcpy(outBytes, inData + inOffset, inCount);
        return true;
    };
    (void)Win32Layer::CheckElfImage(read, inSize);
    return 0;
}
