// Pieces shared by the undo tests: a clock the test moves by hand, a queue
// standing in for the message thread's posted calls, and a parameter set that
// applies and names parameter changes the way the controller does.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "Undo/UndoSystem.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace undotest
{

using namespace Vorlake::WrapperLib;

// Starts at an arbitrary time, well away from zero.
struct ManualClock
{
    std::int64_t mNow = 1'000'000'000'000;
    void AdvanceMs(std::int64_t inMs) { mNow += inMs * 1'000'000; }
};

// Posted calls wait here until the test runs them.
struct PostedCalls
{
    std::deque<std::function<void()>> mCalls;
    bool mAccept = true;

    bool Post(std::function<void()> inCall)
    {
        if (!mAccept)
            return false;
        mCalls.push_back(std::move(inCall));
        return true;
    }
    // Runs the calls posted so far (not those they post themselves).
    std::size_t RunPending()
    {
        auto calls = std::move(mCalls);
        mCalls.clear();
        for (auto& call : calls)
            call();
        return calls.size();
    }
};

// An undo system on the manual clock and the posted-call queue.
struct UndoFixture
{
    ManualClock mClock;
    PostedCalls mPosted;
    UndoSystem mUndo{[this]() { return mClock.mNow; },
                     [this](std::function<void()> inCall) { return mPosted.Post(std::move(inCall)); }};
};

// Parameters of a pretend instrument:
//  1 "Cutoff"  continuous, unit "Hz", text with two decimals
//  2 "Mode"    list "Saw", "Square", "Noise"
//  3 "Empty"   list without items
//  0x80000004 "Hidden" internal
//  5 "Blob"    data value
class FakeParams : public IUndoParamTarget
{
public:
    static constexpr std::uint32_t kCutoff = 1;
    static constexpr std::uint32_t kMode = 2;
    static constexpr std::uint32_t kEmptyList = 3;
    static constexpr std::uint32_t kHidden = 0x80000004u;
    static constexpr std::uint32_t kBlob = 5;

    FakeParams()
    {
        mModeItems.mNames = {"Saw", "Square", "Noise"};
        mDescriptors[kMode].mIsList = true;
        mDescriptors[kMode].mItemList = &mModeItems;
        mDescriptors[kEmptyList].mIsList = true;
        mNames = {{kCutoff, "Cutoff"}, {kMode, "Mode"}, {kEmptyList, "Empty"}, {kHidden, "Hidden"}, {kBlob, "Blob"}};
    }

    std::string GetUndoParamName(std::uint32_t inParamId) override
    {
        const auto it = mNames.find(inParamId);
        if (it == mNames.end())
            throw std::out_of_range("ParamInterface " + std::to_string(inParamId) + " not found");
        return it->second;
    }
    const ParamDescriptor& GetUndoParamDescriptor(std::uint32_t inParamId) override { return mDescriptors[inParamId]; }
    std::u16string GetUndoParamValueText(std::uint32_t /*inParamId*/, float inNormalized) override
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(inNormalized));
        return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
    }
    std::string GetUndoParamUnit(std::uint32_t inParamId) override { return inParamId == kCutoff ? "Hz" : ""; }
    void BeginUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) override
    {
        mLog.push_back("begin " + std::to_string(inOrigin) + " " + std::to_string(inParamId));
    }
    void SetUndoParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue) override
    {
        mValues[inParamId] = inValue;
        mLog.push_back("set " + std::to_string(inOrigin) + " " + std::to_string(inParamId));
    }
    void EndUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId) override
    {
        mLog.push_back("end " + std::to_string(inOrigin) + " " + std::to_string(inParamId));
    }
    void MarkPresetModified() override { ++mModifiedMarks; }

    float Value(std::uint32_t inParamId) { return mValues[inParamId].GetFloat(); }

    // Moves a parameter as an edit does and records the change.
    void Edit(UndoSystem& ioUndo, std::uint32_t inParamId, const ParamValue& inValue)
    {
        ParamValue before = mValues[inParamId];
        mValues[inParamId] = inValue;
        ioUndo.AddChange(
            std::make_unique<ParameterUndoableChange>(static_cast<std::int32_t>(inParamId), before, inValue, *this));
    }

    std::map<std::uint32_t, ParamValue> mValues;
    std::vector<std::string> mLog;
    int mModifiedMarks = 0;

private:
    ItemList mModeItems;
    std::map<std::uint32_t, ParamDescriptor> mDescriptors;
    std::map<std::uint32_t, std::string> mNames;
};

// The history's entry names, "Initial State" first.
inline std::vector<std::string> EntryNames(const UndoSystem& inUndo)
{
    std::vector<std::string> names;
    for (int i = 0; i <= inUndo.GetNumTransactions(); ++i)
        names.push_back(inUndo.GetEntryName(i));
    return names;
}

// A fresh folder for the test's files, removed afterwards.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& inName)
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        mPath = (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                ("undo_tests_" + inName);
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(mPath, error);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

} // namespace undotest
