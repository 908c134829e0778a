/*
 * Implements the last per-sample stages of the render path: clearing non-finite samples, a
 * one-pole DC blocker, the guarded 2x down-sampling, the master gain with its peak, and the
 * stereo-or-mono copy into the host buffer. Each works in place on raw channel pointers and keeps
 * no state but what the caller passes in.
 */
#include "RenderStages.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace ostra
{
namespace renderstages
{
bool replaceNonFinite (float* x, int n) noexcept
{
    // Nearly every block is clean: one vectorised test, and the loop only then.
    if (ostra::allFinite (x, n))
        return false;
    bool replaced = false;
    for (int i = 0; i < n; ++i)
    {
        if (! std::isfinite (x[i]))
        {
            x[i] = 0.0f;
            replaced = true;
        }
    }
    return replaced;
}

float dcBlockerCoefficient (double sampleRate) noexcept
{
    // The cutoff is (1 − c)·rate/2π, which gives 16π/2π = 8 Hz at any rate. At 48 kHz, c ≈ 1 −
    // 0.00105 = 0.99895.
    return (float) (1.0 - 16.0 * juce::MathConstants<double>::pi / sampleRate);
}

void removeDc (float* x, int n, float coefficient, float& lastIn, float& lastOut) noexcept
{
    // These are working copies of the memory, written back once at the end. A step of 1 from rest
    // gives 1, then c, c², and so on, so a constant input decays towards 0.
    float x1 = lastIn, y1 = lastOut;
    for (int i = 0; i < n; ++i)
    {
        const float in = std::isfinite (x[i]) ? x[i] : 0.0f;
        const float y = in - x1 + coefficient * y1;
        x1 = in;
        y1 = y;
        x[i] = y;
    }

    if (! std::isfinite (x1) || ! std::isfinite (y1))
        x1 = y1 = 0.0f;
    lastIn = x1;
    lastOut = y1;
}

void downsample (juce::dsp::Oversampling<float>& oversampler, juce::dsp::AudioBlock<float>& upsampled,
                 juce::dsp::AudioBlock<float>& out) noexcept
{
    for (size_t c = 0; c < upsampled.getNumChannels(); ++c)
        replaceNonFinite (upsampled.getChannelPointer (c), (int) upsampled.getNumSamples());

    oversampler.processSamplesDown (out);

    bool finite = true;
    for (size_t c = 0; c < out.getNumChannels() && finite; ++c)
        finite = ostra::allFinite (out.getChannelPointer (c), (int) out.getNumSamples());
    if (! finite)
    {
        oversampler.reset();
        out.clear();
    }
}

float masterGainForDb (float dB) noexcept
{
    if (! std::isfinite (dB) || dB <= -48.0f)
        return 0.0f;
    // 0.05 is 1/20, so 0 dB gives 1 and −6 dB gives about 0.501.
    return std::pow (10.0f, dB * 0.05f);
}

float applyMasterGain (float* left, float* right, int n,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& gain) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        // One gain step per sample is shared by both channels, so the ramp advances n steps per
        // call.
        const float g = gain.getNextValue();
        float l = left[i] * g, r = right[i] * g;
        if (! std::isfinite (l))
            l = 0.0f;
        if (! std::isfinite (r))
            r = 0.0f;
        left[i] = l;
        right[i] = r;
        // The peak is taken after zeroing, so a NaN never reaches the meter.
        peak = juce::jmax (peak, std::abs (l), std::abs (r));
    }
    return peak;
}

void writeOutput (juce::AudioBuffer<float>& out, const float* left, const float* right, int n) noexcept
{
    // With no output channels, nothing is written.
    const int channels = out.getNumChannels();
    if (channels >= 2)
    {
        out.copyFrom (0, 0, left, n);
        out.copyFrom (1, 0, right, n);
    }
    else if (channels == 1)
    {
        float* mono = out.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            mono[i] = (left[i] + right[i]) * 0.5f;
    }
}
} // namespace renderstages
} // namespace ostra
