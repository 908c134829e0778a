#pragma once

#include "EngineSettings.h"

#include <memory>

namespace ostra
{
// The effects rack. Not built yet: audio passes through unchanged.
class FxRack
{
public:
    class Impl;

    void prepare (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer, const FxSettings& fx);

private:
    std::shared_ptr<Impl> impl;
};
} // namespace ostra
