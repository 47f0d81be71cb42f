// An undo history for tests that does nothing: a recording double overrides
// only the operations it watches.
#pragma once

#include "IUndoSystem.h"

namespace testsupport
{

// Takes undo calls and keeps nothing: changes, transactions and names are dropped, and the queries
// return constants that fit an empty, idle history. No call changes a later answer, so a derived
// double can override a few operations without minding the others.
class InertUndoSystem : public Vorlake::JuceVorlakeLib::IUndoSystem
{
public:
    // Neither function is called or stored: the change itself is not carried out here.
    void AddLambdaChange(const std::function<bool()>&, const std::function<bool()>&, const std::string&) override {}
    // Stays true even after SetEnabled(false), so code that asks first still goes on to its undo
    // calls.
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    std::int32_t GetCurrentIndex() const override { return 0; }
    int GetNumTransactions() const override { return 0; }
    std::string GetEntryName(int) const override { return {}; }
    void Undo() override {}
    bool CanUndo() const override { return false; }
    void Redo() override {}
    bool CanRedo() const override { return false; }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    void GoTo(std::uint32_t) override {}
    void BeginTransaction(const std::string&, bool) override {}
    void EndTransaction(bool) override {}
    void ProposeTransactionName(const std::string&) override {}
    void ContinueTransaction() override {}
    void RestartMergeWindow() override {}
    bool IsInTransaction() const override { return false; }
    bool HasProposedTransactionName() const override { return false; }
    bool WillStartNewTransaction() const override { return true; }
    void SetTransactionUndoOrder(bool) override {}
};

} // namespace testsupport
