#pragma once

#include "PatchState.h"

namespace ostra
{
// Which bank the patch's preset came from, as the top bar shows it and as a state
// stores it: "@user", "@factory" or a pack's name.

// "User", "Factory" or the selected pack's name ("Factory" once the pack is gone).
juce::String bankName (const PatchState& patch);

// Whether a pack is selected: an installed one, or one a state named that has not
// been looked up yet.
bool isPackSelected (const PatchState& patch);

const juce::String& factoryBankText();
// The bank a state stores for the patch.
juce::String bankText (const PatchState& patch);
// Selects the bank a state names, and in it the preset of the patch's name: the
// factory bank (and its program) when the text names no bank or pack installed here.
// Reads no folder: a pack named before the packs are listed is looked up later.
void selectBankFromText (PatchState& patch, const juce::String& bank);

// Looks up the pack a state named before the packs were listed (bankIndex namedPack),
// listing them if they are not yet; nothing when no such pack waits. Message thread.
void selectNamedPack (PatchState& patch);
} // namespace ostra
