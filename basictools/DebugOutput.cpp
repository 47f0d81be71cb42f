#include "basictools/DebugOutput.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace
{
#ifdef NDEBUG
constexpr bool kOnByDefault = false;
#else
constexpr bool kOnByDefault = true;
#endif

std::atomic<bool> sEnabled{kOnByDefault};

std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

DebugOutput::Sink& CurrentSink()
{
    static DebugOutput::Sink sink;
    return sink;
}
} // namespace

void DebugOutput::Write(std::string_view inText)
{
    if (!sEnabled.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (const Sink& sink = CurrentSink())
        sink(inText);
    else
        std::cerr << inText << std::endl;
}

bool DebugOutput::IsEnabled()
{
    return sEnabled.load(std::memory_order_relaxed);
}

void DebugOutput::SetEnabled(bool inEnabled)
{
    sEnabled.store(inEnabled, std::memory_order_relaxed);
}

void DebugOutput::SetSink(Sink inSink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    CurrentSink() = std::move(inSink);
}
