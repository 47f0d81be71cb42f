// The polyphony limiter's voice arithmetic.
#include "actions/PolyLimiterMath.h"
#include "basictools/DiscreteValues.h"

#include <gtest/gtest.h>

using namespace Vorlake::WrapperLib::PolyLimits;

namespace
{

// A name's count doesn't always come from its digits: "Legato 2" must give 1 like "Mono", and
// "Wide", which has no number, gives 5, its position counted from one.
TEST(PolyLimiterMath, ItemNamesGiveVoiceCounts)
{
    EXPECT_EQ(BuildTable({"Mono", "Legato 2", "Poly 8", "12 voices", "Wide"}), (std::vector<int>{1, 1, 8, 12, 5}));
    const std::vector<int> table{1, 2, 4, 8, 16, 32};
    // The limit is inclusive, so 16 picks index 4, which holds exactly 16.
    EXPECT_EQ(LargestFittingIndex(table, 16), 4u);
    // Nothing fits a limit of 0, yet the result is still index 0, so a caller can't tell from the
    // index alone that an item fits.
    EXPECT_EQ(LargestFittingIndex(table, 0), 0u);
    EXPECT_EQ(LargestFittingIndex({1, 1, 2}, 1), 1u); // Legato wins over Mono
}

TEST(PolyLimiterMath, EngineValuesStayWithinTheMaximum)
{
    const std::vector<int> poly{1, 2, 4, 8, 16, 32};
    const std::vector<int> unison{1, 2, 4, 8};
    struct Case
    {
        const char* mName;
        // The poly and unison fields are item indices, not voice counts: index 4 of the poly table
        // means 16 voices.
        std::size_t mPoly;
        std::size_t mUnison;
        bool mUnisonOn;
        int mMax;
        std::size_t mEnginePoly; // item sent to the engine
        float mEngineUnison;
        float mEngineUnisonOn;
    };
    // Voices in use are poly times unison. In the first case 16 x 4 exceeds 16, so poly drops to
    // 16 / 4 = 4 voices, item 2. In the fifth, unison 8 is cut to 4, leaving 4 / 4 = 1 voice, item
    // 0.
    const Case cases[] = {
        {"16 x unison 4 sends item 4", 4, 2, true, 16, 2, NormalisedOfItem(2, 4), 1.f},
        {"unison off keeps 16", 4, 2, false, 16, 4, NormalisedOfItem(2, 4), 0.f},
        {"32 is limited to 16", 5, 0, false, 16, 4, 0.f, 0.f},
        {"no maximum keeps the user's value", 5, 3, true, 0, 5, NormalisedOfItem(3, 4), 1.f},
        {"unison above max lowers unison, first poly item", 3, 3, true, 4, 0, NormalisedOfItem(2, 4), 1.f},
        {"one voice allowed sends the first item", 3, 0, true, 1, 0, 0.f, 1.f},
    };
    for (const Case& c : cases)
    {
        Inputs in;
        in.mPolyTable = poly;
        in.mPoly = NormalisedOfItem(c.mPoly, poly.size());
        in.mUnisonTable = unison;
        in.mUnison = NormalisedOfItem(c.mUnison, unison.size());
        in.mHasUnisonOn = true;
        in.mUnisonOn = c.mUnisonOn;
        in.mMaxVoices = c.mMax;
        const Result r = Compute(in);
        EXPECT_FLOAT_EQ(r.mEnginePoly, NormalisedOfItem(c.mEnginePoly, poly.size())) << c.mName;
        EXPECT_FLOAT_EQ(r.mEngineUnison, c.mEngineUnison) << c.mName;
        EXPECT_FLOAT_EQ(r.mEngineUnisonOn, c.mEngineUnisonOn) << c.mName;
    }

    // Even the first unison item is too many: unison goes off for the engine.
    Inputs in;
    in.mPolyTable = poly;
    in.mPoly = NormalisedOfItem(5, poly.size());
    in.mUnisonTable = {4, 8};
    in.mUnison = 1.f;
    in.mHasUnisonOn = true;
    in.mMaxVoices = 2;
    const Result r = Compute(in);
    EXPECT_FLOAT_EQ(r.mEngineUnisonOn, 0.f);
    // With unison out of the way the whole maximum of 2 is left for poly, and item 1 holds 2
    // voices.
    EXPECT_FLOAT_EQ(r.mEnginePoly, NormalisedOfItem(1, poly.size()));
    EXPECT_EQ(r.mVoices, 2);
}

} // namespace
