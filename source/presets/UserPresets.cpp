#include "UserPresets.h"

#include "AtomicFile.h"
#include "PresetFolders.h"
#include "SafeFileName.h"
#include "SafeXml.h"
#include "processor/OstraProcessor.h"

#include <algorithm>

juce::File userPresetFolder()
{
    return presetfolders::documentsChild ("Quarn/Presets");
}

juce::Array<juce::File> listUserPresets()
{
    const auto folder = userPresetFolder();
    auto list = presetfolders::filesWithExtension (folder, { ".quarnpreset", ".ostrapreset" });

    const auto legacy = presetfolders::documentsChild ("Ostra/Presets");
    if (legacy.isDirectory() && ! legacy.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
    {
        auto legacyFiles = presetfolders::filesWithExtension (legacy, { ".ostrapreset" });
        presetfolders::sortByPathIgnoringCase (legacyFiles);

        // A preset saved again under the new extension hides its older copy.
        for (const auto& file : legacyFiles)
        {
            const auto base = file.getFileNameWithoutExtension();
            const auto sameBase = [&base] (const juce::File& listed) { return listed.getFileNameWithoutExtension() == base; };
            if (std::none_of (list.begin(), list.end(), sameBase))
                list.add (file);
        }
    }

    presetfolders::sortByPathIgnoringCase (list);
    return list;
}

bool OstraProcessor::savePresetFile (const juce::String& name)
{
    const auto folder = userPresetFolder();
    if (folder == juce::File() || folder.createDirectory().failed())
        return false;

    const auto file = safename::childFile (folder, name, ".quarnpreset");
    if (file == juce::File())
        return false;

    setPresetName (name);

    juce::MemoryBlock block;
    getStateInformation (block);
    const auto xml = getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr && atomicfile::replaceWithXml (file, *xml);
}

bool OstraProcessor::loadPresetFile (const juce::File& file)
{
    safexml::Fault fault;
    const auto xml = safexml::parseFile (file, safexml::documentLimits, fault);

    // A document of another kind would leave the sound as it was while the name and
    // the bank claimed a new preset, so it is refused as a whole.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    restoreState (*xml);

    setPresetName (file.getFileNameWithoutExtension());
    bankIndex = -2;
    presetIndex = juce::jmax (0, listUserPresets().indexOf (file));
    return true;
}
