#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

namespace ostra
{
// Bytes from outside (files, state blocks, folder entries) become text only through
// these. JUCE's own check lets overlong forms through, and a juce::String built from
// a zero-terminated pointer is sized from the decoded text but filled with the raw
// bytes, so an overlong form writes past the end of the string's buffer. Here a
// sequence is accepted only in its shortest form, never as a surrogate, never beyond
// U+10FFFF; a string is always made from an explicit range of checked bytes.
namespace utf8
{
// The length of the well-formed sequence starting at p (1 to 4), or 0 when the
// bytes there are not one. A 0 byte counts as a one-byte sequence.
size_t sequenceLength (const unsigned char* p, size_t available) noexcept;

// True when every byte of the range belongs to a well-formed sequence and none is 0.
bool isValid (const char* data, size_t size) noexcept;

// The text of a range that isValid accepts; empty for any other range.
juce::String toString (const char* data, size_t size);
} // namespace utf8
} // namespace ostra
