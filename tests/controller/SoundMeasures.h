// Measures of rendered sound for the end-to-end sound tests: level, level
// envelope, decay slope and pitch of a kyv-host render.
#pragma once

#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace soundtest
{

inline std::size_t At(const kyvhost::WavData& inWav, double inSeconds)
{
    return std::min(inWav.samples[0].size(), static_cast<std::size_t>(inSeconds * inWav.sampleRate));
}

// RMS of both channels between two times.
inline double Rms(const kyvhost::WavData& inWav, double inFrom, double inTo)
{
    const std::size_t begin = At(inWav, inFrom);
    const std::size_t end = At(inWav, inTo);
    double energy = 0.0;
    std::size_t count = 0;
    for (const std::vector<float>& channel : inWav.samples)
        for (std::size_t i = begin; i < end; ++i)
        {
            energy += static_cast<double>(channel[i]) * channel[i];
            ++count;
        }
    return count == 0 ? 0.0 : std::sqrt(energy / static_cast<double>(count));
}

// The RMS of the sample-to-sample steps over the RMS of the samples between
// two indices: grows with the energy of the upper partials, so a brighter
// sound at the same level reads higher (a sine of frequency f reads about
// 2 pi f / rate).
inline double Edge(const std::vector<float>& inSamples, std::size_t inBegin, std::size_t inEnd)
{
    inEnd = std::min(inEnd, inSamples.size());
    double energy = 0.0;
    double steps = 0.0;
    for (std::size_t i = inBegin; i < inEnd; ++i)
    {
        energy += static_cast<double>(inSamples[i]) * inSamples[i];
        if (i > inBegin)
            steps += std::pow(static_cast<double>(inSamples[i]) - inSamples[i - 1], 2.0);
    }
    return energy > 0.0 ? std::sqrt(steps / energy) : 0.0;
}

inline double Edge(const kyvhost::WavData& inWav, double inFrom, double inTo)
{
    return Edge(inWav.samples[0], At(inWav, inFrom), At(inWav, inTo));
}

inline double Db(double inLevel)
{
    return 20.0 * std::log10(std::max(inLevel, 1e-12));
}

// Every sample of every channel is a finite number.
inline bool AllFinite(const kyvhost::WavData& inWav)
{
    for (const std::vector<float>& channel : inWav.samples)
        for (const float sample : channel)
            if (!std::isfinite(sample))
                return false;
    return true;
}

// The level envelope: RMS of consecutive windows from inFrom to inTo.
inline std::vector<double> Envelope(const kyvhost::WavData& inWav, double inFrom, double inTo, double inWindow)
{
    std::vector<double> levels;
    for (double t = inFrom; t + inWindow <= inTo + 1e-9; t += inWindow)
        levels.push_back(Rms(inWav, t, t + inWindow));
    return levels;
}

// Least-squares slope in dB per second of the window levels from inFrom to inTo.
inline double DecayDbPerSecond(const kyvhost::WavData& inWav, double inFrom, double inTo, double inWindow = 0.05)
{
    const std::vector<double> levels = Envelope(inWav, inFrom, inTo, inWindow);
    const double n = static_cast<double>(levels.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        const double x = inFrom + (static_cast<double>(i) + 0.5) * inWindow;
        const double y = Db(levels[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return -(n * sxy - sx * sy) / (n * sxx - sx * sx);
}

} // namespace soundtest
