#include "FxRackImpl.h"

#include "FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
float timeCoefficient (double rate, double seconds) { return (float) (1.0 - std::exp (-1.0 / (rate * seconds))); }
}

// Peak-detecting compressor with a 6 dB soft knee and a fast and a slow gain
// reduction blended together, then a soft clip so the output stays below 1.5.
void FxRack::Impl::processCompressor (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = compressor;
    const float amountTarget = std::clamp (fx.compAmount, 0.0f, 1.0f);
    if (s.fade.level <= 0.0f)
    {
        s.amount.jump (amountTarget);
        s.mix.jump (fx.compMix);
    }

    const double rate = sampleRate;
    const float detectAttack = timeCoefficient (rate, 0.002), detectRelease = timeCoefficient (rate, 0.12);
    const float fastAttack = timeCoefficient (rate, 0.005), fastRelease = timeCoefficient (rate, 0.08);
    const float slowAttack = timeCoefficient (rate, 0.02), slowRelease = timeCoefficient (rate, 0.9);

    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.compOn);
        const float amount = s.amount.next (amountTarget);
        const float mix = s.mix.next (fx.compMix);

        const float threshold = -6.0f - 30.0f * amount;
        const float slope = 1.0f - 1.0f / (2.0f + 6.0f * amount);
        const float makeUp = threshold < -12.0f ? std::min ((-12.0f - threshold) * slope, 12.0f) : 0.0f;

        const float xL = left[i], xR = right[i];
        const float peak = std::max (std::abs (xL), std::abs (xR));
        s.envelope += (peak - s.envelope) * (peak > s.envelope ? detectAttack : detectRelease);

        const float over = 20.0f * std::log10 (s.envelope + 1.0e-9f) - threshold;
        float reduction = 0.0f;
        if (over >= 3.0f)
            reduction = slope * over;
        else if (over > -3.0f)
            reduction = slope * (over + 3.0f) * (over + 3.0f) / 12.0f;

        s.fastReduction += (reduction - s.fastReduction) * (reduction > s.fastReduction ? fastAttack : fastRelease);
        s.slowReduction += (reduction - s.slowReduction) * (reduction > s.slowReduction ? slowAttack : slowRelease);

        const float gain = std::pow (10.0f, (makeUp - (0.35f * s.slowReduction + 0.65f * s.fastReduction)) * 0.05f);
        const float yL = softClip (gain * xL), yR = softClip (gain * xR);
        left[i] = xL + level * ((1.0f - mix) * xL + mix * yL - xL);
        right[i] = xR + level * ((1.0f - mix) * xR + mix * yR - xR);
    }
}
} // namespace ostra
