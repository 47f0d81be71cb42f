#include "Params/InstrumentTable.h"

#include "Preset/InstrumentCatalog.h"

#include <atomic>

namespace Vorlake::WrapperLib
{
namespace
{
std::string CatalogueName(std::uint32_t inInstrumentId)
{
    return JuceVorlakeLib::InstrumentCatalog::GetName(inInstrumentId);
}

// The catalogue from the start: a hardware screen drawn before anything
// else ran shows the instrument's name, never its number.
std::atomic<InstrumentNameLookup> sLookup{&CatalogueName};
} // namespace

void SetInstrumentNameLookup(InstrumentNameLookup inLookup)
{
    sLookup.store(inLookup != nullptr ? inLookup : &CatalogueName, std::memory_order_release);
}

std::string GetInstrumentTableName(std::uint32_t inInstrumentId)
{
    return sLookup.load(std::memory_order_acquire)(inInstrumentId);
}

} // namespace Vorlake::WrapperLib
