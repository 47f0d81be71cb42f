#include "basictools/WorkerThread.h"

#include "basictools/Log.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
thread_local std::string tThreadName;

std::atomic<bool> gAccessibilityMode{false};
std::mutex gAnnouncerMutex;
std::function<void(std::string_view)> gAnnouncer;

// The longest prefix of at most inMax bytes that does not cut a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view inText, std::size_t inMax)
{
    if (inText.size() <= inMax)
        return inText;
    std::size_t cut = inMax;
    while (cut > 0 && (static_cast<unsigned char>(inText[cut]) & 0xC0) == 0x80)
        --cut;
    return inText.substr(0, cut);
}
} // namespace

void SetCurrentThreadName(std::string_view inName)
{
    tThreadName.assign(inName);
    // The system keeps at most 15 bytes of a thread's name.
    const std::string shortName(Utf8Prefix(inName, 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
    CLog::Write("internal", kLogInfo, "[THREAD] T", GetCurrentThreadOsId(), " named \"", inName, "\"");
}

std::string GetCurrentThreadName()
{
    return tThreadName;
}

long GetCurrentThreadOsId()
{
    thread_local const long tId = static_cast<long>(::syscall(SYS_gettid));
    return tId;
}

void SetAccessibilityMode(bool inOn)
{
    gAccessibilityMode.store(inOn);
}

bool IsAccessibilityMode()
{
    return gAccessibilityMode.load();
}

void SetAccessibilityAnnouncer(std::function<void(std::string_view)> inAnnouncer)
{
    std::lock_guard<std::mutex> lock(gAnnouncerMutex);
    gAnnouncer = std::move(inAnnouncer);
}

void AccessibilityAnnounce(std::string_view inText)
{
    if (!gAccessibilityMode.load())
        return;
    std::lock_guard<std::mutex> lock(gAnnouncerMutex);
    if (gAnnouncer)
    {
        try
        {
            gAnnouncer(inText);
        }
        catch (...)
        {
        }
    }
}

namespace Vorlake::Detail
{
void RunWorkerLoop(const std::shared_ptr<WorkerState>& inState, const std::string& inName,
                   const std::function<void()>& inWork)
{
    SetCurrentThreadName(inName);
    WorkerState& state = *inState;
    std::unique_lock<std::mutex> lock(state.mMutex);
    while (!state.mStop.load())
    {
        state.mCondition.wait(lock, [&] { return state.mWake.load(); });
        state.mWake = false;
        lock.unlock();
        try
        {
            inWork();
        }
        catch (const std::exception& e)
        {
            CLog::Write("internal", kLogError, "[THREAD] Worker ", inName, " failed: ", e.what());
        }
        catch (...)
        {
            CLog::Write("internal", kLogError, "[THREAD] Worker ", inName, " failed");
        }
        lock.lock();
    }
}
} // namespace Vorlake::Detail
