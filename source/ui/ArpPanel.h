#pragma once

#include "Page.h"

#include <functional>

namespace ostra::ui
{
class StepLane;

// The value "RANDOM STEPS" gives step i for a draw r in 0..1: an accent on every
// beat (steps 0, 4, 8, 12), elsewhere a rest for r < 0.2, an accent for r < 0.35,
// else a note.
int randomStepValue (int step, float r);

// The arpeggiator's pop-over: on/off, mode, rate, latch, four knobs, the step lane
// and two buttons that reset or scatter the steps. It is a page, so the editor's
// timer refreshes its knobs only while it shows.
class ArpPanel : public Page
{
public:
    ArpPanel (EditorModel& processor, RefreshRegistry& registry);
    ~ArpPanel() override;

    // Every step back to a plain note.
    void resetSteps();
    // Accents on the beats, some rests and accents scattered over the rest.
    void randomiseSteps();

    std::function<void()> onClose;

    // Not owning; the controls sit in `owned`.
    StepLane* lane = nullptr;
    juce::TextButton* closeButton = nullptr;
    juce::TextButton* resetButton = nullptr;
    juce::TextButton* randomButton = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpPanel)
};
}
