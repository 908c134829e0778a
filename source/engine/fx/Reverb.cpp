#include "FxRackImpl.h"

#include "FxMath.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
namespace
{
constexpr int numLines = FxRack::Impl::Reverb::numLines;
// Mutually prime-ish lengths keep the echo density even.
constexpr float lineMs[numLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 53.3f, 59.9f, 67.7f, 73.1f };
// Slow, unrelated LFOs on the line lengths break up metallic ringing.
constexpr double lineLfoHz[numLines] = { 0.11, 0.23, 0.17, 0.31, 0.13, 0.27, 0.19, 0.37 };
constexpr float diffuserMs[2][4] = { { 4.77f, 3.59f, 12.73f, 9.30f }, { 5.13f, 3.17f, 11.91f, 8.63f } };
constexpr float diffusion = 0.6f;
constexpr uint32_t timesInterval = 32; // samples between decay-gain updates
} // namespace

void FxRack::Impl::resetReverb()
{
    auto& s = reverb;
    for (auto& line : s.preDelay)
        line.clear();
    for (auto& channel : s.diffusers)
        for (auto& line : channel)
            line.clear();
    for (int k = 0; k < numLines; ++k)
    {
        s.lines[k].clear();
        s.dampingState[k] = 0.0f;
        const double start = 0.37 * k;
        s.lfoPhase[k] = start - std::floor (start); // same sine, phase kept below 1
    }
    s.inputHighpass[0] = s.inputHighpass[1] = 0.0f;
    s.updateCounter = 0;
}

void FxRack::Impl::setReverbTimes (float size, float decay, float damping)
{
    auto& s = reverb;
    const double rt = 0.3 * std::pow (200.0, std::pow ((double) decay, 1.2)); // 0.3 s .. 60 s
    const double stretch = 1.7 * size + 0.3;
    for (int k = 0; k < numLines; ++k)
        s.gain[k] = (float) std::pow (10.0, -3.0 * stretch * lineMs[k] * 0.001 / rt);
    s.dampingCoefficient = onePoleCoefficient (sampleRate, 18000.0 * std::pow (1.0 / 12.0, (double) damping));
}

// Pre-delay, four all-pass diffusers per channel and an eight-line feedback delay
// network with a Householder mix; each line loses 60 dB in the reverb time.
void FxRack::Impl::processReverb (float* left, float* right, int numSamples, const FxSettings& fx)
{
    auto& s = reverb;
    const float sizeTarget = std::clamp (fx.reverbSize, 0.0f, 1.0f);
    const float decayTarget = std::clamp (fx.reverbDecay, 0.0f, 1.0f);
    const float dampingTarget = std::clamp (fx.reverbDamping, 0.0f, 1.0f);
    const float preDelayTarget = std::clamp (fx.reverbPreDelay, 0.0f, 250.0f);
    if (s.fade.level <= 0.0f)
    {
        s.size.jump (sizeTarget);
        s.decay.jump (decayTarget);
        s.damping.jump (dampingTarget);
        s.mix.jump (fx.reverbMix);
        s.preDelayMs.jump (preDelayTarget);
        setReverbTimes (sizeTarget, decayTarget, dampingTarget);
    }

    const auto highpassCoefficient = (float) (1.0 - std::exp (-twoPi * std::min (90.0, 0.45 * sampleRate) / sampleRate));
    const double samplesPerMs = sampleRate * 0.001;
    double lfoIncrement[numLines];
    for (int k = 0; k < numLines; ++k)
        lfoIncrement[k] = lineLfoHz[k] / sampleRate;

    float* channels[2] = { left, right };
    for (int i = 0; i < numSamples; ++i)
    {
        const float level = s.fade.advance (fx.reverbOn);
        const float size = s.size.next (sizeTarget);
        const float decay = s.decay.next (decayTarget);
        const float damping = s.damping.next (dampingTarget);
        const float mix = s.mix.next (fx.reverbMix);
        const float preDelay = s.preDelayMs.next (preDelayTarget);

        // Control rate: the line gains and damping follow the smoothed settings.
        if (s.updateCounter == 0)
            setReverbTimes (size, decay, damping);
        s.updateCounter = (s.updateCounter + 1) % timesInterval;

        const float x[2] = { left[i], right[i] };
        const double preDelaySamples = preDelay * samplesPerMs;
        const float diffuserScale = diffusion * size + 0.6f;
        float diffused[2];
        for (int c = 0; c < 2; ++c)
        {
            s.preDelay[c].push (x[c]);
            const float u = preDelaySamples >= 1.0 ? s.preDelay[c].readLinear (preDelaySamples) : x[c];
            s.inputHighpass[c] += (u - s.inputHighpass[c]) * highpassCoefficient;
            float v = u - s.inputHighpass[c];
            for (int d = 0; d < 4; ++d)
            {
                const int length = std::max (1, (int) (samplesPerMs * diffuserMs[c][d] * diffuserScale));
                auto& line = s.diffusers[c][d];
                const float z = line.readInt (length - 1); // written `length` samples ago
                const float w = v + diffusion * z;
                line.push (w);
                v = z - diffusion * w;
            }
            diffused[c] = v;
        }

        const double stretch = 1.7 * size + 0.3;
        float y[numLines];
        float sum = 0.0f;
        for (int k = 0; k < numLines; ++k)
        {
            s.lfoPhase[k] += lfoIncrement[k];
            if (s.lfoPhase[k] >= 1.0)
                s.lfoPhase[k] -= 1.0;
            const double delaySamples = samplesPerMs * (lineMs[k] * stretch + 0.25 * std::sin ((float) (twoPi * s.lfoPhase[k])));
            const float tap = s.lines[k].readLinear (delaySamples);
            s.dampingState[k] += (tap - s.dampingState[k]) * s.dampingCoefficient;
            y[k] = s.dampingState[k] * s.gain[k];
            sum += y[k];
        }
        for (int k = 0; k < numLines; ++k)
            s.lines[k].push (y[k] - 0.25f * sum + 0.5f * diffused[k & 1]);

        const float wet[2] = { 0.6f * (y[0] - y[1] + y[2] - y[3] + y[4] + y[5] - y[6] - y[7]),
                               0.6f * (y[0] + y[1] - y[2] - y[3] - y[4] + y[5] + y[6] - y[7]) };
        const float wetLevel = wetGain (mix), dryLevel = dryGain (mix);
        for (int c = 0; c < 2; ++c)
        {
            const float mixed = dryLevel * x[c] + wetLevel * wet[c];
            channels[c][i] = x[c] + level * (mixed - x[c]);
        }
    }
}
} // namespace ostra
