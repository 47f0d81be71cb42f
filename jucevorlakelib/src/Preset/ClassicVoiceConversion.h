// Translation of one classic packed voice record into KYV V preset values: the
// normalised values (0 to 1) of every parameter the voice decides, fixed values
// for the features the classic instrument does not have, and the text (data)
// parameters: macro names, the algorithm's routing matrix and the level-scaling
// curves.
//
// Depends on nothing but the standard library and the voice record layout.
#pragma once

#include "Preset/ClassicVoiceFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Oskelund
{

// Pairs in the order a preset takes them; a name may come twice ("Seq On/Off"
// and "Op 1 Filter On/Off"), and the later pair is the one that counts.
using ClassicVoiceParameters = std::vector<std::pair<std::string, float>>;
// Text values may hold any byte, NUL included.
using ClassicVoiceStringParameters = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kClassicVoiceParameterCount = 517;
inline constexpr std::size_t kClassicVoiceStringParameterCount = 11;
inline constexpr std::size_t kClassicAlgorithmCount = 32;
inline constexpr std::size_t kAlgorithmMatrixSize = 6;
inline constexpr std::size_t kLevelScalingBlockSize = 384;
inline constexpr std::size_t kMacroNameSize = 20;

// Routing of algorithm 1 .. 32 (index 0 .. 31) as a 48-bit little-endian
// number: bit k - 1 when operator k is heard; bit 6 + 6 (t - 1) + (s - 1) when
// operator s modulates operator t.
using AlgorithmMatrix = std::array<std::uint8_t, kAlgorithmMatrixSize>;
const AlgorithmMatrix& ClassicAlgorithmMatrix(std::size_t inAlgorithmIndex);

// The flat keyboard-scaling curve every imported operator gets: two points
// (0, 0.5) and (1, 0.5) joined by a segment of tension 0.5, in the note-curve
// layout (point count, 32 X, 32 Y, 31 tensions; little-endian).
std::string MakeDefaultLevelScalingBlock();

// Operators (1 .. 6) whose fine-frequency field holds more than 99, the
// largest fine step of the classic instrument; the conversion uses 99 for it.
struct ClassicFineFrequencyClamp
{
    int mOperator = 0;
    int mField = 0; // the 7-bit value found
};
std::vector<ClassicFineFrequencyClamp> FindClampedFineFrequencies(ClassicPackedVoice inVoice);

// Rebuilds the lists from empty.
void ConvertClassicVoiceParameters(ClassicPackedVoice inVoice, ClassicVoiceParameters& outParameters);
void ConvertClassicVoiceStringParameters(ClassicPackedVoice inVoice, const std::string& inLevelScalingBlock,
                                         ClassicVoiceStringParameters& outParameters);

} // namespace Oskelund
