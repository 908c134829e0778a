#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// The one way a file name is made from a name someone typed or a file brought in
// (a preset name, a pack's name, an export name). Such names must never steer a
// write outside the intended folder.
namespace safename
{
// A file name is kept well under the usual 255-byte limit of Linux file systems.
constexpr int maxBaseNameBytes = 200;

// The base name (without extension) that childFile uses: JUCE's legal file name,
// without control characters or leading "~" (JUCE would resolve it to a home
// folder), cut to maxBaseNameBytes of UTF-8. The empty name is allowed; "." and
// ".." are not, and give an empty result with ok false.
juce::String baseName (const juce::String& name, bool& ok);

// folder's child named baseName (name) + extension, or an empty File when the name
// is refused, the folder is empty, or the result would not lie directly in folder.
juce::File childFile (const juce::File& folder, const juce::String& name, const juce::String& extension);
} // namespace safename
} // namespace ostra
