#pragma once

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
    float readCubic (double d) const noexcept;

    // Linear interpolation d positions before the most recent sample.
    float readLinear (double d) const noexcept;

    int size() const noexcept { return (int) buffer.size(); }

private:
    float at (int64_t index) const noexcept { return buffer[(size_t) (index & mask)]; }

    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int32_t mask = 0;
    int32_t writePos = 0;
};
} // namespace ostra
