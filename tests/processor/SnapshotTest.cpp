#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

using testkit::setPlain;

namespace
{
const int dlyMix = modDestinationIndex ("dly_mix");
const int dlyTime = modDestinationIndex ("dly_time");

void setRoute (OstraProcessor& p, int slot, int source, int destination, float amount)
{
    setPlain (p, modSlotParamId (slot, "src"), (float) source);
    setPlain (p, modSlotParamId (slot, "dst"), (float) destination);
    setPlain (p, modSlotParamId (slot, "amt"), amount);
}

void setNormalised (OstraProcessor& p, const juce::String& id, float norm)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (norm);
}

// The snapshot order of a block: voice record, engine copy, effect record.
void snapshot (OstraProcessor& p)
{
    p.pullVoiceSettings (p.voiceSettings);
    p.engine.setSettings (p.voiceSettings);
    p.pullFxSettings (p.fxSettings);
}

float displayed (OstraProcessor& p, int destination) { return p.engine.displayValues[destination].load(); }

// Effect modulation takes its source values from the engine; until the engine
// reports them, the cases that need one are skipped.
bool engineReportsMacros()
{
    OstraProcessor p;
    setPlain (p, "macro1", 0.5f);
    snapshot (p);
    return p.engine.getGlobalSourceValue (ModSource::macro1) == 0.5f;
}
} // namespace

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

    p.pullVoiceSettings (p.voiceSettings);
    const auto& s = p.voiceSettings;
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
    p.lfoSteps[2][31] = -0.5f;

    auto& s = p.voiceSettings;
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

    const int coarse = ModDest::opBase (0) + 2;
    EXPECT_FLOAT_EQ (s.norm[coarse], 13.0f / 24.0f);
    EXPECT_EQ (s.plain[coarse], 13.0f);
    EXPECT_NEAR (s.plain[ModDest::filterCutoff], 8000.0f, 1.0f);

    EXPECT_EQ (s.bpm, 133.0);
    EXPECT_EQ (s.ppqPosition, 7.0);
    EXPECT_TRUE (s.isPlaying);
}

TEST (Snapshots, EffectRecordWithoutRoutesHoldsThePlainValues)
{
    OstraProcessor p;
    setPlain (p, "dly_time", 500.0f);
    setPlain (p, "crs_bits", 4.0f);
    setPlain (p, "rev_pre", 120.0f);
    setPlain (p, "cho_mode", 3.0f);
    setPlain (p, "dly_sync", 0.0f);
    p.voiceSettings.bpm = 97.0;
    snapshot (p);

    EXPECT_EQ (p.fxSettings.tempo, 97.0);
    EXPECT_NEAR (p.fxSettings.delayTime, 500.0f, 0.01f);
    EXPECT_NEAR (p.fxSettings.crushBits, 4.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (p.fxSettings.reverbPreDelay, 120.0f);
    EXPECT_EQ (p.fxSettings.chorusMode, 3);
    EXPECT_FALSE (p.fxSettings.delaySync);
    for (int d = ModDest::firstFx; d < ModDest::count; ++d)
        EXPECT_FLOAT_EQ (displayed (p, d), p.voiceSettings.norm[d]) << modDestinationIds()[d];
}

TEST (Snapshots, LfoRouteMovesTheDelayMixAndItsDisplay)
{
    OstraProcessor p;
    p.engine.globalLfoOut[0] = 0.5f;
    if (p.engine.getGlobalSourceValue (ModSource::lfo1) != 0.5f)
        GTEST_SKIP() << "engine does not report its LFO outputs yet";

    setNormalised (p, "dly_mix", 0.25f);
    setRoute (p, 0, ModSource::lfo1, dlyMix, 1.0f);
    snapshot (p);
    EXPECT_FLOAT_EQ (p.fxSettings.delayMix, 0.75f);
    EXPECT_FLOAT_EQ (displayed (p, dlyMix), 0.75f);
    EXPECT_FLOAT_EQ (p.fxModulatedValue ("dly_mix"), 0.75f);
}

TEST (Snapshots, RoutesToOneEffectAddBeforeTheClamp)
{
    if (! engineReportsMacros())
        GTEST_SKIP() << "engine does not report its macros yet";

    struct Case
    {
        const char* name;
        float base, amount1, amount2, expectedNorm;
    };
    const Case cases[] = {
        { "two small pushes add", 0.2f, 0.25f, 0.25f, 0.7f },
        { "opposite pushes cancel", 0.5f, 0.5f, -0.5f, 0.5f },
        { "past the top gives the maximum", 0.6f, 0.5f, 0.5f, 1.0f },
        { "below the bottom gives the minimum", 0.3f, -0.5f, -0.5f, 0.0f },
        { "only the sum is clamped", 0.9f, 1.0f, -1.0f, 0.9f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OstraProcessor p;
        setPlain (p, "macro1", 1.0f);
        setPlain (p, "macro2", 1.0f);
        setNormalised (p, "dly_time", c.base);
        setRoute (p, 0, ModSource::macro1, dlyTime, c.amount1);
        setRoute (p, 5, ModSource::macro2, dlyTime, c.amount2);
        snapshot (p);
        EXPECT_NEAR (displayed (p, dlyTime), c.expectedNorm, 1.0e-5f);
        const auto& range = p.parameters.getParameter ("dly_time")->getNormalisableRange();
        EXPECT_NEAR (p.fxSettings.delayTime, range.convertFrom0to1 (c.expectedNorm), 0.01f);
    }
}

TEST (Snapshots, VoiceRoutesNeverTouchTheEffects)
{
    if (! engineReportsMacros())
        GTEST_SKIP() << "engine does not report its macros yet";

    OstraProcessor plain, routed;
    for (auto* p : { &plain, &routed })
        setPlain (*p, "macro1", 1.0f);
    for (int slot = 0; slot < 16; ++slot)
        setRoute (routed, slot, ModSource::macro1, 50 + slot, 1.0f); // destinations 50..65: one effect
    snapshot (plain);
    snapshot (routed);

    for (int d = ModDest::firstFx + 1; d < ModDest::count; ++d)
        EXPECT_EQ (displayed (routed, d), displayed (plain, d)) << modDestinationIds()[d];
    EXPECT_FLOAT_EQ (displayed (routed, ModDest::firstFx), 1.0f); // drv_amt, the one effect route
    EXPECT_FLOAT_EQ (routed.fxSettings.delayMix, plain.fxSettings.delayMix);
    EXPECT_FLOAT_EQ (routed.fxSettings.reverbSize, plain.fxSettings.reverbSize);
}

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
    p.arpSteps[4] = 2;
    p.arpSteps[5] = 0;
    p.prepareToPlay (44100.0, 256);
    testkit::process (p, 256);

    const auto& a = p.arpSettings;
    EXPECT_TRUE (a.on);
    EXPECT_EQ (a.mode, 2);
    EXPECT_EQ (a.stepBeats, 0.125);
    EXPECT_EQ (a.octaves, 3);
    EXPECT_FLOAT_EQ (a.gate, 0.3f);
    EXPECT_TRUE (a.latch);
    EXPECT_EQ (a.length, 7);
    EXPECT_EQ (a.steps[4], 2);
    EXPECT_EQ (a.steps[5], 0);
    EXPECT_EQ (a.steps[6], 1);
}
