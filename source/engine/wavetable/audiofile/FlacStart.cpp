#include "AudioFileStart.h"

#include <FLAC/stream_decoder.h>
#include <cstring>
#include <memory>

namespace ostra
{
namespace audiofile
{
namespace
{
constexpr int streamInfoBytes = 34;

// How much of a stream the decoder may work through. Its work is not in proportion to
// the bytes: a 200-byte frame can stand for half a million predicted samples, a
// damaged frame is decoded whole before its checksum fails it, and noise between
// frames is searched byte by byte. The import stops feeding it at the first of these:
// - maxFrames frames of eight 32-bit channels fill some 74 MB even stored verbatim
//   (a side channel takes a bit more, each frame a header of its own);
constexpr juce::int64 maxStreamBytes = (juce::int64) 80 << 20;
// - the largest frame there can be (65535 samples of eight 33-bit channels) is
//   2.2 MB, so this much without a whole frame is no FLAC audio;
constexpr juce::int64 maxBytesBetweenFrames = (juce::int64) 4 << 20;
// - only a stream's last frame may hold fewer than 16 samples, so maxFrames never
//   take more frames than this;
constexpr int maxStreamFrames = maxFrames / 16 + 1;
// - an intact stream gives the decoder nothing to complain of; one that has lost its
//   way this often (noise, damaged or undecodable frames) is not worth decoding on.
constexpr int maxDecoderErrors = 8;
// The decoder gets the stream in small pieces, so that it stops soon after any of
// these: it decodes all it holds before it asks for more.
constexpr int feedBytes = 1024;

// The decoder is handed "fLaC", the file's STREAMINFO as the only metadata block, then
// what follows the file's metadata. Nothing else a FLAC file may carry (seek tables,
// comments, pictures, cue sheets: blocks whose lengths a decoder trusts) reaches it.
struct Decoding
{
    explicit Decoding (const RegularFile& f) : file (f) {}

    const RegularFile& file;
    uint8_t header[4 + 4 + streamInfoBytes] {};
    int headerSent = 0;
    // The file's bytes pass through a buffer of their own, read a block at a time.
    std::vector<uint8_t> buffer = std::vector<uint8_t> (1 << 16);
    juce::int64 bufferStart = 0;
    int bufferFill = 0;
    juce::int64 position = 0, end = 0, lastFrameEnd = 0;
    int frames = 0, errors = 0;

    int channels = 0, shift = 0;
    juce::int64 declared = 0; // frames STREAMINFO declares; 0 when it leaves the length open
    int wanted = 0;
    MonoStart start;
    int count = 0;
};

FLAC__StreamDecoderReadStatus onRead (const FLAC__StreamDecoder*, FLAC__byte out[], size_t* bytes, void* data)
{
    auto& d = *static_cast<Decoding*> (data);
    const int room = (int) juce::jmin (*bytes, (size_t) feedBytes);
    int n = 0;
    if (d.headerSent < (int) sizeof (d.header))
    {
        n = juce::jmin (room, (int) sizeof (d.header) - d.headerSent);
        std::memcpy (out, d.header + d.headerSent, (size_t) n);
        d.headerSent += n;
    }
    else if (d.errors < maxDecoderErrors && d.frames <= maxStreamFrames && d.position - d.lastFrameEnd < maxBytesBetweenFrames)
    {
        if (d.position >= d.bufferStart + d.bufferFill)
        {
            d.bufferStart = d.position;
            d.bufferFill = d.file.read (d.position, d.buffer.data(),
                                        (int) juce::jmin ((juce::int64) d.buffer.size(), d.end - d.position));
        }
        n = (int) juce::jmin ((juce::int64) room, d.bufferStart + d.bufferFill - d.position);
        std::memcpy (out, d.buffer.data() + (d.position - d.bufferStart), (size_t) n);
        d.position += n;
    }
    *bytes = (size_t) n;
    return n > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus onWrite (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* data)
{
    auto& d = *static_cast<Decoding*> (data);
    // A frame of other channels than the stream declares is no part of it.
    if ((int) frame->header.channels != d.channels)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    d.lastFrameEnd = d.position;
    ++d.frames;

    const int block = (int) frame->header.blocksize;
    const int take = juce::jmin (block, d.wanted - d.count);
    // Memory grows with the frames decoded, never with the length a header declares,
    // and never beyond the frames the import takes.
    auto& samples = d.start.samples;
    const auto needed = (size_t) (d.count + take);
    if (needed > samples.capacity())
        samples.reserve (juce::jmin (juce::jmax (needed, 2 * samples.capacity()), (size_t) d.wanted));
    samples.resize (needed);
    // Each sample at the top of 32 bits, scaled as fixed point, the channels added one
    // after the other: the numbers JUCE's reader always gave.
    const float share = 1.0f / (float) d.channels;
    float* out = samples.data() + d.count;
    for (int c = 0; c < d.channels; ++c)
    {
        const FLAC__int32* in = buffer[c];
        for (int i = 0; i < take; ++i)
            out[i] += fixedToFloat ((int32_t) ((uint32_t) in[i] << d.shift)) * share;
    }
    d.count += take;

    // Enough: a declared length tells whether there is more; an open one is told by
    // a sample past those taken.
    if (d.count == d.wanted && (d.declared > 0 || take < block))
    {
        d.start.longer = d.declared > 0 ? d.declared > maxFrames : true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    // The decoder skips what it could not use and goes on by itself.
    ++static_cast<Decoding*> (data)->errors;
}

struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
};

// Where the frames start: past any ID3v2 tags, the "fLaC" marker and the metadata
// blocks, whose headers alone are read. STREAMINFO, which must come first, is copied
// into info. Returns -1 when the file is no FLAC stream or its metadata runs past its end.
juce::int64 findFrames (const RegularFile& file, uint8_t (&info)[streamInfoBytes])
{
    juce::int64 position = 0;
    uint8_t bytes[10];
    for (int tags = 0;; ++tags)
    {
        if (tags >= maxHeaderChunks || ! file.readExactly (position, bytes, 4))
            return -1;
        if (std::memcmp (bytes, "fLaC", 4) == 0)
            break;
        // An ID3v2 tag: its size in four 7-bit bytes after the version and the flags.
        if (std::memcmp (bytes, "ID3", 3) != 0 || ! file.readExactly (position, bytes, 10))
            return -1;
        position += 10 + ((juce::int64) (bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    }
    position += 4;

    for (int blocks = 0;; ++blocks)
    {
        if (blocks >= maxHeaderChunks || ! file.readExactly (position, bytes, 4))
            return -1;
        const int type = bytes[0] & 0x7f;
        const bool last = (bytes[0] & 0x80) != 0;
        const juce::int64 length = (juce::int64) bytes[1] << 16 | bytes[2] << 8 | bytes[3];
        if (blocks == 0 && (type != 0 || length < streamInfoBytes || ! file.readExactly (position + 4, info, streamInfoBytes)))
            return -1;
        if (type == 127)
            return -1;
        position += 4 + length;
        if (position > file.size())
            return -1;
        if (last)
            return position;
    }
}
} // namespace

MonoStart readFlacStart (const RegularFile& file)
{
    uint8_t info[streamInfoBytes];
    const auto frames = findFrames (file, info);
    if (frames < 0)
        return {};

    Decoding d (file);
    const auto fields = juce::ByteOrder::bigEndianInt64 (info + 10);
    const auto rate = (int) (fields >> 44);
    const int bits = (int) ((fields >> 36) & 31) + 1;
    d.channels = (int) ((fields >> 41) & 7) + 1;
    d.declared = (juce::int64) (fields & (((uint64_t) 1 << 36) - 1));
    if (rate == 0 || bits < 4)
        return {};
    d.shift = 32 - bits;
    d.wanted = (int) (d.declared > 0 ? juce::jmin (d.declared, (juce::int64) maxFrames) : maxFrames);

    std::memcpy (d.header, "fLaC", 4);
    d.header[4] = 0x80; // STREAMINFO, the last metadata block
    d.header[7] = streamInfoBytes;
    std::memcpy (d.header + 8, info, streamInfoBytes);
    d.position = d.lastFrameEnd = frames;
    d.end = juce::jmin (file.size(), frames + maxStreamBytes);

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder.get(), onRead, nullptr, nullptr, nullptr, nullptr, onWrite, nullptr,
                                             onError, &d)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return {};

    d.start.status = MonoStart::Status::read;
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    if (FLAC__stream_decoder_get_state (decoder.get()) == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR)
        return {};
    return std::move (d.start);
}
} // namespace audiofile
} // namespace ostra
