#pragma once

#include "engine/fx/StageDefaults.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

namespace ostra
{
// The drive's values for one block.
struct DriveSettings
{
    bool driveOn = false;
    int32_t driveMode = 0; // 0 Tube, 1 Hard, 2 Fold, 3 Rectify
    float driveAmount = 0.0f;
    float driveTone = 0.0f;
    float driveMix = 0.0f;
};

// Saturation between the voices and the DC blocker, at the engine's rate (the
// processor keeps one instance per rate). Four shapers with up to +36 dB of gain and
// matching make-up, a 10 Hz DC blocker, a tone low-pass and a dry/wet mix; amount and
// mix ramp over 20 ms, switching fades over 15 ms.
class DriveStage
{
public:
    // Keeps the guard handed in for the values of every block.
    void prepare (double sampleRate, const ostra::StageDefaults<DriveSettings>& defaults);
    // Clears the filters; the switch fade and the smoothers stay where they are.
    void reset() noexcept;
    // Channels 0 and 1 in place.
    void process (float* const* channels, int numSamples, const DriveSettings& settings);

private:
    double sampleRate = 44100.0;
    ostra::StageDefaults<DriveSettings> defaults;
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
} // namespace ostra
