// Shared pieces of the parameter model tests: a logger that collects its lines.
#pragma once

#include "../basictools/LogTestSupport.h"

#include <string>
#include <vector>

namespace paramstest
{

// Turns logging on for the lifetime of the object and collects every line
// (the console output is captured and dropped).
class LogLines
{
public:
    LogLines()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(&mCollector);
    }
    ~LogLines() { CLog::GetInstance()->SetOutputListener(nullptr); }

    std::vector<std::string> Lines() { return mCollector.Lines(); }
    // The number of lines that contain the text.
    std::size_t Count(const std::string& inText)
    {
        std::size_t count = 0;
        for (const std::string& line : Lines())
            if (line.find(inText) != std::string::npos)
                ++count;
        return count;
    }
    std::string All()
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }

private:
    kyvtest::FreshLogger mFresh;
    kyvtest::CoutCapture mCout;
    kyvtest::LineCollector mCollector;
};

} // namespace paramstest
