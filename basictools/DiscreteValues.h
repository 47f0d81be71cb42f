// The item of a discrete parameter that a normalised value selects, and the
// normalised value of an item.
#pragma once

#include <cmath>

// The item of inCount items that a normalised value selects when each item
// owns an equal share of 0..1: trunc(count x value), kept within the list.
// The product is taken in Real, the type the caller reads its value in: a
// float product can round up onto the next item where a double one does not,
// so a caller that multiplied in float keeps doing so. 0 with no items, for a
// value at or below 0 and for NaN; the last item from 1 up. The product is
// never cast to an integer when it is beyond the list: such a cast is
// undefined for a NaN or a huge value and gave the first item for +infinity.
template <typename Index, typename Real>
constexpr Index ItemOfNormalised(Index inCount, Real inValue)
{
    if (!(inCount > 0))
        return 0;
    const Real position = static_cast<Real>(inCount) * inValue;
    if (!(position > 0))
        return 0;
    if (position >= static_cast<Real>(inCount))
        return inCount - 1;
    return static_cast<Index>(position);
}

// The item of inCount items nearest to a normalised value when item i stands
// at i / (count - 1): round(value x (count - 1)) (halves away from zero),
// kept within the list; 0 with fewer than two items, for a value at or below
// 0 and for NaN. Never rounds a value beyond the list (std::lround of NaN or
// of a huge value is unspecified).
template <typename Index>
Index NearestItemOfNormalised(Index inCount, float inValue)
{
    if (!(inCount > 1))
        return 0;
    const float position = inValue * static_cast<float>(inCount - 1);
    if (!(position > 0.0f))
        return 0;
    if (position >= static_cast<float>(inCount - 1))
        return inCount - 1;
    return static_cast<Index>(std::lround(position));
}

// The normalised value of item inIndex of inCount: index / (count - 1), so
// the first item is 0 and the last 1; 0 with fewer than two items (no share
// to divide). An index beyond the list is not clamped.
template <typename Index, typename Count>
constexpr float NormalisedOfItem(Index inIndex, Count inCount)
{
    if (!(inCount > 1))
        return 0.0f;
    return static_cast<float>(inIndex) / static_cast<float>(inCount - 1);
}
