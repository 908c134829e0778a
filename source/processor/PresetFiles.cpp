#include "OstraProcessor.h"
#include "presets/BankSelection.h"
#include "presets/PresetLoading.h"

namespace ostra
{
bool OstraProcessor::savePresetFile (const juce::String& name) { return saveUserPreset (patch, name); }

// A load marks itself for the host (which reads every value again afterwards) and
// for the audio thread (which takes the new values at once instead of gliding).
bool OstraProcessor::loadWholePatch (const std::function<bool()>& load)
{
    HostPatchNotice::Load notice (hostNotice);
    const ReplacingPatch replacing (patchReplacements);
    const bool loaded = load();
    if (! loaded)
        notice.refused();
    return loaded;
}

bool OstraProcessor::loadPresetFile (const juce::File& file, int listPosition)
{
    return loadWholePatch ([&] { return loadUserPreset (patch, file, listPosition); });
}

bool OstraProcessor::loadPackPreset (int pack, int preset)
{
    return loadWholePatch ([&] { return ostra::loadPackPreset (patch, pack, preset); });
}

juce::String OstraProcessor::getBankName() const { return bankName (patch); }
} // namespace ostra
