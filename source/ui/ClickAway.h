#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostra::ui
{
// An invisible catcher behind a pop-over: a click anywhere on it closes the pop-over,
// and nothing under it receives that click.
class ClickAway : public juce::Component
{
public:
    ClickAway();
    ~ClickAway() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickAway)
};
}
