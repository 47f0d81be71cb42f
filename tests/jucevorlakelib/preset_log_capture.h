// Collects the log lines of the preset categories while it exists.
#pragma once

#include "basictools/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace presettest
{
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("preset", kLogDebug);
        log->SetCategoryLevel("common", kLogDebug);
        log->SetOutputListener(this);
    }
    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    // The first line that contains the text, or an empty text.
    std::string Find(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& line : mLines)
            if (line.find(inText) != std::string::npos)
                return line;
        return {};
    }
    // The lines written so far, and forgets them.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::exchange(mLines, {});
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};
} // namespace presettest
