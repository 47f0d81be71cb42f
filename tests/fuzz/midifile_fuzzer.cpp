// libFuzzer target of kyv-host's standard MIDI file reader: any input either
// fails with the host's own error or gives events in time order, at finite
// times within the file's length, each a channel message or a SysEx packet.
#include "platform/host/HostError.h"
#include "platform/host/MidiFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::vector<std::uint8_t> bytes(inData, inData + inSize);
    kyvhost::MidiFile file;
    try
    {
        file = kyvhost::parseMidiFile(bytes, "fuzz.mid");
    }
    catch (const kyvhost::HostError&)
    {
        return 0;
    }
    if (file.format < 0 || file.format > 1 || file.trackCount < 0 || !std::isfinite(file.lengthSeconds))
        std::abort();
    double previous = 0;
    for (const kyvhost::MidiEvent& event : file.events)
    {
        if (!std::isfinite(event.seconds) || event.seconds < previous || event.seconds > file.lengthSeconds)
            std::abort();
        previous = event.seconds;
        if (event.status != 0xF0 && (event.status < 0x80 || event.status > 0xEF || event.data1 > 127 ||
                                     event.data2 > 127 || !event.sysex.empty()))
            std::abort();
    }
    return 0;
}
