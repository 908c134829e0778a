#include "TextLimits.h"

namespace ostra
{
juce::String cutToBytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    // Steps back from the cut over continuation bytes to the start of a character.
    const char* bytes = text.toRawUTF8();
    int end = juce::jmax (0, maxBytes);
    while (end > 0 && (static_cast<unsigned char> (bytes[end]) & 0xc0) == 0x80)
        --end;
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + end));
}
} // namespace ostra
