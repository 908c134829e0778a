/*
 * Runs the phaser one sample at a time. Each sample advances the fade and the depth, feedback and
 * mix smoothers, then steps the sine LFO; every fourth sample it recomputes one all-pass
 * coefficient per channel on a logarithmic sweep. Each channel's input, plus scaled feedback from
 * the chain's last output, passes through six first-order all-passes. The result is mixed with the
 * dry signal and blended in by the fade level. prepare must run before process so the rate, fade
 * step and smoothers are set, and reset clears only filter memory.
 */
#include "Phaser.h"

#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <juce_core/juce_core.h>

namespace ostra
{
namespace
{
constexpr int coefficientInterval = 4; // samples between all-pass coefficient updates
}

void Phaser::prepare (double rate, const Settings& defaults) noexcept
{
    sampleRate = rate;
    fade.prepare (rate);
    depth.reset (rate, 0.03, defaults.phaserDepth);
    feedback.reset (rate, 0.03, defaults.phaserFeedback);
    mix.reset (rate, 0.03, defaults.phaserMix);
    reset();
}

void Phaser::reset() noexcept
{
    for (auto& channel : allpass)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    lastOut[0] = lastOut[1] = 0.0f;
    updateCounter = 0;
}

void Phaser::process (float* left, float* right, int numSamples, const PhaserSettings& s) noexcept
{
    const float feedbackTarget = std::clamp (s.phaserFeedback, 0.0f, 1.0f);
    // While the stage is silent the smoothers jump to the targets, so a fade-in does not sweep
    // from stale values.
    if (fade.level <= 0.0f)
    {
        depth.jump (s.phaserDepth);
        feedback.jump (feedbackTarget);
        mix.jump (s.phaserMix);
    }

    // The rate is clamped to 0..20 Hz and turned into a phase step per sample: 1 Hz at 48 kHz
    // steps by 1/48000.
    const double increment = std::clamp ((double) s.phaserRate, 0.0, 20.0) / sampleRate;
    const float lowLog = std::log (200.0f), highLog = std::log (6000.0f);
    const auto rate = (float) sampleRate;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.phaserOn);
        const float d = depth.next (s.phaserDepth);
        const float fb = feedback.next (feedbackTarget);
        const float m = mix.next (s.phaserMix);

        lfoPhase += increment;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;

        // Control rate: the sweep only needs the coefficients every few samples.
        if (updateCounter == 0)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float lfo = std::sin ((float) (twoPi * (lfoPhase + 0.25 * c)));
                // d * lfo spans -d..d, so the corner sits at 0.5 ± 0.5d of the log span: depth 1
                // sweeps 200..6000 Hz, and depth 0 holds about 1095 Hz, their geometric mean.
                const float fc = std::exp (lowLog + (highLog - lowLog) * (0.5f + 0.5f * d * lfo));
                // Capping the corner at 0.45 of the rate keeps the tangent finite; a corner at a
                // quarter of the rate gives t = 1 and a coefficient of 0.
                const float t = std::tan (juce::MathConstants<float>::pi * std::min (fc, 0.45f * rate) / rate);
                coefficient[c] = (t - 1.0f) / (t + 1.0f);
            }
        }
        updateCounter = (updateCounter + 1) % coefficientInterval;

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const float a = coefficient[c];
            // All-passes have unit gain, so the 0.85 factor keeps the loop gain below one even at
            // full feedback.
            float u = x + 0.85f * fb * lastOut[c];
            for (auto& state : allpass[c])
            {
                // Transposed first-order all-pass: y = a·u + s, then s = u − a·y, stage after
                // stage.
                const float y = a * u + state;
                state = u - a * y;
                u = y;
            }
            lastOut[c] = u;
            const float mixed = (1.0f - m) * x + m * u;
            // Level 0 leaves the input untouched and level 1 gives the full mix.
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
