// Bounded single-producer single-consumer queue of a fixed capacity, stored
// inside the object (no allocation after construction). One thread pushes,
// one thread pops; push publishes the element before it advances the write
// index and pop reads it before it advances the read index.
#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <cstddef>

namespace Vorlake::WrapperLib
{

template <typename T, std::size_t Capacity>
class SpscQueue
{
public:
    static constexpr std::size_t kCapacity = Capacity;

    // False (nothing stored) when the queue is full.
    bool Push(const T& inElement) { return mQueue.push(inElement); }
    // False when the queue is empty.
    bool Pop(T& outElement) { return mQueue.pop(outElement); }
    // Producer side: free places.
    std::size_t WriteAvailable() const { return mQueue.write_available(); }
    // Consumer side: waiting elements.
    std::size_t ReadAvailable() const { return mQueue.read_available(); }
    // Consumer side.
    bool Empty() const { return mQueue.read_available() == 0; }
    // Consumer side: drops every waiting element.
    void Clear()
    {
        T element;
        while (mQueue.pop(element))
        {
        }
    }

private:
    boost::lockfree::spsc_queue<T, boost::lockfree::capacity<Capacity>> mQueue;
};

} // namespace Vorlake::WrapperLib
