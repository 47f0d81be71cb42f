// The item a normalized value selects in a parameter's item list.
#pragma once

#include "Params/BaseParameter.h"
#include "basictools/DiscreteValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorlake::WrapperLib
{

// Item i of n items: trunc(n x value) kept within the list, as a host steps
// through a list parameter (each item owns an equal share of 0..1); 0 for a
// parameter without items.
inline std::int32_t ItemIndexOf(std::size_t inItems, float inValue)
{
    // A value that is not finite, +infinity too, gives the first item.
    if (!std::isfinite(inValue))
        return 0;
    return static_cast<std::int32_t>(
        ItemOfNormalised(static_cast<std::int64_t>(inItems), static_cast<double>(inValue)));
}

inline std::int32_t ItemIndexOfValue(const BaseParameter* inParam, float inValue)
{
    return ItemIndexOf(inParam != nullptr ? inParam->GetNbItems() : 0, inValue);
}

// The item of the parameter's current value (0 for a data parameter).
inline std::int32_t ItemIndexOfValue(const BaseParameter& inParam)
{
    return inParam.GetValue()->IsFloat() ? ItemIndexOfValue(&inParam, inParam.GetValue()->GetFloat()) : 0;
}

// The normalized value after an encoder turn of inIncrement / 127 from
// inCurrent: at least one item in the turn's direction for a parameter with
// items (a small turn would leave its item as it is), within 0..1. A turn
// that is not a number leaves the value.
inline float EncoderStepped(std::size_t inItems, float inCurrent, float inIncrement)
{
    if (!std::isfinite(inIncrement))
        return inCurrent;
    float change = inIncrement / 127.f;
    if (inItems > 1 && change != 0.f)
    {
        const float step = 1.f / static_cast<float>(inItems);
        if (std::fabs(change) < step)
            change = change > 0.f ? step : -step;
    }
    return std::clamp(inCurrent + change, 0.f, 1.f);
}

} // namespace Vorlake::WrapperLib
