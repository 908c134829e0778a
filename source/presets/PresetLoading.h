#pragma once

#include "PatchState.h"

namespace ostra
{
// Presets from files and packs, into and out of the patch. Each load refuses a
// document that is not a state document as a whole, leaving even the name and the
// bank as they were.

// Names the patch and saves it as Documents/Quarn/Presets/<name>.quarnpreset; false
// when the folder or the file can't be written or the name makes no file name.
bool saveUserPreset (PatchState& patch, const juce::String& name);

// Restores a preset file and selects it in the user bank, at listPosition when the
// caller has just listed the user presets, else at the file's place in a new list.
bool loadUserPreset (PatchState& patch, const juce::File& file, int listPosition = -1);

// Restores an installed pack's preset and selects it.
bool loadPackPreset (PatchState& patch, int pack, int preset);
} // namespace ostra
