// What a log call costs.
//   Disabled*: a line that is not written must cost a flag test (logging off) or
//              one per-thread lookup (category below its level), and format nothing.
//   EnabledLine: written lines (formatted, sent to /dev/null through the log
//              file) from 1 to 32 threads. Items per second should grow with the
//              threads; the GlobalMutex variant shows what one lock around each
//              line would give for comparison. NoOutput is the same line with
//              the output discarded before any system call: the logger's own code.
#include "basictools/Log.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <mutex>

namespace
{
void LoggingOff(const benchmark::State&)
{
    CLog::DestroyInstance();
}

// Swallows what the logger echoes while it is being set up.
class NullBuf : public std::streambuf
{
protected:
    int_type overflow(int_type inChar) override { return traits_type::not_eof(inChar); }
    std::streamsize xsputn(const char*, std::streamsize inCount) override { return inCount; }
};
NullBuf gNullBuf;
std::streambuf* gReporterBuf = nullptr;

// Logging on with the log file on /dev/null; "bench" writes from "info" on.
void LoggingToDevNull(const benchmark::State&)
{
    CLog::DestroyInstance();
    gReporterBuf = std::cout.rdbuf(&gNullBuf);
    CLog* log = CLog::GetInstance();
    {
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->RedirectStdout("/dev/null", false, 0);
    }
    log->SetCategoryLevel("bench", kLogInfo);
}

// Logging on to the console, whose buffer discards everything: what the
// logger's own code costs, without the system call.
void LoggingToNowhere(const benchmark::State&)
{
    CLog::DestroyInstance();
    gReporterBuf = std::cout.rdbuf(&gNullBuf);
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    log->SetCategoryLevel("bench", kLogInfo);
}

void LoggingDone(const benchmark::State&)
{
    CLog::DestroyInstance(); // gives std::cout back (to the null buffer)
    std::cout.rdbuf(gReporterBuf);
}

void BM_DisabledLine_LoggingOff(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        CLog::Write("process", kLogDebug, "voice ", i, " level ", 0.5);
        benchmark::DoNotOptimize(++i);
    }
}
BENCHMARK(BM_DisabledLine_LoggingOff)->Setup(LoggingOff)->Threads(1)->Threads(32)->UseRealTime();

void BM_DisabledLine_BelowCategoryLevel(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        CLog::Write("bench", kLogDebug, "voice ", i, " level ", 0.5);
        benchmark::DoNotOptimize(++i);
    }
}
BENCHMARK(BM_DisabledLine_BelowCategoryLevel)
    ->Setup(LoggingToDevNull)
    ->Teardown(LoggingDone)
    ->Threads(1)
    ->Threads(32)
    ->UseRealTime();

void BM_EnabledLine(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        CLog::Write("bench", kLogInfo, "[XML] parsed ", ++i, " nodes in ", 1.25, " ms");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnabledLine)->Setup(LoggingToDevNull)->Teardown(LoggingDone)->ThreadRange(1, 32)->UseRealTime();

void BM_EnabledLine_NoOutput(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        CLog::Write("bench", kLogInfo, "[XML] parsed ", ++i, " nodes in ", 1.25, " ms");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnabledLine_NoOutput)->Setup(LoggingToNowhere)->Teardown(LoggingDone)->ThreadRange(1, 32)->UseRealTime();

std::mutex gOneLock;
void BM_EnabledLine_GlobalMutex(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        std::lock_guard<std::mutex> lock(gOneLock);
        CLog::Write("bench", kLogInfo, "[XML] parsed ", ++i, " nodes in ", 1.25, " ms");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnabledLine_GlobalMutex)
    ->Setup(LoggingToDevNull)
    ->Teardown(LoggingDone)
    ->ThreadRange(1, 32)
    ->UseRealTime();
} // namespace

BENCHMARK_MAIN();
