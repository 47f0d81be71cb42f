/*
 * Lists and opens MIDI outputs from one of two sources, chosen anew on every call by an
 * environment variable. When a recording folder is set, only its files count, and there is no
 * fall-back to the toolkit even if the folder is empty or missing. Opening takes an identifier
 * obtained from the listing and returns a device that owns its file or port until it is destroyed.
 * Both kinds are used through the same send call.
 */
#include "platform/midi/MidiDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace Vorlake::MidiDevices
{

namespace
{

constexpr const char* kExtension = ".midiout";

// Without the sequencer device the toolkit has no MIDI output to list, and
// asking it only makes the sound library print its failure on every call.
bool HasSequencer()
{
    // The overload with an error code returns false instead of throwing when the path cannot be
    // examined.
    std::error_code error;
    return std::filesystem::exists("/dev/snd/seq", error);
}

// Takes over an open, non-null file and closes it on destruction. Times count from the
// construction of this object, so two devices opened on one file have different zero points.
class RecordingDevice final : public IOutputDevice
{
public:
    RecordingDevice(std::FILE* inFile) : mFile(inFile), mOpened(std::chrono::steady_clock::now()) {}
    ~RecordingDevice() override { std::fclose(mFile); }

    // The bytes 90 3C 64 sent 1500 ms after opening become "1500", a tab, "90 3c 64" and a
    // newline. An empty message still writes its time.
    bool SendNow(const std::uint8_t* inBytes, std::size_t inSize) override
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - mOpened).count();
        std::string line = std::to_string(elapsed) + '\t';
        for (std::size_t i = 0; i < inSize; ++i)
        {
            if (i != 0)
                line += ' ';
            // High half of the byte first, then the low half, each an index into the digit table.
            line += kDigits[inBytes[i] >> 4];
            line += kDigits[inBytes[i] & 0x0F];
        }
        line += '\n';
        // One line per write, flushed: several instances may share a device.
        std::lock_guard<std::mutex> lock(mMutex);
        const bool written = std::fwrite(line.data(), 1, line.size(), mFile) == line.size();
        // The flush stands first so that it also runs after a short write. Success needs both.
        return std::fflush(mFile) == 0 && written;
    }

private:
    std::FILE* mFile;
    std::chrono::steady_clock::time_point mOpened;
    // Serialises threads that share this object. Other devices open on the same file have their
    // own mutex and rely on append mode and the flush per line.
    std::mutex mMutex;
};

class ToolkitDevice final : public IOutputDevice
{
public:
    explicit ToolkitDevice(std::unique_ptr<juce::MidiOutput> inOutput) : mOutput(std::move(inOutput)) {}

    bool SendNow(const std::uint8_t* inBytes, std::size_t inSize) override
    {
        mOutput->sendMessageNow(juce::MidiMessage(inBytes, static_cast<int>(inSize)));
        // sendMessageNow returns nothing, so true means handed over, not delivered.
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> mOutput;
};

} // namespace

std::string GetRecordingFolder()
{
    const char* folder = std::getenv("KYV_MIDI_OUT_DIR");
    // An unset variable and an empty one give the same result, and both select the toolkit.
    return folder == nullptr ? std::string() : std::string(folder);
}

std::vector<OutputDeviceInfo> GetOutputDevices()
{
    std::vector<OutputDeviceInfo> devices;
    if (const std::string folder = GetRecordingFolder(); !folder.empty())
    {
        std::error_code error;
        // With the error code, a missing or unreadable folder yields an empty list rather than an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == kExtension && entry.is_regular_file(error))
            {
                // The name is the file name without its last extension: "Synth.midiout" gives
                // "Synth", which is name and identifier alike.
                const std::string name = entry.path().stem().string();
                devices.push_back({name, name});
            }
        // Directory order is unspecified, so sorting keeps the list stable between calls.
        std::sort(devices.begin(), devices.end(),
                  [](const OutputDeviceInfo& inA, const OutputDeviceInfo& inB) { return inA.mName < inB.mName; });
        return devices;
    }
    if (!HasSequencer())
        return devices;
    for (const juce::MidiDeviceInfo& info : juce::MidiOutput::getAvailableDevices())
        devices.push_back({info.name.toStdString(), info.identifier.toStdString()});
    return devices;
}

std::unique_ptr<IOutputDevice> OpenOutputDevice(const std::string& inIdentifier, std::string& outError)
{
    if (const std::string folder = GetRecordingFolder(); !folder.empty())
    {
        // Only a device that is listed: the identifier never names another path.
        for (const OutputDeviceInfo& device : GetOutputDevices())
            if (device.mIdentifier == inIdentifier)
            {
                const std::filesystem::path path = std::filesystem::path(folder) / (inIdentifier + kExtension);
                // Append mode keeps lines from earlier sessions. If the open fails, the loop runs
                // out and the error below is reported.
                if (std::FILE* file = std::fopen(path.c_str(), "ab"))
                    return std::make_unique<RecordingDevice>(file);
            }
        outError = "Couldn't open port";
        return nullptr;
    }
    // The sequencer is checked here too, so a stored identifier does not reach the toolkit on a
    // machine without one.
    std::unique_ptr<juce::MidiOutput> output =
        HasSequencer() ? juce::MidiOutput::openDevice(juce::String(inIdentifier)) : nullptr;
    if (output == nullptr)
    {
        outError = "Couldn't open port";
        return nullptr;
    }
    return std::make_unique<ToolkitDevice>(std::move(output));
}

} // namespace Vorlake::MidiDevices
