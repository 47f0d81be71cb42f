#include "platform/aax/ACF.h"

namespace
{
// The module's live framework objects (effect parameters, GUIs, collections).
std::atomic<std::int32_t> gLiveObjects{0};
} // namespace

std::int32_t ACFGetLiveObjectCount()
{
    return gLiveObjects.load(std::memory_order_acquire);
}

CACFUnknown::CACFUnknown(bool inCounted) : mCounted(inCounted)
{
    if (mCounted)
        gLiveObjects.fetch_add(1, std::memory_order_acq_rel);
}

CACFUnknown::~CACFUnknown()
{
    if (mCounted)
        gLiveObjects.fetch_sub(1, std::memory_order_acq_rel);
}

std::uint32_t CACFUnknown::InternalAddRef()
{
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t CACFUnknown::InternalRelease()
{
    const std::uint32_t left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}
