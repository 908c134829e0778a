/*
 * Draws an ADSR envelope from four parameter values. `refresh` polls the values on each timer
 * tick, stores them in `shown` and repaints only on a change. `paint` lays out attack, decay, a
 * fixed sustain stretch and release from left to right, each time stage spaced by `envTimeScale`.
 * Decay and release are drawn as exponential approaches to their targets.
 */
#include "EnvView.h"

#include "Palette.h"
#include "RawValue.h"
#include "processor/EditorModel.h"

#include <cstring>

namespace ostra::ui
{
namespace
{
    // The longest envelope time any stage can have, in seconds.
    constexpr float longestStage = 20.0f;
    // Each time stage takes at most one unit; the sustain stretch a fixed 0.6.
    constexpr float unitsAcross = 3.6f, sustainUnits = 0.6f;
    constexpr int pointsPerCurve = 16;
    // e^-4.6 is about 1 %: the exponential stages stop just short of their targets.
    constexpr float curveDepth = 4.6f;
}

float envTimeScale (float seconds)
{
    // A negative time counts as 0. For example, 5 s gives sqrt(0.25) = 0.5 unit and 20 s a full
    // unit; times beyond 20 s would exceed one unit.
    return std::sqrt (juce::jmax (seconds, 0.0f) / longestStage);
}

EnvView::EnvView (EditorModel& p, const juce::String& a, const juce::String& d, const juce::String& s,
                  const juce::String& r, juce::Colour c)
    : processor (p), attackId (a), decayId (d), sustainId (s), releaseId (r), colour (c)
{
}

bool EnvView::refresh()
{
    float now[4] {};
    const juce::String* ids[4] { &attackId, &decayId, &sustainId, &releaseId };
    for (int i = 0; i < 4; ++i)
        now[i] = loadRawValue (processor.getParameterState().getRawParameterValue (*ids[i]));

    // The comparison is bitwise, with no tolerance. The -1 start values make the first poll differ
    // for any non-negative reading.
    if (std::memcmp (now, shown, sizeof (shown)) == 0)
        return false;

    std::memcpy (shown, now, sizeof (shown));
    repaint();
    return true;
}

void EnvView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (palette::display);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const float a = shown[0], d = shown[1], s = shown[2], r = shown[3];
    const float plotH = juce::jmax (h - 12.0f, 0.0f);
    // Three time stages of up to one unit each plus the 0.6 sustain stretch make 3.6 units; a
    // 370-wide view gives a unit of 100.
    const float unit = juce::jmax (w - 10.0f, 0.0f) / unitsAcross;
    const float top = 6.0f, bottom = plotH + 6.0f;
    const float ySus = bottom - plotH * s;

    const float xA = 5.0f + envTimeScale (a) * unit;
    const float xD = xA + envTimeScale (d) * unit;
    const float xS = xD + sustainUnits * unit;
    const float xR = xS + envTimeScale (r) * unit;

    juce::Path curve;
    curve.startNewSubPath (5.0f, bottom);
    curve.lineTo (xA, top);
    for (int k = 1; k <= pointsPerCurve; ++k)
    {
        const float t = (float) k / (float) pointsPerCurve;
        // Decay starts at the peak and falls toward the sustain level; at t = 1 about 1 % of the
        // gap is left, and the lineTo after the loop closes that gap.
        curve.lineTo (xA + (xD - xA) * t, ySus + (top - ySus) * std::exp (-curveDepth * t));
    }
    curve.lineTo (xS, ySus);
    for (int k = 1; k <= pointsPerCurve; ++k)
    {
        const float t = (float) k / (float) pointsPerCurve;
        curve.lineTo (xS + (xR - xS) * t, bottom + (ySus - bottom) * std::exp (-curveDepth * t));
    }

    // The fill copies the open curve and closes it down to the baseline at xR and back to the
    // start.
    auto area = curve;
    area.lineTo (xR, bottom);
    area.closeSubPath();
    g.setColour (colour.withAlpha ((juce::uint8) 31));
    g.fillPath (area);

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.6f));
}
}
