// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed tables of the voice engine: exponent and wave tables, pitch, level,
// velocity and rate tables. All values are integers in the engine's units.
#pragma once

#include <cstdint>

namespace Oskelund::KyvSynth::Tables
{

constexpr int kWaveCount = 25;
constexpr int kWaveSize = 4096;
constexpr int kWaveNegative = 0x4000; // bit 14 of a wave entry
constexpr int kWaveZero = 16383;      // magnitude of a zero sample

// Coarse frequency ratios 0.25 .. 64 in pitch units (1/4096 octave).
extern const int kCoarse[66];
// Output level attenuation per "OutputLevel" step 0-99.
extern const uint8_t kOutputLevel[100];
// Velocity attenuation with the velocity range flag, by velocity 0-127.
extern const uint8_t kVelocityRange[128];
// Velocity value by velocity attenuation 0-127.
extern const uint8_t kVelocityValue[128];
// Portamento rate and pitch envelope rate table (100 entries).
extern const uint8_t kRate[100];
// Pitch envelope level table (100 entries).
extern const uint8_t kPitchLevel[100];
// Level scaling curves by distance in groups of three keys.
extern const uint8_t kCurveExp[36];
extern const uint8_t kCurveLin[36];

// Exponent table: floor((2^(i/1024) - 1) x 16384).
const uint16_t* Exponent();
// The exponent step of an attenuated magnitude d (a wave magnitude, below
// 2^14, plus 4x an attenuation): (Exponent()[~d & 1023] | 0x4000) >> (d /
// 1024), which is 0 from d = kSilentStep on. Entries for every d below
// kSilentStep + 2^14, so any attenuation clamped to kSilentStep reads it.
constexpr int kSilentStep = 15 * 1024;
constexpr int kExponentSteps = kSilentStep + 16384;
const uint16_t* ExponentStep();
// Wave w (0-24): 4096 entries, bits 0-13 magnitude, bit 14 negative.
const uint16_t* Wave(int w);
// Detune offsets: row n (1-15), zone 0-42. Row 0 is all zero.
int Detune(int n, int zone);
// The whole detune table, rows of 43 zones.
const int8_t (*DetuneTable())[43];
// Rate scaling table: row 0-7 ("RateScale"), key zone 0-31.
int RateScale(int row, int zone);

// Builds the computed tables; call once before the audio thread runs.
void Prepare();

} // namespace Oskelund::KyvSynth::Tables
