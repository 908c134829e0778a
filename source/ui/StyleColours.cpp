/*
 * Turns fixed colours into the current colourStyle's version. styleAdjustedColour reworks any
 * colour. modSourceColour picks a base colour per source and passes it through
 * styleAdjustedColour, so the source colours follow the style.
 */
#include "StyleColours.h"

#include "Palette.h"
#include "engine/params/ModIndices.h"

namespace ostra::ui
{
juce::Colour styleAdjustedColour (juce::Colour c)
{
    float h = 0.0f, s = 0.0f, b = 0.0f;
    c.getHSB (h, s, b);

    // Studio keeps 45% of the saturation and 85% of the brightness, and Paper keeps 75% and 72%.
    // Mono fixes the hue, maps saturation into 0.35..0.7 and brightness into 0.7..0.95, and drops
    // the alpha.
    switch (colourStyle)
    {
        case studioStyle: return juce::Colour::fromHSV (h, juce::jmin (s * 0.45f, 1.0f), b, c.getFloatAlpha()).withMultipliedBrightness (0.85f);
        case paperStyle: return juce::Colour::fromHSV (h, juce::jmin (s * 0.75f, 1.0f), b, c.getFloatAlpha()).withMultipliedBrightness (0.72f);
        case monoStyle: return juce::Colour::fromHSV (0.1f, s * 0.35f + 0.35f, b * 0.25f + 0.7f, 1.0f);
        default: return c;
    }
}

juce::Colour operatorColour (int op)
{
    // Out-of-range indices clamp: -1 gives the first colour and 9 the last.
    return palette::operatorColours[juce::jlimit (0, numOperatorColours - 1, op)];
}

juce::Colour modSourceColour (int source)
{
    // Velocity's near-white would vanish on Paper's light panels: there it takes the
    // text colour itself.
    if (source == ModSource::velocity && colourStyle == paperStyle)
        return palette::text;

    // Any index without a case of its own keeps this base.
    juce::uint32 base = 0xFFFF9F1C; // None and the macros
    switch (source)
    {
        case ModSource::env2:       base = 0xFFFF8A3D; break;
        case ModSource::env3:       base = 0xFFFFD23F; break;
        case ModSource::ampEnv:     base = 0xFFFF5C8A; break;
        case ModSource::lfo1:       base = 0xFF2DE2E6; break;
        case ModSource::lfo2:       base = 0xFF4DFF9A; break;
        case ModSource::lfo3:       base = 0xFFA58CFF; break;
        case ModSource::lfo4:       base = 0xFFFF6BD6; break;
        case ModSource::velocity:   base = 0xFFF0F0F0; break;
        case ModSource::note:       base = 0xFF9FD8FF; break;
        case ModSource::modWheel:   base = 0xFFC3FF5C; break;
        case ModSource::aftertouch: base = 0xFFFFA0A0; break;
        case ModSource::random:     base = 0xFFFFE066; break;
        default: break;
    }
    return styleAdjustedColour (juce::Colour (base));
}
}
