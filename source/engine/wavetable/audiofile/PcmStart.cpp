#include "AudioFileStart.h"

#include "engine/wavetable/WavetableBuilding.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace ostra
{
namespace audiofile
{
namespace
{
// Frames as the file stores them, each added into out as the mean of its channels:
// each channel's share in file order, the sum formed as it always was.
template <typename Decode>
void addFrames (const uint8_t* bytes, int frames, int channels, int width, float* out, Decode decode)
{
    const float share = 1.0f / (float) channels;
    for (int i = 0; i < frames; ++i)
    {
        float sum = out[i];
        for (int c = 0; c < channels; ++c, bytes += width)
        {
            const float x = decode (bytes);
            sum += std::isfinite (x) ? x * share : 0.0f;
        }
        out[i] = sum;
    }
}

// A two's-complement integer of `width` bytes, at the top of 32 bits. Whole 16- and
// 32-bit words are loaded as one and turned round when the file's byte order is not
// the machine's.
template <int width, bool bigEndian>
int32_t integerAt (const uint8_t* p)
{
    if constexpr (width == 2 || width == 4)
    {
        using Word = std::conditional_t<width == 2, uint16_t, uint32_t>;
        Word w;
        std::memcpy (&w, p, sizeof (w));
        if constexpr (bigEndian)
            w = juce::ByteOrder::swapIfLittleEndian (w);
        else
            w = juce::ByteOrder::swapIfBigEndian (w);
        return (int32_t) ((uint32_t) w << (32 - 8 * width));
    }
    else
    {
        uint32_t v = 0;
        for (int i = 0; i < width; ++i)
            v = v << 8 | p[bigEndian ? i : width - 1 - i];
        return (int32_t) (v << (32 - 8 * width));
    }
}

template <bool bigEndian>
float floatAt (const uint8_t* p)
{
    const auto bits = integerAt<4, bigEndian> (p);
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

// One loop per coding and width, so none decides anything per sample.
template <bool bigEndian>
void addFrames (const SampleLayout& layout, const uint8_t* bytes, int frames, float* out)
{
    const int channels = layout.channels, width = layout.bytesPerSample;
    if (layout.coding == SampleLayout::Coding::float32)
        return addFrames (bytes, frames, channels, width, out, floatAt<bigEndian>);
    if (layout.coding == SampleLayout::Coding::unsignedInt)
        return addFrames (bytes, frames, channels, width, out,
                          [] (const uint8_t* p) { return fixedToFloat ((int32_t) ((uint32_t) (p[0] ^ 0x80) << 24)); });
    switch (width)
    {
        case 1: return addFrames (bytes, frames, channels, width, out, [] (const uint8_t* p) { return fixedToFloat (integerAt<1, bigEndian> (p)); });
        case 2: return addFrames (bytes, frames, channels, width, out, [] (const uint8_t* p) { return fixedToFloat (integerAt<2, bigEndian> (p)); });
        case 3: return addFrames (bytes, frames, channels, width, out, [] (const uint8_t* p) { return fixedToFloat (integerAt<3, bigEndian> (p)); });
        default: return addFrames (bytes, frames, channels, width, out, [] (const uint8_t* p) { return fixedToFloat (integerAt<4, bigEndian> (p)); });
    }
}
} // namespace

MonoStart::Status channelStatus (juce::int64 channels)
{
    if (channels < 1)
        return MonoStart::Status::unreadable;
    return channels > maxChannels ? MonoStart::Status::tooManyChannels : MonoStart::Status::read;
}

MonoStart refusal (MonoStart::Status status)
{
    MonoStart start;
    start.status = status;
    return start;
}

MonoStart readPcmStart (const RegularFile& file, const SampleLayout& layout)
{
    MonoStart start;
    start.status = MonoStart::Status::read;
    const int frameBytes = layout.channels * layout.bytesPerSample;
    const int n = (int) juce::jmin (layout.frames, (juce::int64) maxFrames, maxPcmBytes / frameBytes);
    start.longer = layout.frames > n;
    ostra::allocateZeroed (start.samples, (size_t) n);

    // A quarter of a megabyte at a time, whole frames.
    const int blockFrames = juce::jmax (1, (1 << 18) / frameBytes);
    std::vector<uint8_t> block ((size_t) blockFrames * (size_t) frameBytes);
    for (int done = 0; done < n;)
    {
        const int wanted = juce::jmin (blockFrames, n - done);
        const int got = file.read (layout.dataStart + (juce::int64) done * frameBytes, block.data(), wanted * frameBytes) / frameBytes;
        if (layout.bigEndian)
            addFrames<true> (layout, block.data(), got, start.samples.data() + done);
        else
            addFrames<false> (layout, block.data(), got, start.samples.data() + done);
        done += got;
        // The file shrank, or could not be read, since its size was taken.
        if (got < wanted)
        {
            start.samples.resize ((size_t) done);
            start.longer = false;
            break;
        }
    }
    return start;
}
} // namespace audiofile
} // namespace ostra
