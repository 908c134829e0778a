#include "OstraProcessor.h"

// The render path is not built yet: activation records the rate and block size,
// and every block is silent.

void OstraProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    hostRate = sampleRate;
    maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
}

void OstraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    peakLevel.store (peakLevel.load() * 0.9f);
    midi.clear();
}
