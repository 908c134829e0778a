#pragma once

#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

namespace ostra
{
// The crusher's part of FxSettings.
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
    void prepare (double sampleRate) noexcept;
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
