#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace ostra
{
namespace audiofile
{
// An audio file opened for the import's own readers. Only a regular file opens, and
// the open never blocks (a FIFO or a device is refused); reads name their position,
// so a header's claims can send a reader nowhere the file does not reach.
class RegularFile
{
public:
    // Null when the file is not a regular file that can be opened for reading.
    static std::unique_ptr<RegularFile> open (const juce::File& file);
    ~RegularFile();

    juce::int64 size() const noexcept { return length; }

    // Up to `bytes` bytes from `offset`: fewer at the end of the file, none beyond it
    // or when reading fails.
    int read (juce::int64 offset, void* dest, int bytes) const;
    // All `bytes` bytes from `offset`, or false.
    bool readExactly (juce::int64 offset, void* dest, int bytes) const { return read (offset, dest, bytes) == bytes; }

private:
    RegularFile (int fd, juce::int64 length);

    int fd = -1;
    juce::int64 length = 0;
};
} // namespace audiofile
} // namespace ostra
