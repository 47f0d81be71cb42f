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

void CheckName(ClassicVoiceBank& inBank, int inVoice)
{
    const ClassicPackedVoice voice = inBank.GetVoice(inVoice);
    for (const char c : ClassicVoiceName(voice.subspan<kClassicPackedNameOffset, kClassicVoiceNameSize>()))
        Check(c >= 32 && c <= 126);
}

void CheckVoice(ClassicVoiceBank& inBank, int inVoice, const std::string& inLevelScalingBlock)
{
    CheckName(inBank, inVoice);
    const ClassicPackedVoice voice = inBank.GetVoice(inVoice);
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
    // The names of the first and the middle voice and the whole last one:
    // enough to reach every record position. The conversion, which builds
    // hundreds of named values, runs on one voice per input (its bytes are
    // the fuzzer's as much as any other voice's).
    CheckName(bank, 0);
    CheckName(bank, count / 2);
    CheckVoice(bank, count - 1, levelScalingBlock);
    return 0;
}
