#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostra::ui
{
// The small draggable tag of one modulation source. Dragging it onto a knob makes a
// route; hovering it lights up the knobs it already modulates; a click and a right
// click are reported to its page. Message thread only.
class SourceChip : public juce::Component, public juce::SettableTooltipClient
{
public:
    SourceChip (int sourceIndex, const juce::String& name);
    ~SourceChip() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    std::function<void()> onRightClick;
    // Optional provider of a changing name; a page refresher polls it, the chip never does.
    std::function<juce::String()> nameSource;
    bool active = false;
    int sourceIndex;
    juce::String name;
    bool dragging = false;
    bool rightPressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};

// A press that moved this far (in whole pixels) is a drag, never a click.
constexpr int chipDragThreshold = 4;

bool isChipDragDistance (float distance);
}
