/*
 * Implements the guarded stream. open admits only a regular file, opened without blocking, and
 * fixes its length once. read takes bytes with pread at the stream's own position, so setPosition
 * only moves that number. Each call that yields nothing goes to noProgress, while a delivering
 * read resets the idle count and adds to the delivered total.
 */
#include "GuardedFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<GuardedFileStream> GuardedFileStream::open (const juce::File& file, bool throwWhenStalled)
{
    if (file == juce::File())
        return nullptr;
    // O_NONBLOCK keeps the open from waiting on a FIFO or device; the type check then runs on the
    // descriptor, so the file checked is the one opened.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0)
    {
        ::close (fd);
        return nullptr;
    }
    return std::unique_ptr<GuardedFileStream> (new GuardedFileStream (fd, (juce::int64) info.st_size, throwWhenStalled));
}

GuardedFileStream::GuardedFileStream (int f, juce::int64 l, bool t) : fd (f), length (l), throwWhenStalled (t) {}

GuardedFileStream::~GuardedFileStream()
{
    ::close (fd);
}

void GuardedFileStream::noProgress()
{
    if (++idleCalls > maxCallsWithoutProgress && throwWhenStalled)
        throw ReadStalled();
}

int GuardedFileStream::read (void* destBuffer, int maxBytesToRead)
{
    int got = 0;
    if (maxBytesToRead > 0 && position < length)
    {
        const auto wanted = (size_t) juce::jmin ((juce::int64) maxBytesToRead, length - position);
        for (;;)
        {
            const auto r = ::pread (fd, destBuffer, wanted, (off_t) position);
            // An interrupted call is retried; any other error counts like end of file.
            if (r < 0 && errno == EINTR)
                continue;
            got = r > 0 ? (int) r : 0;
            break;
        }
    }

    if (got == 0)
    {
        noProgress();
        return 0;
    }
    idleCalls = 0;
    position += got;
    delivered += got;
    // For a 1000-byte file the stream gives up once more than 8000 bytes plus 16 MiB have been
    // handed out.
    if (delivered > maxReadsOfTheFile * length + (1 << 24) && throwWhenStalled)
        throw ReadStalled();
    return got;
}

bool GuardedFileStream::setPosition (juce::int64 newPosition)
{
    // A reader seeking past the end finds the end, as a short file would give it.
    const auto clamped = juce::jlimit ((juce::int64) 0, length, newPosition);
    // Seeking to where the stream already is counts as a call without progress.
    if (clamped == position)
        noProgress();
    position = clamped;
    return true;
}
