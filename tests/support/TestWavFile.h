// Small WAV files written by tests and benchmarks at run time: 16-bit PCM,
// any channel count, each sample given by a function of (frame, channel).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kyvtest
{

// The sample value a 16-bit file stores for v (clamped to -1..1).
inline std::int16_t Pcm16(float inValue)
{
    const float v = inValue < -1.0f ? -1.0f : (inValue > 1.0f ? 1.0f : inValue);
    return static_cast<std::int16_t>(v * 32767.0f);
}

// What a reader gives back for the stored 16-bit value of v.
inline float Pcm16Read(float inValue)
{
    return static_cast<float>(Pcm16(inValue)) / 32768.0f;
}

inline void WriteWav(const std::string& inPath, int inChannels, int inRate, std::uint64_t inFrames,
                     const std::function<float(std::uint64_t, int)>& inSample)
{
    std::FILE* file = std::fopen(inPath.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + inPath);
    const auto put32 = [file](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    const auto put16 = [file](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, file);
    };
    const auto channels = static_cast<std::uint32_t>(inChannels);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(inFrames * channels * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(16);
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(inRate));
    put32(static_cast<std::uint32_t>(inRate) * channels * 2);
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    std::fwrite("data", 1, 4, file);
    put32(dataBytes);
    std::vector<unsigned char> buffer;
    buffer.reserve(1 << 16);
    for (std::uint64_t f = 0; f < inFrames; ++f)
        for (int c = 0; c < inChannels; ++c)
        {
            const auto v = static_cast<std::uint16_t>(Pcm16(inSample(f, c)));
            buffer.push_back(static_cast<unsigned char>(v));
            buffer.push_back(static_cast<unsigned char>(v >> 8));
            if (buffer.size() >= (1 << 16))
            {
                std::fwrite(buffer.data(), 1, buffer.size(), file);
                buffer.clear();
            }
        }
    std::fwrite(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
}

} // namespace kyvtest
