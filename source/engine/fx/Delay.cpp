/*
 * A stereo or ping-pong delay. The time comes from a tempo-synced division or from milliseconds,
 * and a double-precision smoother carries it in samples. Each sample reads both lines before
 * writing. The feedback is band-limited by a low-pass minus a lower low-pass, saturated, and
 * scaled by at most 0.95 before it is added to the input. The output mixes dry with the unfiltered
 * taps through wetGain and dryGain, then the switch fade. reset makes the next block take its time
 * at once.
 */
#include "Delay.h"

#include "engine/core/MathUtil.h"
#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// process caps the time at 4 s of samples, so the line always holds it.
constexpr double longestDelaySeconds = 4.2; // the longest division at the slowest tempo, and some
}

// Any index maps into the table; for example, index 8 is 1 beat and -3 is 0.125.
double delayDivisionBeats (int index) noexcept
{
    static constexpr double beats[] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5,
                                        2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };
    return beats[std::clamp (index, 0, 11)];
}

void Delay::prepare (double rate, const Settings& defaults)
{
    sampleRate = rate;
    fade.prepare (rate);
    time.reset (rate, 0.12, 0.0);
    feedback.reset (rate, 0.03, defaults.delayFeedback);
    mix.reset (rate, 0.03, defaults.delayMix);
    lowpassCoefficient.reset (rate, 0.03, 0.5f);
    highpassCoefficient.reset (rate, 0.03, 0.01f);
    for (auto& line : lines)
        line.setMaxDelay ((int) (rate * longestDelaySeconds));
    reset();
}

void Delay::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    lowpass[0] = lowpass[1] = 0.0f;
    highpass[0] = highpass[1] = 0.0f;
    delayFirst = true;
}

void Delay::process (float* left, float* right, int numSamples, const DelaySettings& s) noexcept
{
    // For example, 1 beat at 120 BPM is 0.5 s; tempo is floored at 20 BPM.
    const double seconds = s.delaySync ? delayDivisionBeats (s.delayDivision) * 60.0 / std::max (s.tempo, 20.0)
                                       : std::clamp ((double) s.delayTime, 1.0, 4000.0) * 0.001;
    // For example, 0.5 s at 48 kHz is 24000 samples, clamped to 2..4 s of samples.
    const double timeTarget = std::clamp (sampleRate * seconds, 2.0, 4.0 * sampleRate);
    const float feedbackTarget = std::clamp (s.delayFeedback, 0.0f, 1.0f);

    const double tone = std::clamp ((double) s.delayTone, 0.0, 1.0);
    // Below tone 0.5 the low-pass rises from 1 to 6 kHz while the high-pass falls from 150 to 20
    // Hz. Above 0.5 the low-pass rises to 18 kHz and the high-pass stays at 20 Hz.
    const double lowCorner = tone < 0.5 ? 1000.0 * std::pow (6.0, 2.0 * tone) : 6000.0 * std::pow (3.0, 2.0 * (tone - 0.5));
    const double highCorner = tone < 0.5 ? 150.0 * std::pow (0.13333334, 2.0 * tone) : 20.0;
    const float lowTarget = onePoleCoefficient (sampleRate, lowCorner);
    const float highTarget = onePoleCoefficient (sampleRate, highCorner);

    // The time smoother starts at 0, so without this the first block would sweep up from no delay.
    if (delayFirst || fade.level <= 0.0f)
    {
        time.jump (timeTarget);
        delayFirst = false;
        feedback.jump (feedbackTarget);
        mix.jump (s.delayMix);
    }
    if (fade.level <= 0.0f)
    {
        lowpassCoefficient.jump (lowTarget);
        highpassCoefficient.jump (highTarget);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = fade.advance (s.delayOn);
        const double t = time.next (timeTarget);
        // The 0.95 factor keeps loop gain below one even at full feedback.
        const float g = 0.95f * feedback.next (feedbackTarget);
        const float m = mix.next (s.delayMix);
        const float cl = lowpassCoefficient.next (lowTarget);
        const float ch = highpassCoefficient.next (highTarget);

        // Read before this sample's write: one position less, so the echo arrives
        // exactly `time` samples after its source and stays on the tempo grid.
        const double reach = std::max (t - 1.0, 1.0);
        const float tapL = lines[0].readCubic (reach);
        const float tapR = lines[1].readCubic (reach);

        const float xL = left[i], xR = right[i];
        float inL = xL, inR = xR;
        float intoL = tapL, intoR = tapR;
        // Each line is fed by the other's tap, and only the left gets the mono input, so echoes
        // alternate sides.
        if (s.delayPingPong)
        {
            intoL = tapR;
            intoR = tapL;
            inL = (xL + xR) * 0.5f;
            inR = 0.0f;
        }
        // Subtracting the lower low-pass leaves a band-pass for the feedback.
        lowpass[0] += (intoL - lowpass[0]) * cl;
        lowpass[1] += (intoR - lowpass[1]) * cl;
        highpass[0] += (lowpass[0] - highpass[0]) * ch;
        highpass[1] += (lowpass[1] - highpass[1]) * ch;
        // Both channels' saturation in one register.
        const Float4 saturated = fastTanh (Float4 { lowpass[0] - highpass[0], lowpass[1] - highpass[1], 0.0f, 0.0f });
        // The saturated feedback is added to this sample's input.
        lines[0].push (saturated[0] * g + inL);
        lines[1].push (saturated[1] * g + inR);

        const float wet = wetGain (m), dry = dryGain (m);
        const float mixedL = dry * xL + wet * tapL;
        const float mixedR = dry * xR + wet * tapR;
        // At fade level 0 the input passes through unchanged.
        left[i] = xL + level * (mixedL - xL);
        right[i] = xR + level * (mixedR - xR);
    }
}
} // namespace ostra
