#pragma once

#include "EngineSettings.h"

#include <atomic>

// The polyphonic core. Not built yet: it accepts every call and renders silence.
class SynthEngine
{
public:
    SynthEngine();
    ~SynthEngine();

    void setSampleRate (double rate);
    void setSettings (const VoiceSettings& newSettings);
    void reset();

    void noteOn (int key, float velocity);
    void noteOff (int key);
    void allNotesOff();
    void handleController (int controller, int value);
    void handlePitchWheel (int value);

    // Adds numSamples of every sounding voice into left and right.
    void render (float* left, float* right, int numSamples);

    float getGlobalSourceValue (int source) const noexcept;

    double sampleRate = 44100.0;
    VoiceSettings settings;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    bool sustainPedal = false;
    float globalLfoOut[4] {};
    float sourceValues[17] {};

    // Published once per block for the editor (message thread reads).
    std::atomic<float> displayValues[VoiceSettings::maxDestinations] {};
    std::atomic<float> lfoDisplayPhases[4] {};
    std::atomic<int32_t> activeVoiceCount { 0 };
};
