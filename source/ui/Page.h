#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostra::ui
{
// The base of every page (and the pop-over). It adds nothing: it marks where a page
// begins, so the editor's timer can tell whether a knob's page is showing.
class Page : public juce::Component
{
};

// Whether a component should be refreshed: false when its nearest enclosing page is
// hidden; a component with no page above it is always refreshed.
bool isOnShowingPage (const juce::Component& component);
}
