// The operator kernels come in two sets, SSE2 for every x86-64 CPU and AVX2 where the
// CPU has it; both must compute the same samples, bit for bit.
#include "engine/EngineFixture.h"
#include "engine/voice/OperatorKernels.h"
#include "engine/voice/Warp.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace ostra;

namespace ops = ostra::operators;

namespace
{
struct KernelCase
{
    const char* name;
    int lanes;
    int warpMode;
    bool multiFrame;
    bool blockWise;
};

const KernelCase kernelCases[] = {
    { "one lane, off", 1, warpOff, false, true },
    { "four lanes, sync, two frames", 4, warpSync, true, true },
    { "eight lanes, bend, two frames", 8, warpBend, true, true },
    { "eight lanes, pwm, sample by sample", 8, warpPwm, true, false },
    { "four lanes, mirror, sample by sample", 4, warpMirror, false, false },
    { "eight lanes, fold", 8, warpFold, false, true },
    { "eight lanes, crush, two frames", 8, warpCrush, true, true },
};

// Four operators in an FM stack with feedback on D, read over a few hundred sub-blocks
// with phases, warp, frame position and FM amounts that change from sample to sample.
struct StackRun
{
    ops::OperatorRunners runners[ostra::numOperators];
    ops::OperatorPlan plans[ostra::numOperators];
    ops::OperatorWork work {};
    float increments[ostra::numOperators][ostra::maxUnison] {};
    std::vector<float> heard; // every sub-block's mix, every lane

    // phaseStep sets the lanes' starting phases apart, so that two runs differ.
    void start (const KernelCase& c, float phaseStep = 0.137f)
    {
        for (int op = 0; op < ostra::numOperators; ++op)
        {
            runners[op] = ops::runnersFor (c.warpMode, c.multiFrame, c.lanes);
            for (int k = 0; k < ostra::maxUnison; ++k)
            {
                increments[op][k] = 0.003f * (float) (op + 1) * (1.0f + 0.01f * (float) k);
                work.phase[op][k] = std::fmod (phaseStep * (float) (k + 3 * op), 1.0f);
            }
        }
        work.increments = increments;
    }

    void plan (const KernelCase& c, const ostra::Wavetable& table, int b)
    {
        const int frames = table.frameCount;
        const int m = ostra::subBlockSize;
        for (int op = 0; op < ostra::numOperators; ++op)
        {
            auto& plan = plans[op];
            plan.op = op;
            plan.levelBase = table.data.data() + (size_t) (b % 3) * (size_t) frames * ops::tableStride;
            plan.bendExponent = 2.5f;
            plan.crushSteps = 37.0f;
            plan.crushLevels = 91.0f;
            // D feeds back on itself; C, B and A each hear the operator above,
            // and, sample by sample, A feeds C.
            plan.routeCount = 0;
            const int sources[] = { op + 1, op == 3 ? 3 : -1, ! c.blockWise && op == 2 ? 0 : -1 };
            for (int src : sources)
                if (src >= 0 && src < ostra::numOperators)
                    plan.routeSource[plan.routeCount++] = src;
            for (int i = 0; i < m; ++i)
            {
                const float t = (float) (b * m + i) * 1.0e-3f;
                for (int r = 0; r < plan.routeCount; ++r)
                    plan.fmAmount[r][i] = 0.6f + 0.5f * std::sin (t + (float) r);
                plan.gain[i] = 0.8f;
                plan.out[i] = op == 0 ? 1.0f : 0.3f;
                plan.warp[i] = 0.5f + 0.45f * std::sin (0.7f * t + (float) op);
                const float fp = (float) (frames - 1) * (0.5f + 0.5f * std::sin (0.3f * t));
                const int fi = std::min ((int) fp, std::max (frames - 2, 0));
                plan.frameOffset[i] = fi * ops::tableStride;
                plan.frameMix[i] = frames > 1 ? fp - (float) fi : 0.0f;
            }
        }
        std::memset (work.mix, 0, sizeof (work.mix));
    }

    void keep (const KernelCase& c)
    {
        for (int i = 0; i < ostra::subBlockSize; ++i)
            heard.insert (heard.end(), work.mix[i], work.mix[i] + c.lanes);
    }

    void run (const KernelCase& c, const ostra::Wavetable& table)
    {
        start (c);
        const int m = ostra::subBlockSize;
        for (int b = 0; b < 300; ++b)
        {
            plan (c, table, b);
            if (c.blockWise)
                for (int op = ostra::numOperators - 1; op >= 0; --op)
                    runners[op].block (plans[op], work, m);
            else
                for (int i = 0; i < m; ++i)
                    for (int op = ostra::numOperators - 1; op >= 0; --op)
                        runners[op].sample (plans[op], work, i);
            keep (c);
        }
    }
};

std::vector<float> renderWith (ops::KernelSet set, const KernelCase& c, const ostra::Wavetable& table)
{
    EXPECT_TRUE (ops::useKernelSet (set));
    auto run = std::make_unique<StackRun>();
    run->run (c, table);
    return run->heard;
}

// Puts back the set the process started with, whatever a test switched to.
struct KernelSetRestorer
{
    ops::KernelSet saved = ops::activeKernelSet();
    ~KernelSetRestorer() { ops::useKernelSet (saved); }
};
} // namespace

TEST (KernelSets, BothSetsComputeTheSameSamples)
{
    KernelSetRestorer restore;
    if (! ops::kernelSetAvailable (ops::KernelSet::wide))
    {
        // Without AVX2 the wide set must refuse, leaving the baseline in use.
        EXPECT_FALSE (ops::useKernelSet (ops::KernelSet::wide));
        EXPECT_EQ (ops::activeKernelSet(), ops::KernelSet::baseline);
        return;
    }

    const auto saw = enginetest::sawTable();
    const auto twoFrames = enginetest::sineToOctaveTable();
    for (const auto& c : kernelCases)
    {
        SCOPED_TRACE (c.name);
        const auto& table = c.multiFrame ? *twoFrames : *saw;
        const auto base = renderWith (ops::KernelSet::baseline, c, table);
        const auto wide = renderWith (ops::KernelSet::wide, c, table);
        ASSERT_EQ (base.size(), wide.size());

        double energy = 0.0;
        int differing = 0;
        for (size_t i = 0; i < base.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (base[i]));
            energy += (double) base[i] * base[i];
            differing += base[i] != wide[i];
        }
        EXPECT_GT (energy / (double) base.size(), 1.0e-3) << "the stack must sound";
        EXPECT_EQ (differing, 0);
    }
}

// Two voices whose kernels run side by side in one loop (blockTwo) each get what the
// kernel alone (block) gives them, in either set.
TEST (KernelSets, TwoVoicesSideBySideGetWhatEachGetsAlone)
{
    KernelSetRestorer restore;
    const auto saw = enginetest::sawTable();
    const auto twoFrames = enginetest::sineToOctaveTable();
    for (auto set : { ops::KernelSet::baseline, ops::KernelSet::wide })
    {
        if (! ops::useKernelSet (set))
            continue; // the CPU has no AVX2: the test above covers that
        for (const auto& c : kernelCases)
        {
            if (! c.blockWise)
                continue;
            SCOPED_TRACE (std::string (ops::kernelSetName (set)) + ", " + c.name);
            const auto& table = c.multiFrame ? *twoFrames : *saw;
            const float phaseSteps[2] = { 0.137f, 0.291f };
            std::unique_ptr<StackRun> alone[2], paired[2];
            for (int v = 0; v < 2; ++v)
            {
                alone[v] = std::make_unique<StackRun>();
                alone[v]->start (c, phaseSteps[v]);
                paired[v] = std::make_unique<StackRun>();
                paired[v]->start (c, phaseSteps[v]);
            }
            const int m = ostra::subBlockSize;
            for (int b = 0; b < 100; ++b)
            {
                for (int v = 0; v < 2; ++v)
                {
                    alone[v]->plan (c, table, b);
                    for (int op = ostra::numOperators - 1; op >= 0; --op)
                        alone[v]->runners[op].block (alone[v]->plans[op], alone[v]->work, m);
                    alone[v]->keep (c);
                    paired[v]->plan (c, table, b);
                }
                auto& x = *paired[0];
                auto& y = *paired[1];
                for (int op = ostra::numOperators - 1; op >= 0; --op)
                    x.runners[op].blockTwo (x.plans[op], x.work, y.plans[op], y.work, m);
                x.keep (c);
                y.keep (c);
            }
            EXPECT_NE (alone[0]->heard, alone[1]->heard);
            for (int v = 0; v < 2; ++v)
                EXPECT_EQ (alone[v]->heard, paired[v]->heard) << "voice " << v;
        }
    }
}
