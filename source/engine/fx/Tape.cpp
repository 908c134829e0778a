/*
 * Runs the tape one sample at a time. Wow and flutter move the read point of each channel's delay
 * around a 20 ms centre. The cubic read is high-passed, saturated by fastTanh and scaled back by
 * the drive, then low-passed twice, scaled by a random drop-out gain and added to band-limited
 * hiss. Age sets the filter corners and drive, recomputed only when it moves, and above 0.6 the
 * chance of drop-outs. One xorshift seed feeds the wander, the drop-outs and the hiss; reset
 * leaves it and the LFOs running. At full fade the output is fully wet.
 */
#include "Tape.h"

#include "engine/core/MathUtil.h"
#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// Wow (slow), wow, flutter, flutter.
constexpr double tapeLfoHz[] = { 0.41, 0.93, 9.3, 6.1 };
constexpr float centreDelayMs = 20.0f; // the tape head's fixed latency
// The read point is clamped to 45 ms, inside this 100 ms memory.
constexpr double longestDelaySeconds = 0.1;
}

void Tape::prepare (double rate, const Settings& defaults)
{
    sampleRate = rate;
    fade.prepare (rate);
    wow.reset (rate, 0.05, defaults.tapeWow);
    flutter.reset (rate, 0.05, defaults.tapeFlutter);
    age.reset (rate, 0.05, defaults.tapeAge);
    hiss.reset (rate, 0.05, defaults.tapeHiss);
    for (auto& line : lines)
        line.setMaxDelay ((int) (rate * longestDelaySeconds));
    reset();
}

void Tape::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (int c = 0; c < 2; ++c)
        lowpass1[c] = lowpass2[c] = highpass[c] = hiss1[c] = hiss2[c] = 0.0f;
    // Gain 1 means no drop-out. A countdown of 0 draws a new drop-out decision on the next sample
    // where age is above 0.6.
    dropoutGain = dropoutTarget = 1.0f;
    dropoutCountdown = 0.0f;
}

void Tape::process (float* left, float* right, int numSamples, const TapeSettings& s) noexcept
{
    const float wowTarget = std::clamp (s.tapeWow, 0.0f, 1.0f);
    const float flutterTarget = std::clamp (s.tapeFlutter, 0.0f, 1.0f);
    const float ageTarget = std::clamp (s.tapeAge, 0.0f, 1.0f);
    const float hissTarget = std::clamp (s.tapeHiss, 0.0f, 1.0f);
    // From silence the smoothers jump to the targets, so a fade-in does not glide from stale
    // values.
    if (fade.level <= 0.0f)
    {
        wow.jump (wowTarget);
        flutter.jump (flutterTarget);
        age.jump (ageTarget);
        hiss.jump (hissTarget);
    }

    const double rate = sampleRate;
    const float hissHighCoefficient = onePoleCoefficient (rate, 7000.0);
    const float hissLowCoefficient = onePoleCoefficient (rate, 400.0);
    // The rate expressed as samples per millisecond.
    const auto m = (float) (rate * 0.001);
    // A per-sample glide fraction of 1/(0.5·rate) gives the wander a time constant of about half a
    // second; dropoutStep gives the drop-out gain about 12 ms.
    const auto wanderStep = (float) (1.0 / (0.5 * rate));
    const auto dropoutStep = (float) (1.0 / (0.012 * rate));
    double lfoIncrement[numLfos];
    for (int k = 0; k < numLfos; ++k)
        lfoIncrement[k] = tapeLfoHz[k] / rate;

    // Age filters and drive follow the smoothed age; worked out only when it moves.
    float lastAge = -1.0f, lowpassCoefficient = 0.0f, highpassCoefficient = 0.0f, drive = 1.0f;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.tapeOn);
        const float w = wow.next (wowTarget);
        const float f = flutter.next (flutterTarget);
        const float a = age.next (ageTarget);
        const float h = hiss.next (hissTarget);

        float lfo[numLfos];
        for (int k = 0; k < numLfos; ++k)
        {
            lfoPhase[k] += lfoIncrement[k];
            if (lfoPhase[k] >= 1.0)
                lfoPhase[k] -= 1.0;
            lfo[k] = (float) (twoPi * lfoPhase[k]);
        }

        wanderCountdown -= 1.0f;
        if (wanderCountdown <= 0.0f)
        {
            // A new random wander target in −1..1.
            wanderTarget = nextNoise (noiseSeed);
            wanderCountdown = (toUnit (nextNoise (noiseSeed)) * 0.8f + 0.4f) * (float) rate; // 0.4 .. 1.2 s
        }
        wander += (wanderTarget - wander) * wanderStep;

        // The wow terms peak at 0.3 + 0.5 + 0.4 = 1.2, times 5 ms, so wow reaches ±6 ms at full
        // setting. Flutter peaks at 1.5 × 0.06 = ±0.09 ms.
        const float wowMs = (0.3f * std::sin (lfo[1] + 1.3f) + 0.5f * std::sin (lfo[0]) + 0.4f * wander) * 5.0f * w;
        const float flutterMs = (0.5f * std::sin (lfo[3] + 0.7f) + std::sin (lfo[2])) * 0.06f * f;
        // At full wow and flutter the delay stays within about 13.9..26.1 ms, inside the 1..45 ms
        // clamp.
        const float delaySamples = std::clamp ((wowMs + centreDelayMs + flutterMs) * m, 1.0f * m, 45.0f * m);

        if (a > 0.6f)
        {
            dropoutCountdown -= 1.0f;
            if (dropoutCountdown <= 0.0f)
            {
                const float r = nextNoise (noiseSeed);
                dropoutTarget = 1.0f;
                // (a − 0.6) × 2.5 maps age 0.6..1 to 0..1, and × 0.25 caps the chance at 25% per
                // check. At age 1 a drop-out starts when toUnit(r) < 0.25, with a gain target of
                // 0.3..0.7.
                if ((a - 0.6f) * 2.5f * 0.25f > toUnit (r))
                    dropoutTarget = 0.3f + 0.4f * toUnit (nextNoise (noiseSeed));
                // The next check comes after 30..120 ms.
                dropoutCountdown = (0.03f + 0.09f * toUnit (nextNoise (noiseSeed))) * (float) rate;
            }
        }
        else
        {
            // Below age 0.6 the gain glides back to 1.
            dropoutTarget = 1.0f;
        }
        dropoutGain += (dropoutTarget - dropoutGain) * dropoutStep;

        if (a != lastAge)
        {
            // The low-pass corner falls from 18 kHz at age 0 to 3.5 kHz at age 1, the high-pass
            // rises from 20 to 80 Hz, and the drive from 1 to 2.5.
            lowpassCoefficient = onePoleCoefficient (rate, 18000.0 * std::pow (0.19444444, (double) a));
            highpassCoefficient = onePoleCoefficient (rate, 20.0 + 60.0 * a);
            drive = 1.0f + 1.5f * a;
            lastAge = a;
        }

        // Only the first two lanes are used; the other two stay zero.
        Float4 driven {};
        for (int c = 0; c < 2; ++c)
        {
            lines[c].push (channels[c][i]);
            const float q = lines[c].readCubic (delaySamples);
            highpass[c] += (q - highpass[c]) * highpassCoefficient;
            driven[c] = (q - highpass[c]) * drive;
        }
        const Float4 saturated = fastTanh (driven); // both channels in one register

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            // Dividing by the drive restores unit gain for small signals, where tanh is nearly
            // linear.
            const float t = saturated[c] / drive;
            // Two identical one-poles in series darken the tape signal.
            lowpass1[c] += (t - lowpass1[c]) * lowpassCoefficient;
            lowpass2[c] += (lowpass1[c] - lowpass2[c]) * lowpassCoefficient;

            const float z = nextNoise (noiseSeed);
            hiss1[c] += (z - hiss1[c]) * hissHighCoefficient;
            hiss2[c] += (hiss1[c] - hiss2[c]) * hissLowCoefficient;
            // The 400 Hz low-pass of the 7 kHz low-passed noise is subtracted, leaving a band of
            // hiss scaled to 0.035 at full setting.
            const float hissed = (hiss1[c] - hiss2[c]) * h * 0.035f;

            // The drop-out gain scales only the tape signal, not the hiss.
            const float mixed = hissed + lowpass2[c] * dropoutGain;
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
