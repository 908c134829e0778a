#pragma once

#include "EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace ostra
{
// The effects rack after the drive: crusher, phaser, chorus/flanger, delay, reverb,
// tape and compressor, always in that order, each fading in and out over 15 ms.
// A thin handle: prepare builds a fresh implementation (and all its memory); process
// never allocates.
class FxRack
{
public:
    class Impl;

    void prepare (double sampleRate, int blockSize);
    // Any number of samples: longer buffers are run in chunks of the prepared block
    // size. A one-channel buffer gets the average of the rack's two outputs; channels
    // beyond the second are left alone.
    void process (juce::AudioBuffer<float>& buffer, const FxSettings& fx);

private:
    std::shared_ptr<Impl> impl;
};
} // namespace ostra
