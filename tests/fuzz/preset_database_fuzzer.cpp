// libFuzzer target of the preset database file: another program (or a broken
// disk) may leave any bytes in "db.db3". The model opens it as the plug-in
// does, rebuilds it when it is older, and reads the rows every start reads
// (status, name maps, subtypes, variations) and the browser reads (result
// rows with a search, tags, playlists); nothing may crash, hang or leak,
// whatever the rows hold.
#include "FuzzSupport.h"
#include "PresetBrowser/PresetBrowserModel.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
namespace fs = std::filesystem;

// One file in the process's scratch folder (in memory under scripts/fuzz.sh:
// SQLite syncs its journal at every commit), removed with its journal files
// after every input, so nothing stays behind.
const fs::path& File()
{
    static const fs::path file = kyvfuzz::ScratchFolder() / "db.db3";
    return file;
}

// The system's library, without the plug-in's search for an installation.
// The process holds it open from the start, as the plug-in does for its
// lifetime: each model's own load and unload then only counts references
// instead of mapping and relocating the library per input.
void KeepSqliteLoaded()
{
    setenv("KYV_SQLITE_LIBRARY", "libsqlite3.so.0", 0);
    static void* const library = dlopen(std::getenv("KYV_SQLITE_LIBRARY"), RTLD_NOW);
    (void)library;
}

void RemoveFiles(const fs::path& inFile)
{
    std::error_code error;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(inFile.string() + suffix, error);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    KeepSqliteLoaded();
    const fs::path& file = File();
    RemoveFiles(file);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
    }
    try
    {
        PresetBrowserModel model(file.string(), {"KYV V"});
        if (model.IsUsable())
        {
            std::string value = "1";
            std::uint64_t stamp = 0;
            model.GetStatus(PresetBrowserModel::kUpdateCounterStatus, value, stamp);
            model.ExchangeStatus(value, stamp);
            const NameKeyMaps maps = model.LoadNameKeyMaps();
            (void)maps;
            for (const auto& type : {"Bass", "Keys", ""})
                (void)model.GetSubtypeNames(type, 25);
            model.GetOrAddVariation(1, 14, true);
            model.AddInstrumentsAndVariations({14, 25});
            model.DeleteOrphanRows("Packs", "pack", "Preset_Id", "factory = 0");
            ResultQuerySettings settings;
            settings.mSearchText = "a_";
            settings.mFeaturedOrder = true;
            model.RunResultQuery(settings, 25);
            for (const ResultEntry& entry : model.GetResults())
                (void)model.GetTagsOfPreset(entry.mPath);
            (void)model.GetTags(false);
            (void)model.GetPlaylistNames("25");
        }
    }
    catch (const DatabaseError&)
    {
        // A file SQLite cannot open at all: the plug-in logs it and goes on.
    }
    RemoveFiles(file);
    return 0;
}
