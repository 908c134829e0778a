#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostra
{
// Small numeric helpers shared by the engine's DSP classes.
// Clamp that also rejects NaN: anything not inside lo..hi (NaN included) lands on a bound.
template <typename T>
constexpr T clampSafe (T v, T lo, T hi) noexcept
{
    return v >= lo ? (v <= hi ? v : hi) : lo;
}

// Exact floor for |x| < 2^31, written so that loops over it vectorise (std::floor
// becomes a library call on baseline x86-64).
inline float floorSmall (float x) noexcept
{
    const float t = (float) (int) x;
    return t - (t > x ? 1.0f : 0.0f);
}

// True when none of the n values is infinite or NaN. Tests the exponent bits, so the
// loop vectorises and a guard over a whole state array costs a few instructions.
inline bool allFinite (const float* x, int n) noexcept
{
    uint32_t nonFinite = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, x + i, sizeof (bits));
        nonFinite |= (uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
    }
    return nonFinite == 0;
}

// Fractional part 0..1; NaN gives 0.
inline float fracSafe (float x) noexcept
{
    const float f = x - std::floor (x);
    return f >= 0.0f && f < 1.0f ? f : 0.0f;
}

inline float semitonesToRatio (float s) noexcept { return std::exp2 (s / 12.0f); }

// Odd polynomial sine after reduction to -pi..pi: exact to 1e-6 near 0, 1e-3 near +-pi,
// plenty for the fold warp it shapes.
inline float fastSin (float x) noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    float t = x * (1.0f / twoPi);
    t = t - floorSmall (t + 0.5f);
    const float r = twoPi * t;
    const float z = r * r;
    return r * (1.0f + z * (-0.16666667f + z * (0.008333331f + z * (-0.00019840874f + z * 0.0000027525562f))));
}

// Four floats in one SSE register, for DSP that runs independent channels side by side
// (GCC's vector extension: the arithmetic reads like the scalar formula).
typedef float Float4 __attribute__ ((vector_size (16)));
typedef int32_t Int4 __attribute__ ((vector_size (16)));

// Bit patterns and truncation to integers, for one float or a vector: what lets the
// functions below serve all, each lane the scalar result bit for bit.
inline int32_t bitsOf (float x) noexcept
{
    int32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}
inline float floatOf (int32_t b) noexcept
{
    float x;
    std::memcpy (&x, &b, sizeof (x));
    return x;
}
inline int32_t truncated (float x) noexcept { return (int32_t) x; }
inline Int4 bitsOf (Float4 x) noexcept { return (Int4) x; }
inline Float4 floatOf (Int4 b) noexcept { return (Float4) b; }
inline Int4 truncated (Float4 x) noexcept { return __builtin_convertvector (x, Int4); }

// Eight floats: two SSE registers, or one AVX register where the code is built for it.
// GCC notes that passing such a vector by value differs between builds with and without
// AVX; these functions are inline and never cross a library boundary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Float8 __attribute__ ((vector_size (32)));
typedef int32_t Int8 __attribute__ ((vector_size (32)));
[[gnu::always_inline]] inline Int8 bitsOf (Float8 x) noexcept { return (Int8) x; }
[[gnu::always_inline]] inline Float8 floatOf (Int8 b) noexcept { return (Float8) b; }
[[gnu::always_inline]] inline Int8 truncated (Float8 x) noexcept { return __builtin_convertvector (x, Int8); }
#pragma GCC diagnostic pop

// e^y for 0 <= y <= 18 (the caller limits it), within 2 ulp: Cody-Waite reduction by
// ln 2 and a degree-7 polynomial, scaled through the exponent bits. F is float, Float4 or Float8.
template <typename F>
inline F expSmallPositive (F y) noexcept
{
    // Adding and removing 1.5 x 2^23 rounds to the nearest integer without a library call.
    const F n = (y * 1.44269504088896341f + 12582912.0f) - 12582912.0f;
    const F r = (y - n * 0.693145751953125f) - n * 1.428606765330187045e-06f;
    F p = r * (1.0f / 5040.0f) + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    return p * floatOf ((truncated (n) + 127) << 23);
}

// tanh within 1e-7 relative (libm's tanhf is within 1.7e-7) and without a branch, so
// a filter's saturation costs a few dozen flops instead of a library call: a [7/6]
// Pade approximant below 1 (tanhBelowOne, which serves alone where |x| < 1 is known),
// 1 - 2 / (e^2|x| + 1) above. NaN stays NaN. F is float, Float4 or Float8.
template <typename F>
inline F tanhBelowOne (F x) noexcept
{
    const F x2 = x * x;
    const F den = 135135.0f + x2 * (62370.0f + x2 * (3150.0f + x2 * 28.0f));
    return x + x * (x2 * (-45045.0f + x2 * (-2772.0f - 27.0f * x2)) / den);
}

template <typename F>
inline F fastTanh (F x) noexcept
{
    const auto sign = bitsOf (x) & (int32_t) 0x80000000u;
    const F ax = floatOf (bitsOf (x) & 0x7fffffff);
    const F small = tanhBelowOne (x);
    const F e = expSmallPositive (2.0f * (ax < 9.0f ? ax : F {} + 9.0f));
    // 1 - 2 / (e + 1) is never negative: the sign of x is or-ed onto it.
    const F large = floatOf (bitsOf (1.0f - 2.0f / (e + 1.0f)) | sign);
    return ax >= 1.0f ? large : small;
}
} // namespace ostra
