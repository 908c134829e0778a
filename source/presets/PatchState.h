#pragma once

#include "PackStore.h"
#include "engine/core/Dimensions.h"
#include "engine/wavetable/Wavetable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <vector>

namespace ostra
{
// The patch as states and presets see it: the parameter tree and everything a state
// stores beside it (drawn LFO shapes, arp steps, macro names, imported tables, the
// preset's name and where it came from). The processor owns one; the state, preset
// and pack code reads and writes it and knows nothing else of the processor.
struct PatchState
{
    static constexpr int userBank = -2;
    static constexpr int factoryBank = -1;
    // A pack named by a state restored before the packs were listed: a host's restore
    // never waits on a folder listing, so the pack is looked up by name when the list
    // is first needed (selectNamedPack), and saved under that name until then.
    static constexpr int namedPack = -3;

    explicit PatchState (juce::AudioProcessorValueTreeState& tree);

    // Message thread, unless a member says otherwise.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    // Names are cut to the length the macro labels show; an unknown index is ignored.
    juce::String getMacroName (int index) const;
    void setMacroName (int index, const juce::String& name);
    // Installs a table for an operator (null to clear it); the replaced one is
    // released here later, never on the audio thread.
    void setCustomTable (int op, std::shared_ptr<ostra::Wavetable> table);
    // Drops every retired table nobody else holds any more.
    void purgeRetiredTables();
    // Every parameter at its default, the default LFO shapes and arp steps, no macro names.
    void resetToDefaults();

    juce::AudioProcessorValueTreeState& parameters;

    // Read by the audio thread each block.
    std::atomic<float> lfoSteps[ostra::numLfos][ostra::numLfoPoints] {};
    std::atomic<int32_t> arpSteps[ostra::numArpSteps] {};
    // Swapped under tableLock, the one lock the audio thread may take.
    juce::SpinLock tableLock;
    std::shared_ptr<ostra::Wavetable> customTables[ostra::numOperators];

    // Serialises state loads and saves and guards retiredTables: a host may restore
    // states from several threads at once, outside VST 3's threading rules. Never
    // taken on the audio thread.
    juce::CriticalSection stateLock;
    std::vector<std::shared_ptr<ostra::Wavetable>> retiredTables;

    // Guards the names, which the editor reads on its timer.
    mutable juce::SpinLock nameLock;
    juce::String presetName { "Init" };
    juce::StringArray macroNames; // one per macro, empty when unnamed

    int32_t currentProgram = 0;
    PackStore packs;
    int32_t bankIndex = factoryBank; // userBank, factoryBank, namedPack or an installed pack
    int32_t presetIndex = 0;
    // While bankIndex is namedPack: the bank text of the state and the preset name it
    // was restored with. Under nameLock.
    juce::String namedPackText, namedPackPreset;
};
} // namespace ostra
