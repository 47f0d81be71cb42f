// libFuzzer target of the tag file reader: any input either fails with a
// reason or gives a tag that is written as JSON and read back to the same tag.
// The streamed reader of a file takes the same inputs and gives the same tag.
// The recovery of a damaged file takes every input: what it reads back can
// always be written and read again, and a file the reader accepts comes back
// from it unchanged with nothing lost.
#include "Json/JsonData.h"
#include "Json/JsonRecovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace Vorlake::JuceVorlakeLib::JsonData;

namespace
{
void CheckRoundTrip(const Tag& inTag)
{
    const std::string written = ToJsonText(inTag);
    Tag again;
    std::string error;
    if (!FromJsonText(written, again, error) || !(again == inTag) || ToJsonText(again) != written)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    Tag data;
    std::string error;
    const bool read = FromJsonText(text, data, error);
    if (!read && error.empty())
        std::abort();
    std::istringstream stream(text);
    Tag streamed;
    std::string streamError;
    const bool streamRead = FromJsonStream(stream, streamed, streamError);
    if (streamRead != read || (read && !(streamed == data)) || (!read && streamError.empty()))
        std::abort();
    // The reader accepts only valid UTF-8, so the record can always be written.
    if (read)
        CheckRoundTrip(data);
    const TagRecovery recovery = RecoverTag(text);
    CheckRoundTrip(recovery.mTag);
    if (read && (!(recovery.mTag == data) || recovery.mLostEntries != 0 || !recovery.mFieldsRead))
        std::abort();
    return 0;
}
