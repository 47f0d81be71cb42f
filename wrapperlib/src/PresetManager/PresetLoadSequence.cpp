#include "PresetManager/PresetLoadSequence.h"

#include "Performance/ScopedTimer.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace Vorlake::WrapperLib
{
namespace
{
using JuceVorlakeLib::PresetLoader;

bool IsMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

bool HasMessageManager()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

bool SamePath(const std::wstring& inA, const std::wstring& inB)
{
    return JuceVorlakeLib::PresetPathFromWide(inA).lexically_normal() ==
           JuceVorlakeLib::PresetPathFromWide(inB).lexically_normal();
}

// Clears a flag however the scope ends.
class FlagReset
{
public:
    explicit FlagReset(std::atomic<bool>& ioFlag) : mFlag(ioFlag) {}
    ~FlagReset() { mFlag.store(false); }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    std::atomic<bool>& mFlag;
};

// Sets the controller flag for step 1 and clears it however step 1 ends.
class ControllerFlagScope
{
public:
    explicit ControllerFlagScope(IPresetLoadHooks& ioHooks) : mHooks(ioHooks) { mHooks.SetControllerFlag(true); }
    ~ControllerFlagScope()
    {
        try
        {
            mHooks.SetControllerFlag(false);
        }
        catch (...)
        {
        }
    }
    ControllerFlagScope(const ControllerFlagScope&) = delete;
    ControllerFlagScope& operator=(const ControllerFlagScope&) = delete;

private:
    IPresetLoadHooks& mHooks;
};

} // namespace

PresetLoadRequest PresetLoadSequence::CurrentRequestOf(const PresetLoader& inLoader)
{
    if (const auto* async = dynamic_cast<const AsyncPresetLoader*>(&inLoader))
        return async->GetCurrentRequestCopy();
    return inLoader.GetCurrentRequest();
}

PresetLoadSequence::PresetLoadSequence(IPresetLoadHooks& inHooks, std::mutex& inLoadMutex,
                                       std::atomic<bool>& inIsLoading, std::atomic<bool>& inIsInStep2,
                                       std::atomic<bool>& inAbortLoading)
    : mHooks(inHooks), mLoadMutex(inLoadMutex), mIsLoading(inIsLoading), mIsInStep2(inIsInStep2),
      mAbortLoading(inAbortLoading)
{
}

PresetLoadSequence::~PresetLoadSequence()
{
    mAlive->store(false);
}

bool PresetLoadSequence::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader,
                                        const PresetLoadRequest& inRequest, PresetManager* inManager)
{
    const bool onMessageThread = IsMessageThread();
    // On the message thread a wait would block the very step 2 it waits for:
    // the load is declined, and answers false. True would report a load that
    // never happened as done, a failure reported as success: a synchronous
    // caller (the console's load, a tutorial step) would tell the user that a
    // preset is in place while the one before still plays.
    if (onMessageThread && (mIsInStep2.load() || mIsLoading.load()))
    {
        CLog::Write("preset", kLogWarning, "Preset load declined: another load is being finished");
        return false;
    }

    // The request handed in, copied: a host state applied meanwhile on the
    // message thread replaces the loader's current request, and a load that
    // took that one would make its file's preset current over the state.
    const PresetLoadRequest request = inRequest;
    const std::int32_t asyncAtStart = request.mAsync;

    // Bounded: a step 2 that never runs (its message thread gone or blocked)
    // would otherwise hold this thread, and every load queued behind it, for
    // ever; the load is then refused with a log line instead. The loader
    // thread also gives up when a synchronous request asks it to drop its
    // queue or it is stopped: that request may wait on the message thread
    // that has to run the step 2 waited for here, and neither would go on
    // until the request's own bound refused it (the editor frozen meanwhile).
    const AsyncPresetLoader* ownLoader = AsyncPresetLoader::OfThisThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mPreviousLoadWaitMs);
    while (mIsLoading.load())
    {
        if (mAbortLoading.load() ||
            (ownLoader != nullptr && (ownLoader->IsSyncDrainPending() || ownLoader->IsStopping())))
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            CLog::Write("preset", kLogError, "Preset load abandoned: the previous load did not finish within ",
                        mPreviousLoadWaitMs, " ms");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    if (mAbortLoading.load())
        return false;

    std::unique_lock<std::mutex> lock(mLoadMutex);
    // Checked on the versions read from the file: step 1 writes the installed
    // versions into the preset, so a check after it would pass every preset.
    // Refused before anything is prepared or applied.
    if (!mHooks.CheckPresetVersions(ioPreset))
    {
        const std::filesystem::path path = JuceVorlakeLib::PresetPathFromWide(request.mPath);
        CLog::Write("preset", kLogError, "Preset ", JuceVorlakeLib::QuotePathForLog(path), " ('", ioPreset.mId.mName,
                    "') was saved by a newer version of its instrument (", ioPreset.mId.mInstrumentVersion,
                    ") than the installed one; not loaded");
        return false;
    }
    const auto slot = static_cast<std::uint32_t>(request.mSlot < 0 ? 0 : request.mSlot);
    // Step 2 follows on this thread when it is the message thread (or there is
    // none). The slot then stays paused until step 2 ends: step 1 writes the
    // new values into the live parameters here, and a slot playing on would
    // hand the engine blocks with part of the old preset's values and part of
    // the new one's, a burst of a sound neither preset makes.
    const bool step2Follows = onMessageThread || !HasMessageManager();
    mHooks.PrepareSlotForLoad(slot, step2Follows);
    struct PauseEnd
    {
        IPresetLoadHooks& mHooks;
        std::uint32_t mSlot;
        bool mActive;
        ~PauseEnd()
        {
            if (mActive)
                mHooks.EndSlotPause(mSlot);
        }
    } pauseEnd{mHooks, slot, step2Follows};
    int result = AsyncPresetLoader::kStepFailed;
    bool usedLoadingSet = false;
    {
        ControllerFlagScope controllerFlag(mHooks);
        result = ioLoader.LoadStep1(ioPreset, request, mHooks.GetWrapper());
        usedLoadingSet = mHooks.UsedLoadingSet(slot);
    }
    if (AsyncPresetLoader* loader = AsyncPresetLoader::OfThisThread())
        loader->LeaveLoadingSet();
    if (result == AsyncPresetLoader::kStepFailed)
        return false;
    if (result != AsyncPresetLoader::kStepApplied)
        return true;

    PresetLoadStep2Record record;
    record.mManager = inManager;
    record.mPreset = ioPreset;
    record.mRequest = request;
    // Step 2 swaps the loading set in only when step 1 really prepared it.
    record.mAsyncAtStart = asyncAtStart == 1 && usedLoadingSet ? 1 : 0;
    mIsLoading.store(true);
    lock.unlock();

    if (HasMessageManager() && !onMessageThread)
    {
        if (std::function<void()> later = mHooks.MakeLaterStep2(record))
        {
            juce::MessageManager::callAsync(std::move(later));
            return true;
        }
        std::weak_ptr<std::atomic<bool>> alive = mAlive;
        PresetLoader* loader = &ioLoader;
        juce::MessageManager::callAsync([this, alive, loader, record] {
            const auto flag = alive.lock();
            if (!flag || !flag->load())
                return;
            try
            {
                LoadPresetStep2(record, *loader);
            }
            catch (const std::exception& error)
            {
                CLog::Write("preset", kLogError, "Load step 2 of '", record.mPreset.mId.mName,
                            "' failed: ", error.what());
            }
        });
        return true;
    }
    return LoadPresetStep2(record, ioLoader);
}

bool PresetLoadSequence::LoadPresetStep2(const PresetLoadStep2Record& inRecord, PresetLoader& ioLoader)
{
    if (mIsInStep2.load())
        return false;
    if (!mHooks.HasController() || !SamePath(inRecord.mRequest.mPath, CurrentRequestOf(ioLoader).mPath))
    {
        // A newer request was read meanwhile: this load is stale.
        mIsLoading.store(false);
        return true;
    }
    if (mIsInStep2.exchange(true))
        return false;
    FlagReset step2(mIsInStep2);
    // The step's time includes the wait for the load lock; the lock is given
    // back before the time is reported, and the step-2 flag after that.
    const std::string timerLabel = "Load '" + inRecord.mPreset.mId.mName + "' Step 2";
    const JuceVorlakeLib::Performance::ScopedTimer timer(timerLabel.c_str(), mHooks.GetPerformanceManager(), kLogInfo);
    std::lock_guard<std::mutex> lock(mLoadMutex);
    mIsLoading.store(false);
    return mHooks.ApplyStep2(inRecord);
}

} // namespace Vorlake::WrapperLib
