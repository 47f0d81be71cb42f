// Classic FM voice fixtures made from known field values: single voice records,
// packed records (packed here independently of the importer), SysEx dumps with
// correct checksums, and files written into a test folder.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace classicvoicetest
{
using Bytes = std::vector<std::uint8_t>;

struct OperatorFields
{
    std::uint8_t rate[4];
    std::uint8_t level[4];
    std::uint8_t breakPoint, leftDepth, rightDepth, leftCurve, rightCurve, keyRateScaling;
    std::uint8_t ampModSens, velocitySens, outputLevel, oscMode, coarse, fine, detune;
};

struct VoiceFields
{
    OperatorFields op[6]; // op[0] is operator 1
    std::uint8_t pitchRate[4];
    std::uint8_t pitchLevel[4];
    std::uint8_t algorithm, feedback, oscKeySync, lfoSpeed, lfoDelay, lfoPmd, lfoAmd, lfoKeySync, lfoWave;
    std::uint8_t pitchModSens, transpose;
    std::string name; // up to 10 characters, padded with spaces
};

// The known voice. Operator N: rates 10N .. 10N + 3, levels 99, 90 - N, 50 + N,
// N, break point 30 + N, depths 5N and 99 - 5N, curves N % 4 and (N + 1) % 4,
// key rate scaling N, amplitude sensitivity N % 4, velocity sensitivity N,
// output level 99 - 3N, oscillator mode N % 2, coarse 5N, fine 11N, detune N + 7.
// Voice: pitch rates 91 .. 94, pitch levels 48 52 50 49, algorithm 22 (21),
// feedback 5, key sync on, LFO speed 37 delay 12 pitch depth 7 amp depth 3,
// LFO key sync on, wave 4, pitch sensitivity 6, transpose 24. The seed varies
// the name ("VOICE <seed>"), the algorithm ((21 + seed) % 32) and operator
// 1's first rate (10 + seed % 90), so the voices of a bank differ.
inline VoiceFields KnownVoice(int inSeed = 0)
{
    VoiceFields v{};
    for (int n = 1; n <= 6; ++n)
    {
        OperatorFields& o = v.op[n - 1];
        const auto b = [](int x) { return static_cast<std::uint8_t>(x); };
        for (int k = 0; k < 4; ++k)
            o.rate[k] = b(10 * n + k);
        o.level[0] = 99;
        o.level[1] = b(90 - n);
        o.level[2] = b(50 + n);
        o.level[3] = b(n);
        o.breakPoint = b(30 + n);
        o.leftDepth = b(5 * n);
        o.rightDepth = b(99 - 5 * n);
        o.leftCurve = b(n % 4);
        o.rightCurve = b((n + 1) % 4);
        o.keyRateScaling = b(n);
        o.ampModSens = b(n % 4);
        o.velocitySens = b(n);
        o.outputLevel = b(99 - 3 * n);
        o.oscMode = b(n % 2);
        o.coarse = b(5 * n);
        o.fine = b(11 * n);
        o.detune = b(n + 7);
    }
    v.pitchRate[0] = 91;
    v.pitchRate[1] = 92;
    v.pitchRate[2] = 93;
    v.pitchRate[3] = 94;
    v.pitchLevel[0] = 48;
    v.pitchLevel[1] = 52;
    v.pitchLevel[2] = 50;
    v.pitchLevel[3] = 49;
    v.algorithm = static_cast<std::uint8_t>((21 + inSeed) % 32);
    v.feedback = 5;
    v.oscKeySync = 1;
    v.lfoSpeed = 37;
    v.lfoDelay = 12;
    v.lfoPmd = 7;
    v.lfoAmd = 3;
    v.lfoKeySync = 1;
    v.lfoWave = 4;
    v.pitchModSens = 6;
    v.transpose = 24;
    v.op[0].rate[0] = static_cast<std::uint8_t>(10 + inSeed % 90);
    v.name = "VOICE " + std::to_string(inSeed);
    return v;
}

inline void PutName(const std::string& inName, std::uint8_t* outName)
{
    for (std::size_t i = 0; i < 10; ++i)
        outName[i] = i < inName.size() ? static_cast<std::uint8_t>(inName[i]) : ' ';
}

// The 155-byte unpacked record.
inline Bytes SingleRecord(const VoiceFields& inVoice)
{
    Bytes r(155, 0);
    for (int n = 1; n <= 6; ++n)
    {
        const OperatorFields& o = inVoice.op[n - 1];
        std::uint8_t* p = r.data() + (6 - n) * 21;
        for (int k = 0; k < 4; ++k)
        {
            p[k] = o.rate[k];
            p[4 + k] = o.level[k];
        }
        const std::uint8_t rest[] = {o.breakPoint,     o.leftDepth,  o.rightDepth,   o.leftCurve,   o.rightCurve,
                                     o.keyRateScaling, o.ampModSens, o.velocitySens, o.outputLevel, o.oscMode,
                                     o.coarse,         o.fine,       o.detune};
        std::copy(std::begin(rest), std::end(rest), p + 8);
    }
    for (int k = 0; k < 4; ++k)
    {
        r[126 + k] = inVoice.pitchRate[k];
        r[130 + k] = inVoice.pitchLevel[k];
    }
    const std::uint8_t voice[] = {inVoice.algorithm, inVoice.feedback,     inVoice.oscKeySync, inVoice.lfoSpeed,
                                  inVoice.lfoDelay,  inVoice.lfoPmd,       inVoice.lfoAmd,     inVoice.lfoKeySync,
                                  inVoice.lfoWave,   inVoice.pitchModSens, inVoice.transpose};
    std::copy(std::begin(voice), std::end(voice), r.begin() + 134);
    PutName(inVoice.name, r.data() + 145);
    return r;
}

// The 128-byte packed record.
inline Bytes PackedRecord(const VoiceFields& inVoice)
{
    Bytes r(128, 0);
    for (int n = 1; n <= 6; ++n)
    {
        const OperatorFields& o = inVoice.op[n - 1];
        std::uint8_t* p = r.data() + (6 - n) * 17;
        for (int k = 0; k < 4; ++k)
        {
            p[k] = o.rate[k];
            p[4 + k] = o.level[k];
        }
        p[8] = o.breakPoint;
        p[9] = o.leftDepth;
        p[10] = o.rightDepth;
        p[11] = static_cast<std::uint8_t>(o.leftCurve | o.rightCurve << 2);
        p[12] = static_cast<std::uint8_t>(o.keyRateScaling | o.detune << 3);
        p[13] = static_cast<std::uint8_t>(o.ampModSens | o.velocitySens << 2);
        p[14] = o.outputLevel;
        p[15] = static_cast<std::uint8_t>(o.oscMode | o.coarse << 1);
        p[16] = o.fine;
    }
    for (int k = 0; k < 4; ++k)
    {
        r[102 + k] = inVoice.pitchRate[k];
        r[106 + k] = inVoice.pitchLevel[k];
    }
    r[110] = inVoice.algorithm;
    r[111] = static_cast<std::uint8_t>(inVoice.feedback | inVoice.oscKeySync << 3);
    r[112] = inVoice.lfoSpeed;
    r[113] = inVoice.lfoDelay;
    r[114] = inVoice.lfoPmd;
    r[115] = inVoice.lfoAmd;
    r[116] = static_cast<std::uint8_t>(inVoice.lfoKeySync | inVoice.lfoWave << 1 | inVoice.pitchModSens << 4);
    r[117] = inVoice.transpose;
    PutName(inVoice.name, r.data() + 118);
    return r;
}

inline std::uint8_t Checksum(const Bytes& inData)
{
    unsigned sum = 0;
    for (const std::uint8_t b : inData)
        sum += b;
    return static_cast<std::uint8_t>((128 - (sum & 127)) & 127);
}

// F0 43 0n format count-high count-low data checksum F7.
inline Bytes Dump(std::uint8_t inFormat, std::uint8_t inCountHigh, std::uint8_t inCountLow, const Bytes& inData,
                  std::uint8_t inChannel = 0)
{
    Bytes d = {0xF0, 0x43, inChannel, inFormat, inCountHigh, inCountLow};
    d.insert(d.end(), inData.begin(), inData.end());
    d.push_back(Checksum(inData));
    d.push_back(0xF7);
    return d;
}

inline Bytes SingleDump(const VoiceFields& inVoice, std::uint8_t inChannel = 0)
{
    return Dump(0x00, 0x01, 0x1B, SingleRecord(inVoice), inChannel);
}

// 32 packed records of the known voices with seeds inFirstSeed ...
inline Bytes BankData(int inFirstSeed = 0)
{
    Bytes data;
    for (int i = 0; i < 32; ++i)
    {
        const Bytes record = PackedRecord(KnownVoice(inFirstSeed + i));
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}

inline Bytes BulkDump(int inFirstSeed = 0)
{
    return Dump(0x09, 0x20, 0x00, BankData(inFirstSeed));
}

inline Bytes Concat(std::initializer_list<Bytes> inParts)
{
    Bytes all;
    for (const Bytes& part : inParts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline void WriteFile(const std::filesystem::path& inPath, const Bytes& inBytes)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream stream(inPath, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(inBytes.data()), static_cast<std::streamsize>(inBytes.size()));
}

inline std::u16string WidePath(const std::filesystem::path& inPath)
{
    return inPath.u16string();
}
} // namespace classicvoicetest
