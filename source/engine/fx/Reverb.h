#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/DelayLineBank.h"
#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>

namespace ostra
{
// The reverb's values for one block.
struct ReverbSettings
{
    bool reverbOn = false;
    float reverbSize = 0.0f;
    float reverbDecay = 0.0f;
    float reverbDamping = 0.0f;
    float reverbPreDelay = 0.0f; // ms
    float reverbMix = 0.0f;
};

// Pre-delay, four all-pass diffusers per channel and an eight-line feedback delay
// network with a Householder mix; each line loses 60 dB in the reverb time.
class Reverb
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4; // per channel

    using Settings = ReverbSettings;
    static bool isOn (const Settings& s) noexcept { return s.reverbOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults);
    // Clears every line and state and restarts the line LFOs.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const ReverbSettings& s) noexcept;

    StageFade fade;

private:
    void setTimes (float size, float decay, float damping) noexcept;

    double sampleRate = 44100.0;
    ParamSmoother size, decay, damping, mix, preDelayMs;
    DelayLine preDelay[2];
    DelayLineBank<2 * numDiffusers> diffusers; // channel c's diffuser d is line c * numDiffusers + d
    DelayLineBank<numLines> lines;
    float dampingState[numLines] {};
    float gain[numLines] {};
    float dampingCoefficient = 0.5f;
    float inputHighpass[2] {};
    double lfoPhase[numLines] {};
    uint32_t updateCounter = 0; // kept modulo the update interval, so it never overflows
    float timesSize = -1.0f, timesDecay = -1.0f, timesDamping = -1.0f; // what the gains were set for
};
} // namespace ostra
