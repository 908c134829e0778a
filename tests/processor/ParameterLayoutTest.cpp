/*
 * Pins the processor's parameter layout so that ids, order and ranges stay stable for saved states
 * and host automation. It checks the parameter count, the block order through landmark ids, that
 * ids are unique, and that every ranged parameter has version hint 1. It also checks the id
 * builder functions, the 92-entry modulation destination table and its reverse lookup, and range
 * midpoints, snapping, defaults, choice names and unit labels. Finally it checks the wavetable
 * choice list and how slot destinations and names appear to a host.
 */
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>

using namespace ostra;

namespace
{
// Collects the id of each parameter that has one, in getParameters order; parameters without an id
// are skipped.
juce::StringArray layoutIds (OstraProcessor& p)
{
    juce::StringArray ids;
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param))
            ids.add (withId->paramID);
    return ids;
}
} // namespace

TEST (ParameterLayout, Has245ParametersInBlockOrder)
{
    OstraProcessor p;
    const auto ids = layoutIds (p);
    // This is an ASSERT because the landmark lookups below index up to 244.
    ASSERT_EQ (ids.size(), 245);

    // The first and last id of every block, at the position the block sizes give.
    const std::pair<int, const char*> landmarks[] = {
        { 0, "opA_on" },      { 13, "opA_rel" },     { 14, "opB_on" },       { 55, "opD_rel" },
        { 56, "fm_AA" },      { 60, "fm_BA" },       { 71, "fm_DD" },        { 72, "out_A" },
        { 75, "out_D" },      { 76, "noise_on" },    { 91, "amp_level" },    { 92, "env2_att" },
        { 99, "env3_rel" },   { 100, "lfo1_shape" }, { 131, "lfo4_delay" },  { 132, "poly" },
        { 142, "master" },    { 143, "macro1" },     { 146, "macro4" },      { 147, "arp_on" },
        { 154, "arp_length" }, { 155, "mod1_src" },  { 157, "mod1_amt" },    { 202, "mod16_amt" },
        { 203, "drv_on" },    { 244, "cmp_mix" },
    };
    // The landmarks give the block sizes. opA_on at 0 and opA_rel at 13 mean 14 parameters per
    // operator, so four operators fill 0 to 55. mod1_src at 155 and mod1_amt at 157 mean three per
    // slot, so mod16_amt sits at 155 + 16 × 3 − 1 = 202.
    for (auto [index, id] : landmarks)
        EXPECT_EQ (ids[index], id) << "at " << index;

    // Every parameter has version hint 1 and a unique id.
    juce::StringArray unique (ids);
    // The false argument makes the comparison case-sensitive, so ids that differ only in case
    // count as distinct.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), ids.size());
    for (auto* param : p.getParameters())
    {
        // Only ranged parameters are asked for a version hint.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
        {
            EXPECT_EQ (ranged->getVersionHint(), 1) << ranged->paramID;
        }
    }
}

TEST (ParameterLayout, IdBuildersFollowTheScheme)
{
    EXPECT_EQ (operatorParamId (0, "pos"), "opA_pos");
    EXPECT_EQ (operatorParamId (3, "warpmode"), "opD_warpmode");
    EXPECT_EQ (fmAmountParamId (1, 0), "fm_BA");
    EXPECT_EQ (operatorOutParamId (3), "out_D");
    EXPECT_EQ (envParamId (2, "att"), "env2_att");
    EXPECT_EQ (lfoParamId (0, "rate"), "lfo1_rate");
    EXPECT_EQ (modSlotParamId (15, "amt"), "mod16_amt");
    EXPECT_EQ (macroParamId (3), "macro4");
}

TEST (ParameterLayout, DestinationTableIndices)
{
    EXPECT_EQ (modDestinationIds().size(), 92);
    // Parameters that are not destinations return -1: cho_fb and rev_pre, and flt_type, which is a
    // choice. The lookup is case-sensitive, so FLT_CUTOFF also returns -1, as does the empty
    // string.
    const std::pair<const char*, int> cases[] = {
        { "none", 0 },     { "opA_pos", 1 },     { "opA_level", 6 },  { "opB_pos", 7 },
        { "opD_level", 24 }, { "fm_AA", 25 },    { "fm_AB", 26 },     { "fm_BA", 29 },
        { "fm_DD", 40 },   { "out_A", 41 },      { "flt_cutoff", 45 }, { "drift", 56 },
        { "lfo1_rate", 57 }, { "lfo4_smooth", 64 }, { "drv_amt", 65 }, { "cmp_mix", 91 },
        { "cho_fb", -1 },  { "rev_pre", -1 },    { "flt_type", -1 },  { "FLT_CUTOFF", -1 },
        { "", -1 },
    };
    for (auto [id, index] : cases)
        EXPECT_EQ (modDestinationIndex (id), index) << id;

    // Every destination but "none" is a float parameter of the layout.
    OstraProcessor p;
    // Index 0 is skipped because "none" has no parameter.
    for (int i = 1; i < modDestinationIds().size(); ++i)
        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p.getParameterState().getParameter (modDestinationIds()[i])), nullptr)
            << modDestinationIds()[i];
}

TEST (ParameterLayout, RangesSkewsAndDefaults)
{
    OstraProcessor p;
    auto* cutoff = p.getParameterState().getParameter ("flt_cutoff");
    // The skew places 1000 Hz at half travel, so the 8000 Hz default lies above the midpoint. The
    // other checks below likewise pin each range's midpoint value.
    EXPECT_NEAR (cutoff->convertTo0to1 (1000.0f), 0.5f, 1.0e-5f);
    EXPECT_GT (cutoff->getDefaultValue(), 0.5f);
    EXPECT_NEAR (p.getParameterState().getParameter ("lfo1_rate")->convertTo0to1 (2.0f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (p.getParameterState().getParameter ("dly_time")->convertTo0to1 (300.0f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (p.getParameterState().getParameter ("opA_att")->convertTo0to1 (0.5f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (p.getParameterState().getParameter ("glide")->convertTo0to1 (0.15f), 0.5f, 1.0e-5f);

    // Bits are continuous; coarse and transpose snap to whole numbers.
    auto* bits = p.getParameterState().getParameter ("crs_bits");
    // crs_bits round-trips 8.5 unchanged, while opA_coarse and transpose round to the nearest
    // whole number: 2.4 becomes 2 and -3.6 becomes -4.
    EXPECT_FLOAT_EQ (bits->convertFrom0to1 (bits->convertTo0to1 (8.5f)), 8.5f);
    auto* coarse = p.getParameterState().getParameter ("opA_coarse");
    EXPECT_FLOAT_EQ (coarse->convertFrom0to1 (coarse->convertTo0to1 (2.4f)), 2.0f);
    auto* transpose = p.getParameterState().getParameter ("transpose");
    EXPECT_FLOAT_EQ (transpose->convertFrom0to1 (transpose->convertTo0to1 (-3.6f)), -4.0f);

    const std::pair<const char*, float> plainDefaults[] = {
        { "opA_on", 1.0f }, { "opB_on", 0.0f }, { "opD_on", 0.0f }, { "out_A", 1.0f }, { "out_B", 0.0f },
        { "opA_att", 0.001f }, { "amp_level", 0.55f }, { "poly", 8.0f }, { "flt_cutoff", 8000.0f },
        { "dly_time", 375.0f }, { "master", 0.0f }, { "rev_pre", 10.0f },
    };
    for (auto [id, value] : plainDefaults)
    {
        auto* param = p.getParameterState().getParameter (id);
        // The tolerance grows with the value; for the 8000 Hz cutoff it is 1e-4 × 8001, about 0.8
        // Hz.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), value, 1.0e-4f * (1.0f + std::abs (value))) << id;
    }

    const std::pair<const char*, const char*> choiceDefaults[] = {
        { "flt_type", "LP 24" }, { "lfo1_div", "1/4" }, { "dly_div", "1/8 D" }, { "arp_rate", "1/16" }, { "quality", "High" },
    };
    for (auto [id, text] : choiceDefaults)
    {
        // Choice defaults are compared by their display names, not by their indices.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.getParameterState().getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->getCurrentChoiceName(), text) << id;
    }

    const std::pair<const char*, const char*> labels[] = {
        { "opA_att", "s" }, { "opA_detune", "ct" }, { "flt_cutoff", "Hz" }, { "transpose", "st" },
        { "master", "dB" }, { "dly_time", "ms" }, { "flt_res", "" }, { "poly", "" },
    };
    // Unitless parameters have an empty label.
    for (auto [id, label] : labels)
        EXPECT_EQ (p.getParameterState().getParameter (id)->getLabel(), label) << id;
}

TEST (ParameterLayout, CustomFollowsTheBuiltInTables)
{
    // The list holds the factory tables plus one extra entry, Custom, at customTableChoice.
    EXPECT_EQ (wavetableChoices().size(), ostra::numFactoryTables + 1);
    EXPECT_EQ (wavetableChoices()[ostra::customTableChoice], "Custom");
    EXPECT_EQ ((int) getFactoryWavetables().size(), ostra::numFactoryTables);
}

TEST (ParameterLayout, SlotDestinationsShowRawIds)
{
    OstraProcessor p;
    auto* dst = dynamic_cast<juce::AudioParameterChoice*> (p.getParameterState().getParameter ("mod7_dst"));
    ASSERT_NE (dst, nullptr);
    // A slot's destination choices are the raw destination ids, so index 45 reads as flt_cutoff,
    // matching the destination table.
    EXPECT_EQ (dst->choices, modDestinationIds());
    *dst = 45;
    EXPECT_EQ (dst->getCurrentChoiceName(), "flt_cutoff");
    // getName(64) returns the display name a host sees, which differs from the parameter id.
    EXPECT_EQ (p.getParameterState().getParameter ("mod3_src")->getName (64), "Mod 3 Source");
    EXPECT_EQ (p.getParameterState().getParameter ("fm_BA")->getName (64), "B > A");
    EXPECT_EQ (p.getParameterState().getParameter ("opC_warpmode")->getName (64), "Op C Warp Mode");
}
