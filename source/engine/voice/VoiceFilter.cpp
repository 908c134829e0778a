#include "VoiceFilter.h"

// Vectors of eight floats pass by value between this file's functions and the inline
// math it includes, none of them seen outside; GCC's note that such passing differs
// with AVX (given before the includes, as it is raised where a template is written)
// does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "OperatorKernels.h"
#include "WideTarget.h"
#include "engine/core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <immintrin.h>

namespace ostra
{
void VoiceFilter::prepare()
{
    for (auto& line : combLines)
        line.assign ((size_t) combLength, 0.0f);
}

void VoiceFilter::reset() noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int j = 0; j < 4; ++j)
            svfState[c][j] = ladderState[c][j] = 0.0f;
    for (auto& line : combLines)
        std::fill (line.begin(), line.end(), 0.0f);
}

void VoiceFilter::setCoefficients (int newType, float fc, float resonance, double sampleRate) noexcept
{
    const float fs = (float) sampleRate;
    type = ostra::clampSafe (newType, 0, 7);
    fc = ostra::clampSafe (fc, 20.0f, 0.45f * fs);
    const float r = ostra::clampSafe (resonance, 0.0f, 1.0f);

    filterG = std::tan (3.14159265358979f * fc / fs);
    filterK = 2.0f - 1.96f * r;
    ladderG = filterG / (filterG + 1.0f);
    ladderK = 3.95f * r;
    combDelay = ostra::clampSafe (fs / fc, 2.0f, (float) (combLength - 4));
    combFeedback = type == combMinus ? -0.97f * r : 0.97f * r;

    a1 = 1.0f / (1.0f + filterG * (filterG + filterK));
    a2 = filterG * a1;
    a3 = filterG * a2;
    const float g2 = ladderG * ladderG;
    ladderL4 = g2 * g2;
}

void VoiceFilter::setDrive (float drive, bool enabled) noexcept
{
    const float d = ostra::clampSafe (drive, 0.0f, 1.0f);
    driveGain = enabled ? 7.0f * d + 1.0f : 1.0f;
    driveCompensation = 1.0f / (2.5f * d + 1.0f);
}

namespace
{
using ostra::Float4;
using ostra::Float8;
using ostra::Int4;
using ostra::Int8;

// The drive before the filter: a saturator whose gain rises with the drive amount,
// bypassed when there is (next to) none. F is float or a vector of floats.
template <typename F>
[[gnu::always_inline]] inline F driven (F x, F gain, F compensation) noexcept
{
    return ostra::fastTanh (x * gain) * compensation * 1.8f;
}
constexpr float drivenAbove = 1.001f;
inline bool isDriven (float gain) noexcept { return gain > drivenAbove; }
bool isComb (int type) noexcept { return type == VoiceFilter::combPlus || type == VoiceFilter::combMinus; }

// Every x86-64 CPU: one or two voices to an SSE register.
namespace baseline
{
#include "VoiceFilterLoops.inc"
}

// Compiled for AVX2 CPUs alone and run only where the CPU reports AVX2 (the operator
// kernels' set decides): four voices to an AVX register, the same arithmetic in the
// same order, no FMA. Two pairs in SSE2 registers would not fit the sixteen registers
// and would spill their states every sample. Clang (the fuzz build) refuses the inline
// math of MathUtil.h, compiled for SSE2, inside AVX code; it filters in pairs.
#if ! defined(__clang__)
QUARN_WIDE_BEGIN
namespace wide
{
#include "VoiceFilterLoops.inc"
}
QUARN_WIDE_END

// Four voices of one type at once, when the AVX2 set is in use; false otherwise.
bool processFourWide (VoiceFilter* const* filters, const VoiceFilter::Block* blocks, int m) noexcept
{
    if (ostra::operators::activeKernelSet() != ostra::operators::KernelSet::wide)
        return false;
    wide::processSideBySide<4> ({ filters, blocks }, m);
    return true;
}
#else
bool processFourWide (VoiceFilter* const*, const VoiceFilter::Block*, int) noexcept { return false; }
#endif
} // namespace

void VoiceFilter::processComb (int channel, float* x, int m, float mixStart, float mixStep) noexcept
{
    float* line = combLines[channel].data();
    if (line == nullptr)
        return; // not prepared: leave the signal dry
    constexpr int mask = combLength - 1;
    const float fb = combFeedback;
    const float outGain = 1.0f - 0.85f * std::abs (fb);
    const double delay = (double) combDelay;
    const bool drive = isDriven (driveGain);
    for (int i = 0; i < m; ++i)
    {
        const int w = (combWritePos + i) & mask;
        // In double the read position never rounds up to the line length; the mask
        // keeps it in range whatever the delay.
        double read = (double) w - delay;
        if (read < 0.0)
            read += (double) combLength;
        const int r0 = (int) read;
        const float frac = (float) (read - (double) r0);
        const float b0 = line[r0 & mask];
        const float e = b0 + (line[(r0 + 1) & mask] - b0) * frac;
        const float in = x[i];
        const float v = drive ? driven (in, driveGain, driveCompensation) : in;
        const float y = e * fb + v;
        const float written = ostra::fastTanh (y);
        line[w] = std::isfinite (written) ? written : 0.0f;
        const float out = outGain * y;
        x[i] = in + (out - in) * (mixStart + mixStep * (float) (i + 1));
    }
}

void VoiceFilter::process (float* left, float* right, int m, float mixStart, float mixEnd) noexcept
{
    if (isComb (type))
    {
        const float mixStep = (mixEnd - mixStart) / (float) m;
        processComb (0, left, m, mixStart, mixStep);
        processComb (1, right, m, mixStart, mixStep);
    }
    else
    {
        VoiceFilter* self = this;
        const Block block { left, right, mixStart, mixEnd };
        baseline::processSideBySide<1> ({ &self, &block }, m);
    }
    combWritePos = (combWritePos + m) & (combLength - 1);
}

void VoiceFilter::processGroup (VoiceFilter* const* filters, const Block* blocks, int count, int m) noexcept
{
    // The longest run from here whose filters share a type that runs side by side: four
    // (with AVX2), two, or one alone.
    const auto sharedRun = [filters, count] (int first, int length)
    {
        if (first + length > count || isComb (filters[first]->type))
            return false;
        for (int n = first + 1; n < first + length; ++n)
            if (filters[n]->type != filters[first]->type)
                return false;
        return true;
    };
    int first = 0;
    while (first < count)
    {
        int length = 1;
        if (sharedRun (first, 4) && processFourWide (filters + first, blocks + first, m))
        {
            length = 4;
        }
        else if (sharedRun (first, 2))
        {
            baseline::processSideBySide<2> ({ filters + first, blocks + first }, m);
            length = 2;
        }
        else
        {
            const Block& b = blocks[first];
            filters[first]->process (b.left, b.right, m, b.mixStart, b.mixEnd);
        }
        if (length > 1)
            for (int n = first; n < first + length; ++n)
                filters[n]->combWritePos = (filters[n]->combWritePos + m) & (combLength - 1);
        first += length;
    }
}

void VoiceFilter::guard() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        for (int stage = 0; stage < 2; ++stage)
        {
            float* s = svfState[c] + 2 * stage;
            if (! std::isfinite (s[0]) || ! std::isfinite (s[1]))
                s[0] = s[1] = 0.0f;
        }
        for (auto& z : ladderState[c])
            if (! std::isfinite (z))
                z = 0.0f;
    }
}
} // namespace ostra
