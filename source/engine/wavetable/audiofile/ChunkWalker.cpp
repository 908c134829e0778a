/*
 * Carries out the walk. next reads one eight-byte header, counts it and moves past the body and
 * pad. gaveUp tells a stop at the count apart from a stop at the end.
 */
#include "ChunkWalker.h"

#include "AudioFileStart.h"

namespace ostra
{
namespace audiofile
{
ChunkWalker::ChunkWalker (const RegularFile& f, juce::int64 start, juce::int64 e, bool big)
    : file (f), position (start), end (juce::jmin (e, f.size())), bigEndian (big)
{
}

bool ChunkWalker::next (Chunk& chunk)
{
    uint8_t header[8];
    if (count >= maxHeaderChunks || position + 8 > end || ! file.readExactly (position, header, 8))
        return false;
    ++count;
    std::memcpy (chunk.tag, header, 4);
    chunk.length = bigEndian ? juce::ByteOrder::bigEndianInt (header + 4) : juce::ByteOrder::littleEndianInt (header + 4);
    chunk.body = position + 8;
    // An odd length skips one pad byte: a 5-byte body at 20 puts the next header at 26.
    position = chunk.body + (juce::int64) chunk.length + (chunk.length & 1);
    return true;
}
bool ChunkWalker::gaveUp() const
{
    // The count limit was hit while room for another header remained.
    return count >= maxHeaderChunks && position + 8 <= end;
}
} // namespace audiofile
} // namespace ostra
