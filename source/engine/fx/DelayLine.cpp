/*
 * Sizes and clears the power-of-two circular buffers that DelayLine indexes with a mask.
 */
#include "DelayLine.h"

#include <algorithm>

namespace ostra
{
int32_t delayBufferLength (int n) noexcept
{
    // For example, n = 1000 wants 1008 and gets 1024; a negative n counts as 0.
    const int64_t wanted = (int64_t) std::max (n, 0) + 8;
    int64_t size = 1;
    while (size < wanted)
        size <<= 1;
    return (int32_t) size;
}

void DelayLine::setMaxDelay (int n)
{
    const int32_t size = delayBufferLength (n);
    buffer.assign ((size_t) size, 0.0f);
    mask = size - 1;
    writePos = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
}
} // namespace ostra
