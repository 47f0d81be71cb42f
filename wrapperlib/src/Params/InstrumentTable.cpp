#include "Params/InstrumentTable.h"

#include <atomic>

namespace Vorlake::WrapperLib
{
namespace
{
std::atomic<InstrumentNameLookup> sLookup{nullptr};
} // namespace

void SetInstrumentNameLookup(InstrumentNameLookup inLookup)
{
    sLookup.store(inLookup, std::memory_order_release);
}

std::string GetInstrumentTableName(std::uint32_t inInstrumentId)
{
    const InstrumentNameLookup lookup = sLookup.load(std::memory_order_acquire);
    return lookup != nullptr ? lookup(inInstrumentId) : std::to_string(inInstrumentId);
}

} // namespace Vorlake::WrapperLib
