#include "PackStore.h"

#include "AtomicFile.h"
#include "PresetFolders.h"
#include "SafeFileName.h"
#include "SafeXml.h"
#include "TextLimits.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace
{
const juce::String notAPack ("That isn't a Quarn preset pack.");

bool sameTag (std::string_view tag, const char* name)
{
    return juce::String (juce::CharPointer_UTF8 (tag.data()), juce::CharPointer_UTF8 (tag.data() + tag.size()))
        .equalsIgnoreCase (name);
}

bool fail (juce::String* error, const juce::String& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

juce::File legacyPacksFolder()
{
    return presetfolders::documentsChild ("Ostra/Packs");
}

// The file as it is now, to tell whether a scan of it still holds.
PackInfo::Location identify (const juce::File& file)
{
    PackInfo::Location where;
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        where.size = (juce::int64) info.st_size;
        where.modified = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        where.inode = (juce::int64) info.st_ino;
    }
    return where;
}

bool sameFile (const PackInfo::Location& a, const PackInfo::Location& b)
{
    return a.size >= 0 && a.size == b.size && a.modified == b.modified && a.inode == b.inode;
}

juce::String limitFault (safexml::Fault fault)
{
    using safexml::Fault;
    switch (fault)
    {
        case Fault::tooLarge:
            return "That pack is larger than " + juce::String ((int) (safexml::packLimits.maxBytes >> 20))
                   + " MB, the most a pack can be.";
        case Fault::tooDeep:
        case Fault::tooManyNodes:
        case Fault::tooManyAttributes:
        case Fault::textTooLong:
            return "That pack can't be used. " + safexml::describe (fault);
        case Fault::outOfMemory:
            return "There isn't enough memory to read that pack.";
        default:
            return notAPack;
    }
}

// The name of a pack whose root has none.
juce::String nameOfFile (const juce::File& file)
{
    return cutToBytes (file.getFileNameWithoutExtension(), maxNameLength);
}

// Finds a pack's headers and where each preset's document lies, in one pass over the
// text with the pack bounds; each preset's document must also keep the bounds of a
// state, since it is parsed as one when loaded.
bool scanPack (const char* data, size_t size, const juce::File& file, PackInfo& pack, juce::String& error)
{
    bool isPack = false;
    bool hasName = false;
    int categoryElements = 0;
    std::set<juce::String> categorySeen;
    size_t documentBegin = 0;
    int documentNodes = 0;
    bool inPreset = false, documentOpen = false;
    juce::String problem;

    const auto attribute = [] (const safexml::Element& e, const char* name, bool* present = nullptr)
    {
        for (int k = 0; k < e.numAttributes; ++k)
            if (e.attributes[k].name == name)
            {
                if (present != nullptr)
                    *present = true;
                return safexml::decode (e.attributes[k].rawValue);
            }
        return juce::String();
    };
    // Every preset of a category holds one shared copy of its name.
    const auto addCategory = [&] (const juce::String& category) -> const juce::String&
    {
        const auto [seen, isNew] = categorySeen.insert (category);
        if (isNew)
            pack.categories.add (category);
        return *seen;
    };
    const auto name = [] (const juce::String& text) { return cutToBytes (text, maxNameLength); };

    safexml::Events events;
    events.start = [&] (const safexml::Element& e)
    {
        if (problem.isNotEmpty())
            return;
        if (e.depth == 0)
        {
            isPack = sameTag (e.tag, "OSTRAPACK");
            pack.name = name (attribute (e, "name", &hasName));
            pack.author = name (attribute (e, "author"));
            pack.version = name (attribute (e, "version"));
            pack.description = cutToBytes (attribute (e, "description"), maxDescriptionLength);
        }
        else if (e.depth == 1 && sameTag (e.tag, "CATEGORY"))
        {
            if (++categoryElements > maxPackCategories)
                problem = "That pack can't be used. It declares more than " + juce::String (maxPackCategories)
                          + " categories.";
            else
                addCategory (name (attribute (e, "name")));
        }
        else if (e.depth == 1 && sameTag (e.tag, "PRESET"))
        {
            if ((int) pack.presets.size() == maxPackPresets)
            {
                problem = "That pack has more than " + juce::String (maxPackPresets) + " presets in it; a pack can hold at most "
                          + juce::String (maxPackPresets) + ".";
                return;
            }
            bool hasCategory = false;
            const auto category = name (attribute (e, "category", &hasCategory));
            pack.presets.push_back ({ name (attribute (e, "name")), addCategory (hasCategory ? category : "Presets") });
            pack.location.presets.push_back ({ 0, 0 });
            inPreset = true;
        }
        else if (e.depth == 2 && inPreset && ! documentOpen && pack.location.presets.back().second == 0)
        {
            documentOpen = true;
            documentBegin = e.begin;
            documentNodes = e.nodesBefore;
        }
    };
    events.end = [&] (int depth, size_t end, int nodes)
    {
        if (problem.isNotEmpty())
            return;
        if (depth == 1)
            inPreset = false;
        if (depth != 2 || ! documentOpen)
            return;
        documentOpen = false;
        pack.location.presets.back() = { documentBegin, end };
        if (end - documentBegin > safexml::documentLimits.maxBytes || nodes - documentNodes > safexml::documentLimits.maxNodes)
            problem = "That pack can't be used. Its preset \"" + pack.presets.back().name
                      + "\" is larger than a preset can be.";
    };

    const auto fault = safexml::scan (data, size, safexml::packLimits, events);
    if (fault != safexml::Fault::none)
    {
        error = limitFault (fault);
        return false;
    }
    if (! isPack)
    {
        error = notAPack;
        return false;
    }
    if (problem.isNotEmpty())
    {
        error = problem;
        return false;
    }
    if (pack.presets.empty())
    {
        error = "That pack has no presets in it.";
        return false;
    }
    if (! hasName)
        pack.name = nameOfFile (file);
    pack.location.namedInFile = hasName;
    pack.file = file;
    return true;
}

// Reads and scans a pack file, keeping its bytes in *bytes when given.
bool readPackFile (const juce::File& file, PackInfo& info, juce::MemoryBlock* bytes, juce::String* error)
{
    if (file == juce::File() || ! file.existsAsFile())
        return fail (error, "That file doesn't exist.");

    const auto before = identify (file);
    juce::MemoryBlock data;
    safexml::Fault fault;
    if (! safexml::readFile (file, safexml::packLimits.maxBytes, data, fault))
        return fail (error, limitFault (fault));

    PackInfo pack;
    juce::String problem;
    if (! scanPack (static_cast<const char*> (data.getData()), data.getSize(), file, pack, problem))
        return fail (error, problem);

    // A file changed while it was read is taken as read, but never trusted to hold
    // the same bytes later.
    const auto after = identify (file);
    pack.location.size = sameFile (before, after) && after.size == (juce::int64) data.getSize() ? after.size : -1;
    pack.location.modified = after.modified;
    pack.location.inode = after.inode;

    info = std::move (pack);
    if (bytes != nullptr)
        *bytes = std::move (data);
    return true;
}

// Scans of pack files, shared by every instance in the process: one path, one entry,
// reused while the file is unchanged. A host with many instances reads each pack once.
struct ScanCache
{
    struct Entry
    {
        PackInfo::Location where;
        bool readable = false;
        PackInfo pack;
    };

    std::mutex lock;
    std::map<juce::String, Entry> entries;

    // Enough for every candidate of a few different folders; beyond it, start afresh.
    static constexpr size_t maxEntries = 4 * maxPackFilesExamined;
};

ScanCache& scanCache()
{
    static ScanCache cache;
    return cache;
}

// Records a scan made of a file's bytes before they were copied to file.
void rememberScan (const juce::File& file, const PackInfo& scanned, size_t bytes)
{
    auto pack = scanned;
    pack.file = file;
    if (! pack.location.namedInFile)
        pack.name = nameOfFile (file);
    const auto where = identify (file);
    pack.location.size = where.size == (juce::int64) bytes ? where.size : -1;
    pack.location.modified = where.modified;
    pack.location.inode = where.inode;

    auto& cache = scanCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    if (cache.entries.size() >= ScanCache::maxEntries)
        cache.entries.clear();
    cache.entries[file.getFullPathName()] = { pack.location, true, pack };
}

bool readPackCached (const juce::File& file, PackInfo& info)
{
    auto& cache = scanCache();
    const auto key = file.getFullPathName();
    const auto where = identify (file);
    {
        const std::lock_guard<std::mutex> guard (cache.lock);
        const auto found = cache.entries.find (key);
        if (found != cache.entries.end() && sameFile (found->second.where, where))
        {
            if (found->second.readable)
                info = found->second.pack;
            return found->second.readable;
        }
    }

    ScanCache::Entry entry;
    entry.readable = readPackFile (file, entry.pack, nullptr, nullptr);
    entry.where = entry.readable ? entry.pack.location : where;
    const bool readable = entry.readable;
    if (readable)
        info = entry.pack;

    const std::lock_guard<std::mutex> guard (cache.lock);
    if (cache.entries.size() >= ScanCache::maxEntries)
        cache.entries.clear();
    cache.entries[key] = std::move (entry);
    return readable;
}

juce::String packText (const juce::String& name, const juce::String& author, const juce::String& version,
                       const juce::String& description, const juce::StringArray& categories,
                       std::vector<PackPresetEntry> presets)
{
    juce::XmlElement root ("OSTRAPACK");
    root.setAttribute ("name", name);
    root.setAttribute ("author", author);
    root.setAttribute ("version", version);
    root.setAttribute ("description", description);
    root.setAttribute ("format", "1");

    for (const auto& category : categories)
        root.createNewChildElement ("CATEGORY")->setAttribute ("name", category);

    for (auto& entry : presets)
    {
        auto* preset = root.createNewChildElement ("PRESET");
        preset->setAttribute ("name", entry.name);
        preset->setAttribute ("category", entry.category);
        if (entry.xml != nullptr)
            preset->addChildElement (entry.xml.release());
    }
    return root.toString();
}

} // namespace

juce::File packsFolder()
{
    return presetfolders::documentsChild ("Quarn/Packs");
}

bool readPack (const juce::File& file, PackInfo& info, juce::String* error)
{
    return readPackFile (file, info, nullptr, error);
}

std::unique_ptr<juce::XmlElement> readPackPreset (const PackInfo& pack, int index)
{
    if (index < 0 || index >= (int) pack.presets.size())
        return nullptr;

    try
    {
        // While the file is the one listed, only the preset's own bytes are read;
        // otherwise the file is scanned again and must still hold this pack with this
        // preset at this place.
        juce::MemoryBlock bytes;
        std::pair<size_t, size_t> range;
        if (sameFile (pack.location, identify (pack.file)) && (size_t) index < pack.location.presets.size())
        {
            range = pack.location.presets[(size_t) index];
            safexml::Fault fault;
            if (range.second <= range.first
                || ! safexml::readFileRange (pack.file, (juce::int64) range.first, range.second - range.first, bytes, fault))
                return nullptr;
            range = { 0, bytes.getSize() };
        }
        else
        {
            PackInfo now;
            if (! readPackFile (pack.file, now, &bytes, nullptr) || now.name != pack.name
                || index >= (int) now.presets.size() || now.presets[(size_t) index].name != pack.presets[(size_t) index].name)
                return nullptr;
            range = now.location.presets[(size_t) index];
        }

        if (range.second <= range.first)
            return nullptr; // a PRESET without a document
        safexml::Fault fault;
        return safexml::parse (static_cast<const char*> (bytes.getData()) + range.first, range.second - range.first,
                               safexml::documentLimits, fault);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool writePack (const juce::File& file, const juce::String& name, const juce::String& author,
                const juce::String& version, const juce::String& description,
                const juce::StringArray& categories, std::vector<PackPresetEntry> presets, juce::String* problem)
{
    if (file == juce::File())
        return false;

    // The pack is checked as a reader would check it, so nothing is written that
    // could not be installed.
    const auto text = packText (name, author, version, description, categories, std::move (presets));
    PackInfo check;
    juce::String refusal;
    if (! scanPack (text.toRawUTF8(), text.getNumBytesAsUTF8(), file, check, refusal))
        return fail (problem, refusal);

    file.getParentDirectory().createDirectory();
    return atomicfile::replaceWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void PackStore::rescan()
{
    listed = true;
    packs.clear();

    juce::Array<juce::File> candidates;
    const auto addGroup = [&candidates] (const juce::File& folder, const char* extension)
    {
        auto files = presetfolders::filesWithExtension (folder, { extension });
        presetfolders::sortByPathIgnoringCase (files);
        candidates.addArray (files);
    };
    addGroup (packsFolder(), ".quarnpack");
    addGroup (packsFolder(), ".ostrapack");
    addGroup (legacyPacksFolder(), ".ostrapack");

    std::set<juce::String> names;
    juce::int64 total = 0;
    int examined = 0;
    for (const auto& file : candidates)
    {
        if (++examined > maxPackFilesExamined || (int) packs.size() >= maxInstalledPacks)
            break;
        PackInfo info;
        if (! readPackCached (file, info))
            continue;
        if (names.count (info.name) != 0 || total + info.location.size > maxInstalledPackBytes)
            continue;
        total += juce::jmax ((juce::int64) 0, info.location.size);
        names.insert (info.name);
        packs.push_back (std::move (info));
    }

    std::stable_sort (packs.begin(), packs.end(), [] (const PackInfo& a, const PackInfo& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });
}

void PackStore::listIfNeeded()
{
    if (! listed)
        rescan();
}

juce::String PackStore::installPack (const juce::File& source, juce::String* summary)
{
    PackInfo info;
    juce::MemoryBlock bytes;
    juce::String error;
    if (! readPackFile (source, info, &bytes, &error))
        return error;

    const auto folder = packsFolder();
    if (folder == juce::File())
        return "Couldn't find your Documents folder, so the pack can't be installed.";
    if (folder.createDirectory().failed())
        return "Couldn't create the pack folder: " + folder.getFullPathName();

    const auto target = safename::childFile (folder, info.name, ".quarnpack");
    if (target == juce::File())
        return "Couldn't make a file name from the pack's name \"" + info.name + "\".";

    if (source != target)
    {
        // Distinct names can map to one file name ("A/B" and "AB"); installing one
        // must not wipe out the other.
        PackInfo existing;
        if (target.exists() && readPack (target, existing, nullptr) && existing.name != info.name)
            return "A different pack, \"" + existing.name + "\", is already installed as "
                   + target.getFullPathName() + ". Nothing was installed.";

        // What is installed is the bytes that were checked, not whatever the source
        // holds by now; a failed write leaves the older file in place.
        if (! atomicfile::replaceWithData (target, bytes.getData(), bytes.getSize()))
            return "Couldn't copy the pack into " + folder.getFullPathName();
        // The copy holds the bytes just scanned; the listing below need not read it again.
        rememberScan (target, info, bytes.getSize());

        listIfNeeded();
        for (const auto& listedPack : packs)
        {
            if (listedPack.name != info.name || listedPack.file == target)
                continue;
            // The list may be older than the disk: delete only what still holds this pack.
            PackInfo current;
            if (readPack (listedPack.file, current, nullptr) && current.name == info.name)
                listedPack.file.deleteFile();
        }
    }

    if (summary != nullptr)
        *summary = info.name + " (" + juce::String (info.presets.size()) + " presets)";

    rescan();
    return {};
}

std::unique_ptr<juce::XmlElement> PackStore::getPresetXml (int pack, int preset) const
{
    if (pack < 0 || pack >= size())
        return nullptr;
    return readPackPreset (packs[(size_t) pack], preset);
}
