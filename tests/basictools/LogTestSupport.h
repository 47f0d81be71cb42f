// Helpers for tests that turn the process-wide logger on.
#pragma once

#include "basictools/Log.h"

#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace kyvtest
{
// Sends std::cout into a string for the lifetime of the object.
class CoutCapture
{
public:
    CoutCapture() : mOld(std::cout.rdbuf(mBuffer.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(mOld); }
    std::string Text() const { return mBuffer.str(); }
    void Clear() { mBuffer.str({}); }

private:
    std::stringstream mBuffer;
    std::streambuf* mOld;
};

// Collects the lines handed to the logger's output listener.
class LineCollector : public CLog::Output
{
public:
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A fresh logger for the test, destroyed again afterwards so that other tests
// see logging inactive.
class FreshLogger
{
public:
    FreshLogger() { CLog::DestroyInstance(); }
    ~FreshLogger() { CLog::DestroyInstance(); }
};
} // namespace kyvtest
