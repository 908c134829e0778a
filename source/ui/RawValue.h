#pragma once

#include <atomic>

namespace ostra::ui
{
// A parameter's current value through the atomic the parameter tree hands out once,
// so a view's per-tick poll composes no id; 0 for a parameter that does not exist.
inline float loadRawValue (const std::atomic<float>* value)
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
}
