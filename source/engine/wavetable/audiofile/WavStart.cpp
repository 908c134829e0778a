#include "AudioFileStart.h"
#include "ChunkWalker.h"

#include <cstring>

namespace ostra
{
namespace audiofile
{
namespace
{
constexpr int formatPcm = 1, formatFloat = 3, formatExtensible = 0xfffe;

// The sub-formats of WAVE_FORMAT_EXTENSIBLE whose samples are plain PCM or float.
const uint8_t pcmGuid[16] = { 0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
const uint8_t floatGuid[16] = { 0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
const uint8_t ambisonicPcmGuid[16] = { 0x01, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0, 0, 0 };

uint16_t le16 (const uint8_t* p) { return juce::ByteOrder::littleEndianShort (p); }
uint32_t le32 (const uint8_t* p) { return juce::ByteOrder::littleEndianInt (p); }
uint64_t le64 (const uint8_t* p) { return juce::ByteOrder::littleEndianInt64 (p); }

// The "fmt " chunk: the sample coding, the width and the channel count. Returns the
// status a file of this format gets before its samples are looked at.
MonoStart::Status readFormat (const RegularFile& file, const ChunkWalker::Chunk& chunk, SampleLayout& layout)
{
    uint8_t fmt[40];
    const int size = (int) juce::jmin (chunk.length, (uint32_t) sizeof (fmt));
    if (chunk.length < 16 || ! file.readExactly (chunk.body, fmt, size))
        return MonoStart::Status::unreadable;

    int tag = le16 (fmt);
    const auto bits = (int) (int16_t) le16 (fmt + 14);
    const auto rate = (int32_t) le32 (fmt + 4);
    if (tag == formatExtensible)
    {
        if (chunk.length < 40)
            return MonoStart::Status::unreadable;
        const uint8_t* guid = fmt + 24;
        if (std::memcmp (guid, pcmGuid, 16) == 0 || std::memcmp (guid, ambisonicPcmGuid, 16) == 0)
            tag = formatPcm;
        else if (std::memcmp (guid, floatGuid, 16) == 0)
            tag = formatFloat;
        else
            return MonoStart::Status::unreadable;
    }

    const bool widthFits = tag == formatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if ((tag != formatPcm && tag != formatFloat) || ! widthFits || rate <= 0)
        return MonoStart::Status::unreadable;

    layout.bytesPerSample = bits / 8;
    layout.coding = tag == formatFloat ? SampleLayout::Coding::float32
                    : bits == 8        ? SampleLayout::Coding::unsignedInt
                                       : SampleLayout::Coding::signedInt;
    layout.bigEndian = false;
    layout.channels = le16 (fmt + 2);
    return channelStatus (layout.channels);
}
} // namespace

MonoStart readWavStart (const RegularFile& file)
{
    uint8_t head[12];
    if (! file.readExactly (0, head, 12) || std::memcmp (head + 8, "WAVE", 4) != 0)
        return {};
    const bool rf64 = std::memcmp (head, "RF64", 4) == 0;
    if (! rf64 && std::memcmp (head, "RIFF", 4) != 0)
        return {};

    juce::int64 start = 12, end = 8 + (juce::int64) le32 (head + 4);
    uint64_t rf64DataBytes = 0;
    if (rf64)
    {
        // RF64 keeps its real sizes in a ds64 chunk, which must come first.
        uint8_t ds64[8 + 16];
        if (! file.readExactly (12, ds64, (int) sizeof (ds64)) || std::memcmp (ds64, "ds64", 4) != 0 || le32 (ds64 + 4) < 28)
            return {};
        end = 8 + (juce::int64) juce::jmin (le64 (ds64 + 8), (uint64_t) file.size());
        rf64DataBytes = le64 (ds64 + 16);
        start = 20 + (juce::int64) le32 (ds64 + 4) + (le32 (ds64 + 4) & 1);
    }

    SampleLayout layout;
    auto status = MonoStart::Status::unreadable;
    bool haveFormat = false, haveData = false;
    uint64_t dataBytes = 0;
    ChunkWalker walk (file, start, end, false);
    ChunkWalker::Chunk chunk;
    while (! (haveFormat && haveData) && walk.next (chunk))
    {
        if (chunk.is ("fmt ") && ! haveFormat)
        {
            haveFormat = true;
            status = readFormat (file, chunk, layout);
        }
        else if (chunk.is ("data") && ! haveData)
        {
            haveData = true;
            layout.dataStart = chunk.body;
            dataBytes = rf64 ? rf64DataBytes : chunk.length;
        }
    }

    // Without a format there is nothing to go by, and a walk that gave up among
    // thousands of chunks is no file to read; a format without a data chunk holds
    // no samples.
    if (! haveFormat || (! haveData && walk.gaveUp()))
        return {};
    if (status != MonoStart::Status::read)
        return refusal (status);
    if (haveData)
    {
        const auto present = (uint64_t) juce::jmax ((juce::int64) 0, file.size() - layout.dataStart);
        layout.frames = (juce::int64) (juce::jmin (dataBytes, present) / (uint64_t) (layout.channels * layout.bytesPerSample));
    }
    return readPcmStart (file, layout);
}
} // namespace audiofile
} // namespace ostra
