#include "Chorus.h"

#include "engine/fx/DoubleSine.h"
#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ostra
{
namespace
{
// The longest tap, Wide's third at depth 1, reaches 12 + 2.6 + 5 = 19.6 ms.
constexpr double longestDelaySeconds = 0.05;

// Values match ChorusSettings::chorusMode, which process clamps to 0..3.
enum ChorusMode
{
    chorusOne = 0,
    chorusTwo = 1,
    wide = 2,
    flanger = 3
};

// Triangle in -1..1 of a phase, any real phase.
float triangle (double phase) noexcept
{
    // f is the phase's fractional part in [0, 1): f = 0 gives -1, f = 0.5 gives 1, and phase 1.25
    // gives f = 0.25, which maps to 0.
    const auto f = (float) (phase - std::floor (phase));
    return f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
}

// Delays in milliseconds of every tap on both channels (delays[c][j]); the sines of the
// wide and flanger sweeps are taken two at a time.
void tapDelaysMs (int mode, float depth, double phase, float (&delays)[2][Chorus::maxTaps]) noexcept
{
    // Only the wide case fills taps 1 and 2; the others write tap 0 alone.
    switch (mode)
    {
        case chorusOne:
        case chorusTwo:
        {
            const float sweep = (mode == chorusOne ? 3.6f : 4.14f) * depth;
            for (int c = 0; c < 2; ++c)
                delays[c][0] = 4.0f + sweep * triangle (phase + 0.5 * c);
            return;
        }
        case wide:
        {
            // Tap j of channel c at j/3 + c/6 of a turn: six taps, evenly spread.
            constexpr int taps = Chorus::maxTaps;
            // Flattened as taps * c + j so sines pair up; pair (2, 3) is channel 0 tap 2 and
            // channel 1 tap 0.
            double turns[2 * taps];
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < taps; ++j)
                    turns[taps * c + j] = twoPi * (j / 3.0 + phase + c / 6.0);
            for (int k = 0; k < 2 * taps; k += 2)
            {
                const Double2 s = sineOf (Double2 { turns[k], turns[k + 1] });
                for (int lane = 0; lane < 2; ++lane)
                {
                    const int c = (k + lane) / taps, j = (k + lane) % taps;
                    // Each tap has a base of 12 + 1.3 j ms and swings ±5 ms at depth 1; tap 2
                    // spans 9.6..19.6 ms.
                    delays[c][j] = 12.0f + 1.3f * (float) j + 5.0f * depth * (float) s[lane];
                }
            }
            return;
        }
        default:
        {
            // The right channel is a quarter turn later. With the depth floor of 0.02, zero depth
            // still sweeps 0.3..0.414 ms; depth 1 sweeps 0.3..6 ms.
            const Double2 s = sineOf (Double2 { twoPi * (phase + 0.0), twoPi * (phase + 0.25) });
            for (int c = 0; c < 2; ++c)
                delays[c][0] = 0.3f + 5.7f * std::max (depth, 0.02f) * (0.5f + 0.5f * (float) s[c]);
        }
    }
}
} // namespace

// All three smoothers ramp over 30 ms. setMaxDelay takes memory here, so a new rate needs a new
// prepare before process.
void Chorus::prepare (double rate, const Settings& defaults)
{
    sampleRate = rate;
    fade.prepare (rate);
    depth.reset (rate, 0.03, defaults.chorusDepth);
    feedback.reset (rate, 0.03, defaults.chorusFeedback);
    mix.reset (rate, 0.03, defaults.chorusMix);
    for (auto& line : lines)
        line.setMaxDelay ((int) (rate * longestDelaySeconds));
    reset();
}

// A tap delay of -1 makes the first read take its target at once instead of gliding up from zero.
void Chorus::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (int c = 0; c < 2; ++c)
    {
        tone[c] = 0.0f;
        flangerFeedback[c] = 0.0f;
        std::fill (std::begin (tapDelay[c]), std::end (tapDelay[c]), -1.0f);
    }
}

void Chorus::process (float* left, float* right, int numSamples, const ChorusSettings& s) noexcept
{
    const int mode = std::clamp ((int) s.chorusMode, 0, 3);
    const float depthTarget = std::clamp (s.chorusDepth, 0.0f, 1.0f);
    const float feedbackTarget = std::clamp (s.chorusFeedback, 0.0f, 1.0f);
    // While fully faded out the smoothers snap to their targets, so switching on does not ramp
    // from stale values.
    if (fade.level <= 0.0f)
    {
        depth.jump (depthTarget);
        feedback.jump (feedbackTarget);
        mix.jump (s.chorusMix);
    }

    // The increment is in cycles per sample; Chorus II runs 1.6 times faster. For example, 1 Hz at
    // 48 kHz gives about 2.08e-5 per sample.
    const double increment = std::clamp ((double) s.chorusRate, 0.0, 20.0) * (mode == chorusTwo ? 1.6 : 1.0) / sampleRate;
    // At 44.1 kHz a 9 kHz corner gives a coefficient of about 0.72; the 0.45-rate cap keeps the
    // corner below Nyquist at low rates.
    const double toneCorner = std::min (mode == chorusTwo ? 8000.0 : 9000.0, 0.45 * sampleRate);
    const auto toneCoefficient = (float) (1.0 - std::exp (-twoPi * toneCorner / sampleRate));
    const auto delaySmoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
    const auto samplesPerMs = (float) (sampleRate * 0.001);
    // Reading past tap 0 outside Wide would use entries tapDelaysMs did not fill.
    const int taps = mode == wide ? maxTaps : 1;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.chorusOn);
        const float d = depth.next (depthTarget);
        const float fb = feedback.next (feedbackTarget);
        const float m = mix.next (s.chorusMix);

        // The increment is at most 32 / sampleRate, so one subtraction keeps the phase in [0, 1).
        lfoPhase += increment;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
        float tapMs[2][maxTaps]; // every tap of both channels
        tapDelaysMs (mode, d, lfoPhase, tapMs);

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            float sum = 0.0f;
            for (int j = 0; j < taps; ++j)
            {
                const float target = std::max (tapMs[c][j], 0.3f) * samplesPerMs;
                float& smoothed = tapDelay[c][j];
                // The one-pole glide, with a 20 ms time constant, keeps a delay jump from
                // clicking.
                smoothed = smoothed < 0.0f ? target : smoothed + (target - smoothed) * delaySmoothing;
                sum += lines[c].readCubic (smoothed);
            }

            float w = sum;
            float lineInput = x;
            if (mode == wide)
            {
                // Scales the three summed taps back down.
                w = sum * 0.41666666f;
            }
            else if (mode == flanger)
            {
                // The previous sample's tap sum feeds back; tanh keeps the written value inside
                // (-1, 1) even at full feedback.
                lineInput = std::tanh (0.9f * fb * flangerFeedback[c] + x);
                flangerFeedback[c] = sum;
            }
            else
            {
                tone[c] += (sum - tone[c]) * toneCoefficient;
                w = tone[c];
            }
            // Written only after every tap is read, so the taps measure from the previous input.
            lines[c].push (lineInput);

            const float mixed = (1.0f - m) * x + m * w;
            // At level 0 the input passes untouched; at level 1 the full dry/wet mix is output.
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
