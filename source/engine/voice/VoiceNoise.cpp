/*
 * Shapes a voice's white noise into a low-passed or high-passed colour and adds it to both
 * channels under a level ramp; setColour fixes the mode and coefficient that process then reads.
 */
#include "VoiceNoise.h"
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
void VoiceNoise::setColour (float c, double sampleRate) noexcept
{
    const float fs = (float) sampleRate;
    c = ostra::clampSafe (c, 0.0f, 1.0f);
    highPass = c >= 0.5f;
    // E.g. c = 0.25 stays low-pass at 200 × 2^3.3 ≈ 1970 Hz.
    const float fn = highPass ? 20.0f * std::exp2 (15.2f * (c - 0.5f)) : 200.0f * std::exp2 (13.2f * c);
    colourCoefficient = 1.0f - std::exp (-2.0f * 3.14159265358979f * std::min (fn, 0.45f * fs) / fs);
}

void VoiceNoise::process (float* left, float* right, int m, float levelStart, float levelEnd) noexcept
{
    const float kc = colourCoefficient;
    const float step = (levelEnd - levelStart) / (float) m;
    float lp = noiseLowpass;
    for (int i = 0; i < m; ++i)
    {
        const float white = nextWhite();
        lp += (white - lp) * kc;
        // Counting from i + 1, the last sample lands exactly on levelEnd.
        const float level = levelStart + step * (float) (i + 1);
        const float n = level * (highPass ? white - lp : lp);
        left[i] += n;
        right[i] += n;
    }
    // A non-finite state is reset to zero so later sub-blocks recover.
    noiseLowpass = std::isfinite (lp) ? lp : 0.0f;
}
} // namespace ostra
