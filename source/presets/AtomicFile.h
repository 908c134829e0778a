#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// Replacing a file so that a failed write leaves the older file as it was: the
// bytes go to a hidden temporary file beside the target, which is then renamed over
// it (an atomic replacement on one file system).
namespace atomicfile
{
bool replaceWithData (const juce::File& target, const void* data, size_t size);

// The element in JUCE's default XML text form (declaration, CR LF, two-blank indent).
bool replaceWithXml (const juce::File& target, const juce::XmlElement& xml);
} // namespace atomicfile
} // namespace ostra
