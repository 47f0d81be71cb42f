// Files of SQLite kept in memory for the preset database fuzz target: a VFS
// that the harness makes SQLite's default, so the model opens its path as it
// always does while the database, its journal, its WAL file and the WAL
// index live in this process. A quarter of each input's time went to the
// kernel (the input written out, opens, stats, locks, the journal files
// created and removed); SQLite's own code and the model's are unchanged.
// Single-process, and the model's connections of one input share one file
// set, as they would share one disk file (locks always succeed: the harness
// runs one connection at a time).
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kyvfuzz
{

// Keeps named files as byte vectors in one process-wide map and hands SQLite a VFS whose calls
// work on them. Install registers that VFS, and SQLite then reaches the file calls through the
// method table that Open puts into each handle. Put fills a file before the model opens it, and
// Clear drops everything once the model has closed. Connections that open the same path share one
// vector and one WAL index. The mutex guards the two maps but not the bytes, so reads and writes
// count on one connection running at a time.
class MemorySqliteFiles
{
public:
    // Registers the VFS as the default one of the library whose vfs_find and
    // vfs_register are given (the harness loads SQLite at run time).
    static bool Install(sqlite3_vfs* (*inFind)(const char*), int (*inRegister)(sqlite3_vfs*, int))
    {
        // Looked up before the registration at the end, which changes what a lookup of the default
        // gives. Randomness, sleep and time are forwarded to this one.
        sqlite3_vfs* system = inFind(nullptr);
        if (system == nullptr)
            return false;
        // Static because SQLite keeps the pointer it is given and doesn't copy the struct.
        static sqlite3_vfs vfs{};
        // Version 2 is what lets SQLite call xCurrentTimeInt64.
        vfs.iVersion = 2;
        // SQLite allocates this many raw bytes per handle and runs no constructor, which is why
        // Open and Close build and destroy mBytes by hand.
        vfs.szOsFile = sizeof(File);
        vfs.mxPathname = 1024;
        vfs.zName = "kyv-fuzz-memory";
        vfs.pAppData = system;
        vfs.xOpen = &Open;
        vfs.xDelete = &Delete;
        vfs.xAccess = &Access;
        vfs.xFullPathname = &FullPathname;
        // The system's functions get their own VFS as the argument, not this one, since they may
        // read their own fields from it.
        vfs.xRandomness = [](sqlite3_vfs* inVfs, int inBytes, char* outBuffer) {
            return System(inVfs)->xRandomness(System(inVfs), inBytes, outBuffer);
        };
        vfs.xSleep = [](sqlite3_vfs* inVfs, int inMicroseconds) {
            return System(inVfs)->xSleep(System(inVfs), inMicroseconds);
        };
        vfs.xCurrentTime = [](sqlite3_vfs* inVfs, double* outTime) {
            return System(inVfs)->xCurrentTime(System(inVfs), outTime);
        };
        vfs.xGetLastError = [](sqlite3_vfs*, int, char*) { return 0; };
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs* inVfs, sqlite3_int64* outTime) {
            sqlite3_vfs* base = System(inVfs);
            if (base->iVersion >= 2 && base->xCurrentTimeInt64 != nullptr)
                return base->xCurrentTimeInt64(base, outTime);
            // The older call gives days as a fraction, while this one must give milliseconds: 1.5
            // days become 129600000.
            double days = 0.0;
            const int result = base->xCurrentTime(base, &days);
            *outTime = static_cast<sqlite3_int64>(days * 86400000.0);
            return result;
        };
        return inRegister(&vfs, 1) == SQLITE_OK;
    }

    // The bytes of a file (replacing what it held), as if written to disk.
    static void Put(const std::string& inPath, const std::uint8_t* inData, std::size_t inSize)
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        // A new vector replaces the old one in the map, so a handle that is already open keeps the
        // former bytes. The key is the path text itself and must match what SQLite passes to Open.
        Files()[inPath] = std::make_shared<Bytes>(inData, inData + inSize);
    }

    // Every file and WAL index gone (the model is closed).
    static void Clear()
    {
        // Open handles would keep their bytes alive, but region pointers given out by ShmMap die
        // here, hence the need to close the model first.
        const std::lock_guard<std::mutex> lock(Mutex());
        Files().clear();
        Indexes().clear();
    }

private:
    using Bytes = std::vector<unsigned char>;
    using Regions = std::vector<std::unique_ptr<unsigned char[]>>;

    struct File
    {
        // Must stay the first member: SQLite only knows the sqlite3_file pointer, and Of casts it
        // back to File.
        sqlite3_file mBase;
        std::shared_ptr<Bytes> mBytes;
        std::string* mPath; // of a named file, for its WAL index; else null
        bool mDeleteOnClose;
    };

    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<std::string, std::shared_ptr<Bytes>>& Files()
    {
        static std::map<std::string, std::shared_ptr<Bytes>> files;
        return files;
    }
    // Keyed by database path rather than by handle, so that each connection to a file maps the
    // same regions.
    static std::map<std::string, Regions>& Indexes()
    {
        static std::map<std::string, Regions> indexes;
        return indexes;
    }
    static sqlite3_vfs* System(sqlite3_vfs* inVfs) { return static_cast<sqlite3_vfs*>(inVfs->pAppData); }
    static File& Of(sqlite3_file* inFile) { return *reinterpret_cast<File*>(inFile); }

    // A null name means a temporary file: its bytes belong to the handle alone, never enter the
    // map and vanish at Close. A named file is found in the map, or added empty if the flags allow
    // creation.
    static int Open(sqlite3_vfs*, const char* inName, sqlite3_file* outFile, int inFlags, int* outFlags)
    {
        File& file = Of(outFile);
        // SQLite calls xClose even after a failed open if pMethods is set. It stays null until
        // mBytes exists, so the early returns never lead to Close on an unbuilt handle.
        file.mBase.pMethods = nullptr;
        file.mPath = nullptr;
        file.mDeleteOnClose = false;
        if (inName == nullptr)
            new (&file.mBytes) std::shared_ptr<Bytes>(std::make_shared<Bytes>());
        else
        {
            const std::lock_guard<std::mutex> lock(Mutex());
            auto found = Files().find(inName);
            if (found == Files().end())
            {
                if ((inFlags & SQLITE_OPEN_CREATE) == 0)
                    return SQLITE_CANTOPEN;
                found = Files().emplace(inName, std::make_shared<Bytes>()).first;
            }
            else if ((inFlags & SQLITE_OPEN_EXCLUSIVE) != 0)
                return SQLITE_CANTOPEN;
            // Shares the vector with the map, so deleting the name leaves this handle working, as
            // with an unlinked file on disk.
            new (&file.mBytes) std::shared_ptr<Bytes>(found->second);
            file.mPath = new std::string(inName);
            file.mDeleteOnClose = (inFlags & SQLITE_OPEN_DELETEONCLOSE) != 0;
        }
        file.mBase.pMethods = &Methods();
        if (outFlags != nullptr)
            *outFlags = inFlags;
        return SQLITE_OK;
    }

    // Deleting a name that isn't there also succeeds.
    static int Delete(sqlite3_vfs*, const char* inName, int)
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        Files().erase(inName);
        return SQLITE_OK;
    }

    // As the system's VFS answers: an empty file counts as missing.
    static int Access(sqlite3_vfs*, const char* inName, int, int* outResult)
    {
        const std::lock_guard<std::mutex> lock(Mutex());
        const auto found = Files().find(inName);
        *outResult = found != Files().end() && !found->second->empty() ? 1 : 0;
        return SQLITE_OK;
    }

    static int FullPathname(sqlite3_vfs*, const char* inName, int inSize, char* outPath)
    {
        // The path is copied as it stands, so two spellings of one path are two files. The
        // terminator needs room too: with inSize 1024, 1023 characters fit and 1024 are refused.
        const std::size_t length = std::strlen(inName);
        if (static_cast<int>(length) >= inSize)
            return SQLITE_CANTOPEN;
        std::memcpy(outPath, inName, length + 1);
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* inFile)
    {
        File& file = Of(inFile);
        if (file.mPath != nullptr)
        {
            if (file.mDeleteOnClose)
            {
                const std::lock_guard<std::mutex> lock(Mutex());
                Files().erase(*file.mPath);
            }
            delete file.mPath;
        }
        // SQLite frees the handle's memory without a destructor, so the reference to the bytes is
        // released here.
        file.mBytes.~shared_ptr();
        return SQLITE_OK;
    }

    static int Read(sqlite3_file* inFile, void* outData, int inAmount, sqlite3_int64 inOffset)
    {
        const Bytes& bytes = *Of(inFile).mBytes;
        const auto offset = static_cast<std::size_t>(inOffset);
        const auto amount = static_cast<std::size_t>(inAmount);
        // For 8 bytes at offset 6 of a 10-byte file this is 4; an offset at or past the end gives
        // 0.
        const std::size_t available = offset < bytes.size() ? std::min(amount, bytes.size() - offset) : 0;
        if (available > 0)
            std::memcpy(outData, bytes.data() + offset, available);
        if (available == amount)
            return SQLITE_OK;
        // SQLite requires the missing tail of a short read to be zeroed, and it may go on to use
        // the buffer.
        std::memset(static_cast<unsigned char*>(outData) + available, 0, amount - available);
        return SQLITE_IOERR_SHORT_READ;
    }

    static int Write(sqlite3_file* inFile, const void* inData, int inAmount, sqlite3_int64 inOffset)
    {
        Bytes& bytes = *Of(inFile).mBytes;
        const auto end = static_cast<std::size_t>(inOffset) + static_cast<std::size_t>(inAmount);
        // A write past the end fills the gap with zeros: 4 bytes at offset 16 of a 10-byte file
        // make it 20 long, with 10 to 15 zero.
        if (bytes.size() < end)
            bytes.resize(end);
        std::memcpy(bytes.data() + inOffset, inData, static_cast<std::size_t>(inAmount));
        return SQLITE_OK;
    }

    static int Truncate(sqlite3_file* inFile, sqlite3_int64 inSize)
    {
        Bytes& bytes = *Of(inFile).mBytes;
        // Only ever shrinks; a size beyond the end leaves the file as it is.
        if (static_cast<std::size_t>(inSize) < bytes.size())
            bytes.resize(static_cast<std::size_t>(inSize));
        return SQLITE_OK;
    }

    static int FileSize(sqlite3_file* inFile, sqlite3_int64* outSize)
    {
        *outSize = static_cast<sqlite3_int64>(Of(inFile).mBytes->size());
        return SQLITE_OK;
    }

    static int ShmMap(sqlite3_file* inFile, int inRegion, int inRegionSize, int inExtend, void volatile** outRegion)
    {
        File& file = Of(inFile);
        *outRegion = nullptr;
        if (file.mPath == nullptr)
            return SQLITE_IOERR_SHMMAP;
        const std::lock_guard<std::mutex> lock(Mutex());
        Regions& regions = Indexes()[*file.mPath];
        const auto region = static_cast<std::size_t>(inRegion);
        if (region >= regions.size())
        {
            // Success with a null region tells SQLite that the index doesn't reach this far yet,
            // which is not an error.
            if (inExtend == 0)
                return SQLITE_OK;
            // Fills in every region up to the one asked for: region 2 of an empty index creates 0,
            // 1 and 2. Each block is its own allocation, so pointers given out earlier stay valid
            // when the vector grows.
            while (regions.size() <= region)
            {
                regions.emplace_back(new unsigned char[static_cast<std::size_t>(inRegionSize)]);
                // SQLite expects new WAL index memory to start zeroed.
                std::memset(regions.back().get(), 0, static_cast<std::size_t>(inRegionSize));
            }
        }
        *outRegion = regions[region].get();
        return SQLITE_OK;
    }

    static int ShmUnmap(sqlite3_file* inFile, int inDelete)
    {
        File& file = Of(inFile);
        // Without the delete flag the regions stay for other connections or a later open of the
        // same path.
        if (inDelete != 0 && file.mPath != nullptr)
        {
            const std::lock_guard<std::mutex> lock(Mutex());
            Indexes().erase(*file.mPath);
        }
        return SQLITE_OK;
    }

    static const sqlite3_io_methods& Methods()
    {
        static const sqlite3_io_methods methods = [] {
            sqlite3_io_methods made{};
            // Version 2 adds the shared memory methods, which WAL mode needs here; the
            // memory-mapping calls of version 3 are not offered.
            made.iVersion = 2;
            made.xClose = &Close;
            made.xRead = &Read;
            made.xWrite = &Write;
            made.xTruncate = &Truncate;
            made.xSync = [](sqlite3_file*, int) { return SQLITE_OK; };
            made.xFileSize = &FileSize;
            made.xLock = [](sqlite3_file*, int) { return SQLITE_OK; };
            made.xUnlock = [](sqlite3_file*, int) { return SQLITE_OK; };
            // Reports that nobody holds a reserved lock, so a leftover journal isn't mistaken for
            // that of an active writer.
            made.xCheckReservedLock = [](sqlite3_file*, int* outResult) {
                *outResult = 0;
                return SQLITE_OK;
            };
            // The standard answer for an operation a VFS doesn't handle; SQLite then falls back to
            // its own behaviour.
            made.xFileControl = [](sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; };
            made.xSectorSize = [](sqlite3_file*) { return 4096; };
            made.xDeviceCharacteristics = [](sqlite3_file*) { return 0; };
            made.xShmMap = &ShmMap;
            made.xShmLock = [](sqlite3_file*, int, int, int) { return SQLITE_OK; };
            made.xShmBarrier = [](sqlite3_file*) { __atomic_thread_fence(__ATOMIC_SEQ_CST); };
            made.xShmUnmap = &ShmUnmap;
            return made;
        }();
        return methods;
    }
};

} // namespace kyvfuzz
