// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers the voice engine's source files share (not part of its interface).
#pragma once

#include <bit>
#include <cstdint>

namespace Oskelund::KyvSynth
{

// Calls fn(i) for every set bit i of a slot mask, lowest first.
template <typename Fn>
inline void ForEachSlot(uint32_t inMask, Fn fn)
{
    while (inMask != 0)
    {
        fn(std::countr_zero(inMask));
        inMask &= inMask - 1;
    }
}

// The mask of the first inCount slots.
inline uint32_t SlotMask(int inCount)
{
    return inCount >= 32 ? 0xFFFFFFFFu : (1u << inCount) - 1;
}

// Keeps a voice sample's 12 most significant bits (the output converter
// model; at most the lowest bit goes for small values).
inline int DacQuantise(int s)
{
    const unsigned a = static_cast<unsigned>(s < 0 ? -s - 1 : s);
    const int n = a == 0 ? 0 : 31 - std::countl_zero(a);
    const int bits = n <= 11 ? 1 : n - 10;
    return s & ~((1 << bits) - 1);
}

// Division by a divisor (1 to 65536) that holds for a while, of values below
// 2^16 in magnitude, rounded towards zero as the integer division: a multiply
// and a shift instead of a division, whose latency would sit in the critical
// path of a one-frame recurrence. (x (floor(2^32 / d) + 1) / 2^32 exceeds
// x / d by less than 1/d over that range: the floor is the quotient for
// x >= 0, one below it for x < 0.)
class Divider
{
public:
    explicit Divider(int inDivisor) : mMultiplier((int64_t{1} << 32) / inDivisor + 1) {}
    int operator()(int x) const
    {
        return static_cast<int>((static_cast<int64_t>(x) * mMultiplier) >> 32) + static_cast<int>(x < 0);
    }

private:
    int64_t mMultiplier;
};

// Builds the LFO modulation tables, so that the audio thread never does.
void PrepareModulationTables();

} // namespace Oskelund::KyvSynth
