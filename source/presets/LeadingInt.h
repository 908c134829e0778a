#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// An integer from outside text (a state's attribute, the settings file) as the C
// library's atoi reads it: leading blanks, a sign, the digits up to the first other
// character, 0 without digits. It saturates at a billion either way instead of
// overflowing, so no text can wrap round into another value.
int readLeadingInt (const juce::String& text);
} // namespace ostra
