#pragma once

#include "EngineSettings.h"

// What a voice reads besides its own state, for one sub-block: the patch, the
// performance controllers, the engine-wide LFOs (for Free mode) and the rate.
struct VoiceContext
{
    const VoiceSettings& settings;
    double sampleRate = 44100.0;
    float pitchBend = 0.0f;  // -1..1
    float modWheel = 0.0f;   // 0..1
    float aftertouch = 0.0f; // 0..1
    const float* globalLfoOut = nullptr; // one value per LFO
};
