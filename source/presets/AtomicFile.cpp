#include "AtomicFile.h"

#include <cstdio>

namespace atomicfile
{
bool replaceWithData (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File())
        return false;

    // Hidden and with an extension no listing matches, so a leftover from a crash
    // never shows up as a preset or pack.
    const auto temp = target.getSiblingFile ("." + target.getFileName() + "."
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                             + ".part");
    {
        juce::FileOutputStream out (temp);
        if (! out.openedOk())
            return false;
        // write() reports a short write that leaves the status untouched.
        const bool written = out.write (data, size);
        out.flush();
        if (! written || out.getStatus().failed())
        {
            temp.deleteFile();
            return false;
        }
    }

    if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

bool replaceWithXml (const juce::File& target, const juce::XmlElement& xml)
{
    const auto text = xml.toString();
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace atomicfile
