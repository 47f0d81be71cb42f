#include "basictools/MultiThreadLoader.h"

#include "basictools/KeptObject.h"
#include "basictools/Log.h"

#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace Vorlake
{

namespace
{
struct LoadRecord
{
    std::mutex mMutex;
    int mState = MultiThreadLoader::kNotRead;
};

// Process-wide: records are removed only with the whole registry, so a record found under the
// registry mutex stays valid after it is released.
struct LoadRegistry
{
    std::mutex mMutex;
    std::map<std::string, std::unique_ptr<LoadRecord>> mRecords;
};

// Not a static object (jobs may still run on other threads while the process
// ends); ReleaseRegistry frees it when the module that holds it is unloaded.
LoadRegistry& Registry()
{
    return KeptObject<LoadRegistry>();
}
} // namespace

int MultiThreadLoader::Run(const std::string& inPath, const std::string& inArgument)
{
    LoadRegistry& registry = Registry();
    std::unique_lock<std::mutex> registryLock(registry.mMutex);
    std::unique_ptr<LoadRecord>& slot = registry.mRecords[inPath];
    if (!slot)
        slot = std::make_unique<LoadRecord>();
    LoadRecord& record = *slot;
    std::lock_guard<std::mutex> recordLock(record.mMutex);
    registryLock.unlock();

    if (record.mState == kNotRead)
    {
        mFile = inPath;
        try
        {
            record.mState = ReadContent(inArgument);
        }
        catch (const std::exception& error)
        {
            CLog::Write("description", kLogError, "[XML] Error on parse file ", inPath, " : ", error.what());
            record.mState = kReadFailed;
        }
        catch (...)
        {
            CLog::Write("description", kLogError, "[XML] Error on parse file ", inPath);
            record.mState = kReadFailed;
        }
    }
    return record.mState;
}

int MultiThreadLoader::GetState(const std::string& inPath)
{
    LoadRegistry& registry = Registry();
    LoadRecord* record = nullptr;
    {
        std::lock_guard<std::mutex> registryLock(registry.mMutex);
        const auto it = registry.mRecords.find(inPath);
        if (it == registry.mRecords.end())
            return kNotRead;
        record = it->second.get();
    }
    // The registry is released before waiting for the record: a reading in
    // progress must not hold up requests for other paths (or deadlock a reader
    // that starts another job while this waits).
    std::lock_guard<std::mutex> recordLock(record->mMutex);
    return record->mState;
}

void MultiThreadLoader::ReleaseRegistry()
{
    ReleaseKeptObject<LoadRegistry>();
}

} // namespace Vorlake
