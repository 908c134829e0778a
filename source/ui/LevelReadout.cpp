/*
 * Turns a linear peak level into a meter reading and paints the top bar's master readout: a
 * "MASTER" caption, a bar filled by `meterFraction` that changes colour near full scale, and the
 * voice count. The meter spans -60 dB to +3 dB.
 */
#include "LevelReadout.h"

#include "EditorFont.h"
#include "Palette.h"

namespace ostra::ui
{
namespace
{
    // 63 dB above the -60 dB floor puts a full bar at +3 dB, so 0 dB fills 60 / 63 ≈ 95 %.
    constexpr float floorDb = -60.0f, rangeDb = 63.0f, nearFullScaleDb = -0.5f;
    const juce::Rectangle<float> meterArea { 1198.0f, 20.0f, 62.0f, 8.0f };
}

float meterDecibels (float peakLevel)
{
    // The negated test also sends zero, negative and NaN levels to the floor.
    if (! (peakLevel > 0.0f))
        return floorDb;
    return juce::jmax (floorDb, 20.0f * std::log10 (peakLevel));
}

float meterFraction (float peakLevel)
{
    return juce::jlimit (0.0f, 1.0f, (meterDecibels (peakLevel) - floorDb) / rangeDb);
}

bool meterNearFullScale (float peakLevel)
{
    // -0.5 dB is a linear peak of about 0.944.
    return meterDecibels (peakLevel) > nearFullScaleDb;
}

void paintLevelReadout (juce::Graphics& g, float peakLevel, int voices)
{
    g.setFont (makeFont (9.0f, juce::Font::bold));
    g.setColour (palette::textDim);
    g.drawText ("MASTER", juce::Rectangle<float> (1198.0f, 6.0f, 60.0f, 12.0f), juce::Justification::centredLeft, false);

    g.setColour (palette::display);
    g.fillRoundedRectangle (meterArea, 2.0f);
    g.setColour (meterNearFullScale (peakLevel) ? palette::accent2 : palette::accent);
    // A peak of 0.1 is -20 dB, a fraction of 40 / 63 ≈ 0.63, which fills about 39 of the meter's
    // 62 units.
    g.fillRoundedRectangle (meterArea.withWidth (meterArea.getWidth() * meterFraction (peakLevel)), 2.0f);

    g.setColour (palette::textDim);
    g.drawText ("VOICES " + juce::String (voices), juce::Rectangle<float> (1198.0f, 32.0f, 70.0f, 12.0f),
                juce::Justification::centredLeft, false);
}
}
