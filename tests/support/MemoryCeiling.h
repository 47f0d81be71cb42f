// Runs code in a child process under a memory ceiling, to show that it stays
// within it: the child's address space may grow by no more than the headroom
// (unless a sanitizer reserves its own shadow space, which a cap would break),
// and how far the child's peak resident size rose above what it started with
// (the parent's pages it inherits, larger under a sanitizer) is reported
// either way.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KYV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KYV_TEST_SANITIZED 1
#endif
#endif

namespace kyvtest
{

struct CeilingRun
{
    bool mCompleted = false; // the body returned (no crash, no exception)
    std::string mReport;     // what the body returned, or the exception's text
    long mPeakGrowthKb = 0;  // the child's peak resident size above its start
};

inline CeilingRun RunUnderMemoryCeiling(unsigned long long inHeadroomBytes, const std::function<std::string()>& inBody)
{
    CeilingRun run;
    int channel[2];
    if (::pipe(channel) != 0)
        return run;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        long startResidentKb = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            unsigned long long size = 0;
            unsigned long long resident = 0;
            if (std::fscanf(statm, "%llu %llu", &size, &resident) == 2)
                startResidentKb =
                    static_cast<long>(resident * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) / 1024);
            std::fclose(statm);
        }
#ifndef KYV_TEST_SANITIZED
        unsigned long long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%llu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const auto ceiling =
            static_cast<rlim_t>(pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + inHeadroomBytes);
        const rlimit limit{ceiling, ceiling};
        ::setrlimit(RLIMIT_AS, &limit);
#else
        (void)inHeadroomBytes;
#endif
        std::string report;
        char status = 'X';
        try
        {
            report = inBody();
            status = 'K';
        }
        catch (const std::exception& failure)
        {
            report = std::string("exception: ") + failure.what();
        }
        catch (...)
        {
            report = "exception";
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const std::string message =
            std::string(1, status) + std::to_string(usage.ru_maxrss - startResidentKb) + "\n" + report;
        std::size_t written = 0;
        while (written < message.size())
        {
            const ssize_t n = ::write(channel[1], message.data() + written, message.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string received;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    const std::size_t lineEnd = received.find('\n');
    if (child <= 0 || received.empty() || lineEnd == std::string::npos)
        return run;
    run.mCompleted = received[0] == 'K';
    run.mPeakGrowthKb = std::stol(received.substr(1, lineEnd - 1));
    run.mReport = received.substr(lineEnd + 1);
    return run;
}

} // namespace kyvtest
