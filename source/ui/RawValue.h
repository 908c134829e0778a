#pragma once

#include <atomic>
#include <cmath>

namespace ostra::ui
{
// A parameter's current value through the atomic the parameter tree hands out once,
// so a view's per-tick poll composes no id; 0 for a parameter that does not exist.
// A value that is no number reads as 0 too, as the audio thread reads it: a host that
// goes around the VST 3 client's guard can leave one there, and a view draws numbers.
inline float loadRawValue (const std::atomic<float>* value)
{
    const float v = value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    return std::isfinite (v) ? v : 0.0f;
}
}
