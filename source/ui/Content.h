#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace ostra::ui
{
// The editor's canvas: always 1280 x 840 units, scaled as a whole to the window, so
// no control needs to know the window's size. It paints the header band under its
// children and, over them, whatever the editor puts in `paintOver` (the level and
// voices readout).
class Content : public juce::Component
{
public:
    static constexpr int width = 1280, height = 840;

    Content();
    ~Content() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    std::function<void (juce::Graphics&)> paintOver;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

// The header: background, the band with its gradient, the logo disc, the title and
// subtitle, and the floor lines behind the keyboard. Canvas units.
void paintEditorHeader (juce::Graphics& g);
}
