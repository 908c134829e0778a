#include "UserPresets.h"

#include "PresetFolders.h"

#include <algorithm>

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
} // namespace ostra
