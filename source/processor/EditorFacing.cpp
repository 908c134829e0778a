/*
 * Answers the editor's reads and edits from the render path and the patch. Values the audio thread
 * publishes are read with relaxed loads, which is enough for display. Indices coming from the
 * editor are clamped or range-checked before any array access. Pack rescans and installs run
 * inside keepingPackSelection, so the selected pack stays selected.
 */
#include "OstraProcessor.h"
#include "PresetStepping.h"
#include "presets/BankSelection.h"

namespace ostra
{
// The processor as the editor sees it (EditorModel): published values, the patch's
// arpeggiator steps and LFO points, and the preset and pack browsing.

float OstraProcessor::getDisplayValue (int destination) const
{
    const auto& values = renderPath.engine.displayValues;
    // An unknown destination reads as 0 rather than being clamped: both -1 and an index equal to
    // the array size give 0.0f.
    return juce::isPositiveAndBelow (destination, (int) std::size (values)) ? values[destination].load (std::memory_order_relaxed)
                                                                           : 0.0f;
}

float OstraProcessor::getLfoDisplayPhase (int lfo) const
{
    const auto& phases = renderPath.engine.lfoDisplayPhases;
    // Unlike a display value, an LFO index is clamped, so an index past the last one reads the
    // last LFO's phase.
    return phases[juce::jlimit (0, ostra::numLfos - 1, lfo)].load (std::memory_order_relaxed);
}

int OstraProcessor::getActiveVoiceCount() const
{
    return renderPath.engine.activeVoiceCount.load (std::memory_order_relaxed);
}

float OstraProcessor::getPeakLevel() const
{
    return renderPath.peakLevel.load (std::memory_order_relaxed);
}

int OstraProcessor::getCurrentArpStep() const
{
    return renderPath.arpeggiator.currentStep.load();
}

std::atomic<int32_t>& OstraProcessor::arpStep (int step)
{
    // Clamped, so an out-of-range step refers to the first or last step rather than to memory
    // outside the array.
    return patch.arpSteps[juce::jlimit (0, ostra::numArpSteps - 1, step)];
}

std::atomic<float>& OstraProcessor::lfoPoint (int lfo, int point)
{
    return patch.lfoSteps[juce::jlimit (0, ostra::numLfos - 1, lfo)][juce::jlimit (0, ostra::numLfoPoints - 1, point)];
}

bool OstraProcessor::isPackSelected() const
{
    return ostra::isPackSelected (patch);
}

void OstraProcessor::stepPreset (int delta)
{
    ostra::stepPreset (*this, delta);
}

void OstraProcessor::rescanPacks()
{
    keepingPackSelection (*this, [this] { patch.packs.rescan(); });
}

juce::String OstraProcessor::installPack (const juce::File& packFile, juce::String& summary)
{
    juce::String error;
    // The lambda captures error by reference, so installPack's message is still available after
    // keepingPackSelection returns.
    keepingPackSelection (*this, [&] { error = patch.packs.installPack (packFile, &summary); });
    return error;
}
} // namespace ostra
