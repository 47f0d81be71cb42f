/*
 * Supplies the slots with engine instances: it loads one module per processor description, creates
 * instances through the module's factories, and keeps released ones in a cache for reuse. Init
 * must come first, then LoadPlugInsFactories, which puts the main engine in slot 0 and ends by
 * filling the cache, so cache settings and engine folders have to be given before it to count
 * there. A request for a slot is met from the slot itself, then from the cache, and last by
 * creating an instance, after an eviction if the capacity is reached. Instances that are not kept
 * go to a worker thread, which destroys them. One cache lock guards these choices and is taken
 * again by nested calls on the same thread, so it must stay recursive; the slot locks at the end
 * are separate.
 */
#include "VorlakeProcessor/PlugInsManager.h"

#include "Params/ProcessorDescriptors.h"
#include "Performance/ScopedTimer.h"
#include "Preset/InstrumentCatalog.h"
#include "VorlakeProcessor/ProcessorFactories.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/win32/Paths.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr int kCachePoolThreads = 4;

// Takes the first entry marked as main. When none is marked, the problem is logged and the default
// descriptor is returned, so callers get a usable reference either way.
const ProcessorDescriptor& MainProcessorDescriptor()
{
    const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
    for (const ProcessorDescriptor& entry : descriptors.GetEntries())
        if (entry.mIsMain != 0)
            return entry;
    CLog::Write("description", kLogError, "ProcessorDescriptors: main processor not found.");
    return descriptors.GetDefault();
}

// Uses the processor id directly as an index, which holds because Init refuses descriptions whose
// id differs from their position. An id out of range, such as the -1 of an empty slot, gives null.
const ProcessorDescriptor* ProcessorDescriptorOf(std::int32_t inProcessorId)
{
    const auto& entries = ProcessorDescriptors::GetInstance()->GetEntries();
    if (inProcessorId < 0 || static_cast<std::size_t>(inProcessorId) >= entries.size())
        return nullptr;
    return &entries[static_cast<std::size_t>(inProcessorId)];
}
} // namespace

// -- SlotEntry ---------------------------------------------------------------------------------

SlotEntry::SlotEntry(SlotEntry&& ioOther) noexcept
    : mHandler(std::move(ioOther.mHandler)), mProcessorId(ioOther.mProcessorId), mNeedsBinding(ioOther.mNeedsBinding),
      mAppliedSampleRate(ioOther.mAppliedSampleRate), mAppliedStandaloneBufferSize(ioOther.mAppliedStandaloneBufferSize)
{
    // The source has to lose its processor id as well as its handler: CountInstancesOf compares
    // ids only, and a leftover id would make it count an instance that has moved elsewhere.
    ioOther.Clear();
}

SlotEntry& SlotEntry::operator=(SlotEntry&& ioOther) noexcept
{
    // Without this test a self-assignment would reach the Clear below and destroy the entry's own
    // handler.
    if (this != &ioOther)
    {
        mHandler = std::move(ioOther.mHandler);
        mProcessorId = ioOther.mProcessorId;
        mNeedsBinding = ioOther.mNeedsBinding;
        mAppliedSampleRate = ioOther.mAppliedSampleRate;
        mAppliedStandaloneBufferSize = ioOther.mAppliedStandaloneBufferSize;
        ioOther.Clear();
    }
    return *this;
}

// Brings the entry to the empty state: id -1, no handler, no applied settings. The applied rate of
// 0 differs from any real sample rate, so the next SetUpPluginSlot on a new handler passes the
// rate on.
void SlotEntry::Clear()
{
    mHandler.reset();
    mProcessorId = -1;
    mNeedsBinding = true;
    mAppliedSampleRate = 0.0f;
    mAppliedStandaloneBufferSize.reset();
}

// Exchanges the two entries by moves, so no engine is destroyed or created, and each handler takes
// its applied settings along.
void SwapSlotEntries(SlotEntry& ioA, SlotEntry& ioB) noexcept
{
    SlotEntry held = std::move(ioA);
    ioA = std::move(ioB);
    ioB = std::move(held);
}

// -- PluginGC ----------------------------------------------------------------------------------

namespace PluginCache
{

PluginGC::PluginGC()
{
    mPending.reserve(10);
    // Started last, because the worker may run DoWork at once and that uses mPending.
    StartWorker("PluginGC");
}

// Cached engines are destroyed here on the calling thread, not handed to the worker. The worker
// must have stopped before the members it uses go away. PlugInsManager's destructor has already
// called Stop by then, so Stop has to accept a second call.
PluginGC::~PluginGC()
{
    DeleteAllCached();
    Stop();
}

void PluginGC::Dispose(SlotEntry&& ioEntry)
{
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        mPending.push_back(std::move(ioEntry));
    }
    // Woken after the mutex is released, so the worker does not run straight into a lock that is
    // still held.
    Wake();
}

std::size_t PluginGC::PendingCount()
{
    std::lock_guard<std::mutex> lock(mPendingMutex);
    return mPending.size();
}

void PluginGC::DoWork()
{
    CTiming timer("PluginGC::Execute ", kLogNotice, "timing");
    std::vector<SlotEntry> doomed;
    {
        std::lock_guard<std::mutex> lock(mPendingMutex);
        // The swap empties the pending list in constant time, but leaves it with the capacity of
        // the fresh vector; the reserve that follows gives it room again for the next Dispose
        // calls.
        doomed.swap(mPending);
        mPending.reserve(10);
    }
    // Engines are destroyed outside the lock, so that a release on the
    // user-interface thread never waits for an engine's destructor.
    doomed.clear();
}

SlotEntry PluginGC::Remove(Order::iterator inPosition)
{
    // The index is looked up by the entry's processor id: it goes before the
    // entry is moved out, or a dangling position would stay in the index.
    auto [first, last] = mIndex.equal_range(inPosition->mProcessorId);
    // Several cached instances can share one processor id, so the position is compared too;
    // erasing by id would drop the index entries of the others.
    for (auto it = first; it != last; ++it)
        if (it->second == inPosition)
        {
            mIndex.erase(it);
            break;
        }
    SlotEntry entry = std::move(*inPosition);
    mOrder.erase(inPosition);
    return entry;
}

// The engine of an entry that is told when it enters or leaves the cache
// (processing kind 6 and later); null for the others.
VP::IProcessor_V6* PluginGC::LaterGeneration(const SlotEntry& inEntry)
{
    if (!inEntry.HasHandler() || inEntry.mHandler->GetProcessingKind() < 6)
        return nullptr;
    // The cast gives null when the engine does not offer this interface, so callers test the
    // result even for kind 6 and later.
    return dynamic_cast<VP::IProcessor_V6*>(inEntry.mHandler->GetProcessor());
}

// Moves one cached instance of the processor into outEntry, whichever the index finds and not
// necessarily the oldest. When there is none, outEntry stays untouched. The engine is told that it
// leaves the cache only after it has been moved to its new owner.
bool PluginGC::TakeFromCache(std::int32_t inProcessorId, SlotEntry& outEntry)
{
    const Lock lock = LockCache();
    const auto found = mIndex.find(inProcessorId);
    if (found == mIndex.end())
        return false;
    const Order::iterator position = found->second;
    mIndex.erase(found);
    outEntry = std::move(*position);
    mOrder.erase(position);
    if (auto* later = LaterGeneration(outEntry))
        later->LeaveCache();
    return true;
}

void PluginGC::Reserve(std::uint32_t inCapacity)
{
    const Lock lock = LockCache();
    // Tests whether the buckets already suffice: 11 buckets at a load factor of 1 take 11 entries,
    // so a request for 10 changes nothing. The index is never made smaller here.
    if (static_cast<float>(mIndex.bucket_count()) * mIndex.max_load_factor() >= static_cast<float>(inCapacity))
        return;
    if (mIndex.empty())
    {
        mIndex.reserve(inCapacity);
        return;
    }
    // The entries are put back in their age order, and a later-generation
    // engine is told again that it is cached.
    Order entries = std::move(mOrder);
    // A moved-from container is valid but its content is unspecified, so it is cleared before
    // Insert fills it again.
    mOrder.clear();
    mIndex.clear();
    mIndex.reserve(inCapacity);
    for (SlotEntry& entry : entries)
        Insert(std::move(entry));
}

void PluginGC::Insert(SlotEntry&& ioEntry)
{
    const Lock lock = LockCache();
    if (auto* later = LaterGeneration(ioEntry))
        later->EnterCache();
    // Read before the move, since moving an entry resets its id to -1 and the index would then
    // file the instance under the wrong key.
    const std::int32_t id = ioEntry.mProcessorId;
    // New entries go to the back, which keeps the front the oldest. The index stores positions in
    // this list, so an entry must leave both containers together.
    mOrder.push_back(std::move(ioEntry));
    mIndex.emplace(id, std::prev(mOrder.end()));
}

// With an id, disposes one cached instance of that processor; without one, whichever the index
// lists first, regardless of age. False means that nothing matched, which ends the trimming loops
// in InitEngineCache.
bool PluginGC::DisposeFirstInIndex(std::optional<std::int32_t> inProcessorId)
{
    const Lock lock = LockCache();
    const auto found = inProcessorId ? mIndex.find(*inProcessorId) : mIndex.begin();
    if (found == mIndex.end())
        return false;
    const Order::iterator position = found->second;
    mIndex.erase(found);
    SlotEntry entry = std::move(*position);
    mOrder.erase(position);
    // Takes the pending mutex while the cache lock is held. DoWork takes the pending mutex alone;
    // code that holds it must not ask for the cache lock, or the two orders could deadlock.
    Dispose(std::move(entry));
    return true;
}

// Destroys the engines right here, under the cache lock and on the calling thread, unlike the
// Dispose path. The index goes first because it holds positions into the list.
void PluginGC::DeleteAllCached()
{
    const Lock lock = LockCache();
    mIndex.clear();
    mOrder.clear();
}

std::size_t PluginGC::CachedCount() const
{
    const Lock lock = LockCache();
    return mOrder.size();
}

std::size_t PluginGC::CachedCountOf(std::int32_t inProcessorId) const
{
    const Lock lock = LockCache();
    return mIndex.count(inProcessorId);
}

} // namespace PluginCache

// -- PlugInsManager: set-up ----------------------------------------------------------------------

PlugInsManager::PlugInsManager() = default;

PlugInsManager::~PlugInsManager()
{
    // Cached instances go first on this thread, then the worker finishes what
    // is pending; the slot entries, the shared pre-processor, the factories and
    // last the modules follow in member order.
    mCache.DeleteAllCached();
    mCache.Stop();
}

// A first lookup inserts default limits for the id, so asking has an effect: InitEngineCache later
// goes over that id as well.
InstanceLimits& PlugInsManager::GetInstanceLimits(std::int32_t inProcessorId)
{
    return mInstanceLimits.try_emplace(inProcessorId, InstanceLimits{}).first->second;
}

bool PlugInsManager::Init(IParametersModifier* inController,
                          JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager)
{
    mController = inController;
    mPerformanceManager = inPerformanceManager;
    mFactoriesLoaded = false;

    const ProcessorDescriptors& descriptors = *ProcessorDescriptors::GetInstance();
    const auto& entries = descriptors.GetEntries();
    // A single description gets by with one slot; with more, each of the three lists has the full
    // number, and the same index means the same slot in all of them.
    const std::size_t slotCount = entries.size() == 1 ? 1 : kMaxSlots;
    for (auto* list : {&mCurrentSlots, &mTransitionSlots, &mSpareSlots})
    {
        list->resize(slotCount);
        for (SlotEntry& entry : *list)
            entry.Clear();
    }
    mAudioReadBack.resize(slotCount);
    mUiReadBack.resize(slotCount);
    for (std::uint32_t s = 0; s < kMaxSlots; ++s)
    {
        mSlotLocks[s] = 0;
        mReadBackLocks[s] = 0;
    }

    for (std::size_t k = 0; k < entries.size(); ++k)
    {
        const ProcessorDescriptor& descriptor = entries[k];
        // The id has to equal the position, so the third description must carry id 2, because ids
        // are used as indexes into the entries and the libraries.
        if (descriptor.mProcessorInstanceName.empty() || descriptor.mProcessorId != static_cast<std::int32_t>(k))
        {
            CLog::Write("description", kLogError, "one of the processor is bad");
            return false;
        }
        // Nothing is added to the map here, so a hit means that factories were registered for this
        // id before Init ran, by an earlier load or by AddPlugInFactory.
        if (mPlugInFactories.find(descriptor.mProcessorId) != mPlugInFactories.end())
        {
            CLog::Write("description", kLogError, "twice the same ", "\n", "[LOG] ## ", "desc.mProcessorId", " = ",
                        descriptor.mProcessorId, "\n", "[LOG] ## ", "desc.mProcessorInstanceName", " = ",
                        descriptor.mProcessorInstanceName, " ProcessorDescriptor state:\n ", descriptors.Dump());
            return false;
        }
    }
    return true;
}

bool PlugInsManager::LoadPlugInsFactories()
{
    if (mFactoriesLoaded)
    {
        CLog::Write("internal", kLogError, "Plugins already loaded, no need to reload");
        return true;
    }
    const auto& entries = ProcessorDescriptors::GetInstance()->GetEntries();
    mLibraries.resize(entries.size());
    bool result = true;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // A module that fails to load does not end the loop: the other engines stay available, and
        // the failure shows only in the result.
        if (!LoadPlugInFactory(static_cast<std::uint32_t>(i)))
        {
            CLog::Write("internal", kLogError, "could not load the engine ", "\n", "[LOG] ## ",
                        "processor_name.c_str()", " = ", entries[i].mProcessorInstanceName);
            result = false;
        }
        else if (entries[i].mIsMain != 0 && !mCurrentSlots.empty() &&
                 !PutProcessorInstanceInSlot(mCurrentSlots[0], static_cast<std::int32_t>(i), kOwnInstrumentId))
            result = false;
    }
    // Set after a partial failure too, so a second call returns true at the top without trying
    // again; only Init clears the flag.
    mFactoriesLoaded = true;
    // Comes after the main engine is in its slot, so that the cache fill counts that instance
    // against the limits and the capacity.
    InitEngineCache();
    return result;
}

// Finds the module file, loads it and stores its factories under the processor's index. Each way
// of failing ends in false and not in an exception from the loading step, so the caller can go on
// with the next processor.
bool PlugInsManager::LoadPlugInFactory(std::uint32_t inProcessorIndex)
{
    const auto& entries = ProcessorDescriptors::GetInstance()->GetEntries();
    if (inProcessorIndex >= entries.size())
    {
        CLog::Write("process", kLogError, "invalid processor id");
        return false;
    }
    const std::string& libraryName = entries[inProcessorIndex].mProcessorType;
    if (libraryName.empty())
        return false;

    // The description names the module by its Windows file name.
    std::string fileName = Win32Layer::ToLibraryFileName(libraryName);
    // With the plug-in's own binary folders known, the module is looked for
    // there only: the resource folders include the program-data folder and
    // the folders a GUI file was opened from, and a module is code that runs.
    std::string path = FindInEngineFolders(fileName);
    std::string folder;
    Resources& resources = *Resources::GetInstance();
    bool found = !path.empty() || (mEngineFolders.empty() && resources.FindFile(fileName, folder, true));
    // Second attempt without the leading "./", so "./engine.dll" is looked for as "engine.dll".
    // The length test makes sure that a name remains after the cut.
    if (!found && mEngineFolders.empty() && fileName.size() >= 3 && fileName.compare(0, 2, "./") == 0)
    {
        fileName.erase(0, 2);
        found = resources.FindFile(fileName, folder, true);
    }
    if (!found)
    {
        // Named where it belongs, beside the plug-in module: the
        // description's Windows name alone tells a user nothing.
        const std::string module = GetCurrentModulePath();
        if (fileName.size() >= 3 && fileName.compare(0, 2, "./") == 0)
            fileName.erase(0, 2);
        // Builds the path shown to the user: in the first engine folder if there is one, otherwise
        // beside the current module, and the bare file name when that module's path is not
        // absolute.
        std::string expected = fileName;
        if (!mEngineFolders.empty())
            expected = Win32Layer::JoinPath(mEngineFolders.front(), fileName);
        else if (Win32Layer::IsAbsolutePath(module))
            expected = Win32Layer::JoinPath(GetParentDirectory(module), fileName);
        ReportMissingEngine(libraryName, expected);
        return false;
    }
    // An empty path means that the resource search found the file. The two parts are joined
    // without a separator, so folder must already end with one.
    if (path.empty())
        path = folder + fileName;
    try
    {
        if (mLibraries.size() <= inProcessorIndex)
            mLibraries.resize(inProcessorIndex + 1);
        // The library object is stored before loading and must outlive the factories and every
        // engine made from them, as their code lives in the module.
        mLibraries[inProcessorIndex] = std::make_unique<SharedLibrary>();
        // The map entry is created before the load, so it remains when the load throws. That is
        // why CreateProcessorInSlot checks for a missing factory as well as for a missing entry.
        ProcessorFactoryPair& pair = mPlugInFactories[static_cast<std::int32_t>(inProcessorIndex)];
        pair = LoadProcessorFactories(*mLibraries[inProcessorIndex], path);
        return pair.mProcessorFactory != nullptr;
    }
    catch (...)
    {
        CLog::Write("process", kLogError, "ERROR : exception caught");
        return false;
    }
}

// A list that is not empty switches the resource search off in LoadPlugInFactory. The order
// counts: the first folder holding the file wins, and the first folder is also the one named in
// the missing-engine report.
void PlugInsManager::SetEngineFolders(std::vector<std::string> inFolders)
{
    mEngineFolders = std::move(inFolders);
}

std::string PlugInsManager::FindInEngineFolders(const std::string& inFileName) const
{
    // Only a plain file name is looked for there: a name with a folder in it
    // would reach out of the plug-in's own binaries.
    std::string name = inFileName;
    if (name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    for (const std::string& folder : mEngineFolders)
    {
        // With an error code the query does not throw; a folder that cannot be examined is passed
        // over and the next one tried. Links are not followed, so a link whose target is gone
        // still counts as present.
        std::error_code error;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Anything there is the engine: one that is no regular file (a FIFO,
        // a folder) is refused by the loader, naming it.
        if (std::filesystem::symlink_status(candidate, error).type() != std::filesystem::file_type::not_found && !error)
            return candidate.string();
    }
    return {};
}

// Registers factories without loading a module, replacing any the id already had. It belongs after
// Init, which returns false when one of its ids already has factories.
void PlugInsManager::AddPlugInFactory(std::int32_t inProcessorId, ProcessorFactoryPair&& inFactories)
{
    mPlugInFactories[inProcessorId] = std::move(inFactories);
}

// Limits are merged by id, so processors not named in the settings keep theirs. Only values are
// stored: existing instances are affected by the next InitEngineCache, or when a slot is next
// filled or released.
void PlugInsManager::ApplyEngineCacheSettings(const EngineCache& inSettings)
{
    for (const auto& [id, limits] : inSettings.mInstanceLimits)
        mInstanceLimits[id] = limits;
    mCapacity = inSettings.mMaxCount;
    mTransitionKind = inSettings.mTransitionKind;
    mWaitForAsyncLoad = inSettings.mWaitForAsyncLoad;
}

// -- Engine instances ----------------------------------------------------------------------------

bool PlugInsManager::PutProcessorInstanceInSlot(SlotEntry& ioEntry, std::int32_t inProcessorId,
                                                std::int32_t inInstrumentId)
{
    // Serves only as the timer's label. The test keeps a negative id from turning into a huge
    // unsigned index.
    const std::string instrumentName =
        inInstrumentId >= 0 ? JuceVorlakeLib::InstrumentCatalog::GetName(static_cast<std::uint32_t>(inInstrumentId))
                            : std::string();
    const std::string label = "PutProcessorInstanceInSlot " + instrumentName;
    JuceVorlakeLib::Performance::ScopedTimer timer(label.c_str(), mPerformanceManager, kLogInfo);
    if (mController == nullptr)
        return false;
    // The cache lock covers the whole choice (reuse, evict, create), so that
    // another thread's release cannot change the counts it was made on.
    const PluginGC::Lock lock = mCache.LockCache();
    if (ioEntry.HasHandler())
    {
        // The same processor is already in the slot, so its engine is kept and only brought up to
        // the current rate and buffer size; the instrument id plays no part in this case.
        if (ioEntry.mProcessorId == inProcessorId)
            return SetUpPluginSlot(ioEntry);
        // Moved out first, so that the counts no longer see it in the slot.
        SlotEntry previous = std::move(ioEntry);
        AddToCacheOrDestroy(std::move(previous));
    }
    // An id of -1 asks for an empty slot. By now the former engine has been cached or disposed of,
    // so nothing else is left to do.
    if (inProcessorId == -1)
    {
        ioEntry.mProcessorId = -1;
        return true;
    }
    if (mCache.TakeFromCache(inProcessorId, ioEntry))
        return SetUpPluginSlot(ioEntry);
    // At a capacity of 8 with 8 instances, one is evicted so that the new one makes 8 again. The
    // result is not checked: if every processor is at its minimum, the instance is created all the
    // same and the total goes above the capacity.
    if (CountAllInstances() >= mCapacity)
        EvictOldestCachedInstance();
    return CreateProcessorInSlot(ioEntry, inProcessorId, inInstrumentId, inInstrumentId == 16);
}

// Builds a new engine into the entry: looks up the factories, creates the handler, initialises it
// and applies the current settings. InitEngineCache runs this on several threads while holding the
// cache lock and waiting for them, so taking that lock anywhere in here would deadlock.
bool PlugInsManager::CreateProcessorInSlot(SlotEntry& ioEntry, std::int32_t inProcessorId, std::int32_t inInstrumentId,
                                           bool inLegacy)
{
    ioEntry.Clear();
    // Set ahead of the checks, so an entry whose creation fails still carries the id that was
    // asked for, and CountInstancesOf includes it if it sits in a slot.
    ioEntry.mProcessorId = inProcessorId;
    const auto found = mPlugInFactories.find(inProcessorId);
    if (found == mPlugInFactories.end())
    {
        CLog::Write("process", kLogError, "invalid processorid ", inProcessorId, " for mPlugInFactories");
        return false;
    }
    if (found->second.mProcessorFactory == nullptr)
    {
        CLog::Write("process", kLogError, "invalid handler ", inProcessorId, " for mPlugInFactories");
        return false;
    }
    const std::string name = ReadFactoryIdentity(*found->second.mProcessorFactory).mName;
    ioEntry.mHandler =
        CreatePlugInHandler(name, inInstrumentId, found->second, mPreProcessorHandler, mPerformanceManager);
    if (!ioEntry.mHandler->InitProcessor(inLegacy))
    {
        CLog::Write("internal", kLogError, "could not init the engine ", name);
        return false;
    }
    ioEntry.mNeedsBinding = true;
    return SetUpPluginSlot(ioEntry);
}

// Passes on only the settings that differ from those last applied, so repeated calls cost an
// engine nothing. An instance cached at 44100 and taken out after a change to 48000 is caught up
// here. An entry without a handler counts as success.
bool PlugInsManager::SetUpPluginSlot(SlotEntry& ioEntry)
{
    if (!ioEntry.HasHandler())
    {
        ioEntry.mAppliedSampleRate = 0.0f;
        ioEntry.mAppliedStandaloneBufferSize.reset();
        return true;
    }
    bool result = true;
    PlugInHandler& handler = *ioEntry.mHandler;
    if (mSampleRate != ioEntry.mAppliedSampleRate)
    {
        if (handler.SetUpProcessing(&mSampleRate))
            ioEntry.mAppliedSampleRate = mSampleRate;
        else
        {
            CLog::Write("init", kLogError, "error when setting processor::setup on plug in handler ", handler.GetName(),
                        " ", "SetUpPluginSlot", ":", __LINE__, " [", LogFileBaseName(__FILE__), "] ");
            // Zero makes the rate differ again, so the next call retries a set-up that failed.
            ioEntry.mAppliedSampleRate = 0.0f;
            result = false;
        }
    }
    if (mStandaloneBufferSize != ioEntry.mAppliedStandaloneBufferSize)
    {
        if (handler.SetStandaloneBufferSize(mStandaloneBufferSize))
            ioEntry.mAppliedStandaloneBufferSize = mStandaloneBufferSize;
        else
        {
            CLog::Write("init", kLogError, "error when setting processor::setup on plug in handler ", handler.GetName(),
                        " ", "SetUpPluginSlot", ":", __LINE__, " [", LogFileBaseName(__FILE__), "] ");
            ioEntry.mAppliedStandaloneBufferSize.reset();
            result = false;
        }
    }
    return result;
}

// Decides whether a released instance is kept. The caller must have moved it out of its slot,
// since the counts below are meant to cover the other instances only. True means that it is now
// cached, false that it was empty or is left to the worker.
bool PlugInsManager::AddToCacheOrDestroy(SlotEntry&& ioEntry)
{
    const PluginGC::Lock lock = mCache.LockCache();
    CTiming timer(std::string("AddToCacheOrDestroy ") +
                      (ioEntry.HasHandler() ? ioEntry.mHandler->GetName() : "Unknown"),
                  kLogNotice, "timing");
    // An entry without an engine has nothing to keep or to delete; cached, it
    // would be taken for an instance and a slot reported ready without one.
    if (!ioEntry.HasHandler())
    {
        ioEntry.Clear();
        return false;
    }
    const std::uint32_t ofProcessor = CountInstancesOf(ioEntry.mProcessorId);
    const std::uint32_t all = CountAllInstances();
    const bool isMain = ioEntry.mProcessorId == MainProcessorDescriptor().mProcessorId;
    // With a maximum of 2, one other instance leaves room and this one is kept; with two others it
    // is not. The main processor's instance is exempt from both its maximum and a capacity of 0.
    const bool wanted = isMain || (mCapacity != 0 && ofProcessor < GetInstanceLimits(ioEntry.mProcessorId).mMaxCount);
    // A full cache makes room first, even for the main processor's instance,
    // which is kept in any case: the cache must not stay above its capacity.
    if (wanted && (all < mCapacity || EvictOldestCachedInstance() || isMain))
    {
        mCache.Insert(std::move(ioEntry));
        return true;
    }
    mCache.Dispose(std::move(ioEntry));
    return false;
}

// Releases the spare list's entry only; the current and transition lists are left alone. An index
// out of range or an empty entry is ignored.
void PlugInsManager::ReleaseSlot(std::uint32_t inSlot)
{
    const PluginGC::Lock lock = mCache.LockCache();
    if (inSlot >= mSpareSlots.size() || !mSpareSlots[inSlot].HasHandler())
        return;
    SlotEntry released = std::move(mSpareSlots[inSlot]);
    AddToCacheOrDestroy(std::move(released));
}

bool PlugInsManager::EvictOldestCachedInstance()
{
    const PluginGC::Lock lock = mCache.LockCache();
    // A processor may lose a cached instance only while it has more than its minimum, counting
    // slots and cache together. With a minimum of 1, an instance in a slot plus one in the cache
    // allows eviction; a lone cached one stays.
    return mCache.DisposeOldestWhere([this](std::int32_t inProcessorId) {
        return CountInstancesOf(inProcessorId) > GetInstanceLimits(inProcessorId).mMinCount;
    });
}

// Compares ids and does not ask for a handler, so a slot whose engine could not be created is
// included, unlike in CountAllInstances.
std::uint32_t PlugInsManager::CountInstancesOf(std::int32_t inProcessorId) const
{
    const PluginGC::Lock lock = mCache.LockCache();
    std::uint32_t count = 0;
    for (const auto* list : {&mCurrentSlots, &mTransitionSlots, &mSpareSlots})
        for (const SlotEntry& entry : *list)
            if (entry.mProcessorId == inProcessorId)
                ++count;
    return count + static_cast<std::uint32_t>(mCache.CachedCountOf(inProcessorId));
}

std::uint32_t PlugInsManager::CountAllInstances() const
{
    const PluginGC::Lock lock = mCache.LockCache();
    std::uint32_t count = 0;
    for (const auto* list : {&mCurrentSlots, &mTransitionSlots, &mSpareSlots})
        for (const SlotEntry& entry : *list)
            if (entry.HasHandler())
                ++count;
    return count + static_cast<std::uint32_t>(mCache.CachedCount());
}

// Reaches the instances in slots only. Cached ones keep their old applied values and are brought
// up to date by SetUpPluginSlot when they are taken into a slot.
bool PlugInsManager::SetSampleRate(float inSampleRate, std::optional<std::int32_t> inStandaloneBufferSize)
{
    mSampleRate = inSampleRate;
    mStandaloneBufferSize = inStandaloneBufferSize;
    bool result = true;
    // The set-up call stands before the && so that it runs for every entry; the other way round,
    // the first failure would skip all the later ones.
    for (auto* list : {&mCurrentSlots, &mTransitionSlots, &mSpareSlots})
        for (SlotEntry& entry : *list)
            result = SetUpPluginSlot(entry) && result;
    return result;
}

// -- Engine cache ----------------------------------------------------------------------------------

std::int32_t PlugInsManager::InstrumentIdForCache(std::int32_t inProcessorId) const
{
    const ProcessorDescriptor* descriptor = ProcessorDescriptorOf(inProcessorId);
    if (descriptor == nullptr)
        return 0;
    if (descriptor->mIsMain != 0)
        return kOwnInstrumentId;
    // Tries each part of the module's path in turn: "./Name/engine.dll" is tested as ".", "Name"
    // and "engine.dll". The first part with an index other than 0 decides, and 0 is returned when
    // none has one.
    const std::filesystem::path path = Win32Layer::ToFsPath(descriptor->mProcessorType);
    for (const auto& element : path)
    {
        const std::uint32_t index = JuceVorlakeLib::InstrumentCatalog::GetIndexFromFullName(element.string());
        if (index != 0)
            return static_cast<std::int32_t>(index);
    }
    return 0;
}

// Works in three steps: trim the cache to the limits, plan the missing instances, then create them
// on a few threads. The entries join the cache only after all threads have ended.
void PlugInsManager::InitEngineCache()
{
    // Held through the fill: a load on another thread neither takes an
    // instance nor counts the cache while it is trimmed and refilled.
    const PluginGC::Lock lock = mCache.LockCache();
    if (mCapacity == 0)
    {
        mCache.DeleteAllCached();
        return;
    }
    mCache.Reserve(mCapacity);

    std::uint32_t cached = 0;
    auto currentWith = [this](std::int32_t inProcessorId) {
        return static_cast<std::uint32_t>(
            std::count_if(mCurrentSlots.begin(), mCurrentSlots.end(),
                          [&](const SlotEntry& e) { return e.mProcessorId == inProcessorId; }));
    };
    for (auto& [id, limits] : mInstanceLimits)
    {
        // A minimum above the maximum would have the trim and the fill work against each other, so
        // the maximum wins.
        limits.mMinCount = std::min(limits.mMinCount, limits.mMaxCount);
        const std::uint32_t inSlots = currentWith(id);
        cached = static_cast<std::uint32_t>(mCache.CachedCountOf(id));
        // Only cached instances can be dropped, never those in slots. With a maximum of 3, one in
        // a slot and four cached, two are disposed of and 1 + 2 remain.
        while (inSlots + cached > limits.mMaxCount && cached > 0 && mCache.DisposeFirstInIndex(id))
            --cached;
    }
    const auto withHandler = static_cast<std::uint32_t>(
        std::count_if(mCurrentSlots.begin(), mCurrentSlots.end(), [](const SlotEntry& e) { return e.HasHandler(); }));
    cached = static_cast<std::uint32_t>(mCache.CachedCount());
    // The same trim for the total, taking whichever instance the index lists first.
    while (withHandler + cached > mCapacity && cached > 0 && mCache.DisposeFirstInIndex(std::nullopt))
        --cached;

    CLog::Write("init", kLogNotice, "Initializing audio engine cache...");
    struct Job
    {
        std::int32_t mProcessorId;
        std::unique_ptr<SlotEntry> mEntry;
        bool mCreated = false;
    };
    std::vector<Job> jobs;
    for (auto& [id, limits] : mInstanceLimits)
    {
        limits.mMinCount = std::min(limits.mMinCount, limits.mMaxCount);
        // Signed 64-bit arithmetic lets a surplus go below zero before it is cut off: a minimum of
        // 2 with 3 instances gives -1, hence 0, where unsigned numbers would wrap to a huge count.
        const std::int64_t missing =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(limits.mMinCount) - CountInstancesOf(id));
        // A capacity of 8 with one engine in a slot and four cached leaves room for 3.
        const std::int64_t room = std::max<std::int64_t>(0, static_cast<std::int64_t>(mCapacity) - withHandler -
                                                                static_cast<std::int64_t>(cached));
        const std::int64_t create = std::min(missing, room);
        for (std::int64_t k = 0; k < create; ++k)
            jobs.push_back({id, std::make_unique<SlotEntry>()});
        // Planned instances count as cached at once, so the next processor sees only the room that
        // is left; processors met earlier in the map are served first.
        cached += static_cast<std::uint32_t>(create);
    }
    {
        CTiming timer("Create " + std::to_string(jobs.size()) + " engines in cache", kLogNotice, "timing");
        auto run = [this](Job& ioJob) {
            const std::int32_t instrument = InstrumentIdForCache(ioJob.mProcessorId);
            ioJob.mCreated = CreateProcessorInSlot(*ioJob.mEntry, ioJob.mProcessorId, instrument, false);
            if (!ioJob.mCreated)
            {
                const ProcessorDescriptor* descriptor = ProcessorDescriptorOf(ioJob.mProcessorId);
                CLog::Write("init", kLogError, "Failed to create processor for ",
                            descriptor != nullptr ? descriptor->mProcessorInstanceName : std::string());
            }
        };
        std::atomic<std::size_t> next{0};
        // The first engine with a pre-processor creates and initialises the
        // shared pre-processor, which every later one reads: it goes first,
        // alone.
        for (std::size_t k = 0; k < jobs.size() && mPreProcessorHandler == nullptr; ++k)
        {
            const auto found = mPlugInFactories.find(jobs[k].mProcessorId);
            if (found != mPlugInFactories.end() && found->second.mPreProcessorFactory != nullptr)
            {
                // The chosen job is swapped to the front and run there, and next starts at 1, so
                // the pool does not run it a second time.
                std::swap(jobs[0], jobs[k]);
                run(jobs[0]);
                next = 1;
                break;
            }
        }
        auto work = [&] {
            // The atomic increment hands each index to exactly one thread, so a job's entry and
            // result need no lock of their own.
            for (std::size_t k = next++; k < jobs.size(); k = next++)
                run(jobs[k]);
        };
        std::vector<std::thread> pool;
        // There are never more threads than jobs; an empty list starts none.
        for (int t = 0; t < kCachePoolThreads && static_cast<std::size_t>(t) < jobs.size(); ++t)
            pool.emplace_back(work);
        // The threads refer to jobs and next, which are local, so they must end before this scope
        // does. After the joins the results can be read without a lock.
        for (std::thread& thread : pool)
            thread.join();
    }
    // A failed job's entry is dropped even when it kept its handler: an
    // engine whose initialisation failed would otherwise wait in the cache
    // and be handed to a slot as if it were ready.
    for (Job& job : jobs)
        if (job.mCreated)
            mCache.Insert(std::move(*job.mEntry));
        else if (job.mEntry->HasHandler())
            mCache.Dispose(std::move(*job.mEntry));
}

// -- Slot locks ------------------------------------------------------------------------------------

namespace
{
// The lock word is 0 when free, 1 when taken through TryTake and 2 when paused. Pausing blocks
// until the holder lets go, so a thread must not pause a slot it has locked itself. Resuming
// simply frees the word and belongs to whoever paused it.
void PauseSlot(bool inPause, std::atomic<std::uint8_t>& ioRequest, std::atomic<std::uint32_t>& ioLock)
{
    if (!inPause)
    {
        ioLock.store(0, std::memory_order_release);
        return;
    }
    // Raised before waiting, so that TryTake turns newcomers away; otherwise a thread that locks
    // the slot over and over could keep the pause waiting indefinitely.
    ioRequest.store(1, std::memory_order_release);
    for (;;)
    {
        // Set anew in each round, because a failed exchange overwrites it with the value it found.
        std::uint32_t expected = 0;
        if (ioLock.compare_exchange_strong(expected, 2, std::memory_order_acq_rel))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Can be lowered now, as the value 2 in the lock word itself keeps TryTake out until the slot
    // is resumed.
    ioRequest.store(0, std::memory_order_release);
}

// Makes one attempt and never waits, which suits a thread that must not block. On false the caller
// has no lock and must leave the slot alone.
bool TryTake(const std::atomic<std::uint8_t>& inRequest, std::atomic<std::uint32_t>& ioLock)
{
    if (inRequest.load(std::memory_order_acquire) != 0)
        return false;
    std::uint32_t expected = 0;
    return ioLock.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}
} // namespace

void PlugInsManager::SetSlotPaused(bool inPause, std::uint32_t inSlot)
{
    if (inSlot < kMaxSlots)
        PauseSlot(inPause, mPauseRequests[inSlot], mSlotLocks[inSlot]);
}

// Transition slots have their own requests and locks, so pausing a slot does not pause the
// transition slot of the same index.
void PlugInsManager::SetTransitionSlotPaused(bool inPause, std::uint32_t inSlot)
{
    if (inSlot < kMaxSlots)
        PauseSlot(inPause, mTransitionPauseRequests[inSlot], mTransitionSlotLocks[inSlot]);
}

bool PlugInsManager::TryLockSlot(std::uint32_t inSlot)
{
    return inSlot < kMaxSlots && TryTake(mPauseRequests[inSlot], mSlotLocks[inSlot]);
}

// Only for a caller whose TryLockSlot returned true. The word is set to 0 without looking at it,
// so a call without the lock would also end another thread's pause.
void PlugInsManager::UnlockSlot(std::uint32_t inSlot)
{
    if (inSlot < kMaxSlots)
        mSlotLocks[inSlot].store(0, std::memory_order_release);
}

// Follows the same rules as TryLockSlot: an index out of range or a pending pause gives false, and
// each success needs one UnlockTransitionSlot.
bool PlugInsManager::TryLockTransitionSlot(std::uint32_t inSlot)
{
    return inSlot < kMaxSlots && TryTake(mTransitionPauseRequests[inSlot], mTransitionSlotLocks[inSlot]);
}

void PlugInsManager::UnlockTransitionSlot(std::uint32_t inSlot)
{
    if (inSlot < kMaxSlots)
        mTransitionSlotLocks[inSlot].store(0, std::memory_order_release);
}

} // namespace Vorlake::WrapperLib
