// The voice arithmetic of the polyphony limiter: voice counts of discrete
// items and the engine's poly and unison values that keep polyphony times
// unison within a maximum voice count. The user's own values are not changed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib::PolyLimits
{

// The voice count an item name stands for: 1 for "mono" or "legato" (any
// case, anywhere), else the number from the first digit on, else index + 1.
int CountOfItem(const std::string& inName, std::size_t inIndex);
std::vector<int> BuildTable(const std::vector<std::string>& inItems);
// The last index whose count is at most inCount; 0 when none is.
std::size_t LargestFittingIndex(const std::vector<int>& inTable, int inCount);

struct Inputs
{
    std::vector<int> mPolyTable;
    float mPoly = 0.f;
    // Empty when the slot has no unison parameter.
    std::vector<int> mUnisonTable;
    float mUnison = 0.f;
    bool mHasUnisonOn = false;
    bool mUnisonOn = true;
    int mMaxVoices = 0;
};

struct Result
{
    float mEnginePoly = 0.f;
    float mEngineUnison = 0.f;
    float mEngineUnisonOn = 1.f;
    // The user's voice count after limiting (what the display shows).
    int mVoices = 0;
};

Result Compute(const Inputs& inInputs);

} // namespace Vorlake::WrapperLib::PolyLimits
