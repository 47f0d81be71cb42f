#include "basictools/DisplayStreams.h"

#include <mutex>
#include <unordered_map>

namespace Vorlake::DisplayStreams
{
namespace
{
struct Registry
{
    std::mutex mLock;
    std::unordered_map<std::uint64_t, IDisplayStream*> mStreams;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

std::uint64_t AddressOf(const IDisplayStream* inStream)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(inStream));
}

void Publish(IDisplayStream* inStream)
{
    if (inStream == nullptr)
        return;
    Registry& registry = GetRegistry();
    const std::lock_guard guard(registry.mLock);
    registry.mStreams[AddressOf(inStream)] = inStream;
}

void Withdraw(IDisplayStream* inStream)
{
    Registry& registry = GetRegistry();
    const std::lock_guard guard(registry.mLock);
    registry.mStreams.erase(AddressOf(inStream));
}

bool IsPublished(std::uint64_t inAddress)
{
    Registry& registry = GetRegistry();
    const std::lock_guard guard(registry.mLock);
    return inAddress != 0 && registry.mStreams.count(inAddress) != 0;
}

bool Read(std::uint64_t inAddress, float* outDestination, std::size_t inMaximum, ReadResult& outResult)
{
    Registry& registry = GetRegistry();
    const std::lock_guard guard(registry.mLock);
    const auto found = registry.mStreams.find(inAddress);
    if (found == registry.mStreams.end())
        return false;
    outResult.mSampleRate = found->second->GetStreamSampleRate();
    outResult.mCount = inMaximum > 0 ? found->second->ReadStream(outDestination, inMaximum) : 0;
    return true;
}

bool GetSampleRate(std::uint64_t inAddress, float& outSampleRate)
{
    Registry& registry = GetRegistry();
    const std::lock_guard guard(registry.mLock);
    const auto found = registry.mStreams.find(inAddress);
    if (found == registry.mStreams.end())
        return false;
    outSampleRate = found->second->GetStreamSampleRate();
    return true;
}
} // namespace Vorlake::DisplayStreams
