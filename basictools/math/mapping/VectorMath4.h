// Four-wide float arithmetic for the bulk forms of the value mappings: e^x and
// ln x to float accuracy (polynomial approximations after range reduction),
// built on the compiler's vector extension so that they become SSE code.
#pragma once

#include <cstdint>
#include <cstring>

namespace Vorlake::MappingTools::Vec4
{

typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

inline F4 Splat(float inValue)
{
    return F4{inValue, inValue, inValue, inValue};
}

inline F4 Load(const float* inValues)
{
    F4 v;
    std::memcpy(&v, inValues, sizeof(v));
    return v;
}

inline void Store(float* outValues, F4 inValue)
{
    std::memcpy(outValues, &inValue, sizeof(inValue));
}

inline F4 AsFloat(I4 inBits)
{
    F4 v;
    std::memcpy(&v, &inBits, sizeof(v));
    return v;
}

inline I4 AsInt(F4 inValue)
{
    I4 v;
    std::memcpy(&v, &inValue, sizeof(v));
    return v;
}

// Lanes of the mask (all bits set or clear) pick a, the others b.
inline F4 Select(I4 inMask, F4 inA, F4 inB)
{
    return AsFloat((inMask & AsInt(inA)) | (~inMask & AsInt(inB)));
}

inline F4 Min(F4 inA, F4 inB)
{
    return Select(inA < inB, inA, inB);
}

inline F4 Max(F4 inA, F4 inB)
{
    return Select(inA > inB, inA, inB);
}

inline F4 Floor(F4 inValue)
{
    const F4 truncated = __builtin_convertvector(__builtin_convertvector(inValue, I4), F4);
    return truncated - Select(truncated > inValue, Splat(1.f), Splat(0.f));
}

// e^x with the exponent clamped to [-88.37626, 88.37626].
inline F4 Exp(F4 inX)
{
    F4 x = Min(Max(inX, Splat(-88.37626f)), Splat(88.37626f));
    const F4 fx = Floor(x * Splat(1.44269504088896341f) + Splat(0.5f));
    x = x - fx * Splat(0.693359375f) - fx * Splat(-2.12194440e-4f);
    const F4 z = x * x;
    F4 y = Splat(1.9875691500e-4f);
    y = y * x + Splat(1.3981999507e-3f);
    y = y * x + Splat(8.3334519073e-3f);
    y = y * x + Splat(4.1665795894e-2f);
    y = y * x + Splat(1.6666665459e-1f);
    y = y * x + Splat(5.0000001201e-1f);
    y = y * z + x + Splat(1.f);
    // 2^n in two factors, so that n = 128 and n = -127 stay representable.
    const I4 n = __builtin_convertvector(fx, I4);
    const I4 half = n >> 1;
    const I4 rest = n - half;
    return y * AsFloat((half + 127) << 23) * AsFloat((rest + 127) << 23);
}

// ln x for positive normal x; callers handle the other lanes.
inline F4 Log(F4 inX)
{
    const I4 bits = AsInt(inX);
    F4 e = __builtin_convertvector(((bits >> 23) & 0xff) - 126, F4);
    F4 x = AsFloat((bits & 0x007fffff) | 0x3f000000); // mantissa in [0.5, 1)
    const I4 small = x < Splat(0.707106781186547524f);
    e = e - Select(small, Splat(1.f), Splat(0.f));
    x = x + Select(small, x, Splat(0.f)) - Splat(1.f);
    const F4 z = x * x;
    F4 y = Splat(7.0376836292e-2f);
    y = y * x + Splat(-1.1514610310e-1f);
    y = y * x + Splat(1.1676998740e-1f);
    y = y * x + Splat(-1.2420140846e-1f);
    y = y * x + Splat(1.4249322787e-1f);
    y = y * x + Splat(-1.6668057665e-1f);
    y = y * x + Splat(2.0000714765e-1f);
    y = y * x + Splat(-2.4999993993e-1f);
    y = y * x + Splat(3.3333331174e-1f);
    y = y * x * z;
    y = y + e * Splat(-2.12194440e-4f);
    y = y - Splat(0.5f) * z;
    x = x + y;
    return x + e * Splat(0.693359375f);
}

// x^p for x > 0 (other lanes give e^(p ln x) of a meaningless logarithm).
inline F4 PowPositive(F4 inX, F4 inPower)
{
    return Exp(inPower * Log(inX));
}

// True when every lane is a positive normal number (the fast power path holds).
inline bool AllPositiveNormal(F4 inX)
{
    const I4 ok = (inX >= Splat(1.17549435e-38f)) & (inX <= Splat(3.4028235e38f));
    return ok[0] && ok[1] && ok[2] && ok[3];
}

} // namespace Vorlake::MappingTools::Vec4
