#pragma once

#include "Dimensions.h"
#include "MathUtil.h"
#include "Warp.h"
#include "Wavetable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The per-sample work of a voice's operators: for each warp mode, one or several
// frames, and 1, 4 or 8 unison lanes, a kernel that reads, shapes and mixes one
// operator across the lanes. Included by the voice alone: it is compiled with the
// flags that let the lane loops vectorise (see the top-level CMakeLists).
namespace ostra::operators
{
// The lane loops stay loops until the vectoriser has turned them into SIMD; unrolled
// first, they would become scalar code with a branch per select.
#define LANE_LOOP _Pragma ("GCC unroll 1")

constexpr float pi = 3.14159265358979f;
constexpr int tableSize = ostra::Wavetable::frameSize;
constexpr int tableStride = ostra::Wavetable::frameStride;

// Per-sub-block plan of one active operator: its table level, the per-sample values of
// its ramps, and the FM routes into it. The per-sample arrays are filled for the
// sub-block's m samples before they are read, so they start uninitialised.
struct OperatorPlan
{
    int op = 0;
    const float* levelBase = nullptr; // first frame of the chosen mip level
    int routeCount = 0;
    int routeSource[numOperators] {};
    float fmAmount[numOperators][subBlockSize];
    float gain[subBlockSize];
    float out[subBlockSize];
    int frameOffset[subBlockSize];
    float frameMix[subBlockSize];
    float warp[subBlockSize];
    float bendExponent = 1.0f, crushSteps = 1.0f, crushLevels = 1.0f;
};

// The sub-block's working copy of every operator's state across the sub-voices, and
// the per-sample outputs the operators hand on. Kernels run Lanes sub-voices (1, 4 or
// 8, so that the lane loops are fixed-length SIMD); the voice copies back only the
// lanes the unison count uses, so a lane beyond the count keeps its state untouched.
struct alignas (16) OperatorWork
{
    float phase[numOperators][maxUnison];
    float last[numOperators][maxUnison];
    float previous[numOperators][maxUnison];
    // Output of each operator at each sample of the sub-block: the FM sources of the
    // operators below it in the block-wise path.
    float outputs[numOperators][subBlockSize][maxUnison];
    // Operator mix per sample and sub-voice.
    float mix[subBlockSize][maxUnison];
    const float (*increments)[maxUnison];
};

// One sample's table read of one operator across the lanes: phase plus FM, warped,
// read from the two frames around the position and shaped by Fold or Crush.
template <int Mode, bool MultiFrame, int Lanes>
inline void readOperator (const OperatorPlan& plan, int i, const float* __restrict fm,
                          const float* __restrict phase, float* __restrict y) noexcept
{
    const float* __restrict f0 = plan.levelBase + plan.frameOffset[i];
    const float* __restrict f1 = f0 + tableStride;
    const float frameMix = plan.frameMix[i];
    const float w = plan.warp[i];

    // Three passes over the lanes: read positions and output shaping run as SIMD; only
    // the table reads in between are scalar gathers.
    alignas (16) int index[Lanes];
    alignas (16) float frac[Lanes];
    LANE_LOOP
    for (int k = 0; k < Lanes; ++k)
    {
        float x = phase[k] + fm[k];
        x -= ostra::floorSmall (x);
        x = warpPhaseFor<Mode> (x, w, plan.bendExponent, plan.crushSteps);
        x = (x >= 0.0f) & (x < 1.0f) ? x : 0.0f; // a NaN phase must not index the table
        const float t = x * (float) tableSize;
        const int s0 = (int) t;
        frac[k] = t - (float) s0;
        index[k] = s0 & (tableSize - 1);
    }

    // Each read needs two neighbouring samples of one or two frames: copied as pairs,
    // which keeps this pass to plain scalar loads.
    struct Corners
    {
        float a0, a1; // frame fi, samples s and s + 1
        float b0, b1; // frame fi + 1
    };
    alignas (16) Corners c[Lanes];
    LANE_LOOP
    for (int k = 0; k < Lanes; ++k)
    {
        std::memcpy (&c[k].a0, f0 + index[k], 2 * sizeof (float));
        if constexpr (MultiFrame)
            std::memcpy (&c[k].b0, f1 + index[k], 2 * sizeof (float));
    }

    LANE_LOOP

    for (int k = 0; k < Lanes; ++k)
    {
        float v = c[k].a0 + (c[k].a1 - c[k].a0) * frac[k];
        if constexpr (MultiFrame)
        {
            const float v1 = c[k].b0 + (c[k].b1 - c[k].b0) * frac[k];
            v += (v1 - v) * frameMix;
        }

        if constexpr (Mode == warpFold)
        {
            if (w > 0.0f)
                v += (ostra::fastSin ((5.0f * w + 1.0f) * v * (pi * 0.5f)) - v) * std::min (4.0f * w, 1.0f);
        }
        else if constexpr (Mode == warpCrush)
        {
            if (w > 0.0f)
                v = std::round (v * plan.crushLevels) / plan.crushLevels;
        }
        y[k] = v;
    }
}

template <int Mode, bool MultiFrame, int Lanes>
struct OperatorKernel
{
    // One sample of one operator across the lanes.
    //
    // Sample by sample (BlockWise false), for routings where some operator reads a lower
    // one: operators run D first, so by the time operator op runs, last of every higher
    // operator already holds this sample's output and last of every lower one still
    // holds the previous sample's, exactly the sources the FM routing asks for.
    //
    // Block-wise, for routings where every source is the operator itself or a higher
    // one: those ran before it over the whole sub-block and left their outputs per
    // sample, which it reads instead; the result is the same.
    template <bool BlockWise>
    static void step (const OperatorPlan& plan, OperatorWork& st, int i) noexcept
    {
        const int op = plan.op;
        alignas (16) float fm[Lanes] {};
        for (int r = 0; r < plan.routeCount; ++r)
        {
            const float amount = plan.fmAmount[r][i];
            const int s = plan.routeSource[r];
            if (s == op)
            {
                // Feedback reads the mean of its last two outputs, which tames the
                // oscillation a single-sample feedback loop would start.
                const float* __restrict src = st.last[s];
                const float* __restrict prev = st.previous[s];
                LANE_LOOP
                for (int k = 0; k < Lanes; ++k)
                    fm[k] += amount * ((src[k] + prev[k]) * 0.5f);
            }
            else
            {
                const float* __restrict src = BlockWise ? st.outputs[s][i] : st.last[s];
                LANE_LOOP
                for (int k = 0; k < Lanes; ++k)
                    fm[k] += amount * src[k];
            }
        }

        float* __restrict phase = st.phase[op];
        alignas (16) float y[Lanes];
        readOperator<Mode, MultiFrame, Lanes> (plan, i, fm, phase, y);

        const float gain = plan.gain[i];
        const float outLevel = plan.out[i];
        float* __restrict last = st.last[op];
        float* __restrict previous = st.previous[op];
        float* __restrict own = st.outputs[op][i];
        float* __restrict mix = st.mix[i];
        const float* __restrict inc = st.increments[op];
        LANE_LOOP
        for (int k = 0; k < Lanes; ++k)
        {
            const float o = y[k] * gain;
            previous[k] = last[k];
            last[k] = o;
            if constexpr (BlockWise)
                own[k] = o;
            mix[k] += o * outLevel;
            const float p = phase[k] + inc[k];
            phase[k] = p - (p >= 1.0f ? 1.0f : 0.0f);
        }
    }

    static void sample (const OperatorPlan& plan, OperatorWork& st, int i) noexcept { step<false> (plan, st, i); }

    static void block (const OperatorPlan& plan, OperatorWork& st, int m) noexcept
    {
        for (int i = 0; i < m; ++i)
            step<true> (plan, st, i);
    }
};

struct OperatorRunners
{
    void (*sample) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
    void (*block) (const OperatorPlan&, OperatorWork&, int) noexcept = nullptr;
};

template <int Mode, bool MultiFrame, int Lanes>
OperatorRunners runnersOf() noexcept
{
    using K = OperatorKernel<Mode, MultiFrame, Lanes>;
    return { &K::sample, &K::block };
}

template <bool MultiFrame, int Lanes>
OperatorRunners runnersForMode (int mode) noexcept
{
    switch (mode)
    {
        case warpSync:   return runnersOf<warpSync, MultiFrame, Lanes>();
        case warpBend:   return runnersOf<warpBend, MultiFrame, Lanes>();
        case warpPwm:    return runnersOf<warpPwm, MultiFrame, Lanes>();
        case warpMirror: return runnersOf<warpMirror, MultiFrame, Lanes>();
        case warpFold:   return runnersOf<warpFold, MultiFrame, Lanes>();
        case warpCrush:  return runnersOf<warpCrush, MultiFrame, Lanes>();
        default:         return runnersOf<warpOff, MultiFrame, Lanes>();
    }
}

template <int Lanes>
OperatorRunners runnersForLanes (int mode, bool multiFrame) noexcept
{
    return multiFrame ? runnersForMode<true, Lanes> (mode) : runnersForMode<false, Lanes> (mode);
}

// A single sub-voice runs scalar; up to four fill one SSE register, up to eight two.
inline int lanesFor (int unisonCount) noexcept { return unisonCount <= 1 ? 1 : (unisonCount <= 4 ? 4 : 8); }

inline OperatorRunners runnersFor (int mode, bool multiFrame, int lanes) noexcept
{
    if (lanes == 1)
        return runnersForLanes<1> (mode, multiFrame);
    return lanes == 4 ? runnersForLanes<4> (mode, multiFrame) : runnersForLanes<8> (mode, multiFrame);
}
} // namespace ostra::operators

#undef LANE_LOOP
