/*
 * A saturation stage. Settings pass through the kept StageDefaults guard, then each sample drives
 * one of four shapers with 0..36 dB of gain and a matching make-up. The shaped signal goes through
 * a 10 Hz DC blocker and a smoothed tone low-pass, then is blended by mix and the switch fade.
 * While off and faded out, samples are left untouched. After each block, a non-finite filter state
 * clears the filters.
 */
#include "DriveStage.h"

#include "engine/fx/FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
enum DriveMode
{
    tube = 0,
    hard = 1,
    fold = 2,
    rectify = 3
};

// Every shape maps 0 to 0; tube subtracts tanh(bias) for this.
float shape (int mode, float d, float amount) noexcept
{
    switch (mode)
    {
        case tube:
        {
            // The bias grows with the amount: more even harmonics when driven harder.
            const float bias = 0.25f * amount;
            return std::tanh (d + bias) - std::tanh (bias);
        }
        case hard: return std::clamp (d, -1.0f, 1.0f);
        // Inputs past ±1 fold back instead of clipping.
        case fold: return std::sin (d * juce::MathConstants<float>::halfPi);
        default:
        {
            const float h = std::tanh (d);
            // k runs from 0.3 at amount 0 to 0.9 at amount 1, blending rectified and plain tanh.
            const float k = 0.6f * amount + 0.3f;
            return 1.4f * k * std::abs (h) + (1.0f - k) * h;
        }
    }
}
} // namespace

void DriveStage::prepare (double rate, const ostra::StageDefaults<DriveSettings>& stageDefaults)
{
    defaults = stageDefaults;
    // A non-finite or non-positive rate falls back to 44100.
    sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;
    mixSmoother.reset (sampleRate, 0.02);
    amountSmoother.reset (sampleRate, 0.02);
    // Snaps each smoother to its target, so no ramp carries over a prepare.
    mixSmoother.setCurrentAndTargetValue (mixSmoother.getTargetValue());
    amountSmoother.setCurrentAndTargetValue (amountSmoother.getTargetValue());
    // A 0-to-1 fade takes 15 ms; for example, 720 steps at 48 kHz.
    fadeStep = (float) (1.0 / (0.015 * sampleRate));
    reset();
}

void DriveStage::reset() noexcept
{
    lowpass[0] = lowpass[1] = dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
    toneCoefficient = -1.0f;
}

void DriveStage::process (float* const* channels, int numSamples, const DriveSettings& settings)
{
    if (numSamples <= 0)
        return;
    const DriveSettings fx = defaults.finite (settings);

    // Clears the filters only on the switch off, via active, and snaps the smoothers so switching
    // on starts from current values.
    if (! fx.driveOn && fade <= 0.0f)
    {
        if (active)
        {
            reset();
            active = false;
        }
        mixSmoother.setCurrentAndTargetValue (fx.driveMix);
        amountSmoother.setCurrentAndTargetValue (fx.driveAmount);
        return;
    }

    active = true;
    mixSmoother.setTargetValue (fx.driveMix);
    amountSmoother.setTargetValue (fx.driveAmount);

    // Control rate: tone and DC blocker coefficients once per block.
    const int mode = std::clamp ((int) fx.driveMode, 0, 3);
    // The corner runs from 1500 Hz at tone 0 to 20 kHz at tone 1, capped at 0.45 of the rate; tone
    // 0.5 gives about 5.5 kHz.
    const double toneCorner = std::clamp (1500.0 * std::pow (13.333333, std::clamp ((double) fx.driveTone, 0.0, 1.0)),
                                          1.0, 0.45 * sampleRate);
    const auto toneTarget = (float) (1.0 - std::exp (-ostra::twoPi * toneCorner / sampleRate));
    // After reset the coefficient takes the target at once; after that it glides with a 20 ms time
    // constant.
    if (toneCoefficient < 0.0f)
        toneCoefficient = toneTarget;
    const auto toneSmoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
    // Pole of the blocker y = x - x1 + pole * y1 for a 10 Hz corner.
    const auto dcPole = (float) std::exp (-ostra::twoPi * 10.0 / sampleRate);

    float lastAmount = -1.0f, gain = 1.0f, makeUp = 1.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        fade = std::clamp (fade + (fx.driveOn ? fadeStep : -fadeStep), 0.0f, 1.0f);
        const float mix = mixSmoother.getNextValue();
        const float amount = std::clamp (amountSmoother.getNextValue(), 0.0f, 1.0f);
        toneCoefficient += (toneTarget - toneCoefficient) * toneSmoothing;

        if (amount != lastAmount) // the powers only change while the amount ramps
        {
            // At amount 1 the gain is about 63.1 and the make-up 63.1^-0.38 is about 0.21, roughly
            // -13.7 dB.
            gain = std::pow (10.0f, amount * 36.0f * 0.05f); // 0 .. +36 dB
            makeUp = std::pow (gain, -0.38f);
            lastAmount = amount;
        }

        for (int c = 0; c < 2; ++c)
        {
            float* samples = channels[c];
            const float x = samples[i];
            const float y = shape (mode, x * gain, amount) * makeUp;
            dcOut[c] = y - dcIn[c] + dcPole * dcOut[c];
            dcIn[c] = y;
            lowpass[c] += (dcOut[c] - lowpass[c]) * toneCoefficient;
            // Fade and mix both scale the wet difference, so either at 0 passes the input.
            samples[i] = x + fade * mix * (lowpass[c] - x);
        }
    }

    // A state gone non-finite is dropped; this block's samples are left to the
    // processor's output guard.
    for (int c = 0; c < 2; ++c)
        if (! std::isfinite (lowpass[c]) || ! std::isfinite (dcOut[c]))
        {
            // Clearing the states keeps a NaN or infinity from carrying into the next block.
            reset();
            break;
        }
}
} // namespace ostra
