#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// The arpeggiator's sixteen steps, each a rest (0), a note (1) or an accent (2). A
// click steps rest > note > accent > rest, a right click makes a rest, and a drag
// paints the value chosen at the press onto every step it passes. The step being
// played is highlighted and the steps beyond the pattern's length are dimmed. The
// values live in the processor (one atomic each); the lane keeps no copy.
// Message thread only.
class StepLane : public juce::Component
{
public:
    static constexpr int numSteps = 16;

    explicit StepLane (EditorModel& processor);
    ~StepLane() override;

    // The step under x, clamped to 0..15, so a drag beyond either end lands on the
    // end step.
    int stepAt (int x) const;

    // Repaints when the playing step, the length or the step values changed; returns
    // whether it repainted.
    bool refresh();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    EditorModel& processor;
    int shownStep = -2;
    int shownLength = 0;
    int shownHash = -1;
    int paintValue = 1;

private:
    void setStep (int step, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepLane)
};

// A cheap fingerprint of the sixteen step values, so the lane can tell a change
// without keeping a copy.
int stepValuesHash (EditorModel& processor);
}
