#include "FxRackImpl.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
// Bit crusher: sample-and-hold for a rate of 1 to 60 samples per step, then a
// quantiser with a continuous bit depth (a fractional depth gives fractional steps).
void FxRack::Impl::processCrusher (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = crusher;
    const float bitsTarget = std::clamp (fx.crushBits, 1.0f, 16.0f);
    const float rateTarget = std::clamp (fx.crushRate, 0.0f, 1.0f);
    if (s.fade.level <= 0.0f)
    {
        s.bits.jump (bitsTarget);
        s.rate.jump (rateTarget);
        s.mix.jump (fx.crushMix);
    }

    // Hold length and step count change only while their smoothers move.
    float lastRate = -1.0f, hold = 1.0f, lastBits = -1.0f, steps = 1.0f;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.crushOn);
        const float bits = s.bits.next (bitsTarget);
        const float rate = s.rate.next (rateTarget);
        const float mix = s.mix.next (fx.crushMix);

        if (rate != lastRate)
        {
            hold = std::pow (60.0f, rate);
            lastRate = rate;
        }
        s.counter += 1.0f;
        if (hold <= s.counter)
        {
            s.counter -= hold;
            s.held[0] = left[i];
            s.held[1] = right[i];
        }
        else if (hold <= 1.0001f)
        {
            s.held[0] = left[i];
            s.held[1] = right[i];
        }

        if (bits != lastBits)
        {
            steps = std::exp2 (bits) * 0.5f;
            lastBits = bits;
        }
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const float w = std::round (steps * s.held[c]) / steps; // halves away from zero
            const float mixed = x + mix * (w - x);
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
