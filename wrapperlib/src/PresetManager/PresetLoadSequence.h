// The ordering of preset loads across threads: load step 1 (values into the
// parameters through the wrapper) runs on the thread that asks for the load
// under the manager's load lock; step 2 (engine swap, commit, notifications)
// runs on the message thread. The flags keep one load between its two steps
// at a time, a newer request makes an older step 2 stale, and terminate's
// abort ends every wait.
//
// The sequence owns only this ordering; what the steps do is asked of its hooks
// (the preset manager and the controller). It works on the manager's own lock
// and flags, which other parts of the manager test too.
#pragma once

#include "Performance/IPerformanceManager.h"
#include "Preset/PresetLoader.h"
#include "PresetManager/PresetManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Vorlake::WrapperLib
{

class IPresetLoadHooks
{
public:
    virtual ~IPresetLoadHooks() = default;
    // Whether the controller the steps need is there.
    virtual bool HasController() = 0;
    // Before step 1, under the load lock: free engines prepared for swaps,
    // wait (bounded) for the target slot to pause, retire finished swaps. The
    // slot plays again at once unless inStep2Follows: step 2 then runs right
    // after step 1 on this thread and finds the slot paused, so the load
    // fades the slot out once, not twice (a second fade at once left the
    // slot silent about 20 ms past its fade).
    virtual void PrepareSlotForLoad(std::uint32_t /*inSlot*/, bool /*inStep2Follows*/) {}
    // After a load whose step 2 followed on the same thread, however it ended:
    // the slot plays again.
    virtual void EndSlotPause(std::uint32_t /*inSlot*/) {}
    virtual void SetControllerFlag(bool inFlag) = 0;
    virtual JuceVorlakeLib::IPresetParamWrapper& GetWrapper() = 0;
    // Asked on the step-1 thread after step 1: whether the values went into the
    // loading set of slot records (then step 2 swaps that set in).
    virtual bool UsedLoadingSet(std::uint32_t /*inSlot*/) { return true; }
    // False when the preset was saved by a newer version of its instrument;
    // asked before step 1, on the versions the preset was read with.
    virtual bool CheckPresetVersions(const PresetData& /*inPreset*/) { return true; }
    // The body of step 2, under the load lock on the message thread.
    virtual bool ApplyStep2(const PresetLoadStep2Record& inRecord) = 0;
    // The call that runs step 2 later on the message thread; empty for the
    // sequence's own (which does nothing once the sequence is gone).
    virtual std::function<void()> MakeLaterStep2(const PresetLoadStep2Record& /*inRecord*/) { return {}; }
    // Where the time of step 2 is reported besides the log; null for none.
    virtual JuceVorlakeLib::Performance::IPerformanceManager* GetPerformanceManager() { return nullptr; }
};

class PresetLoadSequence
{
public:
    // Longest wait for the step 2 of a previous load before a load gives up.
    static constexpr int kPreviousLoadWaitMs = 5000;
    static constexpr int kPollMs = 5;

    PresetLoadSequence(IPresetLoadHooks& inHooks, std::mutex& inLoadMutex, std::atomic<bool>& inIsLoading,
                       std::atomic<bool>& inIsInStep2, std::atomic<bool>& inAbortLoading);
    // Step 2 calls still queued on the message thread do nothing afterwards.
    ~PresetLoadSequence();
    PresetLoadSequence(const PresetLoadSequence&) = delete;
    PresetLoadSequence& operator=(const PresetLoadSequence&) = delete;

    // True when the load was carried out, handed to the message thread or
    // deliberately skipped; false when it failed, was abandoned or timed out.
    // inRequest is the request being loaded; without it, the loader's current one.
    bool LoadPresetData(PresetData& ioPreset, JuceVorlakeLib::PresetLoader& ioLoader,
                        const PresetLoadRequest& inRequest, PresetManager* inManager);
    bool LoadPresetData(PresetData& ioPreset, JuceVorlakeLib::PresetLoader& ioLoader, PresetManager* inManager)
    {
        return LoadPresetData(ioPreset, ioLoader, CurrentRequestOf(ioLoader), inManager);
    }
    // A copy of the loader's current request (guarded for the queued loader).
    static PresetLoadRequest CurrentRequestOf(const JuceVorlakeLib::PresetLoader& inLoader);
    // The result of the step's body; true when skipped as stale, false when refused.
    bool LoadPresetStep2(const PresetLoadStep2Record& inRecord, JuceVorlakeLib::PresetLoader& ioLoader);
    void SetPreviousLoadWait(int inMilliseconds) { mPreviousLoadWaitMs = inMilliseconds; }

private:
    IPresetLoadHooks& mHooks;
    std::mutex& mLoadMutex;
    std::atomic<bool>& mIsLoading;
    std::atomic<bool>& mIsInStep2;
    std::atomic<bool>& mAbortLoading;
    int mPreviousLoadWaitMs = kPreviousLoadWaitMs;
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace Vorlake::WrapperLib
