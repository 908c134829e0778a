#pragma once

#include "EngineSettings.h"

#include <atomic>

// Turns held notes into timed steps. Not built yet: MIDI passes through unchanged.
class Arpeggiator
{
public:
    void prepare (double sampleRate);
    void process (juce::MidiBuffer& midi, int numSamples, const ArpSettings& settings,
                  double bpm, bool isPlaying, double ppqPosition);

    std::atomic<int32_t> currentStep { -1 };
};
