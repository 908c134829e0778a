#include "WavetableView.h"

#include "EditorFont.h"
#include "Palette.h"
#include "RawValue.h"
#include "StyleColours.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterList.h"
#include "engine/voice/Warp.h"
#include "engine/wavetable/Wavetable.h"
#include "processor/EditorModel.h"

#include <cmath>

namespace ostra::ui
{
namespace
{
    // A change of the published position or warp smaller than this is not worth a
    // repaint: about a third of a pixel of the curve's travel at the page's size.
    constexpr float repaintThreshold = 0.002f;
    constexpr int outlinePoints = 97, livePoints = 161;
    // The last phase a curve reads: just short of 1, which wraps to the start.
    constexpr float lastPhase = 0.99999f;

    // The false perspective: a curve at depth d (0 front, 1 back) is 0.72 of the width
    // across and sits further right and higher the deeper it lies, so the stack reads
    // as a floor of frames running back and to the right.
    struct Perspective
    {
        explicit Perspective (juce::Rectangle<int> bounds)
            : width ((float) juce::jmax (bounds.getWidth() - 16, 0)),
              height ((float) juce::jmax (bounds.getHeight() - 20, 0)),
              swing (0.28f * height)
        {
        }

        juce::Point<float> at (float depth, float phase, float sample) const
        {
            return { 8.0f + 0.28f * width * depth + 0.72f * width * phase,
                     height + 10.0f - swing - (height - 2.0f * swing - 4.0f) * depth - 0.95f * swing * sample };
        }

        float width, height, swing;
    };

    const std::atomic<float>* rawValue (EditorModel& processor, int op, const char* suffix)
    {
        return processor.getParameterState().getRawParameterValue (operatorParamId (op, suffix));
    }

    float publishedValue (EditorModel& processor, int destination)
    {
        return destination > 0 ? processor.getDisplayValue (destination) : 0.0f;
    }

    // The voice's output shaping after the table read, for the warp modes that shape
    // the output rather than the phase.
    float shapeOutput (int mode, float amount, float s)
    {
        if (mode == warpFold && amount > 0.0f)
            return s + (ostra::fastSin ((5.0f * amount + 1.0f) * s * juce::MathConstants<float>::halfPi) - s)
                           * juce::jmin (4.0f * amount, 1.0f);
        if (mode == warpCrush && amount > 0.0f)
        {
            const float levels = std::exp2 (12.0f - 10.5f * amount);
            return std::round (levels * s) / levels;
        }
        return s;
    }
}

WavetableView::WavetableView (EditorModel& p, int op)
    : processor (p),
      operatorIndex (op),
      positionDestination (modDestinationIndex (operatorParamId (op, "pos"))),
      warpDestination (modDestinationIndex (operatorParamId (op, "warp"))),
      warpModeValue (rawValue (p, op, "warpmode")),
      onValue (rawValue (p, op, "on"))
{
}

WavetableView::~WavetableView() = default;

bool WavetableView::refresh()
{
    auto now = processor.getOperatorTable (operatorIndex);
    const int mode = (int) loadRawValue (warpModeValue);
    const float pos = publishedValue (processor, positionDestination);
    const float warp = publishedValue (processor, warpDestination);
    const bool on = loadRawValue (onValue) > 0.5f;

    const bool newTable = now != table;
    if (! newTable && mode == warpMode && std::abs (pos - position) <= repaintThreshold
        && std::abs (warp - warpAmount) <= repaintThreshold && on == operatorOn)
        return false;

    table = std::move (now);
    warpMode = mode;
    position = pos;
    warpAmount = warp;
    operatorOn = on;
    if (newTable)
        rebuildFramePaths();
    repaint();
    return true;
}

void WavetableView::rebuildFramePaths()
{
    framePaths.clearQuick();
    if (table == nullptr || getWidth() <= 0 || table->frameCount < 2)
        return;

    const Perspective view (getLocalBounds());
    const int n = juce::jmin (table->frameCount - 1, maxOutlines - 1);
    for (int k = n; k >= 0; --k)
    {
        const float depth = (float) k / (float) n;
        juce::Path outline;
        outline.preallocateSpace (3 * outlinePoints + 3);
        for (int i = 0; i < outlinePoints; ++i)
        {
            const float phase = (float) i / (float) (outlinePoints - 1);
            const auto point = view.at (depth, phase, table->getSample (0, depth, juce::jmin (phase, lastPhase)));
            if (i == 0)
                outline.startNewSubPath (point);
            else
                outline.lineTo (point);
        }
        framePaths.add (std::move (outline));
    }
}

juce::String WavetableView::labelText() const
{
    if (table == nullptr)
        return {};

    const int frames = table->frameCount;
    if (frames < 2)
        return table->name;

    const auto shown = std::lround ((float) (frames - 1) * juce::jlimit (0.0f, 1.0f, position)) + 1;
    return table->name + "  " + juce::String (shown) + "/" + juce::String (frames);
}

void WavetableView::resized()
{
    rebuildFramePaths();
}

void WavetableView::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float fw = (float) w, fh = (float) h;

    g.setColour (palette::display);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    // A floor in perspective over the lower half: lines crowding towards the middle
    // and rays converging on the centre.
    const auto colour = operatorColour (operatorIndex);
    g.setColour (colour.withAlpha ((juce::uint8) 18));
    if (w > 0)
        for (int i = 1; i <= 5; ++i)
            g.fillRect (0, (int) (fh - std::pow ((float) i / 6.0f, 1.6f) * fh / 2.0f), w, 1);
    for (int j = -4; j <= 12; ++j)
    {
        const float x = (float) j * fw / 8.0f;
        g.drawLine (x, fh, (x - fw / 2.0f) * 0.3f + fw / 2.0f, fh / 2.0f, 1.0f);
    }

    if (table == nullptr)
        return;

    g.setColour (colour.withAlpha ((juce::uint8) (operatorOn ? 46 : 20)));
    const juce::PathStrokeType outlineStroke (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const auto& outline : framePaths)
        g.strokePath (outline, outlineStroke);

    // The waveform the operator plays at the shown position and warp, with the voice's
    // own warp constants and output shaping.
    const Perspective view (getLocalBounds());
    const float depth = table->frameCount >= 2 ? position : 0.0f;
    const float v = warpAmount;
    juce::Path live;
    live.preallocateSpace (3 * livePoints + 3);
    for (int i = 0; i < livePoints; ++i)
    {
        const float phase = (float) i / (float) (livePoints - 1);
        float x = juce::jmin (phase, lastPhase);
        if (warpMode != warpOff && warpMode != warpFold)
            x = warpPhase (warpMode, x, v, 6.0f * v + 1.0f, std::exp2 (10.0f - 8.5f * v));
        const float s = shapeOutput (warpMode, v, table->getSample (0, position, x));
        const auto point = view.at (depth, phase, s);
        if (i == 0)
            live.startNewSubPath (point);
        else
            live.lineTo (point);
    }

    g.setColour (colour.withAlpha ((juce::uint8) (operatorOn ? 76 : 26)));
    g.strokePath (live, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (operatorOn ? colour : colour.withAlpha ((juce::uint8) 89));
    g.strokePath (live, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (palette::textDim);
    g.setFont (makeFont (10.0f, juce::Font::bold));
    g.drawText (labelText(), juce::Rectangle<int> (6, 3, juce::jmax (w - 12, 0), juce::jmax (h - 6, 0)),
                juce::Justification::topLeft, true);
}
}
