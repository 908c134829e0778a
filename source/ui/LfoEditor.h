#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// One LFO's shape over one cycle with its current phase. Drawing on it with the
// mouse writes the 32 points of the LFO's custom shape: the first stroke on a
// built-in shape copies that shape into the points and switches the LFO to Custom.
// Message thread only; the points are written one atomic exchange each, which the
// audio thread picks up with the next block.
class LfoEditor : public juce::Component
{
public:
    static constexpr int customShape = 7;

    LfoEditor (EditorModel& processor, int lfoIndex);
    ~LfoEditor() override;

    // The LFO's shape: 0 Sine, 1 Triangle, 2 Saw Up, 3 Saw Down, 4 Square, 5 S&H,
    // 6 Drift, 7 Custom.
    int getShape() const;

    // While the editor is shown: takes the engine's phase of this LFO and its shape,
    // and repaints when the phase moved by more than 0.001 or the shape changed.
    // Returns whether it repainted.
    bool refresh();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    // Writes the custom point under the position (and, within a stroke, every point
    // skipped since the previous event, on a straight line). With snapToQuarters the
    // value lands on a multiple of 0.25. Outside the plot the nearest end and the
    // nearest extreme are written. Writes nothing when the editor is too small to
    // hold a plot.
    void drawShapeAt (juce::Point<int> position, bool snapToQuarters);

    void paint (juce::Graphics&) override;

    EditorModel& processor;
    const int lfoIndex;
    float shownPhase = 0.0f;
    int shownShape = -1;
    // The point the previous event of the current stroke wrote (-1: none) and its value.
    int lastIndex = -1;
    float lastValue = 0.0f;

private:
    const std::atomic<float>* shapeValue;
    const std::atomic<float>* phaseValue;
    const std::atomic<float>* smoothValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoEditor)
};
}
