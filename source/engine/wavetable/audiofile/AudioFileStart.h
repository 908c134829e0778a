#pragma once

#include "RegularFile.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

namespace ostra
{
// The start of an audio file, mixed to mono: all the wavetable import takes from a
// WAV, AIFF or FLAC file. The readers here look at nothing but the format and the
// sample data; metadata (markers, loops, cue lists, texts, XML, pictures, tags) is
// stepped over unread, and no size a file claims sets memory aside or sends a reader
// beyond the bytes the file holds.
namespace audiofile
{
// At most 1024 frames' worth of audio is read; longer files contribute their start.
constexpr int maxFrames = 2097152;
// A wavetable source never needs more channels than this.
constexpr int maxChannels = 64;
// The most sample data read of an uncompressed file: maxFrames frames of eight 32-bit
// channels (as wide as FLAC goes). A wider file gives fewer frames; reading all of
// its maxFrames could cost more than a second in the kernel alone.
constexpr juce::int64 maxPcmBytes = (juce::int64) maxFrames * 8 * 4;
// Chunks (or FLAC metadata blocks and ID3 tags) looked at before the samples are
// found. Writers put a handful in front of the samples; a file with thousands holds
// nothing an import wants.
constexpr int maxHeaderChunks = 4096;

struct MonoStart
{
    enum class Status
    {
        read,
        unreadable,      // not a file of the format, or one written in a way the import does not read
        tooManyChannels, // more than maxChannels
    };
    Status status = Status::unreadable;
    // The first frames (at most maxFrames), each the mean of its channels; a sample
    // that is not finite counts as 0.
    std::vector<float> samples;
    // The file holds frames beyond those.
    bool longer = false;
};

MonoStart readWavStart (const RegularFile& file);
MonoStart readAiffStart (const RegularFile& file);
MonoStart readFlacStart (const RegularFile& file);

// Where an uncompressed file keeps its samples and how each is written.
struct SampleLayout
{
    enum class Coding
    {
        unsignedInt, // 8-bit WAV: 128 is the zero line
        signedInt,
        float32,
    };
    int channels = 0;
    int bytesPerSample = 0; // 1..4
    Coding coding = Coding::signedInt;
    bool bigEndian = false;
    juce::int64 dataStart = 0;
    // The whole frames the header declares, no more than the file holds from dataStart.
    juce::int64 frames = 0;
};

// The samples of an uncompressed file whose layout the caller has read from its
// header (channels and width already checked).
MonoStart readPcmStart (const RegularFile& file, const SampleLayout& layout);

// What a WAV or AIFF reader does with a channel count it has read: more than the
// import takes is told apart from a file that cannot be read.
MonoStart::Status channelStatus (juce::int64 channels);
// A start with no samples and the reason.
MonoStart refusal (MonoStart::Status status);

// A fixed-point sample as JUCE's readers scale it (by 1 / 0x7fffffff, which is 2^-31
// in single precision), so imports keep the numbers they always had.
inline float fixedToFloat (int32_t v)
{
    constexpr float scale = 1.0f / (float) 0x7fffffff;
    return (float) v * scale;
}
} // namespace audiofile
} // namespace ostra
