#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::ui
{
// The small arrow button beside the "ARP" switch that opens and closes the
// arpeggiator's pop-over; its arrow points down while the pop-over is closed and up
// while it is open.
class DropButton : public juce::Button
{
public:
    DropButton();
    ~DropButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    bool open = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropButton)
};
}
