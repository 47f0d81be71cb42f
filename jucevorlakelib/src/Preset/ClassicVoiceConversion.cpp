/*
 * Turns the bit fields of one packed voice record into lists of named preset values. The numeric
 * conversion walks the record operator by operator, then through the voice-wide bytes, and appends
 * fixed tables for whatever the record does not decide; the text conversion adds macro names, the
 * routing matrix and the level-scaling curves. Both refill a list owned by the caller and keep no
 * state between calls. Order carries meaning, since a few names are written twice and the later
 * value counts. Fields wider than the classic range are limited on the way, and a separate query
 * reports the fine-frequency fields this changes.
 */
#include "Preset/ClassicVoiceConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace Oskelund
{

namespace
{
// Six blocks of 17 bytes fill bytes 0 to 101 of the record, so the voice-wide fields read further
// down start at byte 102.
constexpr std::size_t kPackedOperatorSize = 17;
constexpr int kOperatorCount = 6;

// Rows are in algorithm order, and the index is the voice's 5-bit algorithm field. By the bit rule
// in the header, operator 2 modulating operator 1 is bit 6 + 0 + 1 = 7, the top bit of a row's
// first byte. The bytes go into the preset unchanged, so a changed row changes the routing of
// every voice imported with that algorithm.
constexpr std::array<AlgorithmMatrix, kClassicAlgorithmCount> kAlgorithms = {{
    {0x85, 0x00, 0x20, 0x10, 0x08, 0x02}, {0x85, 0x20, 0x20, 0x10, 0x08, 0x00}, {0x89, 0x40, 0x00, 0x10, 0x08, 0x02},
    {0x89, 0x40, 0x00, 0x10, 0x88, 0x00}, {0x95, 0x00, 0x20, 0x00, 0x08, 0x02}, {0x95, 0x00, 0x20, 0x00, 0x08, 0x01},
    {0x85, 0x00, 0x60, 0x00, 0x08, 0x02}, {0x85, 0x00, 0x60, 0x08, 0x08, 0x00}, {0x85, 0x20, 0x60, 0x00, 0x08, 0x00},
    {0x89, 0x40, 0x10, 0x30, 0x00, 0x00}, {0x89, 0x40, 0x00, 0x30, 0x00, 0x02}, {0x85, 0x20, 0xE0, 0x00, 0x00, 0x00},
    {0x85, 0x00, 0xE0, 0x00, 0x00, 0x02}, {0x85, 0x00, 0x20, 0x30, 0x00, 0x02}, {0x85, 0x20, 0x20, 0x30, 0x00, 0x00},
    {0x81, 0x05, 0x20, 0x00, 0x08, 0x02}, {0x81, 0x25, 0x20, 0x00, 0x08, 0x00}, {0x81, 0x03, 0x10, 0x10, 0x08, 0x00},
    {0x99, 0x40, 0x00, 0x20, 0x08, 0x02}, {0x0B, 0x41, 0x10, 0x30, 0x00, 0x00}, {0x1B, 0x41, 0x10, 0x20, 0x08, 0x00},
    {0x9D, 0x00, 0x80, 0x20, 0x08, 0x02}, {0x1B, 0x40, 0x00, 0x20, 0x08, 0x02}, {0x1F, 0x00, 0x80, 0x20, 0x08, 0x02},
    {0x1F, 0x00, 0x00, 0x20, 0x08, 0x02}, {0x0B, 0x40, 0x00, 0x30, 0x00, 0x02}, {0x0B, 0x40, 0x10, 0x30, 0x00, 0x00},
    {0xA5, 0x00, 0x20, 0x10, 0x04, 0x00}, {0x17, 0x00, 0x20, 0x00, 0x08, 0x02}, {0x27, 0x00, 0x20, 0x10, 0x04, 0x00},
    {0x1F, 0x00, 0x00, 0x00, 0x08, 0x02}, {0x3F, 0x00, 0x00, 0x00, 0x00, 0x02},
}};

// These must stay within kMacroNameSize (20) characters, because the padding step would cut a
// longer name without notice.
constexpr const char* kMacroNames[4] = {"Cutoff", "Mod Level", "Carr Env RM", "Mods Env RM"};

// A 7-bit field limited to the classic range 0 .. 99.
int Clip99(std::uint8_t inByte)
{
    // The mask comes first, so bit 7 has no influence: 0x85 gives 5, while 127 gives 99.
    return std::min(inByte & 127, 99);
}

// Multiplies by the reciprocal, which can differ from a direct division in the last bit. Rewriting
// it as a division may therefore change stored preset values slightly.
float Over(int inNumerator, float inDenominator)
{
    return static_cast<float>(inNumerator) * (1.0f / inDenominator);
}

// Maps 0 to 0 and 99 to 1; a field of 120 is limited first and also gives 1.
float Unit99(std::uint8_t inByte)
{
    return Over(Clip99(inByte), 99.0f);
}

// Fixed-frequency knob position of 10 ^ (coarse & 3 + fine / 100) Hz on the
// plug-in's cubic 0.37 .. 20000 Hz scale.
float FixedFrequencyValue(std::uint8_t inCoarseByte, std::uint8_t inFine)
{
    // Bit 0 of the coarse byte is the oscillator mode and is shifted out. Only the two low bits of
    // the coarse field count, so coarse 5 acts as 1, and the exponent runs from 0 to 3.99.
    const float exponent = static_cast<float>((inCoarseByte >> 1) & 3) + static_cast<float>(Clip99(inFine)) * 0.01f;
    const double frequency = std::pow(10.0, static_cast<double>(exponent));
    // The frequency is at least 1 Hz here, so the cube root gets a positive number. Coarse 2 with
    // fine 0 gives 100 Hz, and cbrt(99.63 / 19999.63) is about 0.171.
    return static_cast<float>(std::cbrt((frequency - 0.37) / 19999.63));
}

// The record stores the operators backwards: operator 6 is at offset 0 and operator 1 at 5 * 17 =
// 85. The number must be 1 to 6, as nothing here checks it.
const std::uint8_t* OperatorBlock(ClassicPackedVoice inVoice, int inOperator)
{
    return inVoice.data() + static_cast<std::size_t>(kOperatorCount - inOperator) * kPackedOperatorSize;
}

// Appends pairs to a list it only refers to, so the list must outlive the builder. It does not
// look for names already present; the conversion relies on this to put a replacing pair after an
// earlier one.
class ListBuilder
{
public:
    explicit ListBuilder(ClassicVoiceParameters& ioList) : mList(ioList) {}

    void Add(std::string inName, float inValue) { mList.emplace_back(std::move(inName), inValue); }
    // inPrefix + the number + inSuffix + optional trailing number.
    void Add(const std::string& inPrefix, int inNumber, const char* inSuffix, float inValue)
    {
        Add(inPrefix + std::to_string(inNumber) + inSuffix, inValue);
    }
    // Builds names with two numbers, such as "Op 3 EG Rate 2" from "Op ", 3, " EG Rate " and 2.
    void AddNumbered(const std::string& inPrefix, int inNumber, const char* inSuffix, int inIndex, float inValue)
    {
        Add(inPrefix + std::to_string(inNumber) + inSuffix + std::to_string(inIndex), inValue);
    }

private:
    ClassicVoiceParameters& mList;
};

// Writes the 34 pairs of one operator, mixing decoded fields with constants. The names are the
// keys of the preset parameters, so their spelling and spaces must not change.
void AddOperatorVoiceValues(ListBuilder& ioList, ClassicPackedVoice inVoice, int inOperator)
{
    const std::uint8_t* o = OperatorBlock(inVoice, inOperator);
    const std::string op = "Op ";
    const int n = inOperator;
    ioList.Add(op, n, " Mute", 1.0f);
    ioList.Add(op, n, " Osc On/Off", 1.0f);
    ioList.Add(op, n, " Osc Wave", 0.0f);
    ioList.Add(op, n, " Polarity", 0.0f);
    ioList.Add(op, n, " Osc Mode", static_cast<float>(o[15] & 1));
    // The retrigger bit exists once per voice (byte 111, bit 3), so all six operators receive the
    // same value.
    ioList.Add(op, n, " Osc Retrig", static_cast<float>((inVoice[111] >> 3) & 1));
    // The 5-bit field is moved up by one before scaling: 0 becomes 1/65 and 31 becomes 32/65, so
    // imported voices use only the lower half of this range.
    ioList.Add(op, n, " Freq Coarse", Over(((o[15] >> 1) & 31) + 1, 65.0f));
    // Scaled by hundredths and not by Unit99, so the largest step, 99, gives 0.99 and not 1.
    ioList.Add(op, n, " Freq Fine", static_cast<float>(Clip99(o[16])) * 0.01f);
    // Written whatever the oscillator mode is, from the same two bytes as the coarse and fine
    // values above; the mode bit is passed on separately.
    ioList.Add(op, n, " Freq Fixed", FixedFrequencyValue(o[15], o[16]));
    // The classic detune is 0 to 14 with 7 as the centre, and 15 is limited to 14. Adding 8 puts
    // the centre at 15/30 = 0.5 and the ends at 8/30 and 22/30.
    ioList.Add(op, n, " Detune", Over(std::min((o[12] >> 3) & 15, 14) + 8, 30.0f));
    ioList.Add(op, n, " EG Mode", 0.0f);
    for (int k = 1; k <= 4; ++k)
    {
        ioList.AddNumbered(op, n, " EG Rate ", k, Unit99(o[k - 1]));
        ioList.AddNumbered(op, n, " EG Level ", k, Unit99(o[k + 3]));
    }
    ioList.Add(op, n, " Level Scaling Mode", 0.0f);
    ioList.Add(op, n, " Level Scale Break Point", Unit99(o[8]));
    ioList.Add(op, n, " Level Scale Depth L", Unit99(o[9]));
    ioList.Add(op, n, " Level Scale Depth R", Unit99(o[10]));
    ioList.Add(op, n, " Level Scale Curve L", Over(o[11] & 3, 3.0f));
    ioList.Add(op, n, " Level Scale Curve R", Over((o[11] >> 2) & 3, 3.0f));
    ioList.Add(op, n, " Key Rate Scale", Over(o[12] & 7, 7.0f));
    ioList.Add(op, n, " Rate Multiply", 0.5f);
    ioList.Add(op, n, " Output Level", Unit99(o[14]));
    ioList.Add(op, n, " Velocity Sens", Over((o[13] >> 2) & 7, 7.0f));
    ioList.Add(op, n, " Amp Mod Sens", Over(o[13] & 3, 3.0f));
    ioList.Add(op, n, " Filter On/Off", 0.0f);
    ioList.Add(op, n, " Feedback", 0.0f);
    ioList.Add(op, n, " Carrier Pan", 0.5f);
    ioList.Add(op, n, " Pitch EG On/Off", 1.0f);
}

// Writes the 36 voice-wide pairs. Bytes 102 to 105 are the pitch envelope rates and 106 to 109 its
// levels, hence the bases 101 and 105 with k counted from 1.
void AddVoiceSettings(ListBuilder& ioList, ClassicPackedVoice v)
{
    ioList.Add("Pitch EG Mode", 0.0f);
    for (int k = 1; k <= 4; ++k)
    {
        ioList.Add("Pitch EG Rate " + std::to_string(k), Unit99(v[static_cast<std::size_t>(101 + k)]));
        ioList.Add("Pitch EG Level " + std::to_string(k), Unit99(v[static_cast<std::size_t>(105 + k)]));
    }
    ioList.Add("Pitch Key Rate Scale", 0.0f);
    ioList.Add("Pitch Rate Multiply", 0.5f);
    ioList.Add("Pitch EG", 1.0f);
    // Byte 116 packs three fields: retrigger in bit 0, wave in bits 1 to 3 and pitch sensitivity
    // in bits 4 to 6. For 0x35 they are 1, 2 and 3, giving 1, 0.4 and 3/7. The waves end at 5, so
    // 6 and 7 also give 1.
    ioList.Add("LFO 1 Wave", static_cast<float>(std::min((v[116] >> 1) & 7, 5)) * 0.2f);
    ioList.Add("LFO 1 Rate", Unit99(v[112]));
    ioList.Add("LFO 1 Delay", Unit99(v[113]));
    ioList.Add("LFO 1 PMD", Unit99(v[114]));
    ioList.Add("LFO 1 AMD", Unit99(v[115]));
    ioList.Add("LFO 1 Retrig", static_cast<float>(v[116] & 1));
    ioList.Add("LFO 1 Sync", 0.0f);
    ioList.Add("Pitch Mod Sens", Over((v[116] >> 4) & 7, 7.0f));
    // The six-bit field can hold up to 63 but the range ends at 48: 24 gives 0.5, and 49 to 63
    // give 1.
    ioList.Add("Key Transpose", Over(std::min(v[117] & 63, 48), 48.0f));
    ioList.Add("Master Tuning", 64.0f / 127.0f);
    ioList.Add("Poly Mode", 1.0f);
    ioList.Add("Pitch Bend Range", 1.0f / 12.0f);
    ioList.Add("Pitch Bend Step", 0.0f);
    ioList.Add("Porta On/Off", 0.0f);
    ioList.Add("Mono Porta Mode", 0.0f);
    ioList.Add("Poly Porta Mode", 0.0f);
    ioList.Add("Porta Gliss", 0.0f);
    ioList.Add("Porta Time", 0.0f);
    // This zero does not last: kSequencerAndMatrix, appended later, holds the same name with 1.
    ioList.Add("Seq On/Off", 0.0f);
    ioList.Add("Arp On/Off", 0.0f);
    ioList.Add("Velocity Range", 0.0f);
    ioList.Add("Unison Voices", 0.0f);
    ioList.Add("Polyphony", 8.0f / 9.0f);
    ioList.Add("DAC Resolution", 0.0f);
}

// One constant pair of the tables below. The text is a suffix starting with a space where a prefix
// such as "Op 1" or "Mod 2" goes before it, and the whole parameter name in the pitch and
// sequencer tables.
struct FixedValue
{
    const char* mSuffix;
    float mValue;
};

// Operator multi-segment, tempo-synced multi-segment and DADSR envelopes, all
// fixed (the classic envelope is the one that sounds).
constexpr FixedValue kOperatorEnvelopes[] = {
    {" MS Last Active Pt", 0.2f},   {" MS Level 0", 0.0f},
    {" MS Level 1", 1.0f},          {" MS Level 2", 1.0f},
    {" MS Level 3", 0.0f},          {" MS Rate 0", 0.0f},
    {" MS Rate 1", 0.000002f},      {" MS Rate 2", 0.006233558f},
    {" MS Rate 3", 0.00016651685f}, {" MS Sync Last Active Pt", 0.2f},
    {" MS Sync Level 0", 0.0f},     {" MS Sync Level 1", 1.0f},
    {" MS Sync Level 2", 1.0f},     {" MS Sync Level 3", 0.0f},
    {" MS Sync Rate 0", 0.0f},      {" MS Sync Rate 1", 0.0f},
    {" MS Sync Rate 2", 0.124352f}, {" MS Sync Rate 3", 0.0f},
    {" DADSR Attack", 0.0f},        {" DADSR Decay", 0.033471074f},
    {" DADSR Delay", 0.0f},         {" DADSR Peak", 1.0f},
    {" DADSR Release", 0.001f},     {" DADSR Sustain", 1.0f},
};

// Unlike the operator table, this one has " EG " entries, as the record is not read for these
// envelopes. Adding such entries to the operator table would replace the rates and levels decoded
// from the voice, because that table is appended after them.
constexpr FixedValue kModulationEnvelopes[] = {
    {" EG Mode", 1.0f},
    {" EG Level 1", 1.0f},
    {" EG Level 2", 1.0f},
    {" EG Level 3", 1.0f},
    {" EG Level 4", 1.0f},
    {" EG Rate 1", 1.0f},
    {" EG Rate 2", 1.0f},
    {" EG Rate 3", 1.0f},
    {" EG Rate 4", 1.0f},
    {" MS Last Active Pt", 0.2f},
    {" MS Level 0", 0.0f},
    {" MS Level 1", 1.0f},
    {" MS Level 2", 0.0f},
    {" MS Level 3", 0.0f},
    {" MS Rate 0", 0.0f},
    {" MS Rate 1", 0.000002f},
    {" MS Rate 2", 0.006233558f},
    {" MS Rate 3", 0.00094594597f},
    {" MS Sync Last Active Pt", 0.2f},
    {" MS Sync Level 0", 0.5f},
    {" MS Sync Level 1", 0.5f},
    {" MS Sync Level 2", 0.5f},
    {" MS Sync Level 3", 0.5f},
    {" MS Sync Rate 0", 0.0f},
    {" MS Sync Rate 1", 0.0f},
    {" MS Sync Rate 2", 0.0f},
    {" MS Sync Rate 3", 0.0f},
    {" DADSR Attack", 0.0f},
    {" DADSR Decay", 0.03332051f},
    {" DADSR Delay", 0.0f},
    {" DADSR Peak", 1.0f},
    {" DADSR Release", 0.001578385f},
    {" DADSR Sustain", 1.0f},
};

// Leaves out the "Pitch EG" rates and levels for the same reason: AddVoiceSettings has already
// taken them from the voice.
constexpr FixedValue kPitchEnvelopes[] = {
    {"Pitch MS Last Active Pt", 0.2f},
    {"Pitch MS Level 0", 0.5f},
    {"Pitch MS Level 1", 0.5f},
    {"Pitch MS Level 2", 0.5f},
    {"Pitch MS Level 3", 0.5f},
    {"Pitch MS Rate 0", 0.0f},
    {"Pitch MS Rate 1", 0.0f},
    {"Pitch MS Rate 2", 0.0012495961f},
    {"Pitch MS Rate 3", 0.007255953f},
    {"Pitch MSEG Bipolar On/Off", 1.0f},
    {"Pitch MS Sync Last Active Pt", 0.2f},
    {"Pitch MS Sync Level 0", 0.5f},
    {"Pitch MS Sync Level 1", 0.5f},
    {"Pitch MS Sync Level 2", 0.5f},
    {"Pitch MS Sync Level 3", 0.5f},
    {"Pitch MS Sync Rate 0", 0.0f},
    {"Pitch MS Sync Rate 1", 0.0f},
    {"Pitch MS Sync Rate 2", 0.07019582f},
    {"Pitch MS Sync Rate 3", 0.023398604f},
    {"Pitch DADSR Attack", 0.0f},
    {"Pitch DADSR Decay", 0.010295231f},
    {"Pitch DADSR Delay", 0.0f},
    {"Pitch DADSR Peak", 1.0f},
    {"Pitch DADSR Release", 0.0f},
    {"Pitch DADSR Sustain", 0.0f},
};

// Sequencer, arpeggiator and modulation matrix. The matrix values are list
// positions: k / 29 is source k of 0 .. 29, k / 153 destination k of 0 .. 153.
constexpr FixedValue kSequencerAndMatrix[] = {
    {"Seq On/Off", 1.0f},
    {"Seq Steps", 0.2f},
    {"Seq Tempo", 0.125f},
    {"Seq Sync", 1.0f},
    {"Seq Resolution", 0.032966126f},
    {"Arp Sync", 1.0f},
    {"Arp Rate", 1.0f},
    {"Arp Ratio", 2.0f / 3.0f},
    {"Mod Matrix Source 7", 9.0f / 29.0f},
    {"Mod Matrix Source 8", 2.0f / 29.0f},
    {"Mod Matrix Source 17", 26.0f / 29.0f},
    {"Mod Matrix Source 18", 27.0f / 29.0f},
    {"Mod Matrix Source 19", 28.0f / 29.0f},
    {"Mod Matrix Source 20", 1.0f},
    {"Mod Matrix Destination 7", 3.0f / 153.0f},
    {"Mod Matrix Destination 8", 146.0f / 153.0f},
    {"Mod Matrix Destination 17", 129.0f / 153.0f},
    {"Mod Matrix Destination 18", 130.0f / 153.0f},
    {"Mod Matrix Destination 19", 131.0f / 153.0f},
    {"Mod Matrix Destination 20", 132.0f / 153.0f},
    {"Mod Matrix Destination 21", 133.0f / 153.0f},
    {"Mod Matrix Destination 22", 151.0f / 153.0f},
    {"Mod Matrix Destination 23", 152.0f / 153.0f},
    {"Mod Matrix Destination 24", 1.0f},
    {"Mod Matrix Amount 55", 0.8005f},
    {"Mod Matrix Amount 64", 1.0f},
    {"Mod Matrix Amount 129", 0.95f},
    {"Mod Matrix Amount 130", 0.95f},
    {"Mod Matrix Amount 131", 0.95f},
    {"Mod Matrix Amount 132", 0.95f},
    {"Mod Matrix Amount 133", 0.95f},
    {"Mod Matrix Amount 142", 0.51f},
    {"Mod Matrix Amount 151", 0.0f},
    {"Mod Matrix Amount 160", 0.0f},
};

// Shifts the value out byte by byte, so the result does not depend on the byte order of the
// machine: 2 becomes 02 00 00 00. The four bytes must lie inside the block, which is not resized
// here.
void PutLittleEndian32(std::string& ioBlock, std::size_t inOffset, std::uint32_t inValue)
{
    for (std::size_t i = 0; i < 4; ++i)
        ioBlock[inOffset + i] = static_cast<char>((inValue >> (8 * i)) & 0xFF);
}
} // namespace

// Throws std::out_of_range for an index above 31. The reference is to the constant table, so it
// stays valid for the whole run.
const AlgorithmMatrix& ClassicAlgorithmMatrix(std::size_t inAlgorithmIndex)
{
    return kAlgorithms.at(inAlgorithmIndex);
}

// The layout adds up to 4 + 32 * 4 + 32 * 4 + 31 * 4 = 384 bytes, which puts X at offset 4, Y at
// 132 and the tensions at 260. What is not written below stays zero from the fill, including the X
// of point 0 at offset 4.
std::string MakeDefaultLevelScalingBlock()
{
    std::string block(kLevelScalingBlockSize, '\0');
    PutLittleEndian32(block, 0, 2);                                    // point count
    PutLittleEndian32(block, 8, std::bit_cast<std::uint32_t>(1.0f));   // X of point 1
    PutLittleEndian32(block, 132, std::bit_cast<std::uint32_t>(0.5f)); // Y of point 0
    PutLittleEndian32(block, 136, std::bit_cast<std::uint32_t>(0.5f)); // Y of point 1
    PutLittleEndian32(block, 260, std::bit_cast<std::uint32_t>(0.5f)); // tension of segment 0
    return block;
}

// Reports in operator order 1 to 6 and changes nothing in the voice; an empty result means that no
// fine frequency was limited.
std::vector<ClassicFineFrequencyClamp> FindClampedFineFrequencies(ClassicPackedVoice inVoice)
{
    std::vector<ClassicFineFrequencyClamp> clamped;
    for (int n = 1; n <= kOperatorCount; ++n)
    {
        const int field = OperatorBlock(inVoice, n)[16] & 127;
        // Compares the 7-bit field with its limited value, so bit 7 alone is no reason for a
        // report: 0xE5 is reported as 101, and 0x85 (5) is not.
        if (field != Clip99(static_cast<std::uint8_t>(field)))
            clamped.push_back({n, field});
    }
    return clamped;
}

// The order of the steps decides the result for the names that come twice, so a table must not be
// moved ahead of the decoded values it replaces.
void ConvertClassicVoiceParameters(ClassicPackedVoice inVoice, ClassicVoiceParameters& outParameters)
{
    outParameters.clear();
    // The count is 2 + 6 * 34 + 36 + 6 * 25 + 2 * 33 + 25 + 34 = 517 pairs, repeated names
    // included. A pair added to or taken from a table should change the constant too; otherwise
    // the list may have to grow while it is filled.
    outParameters.reserve(kClassicVoiceParameterCount);
    ListBuilder list(outParameters);

    list.Add("Algorithm", Over(inVoice[110] & 31, 31.0f));
    list.Add("Feedback", Over(inVoice[111] & 7, 7.0f));
    for (int n = 1; n <= kOperatorCount; ++n)
        AddOperatorVoiceValues(list, inVoice, n);
    AddVoiceSettings(list, inVoice);
    for (int n = 1; n <= kOperatorCount; ++n)
    {
        // Operator 1 carries the plug-in's filter switched on; this pair comes
        // after the operator's first one and so replaces it.
        list.Add("Op ", n, " Filter On/Off", n == 1 ? 1.0f : 0.0f);
        for (const FixedValue& entry : kOperatorEnvelopes)
            list.Add("Op ", n, entry.mSuffix, entry.mValue);
    }
    for (int m = 1; m <= 2; ++m)
        for (const FixedValue& entry : kModulationEnvelopes)
            list.Add("Mod ", m, entry.mSuffix, entry.mValue);
    for (const FixedValue& entry : kPitchEnvelopes)
        list.Add(entry.mSuffix, entry.mValue);
    // Must follow AddVoiceSettings, so that "Seq On/Off" ends as 1.
    for (const FixedValue& entry : kSequencerAndMatrix)
        list.Add(entry.mSuffix, entry.mValue);
}

// Makes 4 macro names, 1 matrix and 6 curves, which are the 11 pairs reserved. The curve block is
// copied into each operator's pair unchecked, so its size and layout are the caller's duty.
void ConvertClassicVoiceStringParameters(ClassicPackedVoice inVoice, const std::string& inLevelScalingBlock,
                                         ClassicVoiceStringParameters& outParameters)
{
    outParameters.clear();
    outParameters.reserve(kClassicVoiceStringParameterCount);
    for (int i = 0; i < 4; ++i)
    {
        std::string name(kMacroNames[i]);
        // Pads to a fixed 20 bytes with NULs that are part of the string: "Cutoff" is followed by
        // 14 of them. Readers must go by size(), not by the first NUL.
        name.resize(kMacroNameSize, '\0');
        outParameters.emplace_back("Macro " + std::to_string(i + 1) + " Name", std::move(name));
    }
    // The mask keeps the index within 0 to 31, so the lookup cannot throw here.
    const AlgorithmMatrix& matrix = ClassicAlgorithmMatrix(inVoice[110] & 31);
    outParameters.emplace_back("Algorithm Matrix", std::string(matrix.begin(), matrix.end()));
    for (int n = 1; n <= kOperatorCount; ++n)
        outParameters.emplace_back("Op " + std::to_string(n) + " Level Scaling Data", inLevelScalingBlock);
}

} // namespace Oskelund
