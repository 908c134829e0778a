/*
 * Reads the modulation slots through the editor model. Each function walks slots 0 up to
 * numModSlots in order and asks the model for a slot's source, destination or amount on every
 * call, so each answer reflects the model at that moment.
 */
#include "ModSlots.h"

#include "processor/EditorModel.h"

namespace ostra::ui
{
juce::Array<int> routeSlotsFor (EditorModel& processor, int destination)
{
    juce::Array<int> slots;
    for (int slot = 0; slot < numModSlots; ++slot)
        if (processor.getModDestination (slot) == destination && processor.getModSource (slot) > 0)
            slots.add (slot);
    return slots;
}

float routeSignatureOf (EditorModel& processor, const juce::Array<int>& slots)
{
    float sum = 0.0f;
    for (int slot : slots)
        sum += processor.getModAmount (slot) * (float) (slot + 1);
    return sum;
}

bool anySlotHasSource (EditorModel& processor, const juce::Array<int>& slots, int source)
{
    for (int slot : slots)
        if (processor.getModSource (slot) == source)
            return true;
    return false;
}

int slotWithRoute (EditorModel& processor, int source, int destination)
{
    for (int slot = 0; slot < numModSlots; ++slot)
        if (processor.getModSource (slot) == source && processor.getModDestination (slot) == destination)
            return slot;
    return -1;
}

int firstFreeModSlot (EditorModel& processor)
{
    for (int slot = 0; slot < numModSlots; ++slot)
        if (processor.getModSource (slot) == 0 || processor.getModDestination (slot) == 0)
            return slot;
    return -1;
}
}
