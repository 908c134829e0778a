#include "FileStamp.h"

#include <ctime>
#include <sys/stat.h>

namespace ostra
{
namespace
{
juce::int64 nanoseconds (const timespec& t) noexcept
{
    return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec;
}

// Longer than the tick of any clock a file system stamps times with (FAT's two
// seconds are the coarsest), so a later write must show in the times.
constexpr juce::int64 settlingTime = (juce::int64) 3 * 1000000000;
} // namespace

FileStamp stampOf (const juce::File& file)
{
    FileStamp stamp;
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    stamp.taken = nanoseconds (now);

    struct stat info {};
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return stamp;

    stamp.device = (juce::int64) info.st_dev;
    stamp.inode = (juce::int64) info.st_ino;
    stamp.size = (juce::int64) info.st_size;
    stamp.modified = nanoseconds (info.st_mtim);
    stamp.changed = nanoseconds (info.st_ctim);
    return stamp;
}

bool sameState (const FileStamp& a, const FileStamp& b) noexcept
{
    return a.isSameFile (b) && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

bool stillHolds (const FileStamp& then, const FileStamp& now) noexcept
{
    return sameState (then, now) && then.taken - juce::jmax (then.modified, then.changed) > settlingTime;
}
} // namespace ostra
