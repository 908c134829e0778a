/*
 * Turns a typed or imported name into a file name that stays directly inside a given folder:
 * control characters are dropped, JUCE's legal-name rules applied, leading "~" removed, the UTF-8
 * length capped, and "." or ".." refused; childFile then adds the extension and checks the parent.
 */
#include "SafeFileName.h"

namespace ostra
{
namespace safename
{
namespace
{
bool isControl (juce::juce_wchar c)
{
    // C0 controls, DEL and the C1 range 0x80–0x9f all count.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isControl (*p))
            result << juce::String::charToString (*p);
    return result;
}

juce::String cutToUtf8Bytes (const juce::String& text, int maxBytes)
{
    if ((int) text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    // Stops before the character whose bytes would pass maxBytes, so no character is split: "aé€"
    // (1+2+3 bytes) with maxBytes 5 keeps "aé".
    int bytes = 0;
    int chars = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p, ++chars)
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);
        if (bytes > maxBytes)
            break;
    }
    return text.substring (0, chars);
}
} // namespace

juce::String baseName (const juce::String& name, bool& ok)
{
    auto s = juce::File::createLegalFileName (withoutControlCharacters (name));
    while (s.startsWithChar ('~'))
        s = s.substring (1);
    s = cutToUtf8Bytes (s, maxBaseNameBytes);

    ok = s != "." && s != "..";
    return ok ? s : juce::String();
}

juce::File childFile (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    bool ok = false;
    const auto base = baseName (name, ok);
    if (! ok || folder == juce::File())
        return {};

    const auto fileName = base + extension;
    // The base may be empty, so an empty extension here gives an empty name, which is refused.
    if (fileName.isEmpty() || fileName == "." || fileName == ".." || fileName.containsChar ('/'))
        return {};

    const auto child = folder.getChildFile (fileName);
    return child.getParentDirectory() == folder ? child : juce::File();
}
} // namespace safename
} // namespace ostra
