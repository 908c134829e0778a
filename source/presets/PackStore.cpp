#include "PackStore.h"

#include "AtomicFile.h"
#include "PresetFolders.h"
#include "SafeFileName.h"
#include "SafeXml.h"

#include <algorithm>

namespace
{
bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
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
} // namespace

juce::File packsFolder()
{
    return presetfolders::documentsChild ("Quarn/Packs");
}

bool readPack (const juce::File& file, PackInfo& info, juce::String* error)
{
    if (file == juce::File() || ! file.existsAsFile())
        return fail (error, "That file doesn't exist.");

    juce::String readError;
    std::shared_ptr<juce::XmlElement> xml = safexml::readFile (file, readError);
    if (xml == nullptr || ! hasTag (*xml, "OSTRAPACK"))
        return fail (error, "That isn't a Quarn preset pack.");

    PackInfo pack;
    pack.name = xml->hasAttribute ("name") ? xml->getStringAttribute ("name") : file.getFileNameWithoutExtension();
    pack.author = xml->getStringAttribute ("author");
    pack.version = xml->getStringAttribute ("version");
    pack.description = xml->getStringAttribute ("description");
    pack.file = file;

    for (auto* child : xml->getChildIterator())
        if (hasTag (*child, "CATEGORY"))
            pack.categories.addIfNotAlreadyThere (child->getStringAttribute ("name"));

    for (auto* child : xml->getChildIterator())
    {
        if (! hasTag (*child, "PRESET"))
            continue;
        if ((int) pack.presets.size() == maxPackPresets)
            return fail (error, "That pack has more than " + juce::String (maxPackPresets)
                                    + " presets in it; a pack can hold at most " + juce::String (maxPackPresets) + ".");

        PackPresetInfo preset { child->getStringAttribute ("name"), child->getStringAttribute ("category", "Presets") };
        pack.categories.addIfNotAlreadyThere (preset.category);
        pack.presets.push_back (std::move (preset));
    }

    if (pack.presets.empty())
        return fail (error, "That pack has no presets in it.");

    pack.xml = std::move (xml);
    info = std::move (pack);
    return true;
}

bool writePack (const juce::File& file, const juce::String& name, const juce::String& author,
                const juce::String& version, const juce::String& description,
                const juce::StringArray& categories, std::vector<PackPresetEntry> presets)
{
    // A larger pack could not be read back.
    if (file == juce::File() || (int) presets.size() > maxPackPresets)
        return false;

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

    file.getParentDirectory().createDirectory();
    return atomicfile::replaceWithXml (file, root);
}

void PackStore::rescan()
{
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

    for (const auto& file : candidates)
    {
        PackInfo info;
        if (! readPack (file, info, nullptr))
            continue;
        const auto sameName = [&info] (const PackInfo& kept) { return kept.name == info.name; };
        if (std::none_of (packs.begin(), packs.end(), sameName))
            packs.push_back (std::move (info));
    }

    std::stable_sort (packs.begin(), packs.end(), [] (const PackInfo& a, const PackInfo& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });
}

juce::String PackStore::installPack (const juce::File& source, juce::String* summary)
{
    PackInfo info;
    juce::String error;
    if (! readPack (source, info, &error))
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

        // What is installed is the document that was checked, not whatever the
        // source holds by now; a failed write leaves the older file in place.
        if (! atomicfile::replaceWithXml (target, *info.xml))
            return "Couldn't copy the pack into " + folder.getFullPathName();

        for (const auto& listed : packs)
        {
            if (listed.name != info.name || listed.file == target)
                continue;
            // The list may be older than the disk: delete only what still holds this pack.
            PackInfo current;
            if (readPack (listed.file, current, nullptr) && current.name == info.name)
                listed.file.deleteFile();
        }
    }

    if (summary != nullptr)
        *summary = info.name + " (" + juce::String (info.presets.size()) + " presets)";

    rescan();
    return {};
}

const juce::XmlElement* PackStore::getPresetXml (int pack, int preset) const
{
    if (pack < 0 || pack >= size() || preset < 0 || preset >= (int) packs[(size_t) pack].presets.size())
        return nullptr;

    const auto& document = packs[(size_t) pack].xml;
    if (document == nullptr)
        return nullptr;

    int number = 0;
    for (auto* child : document->getChildIterator())
    {
        if (! hasTag (*child, "PRESET") || number++ != preset)
            continue;
        for (auto* state : child->getChildIterator())
            if (! state->isTextElement())
                return state;
        return nullptr;
    }
    return nullptr;
}
