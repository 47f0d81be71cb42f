// Classic voice to KYV V parameter conversion: the values the voice decides,
// tested per parameter against hand-computed values of the known voice, the
// limits of out-of-range fields, the fixed part of the list and the data
// parameters.
#include "Preset/ClassicVoiceConversion.h"

#include "classicvoice_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace Oskelund;
using namespace classicvoicetest;

namespace
{
// Flattens the converted list into a map for lookup by name. The assignment overwrites, so when a
// name comes twice the later pair stays, the same result as applying the list in order. The length
// handed on is fixed at 128, so inPacked must hold at least one whole packed voice.
std::map<std::string, float> Convert(const Bytes& inPacked)
{
    ClassicVoiceParameters list;
    ConvertClassicVoiceParameters(ClassicPackedVoice(inPacked.data(), 128), list);
    std::map<std::string, float> values;
    for (const auto& [name, value] : list)
        values[name] = value;
    return values;
}

// Inverse of Hz = 0.37 + 19999.63 * value^3, where 0 gives 0.37 Hz and 1 gives 20000 Hz. The
// frequency is ten to the power inExponent; the callers build that from the low two bits of coarse
// plus fine / 100. Exponent 1.11 is 12.88 Hz, and the cube root of 12.51 / 19999.63 is about
// 0.0855.
float FixedFrequency(double inExponent)
{
    return static_cast<float>(std::cbrt((std::pow(10.0, inExponent) - 0.37) / 19999.63));
}

struct Expected
{
    const char* mName;
    float mValue;
};

// Looks at the listed names only, so a test can pick out a few parameters. The tolerance is
// absolute: 1e-6 absorbs float rounding in quotients such as 10.0f / 99, yet stays far below one
// step of a scale as fine as 1 / 153.
void ExpectValues(const std::map<std::string, float>& inValues, std::initializer_list<Expected> inExpected)
{
    for (const Expected& e : inExpected)
    {
        const auto found = inValues.find(e.mName);
        // Has to be an ASSERT because the next line dereferences found. It returns from this
        // helper only: after a missing name the rest of the list is skipped, but the calling test
        // goes on.
        ASSERT_NE(found, inValues.end()) << e.mName;
        EXPECT_NEAR(found->second, e.mValue, 1e-6) << e.mName;
    }
}
} // namespace

// Stepped fields are expected as field / highest value, so 0..99 is divided by 99, 0..7 by 7 and
// 0..3 by 3. Coarse sits one step higher on a scale of 65: coarse 5 is 6 / 65, and its low two
// bits are the 1 in the exponent 1.11. In the same way coarse 30 is 31 / 65 and gives the 2 in
// 2.66.
TEST(ClassicVoiceConversion, KnownVoiceOperatorValues)
{
    // Operator 1 (last in the record, fixed frequency) and operator 6 (first,
    // ratio mode) of the known voice, so a swapped operator order shows.
    const auto values = Convert(PackedRecord(KnownVoice(0)));
    // "Freq Fixed" is expected for operator 6 as well, although it is in ratio mode, so both
    // frequency forms are filled whatever the mode. Operators 3 and 4 check the middle of the
    // record, and operator 4 adds the curve value 0, so that 0, 1/3, 2/3 and 1 all occur.
    ExpectValues(values, {
                             {"Op 1 Mute", 1.0f},
                             {"Op 1 Osc On/Off", 1.0f},
                             {"Op 1 Osc Wave", 0.0f},
                             {"Op 1 Polarity", 0.0f},
                             {"Op 1 Osc Mode", 1.0f},
                             {"Op 1 Osc Retrig", 1.0f},
                             {"Op 1 Freq Coarse", 6.0f / 65},
                             {"Op 1 Freq Fine", 0.11f},
                             {"Op 1 Freq Fixed", FixedFrequency(1.11)},
                             {"Op 1 Detune", 16.0f / 30},
                             {"Op 1 EG Mode", 0.0f},
                             {"Op 1 EG Rate 1", 10.0f / 99},
                             {"Op 1 EG Rate 2", 11.0f / 99},
                             {"Op 1 EG Rate 3", 12.0f / 99},
                             {"Op 1 EG Rate 4", 13.0f / 99},
                             {"Op 1 EG Level 1", 1.0f},
                             {"Op 1 EG Level 2", 89.0f / 99},
                             {"Op 1 EG Level 3", 51.0f / 99},
                             {"Op 1 EG Level 4", 1.0f / 99},
                             {"Op 1 Level Scaling Mode", 0.0f},
                             {"Op 1 Level Scale Break Point", 31.0f / 99},
                             {"Op 1 Level Scale Depth L", 5.0f / 99},
                             {"Op 1 Level Scale Depth R", 94.0f / 99},
                             {"Op 1 Level Scale Curve L", 1.0f / 3},
                             {"Op 1 Level Scale Curve R", 2.0f / 3},
                             {"Op 1 Key Rate Scale", 1.0f / 7},
                             {"Op 1 Rate Multiply", 0.5f},
                             {"Op 1 Output Level", 96.0f / 99},
                             {"Op 1 Velocity Sens", 1.0f / 7},
                             {"Op 1 Amp Mod Sens", 1.0f / 3},
                             {"Op 1 Feedback", 0.0f},
                             {"Op 1 Carrier Pan", 0.5f},
                             {"Op 1 Pitch EG On/Off", 1.0f},

                             {"Op 6 Osc Mode", 0.0f},
                             {"Op 6 Freq Coarse", 31.0f / 65},
                             {"Op 6 Freq Fine", 0.66f},
                             {"Op 6 Freq Fixed", FixedFrequency(2.66)},
                             {"Op 6 Detune", 21.0f / 30},
                             {"Op 6 EG Rate 1", 60.0f / 99},
                             {"Op 6 EG Rate 4", 63.0f / 99},
                             {"Op 6 EG Level 2", 84.0f / 99},
                             {"Op 6 EG Level 3", 56.0f / 99},
                             {"Op 6 EG Level 4", 6.0f / 99},
                             {"Op 6 Level Scale Break Point", 36.0f / 99},
                             {"Op 6 Level Scale Depth L", 30.0f / 99},
                             {"Op 6 Level Scale Depth R", 69.0f / 99},
                             {"Op 6 Level Scale Curve L", 2.0f / 3},
                             {"Op 6 Level Scale Curve R", 1.0f},
                             {"Op 6 Key Rate Scale", 6.0f / 7},
                             {"Op 6 Output Level", 81.0f / 99},
                             {"Op 6 Velocity Sens", 6.0f / 7},
                             {"Op 6 Amp Mod Sens", 2.0f / 3},

                             {"Op 3 Freq Coarse", 16.0f / 65},
                             {"Op 3 Output Level", 90.0f / 99},
                             {"Op 4 Level Scale Curve L", 0.0f},
                             {"Op 4 Level Scale Curve R", 1.0f / 3},
                         });
}

TEST(ClassicVoiceConversion, KnownVoiceVoiceValues)
{
    const auto values = Convert(PackedRecord(KnownVoice(0)));
    // The algorithm field counts from zero: 21 / 31 is algorithm 22, the one whose matrix the data
    // parameter test expects. Wave 4 of 0..5 gives 0.8, and transpose 24 of 0..48 gives 0.5.
    // Master Tuning is 64 / 127, about 0.5039, and not an exact half.
    ExpectValues(values, {
                             {"Algorithm", 21.0f / 31},
                             {"Feedback", 5.0f / 7},
                             {"Pitch EG Mode", 0.0f},
                             {"Pitch EG Rate 1", 91.0f / 99},
                             {"Pitch EG Rate 2", 92.0f / 99},
                             {"Pitch EG Rate 3", 93.0f / 99},
                             {"Pitch EG Rate 4", 94.0f / 99},
                             {"Pitch EG Level 1", 48.0f / 99},
                             {"Pitch EG Level 2", 52.0f / 99},
                             {"Pitch EG Level 3", 50.0f / 99},
                             {"Pitch EG Level 4", 49.0f / 99},
                             {"Pitch Key Rate Scale", 0.0f},
                             {"Pitch Rate Multiply", 0.5f},
                             {"Pitch EG", 1.0f},
                             {"LFO 1 Wave", 0.8f},
                             {"LFO 1 Rate", 37.0f / 99},
                             {"LFO 1 Delay", 12.0f / 99},
                             {"LFO 1 PMD", 7.0f / 99},
                             {"LFO 1 AMD", 3.0f / 99},
                             {"LFO 1 Retrig", 1.0f},
                             {"LFO 1 Sync", 0.0f},
                             {"Pitch Mod Sens", 6.0f / 7},
                             {"Key Transpose", 0.5f},
                             {"Master Tuning", 64.0f / 127},
                             {"Poly Mode", 1.0f},
                             {"Pitch Bend Range", 1.0f / 12},
                             {"Polyphony", 8.0f / 9},
                         });
}

// Edits the packed bytes directly, because the limits apply to what a file holds. Each limited
// field must end at the top of its scale instead of giving a value above 1 or wrapping round.
TEST(ClassicVoiceConversion, OutOfRangeFieldsAreLimited)
{
    // Raw files can hold any 7-bit value; the classic ranges end at 99, 14,
    // 5 and 48.
    Bytes v = PackedRecord(KnownVoice(0));
    // Operators lie in the record from 6 down to 1 at 17 bytes each, so operator n starts at (6 -
    // n) * 17: operator 1 at 85, operator 2 at 68. The fields of the whole voice follow from byte
    // 102.
    std::uint8_t* op1 = v.data() + 5 * 17;
    op1[0] = 120;          // rate 1
    op1[5] = 127;          // level 2
    op1[9] = 100;          // left depth
    // The shift binds tighter than the bitwise or, so this is 120 | 7 = 127: detune in the bits
    // from 3 up, key rate scaling in the low three. Detune 15 is cut to 14, while 7 is a legal
    // scaling and must pass unchanged.
    op1[12] = 15 << 3 | 7; // detune 15, key rate scaling 7
    op1[14] = 110;         // output level
    op1[15] = 3 << 1 | 1;  // fixed mode, coarse 3
    op1[16] = 99;          // fine 99
    std::uint8_t* op2 = v.data() + 4 * 17;
    // Bit 0 is the mode and coarse starts at bit 1. Coarse 31 is the largest that five bits can
    // hold, so it needs no limit and becomes 32 / 65.
    op2[15] = 31 << 1; // ratio mode, coarse 31
    op2[16] = 127;     // fine above 99
    v[110] = 127;      // algorithm 31 plus stray upper bits
    // The low three bits are feedback and bit 3 is key sync; the three bits above must not leak
    // into either value.
    v[111] = 0x7F;     // feedback 7, key sync, stray bits
    v[112] = 100;      // LFO speed
    v[117] = 60;       // transpose above 48
    struct WaveCase
    {
        std::uint8_t mField;
        float mValue;
    };
    // The first element names its type so that the list's type can be deduced for the others.
    // Waves 6 and 7 fit the three-bit field but lie above the last wave, 5, and must give the same
    // 1.0 as wave 5.
    for (const WaveCase w : {WaveCase{0, 0.0f}, {5, 1.0f}, {6, 1.0f}, {7, 1.0f}})
    {
        // The wave starts at bit 1, so wave 5 is stored as 10. The assignment replaces the whole
        // byte and clears the other fields in it.
        v[116] = static_cast<std::uint8_t>(w.mField << 1);
        const auto values = Convert(v);
        ExpectValues(values, {{"LFO 1 Wave", w.mValue}});
    }
    // Converts all edits above together. Byte 116 still holds wave 7 from the last round of the
    // loop, which the values below do not depend on.
    const auto values = Convert(v);
    // Rate 120 is cut to 99 and gives 1.0; detune 15 is cut to 14, which is 22 / 30. Both fixed
    // frequencies use 3.99: operator 1 has coarse 3 and fine 99, operator 2 has coarse 31, whose
    // low two bits are 3, and fine 127 cut to 99. Operator 4 was not edited and shows the key sync
    // bit reaching the operators.
    ExpectValues(values, {
                             {"Op 1 EG Rate 1", 1.0f},
                             {"Op 1 EG Level 2", 1.0f},
                             {"Op 1 Level Scale Depth L", 1.0f},
                             {"Op 1 Detune", 22.0f / 30},
                             {"Op 1 Key Rate Scale", 1.0f},
                             {"Op 1 Output Level", 1.0f},
                             {"Op 1 Freq Coarse", 4.0f / 65},
                             {"Op 1 Freq Fine", 0.99f},
                             {"Op 1 Freq Fixed", FixedFrequency(3.99)},
                             {"Op 2 Freq Coarse", 32.0f / 65},
                             {"Op 2 Freq Fine", 0.99f},
                             {"Op 2 Freq Fixed", FixedFrequency(3.99)},
                             {"Algorithm", 1.0f},
                             {"Feedback", 1.0f},
                             {"Op 4 Osc Retrig", 1.0f},
                             {"LFO 1 Rate", 1.0f},
                             {"Key Transpose", 1.0f},
                         });

    ClassicVoiceStringParameters texts;
    ConvertClassicVoiceStringParameters(ClassicPackedVoice(v.data(), 128), MakeDefaultLevelScalingBlock(), texts);
    EXPECT_EQ(texts[4].second, std::string("\x3F\x00\x00\x00\x00\x02", 6)); // last algorithm
}

// Checks the list itself, since the map from Convert hides both the order and the repeated names.
TEST(ClassicVoiceConversion, ListOrderAndFixedValues)
{
    ClassicVoiceParameters list;
    const Bytes v = PackedRecord(KnownVoice(0));
    ConvertClassicVoiceParameters(ClassicPackedVoice(v.data(), 128), list);
    // The fixed indices below rely on this size, so a wrong one ends the test here.
    ASSERT_EQ(list.size(), kClassicVoiceParameterCount);
    EXPECT_EQ(list.front().first, "Algorithm");
    EXPECT_EQ(list[2].first, "Op 1 Mute");
    // Two voice entries come first, then 34 per operator: operator 2 starts at index 36, and the
    // pitch block at 2 + 204 = 206.
    EXPECT_EQ(list[2 + 34].first, "Op 2 Mute");
    EXPECT_EQ(list[2 + 6 * 34].first, "Pitch EG Mode");
    EXPECT_EQ(list.back().first, "Mod Matrix Amount 160");

    // Only "Seq On/Off" and the six filter switches come twice; applied in
    // order the later pair wins.
    std::map<std::string, int> seen;
    for (const auto& [name, value] : list)
        ++seen[name];
    std::set<std::string> twice;
    for (const auto& [name, count] : seen)
        if (count > 1)
            twice.insert(name);
    EXPECT_EQ(twice,
              (std::set<std::string>{"Seq On/Off", "Op 1 Filter On/Off", "Op 2 Filter On/Off", "Op 3 Filter On/Off",
                                     "Op 4 Filter On/Off", "Op 5 Filter On/Off", "Op 6 Filter On/Off"}));
    // Together with the list size checked above this proves that the seven names come exactly
    // twice: a third copy of one would lower the number of distinct names further.
    EXPECT_EQ(seen.size(), kClassicVoiceParameterCount - 7);

    const auto values = Convert(v);
    // For the repeated names these are the later values, as Convert keeps those. The others are
    // samples from each part of the fixed block, so a shifted or swapped run of entries shows.
    ExpectValues(values, {
                             {"Seq On/Off", 1.0f},
                             {"Op 1 Filter On/Off", 1.0f},
                             {"Op 2 Filter On/Off", 0.0f},
                             {"Op 6 Filter On/Off", 0.0f},
                             {"Op 4 MS Rate 3", 0.00016651685f},
                             {"Op 5 MS Sync Rate 2", 0.124352f},
                             {"Op 2 DADSR Decay", 0.033471074f},
                             {"Mod 1 EG Mode", 1.0f},
                             {"Mod 2 EG Rate 4", 1.0f},
                             {"Mod 2 MS Rate 3", 0.00094594597f},
                             {"Mod 1 MS Sync Level 2", 0.5f},
                             {"Mod 2 DADSR Release", 0.001578385f},
                             {"Pitch MS Rate 2", 0.0012495961f},
                             {"Pitch MSEG Bipolar On/Off", 1.0f},
                             {"Pitch MS Sync Rate 3", 0.023398604f},
                             {"Pitch DADSR Sustain", 0.0f},
                             {"Seq Resolution", 0.032966126f},
                             {"Arp Ratio", 2.0f / 3},
                             {"Mod Matrix Source 7", 9.0f / 29},
                             {"Mod Matrix Source 20", 1.0f},
                             {"Mod Matrix Destination 8", 146.0f / 153},
                             {"Mod Matrix Destination 24", 1.0f},
                             {"Mod Matrix Amount 55", 0.8005f},
                             {"Mod Matrix Amount 133", 0.95f},
                             {"Mod Matrix Amount 142", 0.51f},
                         });
    // Every value is a normalised parameter value.
    for (const auto& [name, value] : list)
    {
        // Runs over the list and not the map, so the earlier pair of a repeated name is checked
        // too. A NaN fails both comparisons and is caught as well.
        EXPECT_GE(value, 0.0f) << name;
        EXPECT_LE(value, 1.0f) << name;
    }
}

// The order is part of the contract: four macro names at 0 to 3, the algorithm matrix at 4, and
// the level scaling data of operators 1 to 6 at 5 to 10.
TEST(ClassicVoiceConversion, DataParameters)
{
    const Bytes v = PackedRecord(KnownVoice(0));
    const std::string block = MakeDefaultLevelScalingBlock();
    ClassicVoiceStringParameters texts;
    ConvertClassicVoiceStringParameters(ClassicPackedVoice(v.data(), 128), block, texts);
    ASSERT_EQ(texts.size(), kClassicVoiceStringParameterCount);

    const char* macros[] = {"Cutoff", "Mod Level", "Carr Env RM", "Mods Env RM"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(texts[i].first, "Macro " + std::to_string(i + 1) + " Name");
        std::string padded(macros[i]);
        // Names fill a fixed field of 20 bytes. The comparison includes the zeros, so "Cutoff"
        // must arrive with exactly 14 of them behind it.
        padded.resize(20, '\0');
        EXPECT_EQ(texts[i].second, padded);
    }
    EXPECT_EQ(texts[4].first, "Algorithm Matrix");
    // The explicit length 6 keeps the zero byte in the middle from ending the string. The first
    // byte 9D is 1D for the heard operators 1, 3, 4 and 5 plus bit 7 for 2>1; the bytes 80, 20, 08
    // and 02 are operator 6 modulating 3, 4, 5 and itself.
    EXPECT_EQ(texts[4].second, std::string("\x9D\x00\x80\x20\x08\x02", 6)); // algorithm 22
    for (int n = 1; n <= 6; ++n)
    {
        EXPECT_EQ(texts[4 + n].first, "Op " + std::to_string(n) + " Level Scaling Data");
        EXPECT_EQ(texts[4 + n].second, block);
    }

    // The flat curve: two points (0, 0.5) and (1, 0.5), tension 0.5.
    ASSERT_EQ(block.size(), 384u);
    // Reads four bytes, lowest first, whatever the byte order of the host. The cast to an unsigned
    // byte is needed because char may be signed: the 80 inside 1.0f would otherwise widen to a
    // negative number and set all higher bits.
    const auto word = [&](std::size_t inOffset) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= std::uint32_t(static_cast<std::uint8_t>(block[inOffset + i])) << (8 * i);
        return value;
    };
    // The point count comes first, then the x values from 4, the y values from 132 and the
    // tensions from 260. The starts are 128 bytes apart, room for 32 floats, so the second x is at
    // 8 and the second y at 136.
    EXPECT_EQ(word(0), 2u);
    EXPECT_EQ(std::bit_cast<float>(word(8)), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(word(132)), 0.5f);
    EXPECT_EQ(std::bit_cast<float>(word(136)), 0.5f);
    EXPECT_EQ(std::bit_cast<float>(word(260)), 0.5f);
    // Counting covers what the single reads leave out: with six non-zero bytes all accounted for,
    // the first x and the unused points must be zero.
    std::size_t nonZero = 0;
    for (const char c : block)
        nonZero += c != '\0';
    EXPECT_EQ(nonZero, 6u); // the count's one byte, two of 1.0f (3F800000), one of each 0.5f (3F000000)
}

// Rebuilds each matrix from a readable routing table and compares all its bits, so an extra
// connection fails as well as a lost one.
TEST(ClassicVoiceConversion, AlgorithmMatricesMatchTheirRouting)
{
    // Each algorithm as the operators heard and the modulations (source > target).
    const char* routing[32][2] = {
        {"1 3", "2>1 4>3 5>4 6>5 6>6"},     {"1 3", "2>1 2>2 4>3 5>4 6>5"},   {"1 4", "2>1 3>2 5>4 6>5 6>6"},
        {"1 4", "2>1 3>2 5>4 6>5 4>6"},     {"1 3 5", "2>1 4>3 6>5 6>6"},     {"1 3 5", "2>1 4>3 6>5 5>6"},
        {"1 3", "2>1 4>3 5>3 6>5 6>6"},     {"1 3", "2>1 4>3 5>3 4>4 6>5"},   {"1 3", "2>1 2>2 4>3 5>3 6>5"},
        {"1 4", "2>1 3>2 3>3 5>4 6>4"},     {"1 4", "2>1 3>2 5>4 6>4 6>6"},   {"1 3", "2>1 2>2 4>3 5>3 6>3"},
        {"1 3", "2>1 4>3 5>3 6>3 6>6"},     {"1 3", "2>1 4>3 5>4 6>4 6>6"},   {"1 3", "2>1 2>2 4>3 5>4 6>4"},
        {"1", "2>1 3>1 5>1 4>3 6>5 6>6"},   {"1", "2>1 3>1 5>1 2>2 4>3 6>5"}, {"1", "2>1 3>1 4>1 3>3 5>4 6>5"},
        {"1 4 5", "2>1 3>2 6>4 6>5 6>6"},   {"1 2 4", "3>1 3>2 3>3 5>4 6>4"}, {"1 2 4 5", "3>1 3>2 3>3 6>4 6>5"},
        {"1 3 4 5", "2>1 6>3 6>4 6>5 6>6"}, {"1 2 4 5", "3>2 6>4 6>5 6>6"},   {"1 2 3 4 5", "6>3 6>4 6>5 6>6"},
        {"1 2 3 4 5", "6>4 6>5 6>6"},       {"1 2 4", "3>2 5>4 6>4 6>6"},     {"1 2 4", "3>2 3>3 5>4 6>4"},
        {"1 3 6", "2>1 4>3 5>4 5>5"},       {"1 2 3 5", "4>3 6>5 6>6"},       {"1 2 3 6", "4>3 5>4 5>5"},
        {"1 2 3 4 5", "6>5 6>6"},           {"1 2 3 4 5 6", "6>6"},
    };
    // The table has 32 rows, and the loop bound must not exceed that. Row a is algorithm a + 1.
    for (std::size_t a = 0; a < kClassicAlgorithmCount; ++a)
    {
        // Bits 0 to 5 mark the heard operators. Then come six groups of six bits, one group per
        // target operator with one bit per source, which ends at bit 41.
        std::uint64_t bits = 0;
        std::istringstream heard(routing[a][0]);
        for (int op = 0; heard >> op;)
            bits |= std::uint64_t{1} << (op - 1);
        std::istringstream mods(routing[a][1]);
        for (std::string mod; mods >> mod;)
        {
            const int source = mod[0] - '0', target = mod[2] - '0';
            // For 4>6 this is 6 + 6 * 5 + 3 = bit 39. The one has to be 64 bits wide, because such
            // a shift does not fit a 32-bit int.
            bits |= std::uint64_t{1} << (6 + 6 * (target - 1) + (source - 1));
        }
        const AlgorithmMatrix& matrix = ClassicAlgorithmMatrix(a);
        std::uint64_t stored = 0;
        // Byte 0 holds the lowest bits, so bit 39 is the top bit of byte 4.
        for (std::size_t i = 0; i < 6; ++i)
            stored |= std::uint64_t{matrix[i]} << (8 * i);
        EXPECT_EQ(stored, bits) << "algorithm " << a + 1;
    }
    // 32 is the first index past the last algorithm, and it must throw instead of reading beyond
    // the table.
    EXPECT_THROW(ClassicAlgorithmMatrix(32), std::out_of_range);
}
