#include "PackStore.h"
#include "PresetFolders.h"
#include "SafeFileName.h"
#include "SafeXml.h"
#include "UserPresets.h"

namespace ostra
{
juce::String exportPresetPack (const juce::String& name, const juce::String& author,
                               const juce::String& description, juce::File& outFile)
{
    const auto files = listUserPresets();
    if (files.isEmpty())
        return "You haven't saved any presets yet. Use SAVE first, then make a pack from them.";

    const auto tooLarge = "Your saved presets add up to more than "
                          + juce::String ((int) (safexml::packLimits.maxBytes >> 20))
                          + " MB, more than a pack can hold. No pack was made.";

    // Only files that hold a state document go in: anything else in the folder would
    // make a pack entry that cannot load. Their sizes are added up as they are read,
    // so that presets too large for one pack are refused before they all sit in memory.
    std::vector<PackPresetEntry> entries;
    juce::int64 total = 0;
    for (const auto& file : files)
    {
        safexml::Fault fault;
        auto xml = safexml::parseFile (file, safexml::documentLimits, fault);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("OSTRA"))
            continue;
        total += file.getSize();
        if (total > (juce::int64) safexml::packLimits.maxBytes)
            return tooLarge;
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
    juce::String problem;
    if (! writePack (outFile, name, author, "1.0", description, { "Presets" }, std::move (entries), &problem))
        return problem.isNotEmpty() ? problem + " No pack was made." : "Couldn't write " + outFile.getFullPathName();
    return {};
}
} // namespace ostra
