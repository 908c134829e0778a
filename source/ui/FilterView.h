#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// The filter's magnitude response at the cutoff and resonance the voices hear after
// modulation. Read-only; polled by the editor's timer through `refresh`.
class FilterView : public juce::Component
{
public:
    explicit FilterView (EditorModel& processor);

    // Takes the current values and repaints when the curve would change; returns
    // whether it repainted.
    bool refresh();

    void paint (juce::Graphics&) override;

    EditorModel& processor;
    float shownCutoff = -1.0f;    // normalised 0..1
    float shownResonance = -1.0f; // normalised 0..1
    int shownType = -1;
    bool shownOn = false;

private:
    const int cutoffDestination, resonanceDestination;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterView)
};
}
