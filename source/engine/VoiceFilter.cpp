/*
 * Filters one voice's stereo sub-block in place. setCoefficients and setDrive turn cutoff,
 * resonance and drive into coefficients, then process runs the chosen type and crossfades from dry
 * to filtered along a mix ramp. The state-variable and ladder types go through Lanes, which packs
 * the left and right channels of one or two voices into one SSE register; processTwo pairs two
 * voices only when their types match and are not comb. The comb types run channel by channel
 * through circular delay lines sized by prepare, and combWritePos moves on by m on every path.
 * guard and reset clear state that has gone non-finite, or all of it.
 */
#include "VoiceFilter.h"
#include "MathUtil.h"

#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

void VoiceFilter::prepare()
{
    // Until this runs the lines are empty, and processComb leaves the signal dry.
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
    // Clamping at 0.45 fs keeps tan well below its pole at pi/2. For example, at fs 48000 and fc
    // 1000, filterG = tan (pi / 48), about 0.0655.
    fc = ostra::clampSafe (fc, 20.0f, 0.45f * fs);
    const float r = ostra::clampSafe (resonance, 0.0f, 1.0f);

    filterG = std::tan (3.14159265358979f * fc / fs);
    // The damping runs from 2 at zero resonance down to 0.04 at full resonance.
    filterK = 2.0f - 1.96f * r;
    ladderG = filterG / (filterG + 1.0f);
    ladderK = 3.95f * r;
    // The comb delay is one period of fc in samples: fs 48000 and fc 1000 give 48. It is clamped
    // so the interpolated read and its neighbour stay inside the line.
    combDelay = ostra::clampSafe (fs / fc, 2.0f, (float) (combLength - 4));
    combFeedback = type == combMinus ? -0.97f * r : 0.97f * r;

    // These are the zero-delay-feedback state-variable coefficients that processSvf solves each
    // sample with; ladderL4 is G^4, the gain of the four ladder stages in series.
    a1 = 1.0f / (1.0f + filterG * (filterG + filterK));
    a2 = filterG * a1;
    a3 = filterG * a2;
    const float g2 = ladderG * ladderG;
    ladderL4 = g2 * g2;
}

void VoiceFilter::setDrive (float drive, bool enabled) noexcept
{
    const float d = ostra::clampSafe (drive, 0.0f, 1.0f);
    // A disabled drive gets a gain of exactly 1, which isDriven reads as off.
    driveGain = enabled ? 7.0f * d + 1.0f : 1.0f;
    driveCompensation = 1.0f / (2.5f * d + 1.0f);
}

namespace
{
using ostra::Float4;
using ostra::Int4;
using ChannelState = float[VoiceFilter::numChannels][4];

// The drive before the filter: a saturator whose gain rises with the drive amount,
// bypassed when there is (next to) none. F is float or Float4.
template <typename F>
F driven (F x, F gain, F compensation) noexcept
{
    return ostra::fastTanh (x * gain) * compensation * 1.8f;
}
// The threshold sits just above 1, so a gain of 1 counts as undriven.
constexpr float drivenAbove = 1.001f;
inline bool isDriven (float gain) noexcept { return gain > drivenAbove; }

// The ladder's saturator: fastTanh, computing only its part below 1 when every lane is
// below 1 in magnitude (nearly every sample of a played sound), the same result. The
// ladder's feedback makes each sample wait for the previous sample's saturator, and
// the exponential of the part above 1 would make that wait half as long again.
Float4 ladderTanh (Float4 x) noexcept
{
    // Clearing the sign bit gives |x| in each lane.
    const Float4 ax = ostra::floatOf (ostra::bitsOf (x) & 0x7fffffff);
    // A mask of 0xf means that all four lanes are below 1.
    if (_mm_movemask_ps ((__m128) (ax < 1.0f)) == 0xf)
        return ostra::tanhBelowOne (x);
    return ostra::fastTanh (x);
}
} // namespace

// One or two voices' filters side by side in one SSE register: voice v's left and
// right channels in lanes 2v and 2v + 1, each voice's coefficients in its own lanes
// (a single voice leaves lanes 2 and 3 idle, at zero). Each lane runs the formula a
// channel would run alone.
struct VoiceFilter::Lanes
{
    // With one voice, both entries point at the same filter. of and state then fill lanes 2 and 3
    // with copies, input feeds them zero, and store and output write back only the first voice's
    // lanes.
    VoiceFilter* voice[2];
    const Block* block[2];

    // A coefficient of each voice, in its lanes.
    Float4 of (float VoiceFilter::* c) const noexcept
    {
        const Float4 v = { voice[0]->*c, voice[0]->*c, voice[1]->*c, voice[1]->*c };
        return v;
    }

    // Entry j of a state of every channel, and the entries back.
    Float4 state (ChannelState VoiceFilter::* st, int j) const noexcept
    {
        const Float4 v = { (voice[0]->*st)[0][j], (voice[0]->*st)[1][j], (voice[1]->*st)[0][j], (voice[1]->*st)[1][j] };
        return v;
    }
    template <int Voices>
    void store (ChannelState VoiceFilter::* st, Float4 v0, Float4 v1, Float4 v2, Float4 v3) const noexcept
    {
        // v[j] holds state entry j of every channel; the loop transposes it back into each
        // channel's row.
        const Float4 v[4] = { v0, v1, v2, v3 };
        for (int n = 0; n < Voices; ++n)
            for (int j = 0; j < 4; ++j)
            {
                (voice[n]->*st)[0][j] = v[j][2 * n];
                (voice[n]->*st)[1][j] = v[j][2 * n + 1];
            }
    }

    template <int Voices>
    Float4 input (int i) const noexcept
    {
        if constexpr (Voices == 2)
        {
            const Float4 v = { block[0]->left[i], block[0]->right[i], block[1]->left[i], block[1]->right[i] };
            return v;
        }
        const Float4 v = { block[0]->left[i], block[0]->right[i], 0.0f, 0.0f };
        return v;
    }
    template <int Voices>
    void output (int i, Float4 y) const noexcept
    {
        for (int n = 0; n < Voices; ++n)
        {
            block[n]->left[i] = y[2 * n];
            block[n]->right[i] = y[2 * n + 1];
        }
    }

    // The mix ramp's start and step per sub-block sample, in each voice's lanes.
    Float4 mixStart() const noexcept
    {
        const Float4 v = { block[0]->mixStart, block[0]->mixStart, block[1]->mixStart, block[1]->mixStart };
        return v;
    }
    Float4 mixStep (int m) const noexcept
    {
        const float a = (block[0]->mixEnd - block[0]->mixStart) / (float) m;
        const float b = (block[1]->mixEnd - block[1]->mixStart) / (float) m;
        const Float4 v = { a, a, b, b };
        return v;
    }

    // The drive stage, lane by lane as a voice's channel would run it.
    struct Drive
    {
        Float4 gain, compensation;
        Int4 on;
        bool any;

        // any skips the saturator when neither voice drives. Otherwise on selects lane by lane, so
        // an undriven voice beside a driven one stays dry.
        Float4 operator() (Float4 x) const noexcept { return any ? (on ? driven (x, gain, compensation) : x) : x; }
    };
    Drive drive() const noexcept
    {
        Drive d { of (&VoiceFilter::driveGain), of (&VoiceFilter::driveCompensation), {}, false };
        d.on = d.gain > drivenAbove;
        d.any = isDriven (voice[0]->driveGain) || isDriven (voice[1]->driveGain);
        return d;
    }
};

template <int T, int Voices>
void VoiceFilter::processSvf (const Lanes& lanes, int m) noexcept
{
    // s1 and s2 are the first stage's integrators; t1 and t2 are used only by the second stage
    // that hp24 adds.
    Float4 s1 = lanes.state (&VoiceFilter::svfState, 0);
    Float4 s2 = lanes.state (&VoiceFilter::svfState, 1);
    Float4 t1 = lanes.state (&VoiceFilter::svfState, 2);
    Float4 t2 = lanes.state (&VoiceFilter::svfState, 3);
    const Float4 k = lanes.of (&VoiceFilter::filterK);
    const Float4 a1 = lanes.of (&VoiceFilter::a1), a2 = lanes.of (&VoiceFilter::a2), a3 = lanes.of (&VoiceFilter::a3);
    const Float4 mixStart = lanes.mixStart(), mixStep = lanes.mixStep (m);
    const auto driveIn = lanes.drive();
    for (int i = 0; i < m; ++i)
    {
        const Float4 in = lanes.template input<Voices> (i);
        const Float4 v = driveIn (in);
        // The band and low outputs are solved directly from the state; each integrator then
        // updates as 2 * output - state.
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
            // hp24 feeds this sample's high-pass output through a second stage with the same
            // coefficients and takes its high-pass.
            const Float4 h = v - k * b - l;
            const Float4 b2 = a1 * t1 + a2 * (h - t2);
            const Float4 l2 = t2 + a2 * t1 + a3 * (h - t2);
            t1 = 2.0f * b2 - t1;
            t2 = 2.0f * l2 - t2;
            out = h - k * b2 - l2;
        }
        // The mix ramp uses i + 1, so the last sample (i = m - 1) reaches exactly mixEnd.
        lanes.template output<Voices> (i, in + (out - in) * (mixStart + mixStep * (float) (i + 1)));
    }
    lanes.template store<Voices> (&VoiceFilter::svfState, s1, s2, t1, t2);
}

template <int Voices>
void VoiceFilter::processLadder (const Lanes& lanes, int m) noexcept
{
    const Float4 q = lanes.of (&VoiceFilter::ladderG), k = lanes.of (&VoiceFilter::ladderK);
    const Float4 l4 = lanes.of (&VoiceFilter::ladderL4);
    const Float4 q2 = q * q, q3 = q2 * q;
    const Float4 invOnePlusG = 1.0f / (1.0f + lanes.of (&VoiceFilter::filterG));
    const Float4 invFeedback = 1.0f / (1.0f + k * l4);
    // outGain raises the output as resonance grows, up to about 2.2 at k = 3.95.
    const Float4 outGain = 1.0f + 0.3f * k;
    const Float4 mixStart = lanes.mixStart(), mixStep = lanes.mixStep (m);
    const auto driveIn = lanes.drive();
    Float4 z1 = lanes.state (&VoiceFilter::ladderState, 0);
    Float4 z2 = lanes.state (&VoiceFilter::ladderState, 1);
    Float4 z3 = lanes.state (&VoiceFilter::ladderState, 2);
    Float4 z4 = lanes.state (&VoiceFilter::ladderState, 3);
    for (int i = 0; i < m; ++i)
    {
        const Float4 mix = mixStart + mixStep * (float) (i + 1);
        const Float4 in = lanes.template input<Voices> (i);
        const Float4 v = driveIn (in);
        // s is the state's share of the fourth stage's output, so y4 = G^4 u + s.
        const Float4 s = (q3 * z1 + q2 * z2 + q * z3 + z4) * invOnePlusG;
        // The linear feedback equation u = v - k (G^4 u + s) is solved in closed form and then
        // saturated. Because 0.8 times 1.25 is 1, small signals pass at unit gain.
        const Float4 u = 1.25f * ladderTanh (0.8f * (v - k * (s + l4 * v) * invFeedback));
        // Each of the four stages is a trapezoidal one-pole with gain G = g / (1 + g). Its z holds
        // y + t for the next sample.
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
        lanes.template output<Voices> (i, in + (outGain * y4 - in) * mix);
    }
    lanes.template store<Voices> (&VoiceFilter::ladderState, z1, z2, z3, z4);
}

template <int Voices>
void VoiceFilter::processSideBySide (const Lanes& lanes, int m) noexcept
{
    // Both voices use voice[0]'s type; processTwo pairs only matching types. The default case
    // leaves the block untouched.
    switch (lanes.voice[0]->type)
    {
        case lp24:  processLadder<Voices> (lanes, m); break;
        case lp12:  processSvf<lp12, Voices> (lanes, m); break;
        case hp12:  processSvf<hp12, Voices> (lanes, m); break;
        case hp24:  processSvf<hp24, Voices> (lanes, m); break;
        case band:  processSvf<band, Voices> (lanes, m); break;
        case notch: processSvf<notch, Voices> (lanes, m); break;
        default: break;
    }
}

void VoiceFilter::processComb (int channel, float* x, int m, float mixStart, float mixStep) noexcept
{
    float* line = combLines[channel].data();
    if (line == nullptr)
        return; // not prepared: leave the signal dry
    // The mask wraps indices only if combLength is a power of two.
    constexpr int mask = combLength - 1;
    const float fb = combFeedback;
    // Output is lowered as feedback rises: at |fb| = 0.97 the gain is about 0.18.
    const float outGain = 1.0f - 0.85f * std::abs (fb);
    const double delay = (double) combDelay;
    const bool drive = isDriven (driveGain);
    for (int i = 0; i < m; ++i)
    {
        const int w = (combWritePos + i) & mask;
        // In double the read position never rounds up to the line length; the mask
        // keeps it in range whatever the delay.
        double read = (double) w - delay;
        // Example: w = 10 and delay 48.5 give -38.5, which wraps to combLength - 38.5.
        if (read < 0.0)
            read += (double) combLength;
        const int r0 = (int) read;
        const float frac = (float) (read - (double) r0);
        const float b0 = line[r0 & mask];
        const float e = b0 + (line[(r0 + 1) & mask] - b0) * frac;
        const float in = x[i];
        const float v = drive ? driven (in, driveGain, driveCompensation) : in;
        const float y = e * fb + v;
        // Only the stored sample is saturated, which bounds what recirculates; the output uses y
        // itself.
        const float written = ostra::fastTanh (y);
        // A non-finite value is stored as 0, so it cannot keep circulating through the line.
        line[w] = std::isfinite (written) ? written : 0.0f;
        const float out = outGain * y;
        x[i] = in + (out - in) * (mixStart + mixStep * (float) (i + 1));
    }
}

namespace
{
bool isComb (int type) noexcept { return type == VoiceFilter::combPlus || type == VoiceFilter::combMinus; }
} // namespace

void VoiceFilter::process (float* left, float* right, int m, float mixStart, float mixEnd) noexcept
{
    if (isComb (type))
    {
        // The step is per sample, so after m samples the ramp lands on mixEnd.
        const float mixStep = (mixEnd - mixStart) / (float) m;
        processComb (0, left, m, mixStart, mixStep);
        processComb (1, right, m, mixStart, mixStep);
    }
    else
    {
        const Block block { left, right, mixStart, mixEnd };
        // A single voice passes itself as both lane pairs.
        processSideBySide<1> ({ { this, this }, { &block, &block } }, m);
    }
    // The write position moves on for every type.
    combWritePos = (combWritePos + m) & (combLength - 1);
}

void VoiceFilter::processTwo (VoiceFilter& a, const Block& blockA, VoiceFilter& b, const Block& blockB, int m) noexcept
{
    // Mismatched or comb types cannot share a register, so each voice runs alone.
    if (a.type != b.type || isComb (a.type))
    {
        a.process (blockA.left, blockA.right, m, blockA.mixStart, blockA.mixEnd);
        b.process (blockB.left, blockB.right, m, blockB.mixStart, blockB.mixEnd);
        return;
    }
    processSideBySide<2> ({ { &a, &b }, { &blockA, &blockB } }, m);
    // Both positions move on as process would move them.
    a.combWritePos = (a.combWritePos + m) & (combLength - 1);
    b.combWritePos = (b.combWritePos + m) & (combLength - 1);
}

void VoiceFilter::guard() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        for (int stage = 0; stage < 2; ++stage)
        {
            // The two integrators of a stage are zeroed together, since one is meaningless without
            // the other.
            float* s = svfState[c] + 2 * stage;
            if (! std::isfinite (s[0]) || ! std::isfinite (s[1]))
                s[0] = s[1] = 0.0f;
        }
        for (auto& z : ladderState[c])
            if (! std::isfinite (z))
                z = 0.0f;
    }
}
