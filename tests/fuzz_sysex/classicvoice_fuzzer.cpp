// libFuzzer target of the classic voice file reader: any input is either
// refused with a reason and no voices, or gives 1 to 256 voices whose names are
// printable and whose conversion gives the full lists of normalised values.
#include "Preset/ClassicVoiceConversion.h"
#include "Preset/ClassicVoiceFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace Oskelund;

namespace
{
void Check(bool inCondition)
{
    if (!inCondition)
        __builtin_trap();
}

void CheckVoice(ClassicVoiceBank& inBank, int inVoice, const std::string& inLevelScalingBlock)
{
    const ClassicPackedVoice voice = inBank.GetVoice(inVoice);
    for (const char c : ClassicVoiceName(voice.subspan<kClassicPackedNameOffset, kClassicVoiceNameSize>()))
        Check(c >= 32 && c <= 126);

    ClassicVoiceParameters values;
    ConvertClassicVoiceParameters(voice, values);
    Check(values.size() == kClassicVoiceParameterCount);
    for (const auto& [name, value] : values)
        Check(!name.empty() && std::isfinite(value) && value >= 0.0f && value <= 1.0f);

    ClassicVoiceStringParameters texts;
    ConvertClassicVoiceStringParameters(voice, inLevelScalingBlock, texts);
    Check(texts.size() == kClassicVoiceStringParameterCount);
    Check(texts[4].second.size() == kAlgorithmMatrixSize);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const std::string levelScalingBlock = MakeDefaultLevelScalingBlock();
    static ClassicVoiceBank bank; // kept between inputs, as the importer keeps its buffer between files

    const ClassicVoiceReadResult result = bank.Read(std::span<const std::uint8_t>(inData, inSize));
    const int count = bank.GetVoiceCount();
    if (result.mStatus != ClassicVoiceReadResult::Status::kOk)
    {
        Check(count == 0 && !result.mProblem.empty());
        return 0;
    }
    Check(count >= 1 && count <= static_cast<int>(kClassicMaxVoiceCount));
    Check(count == 1 || count % static_cast<int>(kClassicBankVoiceCount) == 0);
    // The first, the middle and the last voice: enough to reach every record
    // position without converting 256 voices per input.
    CheckVoice(bank, 0, levelScalingBlock);
    CheckVoice(bank, count / 2, levelScalingBlock);
    CheckVoice(bank, count - 1, levelScalingBlock);
    return 0;
}
