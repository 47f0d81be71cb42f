// libFuzzer target of the preset database file: another program (or a broken
// disk) may leave any bytes in "db.db3". The model opens it as the plug-in
// does, rebuilds it when it is older, and reads the rows every start reads
// (status, name maps, subtypes, variations) and the browser reads (result
// rows with a search, tags, playlists); nothing may crash, hang or leak,
// whatever the rows hold.
#include "FuzzSupport.h"
#include "MemorySqliteFiles.h"
#include "PresetBrowser/PresetBrowserModel.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

// The C library's allocator under the sanitizer's interceptors.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace
{
namespace fs = std::filesystem;

// The path the model opens, in the process's scratch folder; SQLite keeps the
// file and its journal files in memory (MemorySqliteFiles.h), emptied after
// every input, so nothing stays behind.
const fs::path& File()
{
    static const fs::path file = kyvfuzz::ScratchFolder() / "db.db3";
    return file;
}

// SQLite is not instrumented, yet every allocation it makes went through the
// sanitizer's allocator and libFuzzer's malloc hooks: a third of each input's
// time, for memory that only SQLite reads and writes. Its allocations are
// served by the C library's own allocator instead (behind a size header, as
// SQLite asks the size of its blocks); our code's allocations stay checked.
// The memory statistics, which SQLite keeps under a mutex, are off.
constexpr int kSqliteConfigMalloc = 4;    // SQLITE_CONFIG_MALLOC
constexpr int kSqliteConfigMemStatus = 9; // SQLITE_CONFIG_MEMSTATUS
constexpr std::size_t kHeader = 16;       // keeps SQLite's 8-byte alignment

struct SqliteMemMethods
{
    void* (*mMalloc)(int);
    void (*mFree)(void*);
    void* (*mRealloc)(void*, int);
    int (*mSize)(void*);
    int (*mRoundup)(int);
    int (*mInit)(void*);
    void (*mShutdown)(void*);
    void* mAppData;
};

void* SqliteMalloc(int inSize)
{
    auto* block = static_cast<unsigned char*>(__libc_malloc(static_cast<std::size_t>(inSize) + kHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<int*>(block) = inSize;
    return block + kHeader;
}

void SqliteFree(void* inBlock)
{
    if (inBlock != nullptr)
        __libc_free(static_cast<unsigned char*>(inBlock) - kHeader);
}

void* SqliteRealloc(void* inBlock, int inSize)
{
    if (inBlock == nullptr)
        return SqliteMalloc(inSize);
    auto* block = static_cast<unsigned char*>(
        __libc_realloc(static_cast<unsigned char*>(inBlock) - kHeader, static_cast<std::size_t>(inSize) + kHeader));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<int*>(block) = inSize;
    return block + kHeader;
}

int SqliteSize(void* inBlock)
{
    return inBlock == nullptr ? 0 : *reinterpret_cast<int*>(static_cast<unsigned char*>(inBlock) - kHeader);
}

int SqliteRoundup(int inSize)
{
    return (inSize + 7) & ~7;
}

int SqliteInit(void*)
{
    return 0;
}

void SqliteShutdown(void*) {}

// SQLite's page cache takes blocks of a few hundred kilobytes per connection,
// which the C library serves from fresh mappings and returns at every close:
// each input paid for faulting in, zeroing and unmapping them (a third of its
// time). The C library keeps such blocks in its heap instead. Its own mallopt:
// the sanitizer's stands in for it and ignores every setting.
void KeepLargeBlocksInTheHeap()
{
    using Mallopt = int (*)(int, int);
    const auto mallopt = reinterpret_cast<Mallopt>(dlsym(RTLD_NEXT, "mallopt"));
    constexpr int kTrimThreshold = -1; // M_TRIM_THRESHOLD
    constexpr int kMmapThreshold = -3; // M_MMAP_THRESHOLD
    constexpr int kLimit = 64 << 20;
    if (mallopt == nullptr || mallopt(kMmapThreshold, kLimit) != 1 || mallopt(kTrimThreshold, kLimit) != 1)
        std::abort();
}

// The system's library, without the plug-in's search for an installation.
// The process holds it open from the start, as the plug-in does for its
// lifetime: each model's own load and unload then only counts references
// instead of mapping and relocating the library per input. It is configured
// before its first use (sqlite3_config must come before the library starts).
void KeepSqliteLoaded()
{
    setenv("KYV_SQLITE_LIBRARY", "libsqlite3.so.0", 0);
    static void* const library = [] {
        void* loaded = dlopen(std::getenv("KYV_SQLITE_LIBRARY"), RTLD_NOW);
        using Config = int (*)(int, ...);
        const auto config = loaded != nullptr ? reinterpret_cast<Config>(dlsym(loaded, "sqlite3_config")) : nullptr;
        if (config != nullptr)
        {
            KeepLargeBlocksInTheHeap();
            static const SqliteMemMethods methods{SqliteMalloc,  SqliteFree, SqliteRealloc,  SqliteSize,
                                                  SqliteRoundup, SqliteInit, SqliteShutdown, nullptr};
            if (config(kSqliteConfigMalloc, &methods) != 0 || config(kSqliteConfigMemStatus, 0) != 0)
                std::abort();
        }
        using Find = sqlite3_vfs* (*)(const char*);
        using Register = int (*)(sqlite3_vfs*, int);
        const auto find = loaded != nullptr ? reinterpret_cast<Find>(dlsym(loaded, "sqlite3_vfs_find")) : nullptr;
        const auto add =
            loaded != nullptr ? reinterpret_cast<Register>(dlsym(loaded, "sqlite3_vfs_register")) : nullptr;
        if (find != nullptr && add != nullptr && !kyvfuzz::MemorySqliteFiles::Install(find, add))
            std::abort();
        return loaded;
    }();
    (void)library;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    KeepSqliteLoaded();
    const fs::path& file = File();
    kyvfuzz::MemorySqliteFiles::Put(file.string(), inData, inSize);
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
    kyvfuzz::MemorySqliteFiles::Clear();
    return 0;
}
