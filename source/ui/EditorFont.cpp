/*
 * Builds each editor font from the platform's default sans-serif typeface.
 */
#include "EditorFont.h"

namespace ostra::ui
{
juce::Font makeFont (float height, int styleFlags)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}
}
