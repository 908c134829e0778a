#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

namespace ostra
{
class EditorModel;
}

namespace ostra
{
class Wavetable;
}

namespace ostra::ui
{
// One operator's wavetable as a stack of frame outlines seen in false perspective,
// with the waveform the operator plays right now drawn bright at the depth of its
// current position and warped as the voice warps it. It follows the modulated
// position and warp the engine publishes, so modulation visibly moves the curve.
// Polled by the editor's timer through `refresh`. Message thread only.
class WavetableView : public juce::Component
{
public:
    // At most this many outlines: enough to read the table's shape, few enough to
    // stay legible and cheap.
    static constexpr int maxOutlines = 24;

    WavetableView (EditorModel& processor, int operatorIndex);
    ~WavetableView() override;

    // Takes the operator's table, warp mode, on switch and the published position and
    // warp; repaints when one of them changed (position and warp by more than 0.002);
    // returns whether it repainted. A new table object also rebuilds the outlines.
    bool refresh();

    // Outlines of the table at the current size, back to front.
    void rebuildFramePaths();

    // The table's name and, for a table of several frames, the frame shown at the
    // current position out of the frame count.
    juce::String labelText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    EditorModel& processor;
    const int operatorIndex;
    // Shared, so a table the processor replaces stays alive until the next refresh
    // lets it go, here on the message thread.
    std::shared_ptr<ostra::Wavetable> table;
    int warpMode = 0;
    float position = 0.0f;   // normalised, as published
    float warpAmount = 0.0f; // normalised, as published
    bool operatorOn = true;
    juce::Array<juce::Path> framePaths;

private:
    const int positionDestination, warpDestination;
    const std::atomic<float>* warpModeValue;
    const std::atomic<float>* onValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableView)
};
}
