// The plug-in manager's two-step preset load: step 1 where the load is asked
// (the loader thread for queued requests), step 2 on the message thread, in
// the order PresetLoadSequence keeps.
#include "PresetManager/PresetManager.h"

#include "Midi/OutputHWManager.h"
#include "Performance/ScopedTimer.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetLocations.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetLoadSequence.h"
#include "VST3/BaseController.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{
namespace
{

// What the steps do, over the manager and its controller.
class ManagerLoadHooks final : public IPresetLoadHooks
{
public:
    explicit ManagerLoadHooks(PresetManager& ioManager) : mManager(ioManager) {}

    bool HasController() override { return mManager.GetController() != nullptr; }

    // Before step 1, on the loading thread under the load lock: engines still
    // waiting in the slots' pending entries go back to the engine cache, the
    // target slot goes quiet for a moment (bounded) so that the audio thread
    // reaches a block boundary before the load starts, and the engines that
    // finished swaps took out of service are retired now rather than at the
    // message thread's next timer tick. Both the cache and the retirement are
    // locked, so this thread and the message thread may do this at once.
    void PrepareSlotForLoad(std::uint32_t inSlot, bool inStep2Follows) override
    {
        BaseController* controller = mManager.GetController();
        if (controller == nullptr || !controller->IsEngineReady())
            return;
        ReleasePreparedEngines(*controller);
        if (controller->GetEngineHost()->FindPlugInsManager() != nullptr)
        {
            controller->WaitSlotIdle(inSlot);
            if (!inStep2Follows)
                controller->ResumeSlot(inSlot);
        }
        controller->FinishEngineSwap();
    }

    void EndSlotPause(std::uint32_t inSlot) override
    {
        if (BaseController* controller = mManager.GetController())
            controller->ResumeSlot(inSlot);
    }

    // Every slot's pending entry back to the engine cache, but for the ones a
    // swap that timed out still waits to put into service.
    static void ReleasePreparedEngines(BaseController& ioController) { ioController.ReleasePreparedEngines(); }

    void SetControllerFlag(bool inFlag) override { mManager.SetControllerFlag(inFlag); }

    bool UsedLoadingSet(std::uint32_t inSlot) override
    {
        BaseController* controller = mManager.GetController();
        return controller != nullptr && controller->GetSlotData(inSlot).mLoading;
    }

    JuceVorlakeLib::IPresetParamWrapper& GetWrapper() override { return mManager.GetPresetParamWrapper(); }

    bool CheckPresetVersions(const PresetData& inPreset) override
    {
        return mManager.CheckPresetVersions(inPreset, static_cast<std::int32_t>(BaseController::kMainInstrumentId));
    }

    JuceVorlakeLib::Performance::IPerformanceManager* GetPerformanceManager() override
    {
        BaseController* controller = mManager.GetController();
        return controller != nullptr ? &controller->GetPerformanceManager() : nullptr;
    }

    bool ApplyStep2(const PresetLoadStep2Record& inRecord) override
    {
        BaseController& controller = *mManager.GetController();
        const auto slot = static_cast<std::uint32_t>(inRecord.mRequest.mSlot < 0 ? 0 : inRecord.mRequest.mSlot);
        const bool preparedInLoadingSet = inRecord.mAsyncAtStart == 1;
        const bool async = inRecord.mRequest.mAsync != 0;

        // A queued load applying its values here makes its slots hold the
        // instruments of the preset here too: the live slots are the message
        // thread's.
        if (async && !preparedInLoadingSet)
            controller.PrepareSlotsForPreset(inRecord.mPreset, slot);
        // The engines swap when processing is set up with engines to swap.
        const bool swapped = controller.IsEngineReady();
        SwapEngines(controller, inRecord.mPreset, slot, preparedInLoadingSet);

        // The audio thread leaves the slot alone while its values change
        // (bounded wait), and plays it again however the step ends. Without a
        // swap the slot plays again once the values are in place, before the
        // new set goes live. After a swap it stays paused until the engines
        // are bound: the processing lock taken below has to be given back
        // before the bindings (they take it themselves, and a second take on
        // this thread would never return: it is not re-entrant), and a slot
        // playing from then on would have the audio thread's parameter flush
        // hand the new engine the values of the old set, then some of the new
        // set's as the commit, the parameter locks and the links write them: a
        // burst of a sound neither preset makes, heard as a click.
        const bool engines = controller.GetEngineHost() != nullptr;
        struct SlotPause
        {
            BaseController& mController;
            std::uint32_t mSlot;
            bool mActive;
            bool mLocked;
            ~SlotPause()
            {
                if (mLocked)
                    mController.LockSlots(false, mSlot);
                if (mActive)
                    End();
            }
            void End()
            {
                mController.ResumeSlot(mSlot);
                mActive = false;
            }
        } pause{controller, slot, engines, false};
        if (engines)
            controller.WaitSlotIdle(slot);

        mManager.SetPresetLoadingParam(true, slot);
        // "PresetLoading" is given back however the step ends. A throw from a
        // callee below (a control's listener, an engine binding, a preset
        // listener) is caught and logged by the posted call; with the mark
        // still set, every host parameter change after it would be refused
        // until the next load: host automation dropped without a sign, and
        // the undoable preset change never closed. The slot's notification
        // below clears the mark on the normal path; a throw inside it before
        // the mark was cleared is covered too.
        struct LoadingMark
        {
            PresetManager& mManager;
            BaseController& mController;
            std::uint32_t mSlot;
            bool mSet = true;
            ~LoadingMark()
            {
                if (mSet && mController.IsPresetLoading())
                    mManager.SetPresetLoadingParam(false, mSlot);
            }
        } loadingMark{mManager, controller, slot};
        if (engines)
        {
            controller.LockSlots(true, slot);
            pause.mLocked = true;
        }
        // A queued load whose values could not go to a loading set applies them
        // here, on the message thread that owns the live parameters.
        if (async && !preparedInLoadingSet && !ApplyValuesHere(inRecord, slot))
            return false;
        // The engine bindings below take the slot's processing lock themselves
        // (not re-entrant, see above): it is given back here. The "MultiCore"
        // setting this release takes over is taken again below, once the
        // loaded values are live.
        if (pause.mLocked)
        {
            controller.LockSlots(false, slot);
            pause.mLocked = false;
        }
        // A load that prepared its values in the loading set: that set takes
        // what the load did not write from the live set, and becomes live.
        if (preparedInLoadingSet)
            controller.CopyKeptValues(slot);
        if (slot == 0)
            controller.GetParamMappingMgr().ForgetLoadedValues();
        if (pause.mActive && !swapped)
            pause.End();
        controller.CommitSlotSwap(slot, preparedInLoadingSet);
        // A whole multi-part preset changed the parts' instruments too, and
        // only a part's own commit follows that: without it a part the preset
        // fills keeps "SlotActive" at 0 and one it empties keeps it at 1 (the
        // part shown and played against what it holds), the values queued for
        // a part's old instrument stay queued, and its new engine gets no
        // stream buffers (its displays stay empty).
        if (slot == 0 && JuceVorlakeLib::IsMultiCapableInstrument(inRecord.mPreset.mId.mInstrumentId))
            for (std::uint32_t part = 1; part < BaseController::kSlotCount; ++part)
                controller.CommitSlotSwap(part, false);
        // Locked parameters get the user's values back over the preset's, and
        // linked parameters follow the values now in place, before the samples
        // are looked up again and the engines take every value in one binding.
        const bool locked = controller.ApplyParamLocks(slot);
        for (std::uint32_t linkedSlot = slot; linkedSlot < (slot == 0 ? BaseController::kSlotCount : slot + 1);
             ++linkedSlot)
            controller.RefreshLinkedParams(linkedSlot);
        controller.ReloadSlotSamples(slot);
        bool result = true;
        if (IEngineHost* engines = controller.GetEngineHost())
            result = engines->BindParamsToEngines(controller, slot);
        // A swap that timed out puts its engine into service once the host
        // processes again: that engine must play this preset, not the values it
        // was prepared with.
        result = controller.BindWaitingEngines(slot) && result;
        mManager.SetCurrentPreset(inRecord.mPreset, JuceVorlakeLib::PresetPathFromWide(inRecord.mRequest.mPath), slot);
        mManager.MarkPresetLoaded();
        // The mapping tables are read again from the values now in place.
        controller.GetParamMappingMgr().SelectSlot(slot);
        // The slots are released for the audio path with the loaded preset's
        // "MultiCore" setting, not the one from before the swap.
        if (slot == 0)
            controller.TakeOverMultiCore();
        if (pause.mActive)
            pause.End();
        // Presets from files may carry macro ranges outside 0..1; a host state
        // comes back as it was saved. The start-up preset of initialize is
        // applied before the mapping tables are complete: nothing to repair yet.
        if (!inRecord.mRequest.mFromHostState && controller.IsInitialised())
            mManager.RemapMacros();
        // Each slot's notification ends its load ("PresetLoading" to 0, the
        // undoable change recorded).
        controller.RequestSlotNotification(slot, 4);
        loadingMark.mSet = false;
        // The hardware display shows the preset now loaded. It browses through
        // the browser controller: without one there is nothing to show, and
        // the refresh would throw before the host is told of the new values.
        if (OutputHWManager* hardware = controller.GetOutputHWManager();
            hardware != nullptr && controller.GetPresetBrowserController() != nullptr)
            hardware->RefreshHardware(false);
        if (Steinberg::Vst::IComponentHandler* handler = controller.getComponentHandler();
            handler != nullptr && !controller.IsApplyingInitialValues())
            handler->restartComponent(Steinberg::Vst::kParamValuesChanged);
        if (async && (inRecord.mRequest.mMarkModified || locked))
        {
            mManager.SetModified(true);
            mManager.NotifyCurrentPresetChanged();
        }
        // The browser controller has no preset-loaded or part-loaded hooks to
        // call here. Nor does a missing browser controller throw at this
        // point: the load is complete by now (values bound, preset current,
        // host told), and a throw would report that finished load as failed.
        return result;
    }

    // The slots whose engine the load prepared take it into service (slot 0:
    // every marked slot in one hand-over); the prepared entries left over go
    // back to the engine cache.
    static void SwapEngines(BaseController& ioController, const PresetData& inPreset, std::uint32_t inSlot,
                            bool inLoadingSet)
    {
        if (!ioController.IsEngineReady())
            return;
        const std::uint32_t set = inLoadingSet ? 1 : 0;
        const std::int32_t key = inPreset.mId.mInstrumentId;
        if (inSlot > 0)
            ioController.SwapEngine(inSlot, key, set);
        else
        {
            const bool multi = JuceVorlakeLib::IsMultiCapableInstrument(key);
            ioController.SwapAllEngines(
                {key, multi ? inPreset.GetInstrumentId(1) : 0, multi ? inPreset.GetInstrumentId(2) : 0}, set);
        }
        ReleasePreparedEngines(ioController);
    }

    bool ApplyValuesHere(const PresetLoadStep2Record& inRecord, std::uint32_t inSlot)
    {
        JuceVorlakeLib::IPresetParamWrapper& wrapper = mManager.GetPresetParamWrapper();
        if (mManager.GetLoadContext())
            wrapper.SelectAlternateLoadContext();
        else
            wrapper.SelectLoadContext();
        PresetData preset = inRecord.mPreset;
        mManager.SetControllerFlag(true);
        bool applied = false;
        try
        {
            applied = wrapper.ApplyPresetData(preset, inSlot, 0);
        }
        catch (...)
        {
            mManager.SetControllerFlag(false);
            throw;
        }
        mManager.SetControllerFlag(false);
        return applied;
    }

    std::function<void()> MakeLaterStep2(const PresetLoadStep2Record& inRecord) override
    {
        auto* loader = dynamic_cast<AsyncPresetLoader*>(mManager.GetAsyncPresetLoader());
        if (loader == nullptr)
            return {};
        // The loader goes with the manager: a step 2 queued for a manager that
        // is gone finds the token expired and does nothing.
        std::weak_ptr<std::atomic<bool>> alive = loader->GetAliveToken();
        PresetManager* manager = &mManager;
        return [alive, manager, inRecord] {
            const auto flag = alive.lock();
            if (!flag || !flag->load())
                return;
            try
            {
                manager->LoadPresetStep2(inRecord);
            }
            catch (const std::exception& error)
            {
                CLog::Write("preset", kLogError, "Load step 2 of '", inRecord.mPreset.mId.mName,
                            "' failed: ", error.what());
            }
        };
    }

private:
    PresetManager& mManager;
};

// The ordering of one call over the manager's own lock and flags.
struct ManagerSequence
{
    explicit ManagerSequence(PresetManager& ioManager, std::mutex& inMutex, std::atomic<bool>& inIsLoading,
                             std::atomic<bool>& inIsInStep2, std::atomic<bool>& inAbort)
        : mHooks(ioManager), mSequence(mHooks, inMutex, inIsLoading, inIsInStep2, inAbort)
    {
    }
    ManagerLoadHooks mHooks;
    PresetLoadSequence mSequence;
};

} // namespace

bool PresetManager::LoadPresetData(PresetData& ioPreset, PresetLoader& ioLoader)
{
    return LoadRequestedPreset(ioPreset, ioLoader, PresetLoadSequence::CurrentRequestOf(ioLoader));
}

bool PresetManager::LoadRequestedPreset(PresetData& ioPreset, PresetLoader& ioLoader,
                                        const JuceVorlakeLib::PresetLoadRequest& inRequest)
{
    JuceVorlakeLib::Performance::ScopedTimer timer(
        "Preset Load", mController != nullptr ? &mController->GetPerformanceManager() : nullptr, kLogInfo);
    ManagerSequence sequence(*this, mLoadMutex, mIsLoading, mIsInStep2, mAbortLoading);
    return sequence.mSequence.LoadPresetData(ioPreset, ioLoader, inRequest, this);
}

void PresetManager::ResetLoadStateForHostState()
{
    // A host state wins over loads still under way: their step 2, queued on the
    // message thread, finds another request current and is skipped as stale;
    // the load lock still keeps the state's load apart from a running step.
    mIsInStep2.store(false);
    mIsLoading.store(false);
    PresetLoadRequest request;
    request.mSlot = 0;
    request.mAsync = 0;
    if (auto* loader = dynamic_cast<AsyncPresetLoader*>(GetAsyncPresetLoader()))
    {
        loader->SetPending(false);
        loader->MakeRequestCurrent(request);
    }
    else if (PresetLoader* other = GetAsyncPresetLoader())
        other->SetPending(false);
}

bool PresetManager::LoadPresetStep2(const PresetLoadStep2Record& inRecord)
{
    PresetLoader* loader = GetAsyncPresetLoader();
    if (loader == nullptr)
        return false;
    ManagerSequence sequence(*this, mLoadMutex, mIsLoading, mIsInStep2, mAbortLoading);
    return sequence.mSequence.LoadPresetStep2(inRecord, *loader);
}

} // namespace Vorlake::WrapperLib
