#include "basictools/WorkerThread.h"

#include "basictools/Log.h"
#include "platform/win32/ThreadLocalText.h"
#include "platform/win32/Win32.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
thread_local ThreadLocalText<char, 256> tThreadName;

std::atomic<bool> gAccessibilityMode{false};
std::mutex gAnnouncerMutex;
std::function<void(std::string_view)> gAnnouncer;

using SetThreadDescriptionFn = HRESULT (*)(HANDLE, PCWSTR);

// Looked up once per process; null where the system has no such function.
SetThreadDescriptionFn FindSetThreadDescription()
{
    static const SetThreadDescriptionFn sFunction = [] {
        HMODULE kernel = GetModuleHandleW(u"Kernel32.dll");
        return kernel ? reinterpret_cast<SetThreadDescriptionFn>(GetProcAddress(kernel, "SetThreadDescription"))
                      : nullptr;
    }();
    return sFunction;
}
} // namespace

void SetCurrentThreadName(std::string_view inName)
{
    tThreadName.Assign(inName);
    // The system keeps at most 15 bytes of the name (cut at a character boundary);
    // the full name stays in tThreadName.
    if (SetThreadDescriptionFn setDescription = FindSetThreadDescription())
    {
        const int count = static_cast<int>(inName.size());
        const int size = count > 0 ? MultiByteToWideChar(CP_UTF8, 0, inName.data(), count, nullptr, 0) : 0;
        std::u16string wide(static_cast<std::size_t>(size), u'\0');
        if (size > 0)
            MultiByteToWideChar(CP_UTF8, 0, inName.data(), count, wide.data(), size);
        setDescription(GetCurrentThread(), wide.c_str());
    }
}

std::string GetCurrentThreadName()
{
    return tThreadName.Str();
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
        // An exception leaving a thread's function ends the whole process
        // (std::terminate), taking the host and the user's unsaved session with
        // it: the failure is logged and the worker waits for its next wake.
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
