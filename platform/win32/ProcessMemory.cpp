// Process memory figures from /proc/self/status.
#include "platform/win32/Win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

HANDLE CurrentProcessPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

// The value of a "Key:   1234 kB" line in bytes; false when the line is another key.
bool ReadKilobytes(const char* inLine, const char* inKey, std::size_t& outBytes)
{
    const std::size_t length = std::strlen(inKey);
    if (std::strncmp(inLine, inKey, length) != 0 || inLine[length] != ':')
        return false;
    unsigned long long kilobytes = 0;
    if (std::sscanf(inLine + length + 1, "%llu", &kilobytes) != 1)
        return false;
    outBytes = static_cast<std::size_t>(kilobytes) * 1024u;
    return true;
}

} // namespace

HANDLE GetCurrentProcess()
{
    return CurrentProcessPseudoHandle();
}

BOOL GetProcessMemoryInfo(HANDLE inProcess, PPROCESS_MEMORY_COUNTERS outCounters, DWORD inSize)
{
    if (inProcess != CurrentProcessPseudoHandle() || outCounters == nullptr || inSize < sizeof(PROCESS_MEMORY_COUNTERS))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    bool resident = false;
    bool peak = false;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
    {
        resident = ReadKilobytes(line, "VmRSS", counters.WorkingSetSize) || resident;
        peak = ReadKilobytes(line, "VmHWM", counters.PeakWorkingSetSize) || peak;
        ReadKilobytes(line, "VmSize", counters.PagefileUsage);
        ReadKilobytes(line, "VmPeak", counters.PeakPagefileUsage);
    }
    std::fclose(status);
    if (!resident || !peak)
        return 0;
    *outCounters = counters;
    return 1;
}
