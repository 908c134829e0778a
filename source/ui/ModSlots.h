#pragma once

#include "engine/params/EngineSettings.h"

#include <juce_core/juce_core.h>

namespace ostra
{
class EditorModel;
}

// Reading the sixteen modulation slots the way the editor's widgets need them. A slot
// is 0..15; a route of a destination is a slot with that destination and a source.
namespace ostra::ui
{
constexpr int numModSlots = VoiceSettings::maxRoutes;

// The slots routed to the destination index, ascending.
juce::Array<int> routeSlotsFor (EditorModel& processor, int destination);

// Sum over the slots of amount x (slot + 1): changes when any of their amounts does.
float routeSignatureOf (EditorModel& processor, const juce::Array<int>& slots);

// Whether one of the slots carries the source.
bool anySlotHasSource (EditorModel& processor, const juce::Array<int>& slots, int source);

// The first slot already routing the source to the destination, or -1.
int slotWithRoute (EditorModel& processor, int source, int destination);

// The first slot lacking a source or a destination, or -1 when all sixteen are in use.
int firstFreeModSlot (EditorModel& processor);
}
