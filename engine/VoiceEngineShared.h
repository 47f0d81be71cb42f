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

// Builds the LFO modulation tables, so that the audio thread never does.
void PrepareModulationTables();

} // namespace Oskelund::KyvSynth
