/*
 * Opens a path read-only and keeps the descriptor only when fstat shows a regular file, recording
 * its size at that moment. Reads use pread at explicit offsets capped at that recorded size, so
 * they share no file position. The destructor closes the descriptor.
 */
#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostra
{
namespace audiofile
{
std::unique_ptr<RegularFile> RegularFile::open (const juce::File& file)
{
    if (file == juce::File())
        return nullptr;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
    {
        ::close (fd);
        return nullptr;
    }
    return std::unique_ptr<RegularFile> (new RegularFile (fd, (juce::int64) info.st_size));
}

RegularFile::RegularFile (int f, juce::int64 l) : fd (f), length (l) {}

RegularFile::~RegularFile()
{
    ::close (fd);
}

int RegularFile::read (juce::int64 offset, void* dest, int bytes) const
{
    // For example, 100 bytes asked for at offset 40 of a 120-byte file are cut to 80.
    if (bytes <= 0 || offset < 0 || offset >= length)
        return 0;
    const auto wanted = (size_t) juce::jmin ((juce::int64) bytes, length - offset);
    size_t got = 0;
    // pread may return less than asked (a signal, a file that shrank): go on until
    // the file has nothing more to give.
    while (got < wanted)
    {
        const auto r = ::pread (fd, static_cast<char*> (dest) + got, wanted - got, (off_t) (offset + (juce::int64) got));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero means end of file; any other error ends the loop with the bytes read so far.
        if (r <= 0)
            break;
        got += (size_t) r;
    }
    return (int) got;
}
} // namespace audiofile
} // namespace ostra
