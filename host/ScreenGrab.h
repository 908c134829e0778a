#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quarnhost
{
// What the X server shows in a screen area (physical pixels), read back from the root
// window: the picture of a window exactly as drawn, plug-in windows embedded in it
// included. Needs an X display with a 24- or 32-bit TrueColor screen; an invalid image
// and an error text otherwise.
juce::Image grabScreenArea (juce::Rectangle<int> area, juce::String& error);

// How many different colours the image holds (counted on a grid): a blank or
// unpainted window has one or two.
int distinctColours (const juce::Image& image);
}
