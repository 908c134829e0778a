#pragma once

#include <cmath>
#include <cstdint>

namespace ostra
{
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
    // (e^-4.6) in the set time; the floors keep clicks out of zero-length stages. Inline
    // up to the test for unchanged inputs, the usual case.
    void setParameters (float attackTime, float decayTime, float sustainLevel, float releaseTime, double sampleRate) noexcept
    {
        if (attackTime == setAttack && decayTime == setDecay && sustainLevel == setSustain
            && releaseTime == setRelease && sampleRate == setRate)
            return;
        computeCoefficients (attackTime, decayTime, sustainLevel, releaseTime, sampleRate);
    }
    void computeCoefficients (float attackTime, float decayTime, float sustainLevel, float releaseTime, double sampleRate) noexcept;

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

    // Levels of the next m samples; a held sustain takes no per-sample work. Each stage
    // runs in a loop of its own until it ends or the sub-block does, on a local copy of
    // the level (out might alias it, as far as the compiler knows): the same steps as
    // one sample at a time, without choosing the stage again for every sample.
    void process (float* out, int m) noexcept
    {
        float x = level;
        int i = 0;
        while (i < m)
        {
            if (stage == attack)
            {
                const float step = attackStep;
                while (i < m)
                {
                    x += step;
                    if (x >= 1.0f)
                    {
                        x = 1.0f;
                        stage = decay;
                        out[i++] = x;
                        break;
                    }
                    out[i++] = x;
                }
            }
            else if (stage == decay)
            {
                const float target = sustain, k = decayCoefficient;
                // A slow decay's step rounds away in float before the level gets within
                // the sustain test's reach (a decay of a second or more at 96 kHz stops
                // some 0.1 % above the sustain level). From then on every sample repeats
                // the level, so the rest of the sub-block holds it: the same levels
                // without the per-sample steps for as long as the note is held.
                const float next = x + (target - x) * k;
                if (next == x && ! (std::abs (next - target) < 0.0001f))
                {
                    for (; i < m; ++i)
                        out[i] = x;
                    break;
                }
                while (i < m)
                {
                    x += (target - x) * k;
                    if (std::abs (x - target) < 0.0001f)
                    {
                        x = target;
                        stage = sustainStage;
                        out[i++] = x;
                        break;
                    }
                    out[i++] = x;
                }
            }
            else if (stage == release)
            {
                const float k = releaseCoefficient;
                while (i < m)
                {
                    x -= x * k;
                    if (x < 0.00001f)
                    {
                        x = 0.0f;
                        stage = idle;
                        out[i++] = x;
                        break;
                    }
                    out[i++] = x;
                }
            }
            else
            {
                // Held: sustain stays at the sustain level, idle at its last level.
                if (stage == sustainStage)
                    x = sustain;
                for (; i < m; ++i)
                    out[i] = x;
            }
        }
        level = x;
    }

    // One sample's step.
    float tick() noexcept
    {
        float out;
        process (&out, 1);
        return out;
    }
};
} // namespace ostra
