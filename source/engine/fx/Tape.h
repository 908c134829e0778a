#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>

namespace ostra
{
// The tape's values for one block.
struct TapeSettings
{
    bool tapeOn = false;
    float tapeWow = 0.0f;
    float tapeFlutter = 0.0f;
    float tapeAge = 0.0f;
    float tapeHiss = 0.0f;
};

// Tape: a modulated delay for wow and flutter, then age (high-pass, saturation,
// darkening, drop-outs) and filtered hiss. Fully wet.
class Tape
{
public:
    using Settings = TapeSettings;
    static bool isOn (const Settings& s) noexcept { return s.tapeOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults);
    // Clears the line, the filters and the drop-out; the wow, flutter and wander and the
    // noise go on where they were.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const TapeSettings& s) noexcept;

    StageFade fade;

private:
    static constexpr int numLfos = 4; // wow (slow), wow, flutter, flutter

    double sampleRate = 44100.0;
    ParamSmoother wow, flutter, age, hiss;
    DelayLine lines[2];
    double lfoPhase[numLfos] {};
    float wanderTarget = 0.0f, wander = 0.0f, wanderCountdown = 0.0f;
    float lowpass1[2] {}, lowpass2[2] {}, highpass[2] {}, hiss1[2] {}, hiss2[2] {};
    float dropoutGain = 1.0f, dropoutTarget = 1.0f, dropoutCountdown = 0.0f;
    uint32_t noiseSeed = 0x12345678u; // never reset: hiss and tape randomness go on
};
} // namespace ostra
