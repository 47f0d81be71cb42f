/*
 * Turns a slot or part number and an instrument id into a key prefix and a display name.
 * Multi-part instruments are tested first and reuse the slot prefix; the instruments listed below
 * come next, and any other id falls through to a pair of empty strings.
 */
#include "Preset/PresetPartNaming.h"

#include "Preset/InstrumentCatalog.h"

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Instruments whose parts (patches, programs, voices) all carry a prefix of
// their own, part 0 included.
constexpr std::uint32_t kPatchInstrumentId = 4;
constexpr std::uint32_t kProgramInstrumentId = 7;
constexpr std::uint32_t kVoiceInstrumentIds[] = {13, 26};
} // namespace

std::string SlotKeyPrefix(std::uint32_t inSlot)
{
    if (inSlot == 0)
        return {};
    return "_Slot" + std::to_string(inSlot) + "_";
}

std::pair<std::string, std::string> GetPartDisplayName(std::uint32_t inPart, std::uint32_t inInstrumentId)
{
    if (IsMultiPartInstrument(inInstrumentId))
    {
        if (inPart == 0)
            return {};
        return {SlotKeyPrefix(inPart), "Part " + std::to_string(inPart)};
    }
    const std::string number = std::to_string(inPart);
    // Keys count from 0 but shown names from 1: part 0 of instrument 4 gives "Patch0_" and "Patch
    // 1".
    if (inInstrumentId == kPatchInstrumentId)
        return {"Patch" + number + "_", "Patch " + std::to_string(inPart + 1)};
    // Part 0 is "Upper" and any other number reads "Lower".
    if (inInstrumentId == kProgramInstrumentId)
        return {"PROG" + number + "_", inPart == 0 ? "Upper" : "Lower"};
    for (const std::uint32_t voices : kVoiceInstrumentIds)
        if (inInstrumentId == voices)
            return {"Voice" + number + "_", "Voice " + std::to_string(inPart + 1)};
    return {};
}

std::uint32_t GetPartCount(std::uint32_t inInstrumentId)
{
    if (IsMultiPartInstrument(inInstrumentId))
        return 2;
    return 0;
}

} // namespace Vorlake::JuceVorlakeLib
