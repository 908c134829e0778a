#include "ParameterCache.h"

#include "engine/params/ParameterList.h"

ParameterCache ParameterCache::bind (const juce::AudioProcessorValueTreeState& tree)
{
    // A parameter missing from the layout is a programming error; in a release
    // build it reads as 0 rather than dereferencing null on the audio thread.
    static const std::atomic<float> missing { 0.0f };

    ParameterCache c;
    for (const auto& p : ostra::parameterList())
    {
        auto* found = tree.getRawParameterValue (p.id);
        jassert (found != nullptr);
        const Raw raw = found != nullptr ? found : &missing;

        // Modulation destinations without a field of their own are read through their
        // parameter objects instead (the snapshot wants their normalised values).
        const auto& row = *p.row;
        const juce::String suffix (row.id);
        if (row.field.write != nullptr)
            c.entries.push_back ({ raw, row.field.write, row.field.record, p.member });
        else if (row.family == ostra::ParamFamily::operators && suffix == "table")
            c.operatorTable[p.member] = raw;
        else if (row.family == ostra::ParamFamily::slots)
            (suffix == "src" ? c.slots[p.member].source : (suffix == "dst" ? c.slots[p.member].destination : c.slots[p.member].amount)) = raw;
    }
    return c;
}

void ParameterCache::fill (ostra::PatchRecords& records) const noexcept
{
    const auto wanted = [&records] (ostra::ParamRecord record)
    {
        switch (record)
        {
            case ostra::ParamRecord::voice:  return records.voice != nullptr;
            case ostra::ParamRecord::fx:     return records.fx != nullptr;
            case ostra::ParamRecord::arp:    return records.arp != nullptr;
            case ostra::ParamRecord::render: return records.render != nullptr;
            case ostra::ParamRecord::none:   break;
        }
        return false;
    };

    for (const auto& e : entries)
        if (wanted (e.record))
            e.write (records, e.member, rawValue (e.raw));
}
