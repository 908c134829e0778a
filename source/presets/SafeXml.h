#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The one way outside XML (host state, preset files, packs) is parsed. Such input
// may be damaged or crafted, so before JUCE's parser sees it the text is bounded in
// size and nesting depth and any DOCTYPE (the door to external entities) is refused.
namespace safexml
{
// Large enough for a pack of presets that each carry four full custom wavetables.
constexpr juce::int64 maxBytes = 256 * 1024 * 1024;
// Our documents nest six deep (pack, category, preset, state, extra, table).
constexpr int maxDepth = 32;

// Parses text; null and a reason in error when it is refused or malformed.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& error);

// Reads and parses a regular file of at most maxBytes (a FIFO or device is refused
// without being opened).
std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, juce::String& error);

// True when the text is within the depth bound and holds no DOCTYPE or other
// markup declaration; the check a caller can make before any other parsing.
bool isSafeToParse (const char* text, size_t length, juce::String& error);
} // namespace safexml
