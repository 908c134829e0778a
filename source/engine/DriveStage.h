#pragma once

#include "EngineSettings.h"

// Saturation after the voices. Not built yet: audio passes through unchanged.
class DriveStage
{
public:
    void prepare (double sampleRate);
    void process (float* const* channels, int numSamples, const FxSettings& fx);
};
