#pragma once

#include "PatchState.h"

#include <juce_core/juce_core.h>
#include <memory>

namespace ostra
{
// The state document: the parameter tree plus an "EXTRA" element with the rest of the
// patch. It is what the host stores (in JUCE's binary XML block), the body of a user
// preset file and of each preset in a pack.

// The patch as a state document, or null when memory ran out while writing it.
std::unique_ptr<juce::XmlElement> createStateXml (PatchState& patch);

// Whether a document's root names the patch's parameter tree (in any case).
bool isStateDocument (const PatchState& patch, const juce::XmlElement& xml);

// Replaces the patch with what a state document holds; the parts a document leaves
// out return to their defaults. A document with another root changes nothing.
void restoreStateXml (PatchState& patch, const juce::XmlElement& xml);
} // namespace ostra
