#include "SettingsFile.h"

#include "presets/AtomicFile.h"
#include "presets/LeadingInt.h"
#include "presets/SafeXml.h"

namespace ostra::ui
{
namespace
{
    // The names JUCE's PropertiesFile uses in its XML form.
    const juce::String fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };
    const juce::String styleKey { "style" };

    // The file holds one short entry, about a hundred bytes. The size is checked
    // before a byte is read, so a huge file costs nothing; the nesting bound leaves
    // room for a value stored as XML, as JUCE stores one that looks like XML.
    constexpr safexml::Limits settingsLimits { size_t (64) << 10, 8, 1024, 8, size_t (4) << 10, 64 };

    // The file's properties element, or null when there is none to read.
    std::unique_ptr<juce::XmlElement> readProperties (const juce::File& file)
    {
        safexml::Fault fault;
        auto xml = safexml::parseFile (file, settingsLimits, fault);
        // JUCE matches the element names ignoring case.
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (fileTag))
            return nullptr;
        return xml;
    }

    // The entry JUCE reads a key from: the last of that name, as each replaces the
    // one before.
    juce::XmlElement* entryFor (juce::XmlElement& properties, const juce::String& key)
    {
        juce::XmlElement* entry = nullptr;
        for (auto* child : properties.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (valueTag) && child->getStringAttribute (nameAttribute) == key)
                entry = child;
        return entry;
    }

    // An entry's value as JUCE reads it: its "val", or the XML it holds (JUCE stores
    // a value that looks like XML as an element).
    juce::String valueOf (const juce::XmlElement& entry)
    {
        if (const auto* xml = entry.getFirstChildElement())
            return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        return entry.getStringAttribute (valueAttribute);
    }
}

juce::PropertiesFile::Options settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quarn";
    options.filenameSuffix = "settings";
    options.folderName = "Quarn";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File settingsFileLocation()
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own default on Linux is a folder straight in the home folder; the
    // application-data folder is the configuration folder there.
    const auto options = settingsFileOptions();
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    return settingsFileOptions().getDefaultFile();
   #endif
}

int readColourStyleSetting() { return readColourStyleSetting (settingsFileLocation()); }

int readColourStyleSetting (const juce::File& settingsFile)
{
    const auto properties = readProperties (settingsFile);
    const auto* entry = properties != nullptr ? entryFor (*properties, styleKey) : nullptr;
    return entry != nullptr ? readLeadingInt (valueOf (*entry)) : 0;
}

void writeColourStyleSetting (int style) { writeColourStyleSetting (settingsFileLocation(), style); }

void writeColourStyleSetting (const juce::File& settingsFile, int style)
{
    // The other entries of a file that reads are kept, as JUCE keeps them; a file
    // that does not read is replaced.
    const juce::String value (style);
    auto properties = readProperties (settingsFile);
    auto* entry = properties != nullptr ? entryFor (*properties, styleKey) : nullptr;
    if (entry != nullptr && valueOf (*entry) == value)
        return;

    if (properties == nullptr)
        properties = std::make_unique<juce::XmlElement> (fileTag);
    if (entry == nullptr)
    {
        entry = properties->createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, styleKey);
    }
    entry->deleteAllChildElements();
    entry->setAttribute (valueAttribute, value);

    if (settingsFile.getParentDirectory().createDirectory())
        atomicfile::replaceWithXml (settingsFile, *properties);
}
}
