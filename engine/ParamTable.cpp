// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ParamTable.h"

#include "kyv/ProcessorInterface.h"

#include <cstdio>
#include <cstring>

namespace Oskelund::KyvSynth::Params
{
namespace
{

struct Entry
{
    const char* name;
    int steps;
};

// A run of numbered suffixes ("MsegRate1".."MsegRate15").
struct NumberedRun
{
    unsigned first; // first position of the run
    unsigned count;
    const char* base;
    int firstNumber;
};

constexpr Entry kLfoSuffixes[kLfoSize] = {
    {"Wave", 6}, {"Rate", 100}, {"Ratio", 17}, {"Delay", 100}, {"Retrig", 2}, {"Sync", 2}, {"Phase", 0},
};

constexpr Entry kLfoFixed[3] = {{"Lfo1PmDepth", 100}, {"Lfo1AmDepth", 100}, {"PitchModSens", 8}};

constexpr Entry kOpHead[16] = {
    {"Mute", 2},       {"OscBypass", 2},       {"OscWave", 25},       {"Polarity", 2},
    {"OscMode", 2},    {"OscRetrig", 2},       {"FreqCoarse", 66},    {"FreqFine", 0},
    {"FreqFixed", 0},  {"Detune", 31},         {"PitchEnvBypass", 2}, {"Filter", 2},
    {"FilterMode", 3}, {"FilterKbdFollow", 2}, {"FilterFreq", 0},     {"FilterQ", 0},
};

constexpr Entry kOpTail[11] = {
    {"LevelScaleMode", 2},     {"LevelScaleBreakPt", 100}, {"LevelScaleCurveL", 4}, {"LevelScaleCurveR", 4},
    {"LevelScaleDepthL", 100}, {"LevelScaleDepthR", 100},  {"Feedback", 0},         {"OutputLevel", 100},
    {"VelocitySens", 8},       {"CarrierPan", 0},          {"AmpModSens", 4},
};

// Envelope positions 0-30 and 123-126 carry plain names.
constexpr Entry kEnvHead[31] = {
    {"EnvMode", 3},
    {"RateScale", 8},
    {"RateMul", 0},
    {"SyncRateMul", 8},
    {"KyvRate1", 0},
    {"KyvRate2", 0},
    {"KyvRate3", 0},
    {"KyvRate4", 0},
    {"KyvLevel1", 0},
    {"KyvLevel2", 0},
    {"KyvLevel3", 0},
    {"KyvLevel4", 0},
    {"KyvState", 6},
    {"KyvPos", 0},
    {"AdsrDelay", 0},
    {"AdsrAttack", 0},
    {"AdsrDecay", 0},
    {"AdsrRelease", 0},
    {"AdsrPeak", 0},
    {"AdsrSustain", 0},
    {"AdsrState", 6},
    {"AdsrPos", 0},
    {"MsegNum", 16},
    {"MsegSyncNum", 16},
    {"MsegSync", 2},
    {"MsegLoop", 2},
    {"MsegLoopStart", 16},
    {"MsegLoopEnd", 16},
    {"MsegSyncLoopStart", 16},
    {"MsegSyncLoopEnd", 16},
    {"MsegBipolar", 2},
};
constexpr NumberedRun kEnvRuns[6] = {
    {31, 15, "MsegRate", 1},      {46, 15, "MsegSyncRate", 1}, {61, 16, "MsegLevel", 0},
    {77, 16, "MsegSyncLevel", 0}, {93, 15, "MsegCurve", 0},    {108, 15, "MsegSyncCurve", 0},
};
constexpr Entry kEnvTail[4] = {{"MsegState", 16}, {"MsegPos", 0}, {"MsegSyncState", 16}, {"MsegSyncPos", 0}};

constexpr Entry kSeqFixed[8] = {
    {"ModLevel", 0},  {"SeqBypass", 2}, {"SeqSync", 2},    {"SeqRate", 0},
    {"SeqRatio", 17}, {"SeqMode", 4},   {"SeqFreeRun", 2}, {"SeqSteps", 31},
};

constexpr Entry kArpVoice[21] = {
    {"Arp", 2},       {"ArpHold", 2},    {"ArpSync", 2},       {"ArpRate", 0},         {"ArpRatio", 10},
    {"ArpMode", 6},   {"ArpOctave", 5},  {"KeyTranspose", 49}, {"Tuning", 128},        {"MonoMode", 2},
    {"NumPoly", 32},  {"NumUnison", 32}, {"UnisonDetune", 0},  {"PitchBendRange", 25}, {"PitchBendStep", 25},
    {"PortaMono", 2}, {"PortaPoly", 2},  {"PortaGliss", 2},    {"PortaTime", 100},     {"DacMode", 2},
    {"FxMode", 2},
};

constexpr Entry kFxSuffixes[kFxSize] = {
    {"Type", 12},
    {"Bypass", 2},
    {"DryWet", 0},
    {"AnalogDelayTime", 0},
    {"AnalogDelayFeedback", 0},
    {"AnalogDelayTone", 0},
    {"AnalogDelayRate", 0},
    {"AnalogDelayDepth", 0},
    {"ChorusType", 3},
    {"ChorusRate", 0},
    {"ChorusAmount", 0},
    {"ChorusDelay", 0},
    {"ChorusStereoWidth", 0},
    {"DigiDelayTime", 0},
    {"DigiDelayRatio", 17},
    {"DigiDelayFeedback", 0},
    {"DigiDelaySync", 2},
    {"DigiDelayPingPong", 2},
    {"PhaserRate1", 0},
    {"PhaserRatio1", 0},
    {"PhaserDepth1", 0},
    {"PhaserRate2", 0},
    {"PhaserRatio2", 0},
    {"PhaserDepth2", 0},
    {"PhaserFeedback", 0},
    {"PhaserSync", 2},
    {"PhaserDualMode", 2},
    {"ReverbDelay", 0},
    {"ReverbSize", 0},
    {"ReverbWidth", 0},
    {"ReverbTone", 0},
    {"ReverbTame", 2},
    {"ReverbGain", 0},
    {"FilterMode", 3},
    {"FilterFreq", 0},
    {"FilterQ", 0},
    {"OverdriveDrive", 0},
    {"OverdriveTone", 0},
    {"OverdriveLevel", 0},
    {"FlangerRate", 0},
    {"FlangerDepth", 0},
    {"FlangerDelay", 0},
    {"FlangerFeedback", 0},
    {"DestroyRate", 0},
    {"DestroyBits", 13},
    {"DestroyDistort", 0},
    {"DestroyClip", 0},
    {"DestroyTone", 0},
    {"DestroyLevel", 0},
    {"EqLowFreq", 0},
    {"EqLowGain", 0},
    {"EqMidFreq", 0},
    {"EqMidWidth", 0},
    {"EqMidGain", 0},
    {"EqHighFreq", 0},
    {"EqHighGain", 0},
    {"CompInGain", 0},
    {"CompThresh", 0},
    {"CompRatio", 0},
    {"CompAttack", 0},
    {"CompRelease", 0},
    {"CompOutGain", 0},
    {"CompMeter", 0},
};

constexpr Entry kGlobalTail[20] = {
    {"FxMix1", 0},     {"FxMix2", 0},        {"MasterVol", 0}, {"VolPedal", 0},      {"VelocityRange", 2},
    {"AfterTouch", 0}, {"PitchBend", 0},     {"ModWheel", 0},  {"BreathCtrl", 0},    {"SustainPedal", 0},
    {"PortaPedal", 2}, {"PresetLoading", 0}, {"Panic", 2},     {"AllNotesOff", 0},   {"Macro1", 0},
    {"Macro2", 0},     {"Macro3", 0},        {"Macro4", 0},    {"MTS_HasMaster", 2}, {"MTS_Retuning_Mode", 2},
};

struct DataEntry
{
    const char* name;
    unsigned size;
};
constexpr DataEntry kDataBlocks[10] = {
    {"AlgMatrix", kAlgMatrixSize},
    {"Op1LevelScaleData", kLevelScaleDataSize},
    {"Op2LevelScaleData", kLevelScaleDataSize},
    {"Op3LevelScaleData", kLevelScaleDataSize},
    {"Op4LevelScaleData", kLevelScaleDataSize},
    {"Op5LevelScaleData", kLevelScaleDataSize},
    {"Op6LevelScaleData", kLevelScaleDataSize},
    {"OscopeFreq", kOscopeFreqSize},
    {"OscopeSampleRate", kOscopeSampleRateSize},
    {"OscopeStream", kOscopeStreamSize},
};

// A decomposed entry: prefix (may be empty), a suffix and an optional number.
struct Parts
{
    char prefix[8];
    const char* suffix;
    int number; // -1: none
    int steps;
};

void Prefix(Parts& p, const char* fmt, unsigned n)
{
    std::snprintf(p.prefix, sizeof p.prefix, fmt, n);
}

void EnvParts(unsigned pos, Parts& p)
{
    p.number = -1;
    if (pos < 31)
    {
        p.suffix = kEnvHead[pos].name;
        p.steps = kEnvHead[pos].steps;
        return;
    }
    for (const NumberedRun& run : kEnvRuns)
    {
        if (pos >= run.first && pos < run.first + run.count)
        {
            p.suffix = run.base;
            p.number = run.firstNumber + static_cast<int>(pos - run.first);
            p.steps = 0;
            return;
        }
    }
    p.suffix = kEnvTail[pos - 123].name;
    p.steps = kEnvTail[pos - 123].steps;
}

bool Decompose(unsigned i, Parts& p)
{
    p.prefix[0] = '\0';
    p.number = -1;
    p.steps = 0;
    if (i == kFeedback)
    {
        p.suffix = "Feedback";
    }
    else if (i < kLfo1PmDepth)
    {
        unsigned k = (i - kLfoStart) / kLfoSize, pos = (i - kLfoStart) % kLfoSize;
        Prefix(p, "Lfo%u", k + 1);
        p.suffix = kLfoSuffixes[pos].name;
        p.steps = kLfoSuffixes[pos].steps;
    }
    else if (i < kOpStart)
    {
        p.suffix = kLfoFixed[i - kLfo1PmDepth].name;
        p.steps = kLfoFixed[i - kLfo1PmDepth].steps;
    }
    else if (i < kPitchEnvAmount)
    {
        unsigned k = (i - kOpStart) / kOpSize, pos = (i - kOpStart) % kOpSize;
        Prefix(p, "Op%u", k + 1);
        if (pos < kOpEnvPos)
        {
            p.suffix = kOpHead[pos].name;
            p.steps = kOpHead[pos].steps;
        }
        else if (pos < kOpLevelScaleMode)
        {
            EnvParts(pos - kOpEnvPos, p);
        }
        else
        {
            p.suffix = kOpTail[pos - kOpLevelScaleMode].name;
            p.steps = kOpTail[pos - kOpLevelScaleMode].steps;
        }
    }
    else if (i == kPitchEnvAmount)
    {
        p.suffix = "PitchEnvAmount";
    }
    else if (i < kModSourceStart)
    {
        unsigned block = (i - kPitchEnvStart) / kEnvSize, pos = (i - kPitchEnvStart) % kEnvSize;
        if (block == 0)
            Prefix(p, "Pitch", 0);
        else
            Prefix(p, "Mod%u", block);
        EnvParts(pos, p);
    }
    else if (i < kModDestStart)
    {
        p.suffix = "ModSource";
        p.number = static_cast<int>(i - kModSourceStart + 1);
        p.steps = 30;
    }
    else if (i < kModAmountStart)
    {
        p.suffix = "ModDest";
        p.number = static_cast<int>(i - kModDestStart + 1);
        p.steps = 154;
    }
    else if (i < kModLevel)
    {
        p.suffix = "ModAmount";
        p.number = static_cast<int>(i - kModAmountStart + 1);
    }
    else if (i < kSeqValueStart)
    {
        p.suffix = kSeqFixed[i - kModLevel].name;
        p.steps = kSeqFixed[i - kModLevel].steps;
    }
    else if (i < kSeqRampStart)
    {
        p.suffix = "SeqValue";
        p.number = static_cast<int>(i - kSeqValueStart + 1);
    }
    else if (i < kSeqGateStart)
    {
        p.suffix = "SeqRamp";
        p.number = static_cast<int>(i - kSeqRampStart + 1);
        p.steps = 2;
    }
    else if (i < kSeqState)
    {
        p.suffix = "SeqGate";
        p.number = static_cast<int>(i - kSeqGateStart + 1);
        p.steps = 2;
    }
    else if (i == kSeqState)
    {
        p.suffix = "SeqState";
    }
    else if (i < kFxStart)
    {
        p.suffix = kArpVoice[i - kArp].name;
        p.steps = kArpVoice[i - kArp].steps;
    }
    else if (i < kFxMix1)
    {
        unsigned k = (i - kFxStart) / kFxSize, pos = (i - kFxStart) % kFxSize;
        Prefix(p, "Fx%u", k + 1);
        p.suffix = kFxSuffixes[pos].name;
        p.steps = kFxSuffixes[pos].steps;
    }
    else if (i < kFirstData)
    {
        p.suffix = kGlobalTail[i - kFxMix1].name;
        p.steps = kGlobalTail[i - kFxMix1].steps;
    }
    else if (i < kParamCount)
    {
        p.suffix = kDataBlocks[i - kFirstData].name;
    }
    else
    {
        return false;
    }
    return true;
}

} // namespace

int StepCount(unsigned inIndex)
{
    Parts p;
    return Decompose(inIndex, p) ? p.steps : 0;
}

unsigned DataSize(unsigned inIndex)
{
    return inIndex >= kFirstData && inIndex < kParamCount ? kDataBlocks[inIndex - kFirstData].size : 0;
}

bool FormatName(unsigned inIndex, char* out, std::size_t inSize)
{
    Parts p;
    if (!Decompose(inIndex, p) || inSize == 0)
        return false;
    if (p.number >= 0)
        std::snprintf(out, inSize, "%s%s%d", p.prefix, p.suffix, p.number);
    else
        std::snprintf(out, inSize, "%s%s", p.prefix, p.suffix);
    return true;
}

std::string Name(unsigned inIndex)
{
    char buffer[256];
    return FormatName(inIndex, buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool FillParameterInfo(unsigned inIndex, Vorlake::Processor::ParameterInfo* outInfo)
{
    if (outInfo == nullptr || inIndex >= kParamCount)
        return false;
    FormatName(inIndex, outInfo->mName, sizeof outInfo->mName);
    if (inIndex >= kFirstData)
    {
        outInfo->mKind = Vorlake::Processor::kParameterKindData;
        outInfo->mDataSize = DataSize(inIndex);
        return true;
    }
    int steps = StepCount(inIndex);
    if (steps != 0)
        outInfo->mStepCount = steps;
    return true;
}

} // namespace Oskelund::KyvSynth::Params
