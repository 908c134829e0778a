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

// Whether the name ends with one of the extensions (each lower case, with its dot),
// ignoring ASCII case; "." and ".." never do. A name that is only an extension counts,
// as JUCE's getFileExtension would have it.
bool endsWithAny (const char* name, size_t length, const std::vector<std::string>& extensions) noexcept
{
    for (const auto& extension : extensions)
    {
        const size_t size = extension.size();
        if (size == 0 || size > length)
            continue;
        const char* tail = name + (length - size);
        bool same = true;
        for (size_t i = 0; i < size && same; ++i)
        {
            const auto c = (unsigned char) tail[i];
            same = (c >= 'A' && c <= 'Z' ? (char) (c + ('a' - 'A')) : (char) c) == extension[i];
        }
        if (same)
            return true;
    }
    return false;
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

    std::vector<std::string> wanted;
    for (const auto& extension : extensions)
        wanted.push_back (extension.toLowerCase().toStdString());

    const auto path = folder.getFullPathName();
    DIR* dir = ::opendir (path.toRawUTF8());
    if (dir == nullptr)
        return result;

    // Most entries of a crowded folder are other files: each is judged by its raw
    // name, with no string made and no stat, before it costs anything more.
    int glanced = 0, candidates = 0;
    while (const auto* entry = ::readdir (dir))
    {
        if (++glanced > maxFolderEntries)
            break;
        const char* name = entry->d_name;
        const size_t length = std::strlen (name);
        if (! endsWithAny (name, length, wanted))
            continue;
        if (++candidates > maxFolderCandidates)
            break;
        if (! utf8::isValid (name, length))
            continue;

        const auto file = folder.getChildFile (utf8::toString (name, length));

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
