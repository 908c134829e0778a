#include "UserPresets.h"

#include "PresetFolders.h"

#include <unordered_set>

namespace ostra
{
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

        // A preset saved again under the new extension hides its older copy. The names
        // are looked up in a set: both folders can hold a great many files.
        std::unordered_set<juce::String> bases;
        for (const auto& file : list)
            bases.insert (file.getFileNameWithoutExtension());
        for (const auto& file : legacyFiles)
            if (bases.count (file.getFileNameWithoutExtension()) == 0)
                list.add (file);
    }

    presetfolders::sortByPathIgnoringCase (list);
    return list;
}
} // namespace ostra
