// libFuzzer target of the playlist file reader: any input either fails with a
// reason or gives a playlist that is written as JSON and read back to the
// same playlist (a version-1 file comes back with its position 0).
#include "Json/JsonData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vorlake::JuceVorlakeLib::JsonData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    Playlist data;
    std::string error;
    if (!FromJsonText(text, data, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (data.version <= 1 && data.idx != 0)
        std::abort();
    const std::string written = ToJsonText(data);
    Playlist again;
    if (!FromJsonText(written, again, error) || !(again == data) || ToJsonText(again) != written)
        std::abort();
    return 0;
}
