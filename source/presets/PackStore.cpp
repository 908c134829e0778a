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

namespace ostra
{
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

// One look at a pack file: whether it reads as a pack, what it holds, how many bytes
// were read for it, and the file as it was then (its size -1 when it changed while
// it was read, so nothing taken from it is trusted later).
struct Examined
{
    bool readable = false;
    PackInfo pack;
    juce::String error;
    FileStamp stamp;
    size_t bytesRead = 0;
};

// Reads and scans a pack file of at most maxBytes, keeping its bytes in *bytes when
// given. The file is read only as far as it can hold text (readFile), so one of
// gigabytes of holes costs what is written in it.
Examined examine (const juce::File& file, size_t maxBytes, juce::MemoryBlock* bytes)
{
    Examined result;
    if (file == juce::File() || ! file.existsAsFile())
    {
        result.error = "That file doesn't exist.";
        return result;
    }

    const auto before = stampOf (file);
    juce::MemoryBlock data;
    safexml::Fault fault;
    const bool read = safexml::readFile (file, maxBytes, data, fault, &result.bytesRead);
    const auto after = stampOf (file);
    result.stamp = sameState (before, after) ? before : FileStamp();

    if (! read)
        result.error = limitFault (fault);
    else if (scanPack (static_cast<const char*> (data.getData()), data.getSize(), file, result.pack, result.error))
    {
        result.readable = true;
        result.pack.location.stamp = result.stamp;
        result.pack.location.bytes = data.getSize();
        if (bytes != nullptr)
            *bytes = std::move (data);
    }
    return result;
}

// The parts of a pack that a listing keeps, roughly in bytes of memory.
size_t weightOf (const PackInfo& pack)
{
    size_t bytes = sizeof (PackInfo) + (size_t) pack.description.getNumBytesAsUTF8();
    for (const auto& preset : pack.presets)
        bytes += sizeof (PackPresetInfo) + sizeof (std::pair<size_t, size_t>) + 32 + preset.name.getNumBytesAsUTF8();
    for (const auto& category : pack.categories)
        bytes += 32 + category.getNumBytesAsUTF8();
    return bytes;
}

// Scans of pack files, shared by every instance in the process: one file (device and
// inode, however many links lead to it), one entry, reused while its stamp still
// holds. A host with many instances reads each pack once.
struct ScanCache
{
    struct Entry
    {
        FileStamp stamp;
        bool readable = false;
        PackInfo pack;
        size_t weight = 0;
    };

    std::mutex lock;
    std::map<std::pair<juce::int64, juce::int64>, Entry> entries;
    size_t weight = 0;

    // Enough for every candidate of a few different folders, and the scans of a
    // full listing of large packs; beyond either, it starts afresh.
    static constexpr size_t maxEntries = 4 * maxPackFilesExamined;
    static constexpr size_t maxWeight = size_t (64) << 20;
};

ScanCache& scanCache()
{
    static ScanCache cache;
    return cache;
}

// A listed pack's scan, taken from the cache while it still holds, else read now if
// the listing's budget of bytes allows (*budget shrinks by what is read). False when
// the file holds no pack, or was left out unread.
bool readPackCached (const juce::File& file, const FileStamp& stamp, juce::int64& budget, PackInfo& info)
{
    auto& cache = scanCache();
    const std::pair<juce::int64, juce::int64> key (stamp.device, stamp.inode);
    const auto fill = [&] (const PackInfo& scanned)
    {
        info = scanned;
        info.file = file;
        if (! info.location.namedInFile)
            info.name = nameOfFile (file);
    };
    {
        const std::lock_guard<std::mutex> guard (cache.lock);
        const auto found = cache.entries.find (key);
        if (found != cache.entries.end() && stillHolds (found->second.stamp, stamp))
        {
            if (found->second.readable)
                fill (found->second.pack);
            return found->second.readable;
        }
    }

    const auto maxBytes = (juce::int64) safexml::packLimits.maxBytes;
    if (juce::jmin (stamp.size, maxBytes) > budget)
        return false;

    auto examined = examine (file, (size_t) maxBytes, nullptr);
    budget -= (juce::int64) examined.bytesRead;
    const bool readable = examined.readable;
    if (readable)
        fill (examined.pack);

    ScanCache::Entry entry { examined.stamp, examined.readable, std::move (examined.pack), 0 };
    entry.weight = sizeof (ScanCache::Entry) + (entry.readable ? weightOf (entry.pack) : 0);
    const std::lock_guard<std::mutex> guard (cache.lock);
    if (const auto old = cache.entries.find (key); old != cache.entries.end())
    {
        cache.weight -= old->second.weight;
        cache.entries.erase (old);
    }
    if (cache.entries.size() >= ScanCache::maxEntries || cache.weight + entry.weight > ScanCache::maxWeight)
    {
        cache.entries.clear();
        cache.weight = 0;
    }
    cache.weight += entry.weight;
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
    auto examined = examine (file, safexml::packLimits.maxBytes, nullptr);
    if (! examined.readable)
        return fail (error, examined.error);
    info = std::move (examined.pack);
    return true;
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
        if (stillHolds (pack.location.stamp, stampOf (pack.file)) && (size_t) index < pack.location.presets.size())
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
            const auto now = examine (pack.file, safexml::packLimits.maxBytes, &bytes);
            if (! now.readable || now.pack.name != pack.name || index >= (int) now.pack.presets.size()
                || now.pack.presets[(size_t) index].name != pack.presets[(size_t) index].name)
                return nullptr;
            range = now.pack.location.presets[(size_t) index];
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

    // The Packs folder is read once for both kinds; its .quarnpack files come first.
    juce::Array<juce::File> candidates;
    const auto addGroup = [&candidates] (juce::Array<juce::File> files)
    {
        presetfolders::sortByPathIgnoringCase (files);
        candidates.addArray (files);
    };
    juce::Array<juce::File> current, older;
    for (const auto& file : presetfolders::filesWithExtension (packsFolder(), { ".quarnpack", ".ostrapack" }))
        (file.hasFileExtension (".ostrapack") ? older : current).add (file);
    addGroup (std::move (current));
    addGroup (std::move (older));
    addGroup (presetfolders::filesWithExtension (legacyPacksFolder(), { ".ostrapack" }));

    std::set<juce::String> names;
    std::set<std::pair<juce::int64, juce::int64>> files;
    juce::int64 total = 0, budget = maxListingReadBytes;
    int examined = 0;
    for (const auto& file : candidates)
    {
        if (++examined > maxPackFilesExamined || (int) packs.size() >= maxInstalledPacks)
            break;
        // Links to a file met before lead to the same pack: the first path stands.
        const auto stamp = stampOf (file);
        if (stamp.size < 0 || ! files.insert ({ stamp.device, stamp.inode }).second)
            continue;
        PackInfo info;
        if (! readPackCached (file, stamp, budget, info))
            continue;
        const auto bytes = (juce::int64) info.location.bytes;
        if (names.count (info.name) != 0 || total + bytes > maxInstalledPackBytes)
            continue;
        total += bytes;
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
    juce::MemoryBlock bytes;
    auto examined = examine (source, safexml::packLimits.maxBytes, &bytes);
    if (! examined.readable)
        return examined.error;
    const auto& info = examined.pack;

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

bool PackStore::holdsAsListed (int pack)
{
    if (pack < 0 || pack >= size())
        return false;
    auto& listed = packs[(size_t) pack];
    if (stillHolds (listed.location.stamp, stampOf (listed.file)))
        return true;

    const auto now = examine (listed.file, safexml::packLimits.maxBytes, nullptr);
    const auto sameName = [] (const PackPresetInfo& a, const PackPresetInfo& b) { return a.name == b.name; };
    if (! now.readable || now.pack.name != listed.name
        || ! std::equal (now.pack.presets.begin(), now.pack.presets.end(), listed.presets.begin(), listed.presets.end(), sameName))
        return false;
    listed.location = now.pack.location;
    return true;
}

std::unique_ptr<juce::XmlElement> PackStore::getPresetXml (int pack, int preset) const
{
    if (pack < 0 || pack >= size())
        return nullptr;
    return readPackPreset (packs[(size_t) pack], preset);
}
} // namespace ostra
