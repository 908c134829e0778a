#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace ostra::ui
{
class ModKnob;
}

// What the editor's timer polls on every tick: the knobs of the pages and the
// refresh functions of their views. Owned by the editor; the pages fill it and the
// editor empties it before it deletes them. Neither list owns what it points to.
struct RefreshRegistry
{
    juce::Array<ostra::ui::ModKnob*> knobs;
    juce::Array<std::function<void()>> refreshers;
};
