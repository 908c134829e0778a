#pragma once

#include "engine/fx/RackEffects.h"
#include "engine/fx/StageDefaults.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace ostra
{
// The effects rack after the drive: the effects of RackEffects, always in that order,
// each fading in and out over 15 ms. A thin handle: prepare builds a fresh
// implementation (and all its memory); process never allocates.
class FxRack
{
public:
    class Impl;

    void prepare (double sampleRate, int blockSize, const StageDefaults<RackSettings>& defaults);
    // Any number of samples: longer buffers are run in chunks of the prepared block
    // size. A one-channel buffer gets the average of the rack's two outputs; channels
    // beyond the second are left alone.
    void process (juce::AudioBuffer<float>& buffer, const RackSettings& fx);

private:
    std::shared_ptr<Impl> impl;
};
} // namespace ostra
