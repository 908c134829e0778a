/*
 * Checks that the plain settings records the engine reads start out at the parameter layout's
 * defaults. It covers VoiceSettings for every modulation destination and a set of other fields,
 * RenderSettings, FxSettings and ArpSettings. It also checks that the arp rate table clamps its
 * index, and that copying VoiceSettings shares the wavetables through shared_ptr without
 * allocating.
 */
#include "engine/params/EngineSettings.h"
#include "processor/OstraProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace ostra;

TEST (EngineSettingsRecords, AFreshVoiceRecordHoldsEveryParameterDefault)
{
    OstraProcessor processor;
    const VoiceSettings s;

    // Every destination, normalised and in its own units, without a processor's help.
    for (int d = 1; d < ModDest::count; ++d)
    {
        const auto id = modDestinationIds()[d];
        auto* p = processor.getParameterState().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_NEAR (s.norm[d], p->getDefaultValue(), 1.0e-6f) << id;
        // Plain values get a looser tolerance than normalised ones because their ranges run to
        // thousands of units, such as cutoff in Hz.
        EXPECT_NEAR (s.plain[d], p->convertFrom0to1 (p->getDefaultValue()), 1.0e-3f) << id;
    }

    // Fields that are not modulation destinations are checked against literal values.
    EXPECT_TRUE (s.operators[0].on);
    EXPECT_FALSE (s.operators[1].on);
    EXPECT_EQ (s.operators[3].attack, 0.001f);
    EXPECT_EQ (s.operators[2].release, 0.3f);
    EXPECT_EQ (s.filterType, 1);
    EXPECT_EQ (s.ampRelease, 0.25f);
    EXPECT_EQ (s.envDecay[0], 0.6f);
    EXPECT_EQ (s.envDecay[1], 0.6f);
    EXPECT_EQ (s.lfos[2].division, 4);
    EXPECT_EQ (s.poly, 8);
    EXPECT_EQ (s.bendRange, 2);
    EXPECT_EQ (s.unisonCount, 1);
    EXPECT_EQ (s.routeCount, 0);
    EXPECT_EQ (s.bpm, 120.0);

    const RenderSettings render;
    EXPECT_TRUE (render.highQuality);
    EXPECT_EQ (render.masterDb, 0.0f);
}

TEST (EngineSettingsRecords, EffectAndArpDefaultsMatchTheParameterDefaults)
{
    // The processor's own parameter set; defaults, whatever preset it holds.
    OstraProcessor processor;
    auto def = [&processor] (const char* id)
    {
        auto* p = processor.getParameterState().getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    };

    const FxSettings fx;
    const float modFields[] = { fx.driveAmount, fx.driveTone, fx.driveMix, fx.crushBits, fx.crushRate, fx.crushMix,
                                fx.phaserRate, fx.phaserDepth, fx.phaserFeedback, fx.phaserMix, fx.chorusRate,
                                fx.chorusDepth, fx.chorusMix, fx.delayTime, fx.delayFeedback, fx.delayTone,
                                fx.delayMix, fx.reverbSize, fx.reverbDecay, fx.reverbDamping, fx.reverbMix,
                                fx.tapeWow, fx.tapeFlutter, fx.tapeAge, fx.tapeHiss, fx.compAmount, fx.compMix };
    // The modulated fields are exactly the effect destinations, in table order.
    ASSERT_EQ (std::size (modFields), (size_t) (ModDest::count - ModDest::firstFx));
    for (int i = 0; i < (int) std::size (modFields); ++i)
    {
        const auto id = modDestinationIds()[ModDest::firstFx + i];
        // Effect fields are compared in their own units against each parameter's converted
        // default.
        EXPECT_NEAR (modFields[i], def (id.toRawUTF8()), 1.0e-3f) << id;
    }
    EXPECT_FLOAT_EQ (fx.chorusFeedback, def ("cho_fb"));
    EXPECT_FLOAT_EQ (fx.reverbPreDelay, def ("rev_pre"));
    // Choice and switch defaults are compared as an int index and as a value above 0.5
    // respectively.
    EXPECT_EQ (fx.delayDivision, (int) def ("dly_div"));
    EXPECT_EQ (fx.delaySync, def ("dly_sync") > 0.5f);
    EXPECT_EQ (fx.delayPingPong, def ("dly_pp") > 0.5f);

    const ArpSettings arp;
    EXPECT_EQ (arp.stepBeats, arpStepBeatsForRate ((int) def ("arp_rate")));
    EXPECT_FLOAT_EQ (arp.gate, def ("arp_gate"));
    EXPECT_EQ (arp.length, (int) def ("arp_length"));
    EXPECT_EQ (arp.octaves, (int) def ("arp_oct"));
}

TEST (EngineSettingsRecords, ArpRateTableClampsItsIndex)
{
    // The table gives beats per step for indices 0 to 6, from a whole beat down to an eighth of a
    // beat. Index -5 clamps to index 0 and 99 clamps to index 6.
    const double expected[] = { 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (arpStepBeatsForRate (i), expected[i]);
    EXPECT_EQ (arpStepBeatsForRate (-5), 1.0);
    EXPECT_EQ (arpStepBeatsForRate (99), 0.125);
}

TEST (EngineSettingsRecords, CopySharesTablesAndAllocatesNothing)
{
    auto table = std::make_shared<ostra::Wavetable>();
    VoiceSettings a, b;
    for (auto& op : a.operators)
        op.table = table;
    a.norm[91] = 0.5f;
    a.routes[15] = { 3, 91, -0.25f };
    a.routeCount = 16;
    a.lfos[3].points[31] = -1.0f;
    a.ppqPosition = 12.0;

    {
        alloccount::Scope scope;
        // Assignment copies values and shared_ptrs only; a count of zero shows that it allocated
        // nothing.
        b = a;
        EXPECT_EQ (scope.count(), 0u);
    }
    // The count of 9 is the local pointer plus four operators in a plus four in b.
    EXPECT_EQ (table.use_count(), 9);
    EXPECT_EQ (b.operators[2].table.get(), table.get());
    EXPECT_EQ (b.norm[91], 0.5f);
    EXPECT_EQ (b.routes[15].destination, 91);
    EXPECT_EQ (b.lfos[3].points[31], -1.0f);
    EXPECT_EQ (b.ppqPosition, 12.0);

    // Copying again with the same tables leaves every count as it was.
    b = a;
    EXPECT_EQ (table.use_count(), 9);

    {
        VoiceSettings c = a;
        // Copy-constructing c adds its four operators, giving 13; when c goes out of scope the
        // count falls back to 9.
        EXPECT_EQ (table.use_count(), 13);
    }
    EXPECT_EQ (table.use_count(), 9);
}
