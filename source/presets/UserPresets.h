#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// User presets: one state document per file, saved by name into
// Documents/Quarn/Presets; Documents/Ostra/Presets is listed but never written.

// Documents/Quarn/Presets; not created here. Empty when Documents can't be found.
juce::File userPresetFolder();

// The user presets in list order (by full path, ignoring case). A preset's position
// here is the processor's presetIndex while the user bank is selected.
juce::Array<juce::File> listUserPresets();
} // namespace ostra
