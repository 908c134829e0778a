/*
 * Applies factory programs to processors through setCurrentProgram, as a host does, and reads back
 * plain parameter values, mod slots, arp steps, LFO points and macro names. The table tests check
 * every program against factorytable rows. The listing tests rebuild a whole expected patch: every
 * parameter default, a fixed routing block for algorithm 1, then the listed values and routes.
 * Every parameter read goes through the processor's parameter state, so each id passed must name a
 * parameter there.
 */
#include "FactoryProgramTable.h"
#include "presets/FactoryPreset.h"
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>

using namespace ostra;

// Programs as a host chooses them: applied to a processor, compared with the
// product sheet's program and arp tables and with the five presets it lists in full.
namespace
{
// Converts the normalised 0..1 value back to the parameter's own range. Choices and switches then
// read as their index, and continuous values read in their own units.
float plain (OstraProcessor& p, const juce::String& id)
{
    auto* param = p.getParameterState().getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

// Switches read as 0 or 1 in plain terms, and 0.5 splits the two.
bool isOn (OstraProcessor& p, const juce::String& id) { return plain (p, id) > 0.5f; }

// Splits on any of the separator characters, with no quote characters, then drops empty tokens. ""
// or doubled separators therefore give no words, while "-" stays a word.
juce::StringArray words (const char* text, const char* separators = " ")
{
    juce::StringArray a;
    a.addTokens (text, separators, {});
    a.removeEmptyStrings();
    return a;
}

// A slot counts if any of its three fields is non-zero, so a slot with amount 0 but a source set
// still counts.
int filledSlots (OstraProcessor& p)
{
    int n = 0;
    for (int s = 0; s < 16; ++s)
        if (p.getModSource (s) != 0 || p.getModDestination (s) != 0 || p.getModAmount (s) != 0.0f)
            ++n;
    return n;
}

// Reset LFO shape in groups of four points: 1 for j 0..3, then down by 2/7 per group. j 4 gives
// about 0.714, and j 28 gives -1.
float resetLfoPoint (int j) { return 1.0f - 2.0f * (float) (j / 4) / 7.0f; }

// A fresh processor per program, so nothing set by an earlier program can leak into the checks.
std::unique_ptr<OstraProcessor> withProgram (int index)
{
    auto p = std::make_unique<OstraProcessor>();
    p->setCurrentProgram (index);
    return p;
}

// Tolerance is 0.1 percent of the expected value, with a floor of 1e-3: cutoff 4200 allows ±4.2,
// and gate 0.45 allows ±0.001.
void expectNear (float actual, float expected, const juce::String& what)
{
    EXPECT_NEAR (actual, expected, 1.0e-3f * std::max (1.0f, std::abs (expected))) << what;
}
} // namespace

// Names are read by index, and any index outside 0..58 must return an empty name.
TEST (FactoryPrograms, HostSeesFiftyNineProgramsByName)
{
    OstraProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 59);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (1), "Tine Piano");
    EXPECT_EQ (p.getProgramName (12), "Gated Chord");
    EXPECT_EQ (p.getProgramName (13), "Neon Skyline");
    EXPECT_EQ (p.getProgramName (58), "Fold Wobble");
    EXPECT_EQ (p.getProgramName (-1), "");
    EXPECT_EQ (p.getProgramName (59), "");

    // A second instance reads the same bank; it is not built again.
    OstraProcessor second;
    // Both calls return the same object, so every processor reads one shared bank.
    EXPECT_EQ (&getFactoryBank(), &getFactoryBank());
    EXPECT_EQ (second.getProgramName (13), "Neon Skyline");
}

// An index outside the bank must leave the program number, the name and a hand-edited parameter
// untouched.
TEST (FactoryPrograms, OutOfRangeProgramChangesNothing)
{
    OstraProcessor p;
    p.setCurrentProgram (13);
    // A hand edit made after the program. If a bad index re-applied or reset anything, this
    // normalised value would move.
    p.getParameterState().getParameter ("flt_res")->setValueNotifyingHost (0.9f);
    for (int bad : { -1, 59, 1000 })
    {
        p.setCurrentProgram (bad);
        EXPECT_EQ (p.getCurrentProgram(), 13);
        EXPECT_EQ (p.getPresetName(), "Neon Skyline");
        EXPECT_FLOAT_EQ (p.getParameterState().getParameter ("flt_res")->getValue(), 0.9f) << "a reset happened";
    }
}

// Row i is checked against program i, so the table order has to follow the bank order.
TEST (FactoryPrograms, EveryProgramSwitchesOnWhatTheTableSays)
{
    const auto& tables = wavetableChoices();
    const auto& filters = filterTypeChoices();
    // Maps each effect word to its on-switch id. All eight are checked on every row, whether
    // expected on or off.
    const std::pair<const char*, const char*> effects[] = { { "drive", "drv_on" }, { "crusher", "crs_on" }, { "phaser", "phs_on" },
                                                             { "chorus", "cho_on" }, { "delay", "dly_on" }, { "reverb", "rev_on" },
                                                             { "tape", "tape_on" }, { "compressor", "cmp_on" } };
    for (int i = 0; i < (int) std::size (factorytable::programs); ++i)
    {
        const auto& row = factorytable::programs[i];
        SCOPED_TRACE (row.name);
        auto p = withProgram (i);

        EXPECT_EQ (p->getPresetName(), row.name);
        EXPECT_EQ (p->getCurrentProgram(), i);
        // Applying a program leaves bankIndex at -1 and presetIndex at the program number.
        EXPECT_EQ (p->getPatch().bankIndex, -1);
        EXPECT_EQ (p->getPatch().presetIndex, i);

        const auto ops = words (row.operators, ",");
        // ASSERT stops this row here, so a malformed operator field never indexes past ops.
        ASSERT_EQ (ops.size(), 4);
        for (int op = 0; op < 4; ++op)
        {
            const bool listed = ops[op] != "-";
            EXPECT_EQ (isOn (*p, operatorParamId (op, "on")), listed) << "operator " << op;
            // An off operator must still have table 0. A listed name missing from wavetableChoices
            // gives -1, which no table value matches.
            EXPECT_EQ ((int) plain (*p, operatorParamId (op, "table")), listed ? tables.indexOf (ops[op]) : 0) << "operator " << op;
        }

        const bool filtered = juce::String (row.filter).isNotEmpty();
        EXPECT_EQ (isOn (*p, "flt_on"), filtered);
        if (filtered)
        {
            EXPECT_EQ ((int) plain (*p, "flt_type"), filters.indexOf (row.filter));
            expectNear (plain (*p, "flt_cutoff"), row.cutoff, "cutoff");
        }

        const auto fx = words (row.effects);
        for (const auto& [word, id] : effects)
            EXPECT_EQ (isOn (*p, id), fx.contains (word)) << id;

        const auto voice = words (row.voice);
        // Defaults to 1 without a unison word. getTrailingIntValue reads the digits after
        // "unison", so unison8 gives 8, and a later unison word would win.
        int unison = 1;
        for (const auto& w : voice)
            if (w.startsWith ("unison"))
                unison = w.getTrailingIntValue();
        // The table uses only mono or eight-voice polyphony, so no other poly value is ever
        // expected.
        EXPECT_EQ ((int) plain (*p, "poly"), voice.contains ("mono") ? 1 : 8);
        EXPECT_EQ (isOn (*p, "legato"), voice.contains ("legato"));
        EXPECT_EQ ((int) plain (*p, "uni_count"), unison);
        EXPECT_EQ (isOn (*p, "noise_on"), voice.contains ("noise"));
        EXPECT_EQ (isOn (*p, "arp_on"), voice.contains ("arp"));

        EXPECT_EQ (filledSlots (*p), row.routes);

        const auto macros = words (row.macros, ",");
        // StringArray returns an empty string past its end, so unlisted macros expect an empty
        // name.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (p->getMacroName (k), macros[k]) << "macro " << k + 1;
    }
}

// Applies each arp row's program, found by name, and checks its arp block and its sixteen-step
// lane.
TEST (FactoryPrograms, ArpProgramsPlayTheirModeRateAndLane)
{
    OstraProcessor probe;
    for (const auto& row : factorytable::arpPrograms)
    {
        SCOPED_TRACE (row.name);
        // Scans the whole bank and keeps the last match. The index stays at -1 when no name
        // matches.
        int index = -1;
        for (int i = 0; i < probe.getNumPrograms(); ++i)
            if (probe.getProgramName (i) == row.name)
                index = i;
        ASSERT_GE (index, 0);
        auto p = withProgram (index);

        EXPECT_TRUE (isOn (*p, "arp_on"));
        EXPECT_EQ ((int) plain (*p, "arp_mode"), row.mode);
        EXPECT_EQ ((int) plain (*p, "arp_rate"), row.rate);
        EXPECT_EQ ((int) plain (*p, "arp_oct"), row.octaves);
        expectNear (plain (*p, "arp_gate"), row.gate, "gate");
        expectNear (plain (*p, "arp_swing"), row.swing, "swing");
        // No arp program latches, and each one plays all 16 steps.
        EXPECT_FALSE (isOn (*p, "arp_latch"));
        EXPECT_EQ ((int) plain (*p, "arp_length"), 16);

        const juce::String lane (row.lane);
        // Lane digit '2' expects step value 2. An empty lane expects the reset value 1 on every
        // step.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (p->getPatch().arpSteps[k].load(), lane.isEmpty() ? 1 : lane[k] - '0') << "step " << k;
    }
}

//==============================================================================
namespace
{
// One preset as the sheet prints it: its values in order, then routes, shape, lane, names.
struct Listing
{
    // Bank index to apply. It must be the program called name, or the ASSERT after applying it
    // stops.
    int program;
    const char* name;
    // Only 1 changes the expectation, by adding the fixed routing block in expectedValues.
    int algorithm;
    // Id and plain value pairs read left to right, so a repeated id keeps its later value. An
    // unpaired last token is ignored.
    const char* values; // "id value id value ..."
    // Route s is expected in mod slot s from slot 0 on. Slots past the list expect their defaults.
    std::vector<FactoryPreset::Route> routes;
    // When non-empty, it gives the expected points of LFO 1. When empty, all four LFOs expect the
    // reset shape.
    std::vector<float> lfo1Points;
    const char* lane;
    const char* macros;
};

const std::vector<Listing>& listings()
{
    // Built on first use and kept for the rest of the run.
    static const std::vector<Listing> all = {
        { 0, "Init", -1, "", {}, {}, "", "" },
        { 1, "Tine Piano", 1,
          "opA_on 1 opA_coarse 1 opA_vel 0.3 opA_att 0.001 opA_dec 4.5 opA_sus 0 opA_rel 0.7 "
          "opB_on 1 opB_coarse 1 opB_vel 0.85 opB_att 0.001 opB_dec 1.6 opB_sus 0.08 opB_rel 0.6 "
          "opC_on 1 opC_coarse 1 opC_detune 3 opC_vel 0.3 opC_att 0.001 opC_dec 3 opC_sus 0 opC_rel 0.6 "
          "opD_on 1 opD_coarse 14 opD_vel 0.95 opD_att 0.001 opD_dec 0.22 opD_sus 0 opD_rel 0.2 "
          "fm_BA 0.16 fm_DC 0.11 out_A 0.75 out_B 0 out_C 0.55 out_D 0 "
          "amp_att 0.001 amp_dec 5 amp_sus 1 amp_rel 0.6 amp_level 0.91 amp_vel 0.6 "
          "lfo1_shape 0 lfo1_rate 5.2 lfo1_mode 0 lfo1_delay 0.7 lfo1_sync 0 lfo1_div 4 lfo1_smooth 0 "
          "cho_on 1 cho_mode 0 cho_mix 0.35 cho_rate 0.5 cho_depth 0.5 "
          "rev_on 1 rev_mix 0.16 rev_size 0.5 rev_decay 0.4 rev_damp 0.4 rev_pre 10",
          { { 4, "transpose", 0.003f }, { 10, "opA_level", -0.3f }, { 13, "fm_BA", 0.3f }, { 13, "fm_DC", 0.2f } },
          {}, "", "FM" },
        { 13, "Neon Skyline", -1,
          "opA_on 1 opA_table 1 opA_pos 0.6667 opA_att 0.001 opA_dec 1 opA_sus 1 opA_rel 2 "
          "opB_on 1 opB_table 1 opB_pos 0.95 opB_coarse 2 opB_detune -7 opB_level 0.45 opB_att 0.001 opB_dec 1 opB_sus 1 opB_rel 2 "
          "opC_on 1 opC_coarse 0 opC_level 0.6 opC_att 0.001 opC_dec 1 opC_sus 1 opC_rel 2 "
          "out_A 0.7 out_B 0.35 out_C 0.35 out_D 0 uni_count 5 uni_detune 0.28 uni_width 1 "
          "flt_on 1 flt_type 1 flt_cutoff 2200 flt_res 0.2 flt_drive 0.15 flt_key 0.3 "
          "env2_att 1 env2_dec 2.5 env2_sus 0.5 env2_rel 2 "
          "lfo1_shape 0 lfo1_rate 0.15 lfo1_mode 1 lfo1_delay 0 lfo1_sync 0 lfo1_div 4 lfo1_smooth 0 "
          "amp_att 0.35 amp_dec 2 amp_sus 1 amp_rel 1.8 amp_level 0.64 amp_vel 0.3 "
          "cho_on 1 cho_mode 2 cho_mix 0.4 cho_rate 0.5 cho_depth 0.5 "
          "rev_on 1 rev_mix 0.4 rev_size 0.85 rev_decay 0.65 rev_damp 0.45 rev_pre 35 "
          "dly_on 1 dly_sync 1 dly_div 7 dly_mix 0.18 dly_fb 0.4 dly_tone 0.4 dly_pp 1",
          { { 1, "flt_cutoff", 0.15f }, { 4, "flt_cutoff", 0.05f }, { 13, "flt_cutoff", 0.3f }, { 14, "rev_mix", 0.35f },
            { 14, "dly_mix", 0.2f } },
          {}, "", "Bright,Space" },
        { 39, "Midnight Chase", -1,
          "opA_on 1 opA_table 1 opA_pos 0.6667 opA_att 0.001 opA_dec 1 opA_sus 1 opA_rel 0.2 "
          "opB_on 1 opB_table 2 opB_pos 0.3 opB_detune 7 opB_level 0.6 opB_att 0.001 opB_dec 1 opB_sus 1 opB_rel 0.2 "
          "out_A 0.6 out_B 0.5 out_C 0 out_D 0 uni_count 2 uni_detune 0.12 uni_width 0.8 "
          "flt_on 1 flt_type 1 flt_cutoff 500 flt_res 0.35 flt_drive 0.2 flt_key 0.4 "
          "env2_att 0.001 env2_dec 0.22 env2_sus 0 env2_rel 0.2 "
          "lfo1_shape 0 lfo1_rate 0.1 lfo1_mode 1 lfo1_delay 0 lfo1_sync 1 lfo1_div 0 lfo1_smooth 0 "
          "amp_att 0.001 amp_dec 0.4 amp_sus 0 amp_rel 0.25 amp_level 1.99 amp_vel 0.4 "
          "arp_on 1 arp_mode 2 arp_rate 4 arp_oct 2 arp_gate 0.45 arp_swing 0 arp_latch 0 arp_length 16 "
          "dly_on 1 dly_sync 1 dly_div 7 dly_mix 0.28 dly_fb 0.4 dly_tone 0.45 dly_pp 1 "
          "rev_on 1 rev_mix 0.22 rev_size 0.7 rev_decay 0.5 rev_damp 0.4 rev_pre 10",
          { { 1, "flt_cutoff", 0.35f }, { 4, "flt_cutoff", 0.1f }, { 13, "flt_cutoff", 0.3f }, { 14, "dly_mix", 0.3f } },
          {}, "2111211121112111", "Filter,Echo" },
        { 55, "Drill Glitch", -1,
          "opA_on 1 opA_table 9 opA_pos 0.3 opA_warpmode 4 opA_warp 0.5 opA_att 0.001 opA_dec 1 opA_sus 1 opA_rel 0.08 "
          "flt_on 1 flt_type 7 flt_cutoff 400 flt_res 0.6 flt_drive 0 flt_key 1 flt_mix 0.5 "
          "opB_on 1 opB_coarse 2 opB_level 0.8 opB_att 0.001 opB_dec 1 opB_sus 1 opB_rel 0.08 "
          "fm_BA 0.1 out_A 1 out_B 0 out_C 0 out_D 0 "
          "lfo1_shape 7 lfo1_rate 8 lfo1_mode 1 lfo1_delay 0 lfo1_sync 1 lfo1_div 8 lfo1_smooth 0 "
          "lfo2_shape 5 lfo2_rate 8 lfo2_mode 1 lfo2_delay 0 lfo2_sync 1 lfo2_div 10 lfo2_smooth 0 "
          "amp_att 0.001 amp_dec 0.15 amp_sus 0.4 amp_rel 0.08 amp_level 1.3 amp_vel 0.3 "
          "crs_on 1 crs_bits 7 crs_rate 0.25 crs_mix 0.6 "
          "dly_on 1 dly_sync 1 dly_div 2 dly_mix 0.15 dly_fb 0.3 dly_tone 0.6 dly_pp 1",
          { { 4, "opA_pos", 0.6f }, { 5, "fm_BA", 0.25f }, { 4, "transpose", 0.125f }, { 13, "crs_rate", 0.5f } },
          { 1, -1, 0.5f, -1, 1, 0, -0.5f, 1, -1, 1, 0.25f, -1, 0.75f, -0.25f, 1, -1,
            1, 1, -1, 0.5f, -1, 0, 1, -0.5f, 0.25f, -1, 1, 0, -1, 0.5f, -0.75f, 1 },
          "", "Crush" },
    };
    return all;
}

// The patch a listing describes: every parameter at its default, the routing of
// "2  Two pairs" where the listing names it, then the listed values and slots.
std::map<juce::String, float> expectedValues (OstraProcessor& p, const Listing& listing)
{
    // Starts from each ranged parameter's default, so a parameter a listing omits is expected at
    // its default.
    std::map<juce::String, float> v;
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            v[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getDefaultValue());

    // Set before the listed values, so those override any id they repeat. Tine Piano's fm_BA 0.16
    // replaces 0.3, for example.
    if (listing.algorithm == 1)
        for (const auto& [id, value] : { std::pair<const char*, float> { "fm_BA", 0.3f }, { "fm_DC", 0.3f }, { "out_A", 0.7f },
                                         { "out_B", 0.0f }, { "out_C", 0.7f }, { "out_D", 0.0f }, { "opA_on", 1.0f },
                                         { "opB_on", 1.0f }, { "opC_on", 1.0f }, { "opD_on", 1.0f } })
            v[id] = value;

    const auto tokens = words (listing.values);
    for (int i = 0; i + 1 < tokens.size(); i += 2)
        v[tokens[i]] = tokens[i + 1].getFloatValue();

    // Mod slot parameters hold plain numbers: the source as its integer, and the destination as
    // modDestinationIndex of the route's parameter id.
    for (int s = 0; s < (int) listing.routes.size(); ++s)
    {
        v[modSlotParamId (s, "src")] = (float) listing.routes[(size_t) s].source;
        v[modSlotParamId (s, "dst")] = (float) modDestinationIndex (listing.routes[(size_t) s].destination);
        v[modSlotParamId (s, "amt")] = listing.routes[(size_t) s].amount;
    }
    return v;
}
} // namespace

TEST (FactoryPrograms, ListedPresetsMatchTheirFullListings)
{
    for (const auto& listing : listings())
    {
        SCOPED_TRACE (listing.name);
        auto p = std::make_unique<OstraProcessor>();

        // Dirty the patch first: whatever the listing leaves out must come back to its reset value.
        p->setCurrentProgram (56);
        // LFO 3's points, arp step 5 and macro 4's name get values a reset does not give, so any
        // of them surviving is caught below.
        for (int j = 0; j < ostra::numLfoPoints; ++j)
            p->getPatch().lfoSteps[2][j].exchange (0.123f);
        p->getPatch().arpSteps[5].exchange (0);
        p->setMacroName (3, "Stale");

        p->setCurrentProgram (listing.program);
        ASSERT_EQ (p->getPresetName(), listing.name);

        // Checks every parameter of the processor, not only the listed ones.
        for (const auto& [id, value] : expectedValues (*p, listing))
            expectNear (plain (*p, id), value, id);

        const juce::String lane (listing.lane);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (p->getPatch().arpSteps[k].load(), lane.isEmpty() ? 1 : lane[k] - '0') << "step " << k;

        // All four LFOs are checked. Only LFO 1 of a listing with drawn points may differ from the
        // reset shape, and it is then read point by point from lfo1Points.
        for (int lfo = 0; lfo < 4; ++lfo)
            for (int j = 0; j < ostra::numLfoPoints; ++j)
            {
                const bool drawn = lfo == 0 && ! listing.lfo1Points.empty();
                EXPECT_FLOAT_EQ (p->getPatch().lfoSteps[lfo][j].load(), drawn ? listing.lfo1Points[(size_t) j] : resetLfoPoint (j))
                    << "LFO " << lfo + 1 << " point " << j;
            }

        // Fewer listed names than four expect the remaining macros empty, which catches the stale
        // name set above.
        const auto macros = words (listing.macros, ",");
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (p->getMacroName (k), macros[k]) << "macro " << k + 1;
    }
}
