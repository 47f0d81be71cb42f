// Engine swap and slot pauses: the hand-shake between the thread that asks for
// a new engine (or a silent slot), the host's audio thread that makes the
// exchange between two blocks with a fade, and the message thread that retires
// the replaced engine.
#include "VST3/AudioEntry.h"
#include "VST3/BaseController.h"

#include "basictools/Log.h"

#include <algorithm>
#include <thread>

namespace Vorlake::WrapperLib
{

namespace
{
// Bounded busy-wait with 1 ms sleeps; true when the condition became false in time.
template <typename Condition>
bool WaitWhile(Condition inCondition, std::chrono::milliseconds inLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (inCondition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace

// -- EngineSwapper: asking side -----------------------------------------------------------------

std::uint32_t EngineSwapper::GetSlotCount() const
{
    return mSlots != nullptr ? std::min(mSlots->GetSlotCount(), kMaxSlots) : 0;
}

void EngineSwapper::WaitSlotIdle(std::uint32_t inSlot, bool inProcessHasRun)
{
    if (!inProcessHasRun || inSlot >= kMaxSlots)
        return;
    SlotSwapRecord& record = mRecords[inSlot];
    int expected = kSlotRunning;
    record.mPause.compare_exchange_strong(expected, kSlotPauseRequested);
    // A pause that does not finish in time is given up: the caller goes on.
    WaitWhile(
        [&] {
            const int pause = record.mPause.load();
            return pause == kSlotPauseRequested || pause == kSlotFadingOut;
        },
        kPauseWait);
}

void EngineSwapper::ResumeSlot(std::uint32_t inSlot)
{
    if (inSlot < kMaxSlots)
        mRecords[inSlot].mPause.store(kSlotRunning);
}

void EngineSwapper::ExchangeDirectly(std::uint32_t inSlot)
{
    if (mSlots == nullptr || inSlot >= GetSlotCount())
        return;
    SlotSwapRecord& record = mRecords[inSlot];
    std::lock_guard<std::mutex> retiring(mRetireMutex);
    // The processing lock's waiting byte is not left set after an exchange:
    // a swap that no later lock of the controller follows (before processing
    // ever ran, or one asked outside a preset load) would leave the slot
    // skipped by every block, silent. A load pauses and locks the slot right
    // after its swap anyway.
    mSlots->LockSwap(inSlot);
    mSlots->LockProcessing(inSlot);
    // An engine still waiting for retirement goes first: the old entry takes one.
    if (mSlots->HasOldEngine(inSlot))
        mSlots->RetireOldEngine(inSlot);
    mSlots->MoveCurrentToOld(inSlot);
    mSlots->ExchangePendingAndCurrent(inSlot);
    if (inSlot == 0)
        mSlots->HandOverPreProcessor(inSlot);
    mSlots->UnlockProcessing(inSlot);
    mSlots->UnlockSwap(inSlot);
    record.mPreviousId.store(record.mCurrentId.load());
    record.mCurrentId.store(record.mRequestedId.load());
    record.mFadeToSwap = false;
    record.mTransitionFlag = 0;
    record.mSwap.store(kSwapFinished);
}

bool EngineSwapper::RequestSwaps(std::uint32_t inSlotMask, const std::array<std::int32_t, kMaxSlots>& inIds,
                                 bool inProcessHasRun)
{
    const std::uint32_t count = GetSlotCount();
    std::uint32_t mask = 0;
    for (std::uint32_t slot = 0; slot < count; ++slot)
        if ((inSlotMask & (1u << slot)) != 0)
            mask |= 1u << slot;
    if (mask == 0)
        return true;
    if (!inProcessHasRun)
    {
        // Nothing plays yet: exchange here, in slot order, and retire at once.
        for (std::uint32_t slot = 0; slot < count; ++slot)
            if ((mask & (1u << slot)) != 0)
            {
                mRecords[slot].mRequestedId.store(inIds[slot]);
                ExchangeDirectly(slot);
            }
        FinishEngineSwap();
        return true;
    }
    for (std::uint32_t slot = 0; slot < count; ++slot)
        if ((mask & (1u << slot)) != 0)
        {
            mRecords[slot].mRequestedId.store(inIds[slot]);
            mRecords[slot].mSwap.store(kSwapRequested);
        }
    if (mSwapTimerHook)
        mSwapTimerHook(true);
    const bool done = WaitWhile(
        [&] {
            for (std::uint32_t slot = 0; slot < count; ++slot)
                if ((mask & (1u << slot)) != 0 && mRecords[slot].mSwap.load() == kSwapRequested)
                    return true;
            return false;
        },
        kSwapWait);
    if (!done)
        CLog::Write("internal", kLogError, "Timeout before end of engine swap");
    FinishEngineSwap();
    return done;
}

void EngineSwapper::FinishEngineSwap()
{
    bool pending = false;
    const std::uint32_t count = GetSlotCount();
    std::unique_lock<std::mutex> retiring(mRetireMutex);
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        const int state = record.mSwap.load();
        if (state == kSwapFinished)
        {
            mSlots->LockSwap(slot);
            if (mSlots->HasOldEngine(slot))
                mSlots->RetireOldEngine(slot);
            mSlots->UnlockSwap(slot);
            int expected = kSwapFinished;
            record.mSwap.compare_exchange_strong(expected, kSwapIdle);
            if (expected != kSwapFinished)
                pending = true;
        }
        else if (state == kSwapRequested || state == kSwapInProgress)
            pending = true;
    }
    retiring.unlock();
    if (!pending && mSwapTimerHook)
        mSwapTimerHook(false);
}

bool EngineSwapper::IsSwapPending() const
{
    for (const SlotSwapRecord& record : mRecords)
        if (record.mSwap.load() != kSwapIdle)
            return true;
    return false;
}

void EngineSwapper::ReleasePreparedEngines()
{
    const std::uint32_t count = GetSlotCount();
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        // Under the swap lock, which the audio thread's exchange tries first:
        // the entry is never released while a block moves it. A request that
        // timed out while the host had stopped processing keeps its engine: the
        // exchange it is waiting for would otherwise put the emptied entry into
        // service and leave the slot silent once blocks come again.
        mSlots->LockSwap(slot);
        if (mRecords[slot].mSwap.load() != kSwapRequested)
            mSlots->ReleasePendingEngine(slot);
        mSlots->UnlockSwap(slot);
    }
}

bool EngineSwapper::RunOnWaitingRequest(std::uint32_t inSlot, const std::function<void()>& inWork)
{
    if (inSlot >= GetSlotCount())
        return false;
    mSlots->LockSwap(inSlot);
    struct Unlock
    {
        ISwapSlots& mSlots;
        std::uint32_t mSlot;
        ~Unlock() { mSlots.UnlockSwap(mSlot); }
    } unlock{*mSlots, inSlot};
    if (mRecords[inSlot].mSwap.load() != kSwapRequested)
        return false;
    inWork();
    return true;
}

void EngineSwapper::Deactivate(PresetTransitionState& ioRecord)
{
    const std::uint32_t count = GetSlotCount();
    for (std::uint32_t slot = 0; slot < kMaxSlots; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        ioRecord.mSlotState[slot] = 0;
        ioRecord.mFadeMode[slot] = kFadeNone;
        ioRecord.mFadeLevel[slot] = 0.0f;
        const int state = record.mSwap.load();
        // A transition cut short here ends as a finished one would: the
        // previous engine is retired below and must not keep the shared
        // pre-processor.
        if (slot == 0 && slot < count && record.mTransitionFlag != 0)
        {
            mSlots->LockSwap(slot);
            mSlots->LockProcessing(slot);
            mSlots->HandOverPreProcessor(slot);
            mSlots->UnlockProcessing(slot);
            mSlots->UnlockSwap(slot);
        }
        // A request the audio thread never exchanged is exchanged now, since no
        // block runs any more; otherwise the new engine would never be used.
        if (slot < count && state == kSwapRequested)
            ExchangeDirectly(slot);
        record.mTransitionFlag = 0;
        record.mFadeToSwap = false;
        record.mPause.store(kSlotRunning);
        record.mSwap.store(kSwapFinished);
    }
    ioRecord.mSwitchRequest = 0;
    ioRecord.mPromote = 0;
    mSlotZeroFadedOut = 0;
    FinishEngineSwap();
}

// -- EngineSwapper: audio side ------------------------------------------------------------------

void EngineSwapper::StartFastFade(PresetTransitionState& ioRecord, std::uint32_t inSlot)
{
    if (ioRecord.mFadeMode[inSlot] == kFadeNone)
        ioRecord.mFadeLevel[inSlot] = 1.0f;
    ioRecord.mFadeMode[inSlot] = kFadeFast;
}

bool EngineSwapper::TryExchange(std::uint32_t inSlot, bool inKeepCurrent, bool inHandOver)
{
    // The old entry must be free (retired) and both entries out of use.
    if (!inKeepCurrent && mSlots->HasOldEngine(inSlot))
        return false;
    if (!mSlots->TryLockSwap(inSlot))
        return false;
    if (!mSlots->TryLockProcessing(inSlot))
    {
        mSlots->UnlockSwap(inSlot);
        return false;
    }
    SlotSwapRecord& record = mRecords[inSlot];
    if (!inKeepCurrent)
    {
        mSlots->MoveCurrentToOld(inSlot);
        record.mPreviousId.store(record.mCurrentId.load());
        record.mSwappedThisBlock = 1;
    }
    mSlots->ExchangePendingAndCurrent(inSlot);
    record.mCurrentId.store(record.mRequestedId.load());
    if (inHandOver)
        mSlots->HandOverPreProcessor(inSlot);
    mSlots->UnlockProcessing(inSlot);
    mSlots->UnlockSwap(inSlot);
    return true;
}

bool EngineSwapper::TryHandOverPreProcessor(std::uint32_t inSlot)
{
    if (!mSlots->TryLockSwap(inSlot))
        return false;
    if (!mSlots->TryLockProcessing(inSlot))
    {
        mSlots->UnlockSwap(inSlot);
        return false;
    }
    mSlots->HandOverPreProcessor(inSlot);
    mSlots->UnlockProcessing(inSlot);
    mSlots->UnlockSwap(inSlot);
    return true;
}

bool EngineSwapper::TryCancelTransition(PresetTransitionState& ioRecord, std::uint32_t inSlot)
{
    const std::uint32_t count = GetSlotCount();
    const std::uint32_t first = inSlot;
    const std::uint32_t last = inSlot == 0 ? count : std::min(inSlot + 1, count);
    // Every entry concerned is taken first, so that a held one leaves all of
    // them as they are for a later block.
    std::uint32_t locked = first;
    for (; locked < last; ++locked)
    {
        if (mRecords[locked].mTransitionFlag != 1)
            continue;
        if (!mSlots->TryLockSwap(locked))
            break;
        if (!mSlots->TryLockProcessing(locked))
        {
            mSlots->UnlockSwap(locked);
            break;
        }
    }
    const bool taken = locked == last;
    for (std::uint32_t slot = first; slot < locked; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        if (record.mTransitionFlag != 1)
            continue;
        if (taken)
        {
            mSlots->ExchangePendingAndCurrent(slot);
            // The engine the exchange took out of service plays on, so that
            // the slot never stays without one.
            if (mSlots->HasOldEngine(slot))
                mSlots->MoveOldToCurrent(slot);
            record.mCurrentId.store(record.mPreviousId.load());
            record.mTransitionFlag = 0;
            record.mPause.store(kSlotRunning);
            int expected = kSwapInProgress;
            record.mSwap.compare_exchange_strong(expected, kSwapIdle);
            ioRecord.mSlotState[slot] = 0;
            ioRecord.mFadeMode[slot] = kFadeNone;
        }
        mSlots->UnlockProcessing(slot);
        mSlots->UnlockSwap(slot);
    }
    if (taken)
        mRecords[inSlot].mPause.store(kSlotRunning);
    return taken;
}

// Each slot is exchanged, faded and ended on its own, where slot 0 could
// stand for every slot: the slots asked for together are all picked up in the
// same block by the loop below, and ending the parts' transitions with slot
// 0's fade would cut a part's previous engine before its own fade is silent
// (a click). When slot 0's exchange is over (its transition's fade has ended,
// or the exchange without transition is made), the new engine takes the
// shared pre-processor over from the one it replaced; a plain engine handler
// ignores that.
bool EngineSwapper::BeginBlock(PresetTransitionState& ioRecord)
{
    const std::uint32_t count = GetSlotCount();
    const std::int32_t mode = mTransitionMode.load(std::memory_order_relaxed);
    if (mode != 3)
        ioRecord.mTransitionKind = mode;
    mSlotZeroFadedOut = 0;
    bool picked = false;
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        record.mSwappedThisBlock = 0;
        if (record.mSwap.load() != kSwapRequested)
            continue;
        picked = true;
        if (mode == 0)
        {
            // No transition configured: fade the slot out fast and exchange
            // once it is silent (EndBlock). The request stays asked for until
            // then, so the asking side returns with the new engine in place.
            // Left unpicked, the asking side would stall the message thread
            // for its whole half-second wait and then find the old engine
            // still in service: the load reports success while the preset
            // goes on sounding with the engine it replaced.
            record.mFadeToSwap = true;
            StartFastFade(ioRecord, slot);
            record.mPause.store(kSlotFadingOut);
            continue;
        }
        if (record.mTransitionFlag != 0)
        {
            // Still fading from the previous exchange: hurry that fade and come
            // back. Exchanging now would cut the engine that took over a moment
            // ago in the middle of its notes, with no fade (a click).
            StartFastFade(ioRecord, slot);
            record.mPause.store(kSlotFadingOut);
            continue;
        }
        if (!TryExchange(slot, false))
            continue;
        std::int32_t kind = mode;
        if (mode == 3)
        {
            bool allPrevious = true;
            bool allCurrent = true;
            for (std::uint32_t s = 0; s < kMaxSlots; ++s)
            {
                allPrevious = allPrevious && mRecords[s].mPreviousId.load() != -1;
                allCurrent = allCurrent && mRecords[s].mCurrentId.load() != -1;
            }
            kind = allPrevious || allCurrent ? 1 : 2;
        }
        ioRecord.mTransitionKind = kind;
        // Both engines sound: slot 0's previous engine keeps the notes it holds
        // until their note-offs, and fades out only once none is left.
        if (kind == 2 && slot == 0)
            mSlots->ReadHeldNotes(slot, ioRecord.mHeldNoteMask, ioRecord.mHeldNoteCount);
        // The previous engine sounds alone until the new one takes over; the
        // mixer starts the fade of the previous engine at the switch.
        ioRecord.mSlotState[slot] = kind == 1 ? 1 : 2;
        ioRecord.mSwitchRequest = 0;
        record.mTransitionFlag = 1;
        record.mSwap.store(kSwapInProgress);
    }
    // Pause requests, whatever the transition mode.
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        int pause = record.mPause.load();
        if (pause == kSlotPauseRequested && ioRecord.mTransitionKind != 0 && record.mTransitionFlag == 1)
        {
            // The request is kept for a later block while an entry is held.
            if (TryCancelTransition(ioRecord, slot))
                pause = kSlotRunning;
        }
        else if (pause == kSlotPauseRequested)
        {
            // The asking side may take the request back (ResumeSlot) at any
            // moment: a plain store would turn its "running" into a fade and
            // leave the slot paused, silent, after a load that went well.
            if (record.mPause.compare_exchange_strong(pause, kSlotFadingOut))
                pause = kSlotFadingOut;
        }
        if (pause == kSlotFadingOut && ioRecord.mFadeMode[slot] == kFadeNone)
            StartFastFade(ioRecord, slot);
        else if (pause == kSlotRunning && record.mTransitionFlag == 0 && !record.mFadeToSwap)
            ioRecord.mFadeMode[slot] = kFadeNone;
    }
    return picked;
}

void EngineSwapper::EndBlock(PresetTransitionState& ioRecord, int inSamples)
{
    const std::uint32_t count = GetSlotCount();
    const float samples = static_cast<float>(std::max(inSamples, 0));
    mSlotZeroFadedOut = 0;
    for (std::uint32_t slot = 0; slot < count; ++slot)
    {
        SlotSwapRecord& record = mRecords[slot];
        const std::int32_t kind = ioRecord.mFadeMode[slot];
        int pause = record.mPause.load();
        // Only a transition's or an exchange's fade goes on while the slot is
        // not paused. A pause's fade found running again was resumed during
        // this block (the next block ends the fade): fading it further would
        // undo the resume and keep the slot silent until the next load.
        if (kind != kFadeNone && pause != kSlotFadingOut && pause != kSlotPaused)
        {
            if (record.mTransitionFlag == 0 && !record.mFadeToSwap)
                continue;
            if (record.mPause.compare_exchange_strong(pause, kSlotFadingOut))
                pause = kSlotFadingOut;
        }
        if (pause != kSlotFadingOut)
            continue;
        const float step = kind == kFadeFast ? ioRecord.mFirstSlope : ioRecord.mSecondSlope;
        ioRecord.mFadeLevel[slot] = std::max(0.0f, ioRecord.mFadeLevel[slot] - samples * step);
        if (ioRecord.mFadeLevel[slot] > 0.0f)
            continue;
        if (record.mFadeToSwap)
        {
            // Silent: the new engine takes the slot from the next block on.
            if (!TryExchange(slot, false, slot == 0))
                continue;
            record.mFadeToSwap = false;
            ioRecord.mFadeMode[slot] = kFadeNone;
            record.mPause.store(kSlotRunning);
            record.mSwap.store(kSwapFinished);
            if (slot == 0)
                mSlotZeroFadedOut = 1;
            continue;
        }
        if (record.mTransitionFlag != 0)
        {
            // The previous engine has faded out: the transition is over and the
            // slot keeps playing its new engine. Left paused, as a slot faded
            // out for a load is, nothing would resume it: the preset just
            // loaded would stay silent until the next load. Slot 0's hand-over
            // needs both entries: while they are busy the silent transition
            // lasts a block more.
            if (slot == 0 && !TryHandOverPreProcessor(slot))
                continue;
            record.mTransitionFlag = 0;
            ioRecord.mFadeMode[slot] = kFadeNone;
            ioRecord.mSlotState[slot] = 0;
            record.mPause.store(kSlotRunning);
            int expected = kSwapInProgress;
            record.mSwap.compare_exchange_strong(expected, kSwapFinished);
            if (slot == 0)
                mSlotZeroFadedOut = 1;
            continue;
        }
        // Silent. A resume that came meanwhile wins: the next block plays.
        record.mPause.compare_exchange_strong(pause, kSlotPaused);
    }
}

// -- The controller's asking side -----------------------------------------------------------------------

void BaseController::WaitSlotIdle(std::uint32_t inSlot)
{
    if (mSettingStateFromPresetData)
        return;
    mAudio.WaitSlotIdle(inSlot);
}

void BaseController::ResumeSlot(std::uint32_t inSlot)
{
    mAudio.mSwapper.ResumeSlot(inSlot);
}

bool BaseController::SwapEngine(std::uint32_t inSlot, std::int32_t inInstanceId, std::uint32_t inSet)
{
    if (inSlot >= kSlotCount || !mSlots[inSet != 0 ? 1 : 0][inSlot].mEngineChanged)
        return true;
    std::array<std::int32_t, kSlotCount> ids{-1, -1, -1};
    ids[inSlot] = inInstanceId;
    return mAudio.RequestSwaps(1u << inSlot, ids);
}

bool BaseController::SwapAllEngines(const std::array<std::int32_t, kSlotCount>& inInstanceIds, std::uint32_t inSet)
{
    std::uint32_t mask = 0;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (mSlots[inSet != 0 ? 1 : 0][slot].mEngineChanged)
            mask |= 1u << slot;
    return mAudio.RequestSwaps(mask, inInstanceIds);
}

void BaseController::FinishEngineSwap()
{
    mAudio.mSwapper.FinishEngineSwap();
}

void BaseController::ReleasePreparedEngines()
{
    if (mEngineHost && mEngineHost->FindSwapSlots() != nullptr)
        mAudio.mSwapper.ReleasePreparedEngines();
}

bool BaseController::BindWaitingEngines(std::uint32_t inSlot)
{
    if (!mEngineHost || mEngineHost->FindSwapSlots() == nullptr)
        return true;
    const std::uint32_t count = mAudio.mSwapper.GetSlotCount();
    const std::uint32_t last = inSlot == 0 ? count : std::min(inSlot + 1, count);
    bool result = true;
    for (std::uint32_t slot = inSlot; slot < last; ++slot)
        mAudio.mSwapper.RunOnWaitingRequest(slot,
                                            [&] { result = mEngineHost->BindPendingEngine(*this, slot) && result; });
    return result;
}

void BaseController::TakeOverMultiCore()
{
    if (mAudio.mMultiCoreParamId >= 0)
        mAudio.mMultiCore.store(GetParamValueById(static_cast<std::uint32_t>(mAudio.mMultiCoreParamId)) > 0.5f);
}

void BaseController::LockSlots(bool inLock, std::uint32_t inSlot)
{
    PlugInsManager* manager = mEngineHost ? mEngineHost->FindPlugInsManager() : nullptr;
    if (!inLock && inSlot == 0)
        TakeOverMultiCore();
    ISwapSlots* slots = mEngineHost ? mEngineHost->FindSwapSlots() : nullptr;
    if (manager == nullptr || slots == nullptr)
        return;
    const std::uint32_t count = slots->GetSlotCount();
    const std::uint32_t last = inSlot == 0 ? count : std::min(inSlot + 1, count);
    for (std::uint32_t slot = inSlot; slot < last; ++slot)
    {
        if (inLock)
            slots->LockProcessing(slot);
        else
            slots->UnlockProcessing(slot);
    }
}

} // namespace Vorlake::WrapperLib
