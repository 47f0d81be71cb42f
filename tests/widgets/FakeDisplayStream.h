// A display stream a test publishes: samples the test appends, handed out in
// the pieces the reader asks for until none are left.
#pragma once

#include "basictools/DisplayStreams.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace widgettest
{
class FakeDisplayStream : public Vorlake::IDisplayStream
{
public:
    explicit FakeDisplayStream(float inRate) : mRate(inRate) {}
    float GetStreamSampleRate() const override { return mRate; }
    std::size_t ReadStream(float* outSamples, std::size_t inMaximum) override
    {
        const std::size_t n = std::min(inMaximum, mSamples.size() - mPosition);
        std::copy_n(mSamples.begin() + static_cast<std::ptrdiff_t>(mPosition), n, outSamples);
        mPosition += n;
        return n;
    }
    float mRate;
    std::vector<float> mSamples;
    std::size_t mPosition = 0;
};
} // namespace widgettest
