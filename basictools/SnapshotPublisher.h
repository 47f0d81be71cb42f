// Hands immutable tables from the message thread to audio threads: the writer
// builds a new copy after every change and publishes it by swapping one atomic
// pointer; a reader never waits, locks or allocates while it holds one, and
// the old copies are freed on the writer's thread once no reader holds them.
// T carries a std::uint64_t mGeneration that Publish numbers.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake
{

template <typename T, std::size_t Readers = 4>
class SnapshotPublisherOf
{
public:
    // One reader slot per thread that reads (a processing slot, a test thread).
    static constexpr std::size_t kReaders = Readers;

    SnapshotPublisherOf()
    {
        mOwned = std::make_unique<T>();
        mCurrent.store(mOwned.get(), std::memory_order_seq_cst);
        for (auto& held : mHeld)
            held.store(nullptr, std::memory_order_relaxed);
    }
    SnapshotPublisherOf(const SnapshotPublisherOf&) = delete;
    SnapshotPublisherOf& operator=(const SnapshotPublisherOf&) = delete;

    // Writer: makes the snapshot current and frees the retired ones no reader holds.
    void Publish(std::unique_ptr<T> inSnapshot)
    {
        inSnapshot->mGeneration = GetGeneration() + 1;
        std::unique_ptr<const T> next(std::move(inSnapshot));
        mCurrent.store(next.get(), std::memory_order_seq_cst);
        mRetired.push_back(std::move(mOwned));
        mOwned = std::move(next);
        Collect();
    }

    // Writer: frees what no reader holds any more. A reader announces the
    // snapshot it holds and then checks that it is still the current one, so a
    // retired snapshot that no reader announces can no longer be picked up.
    void Collect()
    {
        std::erase_if(mRetired, [this](const std::unique_ptr<const T>& inRetired) {
            for (const auto& held : mHeld)
                if (held.load(std::memory_order_seq_cst) == inRetired.get())
                    return false;
            return true;
        });
    }
    std::size_t GetRetiredCount() const { return mRetired.size(); }

    // Writer: the current snapshot (the writer's own thread only).
    const T& GetCurrent() const { return *mOwned; }

    // Reader: the current snapshot, held for the reader until its next Acquire
    // or Release. Never null.
    const T* Acquire(std::size_t inReader) const
    {
        std::atomic<const T*>& held = mHeld[inReader % kReaders];
        const T* current = mCurrent.load(std::memory_order_seq_cst);
        for (;;)
        {
            held.store(current, std::memory_order_seq_cst);
            const T* again = mCurrent.load(std::memory_order_seq_cst);
            if (again == current)
                return current;
            current = again;
        }
    }
    void Release(std::size_t inReader) const { mHeld[inReader % kReaders].store(nullptr, std::memory_order_seq_cst); }
    std::uint64_t GetGeneration() const { return mCurrent.load(std::memory_order_seq_cst)->mGeneration; }

private:
    std::atomic<const T*> mCurrent{nullptr};
    mutable std::array<std::atomic<const T*>, kReaders> mHeld{};
    std::vector<std::unique_ptr<const T>> mRetired;
    std::unique_ptr<const T> mOwned;
};

} // namespace Vorlake
