#include "Undo/UndoSystem.h"

#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Vorlake::WrapperLib
{
namespace
{

constexpr const char* kCategory = "internal";

std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PostToMessageThread(std::function<void()> inFunction)
{
    return juce::MessageManager::callAsync(std::move(inFunction));
}

} // namespace

// -- Transaction ----------------------------------------------------------------------------

void UndoSystem::Transaction::Add(std::unique_ptr<UndoableChange> inChange)
{
    for (auto it = mChanges.rbegin(); it != mChanges.rend(); ++it)
    {
        if (!(*it)->MergeWith(*inChange))
            continue;
        if ((*it)->IsNoOp())
            mChanges.erase(std::next(it).base());
        inChange.reset();
        break;
    }
    if (inChange)
        mChanges.push_back(std::move(inChange));
    mCursor = static_cast<std::int32_t>(mChanges.size());
}

bool UndoSystem::Transaction::SeekPresetChange(bool inForUndo)
{
    const auto count = static_cast<std::int32_t>(mChanges.size());
    std::int32_t first = -1;
    std::int32_t last = -1;
    for (std::int32_t i = 0; i < count; ++i)
        if (mChanges[static_cast<std::size_t>(i)]->IsPresetChange())
        {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return false;
    if (!inForUndo)
        mCursor = last;
    else if (mUndoInReverse)
        mCursor = first + 1;
    else
        mCursor = count - last;
    return true;
}

// -- Construction -----------------------------------------------------------------------------

UndoSystem::UndoSystem() : UndoSystem(&SteadyNow, &PostToMessageThread) {}

UndoSystem::UndoSystem(Clock inClock, AsyncPoster inPoster)
    : mClock(std::move(inClock)), mPoster(std::move(inPoster)), mAliveToken(std::make_shared<UndoSystem*>(this))
{
}

UndoSystem::~UndoSystem()
{
    // A resumption posted earlier finds the token expired and does nothing.
    mAliveToken.reset();
}

// -- Timing -----------------------------------------------------------------------------------

bool UndoSystem::Within(std::int64_t inNow, std::int64_t inSince, std::int64_t inLimit)
{
    return static_cast<float>(inNow - inSince) < static_cast<float>(inLimit);
}

bool UndoSystem::AcceptsChanges(std::int64_t inNow) const
{
    // The quiet time after a clear keeps a state restore's echoes out; an edit
    // inside a user's gesture is no echo, and the first edit after opening or
    // loading must be undoable like any other.
    if (mBusy || !mEnabled)
        return false;
    if (mUserChange)
        return true;
    return !Within(inNow, mLastStepTime, kMergeWindowNs) &&
           (!mParamsInGesture.empty() || !Within(inNow, mClearTime, kQuietTimeAfterClearNs));
}

bool UndoSystem::JoinsLastTransaction(bool inRecent) const
{
    return CanUndo() && !CanRedo() && !mForceNewTransaction &&
           (mTransactionOpen || inRecent || (!mParamsInGesture.empty() && !mGestureStartedFresh));
}

// -- Recording --------------------------------------------------------------------------------

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> inChange)
{
    if (!inChange)
        return;
    const std::int64_t now = Now();
    if (!AcceptsChanges(now))
        return;
    const bool recent = Within(now, mLastAddTime, kMergeWindowNs);
    mLastAddTime = now;
    if (mHasProposedName && Within(now, mProposedNameTime, kMergeWindowNs))
    {
        mForceNewTransaction = true;
        mCurrentName = mProposedName;
    }
    mHasProposedName = false;

    // A preset load is an undo step of its own (but in a transaction opened
    // around it): loads in quick succession (a hardware button held, a
    // script) each holding two whole presets piled up in one step without
    // end, beyond the reach of the history's limit.
    const bool ownStep = inChange->IsPresetChange() && !mTransactionOpen;
    if (!ownStep && JoinsLastTransaction(recent))
    {
        Transaction& last = *mTransactions[static_cast<std::size_t>(mCurrentIndex) - 1];
        last.Add(std::move(inChange));
        last.mSerial = mNextSerial++;
    }
    else
    {
        mTransactions.resize(static_cast<std::size_t>(mCurrentIndex));
        auto transaction = std::make_unique<Transaction>();
        transaction->mName = mCurrentName;
        transaction->mUndoInReverse = mTransactionOpen ? mPendingUndoInReverse : true;
        transaction->Add(std::move(inChange));
        transaction->mSerial = mNextSerial++;
        mTransactions.push_back(std::move(transaction));
        mCurrentIndex = GetNumTransactions();
        mForceNewTransaction = false;
        mCurrentName.clear();
        DropOldestTransactions();
    }
    mGestureStartedFresh = false;
    RemoveEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::AddLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                                 const std::string& inName)
{
    AddChange(std::make_unique<LambdaUndoableChange>(inRedo, inUndo, inName));
}

void UndoSystem::AddUserLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                                     const std::string& inName)
{
    if (mBusy || !mEnabled)
        return;
    if (!mTransactionOpen)
        mForceNewTransaction = true;
    struct UserChange
    {
        bool& mFlag;
        ~UserChange() { mFlag = false; }
    } scope{mUserChange = true};
    AddLambdaChange(inRedo, inUndo, inName);
}

void UndoSystem::BeginParamGesture(std::int32_t inParamId)
{
    if (mParamsInGesture.empty())
        mGestureStartedFresh = true;
    mParamsInGesture.insert(inParamId);
}

void UndoSystem::EndParamGesture(std::int32_t inParamId)
{
    mParamsInGesture.erase(inParamId);
    // The merge window restarts at the end of a gesture that recorded something.
    if (!mGestureStartedFresh)
        mLastAddTime = Now();
    RemoveEmptyTransactions();
}

void UndoSystem::RemoveEmptyTransactions()
{
    if (!mParamsInGesture.empty())
        return;
    const std::int32_t initialIndex = mCurrentIndex;
    for (std::int32_t i = 0; i < initialIndex && i < GetNumTransactions(); ++i)
        if (mTransactions[static_cast<std::size_t>(i)]->mChanges.empty())
            --mCurrentIndex;
    const auto removed =
        std::erase_if(mTransactions, [](const auto& inTransaction) { return inTransaction->mChanges.empty(); });
    if (removed > 0)
        NotifyListeners();
}

void UndoSystem::DropOldestTransactions()
{
    if (mTransactions.size() <= mMaxTransactions)
        return;
    // Only applied transactions go: a new one has just dropped the redo tail,
    // so every transaction before the newest is applied.
    const std::size_t dropped =
        std::min(mTransactions.size() - mMaxTransactions, static_cast<std::size_t>(std::max(mCurrentIndex, 0)));
    if (dropped == 0)
        return;
    // The state the last dropped transaction left is the history's start now:
    // a clean mark there moves to the start, one further back is out of reach.
    if (mCleanSerial)
    {
        if (*mCleanSerial == mTransactions[dropped - 1]->mSerial)
            mCleanSerial = 0;
        else if (*mCleanSerial == 0 || std::any_of(mTransactions.begin(), mTransactions.begin() + dropped,
                                                   [this](const auto& inT) { return inT->mSerial == *mCleanSerial; }))
            mCleanSerial.reset();
    }
    mTransactions.erase(mTransactions.begin(), mTransactions.begin() + static_cast<std::ptrdiff_t>(dropped));
    mCurrentIndex -= static_cast<std::int32_t>(dropped);
}

void UndoSystem::NotifyListeners()
{
    // A listener may remove itself (or another) while being told.
    const std::set<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->UndoSystemChanged();
}

// -- Transactions and names -------------------------------------------------------------------

void UndoSystem::BeginTransaction(const std::string& inName, bool inUndoInReverse)
{
    mTransactionOpen = true;
    mForceNewTransaction = true;
    mPendingUndoInReverse = inUndoInReverse;
    mCurrentName = inName;
    mHasProposedName = false;
}

void UndoSystem::EndTransaction(bool inAllowMerge)
{
    mTransactionOpen = false;
    mForceNewTransaction = !inAllowMerge;
    mCurrentName.clear();
}

void UndoSystem::ProposeTransactionName(const std::string& inName)
{
    if (mTransactionOpen)
        return;
    mProposedName = inName;
    mProposedNameTime = Now();
    mHasProposedName = true;
}

bool UndoSystem::HasProposedTransactionName() const
{
    return mHasProposedName && Within(Now(), mProposedNameTime, kMergeWindowNs);
}

bool UndoSystem::WillStartNewTransaction() const
{
    const std::int64_t now = Now();
    if (!AcceptsChanges(now))
        return false;
    return !JoinsLastTransaction(Within(now, mLastAddTime, kMergeWindowNs));
}

void UndoSystem::SetTransactionUndoOrder(bool inUndoInReverse)
{
    if (!AcceptsChanges(Now()))
        return;
    if (mForceNewTransaction)
        mPendingUndoInReverse = inUndoInReverse;
    else if (!mTransactions.empty())
        mTransactions.back()->mUndoInReverse = inUndoInReverse;
}

std::string UndoSystem::GetEntryName(int inIndex) const
{
    if (inIndex == 0)
        return "Initial State";
    if (inIndex < 0 || inIndex > GetNumTransactions())
        return {};
    const Transaction& transaction = *mTransactions[static_cast<std::size_t>(inIndex) - 1];
    if (!transaction.mName.empty())
        return transaction.mName;
    if (transaction.mChanges.empty())
        return "<Empty Transaction>";
    std::string name;
    for (const auto& change : transaction.mChanges)
    {
        if (!name.empty())
            name += " | ";
        name += change->GetName();
    }
    return name;
}

// -- Clear and walks --------------------------------------------------------------------------

void UndoSystem::Clear()
{
    mBusy = true;
    mTransactions.clear();
    mCurrentIndex = 0;
    mCleanSerial.reset();
    if (mCleanCheck && mCleanCheck())
        mCleanSerial = 0;
    mClearTime = Now();
    mBusy = false;
    NotifyListeners();
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoTo(static_cast<std::uint32_t>(mCurrentIndex - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoTo(static_cast<std::uint32_t>(mCurrentIndex + 1));
}

void UndoSystem::GoTo(std::uint32_t inIndex)
{
    if (inIndex > static_cast<std::uint32_t>(GetNumTransactions()) || mBusy)
        return;
    mTargetIndex = static_cast<std::int32_t>(inIndex);
    mBusy = true;
    mWalkSearched = false;
    mWalkApplied = false;
    mWalkStartIndex = mCurrentIndex;
    mWalkStartCursors.clear();
    for (const auto& transaction : mTransactions)
        mWalkStartCursors.push_back(transaction->mCursor);
    ContinueGoTo();
}

void UndoSystem::ContinueGoTo()
{
    try
    {
        WalkSteps();
    }
    catch (...)
    {
        // The walk ends where the failing change left it, so the history stays
        // usable. A preset change always runs first in a walk, so when it fails
        // nothing has been applied and the history is put back as it was.
        if (!mWalkApplied && mWalkStartCursors.size() == mTransactions.size())
        {
            mCurrentIndex = mWalkStartIndex;
            for (std::size_t i = 0; i < mTransactions.size(); ++i)
                mTransactions[i]->mCursor = mWalkStartCursors[i];
        }
        mLastStepTime = Now();
        EndWalk();
        throw;
    }
}

void UndoSystem::WalkSteps()
{
    const bool firstPass = !mWalkSearched;
    mWalkSearched = true;
    if (mTargetIndex < mCurrentIndex)
    {
        // A resumption continues from the saved cursor: searching again would
        // run the preset change that was already applied once more.
        if (firstPass)
            for (std::int32_t j = mTargetIndex; j < mCurrentIndex; ++j)
                if (mTransactions[static_cast<std::size_t>(j)]->SeekPresetChange(true))
                {
                    // Reloading the older preset makes the later transactions irrelevant.
                    for (std::int32_t k = j + 1; k < mCurrentIndex; ++k)
                        mTransactions[static_cast<std::size_t>(k)]->mCursor = 0;
                    mCurrentIndex = j + 1;
                    break;
                }
        while (mCurrentIndex > mTargetIndex)
        {
            Transaction& transaction = *mTransactions[static_cast<std::size_t>(mCurrentIndex) - 1];
            const auto count = static_cast<std::int32_t>(transaction.mChanges.size());
            bool complete = true;
            while (transaction.mCursor > 0)
            {
                const std::int32_t index =
                    transaction.mUndoInReverse ? transaction.mCursor - 1 : count - transaction.mCursor;
                if (!transaction.mChanges[static_cast<std::size_t>(index)]->Undo())
                {
                    complete = false;
                    break;
                }
                mWalkApplied = true;
                --transaction.mCursor;
            }
            mLastStepTime = Now();
            if (!complete)
            {
                PostResumption();
                return;
            }
            --mCurrentIndex;
        }
    }
    else if (mTargetIndex > mCurrentIndex)
    {
        if (firstPass)
            for (std::int32_t j = mTargetIndex - 1; j >= mCurrentIndex; --j)
                if (mTransactions[static_cast<std::size_t>(j)]->SeekPresetChange(false))
                {
                    for (std::int32_t k = mCurrentIndex; k < j; ++k)
                    {
                        Transaction& skipped = *mTransactions[static_cast<std::size_t>(k)];
                        skipped.mCursor = static_cast<std::int32_t>(skipped.mChanges.size());
                    }
                    mCurrentIndex = j;
                    break;
                }
        while (mCurrentIndex < mTargetIndex)
        {
            Transaction& transaction = *mTransactions[static_cast<std::size_t>(mCurrentIndex)];
            const auto count = static_cast<std::int32_t>(transaction.mChanges.size());
            bool complete = true;
            while (transaction.mCursor < count)
            {
                if (!transaction.mChanges[static_cast<std::size_t>(transaction.mCursor)]->Redo())
                {
                    complete = false;
                    break;
                }
                mWalkApplied = true;
                ++transaction.mCursor;
            }
            mLastStepTime = Now();
            if (!complete)
            {
                PostResumption();
                return;
            }
            ++mCurrentIndex;
        }
    }
    EndWalk();
}

void UndoSystem::PostResumption()
{
    std::weak_ptr<UndoSystem*> token = mAliveToken;
    const bool posted = mPoster && mPoster([token]() {
                            const std::shared_ptr<UndoSystem*> alive = token.lock();
                            if (!alive)
                                return;
                            UndoSystem& self = **alive;
                            if (!self.mBusy)
                                return;
                            try
                            {
                                self.ContinueGoTo();
                            }
                            catch (const std::exception& failure)
                            {
                                CLog::Write(kCategory, kLogError, "Undo step failed: ", failure.what());
                            }
                            catch (...)
                            {
                                CLog::Write(kCategory, kLogError, "Undo step failed");
                            }
                        });
    if (!posted)
    {
        // Nothing would ever resume the walk: end it where it stands.
        CLog::Write(kCategory, kLogError, "Undo step could not be resumed; the walk stops at entry ", mCurrentIndex);
        EndWalk();
    }
}

void UndoSystem::EndWalk()
{
    mBusy = false;
    mWalkStartCursors.clear();
    if (mWalkEnded)
        mWalkEnded();
    NotifyListeners();
}

std::uint64_t UndoSystem::AppliedSerial() const
{
    if (mCurrentIndex <= 0 || static_cast<std::size_t>(mCurrentIndex) > mTransactions.size())
        return 0;
    return mTransactions[static_cast<std::size_t>(mCurrentIndex) - 1]->mSerial;
}

void UndoSystem::MarkClean()
{
    if (!mBusy)
        mCleanSerial = AppliedSerial();
}

bool UndoSystem::IsAtCleanMark() const
{
    return mCleanSerial && *mCleanSerial == AppliedSerial();
}

} // namespace Vorlake::WrapperLib
