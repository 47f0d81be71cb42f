// libFuzzer target of the tag file reader: any input either fails with a
// reason or gives a tag that is written as JSON and read back to the same tag.
#include "Json/JsonData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vorlake::JuceVorlakeLib::JsonData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    Tag data;
    std::string error;
    if (!FromJsonText(text, data, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    // The reader accepts only valid UTF-8, so the record can always be written.
    const std::string written = ToJsonText(data);
    Tag again;
    if (!FromJsonText(written, again, error) || !(again == data) || ToJsonText(again) != written)
        std::abort();
    return 0;
}
