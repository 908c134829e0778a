#include "PatchState.h"

#include <algorithm>

namespace ostra
{
PatchState::PatchState (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    for (int i = 0; i < ostra::numMacros; ++i)
        macroNames.add ({});
}

juce::String PatchState::getPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (nameLock);
    return presetName;
}

void PatchState::setPresetName (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (nameLock);
    presetName = name;
}

juce::String PatchState::getMacroName (int index) const
{
    const juce::SpinLock::ScopedLockType lock (nameLock);
    return macroNames[index];
}

void PatchState::setMacroName (int index, const juce::String& name)
{
    if (index < 0 || index >= ostra::numMacros)
        return;

    const auto cut = name.substring (0, ostra::maxMacroNameLength);
    const juce::SpinLock::ScopedLockType lock (nameLock);
    macroNames.set (index, cut);
}

void PatchState::setCustomTable (int op, std::shared_ptr<ostra::Wavetable> table)
{
    if (op < 0 || op >= ostra::numOperators)
        return;

    // Only the pointer swap happens under the lock: after it, `table` holds the old
    // entry, so nothing is destroyed or allocated while the audio thread may wait.
    {
        const juce::SpinLock::ScopedLockType lock (tableLock);
        customTables[op].swap (table);
    }

    const juce::ScopedLock lock (stateLock);
    if (table != nullptr)
        retiredTables.push_back (std::move (table));
    purgeRetiredTables();
}

void PatchState::purgeRetiredTables()
{
    const juce::ScopedLock lock (stateLock);
    // A table whose only holder is this list is referenced by no slot and no voice
    // settings record any more, so releasing it here keeps the free off the audio thread.
    retiredTables.erase (std::remove_if (retiredTables.begin(), retiredTables.end(),
                                         [] (const auto& t) { return t.use_count() == 1; }),
                         retiredTables.end());
}

void PatchState::resetToDefaults()
{
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    // A falling staircase of eight levels, equally long, from 1 down to -1.
    constexpr int levels = 8;
    constexpr int pointsPerLevel = ostra::numLfoPoints / levels;
    for (auto& shape : lfoSteps)
        for (int j = 0; j < ostra::numLfoPoints; ++j)
            shape[j].exchange (1.0f - (float) (j / pointsPerLevel) * 2.0f / (float) (levels - 1));

    for (auto& step : arpSteps)
        step.exchange (1);

    for (int n = 0; n < ostra::numMacros; ++n)
        setMacroName (n, {});

    // Presets and state loads run often; release replaced tables here too rather
    // than only on the next import.
    purgeRetiredTables();
}
} // namespace ostra
