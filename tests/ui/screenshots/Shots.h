#pragma once

#include "processor/OstraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

// One picture the screenshot program paints in every colour style: a name (the file
// name) and a function that sets the processor up and builds the component, sized.
// The palette of the style is in place when `make` runs, as it is when an editor
// builds its interface.
namespace shots
{
struct Shot
{
    juce::String name;
    juce::String caption;
    std::function<std::unique_ptr<juce::Component> (OstraProcessor&)> make;
};

// The widgets: knobs with and without routes, chips, the filter and envelope views,
// the stock controls in the look-and-feel.
std::vector<Shot> widgetShots();
}
