#pragma once

#include "FxRack.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace ostra
{
// The rack's state: its effects in processing order. Everything here belongs to the
// audio thread once prepare has run; prepare is the only place that allocates.
class FxRack::Impl
{
public:
    Impl() = default;

    void prepare (double rate, int maxBlock, const StageDefaults<RackSettings>& stageDefaults);
    // At most blockSize samples, both channels in place.
    void process (float* left, float* right, int numSamples, const RackSettings& fx) noexcept;
    // Clears every effect and silences every fade.
    void reset() noexcept;

    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::vector<float> scratch; // the partner channel of a one-channel buffer
    StageDefaults<RackSettings> defaults;

    RackEffects::Stages effects;

private:
    // In processing order.
    template <typename Visit>
    void forEachEffect (Visit&& visit)
    {
        std::apply ([&] (auto&... effect) { (visit (effect), ...); }, effects);
    }
};
} // namespace ostra
