// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's 1972 indexed entries: 1962 normalised values and 10 data blocks.
// The plug-in binds its descriptors to these names, so they are exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorlake::Processor
{
// Maps the synth's repeated groups onto one flat index space and converts between normalised
// values, switches, choices and packed algorithm bytes. An index is the group's start, plus the
// group size times the instance, plus a position from the matching enum, so starts, sizes and
// enums must change together. The index helpers are constexpr, keep no state and check no ranges:
// a position or instance that is too large lands in a neighbouring group. Choice and Switch read a
// normalised value, while PackAlgorithm fills a block of kAlgMatrixSize bytes.
struct ParameterInfo;
}

namespace Oskelund::KyvSynth::Params
{

constexpr unsigned kParamCount = 1972;
constexpr unsigned kValueCount = 1962; // 0-1961 are values
constexpr unsigned kFirstData = 1962;  // 1962-1971 are data blocks

constexpr unsigned kFeedback = 0;
// Seven positions per LFO and a start of 1 leave room for two LFOs, at 1-7 and 8-14, before
// kLfo1PmDepth at 15.
constexpr unsigned kLfoStart = 1, kLfoSize = 7;
constexpr unsigned kLfo1PmDepth = 15, kLfo1AmDepth = 16, kPitchModSens = 17;
// Six operators of 154 entries fill 18-941, which is why kPitchEnvAmount is 942.
constexpr unsigned kOpStart = 18, kOpSize = 154, kOpCount = 6;
constexpr unsigned kOpEnvPos = 16; // operator position of envelope suffix 0
constexpr unsigned kPitchEnvAmount = 942;
// The pitch envelope and the two modulation envelopes must stay adjacent and in this order,
// because EnvIndex steps through them by kEnvSize: 943, 1070, 1197, ending at 1323.
constexpr unsigned kPitchEnvStart = 943, kEnvSize = 127;
constexpr unsigned kMod1EnvStart = 1070, kMod2EnvStart = 1197;
constexpr unsigned kModSourceStart = 1324, kModDestStart = 1348, kModAmountStart = 1372;
// 192 amounts over 24 slots make eight per slot; they fill 1372-1563, up to kModLevel.
constexpr unsigned kModSlots = 24, kModAmounts = 192;
constexpr unsigned kModLevel = 1564, kSeqBypass = 1565, kSeqSync = 1566, kSeqRate = 1567, kSeqRatio = 1568,
                   kSeqMode = 1569, kSeqFreeRun = 1570, kSeqSteps = 1571;
constexpr unsigned kSeqValueStart = 1572, kSeqRampStart = 1604, kSeqGateStart = 1636, kSeqSteps32 = 32;
constexpr unsigned kSeqState = 1668;
constexpr unsigned kArp = 1669, kArpHold = 1670, kArpSync = 1671, kArpRate = 1672, kArpRatio = 1673, kArpMode = 1674,
                   kArpOctave = 1675;
constexpr unsigned kKeyTranspose = 1676, kTuning = 1677, kMonoMode = 1678, kNumPoly = 1679, kNumUnison = 1680,
                   kUnisonDetune = 1681, kPitchBendRange = 1682, kPitchBendStep = 1683, kPortaMono = 1684,
                   kPortaPoly = 1685, kPortaGliss = 1686, kPortaTime = 1687, kDacMode = 1688, kFxMode = 1689;
// Four slots of 63 entries fill 1690-1941, so a new FxPos entry would shift kFxMix1 and everything
// after it.
constexpr unsigned kFxStart = 1690, kFxSize = 63, kFxSlotCount = 4;
constexpr unsigned kFxMix1 = 1942, kFxMix2 = 1943, kMasterVol = 1944, kVolPedal = 1945, kVelocityRange = 1946,
                   kAfterTouch = 1947, kPitchBend = 1948, kModWheel = 1949, kBreathCtrl = 1950, kSustainPedal = 1951,
                   kPortaPedal = 1952, kPresetLoading = 1953, kPanic = 1954, kAllNotesOff = 1955, kMacro1 = 1956,
                   kMtsHasMaster = 1960, kMtsRetuningMode = 1961;
// The gap from 1963 to 1969 holds six level scale blocks, as many as kOpCount.
constexpr unsigned kAlgMatrix = 1962, kOpLevelScaleData = 1963, kOscopeFreq = 1969, kOscopeSampleRate = 1970,
                   kOscopeStream = 1971;

// Data block sizes in bytes.
constexpr unsigned kAlgMatrixSize = 6, kLevelScaleDataSize = 384, kOscopeFreqSize = 24, kOscopeSampleRateSize = 4,
                   kOscopeStreamSize = 8;

// Positions inside a repeated group.
enum LfoPos : unsigned
{
    kLfoWave,
    kLfoRate,
    kLfoRatio,
    kLfoDelay,
    kLfoRetrig,
    kLfoSync,
    kLfoPhase
};

enum OpPos : unsigned
{
    kOpMute = 0,
    kOpOscBypass,
    kOpOscWave,
    kOpPolarity,
    kOpOscMode,
    kOpOscRetrig,
    kOpFreqCoarse,
    kOpFreqFine,
    kOpFreqFixed,
    kOpDetune,
    kOpPitchEnvBypass,
    kOpFilter,
    kOpFilterMode,
    kOpFilterKbdFollow,
    kOpFilterFreq,
    kOpFilterQ,
    // Positions 16-142 belong to the operator's embedded envelope (kOpEnvPos + kEnvSize = 143), so
    // numbering resumes here.
    kOpLevelScaleMode = 143,
    kOpLevelScaleBreakPt,
    kOpLevelScaleCurveL,
    kOpLevelScaleCurveR,
    kOpLevelScaleDepthL,
    kOpLevelScaleDepthR,
    kOpFeedback,
    kOpOutputLevel,
    kOpVelocitySens,
    kOpCarrierPan,
    kOpAmpModSens
};

// One layout serves all nine envelope slots. Names ending in 0 or 1 mark the first of a run, whose
// further members are reached by adding to it: kEnvKyvRate1 covers 4-7.
enum EnvPos : unsigned
{
    kEnvMode = 0,
    kEnvRateScale,
    kEnvRateMul,
    kEnvSyncRateMul,
    kEnvKyvRate1 = 4,
    kEnvKyvLevel1 = 8,
    kEnvKyvState = 12,
    kEnvKyvPos,
    kEnvAdsrDelay = 14,
    kEnvAdsrAttack,
    kEnvAdsrDecay,
    kEnvAdsrRelease,
    kEnvAdsrPeak,
    kEnvAdsrSustain,
    kEnvAdsrState,
    kEnvAdsrPos,
    kEnvMsegNum = 22,
    kEnvMsegSyncNum,
    kEnvMsegSync,
    kEnvMsegLoop,
    kEnvMsegLoopStart,
    kEnvMsegLoopEnd,
    kEnvMsegSyncLoopStart,
    kEnvMsegSyncLoopEnd,
    kEnvMsegBipolar,
    // Rates and curves have 15 entries per run, levels 16 (61-76), one more than the segments
    // between them.
    kEnvMsegRate1 = 31,
    kEnvMsegSyncRate1 = 46,
    kEnvMsegLevel0 = 61,
    kEnvMsegSyncLevel0 = 77,
    kEnvMsegCurve0 = 93,
    kEnvMsegSyncCurve0 = 108,
    kEnvMsegState = 123,
    kEnvMsegPos,
    kEnvMsegSyncState,
    kEnvMsegSyncPos
};

enum FxPos : unsigned
{
    kFxType = 0,
    kFxBypass,
    kFxDryWet,
    kFxAnalogDelayTime,
    kFxAnalogDelayFeedback,
    kFxAnalogDelayTone,
    kFxAnalogDelayRate,
    kFxAnalogDelayDepth,
    kFxChorusType,
    kFxChorusRate,
    kFxChorusAmount,
    kFxChorusDelay,
    kFxChorusStereoWidth,
    kFxDigiDelayTime,
    kFxDigiDelayRatio,
    kFxDigiDelayFeedback,
    kFxDigiDelaySync,
    kFxDigiDelayPingPong,
    kFxPhaserRate1,
    kFxPhaserRatio1,
    kFxPhaserDepth1,
    kFxPhaserRate2,
    kFxPhaserRatio2,
    kFxPhaserDepth2,
    kFxPhaserFeedback,
    kFxPhaserSync,
    kFxPhaserDualMode,
    kFxReverbDelay,
    kFxReverbSize,
    kFxReverbWidth,
    kFxReverbTone,
    kFxReverbTame,
    kFxReverbGain,
    kFxFilterMode,
    kFxFilterFreq,
    kFxFilterQ,
    kFxOverdriveDrive,
    kFxOverdriveTone,
    kFxOverdriveLevel,
    kFxFlangerRate,
    kFxFlangerDepth,
    kFxFlangerDelay,
    kFxFlangerFeedback,
    kFxDestroyRate,
    kFxDestroyBits,
    kFxDestroyDistort,
    kFxDestroyClip,
    kFxDestroyTone,
    kFxDestroyLevel,
    kFxEqLowFreq,
    kFxEqLowGain,
    kFxEqMidFreq,
    kFxEqMidWidth,
    kFxEqMidGain,
    kFxEqHighFreq,
    kFxEqHighGain,
    kFxCompInGain,
    kFxCompThresh,
    kFxCompRatio,
    kFxCompAttack,
    kFxCompRelease,
    kFxCompOutGain,
    kFxCompMeter
};

constexpr unsigned LfoIndex(unsigned lfo, unsigned pos)
{
    return kLfoStart + kLfoSize * lfo + pos;
}
constexpr unsigned OpIndex(unsigned op, unsigned pos)
{
    return kOpStart + kOpSize * op + pos;
}
// Operator 1, envelope position 2: 18 + 154 + 16 + 2 = 190.
constexpr unsigned OpEnvIndex(unsigned op, unsigned envPos)
{
    return OpIndex(op, kOpEnvPos + envPos);
}
// Envelope slot 0-5 (operators), 6 pitch, 7-8 modulation envelopes.
constexpr unsigned EnvIndex(unsigned slot, unsigned envPos)
{
    // The subtraction is unsigned and is reached only for slot 6 and up, so it can't wrap. Slot 7
    // at position 0 gives 943 + 127 = 1070, which is kMod1EnvStart.
    return slot < 6 ? OpEnvIndex(slot, envPos) : kPitchEnvStart + kEnvSize * (slot - 6) + envPos;
}
constexpr unsigned FxIndex(unsigned slot, unsigned pos)
{
    return kFxStart + kFxSize * slot + pos;
}

// Step count of an entry (0 = continuous, also for data blocks and invalid indices).
int StepCount(unsigned inIndex);
// Byte size of a data block, 0 for value parameters and invalid indices.
unsigned DataSize(unsigned inIndex);
// Writes the NUL-terminated name into out (at most inSize bytes). False for an invalid index.
bool FormatName(unsigned inIndex, char* out, std::size_t inSize);
std::string Name(unsigned inIndex);
// Fills a caller-preset ParameterInfo; false (nothing written) for an invalid index.
bool FillParameterInfo(unsigned inIndex, Vorlake::Processor::ParameterInfo* outInfo);

// Normalised choice of n values: min(int(v x n), n - 1).
inline int Choice(float v, int n)
{
    int i = static_cast<int>(v * static_cast<float>(n));
    // The upper cap is needed because v = 1 gives i = n: with n = 5, 1.0 yields 5 and becomes 4,
    // while 0.5 yields 2. Negative values give 0. n must be at least 1, since n = 0 would return
    // -1.
    return i < n - 1 ? (i < 0 ? 0 : i) : n - 1;
}
// Exactly 0.5 counts as on, the same threshold as Choice with n = 2.
inline bool Switch(float v)
{
    return v >= 0.5f;
}

// The algorithm data (kAlgMatrixSize bytes) of its seven 6-bit masks
// (carriers, then the modulators of each operator), packed low bits first.
inline void PackAlgorithm(const uint8_t inMasks[7], uint8_t outData[kAlgMatrixSize])
{
    // Seven masks take 42 bits, so the stream needs 64 bits; the top six bits of the last byte
    // stay 0.
    uint64_t stream = 0;
    for (int k = 0; k < 7; ++k)
        stream |= static_cast<uint64_t>(inMasks[k] & 0x3F) << (6 * k);
    // Shifting out bytes keeps the layout independent of the machine's byte order. Masks straddle
    // bytes: inMasks[1] = 0x3F alone gives 0xC0 in byte 0 and 0x0F in byte 1.
    for (unsigned i = 0; i < kAlgMatrixSize; ++i)
        outData[i] = static_cast<uint8_t>(stream >> (8 * i));
}

} // namespace Oskelund::KyvSynth::Params
