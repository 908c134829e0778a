#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra
{
class EditorModel;
}

namespace ostra::ui
{
// Maps an envelope time of 0..20 s (the range of every attack, decay and release) to
// 0..1 by a square root, so that short times get room.
float envTimeScale (float seconds);

// The shape of an ADSR envelope drawn from its four parameters. Read-only; polled by
// the editor's timer through `refresh`.
class EnvView : public juce::Component
{
public:
    EnvView (EditorModel& processor, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId, juce::Colour colour);

    // Takes the four values and repaints when any of them changed at all; returns
    // whether it repainted.
    bool refresh();

    void paint (juce::Graphics&) override;

    EditorModel& processor;
    const juce::String attackId, decayId, sustainId, releaseId;
    const juce::Colour colour;
    // Attack, decay and release in seconds and sustain 0..1, as last drawn.
    float shown[4] { -1.0f, -1.0f, -1.0f, -1.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvView)
};
}
