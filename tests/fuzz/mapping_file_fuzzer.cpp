// libFuzzer target of the macro mapping configuration reader: any text as the
// instrument's own mapping file, and as the file a host reads for the
// instrument of a part, is read or refused (false, logged), never a crash or
// a hang; the configurations read then build and load the main slot's tables
// or fail them with their error.
#include "FuzzSupport.h"

#include "Preset/InstrumentCatalog.h"
#include "tests/support/MacroTestHost.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>

using namespace Vorlake::WrapperLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::filesystem::path& folder = kyvfuzz::ScratchFolder();
    static const std::filesystem::path part =
        folder / Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(22, true) / "resources";
    std::filesystem::create_directories(part);
    kyvfuzz::WriteBytes(folder / "mapping.pref.xml", inData, inSize);
    kyvfuzz::WriteBytes(part / "mapping.pref.xml", inData, inSize);
    // The instrument itself, then a host of parts.
    for (const std::uint32_t instrument : {25u, 60u})
    {
        macrotest::FakeHost host;
        host.mMappingFile = (folder / "mapping.pref.xml").string();
        ParamMappingMgr manager(host);
        if (!manager.SetPresetManager(&host, instrument))
            continue;
        try
        {
            if (!manager.InitializeSlot(0, 25))
                continue;
            manager.SwapSlotTables(0);
            manager.SetReady(true);
            manager.LoadCurrentSlot(2, true, true, false, 0);
        }
        catch (const std::exception&)
        {
            // A configuration that names no family of the instrument fails here.
        }
    }
    return 0;
}
