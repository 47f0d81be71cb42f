// The render command of aax-probe: one instance of a shell's effect driven
// block by block through its native process procedure, as an AAX host does:
// the eleven context fields, a transport, MIDI packets, and the outputs
// written to a WAV file.
#pragma once

#include "platform/aax/probe/ProbeHost.h"

#include <cmath>
#include <string>
#include <vector>

namespace AaxProbe
{

// The transport of the probe's timeline: from sample 0 at a fixed tempo in 4/4,
// playing unless told otherwise; its current tick is that of its sample.
class Transport : public AAX_ITransport
{
public:
    Transport(double inTempo, float inRate) : mTempo(inTempo), mRate(inRate) {}
    void SetSample(std::int64_t inSample) { mSample = inSample; }
    void SetPlaying(bool inPlaying) { mPlaying = inPlaying; }
    AAX_Result GetCurrentTempo(double* outTempo) const override
    {
        *outTempo = mTempo;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) const override
    {
        *outNumerator = 4;
        *outDenominator = 4;
        return AAX_SUCCESS;
    }
    AAX_Result IsTransportPlaying(bool* outPlaying) const override
    {
        *outPlaying = mPlaying;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentTickPosition(std::int64_t* outTicks) const override
    {
        return GetCustomTickPosition(outTicks, mSample);
    }
    AAX_Result GetCustomTickPosition(std::int64_t* outTicks, std::int64_t inSample) const override
    {
        *outTicks = static_cast<std::int64_t>(
            std::llround(static_cast<double>(inSample) / static_cast<double>(mRate) * mTempo / 60.0 * 960000.0));
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentNativeSampleLocation(std::int64_t* outSample) const override
    {
        *outSample = mSample;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentLoopPosition(bool* outLooping, std::int64_t* outStart, std::int64_t* outEnd) const override
    {
        *outLooping = false;
        *outStart = *outEnd = 0;
        return AAX_SUCCESS;
    }

private:
    double mTempo;
    float mRate;
    std::int64_t mSample = 0;
    bool mPlaying = true;
};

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
