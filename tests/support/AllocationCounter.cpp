// SPDX-License-Identifier: GPL-3.0-or-later
// The one replacement of the global allocation functions for the programs that
// count allocations. Everything goes to malloc/aligned_alloc and free, so the
// sanitizer builds still see (and check) every block through their malloc.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <new>

namespace
{

// Constant-initialised too, so allocations made while other files' static objects are constructed
// already count.
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gReleases{0};
// Constant-initialised, so usable from the first allocation of every thread.
thread_local std::uint64_t tAllocations = 0;
// Plain integers do for the per-thread pair, because a thread only touches its own copy.
thread_local std::uint64_t tReleases = 0;

void CountAllocation() noexcept
{
    // Relaxed order is enough: the addition is atomic, so no count is lost, and no other data is
    // published through it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
}

void* Allocate(std::size_t inSize)
{
    // Counted once per request and before malloc, so handler retries add nothing and a request
    // that ends in bad_alloc still counts.
    CountAllocation();
    // malloc(0) may return null, which the loop below would take for exhausted memory; operator
    // new must give a non-null pointer even for zero bytes.
    const std::size_t size = inSize != 0 ? inSize : 1;
    for (;;)
    {
        if (void* p = std::malloc(size))
            return p;
        // Fetched anew each round, since a handler may install another one or remove itself. One
        // that returns without changing anything keeps the loop going as long as malloc fails.
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t inSize, std::align_val_t inAlign)
{
    CountAllocation();
    const auto align = static_cast<std::size_t>(inAlign);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (inSize > static_cast<std::size_t>(-1) - align)
        throw std::bad_alloc();
    // Rounds up: 100 bytes at alignment 256 give (100 + 255) / 256 * 256 = 256. The check above
    // keeps the sum from wrapping, and zero bytes become one full alignment unit.
    const std::size_t size = inSize != 0 ? (inSize + align - 1) / align * align : align;
    for (;;)
    {
        if (void* p = std::aligned_alloc(align, size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// free takes blocks of malloc and aligned_alloc alike, so every form of delete can end here. The
// release counts for the thread that frees, whichever thread allocated.
void Release(void* inPointer) noexcept
{
    if (inPointer == nullptr)
        return;
    gReleases.fetch_add(1, std::memory_order_relaxed);
    ++tReleases;
    std::free(inPointer);
}

} // namespace

namespace kyv::testing
{

AllocationCounts ProcessAllocationCounts() noexcept
{
    // Two separate loads: while other threads allocate, the pair is not one snapshot.
    return {gAllocations.load(std::memory_order_relaxed), gReleases.load(std::memory_order_relaxed)};
}

AllocationCounts ThreadAllocationCounts() noexcept
{
    return {tAllocations, tReleases};
}

AllocationCounter::AllocationCounter(Threads inThreads) noexcept
    : mThreads(inThreads), mThread(std::this_thread::get_id())
{
    // Now() reads mThreads and mThread, so both must be set before this call.
    mStart = Now();
}

AllocationCounts AllocationCounter::Now() const noexcept
{
    if (mThreads == Threads::All)
        return ProcessAllocationCounts();
    // Tallies of different threads are unrelated, so subtracting mStart only makes sense on the
    // thread that took it.
    assert(std::this_thread::get_id() == mThread && "a counter of one thread is read on that thread");
    return ThreadAllocationCounts();
}

} // namespace kyv::testing

// The replacements (out of line in their own object file, so no caller can pair
// the inner malloc and free across them).
void* operator new(std::size_t inSize)
{
    return Allocate(inSize);
}
void* operator new[](std::size_t inSize)
{
    return Allocate(inSize);
}
void* operator new(std::size_t inSize, std::align_val_t inAlign)
{
    return AllocateAligned(inSize, inAlign);
}
void* operator new[](std::size_t inSize, std::align_val_t inAlign)
{
    return AllocateAligned(inSize, inAlign);
}

void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    // Also catches what a new handler throws; an exception leaving this noexcept function would
    // end the program.
    try
    {
        return Allocate(inSize);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t inSize, const std::nothrow_t& inTag) noexcept
{
    // Forwards to the single-object form, so the request is still counted once.
    return operator new(inSize, inTag);
}
void* operator new(std::size_t inSize, std::align_val_t inAlign, const std::nothrow_t&) noexcept
{
    try
    {
        return AllocateAligned(inSize, inAlign);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t inSize, std::align_val_t inAlign, const std::nothrow_t& inTag) noexcept
{
    return operator new(inSize, inAlign, inTag);
}

void operator delete(void* inPointer) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer) noexcept
{
    Release(inPointer);
}
// The size is not needed, as free knows its block.
void operator delete(void* inPointer, std::size_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::size_t) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Release(inPointer);
}
// A new expression calls the nothrow forms itself when a constructor throws after a nothrow new,
// so that allocation gets its matching release.
void operator delete(void* inPointer, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
