#pragma once

#include <functional>

namespace ostra
{
class OstraProcessor;

// Moving through the banks: what the top bar's arrows and the preset menu do to the
// processor, as plain functions (message thread).

// Runs a change to the pack list (a rescan, an install) and finds the selected pack
// again by its file: the new list may hold it at another position, or not at all
// (then the factory bank is selected). A pack a state named before the packs were
// listed is looked up by its name in the new list.
void keepingPackSelection (OstraProcessor& processor, const std::function<void()>& change);

// Loads the previous (-1) or next (+1) preset of the selected bank; a preset that
// does not load is passed over, at most once round the bank. The user presets are
// listed once per step and each file is read only as far as it can be a preset, so a
// step costs little however many files, or files of whatever size, the folder holds.
void stepPreset (OstraProcessor& processor, int delta);
} // namespace ostra
