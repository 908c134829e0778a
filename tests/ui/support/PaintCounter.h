#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
// A see-through layer laid over a whole window that counts how often any part of the
// window is repainted: every repaint of anything beneath it paints this layer too,
// since it covers every pixel. Takes no clicks.
class PaintCounter : public juce::Component
{
public:
    explicit PaintCounter (juce::Component& window)
    {
        setInterceptsMouseClicks (false, false);
        setAlwaysOnTop (true);
        window.addAndMakeVisible (*this);
        setBounds (window.getLocalBounds());
    }

    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};
}
