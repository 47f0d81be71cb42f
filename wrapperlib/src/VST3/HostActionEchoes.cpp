#include "VST3/HostActionEchoes.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{

bool HostActionEchoes::TakeEcho(Way inWay, std::uint32_t inId, float inValue)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto other = [&](const Arrival& inArrival) { return inArrival.mId == inId && inArrival.mWay != inWay; };
    const auto match = std::find_if(mPending.begin(), mPending.end(), [&](const Arrival& inArrival) {
        return other(inArrival) && inArrival.mValue == inValue;
    });
    if (match == mPending.end())
        return false;
    // The other way's arrivals of this parameter up to the match were one
    // block's values (or already handled): all of them are settled.
    const auto end = std::next(match);
    mPending.erase(std::remove_if(mPending.begin(), end, other), end);
    return true;
}

void HostActionEchoes::Remember(Way inWay, std::uint32_t inId, float inValue)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mPending.size() >= kCapacity)
        mPending.pop_front();
    mPending.push_back({inId, inValue, inWay});
}

void HostActionEchoes::Clear()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mPending.clear();
}

std::size_t HostActionEchoes::GetPendingCount() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mPending.size();
}

} // namespace Vorlake::WrapperLib
