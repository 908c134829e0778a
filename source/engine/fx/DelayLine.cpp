#include "DelayLine.h"

#include <algorithm>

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

} // namespace ostra
