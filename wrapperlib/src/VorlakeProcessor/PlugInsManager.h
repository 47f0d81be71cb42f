// The engine host of one plug-in instance: loads the engine module of every
// processor the instrument description lists, owns the engine instances (one
// handler each) in per-slot current, transition and spare entries, keeps
// released instances in an engine-instance cache, deletes instances on its
// "PluginGC" thread (never on the audio thread), applies the sample rate and
// standalone buffer size, holds the per-slot locks between the audio side and
// the user-interface side, binds parameter descriptors to engine parameters
// and reads engine values back for the user interface.
#pragma once

#include "Params/BaseParameter.h"
#include "VorlakeProcessor/EngineCacheSettings.h"
#include "VorlakeProcessor/MultiPlugInHandler.h"
#include "VorlakeProcessor/ProcessorFactories.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Performance
{
class IPerformanceManager;
}

namespace Vorlake::WrapperLib
{

struct ParamDescriptor;
class InstrumentParamDesc;

// One engine instance in a slot or in the cache. Entries move, never copy;
// a moved-from entry is empty.
struct SlotEntry
{
    std::unique_ptr<PlugInHandler> mHandler;
    std::int32_t mProcessorId = -1;
    bool mNeedsBinding = true;
    float mAppliedSampleRate = 0.0f;
    std::optional<std::int32_t> mAppliedStandaloneBufferSize;

    SlotEntry() = default;
    SlotEntry(SlotEntry&& ioOther) noexcept;
    SlotEntry& operator=(SlotEntry&& ioOther) noexcept;
    SlotEntry(const SlotEntry&) = delete;
    SlotEntry& operator=(const SlotEntry&) = delete;

    // Back to {no handler, -1, needs binding, 0.0, none}; deletes the handler.
    void Clear();
    bool HasHandler() const { return mHandler != nullptr; }
};

void SwapSlotEntries(SlotEntry& ioA, SlotEntry& ioB) noexcept;

// One engine value read back for the user interface.
struct ReadBackItem
{
    std::uint32_t mDescriptorIndex = 0; // bit 31: internal parameter
    std::uint32_t mEngineId = 0;
    ParamValue mValue;                 // a float, or the last data block read
    std::uint32_t mValueCount = 0;     // engine-side value count
    std::vector<std::uint8_t> mBuffer; // room for a data block read from the engine
};

struct ReadBackLists
{
    std::vector<ReadBackItem> mAlways; // parameters saved in state, preset or preference file
    std::vector<ReadBackItem> mView;   // read only while the slot's view is shown
    std::int32_t mProcessorId = -1;
};

// Address and size of a parameter's current byte block.
struct ParamBytes
{
    const void* mData = nullptr;
    std::uint32_t mSize = 0;
};

// What the engine host asks of the plug-in controller.
class IParametersModifier
{
public:
    virtual ~IParametersModifier() = default;
    // The current value of a float parameter of a slot; empty for other kinds.
    virtual std::optional<float> GetCurrentFloatValue(std::uint32_t inParamId, std::uint32_t inSlot) = 0;
    // The current bytes of a parameter (4 for a float).
    virtual ParamBytes GetCurrentValueBytes(std::uint32_t inParamId) = 0;
    // The slot mode; 1 selects the second table of loading markers.
    virtual std::int32_t GetSlotMode() { return 0; }
    // The loading-marker parameter id of a slot in one of the two tables, or -1.
    virtual std::int32_t GetLoadingMarkerParamId(std::uint32_t /*inTable*/, std::uint32_t /*inSlot*/) { return -1; }
    // Whether the slot's view is shown (its view read-back list is read).
    virtual bool IsSlotViewActive(std::uint32_t /*inSlot*/) { return false; }
    // Up to three (parameter id, float value) pairs waiting for the slot.
    virtual std::vector<std::pair<std::uint32_t, float>> GetPendingSlotValues(std::uint32_t /*inSlot*/) { return {}; }
};

// The parameter objects of one slot as binding reads them.
class ISlotParameters
{
public:
    virtual ~ISlotParameters() = default;
    virtual std::uint32_t GetInstrumentId() const = 0;
    // The parameter object of a descriptor index (bit 31: internal); null when none.
    virtual const ParamInterface* GetParameter(std::uint32_t inDescriptorIndex) const = 0;
    // Whether the parameter was changed from its loaded value.
    virtual bool IsModified(std::uint32_t /*inDescriptorIndex*/) const { return true; }
};

struct SlotInformation
{
    ISlotParameters* mParameters = nullptr;
    std::uint32_t mSlot = 0;
};

// The controller's notification hook around SendAllValuesToEngine.
struct BindingHook
{
    void* mUserData = nullptr;
    void (*mFunction)(void*) = nullptr;
    bool mEnabled = false;

    void Call() const
    {
        if (mEnabled && mFunction != nullptr)
            mFunction(mUserData);
    }
};

namespace PluginCache
{
// The engine-instance cache and the clean-up thread "PluginGC". The message
// thread and the preset loader thread both take and give back instances, so
// every operation on the cache takes the cache lock; the manager holds it too
// across a count and the move it decides (the lock is recursive for that).
// The audio thread never uses the cache: it only moves slot entries, and the
// engines it takes out of service are retired on the asking side. The worker
// thread only deletes disposed instances, under a lock of its own.
class PluginGC : public Vorlake::WorkerThread<PluginGC>
{
public:
    using Lock = std::unique_lock<std::recursive_mutex>;
    // Holds the cache lock for a sequence of cache operations.
    Lock LockCache() const { return Lock(mCacheMutex); }

    PluginGC();
    // Cached instances are deleted on the destroying thread; the worker deletes
    // what is still pending and is then joined.
    ~PluginGC() override;

    // Hands an instance to the worker thread for deletion.
    void Dispose(SlotEntry&& ioEntry);
    // Moves the oldest cached instance of a processor into the entry.
    bool TakeFromCache(std::int32_t inProcessorId, SlotEntry& outEntry);
    // Room in the index for a capacity of cached instances.
    void Reserve(std::uint32_t inCapacity);
    // Appends an instance to the cache (newest).
    void Insert(SlotEntry&& ioEntry);
    // Disposes of the first cached instance of a processor in index order, or of
    // the first in the index when inProcessorId is empty; false when none.
    bool DisposeFirstInIndex(std::optional<std::int32_t> inProcessorId);
    // Disposes of the oldest cached instance that the predicate accepts.
    template <typename Predicate>
    bool DisposeOldestWhere(Predicate inAccept);
    // Deletes every cached instance on the calling thread.
    void DeleteAllCached();

    std::size_t CachedCount() const;
    std::size_t CachedCountOf(std::int32_t inProcessorId) const;
    // Instances waiting for the worker thread.
    std::size_t PendingCount();

    // The worker thread's body: deletes every pending instance.
    void DoWork();

private:
    using Order = std::list<SlotEntry>;
    // Takes a cached entry out of the index and the order.
    SlotEntry Remove(Order::iterator inPosition);
    static VP::IProcessor_V6* LaterGeneration(const SlotEntry& inEntry);

    mutable std::recursive_mutex mCacheMutex;
    std::mutex mPendingMutex;
    std::vector<SlotEntry> mPending;
    // The cached instances, oldest first, and their index by processor id.
    Order mOrder;
    std::unordered_multimap<std::int32_t, Order::iterator> mIndex;
};

template <typename Predicate>
bool PluginGC::DisposeOldestWhere(Predicate inAccept)
{
    const Lock lock = LockCache();
    for (auto it = mOrder.begin(); it != mOrder.end(); ++it)
        if (inAccept(it->mProcessorId))
        {
            Dispose(Remove(it));
            return true;
        }
    return false;
}
} // namespace PluginCache

class PlugInsManager
{
public:
    using PluginGC = PluginCache::PluginGC;
    static constexpr std::uint32_t kMaxSlots = 3;
    // This product's own instrument in the instrument catalogue.
    static constexpr std::int32_t kOwnInstrumentId = 25;

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // -- Set-up (user-interface thread) -------------------------------------------------------
    // Stores the controller and performance manager and sizes the slots from the
    // processor descriptors (1 slot for one processor, else 3).
    bool Init(IParametersModifier* inController,
              JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager);
    // Loads every processor's module and creates the main processor in slot 0.
    bool LoadPlugInsFactories();
    bool LoadPlugInFactory(std::uint32_t inProcessorIndex);
    // The plug-in's own binary folders: once set, engine modules are looked
    // for there in place of the resource folders.
    void SetEngineFolders(std::vector<std::string> inFolders);
    // Makes factories known under a processor id without loading a module
    // (engines linked into the host, tests).
    void AddPlugInFactory(std::int32_t inProcessorId, ProcessorFactoryPair&& inFactories);
    // Applies the cache limits (evicting what exceeds them) and fills the cache
    // to every processor's min count on four threads.
    void InitEngineCache();
    // Copies the cache settings of the actions XML (then call InitEngineCache).
    void ApplyEngineCacheSettings(const EngineCache& inSettings);

    // -- Engine instances ------------------------------------------------------------------------
    bool PutProcessorInstanceInSlot(SlotEntry& ioEntry, std::int32_t inProcessorId, std::int32_t inInstrumentId);
    bool CreateProcessorInSlot(SlotEntry& ioEntry, std::int32_t inProcessorId, std::int32_t inInstrumentId,
                               bool inLegacy);
    bool SetUpPluginSlot(SlotEntry& ioEntry);
    // True when the instance went to the cache, false when it was disposed of.
    bool AddToCacheOrDestroy(SlotEntry&& ioEntry);
    // Gives back the spare entry of a slot.
    void ReleaseSlot(std::uint32_t inSlot);
    bool EvictOldestCachedInstance();
    std::uint32_t CountInstancesOf(std::int32_t inProcessorId) const;
    std::uint32_t CountAllInstances() const;
    // Sets the sample rate and standalone buffer size and applies them to every entry.
    bool SetSampleRate(float inSampleRate, std::optional<std::int32_t> inStandaloneBufferSize);

    // -- Slot locks ----------------------------------------------------------------------------
    // User-interface side: waits (1 ms steps) until the audio side leaves the
    // slot and holds it; false releases it.
    void SetSlotPaused(bool inPause, std::uint32_t inSlot);
    void SetTransitionSlotPaused(bool inPause, std::uint32_t inSlot);
    // Audio side: takes a slot for one block without waiting; false when the
    // slot is held or a pause is requested.
    bool TryLockSlot(std::uint32_t inSlot);
    void UnlockSlot(std::uint32_t inSlot);
    bool TryLockTransitionSlot(std::uint32_t inSlot);
    void UnlockTransitionSlot(std::uint32_t inSlot);

    // -- Read-back of engine values ------------------------------------------------------------
    // Audio side: reads the slot's engine values into its audio-side lists.
    bool ReadBackSlotValues(std::uint32_t inSlot);
    // User-interface side: when values were read back, swaps the audio-side and
    // user-interface-side lists and returns true (then read GetUiReadBackLists).
    bool SwapReadBackLists();
    const ReadBackLists& GetUiReadBackLists(std::uint32_t inSlot) const { return mUiReadBack.at(inSlot); }

    // -- Parameter binding ---------------------------------------------------------------------
    bool BindParameters(SlotEntry& ioEntry, bool inVariant, const SlotInformation& inSlot, const BindingHook& inHook);
    bool BindSlotParameters(SlotEntry& ioEntry, const SlotInformation& inSlot);
    bool InitBindingParamId(SlotEntry& ioEntry, std::uint32_t inParamId, std::uint32_t inSlot,
                            std::uint32_t inDescriptorIndex, ParamDescriptor& ioDescriptor,
                            InstrumentParamDesc& ioDescriptors, const SlotInformation& inSlotInfo);
    bool ReportUnboundParameter(InstrumentParamDesc& ioDescriptors, std::uint32_t inDescriptorIndex,
                                const ParamDescriptor& inDescriptor, const PlugInHandler& inHandler);
    void SendAllValuesToEngine(const SlotInformation& inSlot, PlugInHandler& ioHandler, bool inVariant,
                               const BindingHook& inHook);
    void RebuildReadBackLists(const SlotInformation& inSlot, std::int32_t inProcessorId, PlugInHandler& ioHandler);

    // -- State ---------------------------------------------------------------------------------
    std::uint32_t GetSlotCount() const { return static_cast<std::uint32_t>(mCurrentSlots.size()); }
    SlotEntry& GetCurrentSlot(std::uint32_t inSlot) { return mCurrentSlots.at(inSlot); }
    SlotEntry& GetTransitionSlot(std::uint32_t inSlot) { return mTransitionSlots.at(inSlot); }
    SlotEntry& GetSpareSlot(std::uint32_t inSlot) { return mSpareSlots.at(inSlot); }
    PrePlugInHandler* GetPreProcessorHandler() const { return mPreProcessorHandler.get(); }
    bool AreFactoriesLoaded() const { return mFactoriesLoaded; }
    const std::map<std::int32_t, ProcessorFactoryPair>& GetFactories() const { return mPlugInFactories; }
    PluginGC& GetCache() { return mCache; }
    float GetSampleRate() const { return mSampleRate; }
    std::optional<std::int32_t> GetStandaloneBufferSize() const { return mStandaloneBufferSize; }

    std::int32_t GetTransitionKind() const { return mTransitionKind.load(std::memory_order_relaxed); }
    void SetTransitionKind(std::int32_t inKind) { mTransitionKind.store(inKind, std::memory_order_relaxed); }
    // Engine preloading: the controller makes the slots' engines ready before
    // a load needs them. Off unless a product switches it on.
    bool IsPreloading() const { return mPreloading; }
    void SetPreloading(bool inOn) { mPreloading = inOn; }
    bool GetWaitForAsyncLoad() const { return mWaitForAsyncLoad.load(std::memory_order_relaxed); }
    void SetWaitForAsyncLoad(bool inWait) { mWaitForAsyncLoad.store(inWait, std::memory_order_relaxed); }
    std::uint32_t GetCapacity() const { return mCapacity; }
    void SetCapacity(std::uint32_t inCapacity) { mCapacity = inCapacity; }
    // The limits of a processor; {0, 4} (then stored) when none were configured.
    InstanceLimits& GetInstanceLimits(std::int32_t inProcessorId);
    void SetInstanceLimits(std::int32_t inProcessorId, InstanceLimits inLimits)
    {
        mInstanceLimits[inProcessorId] = inLimits;
    }

private:
    // The instrument id a cache job creates a processor for.
    std::int32_t InstrumentIdForCache(std::int32_t inProcessorId) const;
    // Priming call of a freshly bound engine: one offline block of silence.
    void PrimeEngine(PlugInHandler& ioHandler);
    // The path of a module in the engine folders; empty when none has it.
    std::string FindInEngineFolders(const std::string& inFileName) const;
    // Takes every read-back lock from 0 to inHeld (yielding) and releases them.
    void LockAllReadBack(std::uint32_t inHeld);
    void UnlockAllReadBack();

    IParametersModifier* mController = nullptr;
    JuceVorlakeLib::Performance::IPerformanceManager* mPerformanceManager = nullptr;
    float mSampleRate = 44100.0f;
    std::optional<std::int32_t> mStandaloneBufferSize;
    bool mFactoriesLoaded = false;
    // The console switches the transition on the message thread while the
    // audio thread reads the wait flag every block and the loaders the kind.
    std::atomic<std::int32_t> mTransitionKind{kPresetTransitionNone};
    std::atomic<bool> mWaitForAsyncLoad{false};
    bool mPreloading = false;
    std::vector<std::string> mEngineFolders;
    std::vector<std::unique_ptr<SharedLibrary>> mLibraries;
    std::map<std::int32_t, ProcessorFactoryPair> mPlugInFactories;
    std::unique_ptr<PrePlugInHandler> mPreProcessorHandler;
    std::vector<SlotEntry> mCurrentSlots;
    std::vector<SlotEntry> mTransitionSlots;
    std::vector<SlotEntry> mSpareSlots;
    PluginGC mCache;
    std::unordered_map<std::int32_t, InstanceLimits> mInstanceLimits;
    std::uint32_t mCapacity = 0;
    std::array<std::atomic<std::uint32_t>, kMaxSlots> mReadBackLocks{};
    std::atomic<std::uint8_t> mReadBackReady{0};
    std::vector<ReadBackLists> mAudioReadBack;
    std::vector<ReadBackLists> mUiReadBack;
    std::array<std::atomic<std::uint32_t>, kMaxSlots> mSlotLocks{};
    std::array<std::atomic<std::uint8_t>, kMaxSlots> mPauseRequests{};
    std::array<std::atomic<std::uint32_t>, kMaxSlots> mTransitionSlotLocks{};
    std::array<std::atomic<std::uint8_t>, kMaxSlots> mTransitionPauseRequests{};
    std::array<std::vector<std::vector<float>>, 3> mPrimingBuffers;
    std::array<std::vector<float*>, 3> mPrimingPointers;
    // Scratch lists of SendAllValuesToEngine.
    std::vector<std::pair<const ParamDescriptor*, float>> mFloatValues;
    struct DataValue
    {
        std::int32_t mSize;
        const void* mData;
        std::uint32_t mEngineId;
    };
    std::vector<DataValue> mDataValues;
};

} // namespace Vorlake::WrapperLib
