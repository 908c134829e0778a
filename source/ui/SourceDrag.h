#pragma once

#include <juce_core/juce_core.h>

// The editor's only drag format: the text "src:" followed by a modulation source
// index. Nothing else travels with a drag.
namespace ostra::ui
{
juce::var sourceDragDescription (int source);

// The source index a drag description carries, or 0 when it is no source drag or
// names no source (only 1..16 are sources; None and anything else are refused).
int sourceFromDragDescription (const juce::var& description);
}
