#include "basictools/DiscreteValues.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Each item owns an equal share of 0..1; the ends, the shares' edges, values
// beyond 0..1 and NaN stay inside the list, a list without items gives 0.
TEST(DiscreteValues, ItemOfNormalisedTruncatesIntoTheList)
{
    struct Case
    {
        int count;
        float value;
        int item;
    };
    const Case cases[] = {
        {0, 0.5f, 0},  {0, 1.0f, 0},  {0, kNan, 0},  {-3, 0.5f, 0},   {1, 0.0f, 0},     {1, 1.0f, 0},
        {1, 7.0f, 0},  {2, 0.0f, 0},  {2, 0.49f, 0}, {2, 0.5f, 1},    {2, 1.0f, 1},     {4, 0.0f, 0},
        {4, 0.24f, 0}, {4, 0.25f, 1}, {4, 0.74f, 2}, {4, 0.75f, 3},   {4, 0.999f, 3},   {4, 1.0f, 3},
        {4, 1.5f, 3},  {4, -0.2f, 0}, {4, -7.0f, 0}, {4, kInf, 3},    {4, -kInf, 0},    {4, kNan, 0},
        {4, 3e9f, 3},  {4, -3e9f, 0}, {10, 0.7f, 7}, {128, 0.5f, 64}, {128, 1.0f, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemOfNormalised(c.count, c.value), c.item) << c.count << " items, value " << c.value;
    EXPECT_EQ(ItemOfNormalised(std::size_t{0}, 0.5f), 0u);
    EXPECT_EQ(ItemOfNormalised(std::size_t{5}, 2.0f), 4u);
    EXPECT_EQ(ItemOfNormalised(std::int64_t{5}, 0.4f), 2);
}

// 0.7f lies just below 7/10: the float product rounds onto item 7, the exact
// (double) product stays on item 6. Callers that read in float and in double
// each keep their own answer.
TEST(DiscreteValues, ItemOfNormalisedTakesTheProductInTheCallersType)
{
    EXPECT_EQ(ItemOfNormalised(10, 0.7f), 7);
    EXPECT_EQ(ItemOfNormalised(10, static_cast<double>(0.7f)), 6);
}

// Item i stands at i / (count - 1): halves round away from zero, beyond 0..1
// and NaN stay inside the list, fewer than two items give 0.
TEST(DiscreteValues, NearestItemOfNormalisedRoundsIntoTheList)
{
    struct Case
    {
        int count;
        float value;
        int item;
    };
    const Case cases[] = {
        {0, 0.5f, 0}, {1, 0.9f, 0},   {1, kNan, 0},  {2, 0.0f, 0},   {2, 0.49f, 0}, {2, 0.5f, 1},
        {2, 1.0f, 1}, {5, 0.125f, 1}, {5, 0.12f, 0}, {5, 0.625f, 3}, {5, 0.62f, 2}, {5, 1.0f, 4},
        {5, 1.3f, 4}, {5, -0.3f, 0},  {5, kInf, 4},  {5, -kInf, 0},  {5, kNan, 0},  {5, 3e9f, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestItemOfNormalised(c.count, c.value), c.item) << c.count << " items, value " << c.value;
}

// The inverse of both: the first item at 0, the last at 1; a list of fewer
// than two items puts everything at 0 (no division by zero or by -1).
TEST(DiscreteValues, NormalisedOfItemSpreadsTheItemsOverZeroToOne)
{
    struct Case
    {
        int index;
        int count;
        float value;
    };
    const Case cases[] = {
        {0, 0, 0.0f}, {3, 0, 0.0f}, {0, 1, 0.0f},  {2, 1, 0.0f}, {0, 2, 0.0f},
        {1, 2, 1.0f}, {0, 5, 0.0f}, {1, 5, 0.25f}, {4, 5, 1.0f}, {6, 5, 1.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalisedOfItem(c.index, c.count), c.value) << "item " << c.index << " of " << c.count;
    EXPECT_EQ(NormalisedOfItem(1, std::size_t{3}), 0.5f);
    // Every item read back from its own value, for both readers.
    for (int count = 1; count <= 130; ++count)
        for (int item = 0; item < count; ++item)
        {
            const float value = NormalisedOfItem(item, count);
            ASSERT_EQ(NearestItemOfNormalised(count, value), item) << item << " of " << count;
            ASSERT_EQ(ItemOfNormalised(count, value), item) << item << " of " << count;
        }
}
