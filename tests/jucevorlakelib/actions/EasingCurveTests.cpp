/*
 * Checks the easing curves as a table of names and as functions of an input and a type number.
 * Names turn into types through FromName, and Evaluate applies the type to the input. Both fall
 * back to linear: an unknown name gives type 0, and a type outside the table returns the input
 * unchanged. The tests pin the ends of every curve, some values in between, and the mirror
 * relation between In and Out curves.
 */
#include "actions/EasingCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Vorlake::JuceVorlakeLib;

TEST(EasingCurve, NamesAreExactAndUnknownOnesAreLinear)
{
    const struct
    {
        const char* mName;
        int mType;
    } cases[] = {
        {"BounceEaseInOut", 30}, {"Linear", 0}, {"linear", 0},         {"", 0},
        {"InQuad ", 0},          {"InQuad", 1}, {"ElasticEaseIn", 22}, {"BackEaseOut", 26},
    };
    // Case and trailing spaces count. An unknown name cannot be told from "Linear", as both give
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(EasingCurve::FromName(c.mName), c.mType) << '"' << c.mName << '"';
    // The round trip ties each name's position to its type number. It also fails on a duplicate
    // name, since a lookup can return just one index.
    for (int type = 0; type < EasingCurve::kTypeCount; ++type)
        EXPECT_EQ(EasingCurve::FromName(EasingCurve::kNames[type]), type);
}

TEST(EasingCurve, EveryCurveRunsFromZeroToOne)
{
    for (int type = 0; type < EasingCurve::kTypeCount; ++type)
    {
        EXPECT_NEAR(EasingCurve::Evaluate(0.0f, type), 0.0f, 1e-6) << EasingCurve::kNames[type];
        EXPECT_NEAR(EasingCurve::Evaluate(1.0f, type), 1.0f, 1e-6) << EasingCurve::kNames[type];
    }
}

TEST(EasingCurve, KnownValuesAndTypesOutsideTheTable)
{
    // Pins the bounce variant: the common one built on 7.5625 gives 0.765625 here.
    EXPECT_FLOAT_EQ(EasingCurve::Evaluate(0.5f, EasingCurve::BounceEaseOut), 0.71875f);
    // The ends are compared exactly because a plain power of two misses them: 2 to the -10 is
    // about 0.00098, not 0.
    EXPECT_EQ(EasingCurve::Evaluate(0.0f, EasingCurve::ExponentialEaseIn), 0.0f);
    EXPECT_EQ(EasingCurve::Evaluate(1.0f, EasingCurve::ExponentialEaseOut), 1.0f);
    EXPECT_EQ(EasingCurve::Evaluate(0.5f, EasingCurve::ExponentialEaseInOut), 0.5f);
    // The lower half is 2 * x * x, so 0.25 gives 0.125; the upper half mirrors it, 1 - 0.125 =
    // 0.875.
    EXPECT_FLOAT_EQ(EasingCurve::Evaluate(0.25f, EasingCurve::InOutQuad), 0.125f);
    EXPECT_FLOAT_EQ(EasingCurve::Evaluate(0.75f, EasingCurve::InOutQuad), 0.875f);
    EXPECT_FLOAT_EQ(EasingCurve::Evaluate(0.5f, EasingCurve::InOutCubic), 0.5f);
    for (const int type : {31, -1, 1000})
        EXPECT_EQ(EasingCurve::Evaluate(0.3f, type), 0.3f) << type;
    // Out of range input follows the same formulas.
    EXPECT_TRUE(std::isnan(EasingCurve::Evaluate(2.0f, EasingCurve::CircularEaseIn)));
}

TEST(EasingCurve, OutCurvesMirrorInCurves)
{
    const std::pair<int, int> pairs[] = {{EasingCurve::InQuad, EasingCurve::OutQuad},
                                         {EasingCurve::InCubic, EasingCurve::OutCubic},
                                         {EasingCurve::InQuint, EasingCurve::OutQuint},
                                         {EasingCurve::BackEaseIn, EasingCurve::BackEaseOut},
                                         {EasingCurve::BounceEaseIn, EasingCurve::BounceEaseOut}};
    // Steps of 0.125 are exact in a float, so x reaches 1.0 and both ends are compared.
    for (const auto& [in, out] : pairs)
        for (float x = 0.0f; x <= 1.0f; x += 0.125f)
            EXPECT_NEAR(EasingCurve::Evaluate(x, out), 1.0f - EasingCurve::Evaluate(1.0f - x, in), 1e-5)
                << EasingCurve::kNames[out] << " at " << x;
    // The elastic and back curves overshoot the range between the ends.
    bool outside = false;
    for (float x = 0.05f; x < 1.0f; x += 0.05f)
        outside = outside || EasingCurve::Evaluate(x, EasingCurve::ElasticEaseOut) > 1.0f;
    EXPECT_TRUE(outside);
    EXPECT_LT(EasingCurve::Evaluate(0.2f, EasingCurve::BackEaseIn), 0.0f);
}

} // namespace
