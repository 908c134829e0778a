#include "SettingsFile.h"

namespace ostra::ui
{
namespace
{
    const juce::String styleKey { "style" };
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

int readColourStyleSetting()
{
    juce::PropertiesFile file (settingsFileLocation(), settingsFileOptions());
    return file.getIntValue (styleKey, 0);
}

void writeColourStyleSetting (int style)
{
    juce::PropertiesFile file (settingsFileLocation(), settingsFileOptions());
    file.setValue (styleKey, style);
    file.saveIfNeeded();
}
}
