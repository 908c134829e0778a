/*
 * Checks the LFO pieces one at a time and then through the engine: the shape evaluator at fixed
 * phases with a preset random state, the custom-point reader, the one-shot and smoothing behaviour
 * of advanceLfo, the seeded engine-wide LFOs, tempo sync against the host position, and per-voice
 * delay, retrigger and free mode. The fixture renders at 48 kHz, so 6000 samples are 0.125 s.
 */
#include "engine/EngineFixture.h"
#include "engine/params/ModIndices.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ostra;
using namespace enginetest;

TEST (Lfo, ShapesGiveTheirValuesAtDefiningPhases)
{
    // Each case gives the shape, the settings' phase offset, the phase passed to the evaluator and
    // the expected value; offset 0.5 moves the square's phase 0 into its low half, so it reads -1
    // there.
    struct Case { int shape; float offset, phase, expected; };
    LfoState st;
    // Fixed random values make the random shapes predictable: sample-and-hold returns the current
    // random (0.25), while drift starts at the previous one (-0.75) at phase 0 and reaches the
    // current one as the phase nears 1.
    st.random = 0.25f;
    st.previousRandom = -0.75f;
    const Case cases[] = {
        { lfoSine, 0.0f, 0.25f, 1.0f },       { lfoSine, 0.0f, 0.75f, -1.0f },   { lfoTriangle, 0.0f, 0.0f, 0.0f },
        { lfoTriangle, 0.0f, 0.25f, 1.0f },   { lfoTriangle, 0.0f, 0.75f, -1.0f }, { lfoSawUp, 0.0f, 0.0f, -1.0f },
        { lfoSawUp, 0.0f, 0.5f, 0.0f },       { lfoSawDown, 0.0f, 0.25f, 0.5f },  { lfoSquare, 0.0f, 0.0f, 1.0f },
        { lfoSquare, 0.5f, 0.0f, -1.0f },     { lfoSampleHold, 0.3f, 0.9f, 0.25f }, { lfoDrift, 0.0f, 0.0f, -0.75f },
        { lfoDrift, 0.5f, 0.5f, -0.25f },     { lfoDrift, 0.0f, 0.999999f, 0.25f },
    };
    for (const auto& c : cases)
    {
        LfoSettings p;
        p.shape = c.shape;
        p.phase = c.offset;
        EXPECT_NEAR (evaluateLfoShape (p, st, c.phase), c.expected, 1.0e-4) << "shape " << c.shape << " at " << c.phase;
    }
}

TEST (Lfo, CustomShapeStepsOrCrossfadesBetweenPoints)
{
    LfoSettings p;
    p.shape = lfoCustom;
    // Points rise linearly (point i is i / 31), so a read value shows which points were used. With
    // blend 0 the reader holds point 3 over the whole segment 3/32..4/32. With blend 0.5 it holds
    // for the first half and crossfades over the second, so 3.75/32 lies halfway through the
    // crossfade and gives 3.5/31. The last segment blends toward point 0, so 31.999/32 with blend
    // 1 reads about 0, not 1.
    for (int i = 0; i < 32; ++i)
        p.points[i] = (float) i / 31.0f;
    EXPECT_FLOAT_EQ (readCustomLfoShape (p, 3.5f / 32.0f, 0.0f), 3.0f / 31.0f);
    EXPECT_FLOAT_EQ (readCustomLfoShape (p, 3.4f / 32.0f, 0.5f), 3.0f / 31.0f) << "first half of the segment holds";
    EXPECT_NEAR (readCustomLfoShape (p, 3.75f / 32.0f, 0.5f), 3.5f / 31.0f, 1.0e-5) << "second half blends";
    EXPECT_NEAR (readCustomLfoShape (p, 31.999f / 32.0f, 1.0f), 0.0f, 1.0e-3) << "the last point blends into the first";
}

TEST (Lfo, OneShotHoldsJustBeforeTheCycleEnd)
{
    LfoSettings p;
    p.shape = lfoSawUp;
    LfoState st;
    // 150 steps of 0.01 s at 1 Hz would cover 1.5 cycles. With the one-shot flag set the phase
    // stops at 0.9999 instead of wrapping, and saw-up reads 2 * 0.9999 - 1 = 0.9998 there.
    for (int i = 0; i < 150; ++i)
        advanceLfo (p, st, 1.0f, 0.0f, 0.01f, true);
    EXPECT_TRUE (st.finished);
    EXPECT_FLOAT_EQ (st.phase, 0.9999f);
    EXPECT_NEAR (st.output, 0.9998f, 1.0e-5);
}

TEST (Lfo, SmoothingLagsByACycleRelativeTimeWithARateFloor)
{
    LfoSettings p;
    p.shape = lfoSquare;
    LfoState st;
    // 0.01 Hz with smooth 1: tau = 0.5 / 0.05 = 10 s. After 10 s the square's 1 is 63 % reached.
    for (int i = 0; i < 1000; ++i)
        advanceLfo (p, st, 0.01f, 1.0f, 0.01f, false);
    EXPECT_NEAR (st.output, 1.0f - std::exp (-1.0f), 0.01f);

    // S&H changes exactly at the wrap; Drift is never lagged.
    LfoState sh;
    p.shape = lfoSampleHold;
    // Steps of 0.6 s at 1 Hz: the first reaches phase 0.6 without wrapping and the second passes
    // 1.2 and wraps. The output therefore jumps straight to the new random value, with no lag.
    advanceLfo (p, sh, 1.0f, 0.0f, 0.6f, false);
    const float before = sh.output;
    advanceLfo (p, sh, 1.0f, 0.0f, 0.6f, false);
    EXPECT_NE (sh.output, before);
    EXPECT_FLOAT_EQ (sh.output, sh.random);
}

TEST (Lfo, EngineWideLfosStartFromTheirSeeds)
{
    SynthEngine e;
    // A default engine seeds its global LFO randoms deterministically, so changing the seed or the
    // generator moves these exact values.
    EXPECT_NEAR (e.globalLfos[0].random, 0.2472408f, 1.0e-6);
    EXPECT_NEAR (e.globalLfos[0].previousRandom, 0.9646641f, 1.0e-6);
    // Division index 15 gives an eighth of a beat and index -2 gives 16 beats.
    EXPECT_DOUBLE_EQ (lfoDivisionBeats (15), 0.125);
    EXPECT_DOUBLE_EQ (lfoDivisionBeats (-2), 16.0);
}

TEST (Lfo, TempoSyncRunsAtTheDivisionRateAndLocksToTheBeat)
{
    auto s = defaultSettings();
    // At 120 bpm a quarter note lasts 0.5 s, so the synced rate is 2 Hz whatever free rate (5 Hz
    // here) is passed.
    s.lfos[0].sync = true;
    s.lfos[0].division = 4; // "1/4"
    s.bpm = 120.0;
    auto e = makeEngine (s);
    EXPECT_FLOAT_EQ (e->getSyncedLfoRate (0, 5.0f), 2.0f);
    // With the host stopped the LFO free-runs at the synced rate: 0.125 s times 2 Hz is a quarter
    // cycle.
    render (*e, 6000); // 0.125 s at 2 Hz
    EXPECT_NEAR (e->globalLfos[0].phase, 0.25f, 1.0e-3);

    // Once the host plays, one sample locks the phase to the beat. 10.3 beats at one cycle per
    // beat leave a fraction of 0.3, and the phase published for display matches it.
    s.isPlaying = true;
    s.ppqPosition = 10.3;
    e->setSettings (s);
    float l[1] {}, r[1] {};
    e->render (l, r, 1);
    EXPECT_NEAR (e->globalLfos[0].phase, 0.3f, 1.0e-4);
    EXPECT_NEAR (e->lfoDisplayPhases[0].load(), 0.3f, 1.0e-4);
}

TEST (Lfo, VoiceLfoDelayFadesInAndRetrigRestarts)
{
    auto s = defaultSettings();
    s.lfos[0].shape = lfoSquare; // +1 over the first half cycle
    // At 0.01 Hz the square stays in its +1 half for the whole test, so the voice output shows
    // only the 1 s delay fade. It reads 0.5 after 24000 samples (0.5 s) and 1 a second later.
    s.lfos[0].delay = 1.0f;
    setDestination (s, "lfo1_rate", 0.01f);
    auto e = makeEngine (s);
    e->noteOn (60, 1.0f);
    render (*e, 24000);
    EXPECT_NEAR (e->voices[0].lfoOut[0], 0.5f, 0.01f);
    render (*e, 48000);
    EXPECT_FLOAT_EQ (e->voices[0].lfoOut[0], 1.0f);

    // Retriggering the sounding note resets the voice LFO's phase to 0 at once, before any render.
    e->noteOn (60, 1.0f);
    EXPECT_FLOAT_EQ (e->voices[0].lfoStates[0].phase, 0.0f);

    // Free mode: every voice reads the engine-wide LFO.
    s.lfos[0].mode = lfoFree;
    s.lfos[0].delay = 0.0f;
    setDestination (s, "lfo1_rate", 3.0f);
    // At 3 Hz the two notes start 1000 samples apart, yet both voices read exactly the engine's
    // global output, so the later note joins the running cycle.
    auto f = makeEngine (s);
    f->noteOn (60, 1.0f);
    render (*f, 1000);
    f->noteOn (64, 1.0f);
    render (*f, 1000);
    EXPECT_FLOAT_EQ (f->voices[0].lfoOut[0], f->globalLfoOut[0]);
    EXPECT_FLOAT_EQ (f->voices[1].lfoOut[0], f->globalLfoOut[0]);
}
