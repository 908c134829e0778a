#pragma once

#include <juce_core/juce_core.h>

namespace ostra
{
// Which file a path leads to and what state it is in, as stat tells, for caches of
// what was read from a file. The file is its device and inode, so every link to it
// is the same file; its state is its size and its modification and change times.
struct FileStamp
{
    juce::int64 device = 0, inode = 0;
    juce::int64 size = -1; // -1: no regular file there, or not to be trusted
    juce::int64 modified = 0, changed = 0; // ns since the epoch
    juce::int64 taken = 0;                 // when the stamp was taken, ns since the epoch

    bool isSameFile (const FileStamp& other) const noexcept
    {
        return size >= 0 && other.size >= 0 && device == other.device && inode == other.inode;
    }
};

// The stamp of what the path leads to now (links followed).
FileStamp stampOf (const juce::File& file);

// Whether two stamps show the same file in the same state.
bool sameState (const FileStamp& a, const FileStamp& b) noexcept;

// Whether what was read from a file when `then` was taken still holds for the file
// `now` shows: the same file, unchanged. A file's times come from a coarse clock, so
// two writes close together can leave the same times and size; what was read within
// a moment of the file's last change is never taken to hold, and is read again.
bool stillHolds (const FileStamp& then, const FileStamp& now) noexcept;
} // namespace ostra
