#pragma once

#include "engine/core/Random.h"

#include <cstdint>

namespace ostra
{
// A voice's coloured noise: white noise from a 32-bit generator, low-passed for the
// dark half of the colour range and high-passed (white minus its low-pass) for the
// bright half. The same generator supplies the voice's pitch-drift walk.
struct VoiceNoise
{
    uint32_t noiseSeed = 1;
    float noiseLowpass = 0.0f;
    float colourCoefficient = 0.0f; // one-pole smoothing coefficient of this sub-block
    bool highPass = false;

    void seed (int voiceIndex) noexcept { noiseSeed = (uint32_t) (voiceIndex + 1) * 0x9E3779B9u; }

    // -1..1 from the next generator state.
    float nextWhite() noexcept
    {
        noiseSeed = ostra::Lcg32::step (noiseSeed);
        return ostra::Lcg32::bipolar (noiseSeed);
    }

    // Colour 0..1: 200 Hz .. ~19 kHz low-pass below 0.5, 20 Hz .. ~3.9 kHz high-pass above.
    void setColour (float colour, double sampleRate) noexcept;

    // Adds m samples of noise, scaled by a level ramp, into both channels.
    void process (float* left, float* right, int m, float levelStart, float levelEnd) noexcept;
};
} // namespace ostra
