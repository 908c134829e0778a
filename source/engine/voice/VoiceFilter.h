#pragma once

#include <cstdint>
#include <vector>

namespace ostra
{
// A voice's filter: a state-variable filter (LP 12, HP 12, HP 24 as two in series,
// band, notch), a four-stage ladder with saturated feedback (LP 24), and a
// fractional-delay comb with feedback (Comb + and Comb -). Coefficients are set once
// per sub-block; process() runs one channel over the sub-block.
class VoiceFilter
{
public:
    enum Type : int32_t { lp12 = 0, lp24, hp12, hp24, band, notch, combPlus, combMinus };
    static constexpr int combLength = 32768; // power of two: indices wrap by masking
    static constexpr int numChannels = 2;

    // The only allocation: both comb lines.
    void prepare();
    // Clears every state and both comb lines.
    void reset() noexcept;

    // fc in Hz (already limited to 20 .. 0.45 fs by the caller), resonance 0..1.
    void setCoefficients (int type, float cutoff, float resonance, double sampleRate) noexcept;
    void setDrive (float drive, bool enabled) noexcept;

    // Filters m samples of both channels in place, blending filtered and dry by a mix
    // ramp (start, end), and moves the comb write position on by m.
    void process (float* left, float* right, int m, float mixStart, float mixEnd) noexcept;

    // One voice's sub-block for processGroup: its channels and its mix ramp.
    struct Block
    {
        float* left = nullptr;
        float* right = nullptr;
        float mixStart = 0.0f, mixEnd = 0.0f;
    };
    // Up to maxGroup voices' filters at once, each with the result process gives it
    // alone. The ladder and the state-variable filter wait every sample on their own
    // feedback; voices of one type side by side in vector lanes share those waits.
    static constexpr int maxGroup = 4;
    static void processGroup (VoiceFilter* const* filters, const Block* blocks, int count, int m) noexcept;

    // Clears state that has become infinite or NaN so the voice recovers.
    void guard() noexcept;

    float svfState[numChannels][4] {};    // first stage s1, s2, second stage s1, s2
    float ladderState[numChannels][4] {}; // z1..z4
    std::vector<float> combLines[numChannels];
    int32_t combWritePos = 0;

    int32_t type = lp24;
    float filterG = 0.0f, filterK = 0.0f, ladderG = 0.0f, ladderK = 0.0f;
    float combDelay = 1.0f, combFeedback = 0.0f;

    // Sub-block constants, read by the filter loops.
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, ladderL4 = 0.0f;
    float driveGain = 1.0f, driveCompensation = 1.0f;

private:
    void processComb (int channel, float* x, int m, float mixStart, float mixStep) noexcept;
};
} // namespace ostra
