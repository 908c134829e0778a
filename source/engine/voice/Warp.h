#pragma once

#include "engine/core/MathUtil.h"

#include <cmath>

namespace ostra
{
// Phase warps of an operator's table read. x is the phase 0..1, w the warp amount
// 0..1; b (bend exponent, 6w + 1) and crushSteps (2^(10 - 8.5w)) are computed once per
// sub-block by the caller. Fold and Off leave the phase alone (Fold shapes the output).
enum WarpMode : int { warpOff = 0, warpSync, warpBend, warpPwm, warpMirror, warpFold, warpCrush };

template <int Mode>
inline float warpPhaseFor (float x, float w, float b, float crushSteps) noexcept
{
    if constexpr (Mode == warpSync)
    {
        const float y = (7.0f * w + 1.0f) * x;
        return y - ostra::floorSmall (y);
    }
    else if constexpr (Mode == warpBend)
    {
        // Both halves share one curve, mirrored: computed without a branch so that a
        // loop over sub-voices vectorises.
        const bool rising = x < 0.5f;
        const float u = rising ? 2.0f * x : 2.0f * (1.0f - x);
        const float r = 0.5f * u / (b - (b - 1.0f) * u);
        return rising ? r : 1.0f - r;
    }
    else if constexpr (Mode == warpPwm)
    {
        const float c = 0.5f - 0.49f * w;
        const float first = 0.5f * x / c;
        const float second = 0.5f + 0.5f * (x - c) / (1.0f - c);
        return x < c ? first : second;
    }
    else if constexpr (Mode == warpMirror)
    {
        const float t = x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x;
        const float y = x + (t - x) * w;
        return y >= 0.0f ? (y <= 0.99999f ? y : 0.99999f) : 0.0f;
    }
    else if constexpr (Mode == warpCrush)
    {
        return w > 0.0f ? ostra::floorSmall (x * crushSteps) / crushSteps : x;
    }
    else
    {
        (void) w;
        (void) b;
        (void) crushSteps;
        return x;
    }
}

inline float warpPhase (int mode, float x, float w, float b, float crushSteps) noexcept
{
    switch (mode)
    {
        case warpSync:   return warpPhaseFor<warpSync> (x, w, b, crushSteps);
        case warpBend:   return warpPhaseFor<warpBend> (x, w, b, crushSteps);
        case warpPwm:    return warpPhaseFor<warpPwm> (x, w, b, crushSteps);
        case warpMirror: return warpPhaseFor<warpMirror> (x, w, b, crushSteps);
        case warpCrush:  return warpPhaseFor<warpCrush> (x, w, b, crushSteps);
        default:         return x;
    }
}
} // namespace ostra
