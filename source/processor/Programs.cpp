#include "OstraProcessor.h"
#include "presets/FactoryPreset.h"

#include <algorithm>

namespace ostra
{
// The host's programs are the factory bank.

int OstraProcessor::getNumPrograms() { return (int) getFactoryBank().size(); }
int OstraProcessor::getCurrentProgram() { return patch.currentProgram; }
void OstraProcessor::setCurrentProgram (int index) { applyFactoryPreset (index); }

const juce::String OstraProcessor::getProgramName (int index)
{
    const auto& bank = getFactoryBank();
    if (index < 0 || index >= (int) bank.size())
        return {};
    return bank[(size_t) index].name;
}

void OstraProcessor::changeProgramName (int, const juce::String&) {}

void OstraProcessor::applyFactoryPreset (int index)
{
    const auto& bank = getFactoryBank();
    if (index < 0 || index >= (int) bank.size())
        return;
    const auto& preset = bank[(size_t) index];
    const HostPatchNotice::Load load (hostNotice);
    const ReplacingPatch replacing (patchReplacements);

    // A preset is a difference from the reset patch. The algorithm comes first so
    // that the preset's own FM amounts and outputs win over the routing's.
    patch.resetToDefaults();
    if (preset.algorithm >= 0)
        applyFmAlgorithm (preset.algorithm);

    for (const auto& p : preset.params)
        setParameterPlain (p.id, p.value);

    int slot = 0;
    for (const auto& route : preset.routes)
    {
        const int destination = modDestinationIndex (route.destination);
        if (destination > 0 && slot < ostra::numModSlots)
            setModSlot (slot++, route.source, destination, route.amount);
    }

    for (size_t k = 0; k < std::min (preset.arpSteps.size(), (size_t) ostra::numArpSteps); ++k)
        patch.arpSteps[k].exchange (juce::jlimit (0, 2, preset.arpSteps[k]));

    for (int k = 0; k < juce::jmin (ostra::numMacros, preset.macroNames.size()); ++k)
        patch.setMacroName (k, preset.macroNames[k]);

    // A shape for an LFO the processor does not have is ignored.
    for (const auto& shape : preset.lfoShapes)
        if (shape.lfo >= 0 && shape.lfo < ostra::numLfos)
            for (size_t k = 0; k < std::min (shape.points.size(), (size_t) ostra::numLfoPoints); ++k)
                patch.lfoSteps[shape.lfo][k].exchange (juce::jlimit (-1.0f, 1.0f, shape.points[k]));

    patch.setPresetName (preset.name);
    patch.currentProgram = index;
    patch.bankIndex = PatchState::factoryBank;
    patch.presetIndex = index;
}
} // namespace ostra
