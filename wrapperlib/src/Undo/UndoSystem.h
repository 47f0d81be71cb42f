// The plug-in's single undo and redo history: a list of named transactions,
// each a group of undoable changes (a parameter that went from one value to
// another, a preset load, or any operation given as two callables).
//
// Timing rules. Changes are recorded only while no walk runs, recording is
// enabled, at least 120 ms have passed since the last walk step (the parameter
// echoes of an undo or redo stay out) and 3 s since the last clear (the echoes
// of a state restore stay out). A change joins the last transaction while a
// transaction is open, within 120 ms of the previous change, or while a
// parameter gesture that already recorded something stays open; otherwise it
// opens a new transaction and drops the redo tail.
//
// The history keeps the newest transactions only (100 unless set otherwise):
// a preset load holds the whole preset before and after it, and a session
// that steps through presets for hours would otherwise keep every one of
// them. The oldest transaction goes first; its state becomes the history's
// start.
//
// Message thread only, no lock. The clock and the way a waiting walk resumes
// later are injectable, so that the rules can be tested as scripted sequences.
#pragma once

#include "IUndoSystem.h"
#include "Undo/UndoableChanges.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class UndoSystem : public JuceVorlakeLib::IUndoSystem
{
public:
    // Steady-clock time in nanoseconds.
    using Clock = std::function<std::int64_t()>;
    // Runs a callable later on the message thread; false when it cannot be posted.
    using AsyncPoster = std::function<bool(std::function<void()>)>;
    using ScopedTransaction = JuceVorlakeLib::ScopedUndoTransaction;

    static constexpr std::int64_t kMergeWindowNs = 120'000'000;
    static constexpr std::int64_t kQuietTimeAfterClearNs = 3'000'000'000;
    // The history keeps its newest 100 transactions. A preset load holds two
    // whole presets (about 0.2 MB), so a history without a limit grows by that
    // much with every preset load, without bound, over a session of stepping
    // through presets, until the host runs out of memory.
    static constexpr std::size_t kDefaultMaxTransactions = 100;

    // One history entry.
    struct Transaction
    {
        std::vector<std::unique_ptr<UndoableChange>> mChanges;
        // How many of its changes are applied.
        std::int32_t mCursor = 0;
        std::string mName;
        // True undoes the last change first; false undoes in recording order.
        bool mUndoInReverse = true;
        // New at every change recorded into it: the state it leaves.
        std::uint64_t mSerial = 0;

        // Merges the change into the newest change that accepts it (dropping a
        // merged change that became a no-op), else appends it.
        void Add(std::unique_ptr<UndoableChange> inChange);
        // Whether the transaction holds a preset change; positions the cursor so
        // that the walk starts at it.
        bool SeekPresetChange(bool inForUndo);
    };

    // Without arguments: the steady clock, and resumption through the UI
    // toolkit's message queue.
    UndoSystem();
    UndoSystem(Clock inClock, AsyncPoster inPoster);
    ~UndoSystem() override;
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    // -- IUndoSystem ------------------------------------------------------------------------
    void AddLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                         const std::string& inName) override;
    void AddUserLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                             const std::string& inName) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool inEnabled) override { mEnabled = inEnabled; }
    std::int32_t GetCurrentIndex() const override { return mCurrentIndex; }
    int GetNumTransactions() const override { return static_cast<int>(mTransactions.size()); }
    std::string GetEntryName(int inIndex) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrentIndex > 0; }
    void Redo() override;
    bool CanRedo() const override { return mCurrentIndex < GetNumTransactions(); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    void GoTo(std::uint32_t inIndex) override;
    void BeginTransaction(const std::string& inName, bool inUndoInReverse) override;
    void EndTransaction(bool inAllowMerge) override;
    void ProposeTransactionName(const std::string& inName) override;
    void ContinueTransaction() override { mTransactionOpen = true; }
    void RestartMergeWindow() override { mLastAddTime = Now(); }
    bool IsInTransaction() const override { return mTransactionOpen; }
    bool HasProposedTransactionName() const override;
    bool WillStartNewTransaction() const override;
    void SetTransactionUndoOrder(bool inUndoInReverse) override;
    // Not while an undo or redo runs (the walk's end decides then).
    void MarkClean() override;
    bool IsAtCleanMark() const override;
    // No place of the history holds the preset as saved or loaded (a restored
    // sound that came with changes of its own): no walk takes its mark away.
    void ForgetCleanMark() { mCleanSerial.reset(); }
    // Called when an undo or redo has reached its place, before the listeners.
    void SetWalkEndHandler(std::function<void()> inHandler) { mWalkEnded = std::move(inHandler); }
    // Whether the current preset is as saved or loaded: asked when the
    // history is emptied, whose start is then its clean place.
    void SetCleanCheck(std::function<bool()> inCheck) { mCleanCheck = std::move(inCheck); }

    // -- Recording ---------------------------------------------------------------------------
    // Records a change; it is always consumed (kept in the history or destroyed).
    void AddChange(std::unique_ptr<UndoableChange> inChange);
    // The edit gesture of a parameter begins or ends (the controller calls these
    // for the parameters it records).
    void BeginParamGesture(std::int32_t inParamId);
    void EndParamGesture(std::int32_t inParamId);
    bool IsParamInGesture(std::int32_t inParamId) const { return mParamsInGesture.count(inParamId) != 0; }
    // Drops the transactions that hold no change (not while a gesture is open).
    void RemoveEmptyTransactions();
    // An undo or redo is being applied (the same as IsBusy).
    bool IsReplaying() const { return mBusy; }

    void AddListener(Listener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(Listener* inListener) { mListeners.erase(inListener); }
    void NotifyListeners();

    // How many transactions the history keeps (at least 1); a smaller limit
    // drops the oldest ones at the next new transaction.
    void SetMaxTransactions(std::size_t inCount) { mMaxTransactions = std::max<std::size_t>(inCount, 1); }
    std::size_t GetMaxTransactions() const { return mMaxTransactions; }

    // Read access for displays and tests.
    const std::vector<std::unique_ptr<Transaction>>& GetTransactions() const { return mTransactions; }

private:
    std::int64_t Now() const { return mClock(); }
    static bool Within(std::int64_t inNow, std::int64_t inSince, std::int64_t inLimit);
    bool AcceptsChanges(std::int64_t inNow) const;
    // Whether a change recorded now joins the last applied transaction.
    bool JoinsLastTransaction(bool inRecent) const;
    // The walk towards mTargetIndex; returns when it reaches it, waits on a
    // change (resumption posted) or a change throws (rethrown).
    void ContinueGoTo();
    void WalkSteps();
    void PostResumption();
    void EndWalk();
    // The state the history has applied: the serial of its last applied
    // transaction (0 at the start).
    std::uint64_t AppliedSerial() const;
    // Drops the oldest applied transactions beyond the limit.
    void DropOldestTransactions();

    Clock mClock;
    AsyncPoster mPoster;
    // Lets a posted resumption find out that the history is gone.
    std::shared_ptr<UndoSystem*> mAliveToken;

    std::int32_t mCurrentIndex = 0;
    std::int32_t mTargetIndex = 0;
    std::size_t mMaxTransactions = kDefaultMaxTransactions;
    std::vector<std::unique_ptr<Transaction>> mTransactions;
    bool mBusy = false;
    bool mTransactionOpen = false;
    bool mPendingUndoInReverse = true;
    bool mForceNewTransaction = false;
    // While AddUserLambdaChange records: the quiet times do not apply.
    bool mUserChange = false;
    bool mEnabled = true;
    std::string mCurrentName;
    std::set<std::int32_t> mParamsInGesture;
    bool mGestureStartedFresh = false;
    // "Long ago" until first set, whatever the clock's origin.
    static constexpr std::int64_t kLongAgo = INT64_MIN / 4;
    std::int64_t mLastAddTime = kLongAgo;
    std::int64_t mLastStepTime = kLongAgo;
    std::string mProposedName;
    bool mHasProposedName = false;
    std::int64_t mProposedNameTime = kLongAgo;
    std::int64_t mClearTime = kLongAgo;

    // The walk in progress: whether its first search for a preset change has run,
    // whether any change has been applied, and the history as it stood before.
    bool mWalkSearched = false;
    bool mWalkApplied = false;
    std::int32_t mWalkStartIndex = 0;
    std::vector<std::int32_t> mWalkStartCursors;

    std::uint64_t mNextSerial = 1;
    std::optional<std::uint64_t> mCleanSerial;
    std::function<void()> mWalkEnded;
    std::function<bool()> mCleanCheck;
};

} // namespace Vorlake::WrapperLib
