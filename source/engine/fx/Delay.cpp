#include "FxRackImpl.h"

#include "FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
double delayDivisionBeats (int index) noexcept
{
    static constexpr double beats[] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5,
                                        2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };
    return beats[std::clamp (index, 0, 11)];
}

void FxRack::Impl::resetDelay()
{
    for (auto& line : delay.lines)
        line.clear();
    delay.lowpass[0] = delay.lowpass[1] = 0.0f;
    delay.highpass[0] = delay.highpass[1] = 0.0f;
    delay.delayFirst = true;
}

// Stereo or ping-pong delay. The feedback path is band-limited and saturated, so
// even full feedback cannot grow; the output taps are the unfiltered line signal.
void FxRack::Impl::processDelay (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = delay;
    const double seconds = fx.delaySync ? delayDivisionBeats (fx.delayDivision) * 60.0 / std::max (fx.tempo, 20.0)
                                        : std::clamp ((double) fx.delayTime, 1.0, 4000.0) * 0.001;
    const double timeTarget = std::clamp (sampleRate * seconds, 2.0, 4.0 * sampleRate);
    const float feedbackTarget = std::clamp (fx.delayFeedback, 0.0f, 1.0f);

    const double tone = std::clamp ((double) fx.delayTone, 0.0, 1.0);
    const double lowCorner = tone < 0.5 ? 1000.0 * std::pow (6.0, 2.0 * tone) : 6000.0 * std::pow (3.0, 2.0 * (tone - 0.5));
    const double highCorner = tone < 0.5 ? 150.0 * std::pow (0.13333334, 2.0 * tone) : 20.0;
    const float lowTarget = onePoleCoefficient (sampleRate, lowCorner);
    const float highTarget = onePoleCoefficient (sampleRate, highCorner);

    if (s.delayFirst || s.fade.level <= 0.0f)
    {
        s.time.jump (timeTarget);
        s.delayFirst = false;
        s.feedback.jump (feedbackTarget);
        s.mix.jump (fx.delayMix);
    }
    if (s.fade.level <= 0.0f)
    {
        s.lowpassCoefficient.jump (lowTarget);
        s.highpassCoefficient.jump (highTarget);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.delayOn);
        const double time = s.time.next (timeTarget);
        const float g = 0.95f * s.feedback.next (feedbackTarget);
        const float mix = s.mix.next (fx.delayMix);
        const float cl = s.lowpassCoefficient.next (lowTarget);
        const float ch = s.highpassCoefficient.next (highTarget);

        // Read before this sample's write: one position less, so the echo arrives
        // exactly `time` samples after its source and stays on the tempo grid.
        const double reach = std::max (time - 1.0, 1.0);
        const float tapL = s.lines[0].readCubic (reach);
        const float tapR = s.lines[1].readCubic (reach);

        const float xL = left[i], xR = right[i];
        float inL = xL, inR = xR;
        float intoL = tapL, intoR = tapR;
        if (fx.delayPingPong)
        {
            intoL = tapR;
            intoR = tapL;
            inL = (xL + xR) * 0.5f;
            inR = 0.0f;
        }
        s.lowpass[0] += (intoL - s.lowpass[0]) * cl;
        s.lowpass[1] += (intoR - s.lowpass[1]) * cl;
        s.highpass[0] += (s.lowpass[0] - s.highpass[0]) * ch;
        s.highpass[1] += (s.lowpass[1] - s.highpass[1]) * ch;
        s.lines[0].push (std::tanh (s.lowpass[0] - s.highpass[0]) * g + inL);
        s.lines[1].push (std::tanh (s.lowpass[1] - s.highpass[1]) * g + inR);

        const float wet = wetGain (mix), dry = dryGain (mix);
        const float mixedL = dry * xL + wet * tapL;
        const float mixedR = dry * xR + wet * tapR;
        left[i] = xL + level * (mixedL - xL);
        right[i] = xR + level * (mixedR - xR);
    }
}
} // namespace ostra
