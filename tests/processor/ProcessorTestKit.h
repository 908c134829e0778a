/*
 * Helpers the processor tests include to drive a real OstraProcessor as a host would: set a
 * parameter by plain value, supply a transport, run one block and measure its peak. No helper
 * keeps state between calls.
 */
#pragma once

#include "processor/OstraProcessor.h"

#include "support/Signal.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <cmath>

using namespace ostra;

// Small helpers for driving a real OstraProcessor the way a host would.
namespace testkit
{
inline void setPlain (OstraProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.getParameterState().getParameter (id);
    jassert (param != nullptr);
    // Converts through the parameter's own range; jassert catches an unknown id in debug builds.
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// A host transport whose every field can be withheld or made odd.
struct FakePlayHead : juce::AudioPlayHead
{
    // When false, getPosition reports no position at all. Otherwise bpm and ppq may each be left
    // empty.
    bool provide = true;
    juce::Optional<double> bpm;
    juce::Optional<double> ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! provide)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

// Runs one block on a cleared buffer of n samples. It does not call prepareToPlay; callers do that
// first.
inline juce::AudioBuffer<float> process (OstraProcessor& p, int n, juce::MidiBuffer midi = {}, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, n);
    buffer.clear();
    p.processBlock (buffer, midi);
    return buffer;
}

inline float peakOf (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    // The peak is the largest magnitude over all channels.
    for (int c = 0; c < b.getNumChannels(); ++c)
        peak = juce::jmax (peak, b.getMagnitude (c, 0, b.getNumSamples()));
    return peak;
}

} // namespace testkit
