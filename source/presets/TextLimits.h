#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// Bounds on the names and texts read from states, presets and packs, in bytes of
// UTF-8: what a name costs in memory and in every later save is its bytes, and a
// character can take four. A name longer than this is cut when read, so a crafted
// file cannot make every later save carry megabytes of name. 256 bytes hold any name
// the instrument writes from a file name (a preset or table name, at most 255 bytes).
constexpr int maxNameLength = 256;

// A pack's description is shown as a few lines of text.
constexpr int maxDescriptionLength = 2048;

// The longest start of text that takes at most maxBytes bytes of UTF-8; a character
// is never split.
juce::String cutToBytes (const juce::String& text, int maxBytes);
} // namespace ostra
