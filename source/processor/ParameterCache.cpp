#include "ParameterCache.h"

#include "engine/params/ParameterList.h"

namespace ostra
{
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
            c.entriesFor (row.field.record).push_back ({ raw, row.field.write, p.member });
        else if (row.family == ostra::ParamFamily::operators && suffix == "table")
            c.operatorTable[p.member] = raw;
        else if (row.family == ostra::ParamFamily::slots)
            (suffix == "src" ? c.slots[p.member].source : (suffix == "dst" ? c.slots[p.member].destination : c.slots[p.member].amount)) = raw;
    }
    return c;
}

std::vector<ParameterCache::Entry>& ParameterCache::entriesFor (ostra::ParamRecord record)
{
    switch (record)
    {
        case ostra::ParamRecord::fx:     return fxEntries;
        case ostra::ParamRecord::arp:    return arpEntries;
        case ostra::ParamRecord::render: return renderEntries;
        case ostra::ParamRecord::voice:
        case ostra::ParamRecord::none:   break;
    }
    return voiceEntries;
}

void ParameterCache::fill (ostra::PatchRecords& records) const noexcept
{
    const auto fillFrom = [&records] (const std::vector<Entry>& entries)
    {
        for (const auto& e : entries)
            e.write (records, e.member, rawValue (e.raw));
    };
    if (records.voice != nullptr)
        fillFrom (voiceEntries);
    if (records.fx != nullptr)
        fillFrom (fxEntries);
    if (records.arp != nullptr)
        fillFrom (arpEntries);
    if (records.render != nullptr)
        fillFrom (renderEntries);
}
} // namespace ostra
