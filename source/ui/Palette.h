#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>

namespace ostra::ui
{
// The colour style every editor in this process draws in: 0 Neon, 1 Studio, 2 Paper,
// 3 Mono. A plain process-wide value, read and written on the message thread only,
// written only by setColourStyle.
extern int colourStyle;

enum ColourStyleIndex : int { neonStyle = 0, studioStyle = 1, paperStyle = 2, monoStyle = 3 };
constexpr int numColourStyles = 4;

// The styles' names, in index order.
const juce::StringArray& colourStyleNames();

// One colour per operator, A to D.
constexpr int numOperatorColours = 4;

// The named colours every paint routine of the editor reads. All of them are opaque
// once setColourStyle has run; before that they are transparent black. Shared by
// every editor in the process; message thread only.
namespace palette
{
    extern juce::Colour background, panel, sectionPanel, control, outline, text, textDim, faint, field,
        fieldText, display, knobTrack, accent, accent2, accent3, accent4, accent5;
    extern juce::Colour operatorColours[numOperatorColours];
    extern juce::Colour keyWhite, keyBlack, logoTop, logoBottom, titleTop, titleBottom;

    constexpr int numColours = 27;

    // Every entry of the palette, for code that walks them all.
    const std::array<juce::Colour*, numColours>& all();
}

// Clamps the style to 0..3, stores it in colourStyle and writes the whole palette.
void setColourStyle (int style);
}
