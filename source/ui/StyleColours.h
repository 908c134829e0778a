#pragma once

#include <juce_graphics/juce_graphics.h>

// Colours that are not palette entries but follow the colour style.
namespace ostra::ui
{
// Reworks a fixed colour for the current style: unchanged in Neon, muted in Studio
// and Paper, and in Mono an opaque warm amber of the colour's brightness.
juce::Colour styleAdjustedColour (juce::Colour c);

// The palette colour of operator op, clamped to A..D.
juce::Colour operatorColour (int op);

// The colour of a modulation source (by source index), reworked for the style.
juce::Colour modSourceColour (int source);
}
