#include "VoiceFilter.h"
#include "MathUtil.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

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

template <typename F>
inline F VoiceFilter::driveIn (F x) const noexcept
{
    return driveGain > 1.001f ? ostra::fastTanh (x * driveGain) * driveCompensation * 1.8f : x;
}

namespace
{
using ostra::Float4;
using ChannelState = float[VoiceFilter::numChannels][4];

// Entry j of both channels' state as lanes 0 and 1 of a register, and the four
// entries back.
Float4 channelsOf (const ChannelState& state, int j) noexcept
{
    const Float4 v = { state[0][j], state[1][j], 0.0f, 0.0f };
    return v;
}

void storeChannels (ChannelState& state, Float4 v0, Float4 v1, Float4 v2, Float4 v3) noexcept
{
    const Float4 v[4] = { v0, v1, v2, v3 };
    for (int j = 0; j < 4; ++j)
    {
        state[0][j] = v[j][0];
        state[1][j] = v[j][1];
    }
}
} // namespace

// Both channels run side by side in one SSE register (lanes 0 and 1; 2 and 3 idle):
// the same formula lane by lane as one channel would run it alone.
template <int T>
void VoiceFilter::processSvf (float* left, float* right, int m, float mixStart, float mixStep) noexcept
{
    Float4 s1 = channelsOf (svfState, 0);
    Float4 s2 = channelsOf (svfState, 1);
    Float4 t1 = channelsOf (svfState, 2);
    Float4 t2 = channelsOf (svfState, 3);
    const float k = filterK;
    for (int i = 0; i < m; ++i)
    {
        const Float4 in = { left[i], right[i], 0.0f, 0.0f };
        const Float4 v = driveIn (in);
        const Float4 b = a1 * s1 + a2 * (v - s2);
        const Float4 l = s2 + a2 * s1 + a3 * (v - s2);
        s1 = 2.0f * b - s1;
        s2 = 2.0f * l - s2;
        Float4 out;
        if constexpr (T == lp12)
            out = l;
        else if constexpr (T == hp12)
            out = v - k * b - l;
        else if constexpr (T == band)
            out = k * b;
        else if constexpr (T == notch)
            out = v - k * b;
        else
        {
            const Float4 h = v - k * b - l;
            const Float4 b2 = a1 * t1 + a2 * (h - t2);
            const Float4 l2 = t2 + a2 * t1 + a3 * (h - t2);
            t1 = 2.0f * b2 - t1;
            t2 = 2.0f * l2 - t2;
            out = h - k * b2 - l2;
        }
        const Float4 y = in + (out - in) * (mixStart + mixStep * (float) (i + 1));
        left[i] = y[0];
        right[i] = y[1];
    }
    storeChannels (svfState, s1, s2, t1, t2);
}

namespace
{
// The ladder's saturator: fastTanh, computing only its part below 1 when every lane is
// below 1 in magnitude (nearly every sample of a played sound), the same result. The
// ladder's feedback makes each sample wait for the previous sample's saturator, and
// the exponential of the part above 1 would make that wait half as long again.
Float4 ladderTanh (Float4 x) noexcept
{
    const Float4 ax = ostra::floatOf (ostra::bitsOf (x) & 0x7fffffff);
    if (_mm_movemask_ps ((__m128) (ax < 1.0f)) == 0xf)
        return ostra::tanhBelowOne (x);
    return ostra::fastTanh (x);
}
} // namespace

// The ladder's channels side by side in the same way.
void VoiceFilter::processLadder (float* left, float* right, int m, float mixStart, float mixStep) noexcept
{
    const float q = ladderG, k = ladderK, l4 = ladderL4;
    const float q2 = q * q, q3 = q2 * q;
    const float invOnePlusG = 1.0f / (1.0f + filterG);
    const float invFeedback = 1.0f / (1.0f + k * l4);
    const float outGain = 1.0f + 0.3f * k;
    Float4 z1 = channelsOf (ladderState, 0);
    Float4 z2 = channelsOf (ladderState, 1);
    Float4 z3 = channelsOf (ladderState, 2);
    Float4 z4 = channelsOf (ladderState, 3);
    for (int i = 0; i < m; ++i)
    {
        const float mix = mixStart + mixStep * (float) (i + 1);
        const Float4 in = { left[i], right[i], 0.0f, 0.0f };
        const Float4 v = driveIn (in);
        const Float4 s = (q3 * z1 + q2 * z2 + q * z3 + z4) * invOnePlusG;
        const Float4 u = 1.25f * ladderTanh (0.8f * (v - k * (s + l4 * v) * invFeedback));
        Float4 t = q * (u - z1);
        const Float4 y1 = t + z1;
        z1 = y1 + t;
        t = q * (y1 - z2);
        const Float4 y2 = t + z2;
        z2 = y2 + t;
        t = q * (y2 - z3);
        const Float4 y3 = t + z3;
        z3 = y3 + t;
        t = q * (y3 - z4);
        const Float4 y4 = t + z4;
        z4 = y4 + t;
        const Float4 out = in + (outGain * y4 - in) * mix;
        left[i] = out[0];
        right[i] = out[1];
    }
    storeChannels (ladderState, z1, z2, z3, z4);
}

void VoiceFilter::processComb (int channel, float* x, int m, float mixStart, float mixStep) noexcept
{
    float* line = combLines[channel].data();
    if (line == nullptr)
        return; // not prepared: leave the signal dry
    constexpr int mask = combLength - 1;
    const float fb = combFeedback;
    const float outGain = 1.0f - 0.85f * std::abs (fb);
    const double delay = (double) combDelay;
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
        const float v = driveIn (in);
        const float y = e * fb + v;
        const float written = ostra::fastTanh (y);
        line[w] = std::isfinite (written) ? written : 0.0f;
        const float out = outGain * y;
        x[i] = in + (out - in) * (mixStart + mixStep * (float) (i + 1));
    }
}

void VoiceFilter::process (float* left, float* right, int m, float mixStart, float mixEnd) noexcept
{
    const float mixStep = (mixEnd - mixStart) / (float) m;
    switch (type)
    {
        case lp24:  processLadder (left, right, m, mixStart, mixStep); break;
        case lp12:  processSvf<lp12> (left, right, m, mixStart, mixStep); break;
        case hp12:  processSvf<hp12> (left, right, m, mixStart, mixStep); break;
        case hp24:  processSvf<hp24> (left, right, m, mixStart, mixStep); break;
        case band:  processSvf<band> (left, right, m, mixStart, mixStep); break;
        case notch: processSvf<notch> (left, right, m, mixStart, mixStep); break;
        default:
            processComb (0, left, m, mixStart, mixStep);
            processComb (1, right, m, mixStart, mixStep);
            break;
    }
    combWritePos = (combWritePos + m) & (combLength - 1);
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
