#pragma once

#include "engine/params/EngineSettings.h"

#include <juce_core/juce_core.h>

namespace ostra
{
// What a voice reads besides its own state, for one sub-block: the patch, the
// performance controllers, the engine-wide LFOs (for Free mode), the rate, and the
// ranges that map a modulated destination back into its parameter's units.
struct VoiceContext
{
    const VoiceSettings& settings;
    double sampleRate = 44100.0;
    float pitchBend = 0.0f;  // -1..1
    float modWheel = 0.0f;   // 0..1
    float aftertouch = 0.0f; // 0..1
    const float* globalLfoOut = nullptr; // one value per LFO
    const juce::NormalisableRange<float>* destinationRanges = nullptr; // by modulation index
    uint64_t startSeed = 0; // the engine's: 0 draws a note's start from the clock
};
} // namespace ostra
