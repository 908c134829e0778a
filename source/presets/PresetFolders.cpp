#include "PresetFolders.h"
#include "StrictUtf8.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace ostra
{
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

        // stat follows links, so a link to a pack counts and a link to a device does
        // not; an entry the folder itself marks as a regular file needs no stat.
        struct stat info {};
        if (entry->d_type == DT_REG
            || (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)))
            result.add (file);
    }
    ::closedir (dir);
    return result;
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    // Each path is upper-cased once, as compareIgnoreCase does character by character;
    // the UTF-8 bytes of such keys sort as their characters do.
    std::vector<std::pair<std::string, juce::File>> keyed;
    keyed.reserve ((size_t) files.size());
    for (const auto& file : files)
        keyed.emplace_back (file.getFullPathName().toUpperCase().toStdString(), file);
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    files.clearQuick();
    for (auto& entry : keyed)
        files.add (std::move (entry.second));
}
} // namespace presetfolders
} // namespace ostra
