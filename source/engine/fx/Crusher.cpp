/*
 * A bit crusher: a sample-and-hold whose length is set by the smoothed rate, then rounding to
 * 2^bits / 2 steps per unit. The results are mixed with the dry signal and crossfaded by the
 * switch fade. The hold counter keeps its fraction across blocks.
 */
#include "Crusher.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
void Crusher::prepare (double sampleRate, const Settings& defaults) noexcept
{
    fade.prepare (sampleRate);
    bits.reset (sampleRate, 0.02, defaults.crushBits);
    rate.reset (sampleRate, 0.02, defaults.crushRate);
    mix.reset (sampleRate, 0.02, defaults.crushMix);
    reset();
}

void Crusher::reset() noexcept
{
    counter = 0.0f;
    held[0] = held[1] = 0.0f;
}

void Crusher::process (float* left, float* right, int numSamples, const CrusherSettings& s) noexcept
{
    const float bitsTarget = std::clamp (s.crushBits, 1.0f, 16.0f);
    const float rateTarget = std::clamp (s.crushRate, 0.0f, 1.0f);
    if (fade.level <= 0.0f)
    {
        bits.jump (bitsTarget);
        rate.jump (rateTarget);
        mix.jump (s.crushMix);
    }

    // Hold length and step count change only while their smoothers move.
    float lastRate = -1.0f, hold = 1.0f, lastBits = -1.0f, steps = 1.0f;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.crushOn);
        const float b = bits.next (bitsTarget);
        const float r = rate.next (rateTarget);
        const float m = mix.next (s.crushMix);

        // Recomputes the power only when the smoothed rate changes. r = 0 holds 1 sample, r = 0.5
        // about 7.75, and r = 1 holds 60.
        if (r != lastRate)
        {
            hold = std::pow (60.0f, r);
            lastRate = r;
        }
        counter += 1.0f;
        if (hold <= counter)
        {
            // Subtracting rather than zeroing keeps the fraction, so fractional holds average out.
            counter -= hold;
            held[0] = left[i];
            held[1] = right[i];
        }
        else if (hold <= 1.0001f)
        {
            held[0] = left[i];
            held[1] = right[i];
        }

        if (b != lastBits)
        {
            // For example, bits 3 gives 4 steps, so 0.3 becomes round(1.2) / 4 = 0.25; bits 1
            // leaves only -1, 0 and 1.
            steps = std::exp2 (b) * 0.5f;
            lastBits = b;
        }
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const float w = std::round (steps * held[c]) / steps; // halves away from zero
            const float mixed = x + m * (w - x);
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
