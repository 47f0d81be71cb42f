// An undo history for the action tests: lambda changes walked by Undo and
// Redo, busy while it walks, handed out as its own getter.
#pragma once

#include "../../support/InertUndoSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace actiontest
{
using Vorlake::JuceVorlakeLib::IUndoSystem;
using Vorlake::JuceVorlakeLib::IUndoSystemGetter;

// The transaction operations stay the inert history's no-ops.
class LambdaHistory : public testsupport::InertUndoSystem, public IUndoSystemGetter
{
public:
    // One change as a pair of lambdas. Their bool results are ignored by Undo() and Redo().
    struct Entry
    {
        std::function<bool()> mRedo;
        std::function<bool()> mUndo;
        std::string mName;
    };
    void AddLambdaChange(const std::function<bool()>& inRedo, const std::function<bool()>& inUndo,
                         const std::string& inName) override
    {
        // A lambda run by Undo() or Redo() may itself record a change; it is dropped, as it would
        // otherwise cut the list being walked.
        if (!mEnabled || mBusy)
            return;
        // A new change discards what could still be redone: with three entries and mIndex at 1,
        // two entries remain afterwards.
        mEntries.resize(mIndex);
        mEntries.push_back({inRedo, inUndo, inName});
        ++mIndex;
    }
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool inEnabled) override { mEnabled = inEnabled; }
    std::int32_t GetCurrentIndex() const override { return static_cast<std::int32_t>(mIndex); }
    int GetNumTransactions() const override { return static_cast<int>(mEntries.size()); }
    // Index 0 is the state before any change, so index n names mEntries[n - 1]; an index past the
    // end throws.
    std::string GetEntryName(int inIndex) const override
    {
        return inIndex == 0 ? "Initial State" : mEntries.at(static_cast<std::size_t>(inIndex - 1)).mName;
    }
    void Undo() override
    {
        mBusy = true;
        // The entry to undo lies just below mIndex, hence the decrement first. Call only when
        // CanUndo() is true.
        mEntries.at(--mIndex).mUndo();
        mBusy = false;
    }
    bool CanUndo() const override { return mIndex > 0; }
    void Redo() override
    {
        mBusy = true;
        // The entry to redo lies at mIndex itself, so the index moves on after the lookup. Call
        // only when CanRedo() is true.
        mEntries.at(mIndex++).mRedo();
        mBusy = false;
    }
    bool CanRedo() const override { return mIndex < mEntries.size(); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override
    {
        mEntries.clear();
        mIndex = 0;
    }

    void AddUndoListener(Listener*) override {}
    void RemoveUndoListener(Listener*) override {}
    IUndoSystem* GetUndoSystem() override { return this; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Entry& entry : mEntries)
            names.push_back(entry.mName);
        return names;
    }

    std::vector<Entry> mEntries;
    // Number of changes in effect: entries below it can be undone, those from it on redone.
    std::size_t mIndex = 0;
    bool mEnabled = true;
    bool mBusy = false;
};

} // namespace actiontest
