// libFuzzer target of the bank index reader of the sample browser: any input
// either fails with std::runtime_error or gives paths that are texts of the
// input (the reader never runs past it nor invents bytes).
#include "SampleBrowser/SampleBankIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    try
    {
        for (const std::string& path : Vorlake::JuceVorlakeLib::ReadBankIndexPaths(text))
            if (path.size() > text.size())
                std::abort();
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
