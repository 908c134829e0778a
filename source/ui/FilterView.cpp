/*
 * Shows the filter's magnitude response for the values the voices hear. `refresh` reads the
 * engine's published, modulated cutoff and resonance (normalised) and the plain type and on/off
 * parameters. It stores them and repaints only when one moves beyond a small tolerance. `paint`
 * converts the stored cutoff to Hz through the cutoff parameter's range. It then samples
 * `filterResponseDb` at 121 log-spaced frequencies and strokes the curve in the accent colour, or
 * in a faint colour while the filter is off.
 */
#include "FilterView.h"

#include "FilterResponse.h"
#include "Palette.h"
#include "RawValue.h"
#include "engine/params/ParameterList.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    // The engine's published value of a destination: the newest sounding voice's
    // modulated value, or the plain value when no voice sounds; -1 for no destination.
    float publishedValue (EditorModel& processor, int destination)
    {
        // A destination index of 0 or less reads as -1; paint clamps that to a normalised 0.
        return destination > 0 ? processor.getDisplayValue (destination) : -1.0f;
    }

    float plainValue (EditorModel& processor, const juce::String& id)
    {
        return loadRawValue (processor.getParameterState().getRawParameterValue (id));
    }

    // 20 Hz to 20 kHz on a logarithmic axis; +18 dB at the top, -36 dB at the bottom.
    constexpr int numPoints = 121;
    constexpr float topDb = 18.0f, rangeDb = 54.0f;
}

FilterView::FilterView (EditorModel& p)
    : processor (p),
      cutoffDestination (modDestinationIndex ("flt_cutoff")),
      resonanceDestination (modDestinationIndex ("flt_res"))
{
}

bool FilterView::refresh()
{
    const float cutoff = publishedValue (processor, cutoffDestination);
    const float resonance = publishedValue (processor, resonanceDestination);
    // The choice value is truncated to an int to get the type index.
    const int type = (int) plainValue (processor, "flt_type");
    const bool on = plainValue (processor, "flt_on") > 0.5f;

    // The tolerance is 0.002 of the normalised range. Type and on/off must match exactly for the
    // poll to skip a repaint.
    if (std::abs (cutoff - shownCutoff) <= 0.002f && std::abs (resonance - shownResonance) <= 0.002f
        && type == shownType && on == shownOn)
        return false;

    shownCutoff = cutoff;
    shownResonance = resonance;
    shownType = type;
    shownOn = on;
    repaint();
    return true;
}

void FilterView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (palette::display);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    const float plotW = juce::jmax (w - 8.0f, 0.0f);
    const float plotH = juce::jmax (h - 12.0f, 0.0f);

    // Falls back to 1000 Hz when no cutoff parameter is found.
    float fc = 1000.0f;
    if (auto* param = processor.getParameterState().getParameter ("flt_cutoff"))
    {
        const auto& range = param->getNormalisableRange();
        fc = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, shownCutoff)));
    }
    const float r = juce::jlimit (0.0f, 1.0f, shownResonance);

    juce::Path curve;
    for (int i = 0; i < numPoints; ++i)
    {
        const float t = (float) i / (float) (numPoints - 1);
        // t = 0 gives 20 Hz, t = 0.5 gives 20 × 31.6 ≈ 632 Hz and t = 1 gives 20 kHz.
        const float f = 20.0f * std::pow (1000.0f, t);
        const float db = filterResponseDb (shownType, f, fc, r);
        // +18 dB maps to y = 6 and -36 dB to plotH + 6. With plotH = 108, 0 dB lands at 18 × 108 /
        // 54 + 6 = 42.
        const juce::Point<float> point (plotW * t + 4.0f, (topDb - db) * plotH / rangeDb + 6.0f);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    if (plotW > 0.0f)
    {
        g.setColour (palette::faint.withAlpha (0.6f));
        // Marks the 0 dB line; the int cast snaps it to a whole pixel row.
        g.fillRect (4.0f, (float) (int) (plotH * topDb / rangeDb + 6.0f), plotW, 1.0f);
    }

    const auto colour = shownOn ? palette::accent : palette::faint;
    g.setColour (colour.withAlpha (0.25f));
    // A wide translucent stroke under the thin one gives the curve a glow.
    g.strokePath (curve, { 5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
    g.setColour (colour);
    g.strokePath (curve, { 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
}
}
