/*
 * Builds the factory bank once and serves it from a function-local static on first use.
 * addFactoryPresets appends the presets, and defaultMacroNames fills each empty macro label from
 * the preset's routes. A stable sort then orders presets by their category's position in
 * factoryCategories. The section builders each turn a few plain arguments into id/value pairs,
 * with every value stored as a float.
 */
#include "FactoryBuilders.h"
#include "engine/core/Dimensions.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>

namespace ostra
{
// Strings and lists are taken by value and moved in, so temporaries passed by callers are not
// copied again.
FactoryPreset::FactoryPreset (juce::String n, juce::String c, int a, ParamList p, std::vector<Route> r, std::vector<LfoShape> l)
    : name (std::move (n)), category (std::move (c)), params (std::move (p)), routes (std::move (r)),
      lfoShapes (std::move (l)), algorithm (a)
{
}

juce::StringArray factoryCategories()
{
    // This order is the menu order: buildFactoryBank and factoryCategoryLess rank a preset by its
    // category's index here.
    return { "Init", "80s FM", "Synthwave", "Lofi", "Faded", "Arp", "Dance", "Avant" };
}

ParamList mergeParamLists (const ParamList& a, const ParamList& b)
{
    // Nothing is removed, so an id present in both lists appears twice, with b's entry after a's.
    ParamList merged;
    merged.reserve (a.size() + b.size());
    merged.insert (merged.end(), a.begin(), a.end());
    merged.insert (merged.end(), b.begin(), b.end());
    return merged;
}

//==============================================================================
namespace
{
// The int and bool overloads store their value as a float, with true as 1 and false as 0.
FactoryPreset::Param param (const juce::String& id, float value) { return { id, value }; }
FactoryPreset::Param param (const juce::String& id, int value) { return { id, (float) value }; }
FactoryPreset::Param param (const juce::String& id, bool value) { return { id, value ? 1.0f : 0.0f }; }

juce::String operatorId (char letter, const char* field)
{
    // For example, operatorId ('B', "att") gives "opB_att".
    return juce::String ("op") + juce::String::charToString ((juce::juce_wchar) letter) + "_" + field;
}

juce::String macroNameFor (const FactoryPreset::Route& route)
{
    // The first matching test wins, so order matters. "dly_mix" passes the earlier tests and gives
    // "Echo". A cutoff route with a negative amount gives "Darken". An id starting "fm_" and
    // ending "_pos" gets "FM", not "Morph".
    const auto& id = route.destination;
    if (id == "flt_cutoff")
        return route.amount < 0.0f ? "Darken" : "Filter";
    if (id.startsWith ("tape"))
        return "Tape";
    if (id.startsWith ("fm_"))
        return "FM";
    if (id == "rev_mix")
        return "Space";
    if (id.startsWith ("dly"))
        return "Echo";
    if (id == "uni_detune")
        return "Detune";
    if (id.endsWith ("_warp"))
        return "Warp";
    if (id.endsWith ("_pos"))
        return "Morph";
    if (id.startsWith ("crs"))
        return "Crush";
    if (id == "flt_res")
        return "Reso";
    return "Macro";
}

// Position of a category in the menu order; an unknown one sorts first.
int categoryRank (const juce::StringArray& categories, const juce::String& category)
{
    return categories.indexOf (category);
}

std::vector<FactoryPreset> buildFactoryBank()
{
    std::vector<FactoryPreset> bank;
    // Macro names are set before sorting; the sort moves whole presets, so each keeps its own
    // names.
    addFactoryPresets (bank);

    for (auto& preset : bank)
        defaultMacroNames (preset);

    const auto categories = factoryCategories();
    // stable_sort keeps build order among presets of the same category, and presets whose category
    // is not listed come before all others.
    std::stable_sort (bank.begin(), bank.end(), [&categories] (const FactoryPreset& a, const FactoryPreset& b)
                      { return categoryRank (categories, a.category) < categoryRank (categories, b.category); });
    return bank;
}
} // namespace

void defaultMacroNames (FactoryPreset& preset)
{
    // Padding to numMacros makes every index k below valid; a list that is already longer is left
    // as it is.
    while (preset.macroNames.size() < ostra::numMacros)
        preset.macroNames.add ({});

    for (const auto& route : preset.routes)
    {
        // k is the macro slot, so macro1 gives 0. Sources outside the macro range fall outside
        // 0..numMacros-1 and are skipped. The first route to reach an empty slot names it, and
        // later routes to that slot change nothing.
        const int k = route.source - ModSource::macro1;
        if (k >= 0 && k < ostra::numMacros && preset.macroNames[k].isEmpty())
            preset.macroNames.set (k, macroNameFor (route));
    }
}

bool factoryCategoryLess (const FactoryPreset& a, const FactoryPreset& b)
{
    // The list is rebuilt on each call, giving the same ranks the bank's sort uses.
    const auto categories = factoryCategories();
    return categoryRank (categories, a.category) < categoryRank (categories, b.category);
}

const std::vector<FactoryPreset>& getFactoryBank()
{
    // Built on the first call only; C++11 makes this local static's initialisation thread-safe.
    static const std::vector<FactoryPreset> bank = buildFactoryBank();
    return bank;
}

//==============================================================================
ParamList operatorParams (char letter, OperatorFields fields)
{
    // "on" always comes first, followed by the fields in the order given.
    ParamList list { param (operatorId (letter, "on"), true) };
    for (const auto& [field, value] : fields)
        list.push_back (param (operatorId (letter, field), value));
    return list;
}

ParamList operatorEnvelopeParams (char letter, float attack, float decay, float sustain, float release)
{
    return { param (operatorId (letter, "att"), attack), param (operatorId (letter, "dec"), decay),
             param (operatorId (letter, "sus"), sustain), param (operatorId (letter, "rel"), release) };
}

ParamList ampEnvelopeParams (float attack, float decay, float sustain, float release, float level, float velocity)
{
    return { param ("amp_att", attack), param ("amp_dec", decay), param ("amp_sus", sustain),
             param ("amp_rel", release), param ("amp_level", level), param ("amp_vel", velocity) };
}

ParamList env2Params (float attack, float decay, float sustain, float release)
{
    return { param (envParamId (2, "att"), attack), param (envParamId (2, "dec"), decay),
             param (envParamId (2, "sus"), sustain), param (envParamId (2, "rel"), release) };
}

ParamList filterParams (int type, float cutoff, float resonance, float drive, float keyTracking)
{
    return { param ("flt_on", true), param ("flt_type", type), param ("flt_cutoff", cutoff),
             param ("flt_res", resonance), param ("flt_drive", drive), param ("flt_key", keyTracking) };
}

ParamList lfoParams (int number, int shape, float rate, int mode, float delay, bool sync, int division, float smooth)
{
    // The LFO number counts from 1, while the id helper takes a 0-based index: lfoParams (1, ...)
    // writes the ids of LFO 0.
    const int lfo = number - 1;
    return { param (lfoParamId (lfo, "shape"), shape), param (lfoParamId (lfo, "rate"), rate),
             param (lfoParamId (lfo, "mode"), mode), param (lfoParamId (lfo, "delay"), delay),
             param (lfoParamId (lfo, "sync"), sync), param (lfoParamId (lfo, "div"), division),
             param (lfoParamId (lfo, "smooth"), smooth) };
}

ParamList unisonParams (int count, float detune, float width)
{
    return { param ("uni_count", count), param ("uni_detune", detune), param ("uni_width", width) };
}

ParamList chorusParams (int mode, float mix, float rate, float depth)
{
    return { param ("cho_on", true), param ("cho_mode", mode), param ("cho_mix", mix),
             param ("cho_rate", rate), param ("cho_depth", depth) };
}

ParamList reverbParams (float mix, float size, float decay, float damping, float preDelayMs)
{
    return { param ("rev_on", true), param ("rev_mix", mix), param ("rev_size", size),
             param ("rev_decay", decay), param ("rev_damp", damping), param ("rev_pre", preDelayMs) };
}

ParamList delayParams (float mix, int division, float feedback, float tone, bool pingPong)
{
    // The delay is always set to synced, with the division passed in.
    return { param ("dly_on", true), param ("dly_sync", true), param ("dly_div", division), param ("dly_mix", mix),
             param ("dly_fb", feedback), param ("dly_tone", tone), param ("dly_pp", pingPong) };
}

ParamList tapeParams (float wow, float flutter, float age, float hiss)
{
    return { param ("tape_on", true), param ("tape_wow", wow), param ("tape_flutter", flutter),
             param ("tape_age", age), param ("tape_hiss", hiss) };
}

ParamList crusherParams (float bits, float rate, float mix)
{
    return { param ("crs_on", true), param ("crs_bits", bits), param ("crs_rate", rate), param ("crs_mix", mix) };
}

ParamList driveParams (int mode, float amount, float tone, float mix)
{
    return { param ("drv_on", true), param ("drv_mode", mode), param ("drv_amt", amount),
             param ("drv_tone", tone), param ("drv_mix", mix) };
}

ParamList compressorParams (float amount, float mix)
{
    return { param ("cmp_on", true), param ("cmp_amt", amount), param ("cmp_mix", mix) };
}

ParamList phaserParams (float mix, float rate, float depth, float feedback)
{
    return { param ("phs_on", true), param ("phs_mix", mix), param ("phs_rate", rate),
             param ("phs_depth", depth), param ("phs_fb", feedback) };
}

ParamList monoParams (float glide, bool legato)
{
    return { param ("poly", 1), param ("glide", glide), param ("legato", legato) };
}

ParamList operatorOutParams (float a, float b, float c, float d)
{
    // Arguments a to d map to output ids 0 to 3 in order.
    return { param (operatorOutParamId (0), a), param (operatorOutParamId (1), b),
             param (operatorOutParamId (2), c), param (operatorOutParamId (3), d) };
}

ParamList arpParams (int mode, int rate, int octaves, float gate, float swing)
{
    // Latch is always written off and the length always set to numArpSteps; no argument changes
    // either.
    return { param ("arp_on", true), param ("arp_mode", mode), param ("arp_rate", rate), param ("arp_oct", octaves),
             param ("arp_gate", gate), param ("arp_swing", swing), param ("arp_latch", false), param ("arp_length", ostra::numArpSteps) };
}
} // namespace ostra
