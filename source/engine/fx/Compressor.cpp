/*
 * A stereo-linked compressor, computed per sample. The smoothed amount sets the threshold, the
 * ratio slope and the make-up gain. A peak envelope drives a soft-knee gain computer in dB. Two
 * followers with different speeds smooth the reduction, and they are blended before a soft clip.
 * The dry/wet mix and the switch fade are applied last.
 */
#include "Compressor.h"

#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
void Compressor::prepare (double rate, const Settings& defaults) noexcept
{
    sampleRate = rate;
    fade.prepare (rate);
    amount.reset (rate, 0.03, defaults.compAmount);
    mix.reset (rate, 0.03, defaults.compMix);
    reset();
}

void Compressor::reset() noexcept
{
    envelope = 0.0f;
    fastReduction = slowReduction = 0.0f;
}

void Compressor::process (float* left, float* right, int numSamples, const CompressorSettings& s) noexcept
{
    const float amountTarget = std::clamp (s.compAmount, 0.0f, 1.0f);
    if (fade.level <= 0.0f)
    {
        amount.jump (amountTarget);
        mix.jump (s.compMix);
    }

    const double rate = sampleRate;
    // The times in seconds are the attack and release of the detector and of each follower.
    const float detectAttack = smoothingCoefficient (rate, 0.002), detectRelease = smoothingCoefficient (rate, 0.12);
    const float fastAttack = smoothingCoefficient (rate, 0.005), fastRelease = smoothingCoefficient (rate, 0.08);
    const float slowAttack = smoothingCoefficient (rate, 0.02), slowRelease = smoothingCoefficient (rate, 0.9);

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.compOn);
        const float c = amount.next (amountTarget);
        const float m = mix.next (s.compMix);

        // Amount 0 gives -6 dB and a ratio of 2 (slope 0.5). Amount 0.5 gives -21 dB, a ratio of 5
        // (slope 0.8) and 7.2 dB of make-up. Amount 1 would give 21 dB of make-up, capped at 12.
        const float threshold = -6.0f - 30.0f * c;
        const float slope = 1.0f - 1.0f / (2.0f + 6.0f * c);
        const float makeUp = threshold < -12.0f ? std::min ((-12.0f - threshold) * slope, 12.0f) : 0.0f;

        const float xL = left[i], xR = right[i];
        // Both channels share one detector, so they get the same gain.
        const float peak = std::max (std::abs (xL), std::abs (xR));
        envelope += (peak - envelope) * (peak > envelope ? detectAttack : detectRelease);

        // The small offset keeps log10 off zero on silence.
        const float over = 20.0f * std::log10 (envelope + 1.0e-9f) - threshold;
        float reduction = 0.0f;
        // The knee spans -3 to +3 dB around the threshold, and its quadratic meets the linear part
        // at 3 * slope. For example, a slope of 0.5 and 6 dB over gives a 3 dB reduction.
        if (over >= 3.0f)
            reduction = slope * over;
        else if (over > -3.0f)
            reduction = slope * (over + 3.0f) * (over + 3.0f) / 12.0f;

        fastReduction += (reduction - fastReduction) * (reduction > fastReduction ? fastAttack : fastRelease);
        slowReduction += (reduction - slowReduction) * (reduction > slowReduction ? slowAttack : slowRelease);

        // The reduction is blended 65% fast and 35% slow, then dB are converted to linear gain.
        const float gain = std::pow (10.0f, (makeUp - (0.35f * slowReduction + 0.65f * fastReduction)) * 0.05f);
        const float yL = softClip (gain * xL), yR = softClip (gain * xR);
        left[i] = xL + level * ((1.0f - m) * xL + m * yL - xL);
        right[i] = xR + level * ((1.0f - m) * xR + m * yR - xR);
    }
}
} // namespace ostra
