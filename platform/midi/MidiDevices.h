// The MIDI output devices of the machine. Normally the UI toolkit's MIDI
// outputs (ALSA sequencer ports). With the environment variable
// KYV_MIDI_OUT_DIR set to a folder, the devices are the files "NAME.midiout"
// in it instead (device NAME, identifier NAME), and every message sent to one
// is appended to its file as a line "MS<TAB>hex bytes", MS being the
// milliseconds since the device was opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::MidiDevices
{

struct OutputDeviceInfo
{
    std::string mName;
    std::string mIdentifier;
};

// The folder of the recording devices; empty when the toolkit's are used.
std::string GetRecordingFolder();

std::vector<OutputDeviceInfo> GetOutputDevices();

class IOutputDevice
{
public:
    virtual ~IOutputDevice() = default;
    // One complete MIDI message, sent at once.
    virtual bool SendNow(const std::uint8_t* inBytes, std::size_t inSize) = 0;
};

// Opens the device of that identifier; null (with outError set) when there is
// none or it cannot be opened.
std::unique_ptr<IOutputDevice> OpenOutputDevice(const std::string& inIdentifier, std::string& outError);

} // namespace Vorlake::MidiDevices
