// A console without a plug-in behind it, the message thread of these tests,
// and a capture of the console's log lines.
#pragma once

#include "Remote/RemoteController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace remotetest
{

// Help, completion of command names and the common errors never reach the
// controller: a console for them is given an address it never follows, so that
// they are not refused for want of one. Commands that use the controller are
// tested through the bundle.
inline Vorlake::WrapperLib::BaseController* UnusedController()
{
    static int placeholder = 0;
    return reinterpret_cast<Vorlake::WrapperLib::BaseController*>(&placeholder);
}

inline std::unique_ptr<Vorlake::WrapperLib::RemoteController> MakeConsole(const std::string& inName = "KYV V.control")
{
    return std::make_unique<Vorlake::WrapperLib::RemoteController>(UnusedController(), inName);
}

// The test thread is the toolkit's message thread while one exists.
class MessageThread
{
public:
    MessageThread() { juce::MessageManager::getInstance(); }
    ~MessageThread()
    {
        Pump(std::chrono::milliseconds(20));
        juce::MessageManager::deleteInstance();
    }
    // Dispatches the toolkit's messages for a while.
    static void Pump(std::chrono::milliseconds inFor)
    {
        const auto end = std::chrono::steady_clock::now() + inFor;
        do
        {
            Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < end);
    }
    // Dispatches until the predicate holds (at most the time-out).
    template <class Predicate>
    static bool PumpUntil(Predicate inPredicate, std::chrono::milliseconds inTimeout = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + inTimeout;
        while (!inPredicate())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Vorlake::WrapperLib::JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

class LogLines : public CLog::Output
{
public:
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("zel", kLogDebug);
        log->SetOutputListener(this);
    }
    ~LogLines() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mText += inLine;
    }
    bool Contains(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mText.find(inText) != std::string::npos;
    }

private:
    std::mutex mMutex;
    std::string mText;
};

} // namespace remotetest
