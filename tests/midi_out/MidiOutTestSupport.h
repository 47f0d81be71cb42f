// Shared pieces of the output MIDI manager tests: a collector of log lines,
// and an owner that records what the manager asks of it.
#pragma once

#include "Midi/IOutputMidiOwner.h"
#include "basictools/Log.h"
#include "tests/basictools/LogTestSupport.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kyvtest
{

// The collected lines that contain the text.
inline std::vector<std::string> LinesWith(LineCollector& ioLines, const std::string& inText)
{
    std::vector<std::string> found;
    for (const std::string& line : ioLines.Lines())
        if (line.find(inText) != std::string::npos)
            found.push_back(line);
    return found;
}

// Collects the lines of the given categories, every level, while it lives.
class MidiLog
{
public:
    explicit MidiLog(std::vector<std::string> inCategories = {"midi"})
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        for (const std::string& category : inCategories)
            log->SetCategoryLevel(category, kLogDebug);
        log->SetOutputListener(&mLines);
    }
    ~MidiLog() { CLog::GetInstance()->SetOutputListener(nullptr); }
    MidiLog(const MidiLog&) = delete;
    MidiLog& operator=(const MidiLog&) = delete;
    int Count(const std::string& inText) { return static_cast<int>(LinesWith(mLines, inText).size()); }
    std::vector<std::string> Matching(const std::string& inText) { return LinesWith(mLines, inText); }
    // Waits (at most inTimeout) until a line with the text has been logged.
    bool WaitFor(const std::string& inText, std::chrono::milliseconds inTimeout = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + inTimeout;
        while (Count(inText) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    LineCollector mLines;
};

// The manager's owner as a test sees it: settings in a map, every lock state
// and hardware-side call recorded, a gesture that can be in progress, and a
// hardware side that can be made to throw (a missing browser controller).
class RecordingOutputMidiOwner final : public Vorlake::WrapperLib::IOutputMidiOwner
{
public:
    Vorlake::WrapperLib::ParamInterface* GetParamInterface(std::uint32_t inParamId) override
    {
        throw std::out_of_range("ParamInterface " + std::to_string(inParamId) + " not found");
    }
    Vorlake::WrapperLib::ParamInterface* RegisterParamListener(std::uint32_t inParamId,
                                                               Vorlake::WrapperLib::IParamListener*) override
    {
        mListened.push_back(inParamId);
        return nullptr;
    }
    void OnMidiControllerLockState(std::int32_t inLockState) override { mLockStates.push_back(inLockState); }
    void ResetHardwareDisplayBeforeControllerChange() override { mCalls.push_back("reset-display"); }
    void ShowMissingFilesNotice() override { mCalls.push_back("missing-files"); }
    std::string GetStoredTextSetting(const std::string& inName) const override
    {
        const auto it = mSettings.find(inName);
        return it == mSettings.end() ? std::string() : it->second;
    }
    void SetStoredTextSetting(const std::string& inName, const std::string& inValue) override
    {
        mSettings[inName] = inValue;
    }
    std::int32_t GetEditInProgressParamId() const override { return mEditInProgress; }
    void OnHardwareControllerChanged(const std::string& inName, bool inSelected) override
    {
        mCalls.push_back((inSelected ? "selected " : "opened ") + inName);
        if (mHardwareSideMissing)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }

    std::map<std::string, std::string> mSettings;
    std::vector<std::int32_t> mLockStates;
    std::vector<std::string> mCalls;
    std::vector<std::uint32_t> mListened;
    std::int32_t mEditInProgress = -1;
    bool mHardwareSideMissing = false;
};

} // namespace kyvtest
