/*
 * Reads a built table: getSample clamps the level, blends two neighbouring frames by position and,
 * within each frame, interpolates linearly between adjacent samples; getFrames copies level 0
 * frame after frame without guard samples.
 */
#include "Wavetable.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
float Wavetable::getSample (int level, float position, float phase) const noexcept
{
    if (data.empty())
        return 0.0f;

    level = juce::jlimit (0, numLevels - 1, level);
    position = position > 0.0f ? std::min (position, 1.0f) : 0.0f; // NaN reads frame 0

    const float fp = (float) (frameCount - 1) * position;
    int fi = (int) fp;
    // Keeps fi + 1 a valid frame: with 32 frames and position 1, fp is 31, so fi becomes 30 and a
    // blend weight of 1 reads frame 31.
    if (fi >= frameCount - 1)
        fi = std::max (frameCount - 2, 0);

    float t = phase * (float) frameSize;
    if (! (std::abs (t) < 1.0e9f)) // keeps the integer conversion defined
        t = 0.0f;
    // frameSize is a power of two, so the mask wraps the integer part into 0..2047; at 2047, d[s +
    // 1] is the guard sample.
    const int s = (int) t & (frameSize - 1);
    const float a = t - std::floor (t);

    auto readFrame = [&] (int f) noexcept
    {
        const float* d = frame (level, f);
        return d[s] + (d[s + 1] - d[s]) * a;
    };

    const float y0 = readFrame (fi);
    if (frameCount == 1)
        return y0;
    const float y1 = readFrame (fi + 1);
    return y0 + (y1 - y0) * (fp - (float) fi);
}

std::vector<float> Wavetable::getFrames() const
{
    std::vector<float> out;
    if (data.size() < (size_t) frameCount * frameStride)
        return out;
    out.reserve ((size_t) frameCount * frameSize);
    for (int f = 0; f < frameCount; ++f)
        out.insert (out.end(), frame (0, f), frame (0, f) + frameSize);
    return out;
}
} // namespace ostra
