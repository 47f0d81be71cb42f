#include "PresetManager/AsyncPresetLoader.h"

#include "Performance/ScopedTimer.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <optional>
#include <thread>

namespace Vorlake::WrapperLib
{
namespace
{
thread_local bool tIsLoaderThread = false;
thread_local AsyncPresetLoader* tLoader = nullptr;

bool OnMessageThreadOrWithout()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}
} // namespace

AsyncPresetLoader::AsyncPresetLoader(JuceVorlakeLib::IPresetManager* inManager, BaseController* inController)
    : PresetLoader(inManager), mController(inController)
{
    StartWorker("AsyncPresetLoader");
    if (mController != nullptr)
        mController->AttachPresetLoader(this);
}

AsyncPresetLoader::~AsyncPresetLoader()
{
    mAlive->store(false);
    Stop();
    if (mController != nullptr)
        mController->DetachPresetLoader(this);
}

void AsyncPresetLoader::Stop()
{
    mStopping.store(true);
    WorkerThread<AsyncPresetLoader>::Stop();
}

bool AsyncPresetLoader::IsLoaderThread()
{
    return tIsLoaderThread;
}

AsyncPresetLoader* AsyncPresetLoader::OfThisThread()
{
    return tLoader;
}

void AsyncPresetLoader::SetLoadResultObserver(std::function<void(int)> inObserver)
{
    std::lock_guard<std::mutex> lock(mRequestMutex);
    mObserver = std::move(inObserver);
}

std::size_t AsyncPresetLoader::GetWaitingCount() const
{
    const std::size_t head = mHead.load(std::memory_order_acquire);
    const std::size_t tail = mTail.load(std::memory_order_acquire);
    return (head + kRingSize - tail) % kRingSize;
}

AsyncPresetLoader::PresetLoadRequest AsyncPresetLoader::GetCurrentRequestCopy() const
{
    std::lock_guard<std::mutex> lock(mRequestMutex);
    return mCurrentRequest;
}

void AsyncPresetLoader::MakeRequestCurrent(const PresetLoadRequest& inRequest)
{
    std::lock_guard<std::mutex> lock(mRequestMutex);
    mCurrentRequest = inRequest;
}

// -- Requests ----------------------------------------------------------------------------------

bool AsyncPresetLoader::Post(const PresetLoadRequest& inRequest)
{
    if (inRequest.mAsync != 0)
    {
        const std::size_t head = mHead.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) % kRingSize;
        const bool queued = next != mTail.load(std::memory_order_acquire);
        if (queued)
        {
            mRing[head] = inRequest;
            mHead.store(next, std::memory_order_release);
        }
        Wake();
        return queued;
    }

    // On the message thread, a queued load whose step 2 waits on this very
    // thread cannot be finished before this request would run, and the
    // manager declines it then; but this request, made current, would first
    // turn that step 2 stale, and the preset the user picked before would be
    // dropped without a sign. Refused here instead, before it touches the
    // current request: the queued load finishes, and the caller is told.
    if (juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && messages->isThisTheMessageThread())
        if (const auto* manager = dynamic_cast<const PresetManager*>(mManager);
            manager != nullptr && manager->IsLoading())
        {
            CLog::Write("preset", kLogError, "Synchronous preset load of ",
                        JuceVorlakeLib::QuotePathForLog(JuceVorlakeLib::PresetPathFromWide(inRequest.mPath)),
                        " refused: a queued load waits to be finished on this thread");
            return false;
        }

    // Synchronous: the loader thread drops its queue first, then the request
    // loads here. The wait is bounded: a loader held in a long file read would
    // otherwise freeze the caller (the editor's message thread) for as long.
    // A request whose drain did not come is refused, not loaded: with the drain
    // still asked for, its step 1 would stop at once and the load would be
    // reported done with nothing applied, the undo capture it opened never
    // given back (every later edit unrecorded). It opens no capture, withdraws
    // its drain (the queued loads go on) and says so.
    if (IsRunning() && !mStopping.load())
    {
        mSyncDrain.store(true);
        Wake();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mSyncDrainWaitMs);
        while (mSyncDrain.load() && IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (mSyncDrain.exchange(false))
        {
            CLog::Write("preset", kLogError, "Synchronous preset load of ",
                        JuceVorlakeLib::QuotePathForLog(JuceVorlakeLib::PresetPathFromWide(inRequest.mPath)),
                        " refused: the loader thread did not drop its queue within ", mSyncDrainWaitMs, " ms");
            return false;
        }
    }
    PresetData preset;
    return InitPresetToLoad(inRequest, preset, true) == kPrepared && LoadPreparedPreset(inRequest, preset);
}

void AsyncPresetLoader::StoreCurrentRequest(const PresetLoadRequest& inRequest)
{
    std::lock_guard<std::mutex> lock(mRequestMutex);
    mCurrentRequest = inRequest;
}

// -- Loader thread ------------------------------------------------------------------------------

void AsyncPresetLoader::DoWork()
{
    RunJob();
}

void AsyncPresetLoader::RunJob()
{
    tIsLoaderThread = true;
    tLoader = this;
    mThreadId.store(std::this_thread::get_id());
    while (!ShouldStop() && mHead.load(std::memory_order_acquire) != mTail.load(std::memory_order_relaxed))
    {
        // The newest request of each slot; a whole-preset request drops the
        // part requests that came before it.
        std::array<std::optional<PresetLoadRequest>, 3> batch;
        // Busy for the whole batch, from the moment requests leave the queue:
        // between two entries the queue is empty and no load is pending, and
        // a loader idle there would tell a host asking isApplyingState before
        // it saves that nothing is being applied, so the project would keep a
        // mix of the new whole preset and the parts the next entries are about
        // to replace, a state the user never had.
        mBusy.store(true);
        const std::size_t head = mHead.load(std::memory_order_acquire);
        for (std::size_t at = mTail.load(std::memory_order_relaxed); at != head; at = (at + 1) % kRingSize)
        {
            const PresetLoadRequest& request = mRing[at];
            if (request.mSlot == 0)
                batch = {};
            if (request.mSlot < 0 || request.mSlot > 2)
                continue;
            batch[static_cast<std::size_t>(request.mSlot)] = request;
        }
        mTail.store(head, std::memory_order_release);

        for (const auto& entry : batch)
        {
            if (!entry || ShouldStop())
                continue;
            int result = kStepStopped;
            // A queued request prepares its values in the loading set; the
            // state falls back to idle however the entry ends.
            struct StateScope
            {
                std::atomic<int>& mState;
                ~StateScope() { mState.store(kIdle, std::memory_order_release); }
            } state{mState};
            mState.store(entry->mAsync != 0 ? kLoadingSet : kIdle, std::memory_order_release);
            try
            {
                PresetData preset;
                result = InitPresetToLoad(*entry, preset, false);
                // A failed application is reported as not applied, also when a
                // newer request or a stop came behind it: the failure is real.
                if (result == kPrepared && !LoadPreparedPreset(*entry, preset))
                    result = kStepStopped;
            }
            catch (const std::exception& error)
            {
                // An exception leaving the loader thread would end the host;
                // the entry is reported failed and the queue goes on.
                CLog::Write("preset", kLogError, "Preset load on the loader thread failed: ", error.what());
                result = kStepFailed;
            }
            ReportResult(result);
        }
        mBusy.store(false);
    }
    if (mSyncDrain.load())
    {
        mTail.store(mHead.load(std::memory_order_acquire), std::memory_order_release);
        mSyncDrain.store(false);
    }
}

void AsyncPresetLoader::ReportResult(int inResult)
{
    std::function<void(int)> observer;
    {
        std::lock_guard<std::mutex> lock(mRequestMutex);
        observer = mObserver;
    }
    if (!observer)
        return;
    // The report has no caller left to take an exception (the observer's
    // missing browser controller): leaving the loader thread it would end the
    // host's process, and leaving the posted call the toolkit's message loop,
    // which ends the host too. It is logged with its text where the report
    // enters; the load itself is done.
    const auto report = [observer, inResult] {
        try
        {
            observer(inResult);
        }
        catch (const std::exception& error)
        {
            CLog::Write("preset", kLogError, KYV_LOG_HERE, error.what());
        }
    };
    if (OnMessageThreadOrWithout())
    {
        report();
        return;
    }
    std::weak_ptr<std::atomic<bool>> alive = mAlive;
    juce::MessageManager::callAsync([alive, report] {
        if (auto flag = alive.lock(); flag && flag->load())
            report();
    });
}

bool AsyncPresetLoader::FitsLoadingSet(const PresetData& inPreset, const PresetLoadRequest& inRequest) const
{
    if (mController == nullptr || inRequest.mAsync == 0 || inRequest.mSlot < 0 || inRequest.mSlot > 2)
        return false;
    const std::int32_t instrument = inPreset.mId.mInstrumentId;
    // A part of a multi-part preset: the controller checks that the part
    // keeps its instrument (BeginLoadingSet).
    if (inRequest.mSlot != 0)
        return JuceVorlakeLib::IsMultiCapableInstrument(instrument);
    return !JuceVorlakeLib::IsMultiCapableInstrument(instrument) && instrument >= 0 &&
           static_cast<std::uint32_t>(instrument) == mController->GetMainInstrumentId();
}

bool AsyncPresetLoader::IsSuperseded(const PresetLoadRequest& inRequest) const
{
    const std::size_t tail = mTail.load(std::memory_order_relaxed);
    if (mHead.load(std::memory_order_acquire) == tail)
        return false;
    const PresetLoadRequest& oldest = mRing[tail];
    return oldest.mSlot == 0 || oldest.mSlot == inRequest.mSlot;
}

int AsyncPresetLoader::LoadStep1(PresetData& ioPreset, const PresetLoadRequest& inRequest,
                                 JuceVorlakeLib::IPresetParamWrapper& ioWrapper)
{
    // Only the loader thread tests for a newer request: a synchronous load runs
    // on its caller only once the drain has emptied the queue, and a read of
    // the oldest ring record from that thread could meet the loader thread
    // draining while Post rewrites the record, a read of a string being
    // written (a crash).
    const bool onLoader = tIsLoaderThread;
    auto stopped = [&] { return ShouldStop() || (onLoader && IsSuperseded(inRequest)); };
    // Without a controller there is no parameter set to load into.
    if (mController == nullptr || stopped())
        return kStepStopped;
    // Values written on this thread go to the controller's loading set, which
    // the message thread's step 2 swaps in. A load the loading set cannot hold
    // must not change the live parameters under the message thread: step 2
    // applies its values there instead.
    // Timed on the performance logger however step 1 ends from here on.
    const std::string timerLabel =
        "Load '" + ioPreset.mId.mName + "' Step 1 " + (inRequest.mAsync != 0 ? "Async" : "Sync");
    const JuceVorlakeLib::Performance::ScopedTimer timer(
        timerLabel.c_str(), mController != nullptr ? &mController->GetPerformanceManager() : nullptr, kLogInfo);
    const auto slot = static_cast<std::uint32_t>(inRequest.mSlot < 0 ? 0 : inRequest.mSlot);
    if (onLoader && RunsOnThisThread() && GetState() == kLoadingSet &&
        (!FitsLoadingSet(ioPreset, inRequest) ||
         !mController->BeginLoadingSet(slot, static_cast<std::uint32_t>(slot == 0 ? ioPreset.mId.mInstrumentId
                                                                                  : ioPreset.GetInstrumentId(slot)))))
        mState.store(kIdle, std::memory_order_release);
    if (onLoader && mController != nullptr && !mController->GetSlotData(slot).mLoading)
        return stopped() ? kStepStopped : kStepApplied;
    // The values go where they are applied: the slots of a multi-part preset
    // first take the instruments it names (a part prepared aside keeps its own).
    if (mController != nullptr && !mController->GetSlotData(slot).mLoading)
        mController->PrepareSlotsForPreset(ioPreset, slot);
    // The wrapper is told whether the load was queued, as the request says.
    const bool applied = LoadPreset(ioPreset, inRequest.mSlot, ioWrapper,
                                    mManager != nullptr && mManager->GetLoadContext(), inRequest.mAsync);
    if (stopped())
        return kStepStopped;
    return applied ? kStepApplied : kStepFailed;
}

} // namespace Vorlake::WrapperLib
