/*
 * Checks the raw factory bank before any preset is applied: the record count, names and category
 * order against the program table, that each value fits its parameter's range and step, that
 * routes, LFO shapes, arp steps and macro names stay in bounds, and that values appear only where
 * their section is switched on. A helper builds each preset's final plain values over the reset
 * patch. Further tests cover the default macro names taken from routes and the category ordering.
 */
#include "FactoryProgramTable.h"
#include "presets/FactoryPreset.h"
#include "processor/OstraProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>

using namespace ostra;

// The raw bank, before any apply: applying skips unknown ids and clamps values, so
// a wrong record only shows here.
namespace
{
using Preset = FactoryPreset;

// A processor that is built only to look up parameters by id and to read their ranges and
// defaults.
struct Layout
{
    OstraProcessor processor;

    juce::RangedAudioParameter* find (const juce::String& id) { return processor.getParameterState().getParameter (id); }

    float defaultOf (const juce::String& id)
    {
        auto* p = find (id);
        // Maps the normalised default back into the parameter's own plain range.
        return p->convertFrom0to1 (p->getDefaultValue());
    }
};

// True within 1e-6 of the nearest integer: 2.0000005 passes and 2.1 fails.
bool isWhole (float v) { return std::abs (v - std::round (v)) < 1.0e-6f; }

bool isStepped (juce::RangedAudioParameter* p)
{
    // Choice, int and bool parameters take only whole plain values.
    return dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr || dynamic_cast<juce::AudioParameterInt*> (p) != nullptr
        || dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
}

// The plain value every parameter ends with once a preset's list has been applied
// over the reset patch (and its FM algorithm, which switches every operator on).
std::map<juce::String, float> finalValues (Layout& layout, const Preset& preset)
{
    std::map<juce::String, float> v;
    for (auto* p : layout.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            v[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getDefaultValue());
    // A preset with an algorithm (0 or above) switches all four operators on before its own list
    // is applied, so its list can still switch one off.
    if (preset.algorithm >= 0)
        for (int op = 0; op < 4; ++op)
            v[operatorParamId (op, "on")] = 1.0f;
    // Values are applied in list order, so a later entry for the same id wins.
    for (const auto& p : preset.params)
        v[p.id] = p.value;
    return v;
}

juce::String sectionSwitchOf (const juce::String& id)
{
    // A section prefix maps to its switch, e.g. "dly_time" to "dly_on"; a switch maps to itself,
    // and the caller skips that case.
    for (auto prefix : { "drv_", "crs_", "phs_", "cho_", "dly_", "rev_", "tape_", "cmp_", "flt_", "noise_", "arp_" })
        if (id.startsWith (prefix))
            return juce::String (prefix) + "on";
    // An operator id with an underscore as its fourth character maps to that operator's switch,
    // e.g. "opB_warp" to "opB_on".
    if (id.startsWith ("op") && id.length() > 3 && id[3] == '_')
        return id.substring (0, 4) + "on";
    return {};
}

std::set<int> routeSources (const Preset& preset)
{
    std::set<int> s;
    // A set, so a source routed several times counts once.
    for (const auto& r : preset.routes)
        s.insert (r.source);
    return s;
}
} // namespace

TEST (FactoryBank, HoldsFiftyNineUniquelyNamedPresetsInProgramOrder)
{
    const auto& bank = getFactoryBank();
    const int expected = (int) std::size (factorytable::programs);
    // The bank must match the program table one to one, and the table must hold exactly 59
    // programs.
    ASSERT_EQ (expected, 59);
    ASSERT_EQ ((int) bank.size(), expected);

    std::set<juce::String> names;
    for (int i = 0; i < expected; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bank[(size_t) i].name, juce::String (factorytable::programs[i].name));
        EXPECT_EQ (bank[(size_t) i].category, juce::String (factorytable::programs[i].category));
        names.insert (bank[(size_t) i].name);
    }
    // Any duplicate name would leave the set smaller than the bank.
    EXPECT_EQ ((int) names.size(), expected);

    // Categories in menu order, each one a contiguous run of the expected size.
    const auto categories = factoryCategories();
    EXPECT_EQ (categories, juce::StringArray ({ "Init", "80s FM", "Synthwave", "Lofi", "Faded", "Arp", "Dance", "Avant" }));
    // Start index of each category run, with a final 59 closing the last run: for example "80s FM"
    // spans programs 1 to 6 and "Avant" spans 53 to 58.
    const int firstOf[] = { 0, 1, 7, 19, 29, 39, 47, 53, 59 };
    for (int c = 0; c < categories.size(); ++c)
        for (int i = firstOf[c]; i < firstOf[c + 1]; ++i)
        {
            EXPECT_EQ (bank[(size_t) i].category, categories[c]) << "program " << i;
        }
}

TEST (FactoryBank, EveryValueNamesARealParameterAndIsLegalForIt)
{
    Layout layout;
    for (const auto& preset : getFactoryBank())
    {
        SCOPED_TRACE (preset.name.toStdString());
        for (const auto& p : preset.params)
        {
            auto* param = layout.find (p.id);
            // An unknown id fails here, because applying a preset would skip it silently.
            ASSERT_NE (param, nullptr) << p.id;
            const auto& range = param->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (p.value)) << p.id;
            EXPECT_GE (p.value, range.start) << p.id;
            EXPECT_LE (p.value, range.end) << p.id;
            if (isStepped (param))
            {
                EXPECT_TRUE (isWhole (p.value)) << p.id << " = " << p.value;
            }
            if (range.interval > 0.0f)
            {
                // The value must sit on the range's step grid: with start 0 and interval 0.5, a
                // value of 1.5 gives 3 steps and passes, while 1.2 fails.
                EXPECT_TRUE (isWhole ((p.value - range.start) / range.interval)) << p.id << " = " << p.value;
            }
        }
    }
}

TEST (FactoryBank, RoutesShapesLanesAndNamesStayWithinBounds)
{
    const auto& destinations = modDestinationIds();
    for (const auto& preset : getFactoryBank())
    {
        SCOPED_TRACE (preset.name.toStdString());
        EXPECT_LE (preset.routes.size(), 5u);
        for (const auto& r : preset.routes)
        {
            // Every source but "None"; the bank never routes macros 3 and 4.
            EXPECT_GE (r.source, ModSource::env2);
            EXPECT_LE (r.source, ModSource::macro2);
            // indexOf returns -1 for an unknown destination, so requiring a result above 0 also
            // rejects the list's first entry.
            EXPECT_GT (destinations.indexOf (r.destination), 0) << r.destination;
            EXPECT_GE (r.amount, -1.0f);
            EXPECT_LE (r.amount, 1.0f);
            // A zero amount would be a route that moves nothing.
            EXPECT_NE (r.amount, 0.0f);
        }

        for (const auto& shape : preset.lfoShapes)
        {
            EXPECT_GE (shape.lfo, 0);
            EXPECT_LT (shape.lfo, 4);
            EXPECT_LE (shape.points.size(), (size_t) ostra::numLfoPoints);
            for (float point : shape.points)
            {
                EXPECT_TRUE (point >= -1.0f && point <= 1.0f) << point;
            }
        }

        EXPECT_LE (preset.arpSteps.size(), (size_t) ostra::numArpSteps);
        for (int step : preset.arpSteps)
        {
            // Every arp step must be 0, 1 or 2.
            EXPECT_TRUE (step >= 0 && step <= 2) << step;
        }

        // Exactly four macro names, one per macro, even where a name is empty.
        ASSERT_EQ (preset.macroNames.size(), 4);
        const auto sources = routeSources (preset);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_LE (preset.macroNames[k].length(), 14);
            // A macro carries a name exactly when it moves something.
            EXPECT_EQ (preset.macroNames[k].isNotEmpty(), sources.count (ModSource::macro1 + k) > 0) << "macro " << k + 1;
        }
    }
}

TEST (FactoryBank, ValuesAppearOnlyWithTheirSectionSwitchedOn)
{
    Layout layout;
    for (const auto& preset : getFactoryBank())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto v = finalValues (layout, preset);
        const auto sources = routeSources (preset);
        // A switch counts as on when its plain value is above 0.5.
        const auto on = [&v] (const juce::String& id) { return v.at (id) > 0.5f; };

        auto checkSection = [&] (const juce::String& id, const char* what)
        {
            const auto onId = sectionSwitchOf (id);
            if (onId.isNotEmpty() && onId != id)
            {
                EXPECT_TRUE (on (onId)) << what << " " << id << " without " << onId;
            }
            if (id.startsWith ("uni_"))
            {
                // A unison value needs a voice count above 1 to be heard.
                EXPECT_GT (v.at ("uni_count"), 1.0f) << what << " " << id << " without unison";
            }
        };

        for (const auto& p : preset.params)
        {
            checkSection (p.id, "value");
            if (p.id == "legato" || p.id == "glide")
            {
                EXPECT_EQ (v.at ("poly"), 1.0f) << p.id << " on a polyphonic patch";
            }
            if (p.id.startsWith ("lfo"))
            {
                // The fourth character of an "lfo" id gives the LFO number: an id starting "lfo2"
                // must be routed from lfo1 + 1.
                EXPECT_TRUE (sources.count (ModSource::lfo1 + p.id.substring (3, 4).getIntValue() - 1)) << p.id << " on an unrouted LFO";
            }
            if (p.id.startsWith ("env2_"))
            {
                EXPECT_TRUE (sources.count (ModSource::env2)) << p.id << " on an unrouted envelope";
            }
            if (p.id.startsWith ("env3_"))
            {
                EXPECT_TRUE (sources.count (ModSource::env3)) << p.id << " on an unrouted envelope";
            }
        }

        for (const auto& r : preset.routes)
            checkSection (r.destination, "route to");

        // Operator outputs and FM links only between operators that play.
        for (int a = 0; a < 4; ++a)
        {
            // An operator's output level above zero needs that operator switched on.
            if (v.at (operatorOutParamId (a)) > 0.0f)
            {
                EXPECT_TRUE (on (operatorParamId (a, "on"))) << operatorOutParamId (a);
            }
            for (int b = 0; b < 4; ++b)
                if (v.at (fmAmountParamId (a, b)) > 0.0f)
                {
                    // An FM amount from a to b needs both operators on.
                    EXPECT_TRUE (on (operatorParamId (a, "on")) && on (operatorParamId (b, "on"))) << fmAmountParamId (a, b);
                }
        }

        for (const auto& shape : preset.lfoShapes)
        {
            // A drawn shape requires its LFO's shape parameter to be 7.
            EXPECT_EQ (v.at (lfoParamId (shape.lfo, "shape")), 7.0f) << "a drawn shape on an LFO not set to Custom";
        }
        if (! preset.arpSteps.empty())
        {
            EXPECT_TRUE (on ("arp_on"));
        }
    }
}

TEST (FactoryBank, UnnamedMacrosTakeTheirNameFromTheirFirstRoute)
{
    struct Case
    {
        const char* destination;
        float amount;
        const char* name;
    };
    const Case cases[] = {
        { "flt_cutoff", 0.3f, "Filter" }, { "flt_cutoff", -0.3f, "Darken" }, { "tape_wow", 0.2f, "Tape" },
        { "fm_DC", 0.2f, "FM" },          { "rev_mix", 0.2f, "Space" },      { "dly_time", 0.2f, "Echo" },
        { "uni_detune", 0.2f, "Detune" }, { "opB_warp", 0.2f, "Warp" },      { "opC_pos", 0.2f, "Morph" },
        { "crs_bits", -0.2f, "Crush" },   { "flt_res", 0.2f, "Reso" },       { "amp_level", 0.2f, "Macro" },
        { "rev_size", 0.2f, "Macro" },    { "uni_width", 0.2f, "Macro" },
    };
    for (const auto& c : cases)
    {
        // A single route from macro 2 should give macro 2 the name listed for its destination and
        // leave the other three names empty; several destinations fall back to "Macro".
        FactoryPreset preset ("x", "Avant", -1, {}, { { ModSource::macro2, c.destination, c.amount } }, {});
        defaultMacroNames (preset);
        EXPECT_EQ (preset.macroNames, juce::StringArray ({ "", c.name, "", "" })) << c.destination;
    }

    // The first route from a macro names it; a given name stays; a longer list is kept whole.
    FactoryPreset preset ("x", "Avant", -1, {},
                          { { ModSource::lfo1, "rev_mix", 0.1f }, { ModSource::macro1, "dly_mix", 0.2f },
                            { ModSource::macro1, "flt_cutoff", 0.3f }, { ModSource::macro2, "flt_res", 0.3f },
                            { ModSource::macro4, "tape_age", 0.3f } },
                          {});
    preset.macroNames = { "", "Bite", "", "", "Extra" };
    // Macro 1 takes "Echo" from its first route (dly_mix), not from its later flt_cutoff route,
    // while the given "Bite" and the fifth entry both stay, and the lfo1 route names nothing.
    defaultMacroNames (preset);
    EXPECT_EQ (preset.macroNames, juce::StringArray ({ "Echo", "Bite", "", "Tape", "Extra" }));
}

TEST (FactoryBank, CategoriesSortInMenuOrderWithUnknownOnesFirst)
{
    auto make = [] (const char* category) { return FactoryPreset ("x", category, -1, {}, {}, {}); };
    EXPECT_TRUE (factoryCategoryLess (make ("Init"), make ("80s FM")));
    EXPECT_TRUE (factoryCategoryLess (make ("Arp"), make ("Dance")));
    EXPECT_FALSE (factoryCategoryLess (make ("Avant"), make ("Avant")));
    EXPECT_FALSE (factoryCategoryLess (make ("Dance"), make ("Arp")));
    // An unknown category sorts before every known one.
    EXPECT_TRUE (factoryCategoryLess (make ("Lost"), make ("Init")));
    EXPECT_TRUE (factoryCategoryLess (make ("arp"), make ("Init"))) << "category names compare case-sensitively";
}
