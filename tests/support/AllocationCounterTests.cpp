// SPDX-License-Identifier: GPL-3.0-or-later
// The counting allocation functions are linked in and see what they must: every
// form of new and delete, in a counted scope only, on every thread or on the
// counting thread alone.
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{

using kyv::testing::AllocationCounter;
using Threads = AllocationCounter::Threads;

struct alignas(64) Wide
{
    float mValues[16];
};

// One allocation and one release of each form (volatile pointers, so the
// compiler cannot drop a new/delete pair it sees whole). Returns the address.
struct Form
{
    const char* mName;
    std::uintptr_t (*mRun)();
    std::size_t mAlignment;
};

template <typename T>
T* Keep(T* inPointer)
{
    T* volatile kept = inPointer;
    return kept;
}

// Frees inPointer with inRelease and returns where it was.
template <typename T, typename Release>
std::uintptr_t Freed(T* inPointer, Release inRelease)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(inPointer);
    inRelease(inPointer);
    return address;
}

const Form kForms[] = {
    {"new", [] { return Freed(Keep(new int(1)), [](int* p) { delete p; }); }, alignof(int)},
    {"new[]", [] { return Freed(Keep(new int[7]), [](int* p) { delete[] p; }); }, alignof(int)},
    {"nothrow new", [] { return Freed(Keep(new (std::nothrow) int(1)), [](int* p) { delete p; }); }, alignof(int)},
    {"nothrow new[]", [] { return Freed(Keep(new (std::nothrow) int[3]), [](int* p) { delete[] p; }); }, alignof(int)},
    {"aligned new", [] { return Freed(Keep(new Wide{}), [](Wide* p) { delete p; }); }, 64},
    {"aligned new[]", [] { return Freed(Keep(new Wide[3]), [](Wide* p) { delete[] p; }); }, 64},
    {"aligned nothrow new", [] { return Freed(Keep(new (std::nothrow) Wide{}), [](Wide* p) { delete p; }); }, 64},
    {"aligned odd size",
     [] {
         return Freed(Keep(::operator new (100, std::align_val_t{256})),
                      [](void* p) { ::operator delete (p, 100, std::align_val_t{256}); });
     },
     256},
    {"sized delete", [] { return Freed(Keep(::operator new(24)), [](void* p) { ::operator delete(p, 24); }); }, 1},
    {"zero bytes", [] { return Freed(Keep(::operator new(0)), [](void* p) { ::operator delete(p); }); }, 1},
};

TEST(AllocationCounter, CountsEveryFormInTheScope)
{
    for (const Form& form : kForms)
    {
        SCOPED_TRACE(form.mName);
        const AllocationCounter all;
        const AllocationCounter mine(Threads::ThisThread);
        const std::uintptr_t address = form.mRun();
        EXPECT_NE(address, 0u);
        EXPECT_EQ(address % form.mAlignment, 0u);
        EXPECT_EQ(all.Allocations(), 1u);
        EXPECT_EQ(all.Releases(), 1u);
        EXPECT_EQ(mine.Allocations(), 1u);
        EXPECT_EQ(mine.Releases(), 1u);
    }
}

TEST(AllocationCounter, CountsFromItsStartOnAndNotNullReleases)
{
    auto before = std::make_unique<int>(1);
    AllocationCounter count(Threads::ThisThread);
    EXPECT_EQ(count.Allocations(), 0u);

    before.reset(); // made before the scope, freed in it
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(count.Releases(), 1u);

    delete Keep<int>(nullptr);
    EXPECT_EQ(count.Releases(), 1u);

    std::vector<int> grown;
    for (int i = 0; i < 100; ++i)
        grown.push_back(i);
    EXPECT_GT(count.Allocations(), 1u);

    count.Restart();
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(count.Releases(), 0u);
}

TEST(AllocationCounter, ThisThreadIgnoresOtherThreadsAndAllSeesThem)
{
    const AllocationCounter all;
    const AllocationCounter mine(Threads::ThisThread);
    std::uint64_t workerAllocations = 0;
    std::uint64_t workerReleases = 0;
    // Started before the worker's counter, so the thread's own start-up is not
    // in the worker's count.
    std::thread worker([&] {
        const AllocationCounter own(Threads::ThisThread);
        for (int i = 0; i < 10; ++i)
            delete Keep(new int(i));
        workerAllocations = own.Allocations();
        workerReleases = own.Releases();
    });
    worker.join();
    EXPECT_EQ(workerAllocations, 10u);
    EXPECT_EQ(workerReleases, 10u);
    EXPECT_GE(all.Allocations(), 10u);
    EXPECT_GE(all.Releases(), 10u);
    // Only the thread's own state is allocated here (by std::thread).
    EXPECT_LT(mine.Allocations(), 10u);
}

TEST(AllocationCounter, ThreadsCountingAtOnceKeepTheirOwnCounts)
{
    constexpr int kThreads = 8;
    std::vector<std::uint64_t> counts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&counts, t] {
            const AllocationCounter own(Threads::ThisThread);
            for (int i = 0; i < 1000 * (t + 1); ++i)
                delete Keep(new int(i));
            counts[static_cast<std::size_t>(t)] = own.Allocations();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(counts[static_cast<std::size_t>(t)], 1000u * static_cast<unsigned>(t + 1)) << t;
}

} // namespace
