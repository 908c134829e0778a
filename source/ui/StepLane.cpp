/*
 * Draws and edits the arpeggiator pattern kept in the processor's per-step atomics. refresh
 * compares the playing step, the arp_length parameter and a fingerprint of the values with those
 * last shown, and repaints only when one differs. paint then reads every value afresh, taking the
 * highlight and the dimming from the shown step and length. Presses and drags write straight into
 * the atomics and repaint.
 */
#include "StepLane.h"

#include "Palette.h"
#include "RawValue.h"
#include "processor/EditorModel.h"

namespace ostra::ui
{
namespace
{
    constexpr int rest = 0, accent = 2; // 1 is a plain note
    constexpr int hashModulus = 1000003;

    int stepLength (EditorModel& processor)
    {
        return (int) loadRawValue (processor.getParameterState().getRawParameterValue ("arp_length"));
    }
}

int stepValuesHash (EditorModel& processor)
{
    // Each value is folded in as a base-3 digit and reduced modulo 1000003, so hash * 3 stays well
    // within int. For example, values 1, 2, 0 on the first three steps give 1, then 5, then 15.
    int hash = 0;
    for (int i = 0; i < ostra::numArpSteps; ++i)
        hash = (hash * 3) % hashModulus + processor.arpStep (i).load();
    return hash;
}

StepLane::StepLane (EditorModel& p) : processor (p)
{
    static_assert (ostra::numArpSteps == numSteps, "one box per arpeggiator step");
}

StepLane::~StepLane() = default;

int StepLane::stepAt (int x) const
{
    // A width below 2 divides by 1, so a lane of zero width cannot divide by zero. At width 320, x
    // = 100 gives 1600 / 320 = step 5.
    const int width = getWidth() < 2 ? 1 : getWidth();
    return juce::jlimit (0, numSteps - 1, (x * numSteps) / width);
}

bool StepLane::refresh()
{
    const int step = processor.getCurrentArpStep();
    const int length = stepLength (processor);
    const int hash = stepValuesHash (processor);
    if (step == shownStep && length == shownLength && hash == shownHash)
        return false;

    shownStep = step;
    shownLength = length;
    shownHash = hash;
    repaint();
    return true;
}

void StepLane::setStep (int step, int value)
{
    processor.arpStep (step).exchange (value);
    repaint();
}

void StepLane::mouseDown (const juce::MouseEvent& e)
{
    const int step = stepAt (e.x);
    // A left click moves the step on by one: 0 becomes 1, 1 becomes 2 and 2 becomes 0. The value
    // is kept so the drag that follows paints the same one.
    paintValue = e.mods.isRightButtonDown() ? rest : (processor.arpStep (step).load() + 1) % 3;
    setStep (step, paintValue);
}

void StepLane::mouseDrag (const juce::MouseEvent& e)
{
    // The clamp keeps every written value within rest..accent.
    setStep (stepAt (e.x), juce::jlimit (rest, accent, paintValue));
}

void StepLane::paint (juce::Graphics& g)
{
    const float width = (float) juce::jmax (0, getWidth()), height = (float) juce::jmax (0, getHeight());
    // A float cell keeps every box over the area that stepAt gives its step.
    const float cell = width / (float) numSteps;
    const float box = juce::jmax (0.0f, cell - 4.0f);
    const float inner = juce::jmax (0.0f, box - 10.0f);
    // The common bottom of the bars, 4 above the lane's foot. A box keeps 2 on each side of its
    // cell, and a bar sits 5 inside its box.
    const float floor = juce::jmax (0.0f, height - 8.0f) + 4.0f;

    for (int i = 0; i < numSteps; ++i)
    {
        const int value = processor.arpStep (i).load();
        const float x = cell * (float) i + 2.0f;

        g.setColour (i == shownStep ? palette::accent.withAlpha ((juce::uint8) 64) : palette::display);
        g.fillRoundedRectangle (x, 0.0f, box, height, 3.0f);

        // A mark under each beat of four steps.
        if (i % 4 == 0)
        {
            g.setColour (palette::faint.withAlpha ((juce::uint8) 153));
            g.fillRect (x, height - 2.0f, box, 2.0f);
        }

        const bool active = i < shownLength;
        const auto colour = ! active ? palette::faint : value == accent ? palette::accent2 : palette::accent;

        if (value != rest)
        {
            // Bar height is a share of the lane. At height 60, a note rises from 26 and an accent
            // from 8, both down to 56.
            const float k = value == accent ? 0.8f : 0.5f;
            const float top = height - 4.0f - k * height;
            g.setColour (colour.withAlpha ((juce::uint8) (active ? 230 : 89)));
            g.fillRoundedRectangle (x + 5.0f, top, inner, juce::jmax (0.0f, floor - top), 2.0f);
        }
        else
        {
            const float top = height - 10.0f;
            g.setColour (colour.withAlpha ((juce::uint8) 128));
            g.drawRoundedRectangle (x + 5.0f, top, inner, juce::jmax (0.0f, floor - top), 2.0f, 1.0f);
        }
    }
}
}
