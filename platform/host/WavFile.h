// 32-bit float WAV files (the render output) and a reader for checking them.
#pragma once

#include <string>
#include <vector>

namespace kyvhost {

struct WavData {
    int channels = 0;
    double sampleRate = 0;
    std::vector<std::vector<float>> samples;  // per channel
};

// Writes IEEE float samples, interleaved, with a fact chunk. Throws HostError.
void writeFloatWav(const std::string& path, const WavData& data);
// Reads 32-bit float or 16-bit PCM WAV files. Throws HostError naming the file.
WavData readWav(const std::string& path);

}  // namespace kyvhost
