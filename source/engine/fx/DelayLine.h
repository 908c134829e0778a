#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostra
{
// Buffer length for n samples of delay plus the interpolators' reach: a power of two,
// so wrapping is a mask.
int32_t delayBufferLength (int n) noexcept;

// std::floor as an integer: a truncation and a compare, where std::floor takes a dozen
// instructions on baseline x86-64 (no rounding instruction before SSE4.1).
inline int64_t floorIndex (double p) noexcept
{
    const auto i = (int64_t) p;
    return (double) i > p ? i - 1 : i;
}

// Linear interpolation at position p of a buffer read through at (index).
template <typename At>
inline float interpolateLinear (double p, const At& at) noexcept
{
    const int64_t i = floorIndex (p);
    const float y = at (i);
    return y + (at (i + 1) - y) * (float) (p - (double) i);
}

// A circular buffer of power-of-two size, so wrapping is a mask. Memory is taken
// only in setMaxDelay (prepare time); everything else runs on the audio thread.
class DelayLine
{
public:
    // Room for n samples of delay plus the interpolators' reach.
    void setMaxDelay (int n);
    void clear() noexcept;

    void push (float x) noexcept
    {
        buffer[(size_t) writePos] = x;
        writePos = (writePos + 1) & mask;
    }

    // The sample d positions before the most recently written one.
    float readInt (int d) const noexcept { return at (writePos - 1 - d); }

    // Catmull-Rom between the samples around d (at least 1) positions before the
    // most recent one. Positions are worked out in double: a line of several seconds
    // at a high rate has indices near 2^20, where a float keeps no fraction.
    float readCubic (double d) const noexcept
    {
        const double p = (double) writePos - 1.0 - (d > 1.0 ? d : 1.0);
        const int64_t i = floorIndex (p);
        const auto t = (float) (p - (double) i);
        const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
        return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * t + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * t
                + (y2 - y0) * 0.5f) * t
               + y1;
    }

    // Linear interpolation d positions before the most recent sample.
    float readLinear (double d) const noexcept
    {
        return interpolateLinear ((double) writePos - 1.0 - d, [this] (int64_t i) { return at (i); });
    }

    int size() const noexcept { return (int) buffer.size(); }

private:
    float at (int64_t index) const noexcept { return buffer[(size_t) (index & mask)]; }

    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int32_t mask = 0;
    int32_t writePos = 0;
};
} // namespace ostra
