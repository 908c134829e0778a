#include "OstraProcessor.h"

#include "engine/params/ParameterList.h"

#include <algorithm>
#include <cmath>

namespace ostra
{
// The per-block copies of the parameters into the engine's plain records. Every
// value is read fresh each block through the pointers bound at construction.

void OstraProcessor::pullVoiceSettings (VoiceSettings& s)
{
    // Modulation destinations, as the host sees them and in their own units.
    for (int i = 1; i < (int) destinationParams.size(); ++i)
    {
        auto* p = destinationParams[(size_t) i];
        if (p == nullptr)
            continue;
        float v = p->getValue();
        if (! std::isfinite (v))
            v = 0.0f;
        s.norm[i] = v;
        s.plain[i] = p->convertFrom0to1 (v);
    }

    ostra::PatchRecords records;
    records.voice = &s;
    raw.fill (records);

    for (int op = 0; op < ostra::numOperators; ++op)
        s.operators[op].table = getOperatorTable (op);

    for (int l = 0; l < ostra::numLfos; ++l)
        for (int j = 0; j < ostra::numLfoPoints; ++j)
            s.lfos[l].points[j] = patch.lfoSteps[l][j].load (std::memory_order_relaxed);

    // Only complete routes are kept, in slot order and without gaps. Indices past
    // the source list or the destination table are refused as well, since the
    // engine uses them to index its arrays.
    s.routeCount = 0;
    for (const auto& slot : raw.slots)
    {
        const int source = indexValue (slot.source);
        const int destination = indexValue (slot.destination);
        const float amount = rawValue (slot.amount);
        if (source > 0 && source < ModSource::count && destination > 0 && destination < ModDest::count
            && std::abs (amount) > 0.00001f)
            s.routes[s.routeCount++] = { source, destination, amount };
    }
}

void OstraProcessor::pullFxSettings (FxSettings& fx)
{
    // Plain values; the render path applies the global modulation of the effects.
    ostra::PatchRecords records;
    records.fx = &fx;
    raw.fill (records);
}

std::shared_ptr<ostra::Wavetable> OstraProcessor::getOperatorTable (int op)
{
    op = juce::jlimit (0, ostra::numOperators - 1, op);
    const int choice = indexValue (raw.operatorTable[op]);
    const auto& bank = getFactoryWavetables();

    if (choice == ostra::customTableChoice)
    {
        {
            // Held only for the reference copy: no allocation, no table destruction.
            const juce::SpinLock::ScopedLockType lock (patch.tableLock);
            if (patch.customTables[op] != nullptr)
                return patch.customTables[op];
        }
        return bank.empty() ? nullptr : bank.front();
    }

    if (bank.empty())
        return nullptr;
    return bank[(size_t) juce::jlimit (0, (int) bank.size() - 1, choice)];
}
} // namespace ostra
