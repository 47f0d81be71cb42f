// SPDX-License-Identifier: GPL-3.0-or-later
// Spot values of the voice engine's fixed tables.
#include "engine/Tables.h"

#include <gtest/gtest.h>

using namespace Oskelund::KyvSynth;

// The expected values fit 16384 * (2^(i/1024) - 1) with the fraction dropped. Entries 5 and 1023
// tell truncation from rounding: 55.55 must give 55, not 56, and 16361.83 must give 16361.
TEST(EngineTables, ExponentRoundsDown)
{
    const uint16_t* x = Tables::Exponent();
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 11);
    EXPECT_EQ(x[5], 55);
    EXPECT_EQ(x[512], 6786);
    EXPECT_EQ(x[1023], 16361);
}

TEST(EngineTables, WaveSpotValues)
{
    // Wave entries hold attenuation rather than amplitude: 0 is full level and larger numbers are
    // quieter. That is why the sine is largest beside its zero crossing and 0 at its peak.
    const uint16_t* sine = Tables::Wave(0);
    EXPECT_EQ(sine[0], 10597);
    EXPECT_EQ(sine[1024], 0);
    // Indices 1023 and 1024 are both 0 because the peak lies between them. Samples sit half a step
    // off the zero crossings, which keeps sine[0] finite.
    EXPECT_EQ(sine[1023], 0);
    EXPECT_EQ(sine[2048], 10597 | Tables::kWaveNegative);
    EXPECT_EQ(sine[3072], Tables::kWaveNegative);
    const uint16_t* cosine = Tables::Wave(1);
    EXPECT_EQ(cosine[0], 0);
    EXPECT_EQ(cosine[2048] & Tables::kWaveNegative, Tables::kWaveNegative);
    // Square: full scale, sign by half.
    EXPECT_EQ(Tables::Wave(5)[100], 0);
    EXPECT_EQ(Tables::Wave(5)[3000], Tables::kWaveNegative);
    // Doubled sine keeps the sign and doubles the magnitude.
    EXPECT_EQ(Tables::Wave(9)[10], std::min(2 * (sine[10] & 0x3FFF), 16383));
    // The cap matters near the zero crossing: doubling the 10597 at index 0 would give 21194, more
    // than 14 bits hold. The sign flag is masked off before the doubling and put back afterwards.
    EXPECT_EQ(Tables::Wave(9)[2058], (std::min(2 * (sine[2058] & 0x3FFF), 16383)) | Tables::kWaveNegative);
    // Half-wave sine: zero in the second half.
    EXPECT_EQ(Tables::Wave(10)[1024], 0);
    // Silence needs its own marker, since a plain 0 would mean full level.
    EXPECT_EQ(Tables::Wave(10)[3000], Tables::kWaveZero);
    // One whole cycle squeezed into the first half.
    EXPECT_EQ(Tables::Wave(12)[512], sine[1024]);
    EXPECT_EQ(Tables::Wave(12)[1536], sine[3072]);
    // Absolute sine is positive everywhere.
    EXPECT_EQ(Tables::Wave(16)[3072], 0);
    // Wave 17: quarter cycles 1 and 3 only.
    EXPECT_EQ(Tables::Wave(17)[1500], Tables::kWaveZero);
    EXPECT_EQ(Tables::Wave(17)[2500], sine[2500] & 0x3FFF);
    // Wave 18 takes the exponent table as magnitudes.
    EXPECT_EQ(Tables::Wave(18)[1000], Tables::Exponent()[500]);
    EXPECT_EQ(Tables::Wave(18)[4095], Tables::Exponent()[0] | Tables::kWaveNegative);
    // Out-of-range wave indices are clamped rather than read past the tables.
    EXPECT_EQ(Tables::Wave(99), Tables::Wave(24));
}

TEST(EngineTables, CoarseRatios)
{
    // An octave is 4096 units, so ratio 3 is log2(3) * 4096 = 6492. From index 2 on, the tested
    // entries stand for the ratio index - 1.
    EXPECT_EQ(Tables::kCoarse[0], -8192);  // 0.25
    EXPECT_EQ(Tables::kCoarse[1], -4096);  // 0.5
    EXPECT_EQ(Tables::kCoarse[2], 0);      // 1
    EXPECT_EQ(Tables::kCoarse[3], 4096);   // 2
    EXPECT_EQ(Tables::kCoarse[4], 6492);   // 3
    EXPECT_EQ(Tables::kCoarse[17], 16384); // 16
    EXPECT_EQ(Tables::kCoarse[65], 24576); // 64
}

TEST(EngineTables, DetuneRowsEndWhereTheyShould)
{
    // First zone at which each row is 0, and the row's value in zone 0.
    const int firstZero[16] = {0, 23, 31, 33, 35, 35, 36, 37, 36, 36, 36, 37, 37, 37, 37, 37};
    // Row 0 is left out because its firstZero of 0 would make the check below ask for zone -1.
    for (int n = 1; n <= 15; ++n)
    {
        EXPECT_EQ(Tables::Detune(n, 0), 2 * n - 1) << n;
        EXPECT_NE(Tables::Detune(n, firstZero[n] - 1), 0) << n;
        EXPECT_EQ(Tables::Detune(n, firstZero[n]), 0) << n;
        EXPECT_EQ(Tables::Detune(n, 42), 0) << n;
        // A row that never rises and is 0 at both firstZero and zone 42 is also 0 in between, so
        // this loop closes the gap left by the spot checks.
        for (int z = 1; z < 43; ++z)
            EXPECT_LE(Tables::Detune(n, z), Tables::Detune(n, z - 1)) << n << " " << z;
    }
    EXPECT_EQ(Tables::Detune(0, 10), 0);
    EXPECT_EQ(Tables::Detune(6, 15), 8);
    EXPECT_EQ(Tables::Detune(7, 23), 6);
    EXPECT_EQ(Tables::Detune(15, 23), 14);
}

TEST(EngineTables, LevelVelocityRateAndPitchTables)
{
    EXPECT_EQ(Tables::kOutputLevel[0], 127);
    // From 20 up the tested levels are 99 - i. At 19 that would give 80 but the table has 81, so
    // this pair pins the bend.
    EXPECT_EQ(Tables::kOutputLevel[19], 81);
    EXPECT_EQ(Tables::kOutputLevel[20], 79);
    EXPECT_EQ(Tables::kOutputLevel[99], 0);
    EXPECT_EQ(Tables::kVelocityRange[0], 110);
    EXPECT_EQ(Tables::kVelocityRange[1], 108);
    EXPECT_EQ(Tables::kVelocityRange[60], 30);
    EXPECT_EQ(Tables::kVelocityRange[124], 0);
    EXPECT_EQ(Tables::kVelocityValue[0], 0);
    EXPECT_EQ(Tables::kVelocityValue[8], 12);
    EXPECT_EQ(Tables::kVelocityValue[60], 100);
    EXPECT_EQ(Tables::kVelocityValue[127], 133);
    EXPECT_EQ(Tables::kRate[0], 1);
    EXPECT_EQ(Tables::kRate[27], 16);
    EXPECT_EQ(Tables::kRate[95], 211);
    EXPECT_EQ(Tables::kRate[96], 232);
    EXPECT_EQ(Tables::kRate[99], 255);
    EXPECT_EQ(Tables::kPitchLevel[17], 95);
    EXPECT_EQ(Tables::kPitchLevel[18], 96);
    EXPECT_EQ(Tables::kPitchLevel[50], 128);
    EXPECT_EQ(Tables::kPitchLevel[85], 163);
    EXPECT_EQ(Tables::kPitchLevel[86], 166);
    EXPECT_EQ(Tables::kPitchLevel[99], 255);
    EXPECT_EQ(Tables::kCurveLin[22], 178);
    EXPECT_EQ(Tables::kCurveLin[32], 255);
    EXPECT_EQ(Tables::kCurveExp[27], 224);
    EXPECT_EQ(Tables::kCurveExp[28], 255);
}

TEST(EngineTables, RateScaling)
{
    for (int z = 0; z < 32; ++z)
        EXPECT_EQ(Tables::RateScale(0, z), 0);
    EXPECT_EQ(Tables::RateScale(1, 31), 3);
    EXPECT_EQ(Tables::RateScale(6, 31), 23);
    EXPECT_EQ(Tables::RateScale(3, 4), 1);
    EXPECT_EQ(Tables::RateScale(3, 31), 11);
    // The other values here equal the product of the arguments divided by 8 and rounded down, such
    // as 6 * 31 / 8 = 23. This one would come out as 0 that way, so the plain formula can't
    // replace RateScale.
    EXPECT_EQ(Tables::RateScale(7, 1), 1);
    EXPECT_EQ(Tables::RateScale(7, 31), 27);
}
