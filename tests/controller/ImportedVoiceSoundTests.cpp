// Classic voice banks as users bring them: a 32-voice bank made here from
// known values is imported into presets, and each preset is played through
// the real bundle by kyv-host. The imported voices must sound as their fields
// say: audible and finite, at the played pitch, with the converter's macro
// routings doing nothing until a macro moves, and with envelopes at the speed
// of the engine's rate table.
#include "ControllerTestSupport.h"
#include "HostTestSupport.h"
#include "SoundMeasures.h"
#include "classicvoice_fixture.h"

#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/ClassicVoiceImport.h"
#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace classicvoicetest;
using Vorlake::JuceVorlakeLib::PresetData;

namespace
{

// Operator 1 alone (algorithm 32, every operator a carrier, the others at
// output level 0): a sine at ratio 1 that sustains at full level.
VoiceFields PlainVoice(const std::string& inName)
{
    VoiceFields v{};
    for (OperatorFields& o : v.op)
    {
        for (int k = 0; k < 4; ++k)
        {
            o.rate[k] = 99;
            o.level[k] = k < 3 ? 99 : 0;
        }
        o.breakPoint = 39;
        o.coarse = 1;
        o.detune = 7;
        o.outputLevel = 0;
    }
    v.op[0].outputLevel = 99;
    for (int k = 0; k < 4; ++k)
    {
        v.pitchRate[k] = 99;
        v.pitchLevel[k] = 50;
    }
    v.algorithm = 31;
    v.oscKeySync = 1;
    v.lfoSpeed = 35;
    v.lfoWave = 4;
    v.transpose = 24;
    v.name = inName;
    return v;
}

// Voices of the bank, all from known values.
constexpr int kOneSine = 0;   // the plain voice
constexpr int kSlowDecay = 1; // its carrier decays to silence at rate 40
constexpr int kFmPair = 2;    // a carrier and a modulator with their own decays

VoiceFields BankVoice(int inIndex)
{
    if (inIndex == kOneSine)
        return PlainVoice("ONE SINE");
    if (inIndex == kSlowDecay)
    {
        VoiceFields v = PlainVoice("SLOW DECAY");
        v.op[0].rate[1] = 40;
        v.op[0].level[1] = 0;
        v.op[0].level[2] = 0;
        return v;
    }
    VoiceFields v = PlainVoice("VOICE " + std::to_string(inIndex));
    if (inIndex == kFmPair)
    {
        v.algorithm = 0; // 2 > 1, 4 > 3 > ...
        v.feedback = 3;
        const std::uint8_t carrier[8] = {99, 50, 30, 60, 99, 80, 0, 0};
        const std::uint8_t modulator[8] = {99, 45, 35, 60, 99, 60, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            v.op[0].rate[k] = carrier[k];
            v.op[0].level[k] = carrier[4 + k];
            v.op[1].rate[k] = modulator[k];
            v.op[1].level[k] = modulator[4 + k];
        }
        v.op[1].outputLevel = 80;
        return v;
    }
    // Every algorithm, every operator sounding or modulating at its own ratio
    // and level, a little feedback, detune and an LFO.
    v.algorithm = static_cast<std::uint8_t>(inIndex % 32);
    v.feedback = static_cast<std::uint8_t>(inIndex % 8);
    for (int n = 0; n < 6; ++n)
    {
        OperatorFields& o = v.op[n];
        o.coarse = static_cast<std::uint8_t>(1 + (inIndex + n) % 4);
        o.fine = static_cast<std::uint8_t>((inIndex * 7 + n * 13) % 50);
        o.detune = static_cast<std::uint8_t>((inIndex + n) % 15);
        o.outputLevel = static_cast<std::uint8_t>(70 + (inIndex + 5 * n) % 30);
        o.rate[1] = static_cast<std::uint8_t>(40 + n * 5);
        o.level[1] = 85;
        o.velocitySens = static_cast<std::uint8_t>(n % 8);
    }
    v.lfoPmd = static_cast<std::uint8_t>(inIndex % 20);
    v.pitchModSens = static_cast<std::uint8_t>(inIndex % 8);
    return v;
}

class ImportedVoiceSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = hosttest::tempDir();
        Bytes data;
        for (int i = 0; i < 32; ++i)
        {
            const Bytes record = PackedRecord(BankVoice(i));
            data.insert(data.end(), record.begin(), record.end());
        }
        const std::filesystem::path bank = std::filesystem::path(mFolder) / "known.syx";
        WriteFile(bank, Dump(0x09, 0x20, 0x00, data));
        Oskelund::KyvPresetConvertor convertor;
        const auto result = Vorlake::JuceVorlakeLib::ImportClassicVoiceFile(&convertor, bank, mPresets, "Known", {});
        ASSERT_TRUE(result.Succeeded()) << result.mError;
        ASSERT_EQ(mPresets.size(), 32u);
    }

    // Writes the preset and renders one note of it; the WAV is read back.
    kyvhost::WavData Render(PresetData inPreset, const std::string& inFile, const std::string& inNote, double inSeconds)
    {
        const std::string preset = mFolder + "/" + inFile;
        EXPECT_TRUE(PresetData::WritePresetFile(preset, inPreset));
        const std::string wav = mFolder + "/" + inFile + ".wav";
        const hosttest::RunResult result =
            hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", std::to_string(inSeconds), "--note",
                               inNote, "--state-in", preset, "--settle", "50"},
                              controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << inFile << ": " << result.err;
        return kyvhost::readWav(wav);
    }

    std::string mFolder;
    std::vector<PresetData> mPresets;
};

TEST_F(ImportedVoiceSound, EveryVoiceOfABankPlaysFiniteAudibleSound)
{
    for (int i = 0; i < 32; ++i)
    {
        SCOPED_TRACE(mPresets[i].mId.mName);
        const kyvhost::WavData wav = Render(mPresets[i], "voice" + std::to_string(i), "60:0:0.6:100", 0.8);
        ASSERT_EQ(wav.channels, 2);
        EXPECT_TRUE(soundtest::AllFinite(wav));
        EXPECT_GT(soundtest::Rms(wav, 0.05, 0.6), 1e-3) << "silent";
    }
}

TEST_F(ImportedVoiceSound, ACarrierAtRatioOneSoundsAtThePlayedNote)
{
    const struct
    {
        int mNote;
        double mHz;
    } notes[] = {{69, 440.0}, {57, 220.0}, {76, 659.2551}};
    for (const auto& n : notes)
    {
        const kyvhost::WavData wav =
            Render(mPresets[kOneSine], "sine" + std::to_string(n.mNote), std::to_string(n.mNote) + ":0:1:100", 1.0);
        const double hz = hosttest::measureFrequency(wav.samples[0], wav.sampleRate, soundtest::At(wav, 0.1),
                                                     soundtest::At(wav, 0.9));
        EXPECT_NEAR(hz, n.mHz, n.mHz * 0.005) << "note " << n.mNote;
    }
}

// The converter routes the four macros to filter cutoffs, modulation level and
// envelope rates. At their default the macros sit at their centre, where the
// routings add nothing: the voice plays as if they were not there.
TEST_F(ImportedVoiceSound, MacroRoutingsAreInertAtTheMacrosDefault)
{
    for (const int voice : {kFmPair, kSlowDecay})
    {
        SCOPED_TRACE(mPresets[voice].mId.mName);
        PresetData without = mPresets[voice];
        for (const int slot : {17, 18, 19, 20})
            without.mValues["Mod Matrix Source " + std::to_string(slot)] = 0.0f;
        for (int slot = 17; slot <= 24; ++slot)
            without.mValues["Mod Matrix Destination " + std::to_string(slot)] = 0.0f;

        const kyvhost::WavData routed = Render(mPresets[voice], "routed", "60:0:1.2:100", 1.5);
        const kyvhost::WavData plain = Render(without, "plain", "60:0:1.2:100", 1.5);
        const double level = soundtest::Rms(plain, 0.0, 1.5);
        ASSERT_GT(level, 1e-3);
        EXPECT_NEAR(soundtest::Db(soundtest::Rms(routed, 0.0, 1.5)), soundtest::Db(level), 1.0);

        // The same envelope: window by window within 1 dB wherever it is audible.
        const std::vector<double> a = soundtest::Envelope(routed, 0.0, 1.5, 0.02);
        const std::vector<double> b = soundtest::Envelope(plain, 0.0, 1.5, 0.02);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            if (b[i] > level * 0.01)
            {
                EXPECT_NEAR(soundtest::Db(a[i]), soundtest::Db(b[i]), 1.0) << "window " << i;
            }
        }
    }
}

// A carrier decaying at classic rate 40 falls at the speed the engine's rate
// table gives: step B(q) per internal frame in 1/16384 attenuation units, q =
// trunc(rate x 164 / 256), B(q) = (4 + q % 4) << (q / 4); 256 attenuation
// units are one halving (6.02 dB) at 49094.8 frames per second.
TEST_F(ImportedVoiceSound, ASlowDecayFollowsTheEnvelopeRateTable)
{
    const int q = 40 * 164 / 256;
    const double step = static_cast<double>((4 + (q & 3)) << (q >> 2));
    const double expected = step / 16384.0 * (20.0 * std::log10(2.0) / 256.0) * 49094.8;

    const kyvhost::WavData wav = Render(mPresets[kSlowDecay], "decay", "69:0:2:100", 2.0);
    const double measured = soundtest::DecayDbPerSecond(wav, 0.2, 1.6);
    EXPECT_NEAR(measured, expected, expected * 0.15) << "expected " << expected << " dB/s";
}

} // namespace
