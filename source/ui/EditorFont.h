#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ostra::ui
{
// Every font of the editor: JUCE's default sans-serif typeface at the given height,
// with JUCE's style flags (juce::Font::bold = 1).
juce::Font makeFont (float height, int styleFlags);
}
