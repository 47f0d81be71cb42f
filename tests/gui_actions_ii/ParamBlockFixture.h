// The models of the parameter block tests: filler parameters up to the first
// block at id kFirst, with the parameter behaviour actions registered; and
// four copies of a twelve-parameter block named "Env <copy> <name>" (copies
// numbered from 1).
#pragma once

#include "ActionTestSupport.h"

#include "actions/ParamBehaviourActions.h"

#include <functional>
#include <string>

namespace paramblocktest
{
using namespace actiontest;

constexpr int kFirst = 100;
constexpr int kSize = 12;
constexpr int kCopies = 4;

// The filler parameters alone: the blocks are the test's own.
class BlockModelTest : public UIBuilderTest
{
protected:
    BlockModelTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        while (static_cast<int>(mModel.Size()) < kFirst)
            mModel.Add({"Fill" + std::to_string(mModel.Size()), "Fill", {}, 0.0f, 0.0f});
    }

    float Value(int inId) { return mModel.Find(inId)->mValue; }
};

// The copies of "Env <copy> <name>" after the filler.
class ParamBlockTest : public BlockModelTest
{
protected:
    // Adds the copies of the block: "Attack", "Decay", "Sustain", "Release",
    // "X4".."X10", then inLastName; every parameter of copy k (1..4) starts at
    // inValue(k) and resets to inDefault.
    void AddBlocks(const std::string& inLastName, float inDefault, const std::function<float(int)>& inValue)
    {
        const char* const names[kSize - 1] = {"Attack", "Decay", "Sustain", "Release", "X4", "X5",
                                              "X6",     "X7",    "X8",      "X9",      "X10"};
        for (int k = 1; k <= kCopies; ++k)
        {
            const float value = inValue(k);
            for (int position = 0; position < kSize; ++position)
            {
                const std::string full =
                    "Env " + std::to_string(k) + " " + (position < kSize - 1 ? names[position] : inLastName);
                mModel.Add({full, full, {}, inDefault, value});
            }
        }
    }

    // The id of the parameter at inPosition in the copy inCopy (0-based).
    static int Id(int inCopy, int inPosition) { return kFirst + inCopy * kSize + inPosition; }
    void Set(int inId, float inValue) { mModel.SetValue(inId, inValue, false); }
};
} // namespace paramblocktest
