#pragma once

#include <cmath>
#include <cstdint>

// Linear-attack, exponential decay/release envelope ticked once per sample. The
// coefficients are set once per sub-block from the patch's times.
struct Envelope
{
    enum Stage : int32_t { idle = 0, attack = 1, decay = 2, sustainStage = 3, release = 4 };

    int32_t stage = idle;
    float level = 0.0f;
    float attackStep = 0.0f;       // level added per sample in attack
    float decayCoefficient = 0.0f; // fraction of the distance to sustain covered per sample
    float releaseCoefficient = 0.0f;
    float sustain = 1.0f;
    // The inputs the coefficients were last computed from (NaN until the first call):
    // patches rarely change between sub-blocks, so the exponentials are skipped then.
    float setAttack = NAN, setDecay = NAN, setSustain = NAN, setRelease = NAN;
    double setRate = NAN;

    // Times in seconds, sustain 0..1. Decay and release cover 99 % of their distance
    // (e^-4.6) in the set time; the floors keep clicks out of zero-length stages.
    void setParameters (float attackTime, float decayTime, float sustainLevel, float releaseTime, double sampleRate) noexcept;

    void noteOn() noexcept { stage = attack; }
    void noteOff() noexcept
    {
        if (stage != idle)
            stage = release;
    }
    void silence() noexcept
    {
        stage = idle;
        level = 0.0f;
    }
    bool isActive() const noexcept { return stage != idle; }

    // Levels of the next m samples; a held sustain takes no per-sample work.
    void process (float* out, int m) noexcept
    {
        if (stage == sustainStage || stage == idle)
        {
            if (stage == sustainStage)
                level = sustain;
            for (int i = 0; i < m; ++i)
                out[i] = level;
            return;
        }
        for (int i = 0; i < m; ++i)
            out[i] = tick();
    }

    float tick() noexcept
    {
        switch (stage)
        {
            case attack:
                level += attackStep;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = decay;
                }
                break;
            case decay:
                level += (sustain - level) * decayCoefficient;
                if (std::abs (level - sustain) < 0.0001f)
                {
                    level = sustain;
                    stage = sustainStage;
                }
                break;
            case sustainStage:
                level = sustain;
                break;
            case release:
                level -= level * releaseCoefficient;
                if (level < 0.00001f)
                {
                    stage = idle;
                    level = 0.0f;
                }
                break;
            default:
                break;
        }
        return level;
    }
};
