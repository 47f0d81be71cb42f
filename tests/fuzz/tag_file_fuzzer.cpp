// libFuzzer target of the tag file reader: any input either fails with a
// reason or gives a tag that is written as JSON and read back to the same tag.
#include "UserPresets/TagFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    TagData data;
    std::string error;
    if (!ParseTagJson(text, data, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::string written = TagJsonText(data);
    TagData again;
    if (!ParseTagJson(written, again, error))
        std::abort();
    if (TagJsonText(again) != written || again.mPresets.size() != data.mPresets.size())
        std::abort();
    return 0;
}
