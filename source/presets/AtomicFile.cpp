#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ostra
{
namespace atomicfile
{
namespace
{
// Writes everything or reports failure: JUCE's FileOutputStream drops the result of
// a short write when it flushes its buffer, so a full disk would go unnoticed.
bool writeNewFile (const juce::File& file, const void* data, size_t size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    auto* bytes = static_cast<const char*> (data);
    bool ok = true;
    while (ok && size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
        {
            bytes += written;
            size -= (size_t) written;
        }
    }
    ok = ok && ::fsync (fd) == 0;
    return ::close (fd) == 0 && ok;
}
} // namespace

bool replaceWithData (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File())
        return false;

    // Hidden and with an extension no listing matches, so a leftover from a crash
    // never shows up as a preset or pack.
    const auto temp = target.getSiblingFile ("." + target.getFileName() + "."
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                             + ".part");
    if (! writeNewFile (temp, data, size)
        || std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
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
} // namespace ostra
