#pragma once

#include <cmath>
#include <cstdint>

// Small numeric helpers shared by the engine's DSP classes.
namespace ostra
{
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

// Fractional part 0..1; NaN gives 0.
inline float fracSafe (float x) noexcept
{
    const float f = x - std::floor (x);
    return f >= 0.0f && f < 1.0f ? f : 0.0f;
}

inline float midiNoteToHz (float key) noexcept { return 440.0f * std::exp2 ((key - 69.0f) / 12.0f); }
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

// 48-bit linear congruential generator of voice starts and table phases.
struct Random48
{
    uint64_t state = 0;

    float next() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11ull) & ((1ull << 48) - 1);
        const float u = (float) ((double) (uint32_t) (state >> 16) / 4294967296.0);
        return u < 0.9999999f ? u : 0.9999999f;
    }

    uint64_t nextState() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11ull) & ((1ull << 48) - 1);
        return state;
    }
};
} // namespace ostra
