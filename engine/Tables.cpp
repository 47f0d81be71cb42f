// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Tables.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace Oskelund::KyvSynth::Tables
{

// Entry 0 is ratio 0.25, entry 1 is 0.5 and entry i from 2 on is ratio i - 1. Values are close to
// 4096 x log2(ratio), but not all are its rounding: ratio 5 holds 9512 where the formula gives
// 9511, so the table cannot be regenerated from it.
const int kCoarse[66] = {
    -8192, -4096, 0,     4096,  6492,  8192,  9512,  10588, 11500, 12288, 12984, 13608, 14170, 14684,
    15156, 15596, 16004, 16384, 16744, 17080, 17400, 17704, 17992, 18266, 18528, 18780, 19020, 19252,
    19476, 19692, 19898, 20100, 20292, 20480, 20662, 20838, 21010, 21176, 21338, 21496, 21650, 21798,
    21944, 22086, 22226, 22362, 22494, 22624, 22752, 22876, 22998, 23118, 23234, 23350, 23462, 23572,
    23680, 23786, 23892, 23994, 24096, 24194, 24292, 24388, 24482, 24576,
};

// 127, 122, ... for the first twenty steps, then 99 - i.
const uint8_t kOutputLevel[100] = {
    127, 122, 118, 114, 110, 107, 104, 102, 100, 98, 96, 94, 92, 90, 88, 86, 85, 84, 82, 81, 79, 78, 77, 76, 75,
    74,  73,  72,  71,  70,  69,  68,  67,  66,  65, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50,
    49,  48,  47,  46,  45,  44,  43,  42,  41,  40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25,
    24,  23,  22,  21,  20,  19,  18,  17,  16,  15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0,
};

// Falls to 0 from velocity 124 on. The result is an index into kVelocityValue: velocity 64 gives
// 28 here, and entry 28 there is 52.
const uint8_t kVelocityRange[128] = {
    110, 108, 105, 103, 100, 98, 95, 93, 90, 89, 88, 86, 85, 84, 83, 81, 80, 79, 78, 76, 75, 74, 73, 71, 70, 69,
    68,  66,  65,  63,  62,  60, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39,
    38,  37,  36,  35,  34,  33, 32, 31, 30, 30, 29, 29, 28, 28, 27, 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22,
    21,  21,  20,  20,  19,  19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 9,  9,
    8,   8,   7,   7,   6,   6,  5,  5,  4,  4,  3,  3,  2,  2,  2,  2,  1,  1,  1,  1,  0,  0,  0,  0,
};

// Indexed by attenuation, so larger entries belong to softer notes. StartVoice() masks its index
// to 0-127.
const uint8_t kVelocityValue[128] = {
    0,   1,   2,   3,   4,   6,   8,   10,  12,  14,  16,  18,  21,  23,  25,  27,  30,  32,  35,  37,  40,  42,
    43,  45,  46,  48,  49,  51,  52,  54,  55,  57,  58,  60,  61,  63,  64,  66,  67,  69,  70,  72,  73,  75,
    76,  78,  79,  81,  82,  84,  85,  87,  88,  90,  91,  93,  94,  96,  97,  99,  100, 101, 101, 102, 103, 104,
    104, 105, 106, 107, 107, 108, 109, 110, 110, 111, 112, 112, 113, 113, 114, 114, 115, 115, 116, 116, 117, 117,
    118, 118, 119, 119, 120, 120, 121, 121, 122, 122, 123, 123, 124, 124, 125, 125, 126, 126, 127, 127, 128, 128,
    129, 129, 130, 130, 130, 130, 131, 131, 131, 131, 132, 132, 132, 132, 133, 133, 133, 133,
};

// No entry is 0, and only the last is 255; StartMonoVoice() glides only with a rate below 255.
const uint8_t kRate[100] = {
    1,   2,   3,   3,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   9,   10,  10,  11,  11,
    12,  12,  13,  13,  14,  14,  15,  16,  16,  17,  18,  18,  19,  20,  21,  22,  23,  24,  25,  26,
    27,  28,  30,  31,  33,  34,  36,  37,  38,  39,  41,  42,  44,  46,  47,  49,  51,  53,  54,  56,
    58,  60,  62,  64,  66,  68,  70,  72,  74,  76,  79,  82,  85,  88,  91,  94,  98,  102, 106, 110,
    115, 120, 125, 130, 135, 141, 147, 153, 159, 165, 171, 178, 185, 193, 202, 211, 232, 243, 254, 255,
};

// From entry 17 to entry 85 the value is the index plus 78, which puts 128 at entry 50. Both ends
// are steeper and reach 0 and 255.
const uint8_t kPitchLevel[100] = {
    0,   12,  24,  33,  43,  52,  60,  67,  72,  76,  79,  82,  85,  87,  89,  91,  93,  95,  96,  97,
    98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
    138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157,
    158, 159, 160, 161, 162, 163, 166, 168, 171, 174, 177, 181, 186, 193, 201, 210, 220, 231, 243, 255,
};

// Full scale is reached at group 28, and the entries after it repeat 255.
const uint8_t kCurveExp[36] = {
    0,  1,  2,  3,  4,  5,   6,   7,   8,   9,   11,  14,  16,  19,  23,  28,  33,  39,
    47, 57, 67, 80, 95, 113, 134, 160, 190, 224, 255, 255, 255, 255, 255, 255, 255, 255,
};
// Eight per group up to 248 at group 31, except that group 22 holds 178; 255 from group 32 on.
const uint8_t kCurveLin[36] = {
    0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112, 120, 128, 136,
    144, 152, 160, 168, 178, 184, 192, 200, 208, 216, 224, 232, 240, 248, 255, 255, 255, 255,
};

namespace
{

// Detune rows in run notation: "a*k" is the value a in k consecutive zones;
// zones after the last run are 0.
const char* const kDetuneRows[15] = {
    "1*23",
    "3*15 2*8 1*8",
    "5*11 4*6 3*6 2*4 1*6",
    "7*11 6*4 5*4 4*4 3*4 2*4 1*4",
    "9*10 8*3 7*3 6*3 5*4 4*3 3*3 2*3 1*3",
    "11*9 10*3 9*3 8 8 7*3 6*3 5 5 4*3 3*3 2 2 1*3",
    "13*9 12*3 11 11 10 10 9 9 8*3 7 7 6 6 5*3 4 4 3 3 2 2 1*3",
    "15*9 14 14 13 13 12 12 11 11 10 10 9 9 8 8 7 7 6 6 5 5 4 4 3 2 2 1 1",
    "17*9 16 16 15 15 14 13 13 12 12 11 10 10 9 9 8 8 7 6 6 5 5 4 3 3 2 2 1",
    "19*9 18 18 17 16 16 15 14 14 13 12 12 11 10 10 9 8 8 7 6 6 5 4 4 3 2 2 1",
    "21*9 20 19 19 18 17 17 16 15 14 14 13 12 11 11 10 9 9 8 7 6 6 5 4 3 3 2 1 1",
    "23*9 22 21 21 20 19 18 17 17 16 15 14 13 13 12 11 10 9 9 8 7 6 5 5 4 3 2 1 1",
    "25*9 24 23 22 21 21 20 19 18 17 16 15 15 14 13 12 11 10 9 8 8 7 6 5 4 3 2 1 1",
    "27*9 26 25 24 23 22 21 20 19 18 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 3 2 1",
    "29*9 28 27 26 25 24 23 22 21 20 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1",
};

// Rows 3 and 7 are written out because they do not follow the r * z / 8 rule of the other rows:
// row 3 has 0 at zone 3 where the rule gives 1.
const uint8_t kRateScaleRow3[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4,  4,  5,  5,
                                    6, 6, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9, 10, 10, 11, 11};
// Differs from 7 * z / 8 as well: zone 1 holds 1, where the rule gives 0.
const uint8_t kRateScaleRow7[32] = {0,  1,  2,  3,  3,  4,  5,  6,  7,  8,  9,  10, 10, 11, 12, 13,
                                    14, 15, 16, 17, 17, 18, 19, 20, 21, 22, 23, 24, 24, 25, 26, 27};

// All computed tables in one object, filled once by the constructor. The member order matters: a
// 32-bit read at the last 16-bit entry of exponent or waves runs into the member behind it.
struct Built
{
    uint16_t exponent[1024];
    uint16_t waves[kWaveCount][kWaveSize];
    int8_t detune[16][43];
    uint8_t rateScale[8][32];
    // (And one entry more: the loop kernel reads its entries with 32-bit
    // gathers.)
    uint16_t exponentStep[kExponentSteps + 1];
    Built();
};
// The vector operator kernel reads table entries with 32-bit gathers: the two
// bytes past the last exponent or wave entry must be table data too.
static_assert(offsetof(Built, waves) == sizeof(uint16_t) * 1024 &&
              offsetof(Built, detune) == offsetof(Built, waves) + sizeof(uint16_t) * kWaveCount * kWaveSize);

// Turns an amplitude into a logarithmic attenuation with 1024 units per halving, plus a sign bit.
// 1.0 gives 0, 0.5 gives 1024 and -0.5 gives 1024 | 0x4000. Anything quieter than the range ends
// at kWaveZero.
uint16_t Encode(double y)
{
    if (y == 0.0)
        return kWaveZero;
    double m = std::round(-std::log2(std::fabs(y)) * 1024.0);
    if (m > kWaveZero)
        m = kWaveZero;
    // Amplitudes beyond 1, possible in summed harmonics, give a negative magnitude. They clip to
    // full level here; the unsigned cast would otherwise wrap them.
    if (m < 0)
        m = 0;
    auto e = static_cast<uint16_t>(m);
    return y < 0 ? static_cast<uint16_t>(e | kWaveNegative) : e;
}

// Doubling the logarithmic magnitude squares the amplitude and keeps its sign: 0.5 (1024) becomes
// 0.25 (2048). The clamp keeps the result from spilling into the sign bit.
uint16_t Doubled(uint16_t s)
{
    int m = (s & 0x3FFF) * 2;
    if (m > kWaveZero)
        m = kWaveZero;
    return static_cast<uint16_t>((s & kWaveNegative) | m);
}

// Dropping the sign bit gives the absolute value of the sample.
uint16_t Positive(uint16_t s)
{
    return static_cast<uint16_t>(s & 0x3FFF);
}

// Samples f at the middle of each of the 4096 steps, x = (i + 0.5) / 4096, so the sine does not
// fall on its zero crossings: its first entry is 10597, not kWaveZero.
template <class F>
void Shape(uint16_t* w, F f)
{
    for (int i = 0; i < kWaveSize; ++i)
        w[i] = Encode(f((i + 0.5) / kWaveSize));
}

struct Harmonic
{
    int k;
    double a;
};

// Sums sine harmonics: k is the number of cycles per wave and a the amplitude. The sum is not
// normalised; Encode() clips what exceeds 1.
template <std::size_t N>
void Additive(uint16_t* w, const Harmonic (&h)[N])
{
    Shape(w, [&](double x) {
        double s = 0;
        for (const Harmonic& e : h)
            s += e.a * std::sin(e.k * 2 * std::numbers::pi * x);
        return s;
    });
}

Built::Built()
{
    // The fraction of 2^(i/1024) in 14 bits: entry 512 is 6786. The largest entry, 16361, stays
    // below 0x4000, so the OR below adds the leading 1 without disturbing the fraction.
    for (int i = 0; i < 1024; ++i)
        exponent[i] = static_cast<uint16_t>(std::floor((std::exp2(i / 1024.0) - 1.0) * 16384.0));
    exponentStep[kExponentSteps] = 0;
    // The low ten bits of d are inverted because more attenuation must give a smaller value; each
    // further 1024 halves it by a shift. d = 0 gives 32745 and d = 1024 gives 16372.
    for (int d = 0; d < kExponentSteps; ++d)
        exponentStep[d] = static_cast<uint16_t>(d >> 10 >= 15 ? 0 : (exponent[~d & 1023] | 0x4000) >> (d >> 10));

    constexpr double tau = 2 * std::numbers::pi;
    // The sine must be encoded first: waves 9 to 17 are derived from its entries further down.
    uint16_t* S = waves[0];
    Shape(waves[0], [](double x) { return std::sin(tau * x); });
    Shape(waves[1], [](double x) { return std::cos(tau * x); });
    // Two parabola arcs in place of a sine, peaking at 1 for x = 0.25 and -1 for x = 0.75.
    Shape(waves[2], [](double x) {
        if (x < 0.5)
        {
            double u = 2 * x;
            return 4 * u * (1 - u);
        }
        double u = 2 * x - 1;
        return -4 * u * (1 - u);
    });
    Shape(waves[3], [](double x) { return x < 0.25 ? 4 * x : (x < 0.75 ? 2 - 4 * x : 4 * x - 4); });
    Shape(waves[4], [](double x) { return std::tanh(6.5 * std::sin(tau * x)); });
    Shape(waves[5], [](double x) { return x < 0.5 ? 1.0 : -1.0; });
    // Starts and ends the cycle at 1 and dips along a parabola to -1 in the middle.
    Shape(waves[6],
          [](double x) { return x < 0.5 ? -1 + 2 * (1 - 2 * x) * (1 - 2 * x) : -1 + 2 * (2 * x - 1) * (2 * x - 1); });
    {
        // Static so that the lambda below can read it without a capture, which keeps the lambda's
        // call plain.
        static const double a[35] = {
            0.7279, -0.3531, 0.2241, -0.1571, 0.1155, -0.0871, 0.0666, -0.0514, 0.0398, -0.031,  0.0241, -0.0188,
            0.0147, -0.0115, 0.009,  -0.007,  0.0055, -0.0043, 0.0033, -0.0026, 0.002,  -0.0016, 0.0012, -0.001,
            0.0008, -0.0006, 0.0005, -0.0004, 0.0003, -0.0002, 0.0002, -0.0001, 0.0001, -0.0001, 0.0001,
        };
        // The alternating signs shift the jump of this harmonic saw to x = 0.5, where wave 8 has
        // its plain one.
        Shape(waves[7], [](double x) {
            double s = 0;
            for (int k = 1; k <= 35; ++k)
                s += a[k - 1] * std::sin(k * tau * x);
            return s;
        });
    }
    Shape(waves[8], [](double x) { return x < 0.5 ? 2 * x : 2 * x - 2; });
    for (int i = 0; i < kWaveSize; ++i)
    {
        const bool low = i < 2048;
        // The sine read at double speed, for the waves that fit a whole cycle into the first half.
        // The second half is silent in them, and 2 * i would pass the end of the table there.
        const uint16_t s2 = low ? S[2 * i] : 0;
        waves[9][i] = Doubled(S[i]);
        waves[10][i] = low ? S[i] : kWaveZero;
        waves[11][i] = low ? Doubled(S[i]) : kWaveZero;
        waves[12][i] = low ? s2 : kWaveZero;
        waves[13][i] = low ? Doubled(s2) : kWaveZero;
        waves[14][i] = low ? Positive(s2) : kWaveZero;
        waves[15][i] = low ? Positive(Doubled(s2)) : kWaveZero;
        waves[16][i] = Positive(S[i]);
        // Keeps the first and third quarters, the two in which the absolute sine rises from zero.
        waves[17][i] = (i < 1024 || (i >= 2048 && i < 3072)) ? Positive(S[i]) : kWaveZero;
        // Uses the exponent table as attenuation, so it must be filled already. The wave falls
        // from full level to near silence at the middle, then grows again, mirrored and negative.
        waves[18][i] = low ? exponent[i / 2] : static_cast<uint16_t>(exponent[(4095 - i) / 2] | kWaveNegative);
    }
    Additive(waves[19], {Harmonic{1, 0.0601}, {3, 0.3583}, {4, 0.3583}, {6, 0.3014}, {7, 0.0775}});
    Additive(waves[20], {Harmonic{1, 0.4659}, {2, 0.4713}, {4, 0.0271}, {5, 0.2057}, {7, 0.3617}});
    Additive(waves[21], {Harmonic{1, 0.8247}, {24, 0.0608}, {25, 0.0615}, {45, 0.0963}, {46, 0.0975}});
    Additive(waves[22], {Harmonic{6, 0.2074}, {7, 0.2197}, {11, 0.0565}, {12, 0.2327}, {15, 0.2074}, {16, 0.2248}});
    Additive(waves[23], {Harmonic{1, 0.6647}, {2, 0.2527}, {3, 0.3738}});
    Additive(waves[24], {Harmonic{2, 0.7342}, {3, 0.2546}, {5, 0.2142}});

    std::memset(detune, 0, sizeof detune);
    // Row n comes from text n - 1; row 0 keeps its zeros. Row 2, "3*15 2*8 1*8", fills zones 0 to
    // 30 and leaves 31 to 42 at 0.
    for (int n = 1; n <= 15; ++n)
    {
        const char* p = kDetuneRows[n - 1];
        int zone = 0;
        while (*p != '\0')
        {
            char* end = nullptr;
            // strtol() stops at '*' or a space and moves p on. The texts may hold only numbers,
            // '*' and spaces, since a character it cannot read would leave p in place and the loop
            // would not end.
            long value = std::strtol(p, &end, 10);
            long count = 1;
            p = end;
            if (*p == '*')
            {
                count = std::strtol(p + 1, &end, 10);
                p = end;
            }
            for (long c = 0; c < count && zone < 43; ++c)
                detune[n][zone++] = static_cast<int8_t>(value);
            while (*p == ' ')
                ++p;
        }
    }

    for (int z = 0; z < 32; ++z)
    {
        rateScale[0][z] = 0;
        // Integer division rounds down: row 5 at zone 31 is 155 / 8 = 19.
        for (int r : {1, 2, 4, 5, 6})
            rateScale[r][z] = static_cast<uint8_t>(r * z / 8);
        rateScale[3][z] = kRateScaleRow3[z];
        rateScale[7][z] = kRateScaleRow7[z];
    }
}

// The static object is built on the first call, with thousands of logarithms and sines. Prepare()
// makes that call early, so that later lookups only read.
const Built& Get()
{
    static const Built built;
    return built;
}

} // namespace

void Prepare()
{
    (void)Get();
}
const uint16_t* Exponent()
{
    return Get().exponent;
}
const uint16_t* ExponentStep()
{
    return Get().exponentStep;
}
// Out-of-range wave numbers are clamped to the first or last wave.
const uint16_t* Wave(int w)
{
    return Get().waves[w < 0 ? 0 : (w >= kWaveCount ? kWaveCount - 1 : w)];
}
// Only the row is masked; the caller must keep zone within 0 to 42.
int Detune(int n, int zone)
{
    return Get().detune[n & 15][zone];
}
const int8_t (*DetuneTable())[43]
{
    return Get().detune;
}
int RateScale(int row, int zone)
{
    return Get().rateScale[row & 7][zone & 31];
}

} // namespace Oskelund::KyvSynth::Tables
