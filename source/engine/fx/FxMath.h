#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostra
{
// Small shared formulas of the effect stages.
constexpr double twoPi = 6.283185307179586476925286766559;

// Per-sample factor of a one-pole ramp with the given time constant.
inline float smoothingCoefficient (double rate, double seconds) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (rate * seconds)));
}

// Coefficient of y += (x - y) * c with its corner at f, kept to 1 Hz .. 0.45 rate.
inline float onePoleCoefficient (double rate, double f) noexcept
{
    const double corner = std::clamp (f, 1.0, 0.45 * rate);
    return (float) (1.0 - std::exp (-twoPi * corner / rate));
}

// xorshift32; the result as a value in -1..1.
inline float nextNoise (uint32_t& s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (float) (int32_t) s * (1.0f / 2147483648.0f);
}

inline float toUnit (float bipolar) noexcept { return (bipolar + 1.0f) * 0.5f; }

// Identity up to 1, then bends smoothly towards 1.5.
inline float softClip (float x) noexcept
{
    const float a = std::abs (x);
    if (a <= 1.0f)
        return x;
    return std::copysign (1.0f + 0.5f * std::tanh (2.0f * (a - 1.0f)), x);
}

// Dry/wet law of the delay and the reverb: both full at mix 0.5.
inline float wetGain (float mix) noexcept { return std::min (2.0f * mix, 1.0f); }
inline float dryGain (float mix) noexcept { return std::min (2.0f * (1.0f - mix), 1.0f); }
} // namespace ostra
