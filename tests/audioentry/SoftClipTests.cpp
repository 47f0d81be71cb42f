// The output stage: unchanged up to +8 dBFS, a knee to the +12 dBFS ceiling,
// and never a non-finite sample.
#include "VST3/AudioEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Vorlake::WrapperLib;

namespace
{

// Checks the clipper sample by sample against a table, then at its joins by finite differences,
// then as an in-place pass over a buffer. The expected figures fit a parabola whose slope falls
// from 1 to 0 between 2.5119 and 5.4503: an input of 3.0 gives 3.0 - 0.4881 * 0.4881 / 5.8767 =
// 2.9595.
struct ClipCase
{
    float mInput;
    float mExpected;
};

TEST(SoftClip, FiguresOfTheCurve)
{
    const float inf = std::numeric_limits<float>::infinity();
    const ClipCase cases[] = {
        {0.0f, 0.0f},
        {0.5f, 0.5f},
        {-1.0f, -1.0f},
        {2.5118864f, 2.5118864f},
        {-2.5118864f, -2.5118864f},
        {3.0f, 2.9595f},
        {-3.0f, -2.9595f},
        {10.0f, 3.9810717f},
        {-10.0f, -3.9810717f},
        {5.4502573f, 3.9810717f},
        {inf, 3.9810717f},
        {-inf, -3.9810717f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // EXPECT_NEAR fails on a NaN or infinite result, so the last three rows also demand a finite
    // figure.
    for (const ClipCase& c : cases)
        EXPECT_NEAR(SoftClipSample(c.mInput), c.mExpected, 1e-4f) << "input " << c.mInput;
}

TEST(SoftClip, ContinuousWithSlopeOneAtTheKneeAndZeroAtTheCeiling)
{
    // Floats near 2.5 lie about 2.4e-7 apart, so one rounding step shifts a slope taken over 1e-3
    // by about 2.4e-4, inside the 2e-3 tolerance. A much smaller step would drown the slope in
    // rounding.
    const float d = 1e-3f;
    // Value and slope meet on both sides of +8 dB and of the ceiling.
    EXPECT_NEAR(SoftClipSample(kSoftClipKnee + d), kSoftClipKnee + d, 1e-4f);
    EXPECT_NEAR((SoftClipSample(kSoftClipKnee + 2 * d) - SoftClipSample(kSoftClipKnee + d)) / d, 1.0f, 2e-3f);
    EXPECT_NEAR(SoftClipSample(kSoftClipEnd - d), kSoftClipCeiling, 1e-4f);
    EXPECT_NEAR((SoftClipSample(kSoftClipEnd - d) - SoftClipSample(kSoftClipEnd - 2 * d)) / d, 0.0f, 2e-3f);
    // Monotonic over the whole range.
    float previous = SoftClipSample(-8.0f);
    for (float x = -8.0f; x <= 8.0f; x += 0.01f)
    {
        const float y = SoftClipSample(x);
        // The slack of 1e-6 is about four float steps just below the ceiling, so rounding on the
        // flat part does not count as a fall.
        EXPECT_GE(y, previous - 1e-6f) << x;
        previous = y;
    }
}

TEST(SoftClip, ChannelsAreClippedInPlaceAndMadeFinite)
{
    std::vector<float> samples{
        0.25f, 3.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -2.0f, 1e30f};
    SoftClipChannel(samples.data(), static_cast<int>(samples.size()));
    EXPECT_FLOAT_EQ(samples[0], 0.25f);
    EXPECT_NEAR(samples[1], 2.9595f, 1e-4f);
    EXPECT_FLOAT_EQ(samples[2], -kSoftClipCeiling);
    EXPECT_EQ(samples[3], 0.0f);
    EXPECT_FLOAT_EQ(samples[4], kSoftClipCeiling);
    EXPECT_FLOAT_EQ(samples[5], -2.0f);
    EXPECT_FLOAT_EQ(samples[6], kSoftClipCeiling);
    for (float sample : samples)
        EXPECT_TRUE(std::isfinite(sample));
}

} // namespace
