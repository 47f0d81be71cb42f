// Helpers shared by the XML, encoding and expression tests.
#pragma once

#include "basictools/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace xmltest
{

// A fresh folder per test under the test run's scratch folder.
inline std::filesystem::path MakeScratchFolder()
{
    namespace fs = std::filesystem;
    const char* base = std::getenv("KYV_TEST_TMP");
    fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path() / "kyv-tests";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static std::atomic<int> sCounter{0};
    fs::path folder =
        root / "xml" / (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(sCounter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

inline void WriteBytes(const std::filesystem::path& inPath, const std::string& inBytes)
{
    std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
    out << inBytes;
}

inline std::string ReadBytes(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects the log lines written while it exists (logging switched on, no colours).
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    // Whether some line contains the text.
    bool Contains(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& line : mLines)
            if (line.find(inText) != std::string::npos)
                return true;
        return false;
    }
    // Every entry written, one per log call.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    std::string All()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string all;
        for (const auto& line : mLines)
            all += line;
        return all;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// The message of the exception thrown by the call, without the "(file:line)"
// location that CException appends; "<no exception>" when nothing was thrown.
template <class Exception = std::exception>
std::string MessageOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const Exception& error)
    {
        std::string text = error.what();
        // Cut the trailing "(path:line)" of a located exception.
        if (!text.empty() && text.back() == ')')
        {
            const auto open = text.rfind('(');
            if (open != std::string::npos &&
                (text.find(".cpp:", open) != std::string::npos || text.find(".h:", open) != std::string::npos))
                text.erase(open);
        }
        return text;
    }
    return "<no exception>";
}

} // namespace xmltest
