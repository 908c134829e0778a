#pragma once

#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>

namespace ostra
{
// The phaser's values for one block.
struct PhaserSettings
{
    bool phaserOn = false;
    float phaserRate = 0.0f; // Hz
    float phaserDepth = 0.0f;
    float phaserFeedback = 0.0f;
    float phaserMix = 0.0f;
};

// Six first-order all-passes per channel, swept between 200 Hz and 6 kHz by a sine
// LFO (the right channel a quarter period later), with feedback around the chain.
class Phaser
{
public:
    using Settings = PhaserSettings;
    static bool isOn (const Settings& s) noexcept { return s.phaserOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults) noexcept;
    // Clears the all-passes and the feedback; the LFO runs on.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const PhaserSettings& s) noexcept;

    StageFade fade;

private:
    static constexpr int numAllpasses = 6;

    double sampleRate = 44100.0;
    ParamSmoother depth, feedback, mix;
    double lfoPhase = 0.0;
    float allpass[2][numAllpasses] {};
    float lastOut[2] {};
    float coefficient[2] {};
    uint32_t updateCounter = 0; // kept modulo the update interval, so it never overflows
};
} // namespace ostra
