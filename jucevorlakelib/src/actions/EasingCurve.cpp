/*
 * Maps curve names to numbers and computes eased values with closed formulas, meant for x between
 * 0 and 1. FromName searches the name table, and the position it finds is the number that selects
 * a case in Evaluate, so the table and the enum have to stay in the same order. The helpers hold
 * the bounce polynomials and the small powers that several cases share. Nothing is stored between
 * calls, so a result depends on the arguments alone.
 */
#include "actions/EasingCurve.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib::EasingCurve
{

// The position is the type: "InCubic" is entry 4 because InCubic is 4. Too many names fail to
// compile, but a forgotten one compiles, shifts those after it and leaves an empty view at the
// end.
const std::string_view kNames[kTypeCount] = {
    "Linear",
    "InQuad",
    "OutQuad",
    "InOutQuad",
    "InCubic",
    "OutCubic",
    "InOutCubic",
    "InQuart",
    "OutQuart",
    "InOutQuart",
    "InQuint",
    "OutQuint",
    "InOutQuint",
    "SineEaseIn",
    "SineEaseOut",
    "SineEaseInOut",
    "CircularEaseIn",
    "CircularEaseOut",
    "CircularEaseInOut",
    "ExponentialEaseIn",
    "ExponentialEaseOut",
    "ExponentialEaseInOut",
    "ElasticEaseIn",
    "ElasticEaseOut",
    "ElasticEaseInOut",
    "BackEaseIn",
    "BackEaseOut",
    "BackEaseInOut",
    "BounceEaseIn",
    "BounceEaseOut",
    "BounceEaseInOut",
};

// A caller cannot tell an unknown name from a real "Linear", since both give 0.
Type FromName(std::string_view inName)
{
    for (int i = 0; i < kTypeCount; ++i)
        if (kNames[i] == inName)
            return static_cast<Type>(i);
    return Linear;
}

namespace
{
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
// This is three full turns plus a quarter, so its sine is 1 and the elastic curves land on their
// end values.
constexpr float kElastic = 20.420353f; // 13 pi / 2
constexpr float kSixth = 0.16666667f;

// The bounce: its thresholds compare in double, its polynomials run in float.
float Bounce(float inX)
{
    // The float is widened once so that limits such as 4/11 are not first rounded to float.
    const double x = inX;
    // 7.5625 is (11/4) squared, so this arc rises from 0 to 1 at x = 4/11. The later arcs start
    // and end at about 1 too, which keeps the curve continuous; the second dips to 0.7 at x =
    // 6/11.
    if (x < 4.0 / 11.0)
        return 7.5625f * inX * inX;
    if (x < 8.0 / 11.0)
        return 9.075f * inX * inX - 9.9f * inX + 3.4f;
    if (x < 0.9)
        return 12.066482f * inX * inX - 19.635458f * inX + 8.898061f;
    return 10.8f * inX * inX - 20.52f * inX + 10.72f;
}

// An odd power keeps the sign, which the Out curves rely on: at x = 0.5, OutCubic computes
// Cube(-0.5) + 1 = 0.875.
float Cube(float inX)
{
    return inX * inX * inX;
}
// An even power loses the sign, so OutQuart subtracts it from 1 instead: at x = 0.5 that is 1 -
// 0.0625 = 0.9375.
float Fourth(float inX)
{
    return inX * inX * inX * inX;
}
float Fifth(float inX)
{
    return inX * inX * inX * inX * inX;
}
} // namespace

float Evaluate(float x, int inType)
{
    // A negative type turns into a large unsigned number that matches no case and falls to the
    // default.
    switch (static_cast<unsigned>(inType))
    {
        case Linear:
            return x;
        case InQuad:
            return x * x;
        case OutQuad:
            return x * (2.0f - x);
        case InOutQuad:
            // The two halves must meet at 0.5: the left formula tends to 2 * 0.25 = 0.5 and the
            // right gives 3 * 0.5 - 1 = 0.5.
            return x < 0.5f ? 2.0f * x * x : (4.0f - 2.0f * x) * x - 1.0f;
        case InCubic:
            return Cube(x);
        case OutCubic:
            return Cube(x - 1.0f) + 1.0f;
        case InOutCubic:
            return x < 0.5f ? 4.0f * Cube(x) : 0.5f * Cube(2.0f * x - 2.0f) + 1.0f;
        case InQuart:
            return Fourth(x);
        case OutQuart:
            return 1.0f - Fourth(x - 1.0f);
        case InOutQuart:
            return x < 0.5f ? 8.0f * Fourth(x) : 1.0f - 8.0f * Fourth(x - 1.0f);
        case InQuint:
            return Fifth(x);
        case OutQuint:
            return Fifth(x - 1.0f) + 1.0f;
        case InOutQuint:
            return x < 0.5f ? 16.0f * Fifth(x) : 0.5f * Fifth(2.0f * x - 2.0f) + 1.0f;
        case SineEaseIn:
            return std::sin((x - 1.0f) * kHalfPi) + 1.0f;
        case SineEaseOut:
            return std::sin(x * kHalfPi);
        case SineEaseInOut:
            return 0.5f * (1.0f - std::cos(x * kPi));
        case CircularEaseIn:
            // The root needs x between -1 and 1; beyond that its argument is negative and the
            // result is NaN. The other circular cases have similar limits.
            return 1.0f - std::sqrt(1.0f - x * x);
        case CircularEaseOut:
            return std::sqrt((2.0f - x) * x);
        case CircularEaseInOut:
            return x < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * x * x))
                            : 0.5f * (std::sqrt(-(2.0f * x - 3.0f) * (2.0f * x - 1.0f)) + 1.0f);
        case ExponentialEaseIn:
            // Without the exact test the curve would start at 2^-10, about 0.001, instead of 0.
            // ExponentialEaseOut needs the same care at x = 1.
            return x == 0.0f ? x : std::pow(2.0f, 10.0f * (x - 1.0f));
        case ExponentialEaseOut:
            return x == 1.0f ? x : 1.0f - std::pow(2.0f, -10.0f * x);
        case ExponentialEaseInOut:
            if (x == 0.0f || x == 1.0f)
                return x;
            return x < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * x - 10.0f)
                            : 1.0f - 0.5f * std::pow(2.0f, -20.0f * x + 10.0f);
        case ElasticEaseIn:
            return std::sin(kElastic * x) * std::pow(2.0f, 10.0f * (x - 1.0f));
        case ElasticEaseOut:
            // At x = 0 the sine is -1 and the power is 1, giving 0; at x = 1 the sine is
            // practically 0, leaving 1.
            return std::sin(-kElastic * (x + 1.0f)) * std::pow(2.0f, -10.0f * x) + 1.0f;
        case ElasticEaseInOut:
            return x < 0.5f ? 0.5f * std::sin(kElastic * 2.0f * x) * std::pow(2.0f, 10.0f * (2.0f * x - 1.0f))
                            : 0.5f * std::sin(-kElastic * 2.0f * x) * std::pow(2.0f, -10.0f * (2.0f * x - 1.0f)) + 1.0f;
        case BackEaseIn:
            return Cube(x) - x * kSixth * std::sin(x * kPi);
        case BackEaseOut:
        {
            // The Out form is the In form mirrored, 1 - In(1 - x), so a change to one belongs in
            // both.
            const float f = 1.0f - x;
            return 1.0f - (Cube(f) - f * kSixth * std::sin(f * kPi));
        }
        case BackEaseInOut:
            if (x < 0.5f)
            {
                const float f = 2.0f * x;
                return 0.5f * (Cube(f) - f * std::sin(f * kPi));
            }
            else
            {
                // Here f runs back from 1 to 0 as x goes from 0.5 to 1, which mirrors the first
                // half; at x = 0.5 the result is 0.5.
                const float f = 2.0f - 2.0f * x;
                return 0.5f * (1.0f - (Cube(f) - f * std::sin(f * kPi))) + 0.5f;
            }
        case BounceEaseIn:
            return 1.0f - Bounce(1.0f - x);
        case BounceEaseOut:
            return Bounce(x);
        case BounceEaseInOut:
            // Each half squeezes a whole bounce into half the range: at x = 0.5 the right side
            // gives 0.5 * (0 + 1) = 0.5.
            return x < 0.5f ? 0.5f * (1.0f - Bounce(1.0f - 2.0f * x)) : 0.5f * (Bounce(2.0f * x - 1.0f) + 1.0f);
        default:
            return x;
    }
}

} // namespace Vorlake::JuceVorlakeLib::EasingCurve
