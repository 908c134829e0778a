#pragma once

#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

namespace ostra
{
// The crusher's values for one block.
struct CrusherSettings
{
    bool crushOn = false;
    float crushBits = 0.0f; // 1..16, continuous
    float crushRate = 0.0f; // 0..1: hold 1 to 60 samples
    float crushMix = 0.0f;
};

// Bit crusher: sample-and-hold for a rate of 1 to 60 samples per step, then a
// quantiser with a continuous bit depth (a fractional depth gives fractional steps).
class Crusher
{
public:
    using Settings = CrusherSettings;
    static bool isOn (const Settings& s) noexcept { return s.crushOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults) noexcept;
    // Clears the held samples and the hold counter.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const CrusherSettings& s) noexcept;

    StageFade fade;

private:
    ParamSmoother bits, rate, mix;
    float counter = 0.0f;
    float held[2] {};
};
} // namespace ostra
