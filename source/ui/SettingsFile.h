#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The per-user settings file that every instance on the machine shares. It holds the
// colour style under "style". It is opened, used and closed again at each access;
// nothing keeps it open. Message thread only.
namespace ostra::ui
{
juce::PropertiesFile::Options settingsFileOptions();

// Where the file lives: "Quarn/Quarn.settings" in the user's application-data folder
// (~/.config on Linux, honouring the XDG configuration folder).
juce::File settingsFileLocation();

// The stored style index as written; a missing file, key or number reads as 0.
// Out-of-range values are left for setColourStyle to clamp.
int readColourStyleSetting();

// Stores the style and saves at once when it changed. A failed save is ignored: the
// style still applies to the running editor.
void writeColourStyleSetting (int style);
}
