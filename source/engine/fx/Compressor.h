#pragma once

#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

namespace ostra
{
// The compressor's values for one block.
struct CompressorSettings
{
    bool compOn = false;
    float compAmount = 0.0f;
    float compMix = 0.0f;
};

// Peak-detecting compressor with a 6 dB soft knee and a fast and a slow gain
// reduction blended together, then a soft clip so the output stays below 1.5.
class Compressor
{
public:
    using Settings = CompressorSettings;
    static bool isOn (const Settings& s) noexcept { return s.compOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults) noexcept;
    // Clears the detector and both gain reductions.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const CompressorSettings& s) noexcept;

    StageFade fade;

private:
    double sampleRate = 44100.0;
    ParamSmoother amount, mix;
    float envelope = 0.0f;
    float fastReduction = 0.0f, slowReduction = 0.0f;
};
} // namespace ostra
