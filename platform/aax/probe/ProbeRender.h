// The render command of aax-probe: one instance of a shell's effect driven
// block by block through its native process procedure, as an AAX host does:
// the eleven context fields, a transport, MIDI packets, and the outputs
// written to a WAV file.
#pragma once

#include "platform/aax/probe/ProbeHost.h"

#include <string>
#include <vector>

namespace AaxProbe
{

struct TimedPacket
{
    std::int64_t mSample = 0;
    unsigned char mData[3] = {0, 0, 0};
};

struct RenderOptions
{
    std::string mOut;
    float mRate = 48000.0f;
    std::int32_t mBlock = 256;
    double mSeconds = 1.0;
    double mTempo = 120.0;
    AAX_EStemFormat mInput = AAX_eStemFormat_Stereo;
    AAX_EStemFormat mOutput = AAX_eStemFormat_Stereo;
    std::string mInputWav;
    bool mBypass = false;
    std::vector<std::pair<std::string, double>> mParams;
    std::vector<std::string> mReads;
    std::vector<TimedPacket> mPackets;
};

// Parses the render options after the module; false with the reason in outError.
bool ParseRenderOptions(const std::vector<std::string>& inOptions, RenderOptions* outOptions, std::string* outError);
// Renders with the effect of a registered module; prints what it did. 0 on success.
// The host's run loop runs between blocks, on the time of the audio rendered.
int RenderEffect(const AAX_SCollectionRecord& inRecord, const RenderOptions& inOptions, RunLoop* ioRunLoop = nullptr);

// A 32-bit float WAV file of interleaved channels.
bool WriteWav(const std::string& inPath, const std::vector<std::vector<float>>& inChannels, float inRate);
// The channels of a 16-bit, 24-bit or 32-bit float WAV file; false when it is none.
bool ReadWav(const std::string& inPath, std::vector<std::vector<float>>* outChannels, std::string* outError);

} // namespace AaxProbe
