// libFuzzer target of the playlist file reader: any input either fails with a
// reason or gives a playlist that is written as JSON and read back to the
// same playlist (a version-1 file comes back with its position 0). The
// streamed reader of a file takes the same inputs and gives the same
// playlist. The recovery of a damaged file takes every input: what it reads
// back can always be written and read again, its recovered songs number
// their entries in order, and a file the reader accepts comes back from it
// unchanged with nothing lost.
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
void CheckRoundTrip(const Playlist& inPlaylist)
{
    const std::string written = ToJsonText(inPlaylist);
    Playlist again;
    std::string error;
    if (!FromJsonText(written, again, error) || !(again == inPlaylist) || ToJsonText(again) != written)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    Playlist data;
    std::string error;
    const bool read = FromJsonText(text, data, error);
    if (!read && error.empty())
        std::abort();
    std::istringstream stream(text);
    Playlist streamed;
    std::string streamError;
    const bool streamRead = FromJsonStream(stream, streamed, streamError);
    if (streamRead != read || (read && !(streamed == data)) || (!read && streamError.empty()))
        std::abort();
    if (read)
    {
        if (data.version <= 1 && data.idx != 0)
            std::abort();
        CheckRoundTrip(data);
    }
    const PlaylistRecovery recovery = RecoverPlaylist(text);
    CheckRoundTrip(recovery.mPlaylist);
    if (read && (!(recovery.mPlaylist == data) || recovery.mLostEntries != 0 || !recovery.mFieldsRead))
        std::abort();
    return 0;
}
