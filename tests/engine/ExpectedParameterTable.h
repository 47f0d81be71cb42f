// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's parameter table written out independently of the engine's own
// generator: group by group, suffix by suffix, with step counts.
#pragma once

#include <string>
#include <vector>

namespace kyvtest
{

// Builds the expected parameter list as one flat vector in which the order of the calls fixes each
// entry's index. Small suffix tables are joined to prefixes such as "Op1" or "Fx2", so one table
// serves several groups. The envelope table is completed first, because the operators and the
// three further envelopes all reuse it. Value parameters come first, 1962 of them, followed by 10
// data parameters, 1972 entries in all. Moving, adding or dropping one entry shifts the index of
// everything after it.
struct ExpectedEntry
{
    std::string name;
    // 0 marks a parameter without steps. With N steps, the tests select step k by the value (k +
    // 0.5) / N, as in 3.5 / 16 for a "MsegNum" of 4 points.
    int steps;
    unsigned dataSize; // 0 for value parameters
};

inline std::vector<ExpectedEntry> ExpectedParameterTable()
{
    struct S
    {
        // Only a pointer is kept, so the text must outlive the suffix table. Literals do;
        // generated names need the storage set up further down.
        const char* suffix;
        int steps;
    };
    std::vector<ExpectedEntry> t;
    // Copies the name into the entry, so the finished table does not depend on the suffix tables,
    // and sets the data size to 0. Data parameters are therefore pushed directly.
    auto add = [&](const std::string& n, int steps) { t.push_back({n, steps, 0}); };

    const S lfo[] = {{"Wave", 6},   {"Rate", 100}, {"Ratio", 17}, {"Delay", 100},
                     {"Retrig", 2}, {"Sync", 2},   {"Phase", 0}};
    const S op[] = {{"Mute", 2},       {"OscBypass", 2},       {"OscWave", 25},       {"Polarity", 2},
                    {"OscMode", 2},    {"OscRetrig", 2},       {"FreqCoarse", 66},    {"FreqFine", 0},
                    {"FreqFixed", 0},  {"Detune", 31},         {"PitchEnvBypass", 2}, {"Filter", 2},
                    {"FilterMode", 3}, {"FilterKbdFollow", 2}, {"FilterFreq", 0},     {"FilterQ", 0}};
    // Kept apart from the first operator table because the envelope's entries sit between the two.
    const S opTail[] = {{"LevelScaleMode", 2},   {"LevelScaleBreakPt", 100}, {"LevelScaleCurveL", 4},
                        {"LevelScaleCurveR", 4}, {"LevelScaleDepthL", 100},  {"LevelScaleDepthR", 100},
                        {"Feedback", 0},         {"OutputLevel", 100},       {"VelocitySens", 8},
                        {"CarrierPan", 0},       {"AmpModSens", 4}};
    // A vector and not an array like its neighbours, since the numbered entries and the closing
    // state entries are appended below. These 31 come first.
    std::vector<S> env = {{"EnvMode", 3},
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
                          {"MsegBipolar", 2}};
    static std::vector<std::string> numbered; // keeps the c_str() alive
    // The vector is static, so names from an earlier call are still in it. Without the clear, a
    // third call would reach 3 * 92 = 276 names and outgrow the reserved space.
    numbered.clear();
    // Growth would move the strings, and a short string can keep its characters inside the object,
    // which would leave the pointers in env dangling. The runs below add 92 names, so 200 is
    // enough; raise it if they ever exceed that.
    numbered.reserve(200);
    auto run = [&](const char* base, int from, int to) {
        for (int k = from; k <= to; ++k)
        {
            numbered.push_back(std::string(base) + std::to_string(k));
            // The pointer is taken from the string already stored in the vector, not from a
            // temporary. The numbered entries all have no steps.
            env.push_back({numbered.back().c_str(), 0});
        }
    };
    // Sixteen points have fifteen segments between them, so rates and curves come in fifteens and
    // levels in sixteens. Rates count from 1, while levels and curves count from 0.
    run("MsegRate", 1, 15);
    run("MsegSyncRate", 1, 15);
    run("MsegLevel", 0, 15);
    run("MsegSyncLevel", 0, 15);
    run("MsegCurve", 0, 14);
    run("MsegSyncCurve", 0, 14);
    // These close the envelope group and must follow the runs. With them the table holds 31 + 92 +
    // 4 = 127 entries.
    env.push_back({"MsegState", 16});
    env.push_back({"MsegPos", 0});
    env.push_back({"MsegSyncState", 16});
    env.push_back({"MsegSyncPos", 0});

    add("Feedback", 0);
    for (int k = 1; k <= 2; ++k)
        for (const S& s : lfo)
            add("Lfo" + std::to_string(k) + s.suffix, s.steps);
    add("Lfo1PmDepth", 100);
    add("Lfo1AmDepth", 100);
    add("PitchModSens", 8);
    // Each operator is one contiguous group of 16 + 127 + 11 = 154 entries. Counting from 0,
    // "Op1Mute" is entry 18 and "Op2Mute" is 18 + 154 = 172.
    for (int k = 1; k <= 6; ++k)
    {
        const std::string p = "Op" + std::to_string(k);
        for (const S& s : op)
            add(p + s.suffix, s.steps);
        for (const S& s : env)
            add(p + s.suffix, s.steps);
        for (const S& s : opTail)
            add(p + s.suffix, s.steps);
    }
    add("PitchEnvAmount", 0);
    // The same 127 entries again for each prefix, without the operator's own settings around them.
    for (const char* p : {"Pitch", "Mod1", "Mod2"})
        for (const S& s : env)
            add(std::string(p) + s.suffix, s.steps);
    // The modulation entries are grouped by kind, not by slot: all sources, then all destinations,
    // then all amounts, so "ModSource2" directly follows "ModSource1".
    for (int k = 1; k <= 24; ++k)
        add("ModSource" + std::to_string(k), 30);
    for (int k = 1; k <= 24; ++k)
        add("ModDest" + std::to_string(k), 154);
    for (int k = 1; k <= 192; ++k)
        add("ModAmount" + std::to_string(k), 0);
    // Naming S in the first element lets the loop deduce the list's type; the plain braces after
    // it are then converted to S.
    for (S s : {S{"ModLevel", 0},
                {"SeqBypass", 2},
                {"SeqSync", 2},
                {"SeqRate", 0},
                {"SeqRatio", 17},
                {"SeqMode", 4},
                {"SeqFreeRun", 2},
                {"SeqSteps", 31}})
        add(s.suffix, s.steps);
    // Values, ramps and gates form three blocks of 32, so a step's three entries lie 32 apart.
    for (int k = 1; k <= 32; ++k)
        add("SeqValue" + std::to_string(k), 0);
    for (int k = 1; k <= 32; ++k)
        add("SeqRamp" + std::to_string(k), 2);
    for (int k = 1; k <= 32; ++k)
        add("SeqGate" + std::to_string(k), 2);
    add("SeqState", 0);
    for (S s :
         {S{"Arp", 2},      {"ArpHold", 2},    {"ArpSync", 2},       {"ArpRate", 0},         {"ArpRatio", 10},
          {"ArpMode", 6},   {"ArpOctave", 5},  {"KeyTranspose", 49}, {"Tuning", 128},        {"MonoMode", 2},
          {"NumPoly", 32},  {"NumUnison", 32}, {"UnisonDetune", 0},  {"PitchBendRange", 25}, {"PitchBendStep", 25},
          {"PortaMono", 2}, {"PortaPoly", 2},  {"PortaGliss", 2},    {"PortaTime", 100},     {"DacMode", 2},
          {"FxMode", 2}})
        add(s.suffix, s.steps);
    const S fx[] = {{"Type", 12},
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
                    {"CompMeter", 0}};
    // All four slots repeat the full table whatever effect they hold, 63 entries each: "Fx1Type"
    // is entry 1690 and "Fx2Type" is 1753.
    for (int k = 1; k <= 4; ++k)
        for (const S& s : fx)
            add("Fx" + std::to_string(k) + s.suffix, s.steps);
    for (S s :
         {S{"FxMix1", 0},    {"FxMix2", 0},        {"MasterVol", 0}, {"VolPedal", 0},      {"VelocityRange", 2},
          {"AfterTouch", 0}, {"PitchBend", 0},     {"ModWheel", 0},  {"BreathCtrl", 0},    {"SustainPedal", 0},
          {"PortaPedal", 2}, {"PresetLoading", 0}, {"Panic", 2},     {"AllNotesOff", 0},   {"Macro1", 0},
          {"Macro2", 0},     {"Macro3", 0},        {"Macro4", 0},    {"MTS_HasMaster", 2}, {"MTS_Retuning_Mode", 2}})
        add(s.suffix, s.steps);
    // Data parameters start here, at entry 1962, with 0 steps and a nonzero size, which is what
    // tells them from value parameters.
    t.push_back({"AlgMatrix", 0, 6});
    for (int k = 1; k <= 6; ++k)
        t.push_back({"Op" + std::to_string(k) + "LevelScaleData", 0, 384});
    t.push_back({"OscopeFreq", 0, 24});
    t.push_back({"OscopeSampleRate", 0, 4});
    t.push_back({"OscopeStream", 0, 8});
    return t;
}

} // namespace kyvtest
