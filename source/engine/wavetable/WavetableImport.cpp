#include "Wavetable.h"
#include "WavetableBuilding.h"
#include "audiofile/AudioFileStart.h"

#include <cmath>

namespace ostra
{
namespace
{
constexpr int frameSize = ostra::Wavetable::frameSize;

const char* const cantRead = "Couldn't read that file. Use a WAV, AIFF or FLAC.";

// The formats the user is told about, chosen by extension as JUCE's format manager
// would, each read by a reader of the import's own that takes nothing but the
// format and the samples.
audiofile::MonoStart readStart (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    auto* const read = extension == ".wav" || extension == ".bwf"    ? audiofile::readWavStart
                       : extension == ".aiff" || extension == ".aif" ? audiofile::readAiffStart
                       : extension == ".flac"                        ? audiofile::readFlacStart
                                                                     : nullptr;
    const auto source = read != nullptr ? audiofile::RegularFile::open (file) : nullptr;
    return source != nullptr ? read (*source) : audiofile::MonoStart {};
}

// 2097152 as "2,097,152".
juce::String withThousands (int n)
{
    auto text = juce::String (n);
    for (int i = text.length() - 3; i > 0; i -= 3)
        text = text.substring (0, i) + "," + text.substring (i);
    return text;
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
    auto start = readStart (file);
    if (start.status == audiofile::MonoStart::Status::tooManyChannels)
    {
        error = "That file has too many channels. Use one with at most " + juce::String (audiofile::maxChannels) + ".";
        return {};
    }
    if (start.status != audiofile::MonoStart::Status::read)
    {
        error = cantRead;
        return {};
    }
    if (start.samples.size() <= 15)
    {
        error = "That file is too short.";
        return {};
    }
    auto& mono = start.samples;
    const int taken = (int) mono.size();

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

    if (start.longer && notice != nullptr)
        *notice = "That file is longer than a wavetable can take, so only its first " + withThousands (taken)
                  + " samples were used.";
    return makeWavetableFromFrames (frames, count, file.getFileNameWithoutExtension());
}
} // namespace ostra
