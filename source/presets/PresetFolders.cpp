#include "PresetFolders.h"
#include "StrictUtf8.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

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
    if (folder == juce::File())
        return result;

    const auto path = folder.getFullPathName();
    DIR* dir = ::opendir (path.toRawUTF8());
    if (dir == nullptr)
        return result;

    int examined = 0;
    while (const auto* entry = ::readdir (dir))
    {
        if (++examined > maxFolderEntries)
            break;
        const char* name = entry->d_name;
        const size_t length = std::strlen (name);
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! utf8::isValid (name, length))
            continue;

        const auto file = folder.getChildFile (utf8::toString (name, length));
        if (! extensions.contains (file.getFileExtension(), true))
            continue;

        // stat follows links, so a link to a pack counts and a link to a device does not.
        struct stat info {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
            result.add (file);
    }
    ::closedir (dir);
    return result;
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
}
} // namespace presetfolders
