#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
void DelayLine::setMaxDelay (int n)
{
    const int64_t wanted = (int64_t) std::max (n, 0) + 8;
    int64_t size = 1;
    while (size < wanted)
        size <<= 1;
    buffer.assign ((size_t) size, 0.0f);
    mask = (int32_t) (size - 1);
    writePos = 0;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
}

float DelayLine::readCubic (double d) const noexcept
{
    const double p = (double) writePos - 1.0 - std::max (d, 1.0);
    const double base = std::floor (p);
    const auto i = (int64_t) base;
    const auto t = (float) (p - base);
    const float y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * t + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * t
            + (y2 - y0) * 0.5f) * t
           + y1;
}

float DelayLine::readLinear (double d) const noexcept
{
    const double p = (double) writePos - 1.0 - d;
    const double base = std::floor (p);
    const auto i = (int64_t) base;
    const float y = at (i);
    return y + (at (i + 1) - y) * (float) (p - base);
}
} // namespace ostra
