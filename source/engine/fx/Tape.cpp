#include "FxRackImpl.h"

#include "FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
// Wow (slow), wow, flutter, flutter.
constexpr double tapeLfoHz[4] = { 0.41, 0.93, 9.3, 6.1 };
constexpr float centreDelayMs = 20.0f; // the tape head's fixed latency
}

void FxRack::Impl::resetTape()
{
    auto& s = tape;
    for (auto& line : s.lines)
        line.clear();
    for (int c = 0; c < 2; ++c)
        s.lowpass1[c] = s.lowpass2[c] = s.highpass[c] = s.hiss1[c] = s.hiss2[c] = 0.0f;
    s.dropoutGain = s.dropoutTarget = 1.0f;
    s.dropoutCountdown = 0.0f;
}

// Tape: a modulated delay for wow and flutter, then age (high-pass, saturation,
// darkening, drop-outs) and filtered hiss. Fully wet.
void FxRack::Impl::processTape (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = tape;
    const float wowTarget = std::clamp (fx.tapeWow, 0.0f, 1.0f);
    const float flutterTarget = std::clamp (fx.tapeFlutter, 0.0f, 1.0f);
    const float ageTarget = std::clamp (fx.tapeAge, 0.0f, 1.0f);
    const float hissTarget = std::clamp (fx.tapeHiss, 0.0f, 1.0f);
    if (s.fade.level <= 0.0f)
    {
        s.wow.jump (wowTarget);
        s.flutter.jump (flutterTarget);
        s.age.jump (ageTarget);
        s.hiss.jump (hissTarget);
    }

    const double rate = sampleRate;
    const float hissHighCoefficient = onePoleCoefficient (rate, 7000.0);
    const float hissLowCoefficient = onePoleCoefficient (rate, 400.0);
    const auto m = (float) (rate * 0.001);
    const auto wanderStep = (float) (1.0 / (0.5 * rate));
    const auto dropoutStep = (float) (1.0 / (0.012 * rate));
    double lfoIncrement[4];
    for (int k = 0; k < 4; ++k)
        lfoIncrement[k] = tapeLfoHz[k] / rate;

    // Age filters and drive follow the smoothed age; worked out only when it moves.
    float lastAge = -1.0f, lowpassCoefficient = 0.0f, highpassCoefficient = 0.0f, drive = 1.0f;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.tapeOn);
        const float wow = s.wow.next (wowTarget);
        const float flutter = s.flutter.next (flutterTarget);
        const float age = s.age.next (ageTarget);
        const float hiss = s.hiss.next (hissTarget);

        float lfo[4];
        for (int k = 0; k < 4; ++k)
        {
            s.lfoPhase[k] += lfoIncrement[k];
            if (s.lfoPhase[k] >= 1.0)
                s.lfoPhase[k] -= 1.0;
            lfo[k] = (float) (twoPi * s.lfoPhase[k]);
        }

        s.wanderCountdown -= 1.0f;
        if (s.wanderCountdown <= 0.0f)
        {
            s.wanderTarget = nextNoise (noiseSeed);
            s.wanderCountdown = (toUnit (nextNoise (noiseSeed)) * 0.8f + 0.4f) * (float) rate; // 0.4 .. 1.2 s
        }
        s.wander += (s.wanderTarget - s.wander) * wanderStep;

        const float wowMs = (0.3f * std::sin (lfo[1] + 1.3f) + 0.5f * std::sin (lfo[0]) + 0.4f * s.wander) * 5.0f * wow;
        const float flutterMs = (0.5f * std::sin (lfo[3] + 0.7f) + std::sin (lfo[2])) * 0.06f * flutter;
        const float delaySamples = std::clamp ((wowMs + centreDelayMs + flutterMs) * m, 1.0f * m, 45.0f * m);

        if (age > 0.6f)
        {
            s.dropoutCountdown -= 1.0f;
            if (s.dropoutCountdown <= 0.0f)
            {
                const float r = nextNoise (noiseSeed);
                s.dropoutTarget = 1.0f;
                if ((age - 0.6f) * 2.5f * 0.25f > toUnit (r))
                    s.dropoutTarget = 0.3f + 0.4f * toUnit (nextNoise (noiseSeed));
                s.dropoutCountdown = (0.03f + 0.09f * toUnit (nextNoise (noiseSeed))) * (float) rate;
            }
        }
        else
        {
            s.dropoutTarget = 1.0f;
        }
        s.dropoutGain += (s.dropoutTarget - s.dropoutGain) * dropoutStep;

        if (age != lastAge)
        {
            lowpassCoefficient = onePoleCoefficient (rate, 18000.0 * std::pow (0.19444444, (double) age));
            highpassCoefficient = onePoleCoefficient (rate, 20.0 + 60.0 * age);
            drive = 1.0f + 1.5f * age;
            lastAge = age;
        }

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            s.lines[c].push (x);
            const float q = s.lines[c].readCubic (delaySamples);
            s.highpass[c] += (q - s.highpass[c]) * highpassCoefficient;
            const float t = std::tanh ((q - s.highpass[c]) * drive) / drive;
            s.lowpass1[c] += (t - s.lowpass1[c]) * lowpassCoefficient;
            s.lowpass2[c] += (s.lowpass1[c] - s.lowpass2[c]) * lowpassCoefficient;

            const float z = nextNoise (noiseSeed);
            s.hiss1[c] += (z - s.hiss1[c]) * hissHighCoefficient;
            s.hiss2[c] += (s.hiss1[c] - s.hiss2[c]) * hissLowCoefficient;
            const float hissed = (s.hiss1[c] - s.hiss2[c]) * hiss * 0.035f;

            const float mixed = hissed + s.lowpass2[c] * s.dropoutGain;
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
