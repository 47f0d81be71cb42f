#include "Preset/PresetPartNaming.h"

#include "Preset/InstrumentCatalog.h"

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The layered instrument: its layers 0 to 2 all carry a prefix of their own.
constexpr std::uint32_t kLayeredInstrumentId = 33;
constexpr std::uint32_t kLayerCount = 3;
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
    if (inInstrumentId == kLayeredInstrumentId && inPart < kLayerCount)
    {
        const std::string number = std::to_string(inPart);
        return {"_Layer" + number + "_", "Layer " + number};
    }
    return {};
}

std::uint32_t GetPartCount(std::uint32_t inInstrumentId)
{
    if (IsMultiPartInstrument(inInstrumentId))
        return 2;
    if (inInstrumentId == kLayeredInstrumentId)
        return kLayerCount;
    return 0;
}

} // namespace Vorlake::JuceVorlakeLib
