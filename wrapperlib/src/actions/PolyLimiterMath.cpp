/*
 * Reads voice counts from item names and fits polyphony and unison to a maximum. BuildTable makes
 * the tables that Compute reads at the user's normalised values. Compute settles unison first,
 * because the voices left for polyphony depend on it. No state is kept between calls.
 */
#include "actions/PolyLimiterMath.h"
#include "basictools/DiscreteValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vorlake::WrapperLib::PolyLimits
{

int CountOfItem(const std::string& inName, std::size_t inIndex)
{
    std::string lower(inName);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // These words win over digits, so "Legato 2" counts as 1.
    if (lower.find("mono") != std::string::npos || lower.find("legato") != std::string::npos)
        return 1;
    const auto digit = std::find_if(inName.begin(), inName.end(), [](unsigned char c) { return std::isdigit(c); });
    if (digit == inName.end())
        return static_cast<int>(inIndex) + 1;
    long long count = 0;
    // The cap of 2^30 after each digit keeps a long run from overflowing and fits an int. The run
    // ends at the first other character: "16 x 2" gives 16.
    for (auto it = digit; it != inName.end() && std::isdigit(static_cast<unsigned char>(*it)); ++it)
        count = std::min<long long>(count * 10 + (*it - '0'), 1LL << 30);
    return static_cast<int>(count);
}

std::vector<int> BuildTable(const std::vector<std::string>& inItems)
{
    std::vector<int> table;
    table.reserve(inItems.size());
    for (std::size_t i = 0; i < inItems.size(); ++i)
        table.push_back(CountOfItem(inItems[i], i));
    return table;
}

std::size_t LargestFittingIndex(const std::vector<int>& inTable, int inCount)
{
    // The search runs from the end, so an ascending table yields its largest fitting count: {1, 2,
    // 4, 8} with 5 gives index 2. An empty table also gives 0, so callers check for that before
    // indexing.
    for (std::size_t i = inTable.size(); i-- > 0;)
        if (inTable[i] <= inCount)
            return i;
    return 0;
}

Result Compute(const Inputs& inInputs)
{
    Result result;
    // Empty tables (lists without items) count as one voice: the item they
    // would be read at, 0, lies past their end (an out-of-range read).
    int voices =
        inInputs.mPolyTable.empty()
            ? 1
            : inInputs.mPolyTable[ItemOfNormalised(inInputs.mPolyTable.size(), static_cast<double>(inInputs.mPoly))];
    int unison = 1;
    const int max = inInputs.mMaxVoices;
    if (!inInputs.mUnisonTable.empty())
    {
        const bool on = !inInputs.mHasUnisonOn || inInputs.mUnisonOn;
        result.mEngineUnisonOn = on ? 1.f : 0.f;
        result.mEngineUnison = inInputs.mUnison;
        if (on)
        {
            unison = inInputs.mUnisonTable[ItemOfNormalised(inInputs.mUnisonTable.size(),
                                                            static_cast<double>(inInputs.mUnison))];
            if (max > 0 && max < unison)
            {
                // If even the first item is too large, unison is switched off where a switch
                // exists. Otherwise the engine value drops to a lower item while the local count
                // stays above max, which makes the polyphony limit below 1.
                if (inInputs.mUnisonTable.front() > max && inInputs.mHasUnisonOn)
                {
                    result.mEngineUnisonOn = 0.f;
                    unison = 1;
                }
                else
                    result.mEngineUnison =
                        NormalisedOfItem(LargestFittingIndex(inInputs.mUnisonTable, max), inInputs.mUnisonTable.size());
            }
        }
    }
    result.mEnginePoly = inInputs.mPoly;
    if (max > 0)
    {
        // Integer division rounds down: max 16 with unison 3 leaves 5 voices, and {1, 2, 4, 8}
        // then gives 4.
        const int limit = unison < max ? max / unison : 1;
        if (voices > limit)
        {
            const std::size_t index = limit <= 1 ? 0 : LargestFittingIndex(inInputs.mPolyTable, limit);
            voices = inInputs.mPolyTable.empty() ? 1 : inInputs.mPolyTable[index];
            result.mEnginePoly = NormalisedOfItem(index, inInputs.mPolyTable.size());
        }
    }
    result.mVoices = voices;
    return result;
}

} // namespace Vorlake::WrapperLib::PolyLimits
