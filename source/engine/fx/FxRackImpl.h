#pragma once

#include "engine/FxRack.h"
#include "engine/fx/DelayLine.h"
#include "engine/fx/ParamSmoother.h"
#include "engine/fx/StageFade.h"

#include <cstdint>
#include <vector>

namespace ostra
{
// Beats of each delay division, index clamped to the twelve divisions.
double delayDivisionBeats (int index) noexcept;

// The rack's state. Everything here belongs to the audio thread once prepare has run;
// prepare is the only place that allocates. Each stage group starts with its fade and
// smoothers; the stage routines live in files of their own (fx/Crusher.cpp ...).
class FxRack::Impl
{
public:
    Impl() = default;

    void prepare (double rate, int maxBlock);
    // At most blockSize samples, both channels in place.
    void process (float* left, float* right, int numSamples, const FxSettings& fx);
    void reset();

    void resetChorus();
    void resetDelay();
    void resetReverb();
    void resetTape();

    void processCrusher (float* left, float* right, int numSamples, const FxSettings& fx);
    void processPhaser (float* left, float* right, int numSamples, const FxSettings& fx);
    void processChorus (float* left, float* right, int numSamples, const FxSettings& fx);
    void processDelay (float* left, float* right, int numSamples, const FxSettings& fx);
    void processReverb (float* left, float* right, int numSamples, const FxSettings& fx);
    void processTape (float* left, float* right, int numSamples, const FxSettings& fx);
    void processCompressor (float* left, float* right, int numSamples, const FxSettings& fx);

    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::vector<float> scratch; // the partner channel of a one-channel buffer
    uint32_t noiseSeed = 0x12345678u; // never reset: hiss and tape randomness go on

    struct Crusher
    {
        StageFade fade;
        ParamSmoother bits { 8.0f }, rate { 0.3f }, mix { 1.0f };
        float counter = 0.0f;
        float held[2] {};
    } crusher;

    struct Phaser
    {
        StageFade fade;
        ParamSmoother depth { 0.7f }, feedback { 0.4f }, mix { 0.5f };
        double lfoPhase = 0.0;
        float allpass[2][6] {};
        float lastOut[2] {};
        float coefficient[2] {};
        uint32_t updateCounter = 0; // kept modulo 4, so it never overflows
    } phaser;

    struct Chorus
    {
        StageFade fade;
        ParamSmoother depth { 0.5f }, feedback { 0.5f }, mix { 0.5f };
        DelayLine lines[2];
        double lfoPhase = 0.0;
        float tone[2] {};
        float flangerFeedback[2] {};
        float tapDelay[2][3] { { -1.0f, -1.0f, -1.0f }, { -1.0f, -1.0f, -1.0f } };
    } chorus;

    struct Delay
    {
        StageFade fade;
        PreciseParamSmoother time { 0.0 }; // samples
        ParamSmoother feedback { 0.4f }, mix { 0.25f }, lowpassCoefficient { 0.5f }, highpassCoefficient { 0.01f };
        DelayLine lines[2];
        float lowpass[2] {};
        float highpass[2] {};
        bool delayFirst = true;
    } delay;

    struct Reverb
    {
        static constexpr int numLines = 8;
        StageFade fade;
        ParamSmoother size { 0.6f }, decay { 0.5f }, damping { 0.4f }, mix { 0.25f }, preDelayMs { 10.0f };
        DelayLine preDelay[2];
        DelayLine diffusers[2][4];
        DelayLine lines[numLines];
        float dampingState[numLines] {};
        float gain[numLines] {};
        float dampingCoefficient = 0.5f;
        float inputHighpass[2] {};
        double lfoPhase[numLines] {};
        uint32_t updateCounter = 0; // kept modulo 32, so it never overflows
    } reverb;

    struct Tape
    {
        StageFade fade;
        ParamSmoother wow { 0.3f }, flutter { 0.2f }, age { 0.3f }, hiss { 0.15f };
        DelayLine lines[2];
        double lfoPhase[4] {};
        float wanderTarget = 0.0f, wander = 0.0f, wanderCountdown = 0.0f;
        float lowpass1[2] {}, lowpass2[2] {}, highpass[2] {}, hiss1[2] {}, hiss2[2] {};
        float dropoutGain = 1.0f, dropoutTarget = 1.0f, dropoutCountdown = 0.0f;
    } tape;

    struct Compressor
    {
        StageFade fade;
        ParamSmoother amount { 0.4f }, mix { 1.0f };
        float envelope = 0.0f;
        float fastReduction = 0.0f, slowReduction = 0.0f;
    } compressor;

private:
    void clearCrusher() noexcept;
    void clearPhaser() noexcept;
    void clearCompressor() noexcept;
    void clearAllMemory();
    void resetSmoothers();
    void setReverbTimes (float size, float decay, float damping);
};
} // namespace ostra
