/*
 * Tests the records OstraProcessor copies from its parameters for the engine: VoiceSettings with
 * compacted modulation routes, FxSettings for the effects, and arpeggiator settings refreshed
 * during processBlock. Parameters are set by plain value through testkit::setPlain. Each record is
 * then checked field by field against what was set.
 */
#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

using testkit::setPlain;

namespace
{
// The delay-mix destination index, looked up by parameter ID.
const int dlyMix = modDestinationIndex ("dly_mix");

void setRoute (OstraProcessor& p, int slot, int source, int destination, float amount)
{
    setPlain (p, modSlotParamId (slot, "src"), (float) source);
    setPlain (p, modSlotParamId (slot, "dst"), (float) destination);
    setPlain (p, modSlotParamId (slot, "amt"), amount);
}


} // namespace

// pullVoiceSettings keeps a slot only if it has a source, a destination and a non-negligible
// amount, so 0.000005 is dropped. The kept slots 3, 9 and 15 appear packed from index 0 in slot
// order.
TEST (Snapshots, OnlyCompleteRoutesAreKeptInSlotOrder)
{
    OstraProcessor p;
    setRoute (p, 0, ModSource::none, dlyMix, 1.0f);        // no source
    setRoute (p, 1, ModSource::lfo1, 0, 1.0f);              // no destination
    setRoute (p, 2, ModSource::lfo2, dlyMix, 0.000005f);    // amount too small
    setRoute (p, 3, ModSource::velocity, 45, -0.5f);        // kept
    setRoute (p, 4, ModSource::lfo1, dlyMix, 0.0f);         // no amount
    setRoute (p, 9, ModSource::macro4, 91, 0.25f);          // kept
    setRoute (p, 15, ModSource::random, 1, -1.0f);          // kept

    VoiceSettings s;
    p.pullVoiceSettings (s);
    ASSERT_EQ (s.routeCount, 3);
    EXPECT_EQ (s.routes[0].source, ModSource::velocity);
    EXPECT_EQ (s.routes[0].destination, 45);
    EXPECT_FLOAT_EQ (s.routes[0].amount, -0.5f);
    EXPECT_EQ (s.routes[1].source, ModSource::macro4);
    EXPECT_EQ (s.routes[1].destination, 91);
    EXPECT_EQ (s.routes[2].source, ModSource::random);
    EXPECT_EQ (s.routes[2].destination, 1);
}

TEST (Snapshots, VoiceRecordCarriesValuesButLeavesTheTransportAlone)
{
    OstraProcessor p;
    setPlain (p, "opB_on", 1.0f);
    setPlain (p, "opB_warpmode", 5.0f);
    setPlain (p, "opB_att", 0.25f);
    setPlain (p, "flt_type", 6.0f);
    setPlain (p, "env3_rel", 2.0f);
    setPlain (p, "lfo4_div", 9.0f);
    setPlain (p, "poly", 3.0f);
    setPlain (p, "uni_count", 5.0f);
    setPlain (p, "macro3", 0.75f);
    setPlain (p, "opA_coarse", 13.0f);
    p.getPatch().lfoSteps[2][31] = -0.5f;

    VoiceSettings s;
    // Transport fields are set before the pull to show that the pull leaves them as they were.
    s.bpm = 133.0;
    s.ppqPosition = 7.0;
    s.isPlaying = true;
    p.pullVoiceSettings (s);

    EXPECT_TRUE (s.operators[1].on);
    EXPECT_EQ (s.operators[1].warpMode, 5);
    EXPECT_FLOAT_EQ (s.operators[1].attack, 0.25f);
    EXPECT_EQ (s.filterType, 6);
    EXPECT_FLOAT_EQ (s.envRelease[1], 2.0f);
    EXPECT_EQ (s.lfos[3].division, 9);
    EXPECT_FLOAT_EQ (s.lfos[2].points[31], -0.5f);
    EXPECT_EQ (s.poly, 3);
    EXPECT_EQ (s.unisonCount, 5);
    EXPECT_FLOAT_EQ (s.macros[2], 0.75f);

    // Coarse is the third entry after operator A's base destination. It holds 13 as plain and
    // 13/24 as normalised.
    const int coarse = ModDest::opBase (0) + 2;
    EXPECT_FLOAT_EQ (s.norm[coarse], 13.0f / 24.0f);
    EXPECT_EQ (s.plain[coarse], 13.0f);
    // With no route set, the cutoff reads its default of 8000.
    EXPECT_NEAR (s.plain[ModDest::filterCutoff], 8000.0f, 1.0f);

    EXPECT_EQ (s.bpm, 133.0);
    EXPECT_EQ (s.ppqPosition, 7.0);
    EXPECT_TRUE (s.isPlaying);
}

TEST (Snapshots, EffectRecordHoldsThePlainValuesEvenWithRoutes)
{
    // The effects' modulation is the render path's; the snapshot carries what the host set.
    OstraProcessor p;
    setPlain (p, "dly_time", 500.0f);
    setPlain (p, "crs_bits", 4.0f);
    setPlain (p, "rev_pre", 120.0f);
    setPlain (p, "cho_mode", 3.0f);
    setPlain (p, "dly_sync", 0.0f);
    setPlain (p, "dly_mix", 0.4f);
    // A full-amount route from macro1 to the delay mix, with macro1 at 1, still leaves fx.delayMix
    // at the 0.4 the host set.
    setRoute (p, 0, ModSource::macro1, dlyMix, 1.0f);
    setPlain (p, "macro1", 1.0f);
    FxSettings fx;
    p.pullFxSettings (fx);

    EXPECT_NEAR (fx.delayTime, 500.0f, 0.01f);
    EXPECT_NEAR (fx.crushBits, 4.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (fx.reverbPreDelay, 120.0f);
    EXPECT_EQ (fx.chorusMode, 3);
    EXPECT_FALSE (fx.delaySync);
    EXPECT_NEAR (fx.delayMix, 0.4f, 1.0e-6f);
}

// The arp record is filled inside processBlock, so the test prepares the processor and runs one
// 256-sample block before reading it.
TEST (Snapshots, ArpRecordIsFilledEachBlock)
{
    OstraProcessor p;
    setPlain (p, "arp_on", 1.0f);
    setPlain (p, "arp_mode", 2.0f);
    setPlain (p, "arp_rate", 6.0f);
    setPlain (p, "arp_oct", 3.0f);
    setPlain (p, "arp_gate", 0.3f);
    setPlain (p, "arp_latch", 1.0f);
    setPlain (p, "arp_length", 7.0f);
    p.getPatch().arpSteps[4] = 2;
    p.getPatch().arpSteps[5] = 0;
    p.prepareToPlay (44100.0, 256);
    testkit::process (p, 256);

    const auto& a = p.getArpSettings();
    EXPECT_TRUE (a.on);
    EXPECT_EQ (a.mode, 2);
    // Rate choice 6 gives 0.125 beats per step.
    EXPECT_EQ (a.stepBeats, 0.125);
    EXPECT_EQ (a.octaves, 3);
    EXPECT_FLOAT_EQ (a.gate, 0.3f);
    EXPECT_TRUE (a.latch);
    EXPECT_EQ (a.length, 7);
    EXPECT_EQ (a.steps[4], 2);
    EXPECT_EQ (a.steps[5], 0);
    // Step 6 was not edited and keeps its default of 1.
    EXPECT_EQ (a.steps[6], 1);
}
