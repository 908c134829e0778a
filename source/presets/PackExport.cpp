#include "PackStore.h"
#include "PresetFolders.h"
#include "SafeFileName.h"
#include "SafeXml.h"
#include "UserPresets.h"

juce::String exportPresetPack (const juce::String& name, const juce::String& author,
                               const juce::String& description, juce::File& outFile)
{
    const auto files = listUserPresets();
    if (files.isEmpty())
        return "You haven't saved any presets yet. Use SAVE first, then make a pack from them.";

    // Only files that hold a state document go in: anything else in the folder would
    // make a pack entry that cannot load.
    std::vector<PackPresetEntry> entries;
    for (const auto& file : files)
    {
        juce::String error;
        auto xml = safexml::readFile (file, error);
        if (xml != nullptr && xml->getTagName().equalsIgnoreCase ("OSTRA"))
            entries.push_back ({ file.getFileNameWithoutExtension(), "Presets", std::move (xml) });
    }

    if (entries.empty())
        return "None of your saved presets could be read, so no pack was made.";
    if ((int) entries.size() > maxPackPresets)
        return "A pack can hold at most " + juce::String (maxPackPresets) + " presets, and you have saved "
               + juce::String (entries.size()) + ". No pack was made.";

    const auto folder = presetfolders::documentsChild ("Quarn/My Packs");
    if (folder == juce::File())
        return "Couldn't find your Documents folder, so the pack can't be made.";

    const auto target = safename::childFile (folder, name, ".quarnpack");
    if (target == juce::File())
        return "Couldn't make a file name from \"" + name + "\". Please choose another name.";

    outFile = target;
    if (! writePack (outFile, name, author, "1.0", description, { "Presets" }, std::move (entries)))
        return "Couldn't write " + outFile.getFullPathName();
    return {};
}
