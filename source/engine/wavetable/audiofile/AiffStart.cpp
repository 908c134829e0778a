/*
 * Reads the start of an AIFF or AIFC file. It checks the FORM header, walks the chunks until it
 * has the first COMM and the first SSND, and fills a SampleLayout from the two. readPcmStart then
 * reads the samples. COMM describes the samples and SSND says where they lie.
 */
#include "AudioFileStart.h"
#include "ChunkWalker.h"

#include <cstring>

namespace ostra
{
namespace audiofile
{
namespace
{
uint16_t be16 (const uint8_t* p) { return juce::ByteOrder::bigEndianShort (p); }
uint32_t be32 (const uint8_t* p) { return juce::ByteOrder::bigEndianInt (p); }

// The sample rate, an 80-bit extended float. Rates from 2 Hz up to 2^30 Hz are taken;
// any other marks a damaged header, refused as it always was.
bool rateIsSane (const uint8_t* rate)
{
    if (rate[0] != 0x40 || rate[1] > 0x1c)
        return false;
    // The biased exponent e sits in the first two bytes and the top 32 mantissa bits follow. The
    // integer part is therefore those bits shifted right by 16414 - e. For 44100 Hz, e is 16398,
    // the shift is 16, and 0xAC440000 >> 16 gives 44100.
    return (be32 (rate + 2) >> (16414 - be16 (rate))) != 0;
}

// The "COMM" chunk: channels, frames, width and, in an AIFC file, the coding.
MonoStart::Status readCommon (const RegularFile& file, const ChunkWalker::Chunk& chunk, SampleLayout& layout,
                              juce::int64& frames)
{
    uint8_t comm[22];
    // Only an AIFC COMM is longer than 18 bytes; its extra four bytes at offset 18 name the
    // coding.
    const bool coded = chunk.length > 18;
    if (chunk.length < 18 || ! file.readExactly (chunk.body, comm, coded ? 22 : 18) || ! rateIsSane (comm + 8))
        return MonoStart::Status::unreadable;

    // The width is read as signed, so a width past 32767 comes out negative and fails the check
    // below.
    const int bits = (int16_t) be16 (comm + 6);
    layout.bigEndian = true;
    layout.coding = SampleLayout::Coding::signedInt;
    if (coded)
    {
        const auto* type = comm + 18;
        // "sowt" is little-endian integer, "fl32"/"FL32" is 32-bit float, and "NONE"/"twos" keep
        // the big-endian integer default.
        if (std::memcmp (type, "sowt", 4) == 0)
            layout.bigEndian = false;
        else if (std::memcmp (type, "fl32", 4) == 0 || std::memcmp (type, "FL32", 4) == 0)
            layout.coding = SampleLayout::Coding::float32;
        else if (std::memcmp (type, "NONE", 4) != 0 && std::memcmp (type, "twos", 4) != 0)
            return MonoStart::Status::unreadable;
    }
    const bool widthFits = layout.coding == SampleLayout::Coding::float32
                               ? bits == 32
                               : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (! widthFits)
        return MonoStart::Status::unreadable;
    layout.bytesPerSample = bits / 8;

    // A negative count (a frame count past 2^31) is as good as none.
    frames = juce::jmax ((juce::int64) 0, (juce::int64) (int32_t) be32 (comm + 2));
    layout.channels = be16 (comm);
    return channelStatus (layout.channels);
}
} // namespace

MonoStart readAiffStart (const RegularFile& file)
{
    uint8_t head[12];
    if (! file.readExactly (0, head, 12) || std::memcmp (head, "FORM", 4) != 0
        || (std::memcmp (head + 8, "AIFF", 4) != 0 && std::memcmp (head + 8, "AIFC", 4) != 0))
        return {};

    SampleLayout layout;
    auto status = MonoStart::Status::unreadable;
    bool haveCommon = false, haveSound = false;
    juce::int64 declaredFrames = 0;
    juce::int64 soundBytes = 0;
    // The FORM length counts from byte 8. A length with its top bit set turns negative, which ends
    // the walk before the first chunk.
    ChunkWalker walk (file, 12, 8 + (juce::int64) (int32_t) be32 (head + 4), true);
    ChunkWalker::Chunk chunk;
    while (! (haveCommon && haveSound) && walk.next (chunk))
    {
        if (chunk.is ("COMM") && ! haveCommon)
        {
            haveCommon = true;
            status = readCommon (file, chunk, layout, declaredFrames);
        }
        else if (chunk.is ("SSND") && ! haveSound)
        {
            // An offset and a block size, then the samples from that offset on.
            uint8_t offset[4];
            // Since the length is at least 8 here, length - 8 cannot wrap, and an offset past the
            // body is refused.
            if (chunk.length < 8 || ! file.readExactly (chunk.body, offset, 4) || be32 (offset) > chunk.length - 8)
                return {};
            haveSound = true;
            layout.dataStart = chunk.body + 8 + be32 (offset);
            soundBytes = (juce::int64) (chunk.length - 8 - be32 (offset));
        }
    }

    // A missing SSND is accepted only when the walk reached the end; a walk cut off by the chunk
    // count may have stepped past it.
    if (! haveCommon || (! haveSound && walk.gaveUp()))
        return {};
    if (status != MonoStart::Status::read)
        return refusal (status);
    if (haveSound)
    {
        const auto present = juce::jmin (soundBytes, juce::jmax ((juce::int64) 0, file.size() - layout.dataStart));
        // Whole frames only. For example, 1000 bytes of two 16-bit channels give 250 frames,
        // unless the header declares fewer.
        layout.frames = juce::jmin (declaredFrames, present / (layout.channels * layout.bytesPerSample));
    }
    return readPcmStart (file, layout);
}
} // namespace audiofile
} // namespace ostra
