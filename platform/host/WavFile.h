// 32-bit float WAV files (the render output) and a reader for checking them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/HostFiles.h"

namespace kyvhost
{

struct WavData
{
    int channels = 0;
    double sampleRate = 0;
    std::vector<std::vector<float>> samples; // per channel
};

// A 32-bit float WAV file (interleaved, with a fact chunk) written as the audio
// arrives, so that a long render never has to be held in memory. The file is
// created at once, so an output that cannot be written fails before any
// rendering; it is put in place by finish(), and removed when never finished.
// Errors are HostError naming the file and the cause.
class WavWriter
{
public:
    WavWriter(const std::string& path, int channels, double sampleRate);
    // Appends frames; channels[c] holds `frames` samples of channel c.
    void append(const float* const* channels, size_t frames);
    // Completes the header and puts the file in place.
    void finish();
    uint64_t frames() const { return mFrames; }

private:
    void writeHeader(uint64_t frames, bool atStart);

    OutputFile mFile;
    int mChannels;
    double mSampleRate;
    uint64_t mFrames = 0;
    std::vector<char> mInterleaved;
};

// Writes IEEE float samples, interleaved, with a fact chunk. Throws HostError.
void writeFloatWav(const std::string& path, const WavData& data);
// Reads 32-bit float or 16-bit PCM WAV files. Throws HostError naming the file.
WavData readWav(const std::string& path);

} // namespace kyvhost
