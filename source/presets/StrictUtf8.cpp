/*
 * Checks UTF-8 one sequence at a time: sequenceLength measures a single well-formed sequence from
 * its lead byte and second-byte range, isValid walks a whole range with it and also refuses any 0
 * byte, and toString builds a juce::String only from a range isValid accepts, giving an empty
 * string for anything else.
 */
#include "StrictUtf8.h"

namespace ostra
{
namespace utf8
{
namespace
{
// A continuation byte has the bit pattern 10xxxxxx.
bool isContinuation (unsigned char c) noexcept { return (c & 0xc0) == 0x80; }
} // namespace

size_t sequenceLength (const unsigned char* p, size_t available) noexcept
{
    if (available == 0)
        return 0;

    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;

    // The second byte's range rules out overlong forms (E0, F0), surrogates (ED)
    // and values past U+10FFFF (F4); C0, C1 and F5..FF never start a sequence.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    }
    else
        return 0;

    // For example, E0 80 80 is refused because its second byte 0x80 is below low 0xa0, so this
    // overlong form never passes. A sequence cut off by the end of the range is refused by the
    // available check before any byte past the range is read.
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (! isContinuation (p[i]))
            return 0;
    return length;
}

bool isValid (const char* data, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size;)
    {
        // Checked here because sequenceLength counts a 0 byte as a valid one-byte sequence.
        if (p[i] == 0)
            return false;
        if (p[i] < 0x80)
        {
            ++i;
            continue;
        }
        const auto n = sequenceLength (p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String toString (const char* data, size_t size)
{
    if (size == 0 || ! isValid (data, size))
        return {};
    // Built from the explicit begin and end of the checked bytes, never from a zero-terminated
    // pointer.
    return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));
}
} // namespace utf8
} // namespace ostra
