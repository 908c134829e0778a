#include "GuardedFileStream.h"
#include "Wavetable.h"
#include "WavetableBuilding.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace
{
constexpr int frameSize = ostra::Wavetable::frameSize;

// At most 1024 frames' worth of audio is read; longer files contribute their start.
constexpr juce::int64 maxImportSamples = 2097152;
// JUCE's WAV and AIFF readers stall on very wide files, and the channel count sizes
// the read buffer: a wavetable source never needs more than this.
constexpr int maxImportChannels = 64;
constexpr int readChunk = 8192;

const char* const cantRead = "Couldn't read that file. Use a WAV, AIFF or FLAC.";

// The formats the user is told about, chosen by extension as JUCE's format manager
// would. Ogg Vorbis is not among them: its reader trusts each chained stream to keep
// the first one's channel count.
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav" || extension == ".bwf")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aiff" || extension == ".aif")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

// Sample widths JUCE's PCM readers convert; with any other the reader skips the
// conversion (leaving stale buffer contents) or, when a frame outgrows its buffer,
// asks for nothing for ever.
bool isReadableWidth (const juce::AudioFormatReader& reader, bool compressed)
{
    const auto bits = reader.bitsPerSample;
    if (compressed)
        return bits >= 4 && bits <= 32;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bounded read of the first n samples, mixed to mono; non-finite samples count as 0.
// For an uncompressed file the bytes the stream delivered tell how many frames were
// really there: a header may claim far more than the file holds, and the reader
// would fill the rest with silence. Returns the frames read, or -1 when reading fails.
int readMono (juce::AudioFormatReader& reader, const GuardedFileStream& stream, bool compressed, int n,
              std::vector<float>& mono)
{
    const int channels = (int) reader.numChannels;
    const int bytesPerFrame = channels * (int) reader.bitsPerSample / 8;
    // Nor is memory set aside for more frames than the file's bytes could hold.
    if (! compressed)
        n = (int) std::min ((juce::int64) n, stream.fileLength() / bytesPerFrame);
    juce::AudioBuffer<float> chunk (channels, readChunk);
    ostra::allocateZeroed (mono, (size_t) n);
    const float share = 1.0f / (float) channels;

    for (int start = 0; start < n; start += readChunk)
    {
        int count = std::min (readChunk, n - start);
        chunk.clear();
        const auto before = stream.bytesDelivered();
        if (! reader.read (chunk.getArrayOfWritePointers(), channels, start, count))
            return -1;

        const auto there = compressed ? count : (int) ((stream.bytesDelivered() - before) / bytesPerFrame);
        const bool ended = there < count;
        count = std::min (count, there);

        for (int c = 0; c < channels; ++c)
        {
            const float* in = chunk.getReadPointer (c);
            float* out = mono.data() + start;
            for (int i = 0; i < count; ++i)
                out[i] += std::isfinite (in[i]) ? in[i] * share : 0.0f;
        }

        if (ended)
        {
            mono.resize ((size_t) (start + count));
            return start + count;
        }
    }
    return n;
}

// The framing rules: whole 2048-sample frames, 64 overlapping looped frames, or the
// whole short file stretched over one frame. Whole frames that all fit are taken over
// from mono rather than copied (fresh memory is slow to touch on some machines).
int cutFrames (std::vector<float>& mono, std::vector<float>& frames)
{
    const int n = (int) mono.size();

    if (n % frameSize == 0)
    {
        const int available = n / frameSize;
        if (available <= ostra::Wavetable::maxFrames)
        {
            frames.swap (mono);
            return available;
        }
        // More frames than fit are picked evenly from the first to the last.
        constexpr int count = ostra::Wavetable::maxFrames;
        ostra::allocateZeroed (frames, (size_t) count * frameSize);
        for (int j = 0; j < count; ++j)
        {
            const juce::int64 source = (juce::int64) (available - 1) * j / (count - 1);
            std::copy_n (mono.data() + source * frameSize, frameSize, frames.data() + (size_t) j * frameSize);
        }
        return count;
    }

    if (n > 2 * frameSize)
    {
        constexpr int count = 64;
        constexpr int fade = 128;
        frames.assign ((size_t) count * frameSize, 0.0f);
        for (int j = 0; j < count; ++j)
        {
            const int h = (int) ((double) j / (count - 1) * (n - (frameSize + 1)));
            float* out = frames.data() + (size_t) j * frameSize;
            std::copy_n (mono.data() + h, std::min (n - h, frameSize), out);

            // The frame's end runs into the audio just before its start, so it loops.
            for (int i = 0; i < fade; ++i)
            {
                const int before = h - fade + i;
                if (before < 0)
                    continue;
                const float v = (float) i / (float) fade;
                float& s = out[frameSize - fade + i];
                s = (1.0f - v) * s + v * mono[(size_t) before];
            }
        }
        return count;
    }

    frames.resize ((size_t) frameSize);
    for (int i = 0; i < frameSize; ++i)
    {
        const double q = (double) i * n / frameSize;
        const int k = (int) q;
        const float a = mono[(size_t) (k % n)], b = mono[(size_t) ((k + 1) % n)];
        frames[(size_t) i] = (float) (a + (b - a) * (q - k));
    }
    return 1;
}
} // namespace

std::shared_ptr<ostra::Wavetable> createWavetableFromAudioFile (const juce::File& file, juce::String& error,
                                                                juce::String* notice)
{
    auto format = formatFor (file);
    const bool compressed = dynamic_cast<juce::FlacAudioFormat*> (format.get()) != nullptr;
    auto stream = format != nullptr ? GuardedFileStream::open (file, ! compressed) : nullptr;
    if (stream == nullptr)
    {
        error = cantRead;
        return {};
    }

    std::vector<float> mono;
    bool cutByCap = false;
    try
    {
        // The reader owns the stream from here, also when it throws or refuses.
        auto* source = stream.get();
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        if (reader == nullptr || reader->numChannels < 1 || ! isReadableWidth (*reader, compressed))
        {
            error = cantRead;
            return {};
        }
        if (reader->numChannels > (unsigned int) maxImportChannels)
        {
            error = "That file has too many channels. Use one with at most 64.";
            return {};
        }
        if (reader->lengthInSamples <= 15)
        {
            error = "That file is too short.";
            return {};
        }

        const int wanted = (int) std::min (reader->lengthInSamples, maxImportSamples);
        const int got = readMono (*reader, *source, compressed, wanted, mono);
        if (got < 0)
        {
            error = cantRead;
            return {};
        }
        if (got <= 15)
        {
            error = "That file is too short.";
            return {};
        }
        cutByCap = got == maxImportSamples && reader->lengthInSamples > maxImportSamples;
    }
    catch (const GuardedFileStream::ReadStalled&)
    {
        error = cantRead;
        return {};
    }

    // The table is normalised anyway; bringing very loud input (float files may hold
    // values near the float limit) to a peak of 1 first keeps the arithmetic finite.
    float inputPeak = 0.0f;
    for (auto& s : mono)
    {
        if (! std::isfinite (s))
            s = 0.0f;
        inputPeak = std::max (inputPeak, std::abs (s));
    }
    if (inputPeak > 1.0f)
        for (auto& s : mono)
            s /= inputPeak;

    std::vector<float> frames;
    const int count = cutFrames (mono, frames);

    float peak = 0.0f;
    for (int f = 0; f < count; ++f)
    {
        float* d = frames.data() + (size_t) f * frameSize;
        double sum = 0.0;
        for (int i = 0; i < frameSize; ++i)
            sum += d[i];
        const double mean = sum / frameSize;
        for (int i = 0; i < frameSize; ++i)
        {
            d[i] = (float) (d[i] - mean);
            peak = std::max (peak, std::abs (d[i]));
        }
    }

    if (peak < 0.000001f)
    {
        error = "That file is silent.";
        return {};
    }

    if (cutByCap && notice != nullptr)
        *notice = "That file is longer than a wavetable can take, so only its first 2,097,152 samples were used.";
    return makeWavetableFromFrames (frames, count, file.getFileNameWithoutExtension());
}
