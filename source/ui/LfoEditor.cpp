#include "LfoEditor.h"

#include "EditorFont.h"
#include "Palette.h"
#include "RawValue.h"
#include "StyleColours.h"
#include "engine/params/ModIndices.h"
#include "engine/params/ParameterIds.h"
#include "engine/voice/Lfo.h"
#include "processor/EditorModel.h"

#include <cmath>
#include <cstdint>

namespace ostra::ui
{
namespace
{
    constexpr int numPoints = ostra::numLfoPoints;
    constexpr int curvePoints = 201;
    // A phase moved by less than this does not move the marker by a pixel.
    constexpr float phaseRepaintThreshold = 0.001f;

    // The plot inside the editor: 6 px in from the sides, 8 px from top and bottom;
    // +1 at its top, -1 at its bottom.
    struct Plot
    {
        explicit Plot (juce::Rectangle<int> bounds)
            : width ((float) juce::jmax (bounds.getWidth() - 12, 0)),
              height ((float) juce::jmax (bounds.getHeight() - 16, 0)),
              centre (height / 2.0f + 8.0f)
        {
        }

        float yOf (float value) const { return centre - value * height / 2.0f; }

        float width, height, centre;
    };

    // The random shapes have no fixed curve: they are drawn as a fixed picture of
    // eight random steps. Each step's level is a well-mixed hash of its number (a
    // single step of a linear generator from seeds this small would leave every level
    // near -1, a flat line that says nothing about the shape).
    float pictureStep (int k)
    {
        uint64_t z = (uint64_t) (k + 1) * 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return (float) ((double) (z >> 11) * 0x1.0p-53 * 2.0 - 1.0);
    }
}

LfoEditor::LfoEditor (EditorModel& p, int lfo)
    : processor (p),
      lfoIndex (lfo),
      shapeValue (p.getParameterState().getRawParameterValue (lfoParamId (lfo, "shape"))),
      phaseValue (p.getParameterState().getRawParameterValue (lfoParamId (lfo, "phase"))),
      smoothValue (p.getParameterState().getRawParameterValue (lfoParamId (lfo, "smooth")))
{
}

LfoEditor::~LfoEditor() = default;

int LfoEditor::getShape() const
{
    return (int) loadRawValue (shapeValue);
}

bool LfoEditor::refresh()
{
    if (! isVisible())
        return false;

    const float phase = processor.getLfoDisplayPhase (lfoIndex);
    const int shape = getShape();
    if (std::abs (phase - shownPhase) <= phaseRepaintThreshold && shape == shownShape)
        return false;

    shownPhase = phase;
    shownShape = shape;
    repaint();
    return true;
}

void LfoEditor::mouseDown (const juce::MouseEvent& e)
{
    lastIndex = -1;
    drawShapeAt (e.getPosition(), e.mods.isShiftDown());
}

void LfoEditor::mouseDrag (const juce::MouseEvent& e)
{
    drawShapeAt (e.getPosition(), e.mods.isShiftDown());
}

void LfoEditor::drawShapeAt (juce::Point<int> position, bool snapToQuarters)
{
    const Plot plot (getLocalBounds());
    // Too small to hold a plot: the divisions below would give no point at all.
    if (plot.width <= 0.0f || plot.height <= 0.0f)
        return;

    auto point = [this] (int i) -> std::atomic<float>& { return processor.lfoPoint (lfoIndex, i); };
    const int shape = getShape();
    if (shape != customShape)
    {
        // The built-in shape becomes the starting point, sampled at the middle of each
        // segment without the phase offset (which still applies when the points are
        // played). The random shapes have no curve to copy: the points stay.
        if (shape != lfoSampleHold && shape != lfoDrift)
        {
            LfoSettings settings;
            settings.shape = shape;
            const LfoState state;
            for (int i = 0; i < numPoints; ++i)
                point (i).exchange (juce::jlimit (-1.0f, 1.0f,
                                                  evaluateLfoShape (settings, state, ((float) i + 0.5f) / (float) numPoints)));
        }
        processor.setParameterPlain (lfoParamId (lfoIndex, "shape"), (float) customShape);
    }

    const float column = std::trunc ((float) (position.x - 6) / plot.width * (float) numPoints);
    const int c = (int) juce::jlimit (0.0f, (float) (numPoints - 1), column);

    const float half = plot.height / 2.0f;
    float v = juce::jlimit (-1.0f, 1.0f, (half + 8.0f - (float) position.y) / half);
    if (snapToQuarters)
        v = std::round (4.0f * v) / 4.0f;

    if (lastIndex < 0 || lastIndex == c)
    {
        point (c).exchange (v);
    }
    else
    {
        // A fast stroke skips points: fill them on a straight line from the last one.
        const int from = juce::jmin (c, lastIndex), to = juce::jmax (c, lastIndex);
        for (int i = from; i <= to; ++i)
        {
            const float t = (float) (i - lastIndex) / (float) (c - lastIndex);
            point (i).exchange (juce::jlimit (-1.0f, 1.0f, lastValue + t * (v - lastValue)));
        }
    }

    lastIndex = c;
    lastValue = v;
    repaint();
}

void LfoEditor::paint (juce::Graphics& g)
{
    const Plot plot (getLocalBounds());
    const float E = plot.width, P = plot.height, yc = plot.centre;

    g.setColour (palette::display);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (palette::faint.withAlpha ((juce::uint8) 128));
    if (E > 0.0f)
        g.fillRect (6.0f, (float) (int) yc, E, 1.0f);
    if (P > 0.0f)
        for (int i = 1; i <= 3; ++i)
            g.fillRect ((float) (int) ((float) i * E / 4.0f + 6.0f), 8.0f, 1.0f, P);

    const auto colour = modSourceColour (ModSource::lfo1 + lfoIndex);
    const int shape = getShape();

    LfoSettings settings;
    settings.shape = shape;
    settings.phase = loadRawValue (phaseValue);
    for (int i = 0; i < numPoints; ++i)
        settings.points[i] = processor.lfoPoint (lfoIndex, i).load (std::memory_order_relaxed);
    const float smooth = loadRawValue (smoothValue);

    const float barWidth = E / (float) numPoints - 2.0f;
    if (shape == customShape && barWidth > 0.0f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 46));
        for (int i = 0; i < numPoints; ++i)
        {
            const float yi = plot.yOf (settings.points[i]);
            g.fillRect ((float) i * E / (float) numPoints + 7.0f, juce::jmin (yc, yi), barWidth, std::abs (yi - yc));
        }
    }

    const LfoState state;
    juce::Path curve;
    curve.preallocateSpace (3 * curvePoints + 3);
    for (int i = 0; i < curvePoints; ++i)
    {
        const float u = (float) i / (float) (curvePoints - 1) * 0.9999f;
        float value;
        if (shape == lfoSampleHold || shape == lfoDrift)
        {
            const float z = 8.0f * u;
            const int k = (int) z;
            value = pictureStep (k);
            if (shape == lfoDrift)
                value += (pictureStep (k + 1) - value) * smoothStep (z - (float) k);
        }
        else if (shape == customShape)
        {
            value = readCustomLfoShape (settings, u, smooth);
        }
        else
        {
            value = evaluateLfoShape (settings, state, u);
        }

        const juce::Point<float> point (6.0f + (float) i * E / (float) (curvePoints - 1), plot.yOf (value));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    g.setColour (colour.withAlpha ((juce::uint8) 76));
    g.strokePath (curve, juce::PathStrokeType (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (P > 0.0f)
    {
        g.setColour (palette::text.withAlpha ((juce::uint8) 153));
        g.fillRect ((float) (int) (shownPhase * E + 6.0f), 8.0f, 1.0f, P);
    }

    g.setColour (palette::textDim);
    g.setFont (makeFont (10.0f, juce::Font::bold));
    g.drawText (shape == customShape ? "DRAW TO EDIT" : "DRAW HERE FOR A CUSTOM SHAPE",
                juce::Rectangle<float> (6.0f, 2.0f, E, (float) juce::jmax (getHeight() - 4, 0)),
                juce::Justification::bottomRight, true);
}
}
