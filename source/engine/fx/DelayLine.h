#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostra
{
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
        const double base = std::floor (p);
        const auto i = (int64_t) base;
        const auto t = (float) (p - base);
        const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
        return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * t + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * t
                + (y2 - y0) * 0.5f) * t
               + y1;
    }

    // Linear interpolation d positions before the most recent sample.
    float readLinear (double d) const noexcept
    {
        const double p = (double) writePos - 1.0 - d;
        const double base = std::floor (p);
        const auto i = (int64_t) base;
        const float y = at (i);
        return y + (at (i + 1) - y) * (float) (p - base);
    }

    int size() const noexcept { return (int) buffer.size(); }

private:
    float at (int64_t index) const noexcept { return buffer[(size_t) (index & mask)]; }

    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int32_t mask = 0;
    int32_t writePos = 0;
};
} // namespace ostra
