#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>

namespace ostra
{
// The chorus's values for one block.
struct ChorusSettings
{
    bool chorusOn = false;
    int32_t chorusMode = 0; // 0 Chorus I, 1 Chorus II, 2 Wide, 3 Flanger
    float chorusRate = 0.0f; // Hz
    float chorusDepth = 0.0f;
    float chorusFeedback = 0.0f; // the flanger's
    float chorusMix = 0.0f;
};

// Chorus I and II (one triangle-swept tap, toned down), Wide (three sine taps) and
// Flanger (one short tap with feedback).
class Chorus
{
public:
    static constexpr int maxTaps = 3; // per channel, the wide mode's
    using Settings = ChorusSettings;
    static bool isOn (const Settings& s) noexcept { return s.chorusOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults);
    // Clears the lines, the tone and feedback states and the smoothed taps; the LFO
    // runs on.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const ChorusSettings& s) noexcept;

    StageFade fade;

private:
    double sampleRate = 44100.0;
    ParamSmoother depth, feedback, mix;
    DelayLine lines[2];
    double lfoPhase = 0.0;
    float tone[2] {};
    float flangerFeedback[2] {};
    float tapDelay[2][maxTaps] { { -1.0f, -1.0f, -1.0f }, { -1.0f, -1.0f, -1.0f } }; // -1: not yet smoothed
};
} // namespace ostra
