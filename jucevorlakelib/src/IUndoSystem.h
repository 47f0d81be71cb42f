// The plug-in's undo history as every other part sees it: parameter edits,
// preset loads and editor operations recorded as named transactions, walked
// back and forth by undo, redo and go-to. Everything here runs on the message
// thread and takes no lock.
//
// Header only, so that widgets and actions outside the wrapper library can
// hold the interface without linking to it.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class IUndoSystem
{
public:
    // Told after every change of the history: an accepted change, a removal of
    // empty transactions, a clear and the end of every walk.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void UndoSystemChanged() = 0;
    };

    virtual ~IUndoSystem() = default;

    // Records an operation given as a pair of callables returning whether they
    // completed (false: ask again later).
    virtual void AddLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                                 const std::string& inName) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool inEnabled) = 0;
    // Number of applied transactions; those from it on form the redo tail.
    virtual std::int32_t GetCurrentIndex() const = 0;
    virtual int GetNumTransactions() const = 0;
    // Label of entry 0 ("Initial State") .. number of transactions.
    virtual std::string GetEntryName(int inIndex) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    // A walk is running: nothing is recorded and go-to is ignored. Listeners of
    // parameters ask it to ignore the values an undo or redo writes.
    virtual bool IsBusy() const = 0;
    // Empties the history; changes of the next 3 s are not recorded.
    virtual void Clear() = 0;
    // Walks to the entry (ignored beyond the history or while busy).
    virtual void GoTo(std::uint32_t inIndex) = 0;
    virtual void BeginTransaction(const std::string& inName, bool inUndoInReverse) = 0;
    virtual void EndTransaction(bool inAllowMerge) = 0;
    // Name of a transaction that a change within 120 ms opens.
    virtual void ProposeTransactionName(const std::string& inName) = 0;
    virtual void ContinueTransaction() = 0;
    virtual void RestartMergeWindow() = 0;
    virtual bool IsInTransaction() const = 0;
    virtual bool HasProposedTransactionName() const = 0;
    // Whether a change recorded now would be accepted and open a new transaction.
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetTransactionUndoOrder(bool inUndoInReverse) = 0;
    // The operations below follow the history's fixed ones, so that these
    // keep their places in the table of virtual operations.
    // Records an operation the user asked for just now (a click on a
    // control): no echo of a restore or of an undo step, so it is kept also
    // in the quiet times after a clear and after a step, and always as an
    // entry of its own.
    virtual void AddUserLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                                     const std::string& inName)
    {
        AddLambdaChange(inRedo, inUndo, inName);
    }
    // The place in the history where the current preset is as saved or
    // loaded: an undo or redo that comes back to it finds the preset
    // unmodified again. A history without one never reaches it.
    virtual void MarkClean() {}
    virtual bool IsAtCleanMark() const { return false; }

protected:
    // Not owned; ordered by address.
    std::set<Listener*> mListeners;
};

// The controller's face to the history (implemented by the controller).
class IUndoSystemGetter
{
public:
    virtual ~IUndoSystemGetter() = default;
    virtual void AddUndoListener(IUndoSystem::Listener* inListener) = 0;
    virtual void RemoveUndoListener(IUndoSystem::Listener* inListener) = 0;
    virtual IUndoSystem* GetUndoSystem() = 0;
    // The getter that lives as long as the history. A UI builder forwards to
    // one but is destroyed before the widgets it built, so widgets that stay
    // registered until their own destruction register with this one.
    virtual IUndoSystemGetter* GetLastingGetter() { return this; }
};

// Keeps the edits of one user action in one transaction: opens a named
// transaction (undone in recording order) unless one is open already, and
// closes it, allowing later merges, when it goes out of scope. Nested guards
// join the outer transaction.
class ScopedUndoTransaction
{
public:
    ScopedUndoTransaction(IUndoSystem* inUndoSystem, const std::string& inName) : mUndoSystem(inUndoSystem)
    {
        if (mUndoSystem != nullptr && !mUndoSystem->IsInTransaction())
        {
            mUndoSystem->BeginTransaction(inName, false);
            mOpened = true;
        }
    }
    ~ScopedUndoTransaction()
    {
        if (mOpened)
            mUndoSystem->EndTransaction(mAllowMerge);
        mOpened = false;
    }
    ScopedUndoTransaction(const ScopedUndoTransaction&) = delete;
    ScopedUndoTransaction& operator=(const ScopedUndoTransaction&) = delete;

    bool HasOpened() const { return mOpened; }

private:
    IUndoSystem* mUndoSystem;
    bool mOpened = false;
    bool mAllowMerge = true;
};

} // namespace Vorlake::JuceVorlakeLib
