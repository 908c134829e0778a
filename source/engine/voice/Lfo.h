#pragma once

#include "engine/params/EngineSettings.h"

#include <cstdint>

namespace ostra
{
// The running state of one LFO. Every voice runs four of its own and the engine runs
// four engine-wide ones; both step once per sub-block through advanceLfo.
struct LfoState
{
    float phase = 0.0f;          // 0..1, without the shape's phase offset
    float output = 0.0f;         // last value, -1..1
    float smoothed = 0.0f;       // output-lag state, equal to output after each step
    float random = 0.0f;         // current random level (S&H level, Drift target)
    float previousRandom = 0.0f; // the level before it (Drift start)
    bool finished = false;       // a one-shot LFO has completed its cycle
    uint32_t seed = 12345;

    // 32-bit linear congruential step; previousRandom takes the old level.
    void drawRandom() noexcept;
    // Seeds the generator and takes two steps: the first gives the current level, the
    // second the previous one, and the seed keeps the second state.
    void seedRandom (uint32_t newSeed) noexcept;
};

enum LfoShape : int { lfoSine, lfoTriangle, lfoSawUp, lfoSawDown, lfoSquare, lfoSampleHold, lfoDrift, lfoCustom };
enum LfoMode : int { lfoRetrig, lfoFree, lfoOneShot };

float smoothStep (float x) noexcept;

// Length of one cycle in quarter-note beats for a division index (clamped to 0..10).
double lfoDivisionBeats (int division) noexcept;

// Raw shape value at a phase, without smoothing.
float evaluateLfoShape (const LfoSettings& p, const LfoState& st, float phase) noexcept;

// The custom shape's value, with the last `smooth` fraction of each segment
// crossfading into the next point.
float readCustomLfoShape (const LfoSettings& p, float phase, float smooth) noexcept;

// One control-rate step: advances the phase by rate x dt and stores the new value.
void advanceLfo (const LfoSettings& p, LfoState& st, float rate, float smooth, float dt, bool oneShot) noexcept;
} // namespace ostra
