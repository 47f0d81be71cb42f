// SPDX-License-Identifier: GPL-3.0-or-later
// Counting of heap allocations for tests and benchmarks that prove a path
// (usually the audio thread after its warm-up) allocates and frees nothing.
//
// Linking the target kyv_alloc_counter replaces the global operator new and
// operator delete (plain, array, nothrow, sized and aligned forms) of the whole
// program with versions that count every call: once for the whole process and
// once per thread. A program that links it must not define its own.
#pragma once

#include <cstdint>
#include <thread>

namespace kyv::testing
{

// Calls of the global allocation functions since the program (or the thread)
// started. Releases of null pointers are not counted.
struct AllocationCounts
{
    std::uint64_t mAllocations = 0;
    std::uint64_t mReleases = 0;
};

// Every thread of the process.
AllocationCounts ProcessAllocationCounts() noexcept;
// The calling thread only.
AllocationCounts ThreadAllocationCounts() noexcept;

// Counts allocations and releases from its construction (or the last Restart)
// on: those of every thread, or only those of the thread that made it. A
// counter of one thread is read on that thread.
class AllocationCounter
{
public:
    enum class Threads
    {
        All,
        ThisThread
    };

    explicit AllocationCounter(Threads inThreads = Threads::All) noexcept;

    std::uint64_t Allocations() const noexcept { return Now().mAllocations - mStart.mAllocations; }
    std::uint64_t Releases() const noexcept { return Now().mReleases - mStart.mReleases; }
    void Restart() noexcept { mStart = Now(); }

private:
    AllocationCounts Now() const noexcept;

    Threads mThreads;
    std::thread::id mThread;
    AllocationCounts mStart;
};

} // namespace kyv::testing
