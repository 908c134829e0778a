#pragma once

#include "FxMath.h"

#include <cmath>

namespace ostra
{
// A one-pole ramp for an effect parameter: covers a fixed fraction of the remaining
// distance each sample and snaps once it is within a millionth of the target.
template <typename Value>
struct BasicParamSmoother
{
    Value value = 0;
    float coefficient = 0.01f;

    void reset (double rate, double seconds, Value initial) noexcept
    {
        value = initial;
        coefficient = smoothingCoefficient (rate, seconds);
    }

    // Used when a stage starts from silence: no ramp from a stale value.
    void jump (Value target) noexcept { value = target; }

    Value next (Value target) noexcept
    {
        if (value == target) // settled: the step below would land on the target again
            return value = target; // (the target's sign of zero, as the step gives)
        value += (target - value) * (Value) coefficient;
        if (std::abs (target - value) < (std::abs (target) + 1) * (Value) 0.000001)
            value = target;
        return value;
    }
};

using ParamSmoother = BasicParamSmoother<float>;
// For a delay time in samples: seconds at a high rate need more than a float's
// precision to keep the fraction of a sample.
using PreciseParamSmoother = BasicParamSmoother<double>;
} // namespace ostra
