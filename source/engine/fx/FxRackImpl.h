#pragma once

#include "engine/EngineSettings.h"
#include "engine/FxRack.h"
#include "engine/fx/Chorus.h"
#include "engine/fx/Compressor.h"
#include "engine/fx/Crusher.h"
#include "engine/fx/Delay.h"
#include "engine/fx/Phaser.h"
#include "engine/fx/Reverb.h"
#include "engine/fx/Tape.h"

#include <cstdint>
#include <vector>

namespace ostra
{
// The rack's state: its seven effects in processing order. Everything here belongs to
// the audio thread once prepare has run; prepare is the only place that allocates.
class FxRack::Impl
{
public:
    Impl() = default;

    void prepare (double rate, int maxBlock);
    // At most blockSize samples, both channels in place.
    void process (float* left, float* right, int numSamples, const FxSettings& fx) noexcept;
    // Clears every effect and silences every fade.
    void reset() noexcept;

    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::vector<float> scratch; // the partner channel of a one-channel buffer

    Crusher crusher;
    Phaser phaser;
    Chorus chorus;
    Delay delay;
    Reverb reverb;
    Tape tape;
    Compressor compressor;

private:
    template <typename Visit>
    void forEachEffect (Visit&& visit)
    {
        visit (crusher);
        visit (phaser);
        visit (chorus);
        visit (delay);
        visit (reverb);
        visit (tape);
        visit (compressor);
    }
};
} // namespace ostra
