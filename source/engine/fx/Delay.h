#pragma once

#include "engine/fx/DelayLine.h"
#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>

namespace ostra
{
// The delay's values for one block.
struct DelaySettings
{
    bool delayOn = false;
    bool delaySync = false;
    bool delayPingPong = false;
    float delayTime = 0.0f;    // ms, when not synced
    int32_t delayDivision = 0; // index into the delay divisions, when synced
    float delayFeedback = 0.0f;
    float delayTone = 0.0f;
    float delayMix = 0.0f;
    double tempo = 120.0; // the host's BPM, for the synced time
};

// Beats of each delay division, index clamped to the twelve divisions.
double delayDivisionBeats (int index) noexcept;

// Stereo or ping-pong delay. The feedback path is band-limited and saturated, so
// even full feedback cannot grow; the output taps are the unfiltered line signal.
class Delay
{
public:
    using Settings = DelaySettings;
    static bool isOn (const Settings& s) noexcept { return s.delayOn; }

    // The smoothers start at the defaults handed in.
    void prepare (double sampleRate, const Settings& defaults);
    // Clears the lines and the feedback filters; the next block takes its time at once.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const DelaySettings& s) noexcept;

    StageFade fade;

private:
    double sampleRate = 44100.0;
    PreciseParamSmoother time; // samples: at a high rate a float keeps no fraction of one
    ParamSmoother feedback, mix, lowpassCoefficient, highpassCoefficient;
    DelayLine lines[2];
    float lowpass[2] {};
    float highpass[2] {};
    bool delayFirst = true;
};
} // namespace ostra
