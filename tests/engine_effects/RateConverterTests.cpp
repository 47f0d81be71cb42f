// SPDX-License-Identifier: GPL-3.0-or-later
// The internal-rate converter: block sizes and history, kernel cutoff, tone
// fidelity at the usual host rates, short input; windows the same on both
// sides against the stereo form.
#include "engine/RateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using Oskelund::KyvSynth::RateConverter;

namespace
{

// Output of a run of blocks: the two sides hold kBlockSize samples per block, while rendered keeps
// the frame count that each PrepareBlock call asked for, which varies from block to block.
struct Converted
{
    std::vector<float> left, right;
    std::vector<int> rendered;
};

// Feeds a sine on the left and DC on the right at the internal rate.
Converted Feed(RateConverter& rc, int blocks, double hz, double amplitude = 0.5)
{
    Converted out;
    // The phase runs on across blocks, so the tone has no jump at a block edge even though n
    // changes from call to call.
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        float* frames = nullptr;
        // PrepareBlock sets the pointer and says how many interleaved left/right frames to write
        // there; Convert then has to follow before the next PrepareBlock.
        const int n = rc.PrepareBlock(&frames);
        out.rendered.push_back(n);
        for (int i = 0; i < n; ++i)
        {
            frames[2 * i] = static_cast<float>(amplitude * std::sin(phase));
            frames[2 * i + 1] = static_cast<float>(amplitude);
            // The step uses the internal rate, so hz is the true pitch and should be found again
            // in the output when that is read at the host rate.
            phase += 2.0 * M_PI * hz / RateConverter::kInternalRate;
        }
        float l[RateConverter::kBlockSize] = {}, r[RateConverter::kBlockSize] = {};
        // Handing over all n frames has to fill the whole block; every test that goes through Feed
        // checks this too.
        EXPECT_EQ(rc.Convert(l, r, n), RateConverter::kBlockSize);
        out.left.insert(out.left.end(), l, l + RateConverter::kBlockSize);
        out.right.insert(out.right.end(), r, r + RateConverter::kBlockSize);
    }
    return out;
}

struct SineFit
{
    double amplitude;
    double residualDb; // everything that is not the tone, relative to the signal
};

// Correlates the second half with a sine and a cosine of the known pitch. Combining both makes the
// amplitude independent of the delay through the converter, and skipping the first half leaves out
// the start-up.
SineFit Fit(const std::vector<float>& y, double hz, double rate)
{
    const std::size_t from = y.size() / 2;
    const double n = static_cast<double>(y.size() - from);
    double s = 0.0, c = 0.0, e = 0.0;
    for (std::size_t i = from; i < y.size(); ++i)
    {
        const double ph = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
        s += y[i] * std::sin(ph);
        c += y[i] * std::cos(ph);
        e += static_cast<double>(y[i]) * y[i];
    }
    const double amplitude = 2.0 * std::sqrt(s * s + c * c) / n;
    // A tone of amplitude A holds A * A / 2 * n of energy: 0.5 over 1000 samples is 125. What is
    // left is the residual. The floor keeps the logarithm defined when rounding makes the
    // difference zero or negative; an all-zero signal gives an infinite residual and so fails an
    // upper bound.
    const double rest = std::max(e - amplitude * amplitude / 2.0 * n, 1e-30);
    return {amplitude, 10.0 * std::log10(rest / e)};
}

} // namespace

TEST(RateConverter, BlocksAndHistoryAt44100)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(44100.0);
    // 49094.8 / 44100 = 1.11326 internal frames per host sample, so a block of 32 takes 35.6
    // frames on average. That is why later blocks ask for 35 or 36.
    EXPECT_NEAR(rc->Ratio(), 1.11326, 1e-5);
    EXPECT_NEAR(rc->Cutoff(), 0.8721, 1e-4);
    const Converted out = Feed(*rc, 200, 1000.0);
    EXPECT_EQ(out.rendered[0], 72) << "31 zero frames of history in front";
    for (std::size_t b = 1; b < out.rendered.size(); ++b)
        ASSERT_TRUE(out.rendered[b] == 35 || out.rendered[b] == 36) << b << ": " << out.rendered[b];
    EXPECT_GE(rc->HistoryFrames(), 66);
    EXPECT_LE(rc->HistoryFrames(), 69);
}

TEST(RateConverter, CutoffBandLimitsOnlyBelowTheInternalRate)
{
    struct Case
    {
        double rate;
        double cutoff;
    };
    // Below the internal rate the cutoff scales with the host rate, about 0.949 at 48 kHz; above
    // it the value stays at 1.
    for (const Case c : {Case{44100.0, 0.970873786407767 * 44100.0 / 49094.8},
                         Case{48000.0, 0.970873786407767 * 48000.0 / 49094.8}, Case{96000.0, 1.0}, Case{192000.0, 1.0}})
    {
        auto rc = std::make_unique<RateConverter>();
        rc->SetSampleRate(c.rate);
        EXPECT_NEAR(rc->Cutoff(), c.cutoff, 1e-12) << c.rate;
        EXPECT_EQ(rc->Phases(), RateConverter::kPhases);
    }
}

TEST(RateConverter, ToneKeepsPitchAndLevelWithoutImages)
{
    struct Case
    {
        // The error of linear interpolation grows with frequency, so 8 kHz gets a looser bound
        // than the lower tones.
        double hz;
        double maxResidualDb; // linear interpolation between 32 phases
    };
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        for (const Case t : {Case{100.0, -80.0}, Case{1000.0, -80.0}, Case{8000.0, -50.0}})
        {
            const double hz = t.hz;
            SCOPED_TRACE(testing::Message() << hz << " Hz at " << rate);
            auto rc = std::make_unique<RateConverter>();
            rc->SetSampleRate(rate);
            // rate / 32 blocks are about one second of output, so Fit sees some 50 cycles of even
            // the 100 Hz tone.
            const Converted out = Feed(*rc, static_cast<int>(rate / 32.0), hz);
            const SineFit fit = Fit(out.left, hz, rate);
            // The phases sum to 32 / 33: a fixed -0.27 dB.
            EXPECT_NEAR(fit.amplitude, 0.5 * 32.0 / 33.0, 0.002);
            EXPECT_LT(fit.residualDb, t.maxResidualDb);
            EXPECT_NEAR(out.right.back(), 0.5 * 32.0 / 33.0, 0.002) << "DC on the other channel";
        }
    }
}

TEST(RateConverter, TonesAboveTheHostNyquistAreRemoved)
{
    // 23 kHz fits the internal rate but not a 44.1 kHz host: it must not fold
    // back as a 21.1 kHz image.
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(44100.0);
    // At 23.5 kHz the fold would land at 44.1 - 23.5 = 20.6 kHz.
    const Converted out = Feed(*rc, 2000, 23500.0);
    // No pitch is fitted here: whatever energy comes out counts as leakage, wherever it lands.
    double e = 0.0;
    for (std::size_t i = out.left.size() / 2; i < out.left.size(); ++i)
        e += static_cast<double>(out.left[i]) * out.left[i];
    const double rms = std::sqrt(e / static_cast<double>(out.left.size() / 2));
    // The reference is the RMS of the input sine, 0.354, so the output must stay below about
    // 0.0035.
    EXPECT_LT(20.0 * std::log10(rms / (0.5 / std::sqrt(2.0))), -40.0);
}

TEST(RateConverter, ShortInputLeavesTheRestOfTheBlock)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(48000.0);
    float* frames = nullptr;
    const int n = rc->PrepareBlock(&frames);
    // Keeps n - 20 positive for the short call below.
    ASSERT_GT(n, 20);
    for (int i = 0; i < n; ++i)
        frames[2 * i] = frames[2 * i + 1] = 0.25f;
    float l[RateConverter::kBlockSize], r[RateConverter::kBlockSize];
    // Zeros set beforehand show that Convert leaves the samples past its return value untouched.
    std::fill(l, l + RateConverter::kBlockSize, 0.0f);
    std::fill(r, r + RateConverter::kBlockSize, 0.0f);
    // Twenty frames fewer are worth about 19.6 host samples at this ratio of 1.0228, so the block
    // can't be filled.
    const int produced = rc->Convert(l, r, n - 20);
    EXPECT_LT(produced, RateConverter::kBlockSize);
    for (int k = produced; k < RateConverter::kBlockSize; ++k)
        EXPECT_EQ(l[k], 0.0f) << k;
}

TEST(RateConverter, SampleRateChangeClearsTheHistoryAndSizesTheBuffer)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(8000.0);
    // Leaves history behind, so that the zero after the next rate change means something.
    Feed(*rc, 10, 440.0);
    EXPECT_GT(rc->HistoryFrames(), 0);
    rc->SetSampleRate(96000.0);
    EXPECT_EQ(rc->HistoryFrames(), 0);
    // A very low host rate needs long blocks: sized here, not while rendering.
    rc->SetSampleRate(100.0);
    // 32 * 49094.8 / 100 comes to 15710 frames for a single block.
    EXPECT_GE(rc->CapacityFrames(), static_cast<std::size_t>(32.0 * 49094.8 / 100.0));
    const Converted out = Feed(*rc, 3, 10.0);
    EXPECT_EQ(out.left.size(), 3u * RateConverter::kBlockSize);
}

TEST(RateConverter, IntegerRatioUsesTheNearestRow)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(2.0 * 49094.8);
    // The read position moves half a frame per host sample, so it only ever falls on two
    // fractions. At half the internal rate, below, it moves two whole frames and one phase is
    // enough.
    EXPECT_EQ(rc->Phases(), 2);
    const Converted out = Feed(*rc, static_cast<int>(2.0 * 49094.8 / 32.0), 1000.0);
    EXPECT_LT(Fit(out.left, 1000.0, 2.0 * 49094.8).residualDb, -80.0);
    rc->SetSampleRate(49094.8 / 2.0);
    EXPECT_EQ(rc->Phases(), 1);
}

namespace
{

// Converts 500 blocks of a pattern that moves between noise the same on
// both sides, noise that differs, silence, the same noise but for one frame
// whose right sample is -0 against a left +0, and short renders; the
// history is dropped halfway. Returns every output sample, left then right
// for each block.
std::vector<float> ConvertPattern(double inHostRate)
{
    auto rc = std::make_unique<RateConverter>();
    rc->SetSampleRate(inHostRate);
    // The fixed seed gives every call the same input, which the bit comparison of two runs depends
    // on.
    uint32_t noise = 2463534242u;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(noise)) / 2147483648.0f;
    };
    std::vector<float> out;
    for (int b = 0; b < 500; ++b)
    {
        if (b == 250)
            rc->ClearHistory();
        float* frames = nullptr;
        const int n = rc->PrepareBlock(&frames);
        // Each kind lasts five blocks and the cycle 25, so 500 blocks go through it 20 times.
        // Block 250 starts a cycle, which puts the history drop between short renders and equal
        // noise.
        const int kind = b / 5 % 5;
        for (int i = 0; i < n; ++i)
        {
            const float x = kind == 2 ? 0.0f : next();
            frames[2 * i] = x;
            frames[2 * i + 1] = kind == 1 ? next() : x;
        }
        // The two zeros compare equal as floats but differ in their bits, so this frame tells a
        // comparison by value from one by bits.
        if (kind == 3 && n > 10)
        {
            frames[2 * 10] = 0.0f;
            frames[2 * 10 + 1] = -0.0f;
        }
        // Cleared for each block, so the tail that a short render doesn't reach is the same in
        // every run.
        float l[RateConverter::kBlockSize] = {}, r[RateConverter::kBlockSize] = {};
        rc->Convert(l, r, kind == 4 ? n - 7 : n);
        out.insert(out.end(), l, l + RateConverter::kBlockSize);
        out.insert(out.end(), r, r + RateConverter::kBlockSize);
    }
    return out;
}

} // namespace

TEST(RateConverter, WindowsTheSameOnBothSidesGiveTheStereoBits)
{
    // (98189.6 Hz: twice the internal rate, the nearest-row form.)
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 2.0 * RateConverter::kInternalRate})
        for (bool vector : {false, true})
        {
            // These switches are static and outlive the converter. The old values are put back
            // before the first ASSERT, which could leave the test early.
            const bool wasVector = RateConverter::SetVectorDot(vector);
            const bool wasMono = RateConverter::SetMonoWindows(false);
            const std::vector<float> stereo = ConvertPattern(rate);
            RateConverter::SetMonoWindows(true);
            const std::vector<float> mono = ConvertPattern(rate);
            RateConverter::SetMonoWindows(wasMono);
            RateConverter::SetVectorDot(wasVector);
            ASSERT_EQ(stereo.size(), mono.size());
            // Compares bits, not values, so even a zero of the other sign counts as a difference.
            EXPECT_EQ(0, std::memcmp(stereo.data(), mono.data(), sizeof(float) * stereo.size()))
                << rate << " Hz, " << (vector ? "vector" : "plain");
            // The pattern has both kinds of windows.
            int same = 0, different = 0;
            // Steps over one left block and one right block at a time, the layout ConvertPattern
            // returns.
            for (std::size_t k = 0; k < mono.size(); k += 2 * RateConverter::kBlockSize)
                for (int i = 0; i < RateConverter::kBlockSize; ++i)
                {
                    const float left = mono[k + i], right = mono[k + RateConverter::kBlockSize + i];
                    // Zero samples are left out, so silence and unfilled tails can't pass for
                    // equal windows. Of the 16000 sample pairs, more than 1000 must be of each
                    // sort, or the bit comparison would say little.
                    same += left == right && left != 0.0f;
                    different += left != right;
                }
            EXPECT_GT(same, 1000) << rate << " Hz";
            EXPECT_GT(different, 1000) << rate << " Hz";
        }
}
