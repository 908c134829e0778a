/*
 * Runs the reverb one sample at a time. The input is pre-delayed, high-passed at 90 Hz and sent
 * through four all-pass diffusers per channel into an eight-line feedback delay network. Each line
 * is read at an LFO-modulated length, damped by a one-pole low-pass and scaled by its decay gain,
 * then mixed back through a Householder matrix. prepare sizes every delay memory from the rate and
 * then calls reset. setTimes recomputes the line gains and damping at control rate, and the
 * timesSize, timesDecay and timesDamping fields record the values they were set for, so unchanged
 * settings skip the work.
 */
#include "Reverb.h"

#include "engine/fx/DoubleSine.h"
#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
constexpr int numLines = Reverb::numLines;
constexpr double preDelaySeconds = 0.3, diffuserSeconds = 0.03, lineSeconds = 0.32; // the longest each is asked for
// Mutually prime-ish lengths keep the echo density even.
constexpr float lineMs[numLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.7f, 73.1f };
// Slow, unrelated LFOs on the line lengths break up metallic ringing.
constexpr double lineLfoHz[numLines] = { 0.11, 0.23, 0.17, 0.31, 0.13, 0.27, 0.19, 0.37 };
// One row per channel, in milliseconds before the size scaling.
constexpr float diffuserMs[2][Reverb::numDiffusers] = { { 4.77f, 3.59f, 12.73f, 9.30f }, { 5.13f, 3.17f, 11.91f, 8.63f } };
// This is the all-pass gain of each diffuser, and it also sets how far size stretches the diffuser
// lengths.
constexpr float diffusion = 0.6f;
constexpr uint32_t timesInterval = 32; // samples between decay-gain updates
} // namespace

void Reverb::prepare (double rate, const Settings& defaults)
{
    sampleRate = rate;
    fade.prepare (rate);
    size.reset (rate, 0.25, defaults.reverbSize);
    decay.reset (rate, 0.05, defaults.reverbDecay);
    damping.reset (rate, 0.05, defaults.reverbDamping);
    mix.reset (rate, 0.03, defaults.reverbMix);
    preDelayMs.reset (rate, 0.1, defaults.reverbPreDelay);
    for (auto& line : preDelay)
        line.setMaxDelay ((int) (rate * preDelaySeconds));
    diffusers.setMaxDelay ((int) (rate * diffuserSeconds));
    lines.setMaxDelay ((int) (rate * lineSeconds));
    reset();
}

void Reverb::reset() noexcept
{
    for (auto& line : preDelay)
        line.clear();
    diffusers.clear();
    lines.clear();
    for (int k = 0; k < numLines; ++k)
    {
        dampingState[k] = 0.0f;
        const double start = 0.37 * k;
        lfoPhase[k] = start - std::floor (start); // same sine, phase kept below 1
    }
    inputHighpass[0] = inputHighpass[1] = 0.0f;
    updateCounter = 0;
    // −1 lies outside the clamped 0..1 range, so the next control-rate check always recomputes the
    // gains.
    timesSize = timesDecay = timesDamping = -1.0f;
}

void Reverb::setTimes (float sizeValue, float decayValue, float dampingValue) noexcept
{
    // Decay 0 gives 0.3 s and decay 1 gives 0.3 × 200 = 60 s.
    const double rt = 0.3 * std::pow (200.0, std::pow ((double) decayValue, 1.2)); // 0.3 s .. 60 s
    const double stretch = 1.7 * sizeValue + 0.3;
    for (int k = 0; k < numLines; ++k)
        gain[k] = (float) std::pow (10.0, -3.0 * stretch * lineMs[k] * 0.001 / rt);
    // Damping 0 puts the corner at 18 kHz and damping 1 at 1.5 kHz, both capped at 0.45 of the
    // rate.
    dampingCoefficient = onePoleCoefficient (sampleRate, 18000.0 * std::pow (1.0 / 12.0, (double) dampingValue));
}

void Reverb::process (float* left, float* right, int numSamples, const ReverbSettings& s) noexcept
{
    const float sizeTarget = std::clamp (s.reverbSize, 0.0f, 1.0f);
    const float decayTarget = std::clamp (s.reverbDecay, 0.0f, 1.0f);
    const float dampingTarget = std::clamp (s.reverbDamping, 0.0f, 1.0f);
    const float preDelayTarget = std::clamp (s.reverbPreDelay, 0.0f, 250.0f);
    // From silence, the smoothers jump and the gains are set at once for the targets, so a fade-in
    // starts with the right decay.
    if (fade.level <= 0.0f)
    {
        size.jump (sizeTarget);
        decay.jump (decayTarget);
        damping.jump (dampingTarget);
        mix.jump (s.reverbMix);
        preDelayMs.jump (preDelayTarget);
        setTimes (sizeTarget, decayTarget, dampingTarget);
        timesSize = sizeTarget;
        timesDecay = decayTarget;
        timesDamping = dampingTarget;
    }

    // This one-pole low-pass at 90 Hz is subtracted from the input below, leaving a high-pass.
    const auto highpassCoefficient = (float) (1.0 - std::exp (-twoPi * std::min (90.0, 0.45 * sampleRate) / sampleRate));
    const double samplesPerMs = sampleRate * 0.001;
    double lfoIncrement[numLines];
    for (int k = 0; k < numLines; ++k)
        lfoIncrement[k] = lineLfoHz[k] / sampleRate;

    // What follows the smoothed size, worked out again only while it moves.
    float sizeDone = -1.0f;
    int diffuserLength[2][numDiffusers] {};
    double lineStretched[numLines] {};

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.reverbOn);
        const float sz = size.next (sizeTarget);
        const float dc = decay.next (decayTarget);
        const float dm = damping.next (dampingTarget);
        const float m = mix.next (s.reverbMix);
        const float pre = preDelayMs.next (preDelayTarget);

        // Control rate: the line gains and damping follow the smoothed settings.
        if (updateCounter == 0 && (sz != timesSize || dc != timesDecay || dm != timesDamping))
        {
            // This runs on every 32nd sample, and only when a smoothed value differs from the
            // values the gains were set for.
            setTimes (sz, dc, dm);
            timesSize = sz;
            timesDecay = dc;
            timesDamping = dm;
        }
        updateCounter = (updateCounter + 1) % timesInterval;

        if (sz != sizeDone)
        {
            // The scale runs from 0.6 to 1.2 with size. Each length is at least one sample,
            // because readInt reads length − 1.
            const float diffuserScale = diffusion * sz + 0.6f;
            for (int c = 0; c < 2; ++c)
                for (int d = 0; d < numDiffusers; ++d)
                    diffuserLength[c][d] = std::max (1, (int) (samplesPerMs * diffuserMs[c][d] * diffuserScale));
            // The stretch runs from 0.3 to 2.0, matching setTimes, so the gains and lengths agree.
            const double stretch = 1.7 * sz + 0.3;
            for (int k = 0; k < numLines; ++k)
                lineStretched[k] = lineMs[k] * stretch;
            sizeDone = sz;
        }

        const float x[2] = { left[i], right[i] };
        const double preDelaySamples = pre * samplesPerMs;
        float diffused[2];
        float diffuserInput[2 * numDiffusers];
        for (int c = 0; c < 2; ++c)
        {
            preDelay[c].push (x[c]);
            // Below one sample the pre-delay memory is bypassed and the input is used directly.
            const float u = preDelaySamples >= 1.0 ? preDelay[c].readLinear (preDelaySamples) : x[c];
            inputHighpass[c] += (u - inputHighpass[c]) * highpassCoefficient;
            float v = u - inputHighpass[c];
            for (int d = 0; d < numDiffusers; ++d)
            {
                const int line = c * numDiffusers + d;
                const float z = diffusers.readInt (line, diffuserLength[c][d] - 1); // written `length` samples ago
                const float w = v + diffusion * z;
                diffuserInput[line] = w;
                // Schroeder all-pass: the output is the delayed value minus g times the value
                // written in.
                v = z - diffusion * w;
            }
            diffused[c] = v;
        }
        // All eight diffuser inputs are pushed together after every read, so this sample's reads
        // see only earlier samples.
        diffusers.push (diffuserInput);

        // The line LFOs: a float angle each, as the sines were always taken.
        double sine[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            // The phase wraps below 1, so its double keeps precision over long runs.
            lfoPhase[k] += lfoIncrement[k];
            if (lfoPhase[k] >= 1.0)
                lfoPhase[k] -= 1.0;
            sine[k] = (double) (float) (twoPi * lfoPhase[k]);
        }
        for (int k = 0; k < numLines; k += 2)
        {
            const Double2 pair = sineOf (Double2 { sine[k], sine[k + 1] });
            sine[k] = (double) (float) pair[0];
            sine[k + 1] = (double) (float) pair[1];
        }

        float y[numLines];
        float sum = 0.0f;
        for (int k = 0; k < numLines; ++k)
        {
            // Each line's length swings ±0.25 ms around its stretched length.
            const double delaySamples = samplesPerMs * (lineStretched[k] + 0.25 * sine[k]);
            const float tap = lines.readLinear (k, delaySamples);
            dampingState[k] += (tap - dampingState[k]) * dampingCoefficient;
            y[k] = dampingState[k] * gain[k];
            sum += y[k];
        }
        float feedback[numLines];
        // Subtracting 2/8 of the sum is the Householder reflection. Left input feeds the even
        // lines and right input the odd ones, at half level.
        for (int k = 0; k < numLines; ++k)
            feedback[k] = y[k] - 0.25f * sum + 0.5f * diffused[k & 1];
        lines.push (feedback);

        // Each output takes every line with its own sign pattern, scaled by 0.6.
        const float wet[2] = { 0.6f * (y[0] - y[1] + y[2] - y[3] + y[4] + y[5] - y[6] - y[7]),
                               0.6f * (y[0] + y[1] - y[2] - y[3] - y[4] + y[5] + y[6] - y[7]) };
        // At mix 0.5 both gains are 1; at mix 0 the dry gain is 1 and the wet gain 0.
        const float wetLevel = wetGain (m), dryLevel = dryGain (m);
        for (int c = 0; c < 2; ++c)
        {
            const float mixed = dryLevel * x[c] + wetLevel * wet[c];
            // The fade level blends from the untouched input to the mix.
            channels[c][i] = x[c] + level * (mixed - x[c]);
        }
    }
}
} // namespace ostra
