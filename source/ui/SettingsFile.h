#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The per-user settings file that every instance on the machine shares: a JUCE
// properties file stored as XML, holding the colour style under "style". It is read,
// written and let go at each access; nothing keeps it open. Message thread only.
//
// The file is outside input like a state or a preset (anything can stand at its
// path), so it is read by the same bounded reader, never by juce::PropertiesFile,
// which reads a file whole and parses it without a bound on its nesting. What is
// written is what JUCE's PropertiesFile writes, so either reads the other's file.
namespace ostra::ui
{
juce::PropertiesFile::Options settingsFileOptions();

// Where the file lives: "Quarn/Quarn.settings" in the user's application-data folder
// (~/.config on Linux, honouring the XDG configuration folder).
juce::File settingsFileLocation();

// The stored style index as written. A missing file or key, a value that is no
// number, and a file that is anything but a small, well-formed properties file
// (too large, nested too deeply, not text, not a regular file) read as 0.
// Out-of-range values are left for setColourStyle to clamp.
int readColourStyleSetting();
int readColourStyleSetting (const juce::File& settingsFile);

// Stores the style and saves at once when it changed. A file that does not read is
// replaced by one holding just the style. A failed save is ignored: the style still
// applies to the running editor.
void writeColourStyleSetting (int style);
void writeColourStyleSetting (const juce::File& settingsFile, int style);
}
