#pragma once

#include "engine/fx/DelayLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostra
{
// N delay lines of one length that are written together, once a sample: one buffer of
// frames of N samples, so a sample's writes are one frame and the lines share their
// write position. Reads are DelayLine's, line by line. Memory is taken only in
// setMaxDelay (prepare time).
template <int N>
class DelayLineBank
{
public:
    void setMaxDelay (int n)
    {
        const int32_t length = delayBufferLength (n);
        buffer.assign ((size_t) length * N, 0.0f);
        mask = length - 1;
        writePos = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
    }

    void push (const float (&frame)[N]) noexcept
    {
        std::copy (frame, frame + N, buffer.data() + (size_t) writePos * N);
        writePos = (writePos + 1) & mask;
    }

    // Line k's sample d positions before its most recently written one.
    float readInt (int k, int d) const noexcept { return at (k, writePos - 1 - d); }

    // Line k, linear interpolation d positions before its most recent sample.
    float readLinear (int k, double d) const noexcept
    {
        return interpolateLinear ((double) writePos - 1.0 - d, [this, k] (int64_t i) { return at (k, i); });
    }

private:
    float at (int k, int64_t index) const noexcept { return buffer[(size_t) (index & mask) * N + (size_t) k]; }

    std::vector<float> buffer = std::vector<float> (N, 0.0f);
    int32_t mask = 0;
    int32_t writePos = 0;
};
} // namespace ostra
