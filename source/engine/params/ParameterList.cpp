#include "ParameterList.h"

#include "engine/params/ParameterIds.h"

#include <cmath>

namespace ostra
{
namespace
{
juce::String idOf (const ParamRow& row, int member)
{
    switch (row.family)
    {
        case ParamFamily::operators:    return operatorParamId (member, row.id);
        case ParamFamily::fmPairs:      return fmAmountParamId (member / numOperators, member % numOperators);
        case ParamFamily::outputs:      return operatorOutParamId (member);
        case ParamFamily::modEnvelopes: return envParamId (firstModEnvelope + member, row.id);
        case ParamFamily::lfos:         return lfoParamId (member, row.id);
        case ParamFamily::macros:       return macroParamId (member);
        case ParamFamily::slots:        return modSlotParamId (member, row.id);
        case ParamFamily::single:       break;
    }
    return row.id;
}

juce::String nameOf (const ParamRow& row, int member)
{
    switch (row.family)
    {
        case ParamFamily::operators:    return "Op " + operatorLetter (member) + " " + row.name;
        case ParamFamily::fmPairs:      return operatorLetter (member / numOperators) + " > " + operatorLetter (member % numOperators);
        case ParamFamily::outputs:      return "Op " + operatorLetter (member) + " Out";
        case ParamFamily::modEnvelopes: return "Env " + juce::String (firstModEnvelope + member) + " " + row.name;
        case ParamFamily::lfos:         return "LFO " + juce::String (member + 1) + " " + row.name;
        case ParamFamily::macros:       return "Macro " + juce::String (member + 1);
        case ParamFamily::slots:        return "Mod " + juce::String (member + 1) + " " + row.name;
        case ParamFamily::single:       break;
    }
    return row.name;
}

// A continuous range maps in double and rounds once. JUCE's single-precision mapping
// does not take a plain value back to itself: a state saved, restored and saved again
// came out a few units in the last place away, and drifted further with every save and
// load. Stepped ranges snap to their grid and keep JUCE's mapping.
juce::NormalisableRange<float> withExactMapping (const juce::NormalisableRange<float>& r)
{
    if (r.interval > 0.0f || r.symmetricSkew)
        return r;

    const double skew = r.skew;
    juce::NormalisableRange<float> range (
        r.start, r.end,
        [skew] (float s, float e, float proportion)
        {
            double q = juce::jlimit (0.0, 1.0, (double) proportion);
            if (skew != 1.0 && q > 0.0)
                q = std::exp (std::log (q) / skew);
            return (float) ((double) s + ((double) e - (double) s) * q);
        },
        [skew] (float s, float e, float value)
        {
            const double q = juce::jlimit (0.0, 1.0, ((double) value - (double) s) / ((double) e - (double) s));
            return (float) (skew == 1.0 ? q : std::pow (q, skew));
        });
    range.skew = r.skew; // for readers of the skew; the functions above do the mapping
    return range;
}

juce::NormalisableRange<float> rangeOf (const ParamRow& row)
{
    if (row.kind == ParamKind::choice)
        return { 0.0f, (float) (row.choices().size() - 1), 1.0f };
    if (row.kind != ParamKind::real)
        return { row.range.start, row.range.end, 1.0f };

    juce::NormalisableRange<float> range (row.range.start, row.range.end, row.range.interval);
    if (row.range.skewed)
        range.setSkewForCentre (row.range.centre);
    return withExactMapping (range);
}

std::vector<Parameter> spellOut()
{
    std::vector<Parameter> list;
    list.reserve ((size_t) numParameters);

    // Consecutive rows of one family stand for one group: all its rows for the first
    // member, then all of them for the next.
    const auto* rows = std::begin (parameterTable);
    const auto* end = std::end (parameterTable);
    while (rows != end)
    {
        auto* groupEnd = rows;
        while (groupEnd != end && groupEnd->family == rows->family)
            ++groupEnd;

        for (int member = 0; member < memberCount (rows->family); ++member)
            for (auto* row = rows; row != groupEnd; ++row)
                list.push_back ({ idOf (*row, member), nameOf (*row, member), row, member,
                                  row->defaultFor (member), row->destinationFor (member), rangeOf (*row) });
        rows = groupEnd;
    }

    jassert ((int) list.size() == numParameters);
    return list;
}

// The list and the destination ranges are built together, the first time either is
// asked for (a record's construction at the latest), never on the audio thread.
struct SpelledOut
{
    std::vector<Parameter> list = spellOut();
    std::vector<juce::NormalisableRange<float>> ranges = [this]
    {
        std::vector<juce::NormalisableRange<float>> r ((size_t) maxDestinations);
        for (const auto& p : list)
            if (p.destination > 0)
                r[(size_t) p.destination] = p.range;
        return r;
    }();
};

const SpelledOut& spelledOut()
{
    static const SpelledOut tables;
    return tables;
}
} // namespace

const std::vector<Parameter>& parameterList()
{
    return spelledOut().list;
}

const juce::NormalisableRange<float>& destinationRange (int destination) noexcept
{
    return spelledOut().ranges[(size_t) (destination >= 0 && destination < maxDestinations ? destination : 0)];
}

const juce::NormalisableRange<float>* destinationRanges() noexcept
{
    return spelledOut().ranges.data();
}

void applyParameterDefaults (PatchRecords& records) noexcept
{
    for (const auto& row : parameterTable)
        if (row.field.write != nullptr)
            for (int member = 0; member < memberCount (row.family); ++member)
                row.field.write (records, member, row.defaultFor (member));
}

// Straight from the table rather than from parameterList(): a slot's destination
// choices are this list, so spelling out the parameters needs it first.
const juce::StringArray& modDestinationIds()
{
    static const juce::StringArray table = []
    {
        juce::StringArray ids;
        for (int i = 0; i < ostra::countDestinations(); ++i)
            ids.add ({});
        ids.set (0, "none");
        for (const auto& row : ostra::parameterTable)
            for (int member = 0; member < ostra::memberCount (row.family); ++member)
                if (const int d = row.destinationFor (member); d > 0)
                    ids.set (d, ostra::idOf (row, member));
        return ids;
    }();
    return table;
}

int modDestinationIndex (const juce::String& paramId)
{
    const auto& table = modDestinationIds();
    for (int i = 0; i < table.size(); ++i)
        if (table[i] == paramId)
            return i;
    return -1;
}

juce::NormalisableRange<float> makeSkewedRange (float end, float centre)
{
    juce::NormalisableRange<float> range (0.0f, end);
    range.setSkewForCentre (centre);
    return range;
}
} // namespace ostra
