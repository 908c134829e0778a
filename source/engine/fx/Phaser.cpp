#include "FxRackImpl.h"

#include "FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
constexpr int coefficientInterval = 4; // samples between all-pass coefficient updates
}

// Six first-order all-passes per channel, swept between 200 Hz and 6 kHz by a sine
// LFO (the right channel a quarter period later), with feedback around the chain.
void FxRack::Impl::processPhaser (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = phaser;
    const float feedbackTarget = std::clamp (fx.phaserFeedback, 0.0f, 1.0f);
    if (s.fade.level <= 0.0f)
    {
        s.depth.jump (fx.phaserDepth);
        s.feedback.jump (feedbackTarget);
        s.mix.jump (fx.phaserMix);
    }

    const double increment = std::clamp ((double) fx.phaserRate, 0.0, 20.0) / sampleRate;
    const float lowLog = std::log (200.0f), highLog = std::log (6000.0f);
    const auto rate = (float) sampleRate;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.phaserOn);
        const float depth = s.depth.next (fx.phaserDepth);
        const float feedback = s.feedback.next (feedbackTarget);
        const float mix = s.mix.next (fx.phaserMix);

        s.lfoPhase += increment;
        if (s.lfoPhase >= 1.0)
            s.lfoPhase -= 1.0;

        // Control rate: the sweep only needs the coefficients every few samples.
        if (s.updateCounter == 0)
        {
            for (int c = 0; c < 2; ++c)
            {
                const float lfo = std::sin ((float) (twoPi * (s.lfoPhase + 0.25 * c)));
                const float fc = std::exp (lowLog + (highLog - lowLog) * (0.5f + 0.5f * depth * lfo));
                const float t = std::tan (juce::MathConstants<float>::pi * std::min (fc, 0.45f * rate) / rate);
                s.coefficient[c] = (t - 1.0f) / (t + 1.0f);
            }
        }
        s.updateCounter = (s.updateCounter + 1) % coefficientInterval;

        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            const float a = s.coefficient[c];
            float u = x + 0.85f * feedback * s.lastOut[c];
            for (auto& state : s.allpass[c])
            {
                const float y = a * u + state;
                state = u - a * y;
                u = y;
            }
            s.lastOut[c] = u;
            const float mixed = (1.0f - mix) * x + mix * u;
            channels[c][i] = x + level * (mixed - x);
        }
    }
}
} // namespace ostra
