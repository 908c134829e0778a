#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace ostra
{
// The per-sample stages at the end of the render path, kept as free functions so
// each can be driven with a test signal without a sounding engine.
namespace renderstages
{
// Replaces every infinite or NaN sample with 0; true when any was replaced.
bool replaceNonFinite (float* x, int n) noexcept;

// Pole of the DC blocker: a one-pole high-pass near 8 Hz at the given rate.
float dcBlockerCoefficient (double sampleRate) noexcept;

// y = x - x1 + c y1 over one channel. A non-finite input counts as silence, and
// memory that has gone non-finite (an overflow) is cleared, so one bad sample can
// never keep the channel silent.
void removeDc (float* x, int n, float coefficient, float& lastIn, float& lastOut) noexcept;

// Down-samples the oversampled block into out. Non-finite samples are silenced
// before they reach the filter; if its output still is not finite the filter
// memory is reset and the block silenced, so the next block starts clean.
void downsample (juce::dsp::Oversampling<float>& oversampler, juce::dsp::AudioBlock<float>& upsampled,
                 juce::dsp::AudioBlock<float>& out) noexcept;

// Linear gain for the "master" value in dB: silence at -48 dB and below.
float masterGainForDb (float dB) noexcept;

// Applies the gain ramp to both channels; non-finite products become 0. Returns
// the block's peak magnitude.
float applyMasterGain (float* left, float* right, int n,
                       juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& gain) noexcept;

// Copies the stereo result into the host's buffer (already cleared): channels 0
// and 1 for two or more outputs, the average of left and right for one.
void writeOutput (juce::AudioBuffer<float>& out, const float* left, const float* right, int n) noexcept;
} // namespace renderstages
} // namespace ostra
