#pragma once

#include "FxMath.h"

#include <cmath>

namespace ostra
{
// A one-pole ramp for an effect parameter: covers a fixed fraction of the remaining
// distance each sample and snaps once it is within a millionth of the target.
struct ParamSmoother
{
    float value = 0.0f;
    float coefficient = 0.01f;

    void reset (double rate, double seconds, float initial) noexcept
    {
        value = initial;
        coefficient = smoothingCoefficient (rate, seconds);
    }

    // Used when a stage starts from silence: no ramp from a stale value.
    void jump (float target) noexcept { value = target; }

    float next (float target) noexcept
    {
        value += (target - value) * coefficient;
        if (std::abs (target - value) < (std::abs (target) + 1.0f) * 0.000001f)
            value = target;
        return value;
    }
};
} // namespace ostra
