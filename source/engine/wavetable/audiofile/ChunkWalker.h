#pragma once

#include "RegularFile.h"

#include <cstdint>
#include <cstring>

namespace ostra
{
namespace audiofile
{
// Steps through the chunks of a RIFF (WAV) or IFF (AIFF) file: a four-letter tag, a
// 32-bit length in the file's byte order, the body and a pad byte after an odd length.
// It reads the eight bytes of each header and nothing of the bodies, stops at the end
// the container declares or at the end of the file, whichever comes first, and gives
// up after maxHeaderChunks chunks.
class ChunkWalker
{
public:
    struct Chunk
    {
        char tag[4] {};
        juce::int64 body = 0;
        uint32_t length = 0;

        bool is (const char* name) const { return std::memcmp (tag, name, 4) == 0; }
    };

    ChunkWalker (const RegularFile& file, juce::int64 start, juce::int64 end, bool bigEndian);

    // The next chunk, or false when there is none.
    bool next (Chunk& chunk);
    // The walk stopped at the chunk count, not at the end.
    bool gaveUp() const;

private:
    const RegularFile& file;
    juce::int64 position, end;
    bool bigEndian;
    int count = 0;
};
} // namespace audiofile
} // namespace ostra
