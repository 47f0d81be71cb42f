// Thread helpers: names, ids, sleeping.
#include "platform/win32/Internal.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/ThreadLocalText.h"

using namespace Win32Layer::Detail;

namespace
{
// The system keeps 16 bytes, the terminating zero included.
constexpr std::size_t kSystemThreadNameBytes = 15;

thread_local ThreadLocalText<char16_t, 256> tThreadDescription;

HANDLE CurrentThreadPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));
}

// The longest prefix of at most inLimit bytes that does not split a UTF-8 character.
std::string CutUtf8(const std::string& inText, std::size_t inLimit)
{
    if (inText.size() <= inLimit)
        return inText;
    std::size_t end = inLimit;
    while (end > 0 && (static_cast<unsigned char>(inText[end]) & 0xC0) == 0x80)
        --end;
    return inText.substr(0, end);
}
} // namespace

HANDLE GetCurrentThread()
{
    return CurrentThreadPseudoHandle();
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

void Sleep(DWORD inMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds));
}

HRESULT SetThreadDescription(HANDLE inThread, PCWSTR inDescription)
{
    if (inThread != CurrentThreadPseudoHandle() || inDescription == nullptr)
        return E_INVALIDARG;
    tThreadDescription.Assign(std::u16string_view(inDescription, WideLength(inDescription)));
    bool invalid = false;
    const std::string name = CutUtf8(Utf16ToUtf8(tThreadDescription.Str(), "?", invalid), kSystemThreadNameBytes);
    return pthread_setname_np(pthread_self(), name.c_str()) == 0 ? S_OK : E_FAIL;
}

HRESULT GetThreadDescription(HANDLE inThread, PWSTR* outDescription)
{
    if (outDescription == nullptr)
        return E_INVALIDARG;
    *outDescription = nullptr;
    if (inThread != CurrentThreadPseudoHandle())
        return E_INVALIDARG;
    *outDescription = AllocateWide(tThreadDescription.Str());
    return *outDescription != nullptr ? S_OK : E_OUTOFMEMORY;
}
