#include "PresetLoading.h"

#include "AtomicFile.h"
#include "PluginState.h"
#include "SafeFileName.h"
#include "SafeXml.h"
#include "UserPresets.h"

namespace ostra
{
bool saveUserPreset (PatchState& patch, const juce::String& name)
{
    const auto folder = userPresetFolder();
    if (folder == juce::File() || folder.createDirectory().failed())
        return false;

    const auto file = safename::childFile (folder, name, ".quarnpreset");
    if (file == juce::File())
        return false;

    patch.setPresetName (name);

    const auto xml = createStateXml (patch);
    return xml != nullptr && atomicfile::replaceWithXml (file, *xml);
}

bool loadUserPreset (PatchState& patch, const juce::File& file, int listPosition)
{
    safexml::Fault fault;
    const auto xml = safexml::parseFile (file, safexml::documentLimits, fault);

    // A document of another kind would leave the sound as it was while the name and
    // the bank claimed a new preset, so it is refused as a whole.
    if (xml == nullptr || ! isStateDocument (patch, *xml))
        return false;

    restoreStateXml (patch, *xml);

    patch.setPresetName (file.getFileNameWithoutExtension());
    patch.bankIndex = PatchState::userBank;
    patch.presetIndex = juce::jmax (0, listPosition >= 0 ? listPosition : listUserPresets().indexOf (file));
    return true;
}

bool loadPackPreset (PatchState& patch, int pack, int preset)
{
    const auto xml = patch.packs.getPresetXml (pack, preset);

    // As with preset files: an entry that is not a state document changes nothing,
    // not even the name and the bank.
    if (xml == nullptr || ! isStateDocument (patch, *xml))
        return false;

    restoreStateXml (patch, *xml);

    patch.setPresetName (patch.packs[pack].presets[(size_t) preset].name);
    patch.bankIndex = pack;
    patch.presetIndex = preset;
    return true;
}
} // namespace ostra
