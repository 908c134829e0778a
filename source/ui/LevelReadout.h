#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::ui
{
// The master level and voice count at the top right of the canvas.

// The canvas area the readout covers: the only part repainted when it changes.
inline const juce::Rectangle<int> readoutArea { 1196, 4, 80, 44 };

// The level in dB as the meter shows it, never below -60.
float meterDecibels (float peakLevel);

// How much of the meter the level fills, 0..1: -60 dB is empty and +3 dB full, so
// 0 dB sits at 60/63.
float meterFraction (float peakLevel);

// Whether the bar takes the near-full-scale colour (above -0.5 dB).
bool meterNearFullScale (float peakLevel);

// Paints "MASTER", the meter and "VOICES n", in canvas units.
void paintLevelReadout (juce::Graphics& g, float peakLevel, int voices);
}
