#include "PresetFolders.h"

#include <algorithm>

namespace presetfolders
{
namespace
{
juce::File& documentsOverride()
{
    static juce::File folder;
    return folder;
}

bool isUsable (const juce::File& folder)
{
    return folder != juce::File() && ! folder.isRoot();
}
} // namespace

juce::File chooseDocuments (const juce::File& systemDocuments, const juce::File& home)
{
    if (isUsable (systemDocuments))
        return systemDocuments;
    if (isUsable (home))
        return home.getChildFile ("Documents");
    return {};
}

juce::File documents()
{
    if (documentsOverride() != juce::File())
        return documentsOverride();
    return chooseDocuments (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                            juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

juce::File documentsChild (const juce::String& relativePath)
{
    const auto root = documents();
    return root == juce::File() ? juce::File() : root.getChildFile (relativePath);
}

void setDocumentsOverride (const juce::File& folder)
{
    documentsOverride() = folder;
}

juce::Array<juce::File> filesWithExtension (const juce::File& folder, const juce::StringArray& extensions)
{
    juce::Array<juce::File> result;
    if (folder == juce::File() || ! folder.isDirectory())
        return result;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (extensions.contains (file.getFileExtension(), true))
            result.add (file);
    return result;
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}
} // namespace presetfolders
