#pragma once

#include "FileStamp.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <utility>
#include <vector>

namespace ostra
{
// Preset packs: one file bundling many whole patches with their categories.
//
// A pack is listed from its headers (the root's attributes, the CATEGORY elements and
// each PRESET's name and category), found by one bounded scan of the file; no preset
// is parsed then and no document is kept. A preset is read from the file when it is
// loaded, as a document of its own under the same bounds as a state.

// One preset of an installed pack.
struct PackPresetInfo
{
    juce::String name;
    juce::String category;
};

// One installed pack.
struct PackInfo
{
    juce::String name;
    juce::String author;
    juce::String version;
    juce::String description;
    juce::File file;
    juce::StringArray categories;
    std::vector<PackPresetInfo> presets;

    // Where each preset's state document lies in the file (byte offsets, end
    // exclusive), valid while the file is still the one scanned (stamp, its size -1
    // when the file changed while it was read); how many bytes the scan read; and
    // whether the name is the root's (else the file's name).
    struct Location
    {
        FileStamp stamp;
        std::vector<std::pair<size_t, size_t>> presets;
        size_t bytes = 0;
        bool namedInFile = true;
    } location;
};

// One preset handed to writePack, which takes over its state document.
struct PackPresetEntry
{
    juce::String name;
    juce::String category;
    std::unique_ptr<juce::XmlElement> xml;
};

// The editor's menu reserves 1,000 item ids per pack.
constexpr int maxPackPresets = 999;
// Declared categories beyond the presets' own; each is one menu entry.
constexpr int maxPackCategories = 999;

// What one listing reads: at most this many candidate files, this many packs kept,
// packs adding up to this many bytes, and this many bytes read from files it has no
// scan of yet. Beyond them files are left out unread, so a folder of thousands of
// packs or of huge ones cannot stall an instance. Every link to one file is one pack,
// read at most once.
constexpr int maxPackFilesExamined = 2000;
constexpr int maxInstalledPacks = 500;
constexpr juce::int64 maxInstalledPackBytes = (juce::int64) 1 << 30;
constexpr juce::int64 maxListingReadBytes = (juce::int64) 1 << 30;

// Documents/Quarn/Packs, where packs are installed; not created here.
juce::File packsFolder();

// Reads and checks a pack file; on failure leaves info as it was and stores a
// message into *error when error is not null.
bool readPack (const juce::File& file, PackInfo& info, juce::String* error);

// The state document of preset `index` of a listed pack, read from its file now.
// Null when the file is gone or no longer holds that pack with that preset there.
std::unique_ptr<juce::XmlElement> readPackPreset (const PackInfo& pack, int index);

// Writes a pack, replacing file through a temporary file; creates its folder. Fails,
// writing nothing and telling why in *problem, when readPack would refuse the pack.
bool writePack (const juce::File& file, const juce::String& name, const juce::String& author,
                const juce::String& version, const juce::String& description,
                const juce::StringArray& categories, std::vector<PackPresetEntry> presets,
                juce::String* problem = nullptr);

// Makes a pack of every user preset in Documents/Quarn/My Packs. Returns an error
// message, empty on success; outFile receives the file written.
juce::String exportPresetPack (const juce::String& name, const juce::String& author,
                               const juce::String& description, juce::File& outFile);

// The installed packs, sorted by name ignoring case, no two of the same name. A
// pack's position is the processor's bankIndex while it is selected. Message thread.
class PackStore
{
public:
    // Rebuilds the list from the packs folder and the legacy folder. Files already
    // scanned by any instance and unchanged since (by their stamp) are not read again.
    void rescan();

    // Lists the packs if no listing has been made yet. An instance does not list its
    // packs while it is built (a host scanning plug-ins must not pay for, or fail on,
    // the user's pack folder), nor while a host restores a state; the preset menu,
    // stepping or an install lists them when first needed.
    void listIfNeeded();

    // Installs a pack file into packsFolder. Returns an error message, empty on
    // success; then "<name> (<n> presets)" goes into *summary when given.
    juce::String installPack (const juce::File& source, juce::String* summary);

    // The state document of one preset of one pack, read from the pack's file, or null.
    std::unique_ptr<juce::XmlElement> getPresetXml (int pack, int preset) const;

    // Whether a listed pack's file still holds the pack as listed (its name and its
    // presets' names). When the file has changed, it is read once here and the places
    // of the presets in it are taken afresh; false when it is gone or holds another.
    bool holdsAsListed (int pack);

    int size() const { return (int) packs.size(); }
    bool empty() const { return packs.empty(); }
    const PackInfo& operator[] (int index) const { return packs[(size_t) index]; }
    auto begin() const { return packs.begin(); }
    auto end() const { return packs.end(); }

    std::vector<PackInfo> packs;
    // Whether a listing has been made (or the list set by hand).
    bool listed = false;
};
} // namespace ostra
