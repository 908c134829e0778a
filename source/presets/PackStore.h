#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// Preset packs: one file bundling many whole patches with their categories.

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
    // The whole parsed document, kept while the pack is listed so that a preset loads
    // without reading the file again. Copies of a PackInfo share it.
    std::shared_ptr<juce::XmlElement> xml;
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

// Documents/Quarn/Packs, where packs are installed; not created here.
juce::File packsFolder();

// Reads and checks a pack file; on failure leaves info as it was and stores a
// message into *error when error is not null.
bool readPack (const juce::File& file, PackInfo& info, juce::String* error);

// Writes a pack, replacing file through a temporary file; creates its folder.
bool writePack (const juce::File& file, const juce::String& name, const juce::String& author,
                const juce::String& version, const juce::String& description,
                const juce::StringArray& categories, std::vector<PackPresetEntry> presets);

// Makes a pack of every user preset in Documents/Quarn/My Packs. Returns an error
// message, empty on success; outFile receives the file written.
juce::String exportPresetPack (const juce::String& name, const juce::String& author,
                               const juce::String& description, juce::File& outFile);

// The installed packs, sorted by name ignoring case, no two of the same name. A
// pack's position is the processor's bankIndex while it is selected. Message thread.
class PackStore
{
public:
    // Rebuilds the list from the packs folder and the legacy folder.
    void rescan();

    // Installs a pack file into packsFolder. Returns an error message, empty on
    // success; then "<name> (<n> presets)" goes into *summary when given.
    juce::String installPack (const juce::File& source, juce::String* summary);

    // The state document of one preset of one pack, or null.
    const juce::XmlElement* getPresetXml (int pack, int preset) const;

    int size() const { return (int) packs.size(); }
    bool empty() const { return packs.empty(); }
    const PackInfo& operator[] (int index) const { return packs[(size_t) index]; }
    auto begin() const { return packs.begin(); }
    auto end() const { return packs.end(); }

    std::vector<PackInfo> packs;
};
