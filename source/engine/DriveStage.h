#pragma once

#include "EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Saturation between the voices and the DC blocker, at the engine's rate (the
// processor keeps one instance per rate). Four shapers with up to +36 dB of gain and
// matching make-up, a 10 Hz DC blocker, a tone low-pass and a dry/wet mix; amount and
// mix ramp over 20 ms, switching fades over 15 ms.
class DriveStage
{
public:
    void prepare (double sampleRate);
    // Channels 0 and 1 in place.
    void process (float* const* channels, int numSamples, const FxSettings& fx);

private:
    void clearState() noexcept;

    double sampleRate = 44100.0;
    float lowpass[2] {};
    float dcIn[2] {};
    float dcOut[2] {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amountSmoother { 0.0f };
    float fade = 0.0f;
    float fadeStep = 0.001f;
    float toneCoefficient = -1.0f; // below 0: not set, take the target at once
    bool active = false;            // processed since the state was last cleared
};
