// The plug-in's preset loader: a queue of load requests served by the
// "AsyncPresetLoader" thread. Requests waiting together are merged (the newest
// for each slot; a whole-preset request drops the part requests before it),
// each is read from its file and handed to the manager's LoadPresetData, whose
// first step (LoadStep1) writes the values through the parameter wrapper. A
// synchronous request empties the queue and loads on the caller's thread.
//
// Threads: Post from the message thread (or any one other thread at a time);
// the loader thread drains the queue; GetCurrentRequestCopy from any thread.
#pragma once

#include "Preset/PresetLoader.h"
#include "basictools/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
class IPresetParamWrapper;
class PresetData;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::WrapperLib
{

class BaseController;

class AsyncPresetLoader : public JuceVorlakeLib::PresetLoader, public WorkerThread<AsyncPresetLoader>
{
public:
    using PresetData = JuceVorlakeLib::PresetData;
    using PresetLoadRequest = JuceVorlakeLib::PresetLoadRequest;

    // Results of LoadStep1.
    static constexpr int kStepApplied = 0;
    static constexpr int kStepFailed = 1;
    static constexpr int kStepStopped = 2;

    static constexpr std::size_t kRingSize = 11;
    // Longest wait of a synchronous request for the loader thread to drop its queue.
    static constexpr int kSyncDrainWaitMs = 2000;

    // Starts the thread; the standard library's error propagates when it cannot.
    AsyncPresetLoader(JuceVorlakeLib::IPresetManager* inManager, BaseController* inController);
    ~AsyncPresetLoader() override;

    bool Post(const PresetLoadRequest& inRequest) override;
    int LoadStep1(PresetData& ioPreset, const PresetLoadRequest& inRequest,
                  JuceVorlakeLib::IPresetParamWrapper& ioWrapper) override;
    // Stops the thread: the running request finishes, the waiting ones are never loaded.
    void Stop() override;
    bool IsBusy() const override { return mBusy.load(); }

    // Makes a request current without reading a file (a host state loaded
    // directly): a step 2 still queued for another request becomes stale.
    void MakeRequestCurrent(const PresetLoadRequest& inRequest);
    // A copy of the request being loaded (the base's reference is for the loader's own thread).
    PresetLoadRequest GetCurrentRequestCopy() const;
    // Whether the calling thread is a preset loader's thread (set at its first job).
    static bool IsLoaderThread();
    // The loader whose thread is the calling one (null on every other thread).
    static AsyncPresetLoader* OfThisThread();
    // 1 while the loader thread prepares a queued load in the controller's
    // loading set of slot records, else 0 (the controller's loader state is 1
    // only on this loader's thread).
    int GetState() const { return mState.load(std::memory_order_acquire); }
    // Whether the calling thread is this loader's (a comparison of thread ids:
    // the audio thread may ask, and touches no thread-local storage).
    bool RunsOnThisThread() const { return mThreadId.load() == std::this_thread::get_id(); }
    // Ends the loading state once step 1 is over: whatever the loader thread
    // does afterwards works on the live set again.
    void LeaveLoadingSet() { mState.store(kIdle, std::memory_order_release); }
    // Receives the result of every queued request, on the message thread when a
    // message manager exists.
    void SetLoadResultObserver(std::function<void(int)> inObserver);
    // Expires with the loader (and so with the manager that owns it): calls
    // queued for the message thread test it before they run.
    std::weak_ptr<std::atomic<bool>> GetAliveToken() const { return mAlive; }
    // The number of requests waiting in the queue.
    std::size_t GetWaitingCount() const;
    // Whether a synchronous request is waiting for the loader thread to drop its queue.
    bool IsSyncDrainPending() const { return mSyncDrain.load(); }
    // Whether Stop has been called.
    bool IsStopping() const { return mStopping.load(); }
    // The longest wait of a synchronous request for the drain (kSyncDrainWaitMs by default).
    void SetSyncDrainWait(int inMilliseconds) { mSyncDrainWaitMs = inMilliseconds; }

    // Worker thread body.
    void DoWork();

protected:
    void StoreCurrentRequest(const PresetLoadRequest& inRequest) override;

private:
    void RunJob();
    // A newer request waiting in the ring replaces this one.
    bool IsSuperseded(const PresetLoadRequest& inRequest) const;
    bool ShouldStop() const { return mStopping.load() || mSyncDrain.load(); }
    void ReportResult(int inResult);

    // Values of GetState.
    static constexpr int kIdle = 0;
    static constexpr int kLoadingSet = 1;
    // Whether a prepared preset can go to the loading set: a whole preset of the
    // instrument that slot 0 keeps (parts and multi-part presets change the
    // slots' instruments, which the loading set does not prepare).
    bool FitsLoadingSet(const PresetData& inPreset, const PresetLoadRequest& inRequest) const;

    std::atomic<int> mState{kIdle};
    std::atomic<std::thread::id> mThreadId{};
    std::atomic<bool> mBusy{false};
    std::atomic<bool> mSyncDrain{false};
    std::atomic<bool> mStopping{false};
    int mSyncDrainWaitMs = kSyncDrainWaitMs;
    BaseController* mController;
    std::atomic<std::size_t> mHead{0};
    std::atomic<std::size_t> mTail{0};
    std::array<PresetLoadRequest, kRingSize> mRing;
    mutable std::mutex mRequestMutex;
    std::function<void(int)> mObserver;
    // Outlives the loader for result calls still queued on the message thread.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace Vorlake::WrapperLib
