#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace ostra
{
// The block the host stores for an instance: JUCE's binary XML form ("VC2!", a 32-bit
// length, the document as UTF-8 text, a 0 byte). Every length is checked before it is
// trusted, and the text goes through the strict XML reader.

// The state document in a block, or null when the block is refused: too short, no
// magic, a length of 0 or with its top bit set, text the reader refuses, or a root
// other than "OSTRA" (in any case).
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, size_t size);
} // namespace ostra
