/*
 * Tests createWavetableFromAudioFile, which turns an audio file into an ostra::Wavetable of
 * frameSize-sample frames. On failure it returns null and puts a message for the user in its error
 * string, and it can also report a notice. Test files come either from JUCE's writers through
 * writeAudio, or from hand-built bytes (wavBytes, the local AIFF builders and writeBytes) so that
 * malformed and lying headers can be tried. Each test gets a fresh temporary folder, created in
 * SetUp and deleted in TearDown. The fixture's import helper checks that a null table always comes
 * with a message, that a table comes without one, and that every sample is finite. Hostile files
 * are imported on detached threads under a 20-second limit.
 */
#include "engine/Wavetable.h"

#include "support/Signal.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <tuple>

namespace
{
// Samples per wavetable frame. The tests' arithmetic takes this to be 2048.
constexpr int N = ostra::Wavetable::frameSize;
// The message expected for any file no reader accepts, including files that do not exist.
const juce::String cantRead = "Couldn't read that file. Use a WAV, AIFF or FLAC.";

enum class Format { wav, aiff, flac, floatWav };

// Writes channels of samples with JUCE's own writers into the test's folder.
juce::File writeAudio (const juce::File& folder, const juce::String& name, Format format,
                       const std::vector<std::vector<float>>& channels)
{
    // The default is 24-bit WAV. floatWav keeps WAV but writes 32 bits per sample, and the tests
    // use it where levels are compared to within 1e-4.
    std::unique_ptr<juce::AudioFormat> type;
    juce::String extension = ".wav";
    int bits = 24;
    switch (format)
    {
        case Format::wav: type = std::make_unique<juce::WavAudioFormat>(); break;
        case Format::floatWav: type = std::make_unique<juce::WavAudioFormat>(); bits = 32; break;
        case Format::aiff: type = std::make_unique<juce::AiffAudioFormat>(); extension = ".aiff"; break;
        case Format::flac: type = std::make_unique<juce::FlacAudioFormat>(); extension = ".flac"; break;
    }
    const auto file = folder.getChildFile (name + extension);
    // Deletes any earlier file of the same name, since JUCE's file output stream would otherwise
    // append to it.
    file.deleteFile();
    // Every channel is copied for the first channel's length, so no later channel may be shorter.
    const int length = (int) channels[0].size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), length);
    for (int c = 0; c < (int) channels.size(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), length);

    // The writer takes the released stream. It is destroyed when the function returns, which
    // finishes the file before the test reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (type->createWriterFor (
        file.createOutputStream().release(), 48000.0, (unsigned int) channels.size(), bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

juce::File writeBytes (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Each 2048-sample stretch is one cycle of a sine, its amplitude given per frame.
std::vector<float> sineFrames (const std::vector<float>& amplitudes)
{
    std::vector<float> s;
    for (float a : amplitudes)
        for (int i = 0; i < N; ++i)
            s.push_back (a * (float) std::sin (juce::MathConstants<double>::twoPi * i / N));
    return s;
}

std::vector<float> sweep (int length)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = 0.6f * (float) std::sin (0.002 * i * i / 64.0 + 0.01 * i);
    return s;
}

// A minimal PCM WAV header followed by `payload` bytes of sample data.
juce::MemoryBlock wavBytes (int channels, int bits, juce::uint32 dataSize, int formatTag, const juce::MemoryBlock& payload)
{
    juce::MemoryOutputStream out;
    const int blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + payload.getSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) dataSize);
    out.write (payload.getData(), payload.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock floats (const std::vector<float>& values)
{
    // The floats' raw bytes in native order, used as the payload of a float WAV.
    return juce::MemoryBlock (values.data(), values.size() * sizeof (float));
}

class WavetableImport : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    std::shared_ptr<ostra::Wavetable> import (const juce::File& file)
    {
        // Clears error first, so a message left from an earlier call cannot pass this call's
        // check.
        error = {};
        auto table = createWavetableFromAudioFile (file, error);
        EXPECT_EQ (table == nullptr, error.isNotEmpty()) << error;
        if (table != nullptr)
        {
            EXPECT_TRUE (sig::allFinite (table->data)) << file.getFileName();
        }
        return table;
    }

    // A random 64-bit suffix keeps the folders of repeated or parallel runs apart.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarn-wavetable-import-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    juce::String error;
};
} // namespace

TEST_F (WavetableImport, FramingFollowsTheFileLengthInEveryFormat)
{
    struct Case { int length; Format format; int frames; };
    // Lengths that are whole multiples of N give one frame per 2048 samples (4096 gives 2, 6144
    // gives 3). 3000 samples gives one stretched frame, and 5000, longer than two frames but not a
    // multiple, gives 64.
    const Case cases[] = {
        { 4096, Format::wav, 2 },  { 4096, Format::aiff, 2 }, { 4096, Format::flac, 2 },
        { 5000, Format::flac, 64 }, { 3000, Format::aiff, 1 }, { 2048 * 3, Format::wav, 3 },
    };
    for (const auto& c : cases)
    {
        const auto table = import (writeAudio (folder, "len" + juce::String (c.length), c.format, { sweep (c.length) }));
        ASSERT_NE (table, nullptr) << c.length << ": " << error;
        EXPECT_EQ (table->frameCount, c.frames) << c.length;
        EXPECT_EQ (table->name, "len" + juce::String (c.length));
        float loudest = 0.0f;
        // Normalising covers the whole table, so only the loudest frame at level 0 must peak at 1.
        for (int f = 0; f < table->frameCount; ++f)
            loudest = std::max (loudest, sig::peak (table->frame (0, f), N));
        EXPECT_NEAR (loudest, 1.0f, 1.0e-5f) << "the loudest frame peaks at 1";
    }
}

TEST_F (WavetableImport, WholeFramesKeepTheirShapeAndRelativeLevel)
{
    // Frame 0: a sine at 0.5; frame 1: harmonic 3 at 0.25.
    auto samples = sineFrames ({ 0.5f });
    for (int i = 0; i < N; ++i)
        samples.push_back (0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 3 * i / N));
    const auto table = import (writeAudio (folder, "two", Format::floatWav, { samples }));
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->frameCount, 2);
    // Both frames are scaled by the same factor of 2. Frame 0 peaks at 1 at N/4, and frame 1's
    // third harmonic peaks at 0.5 at N/12, a quarter of its own cycle.
    EXPECT_NEAR (table->frame (0, 0)[N / 4], 1.0f, 1.0e-4f);
    EXPECT_NEAR (table->frame (0, 1)[N / 12], 0.5f, 1.0e-4f);
    EXPECT_LT (sig::peak (table->frame (9, 1), N), 1.0e-4f) << "harmonic 3 is above level 9";
}

TEST_F (WavetableImport, ShortFilesStretchOverOneFrame)
{
    // One sine cycle over 3000 samples becomes one cycle over 2048.
    std::vector<float> samples (3000);
    // Sample i is sin(2πi/3000). Once stretched to 2048 samples, the crest and trough land at N/4
    // and 3N/4, and the looser 1e-3 tolerance allows for the resampling.
    for (int i = 0; i < 3000; ++i)
        samples[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * i / 3000.0);
    const auto table = import (writeAudio (folder, "stretch", Format::floatWav, { samples }));
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->frameCount, 1);
    EXPECT_NEAR (table->frame (0, 0)[N / 4], 1.0f, 1.0e-3f);
    EXPECT_NEAR (table->frame (0, 0)[3 * N / 4], -1.0f, 1.0e-3f);
}

TEST_F (WavetableImport, MoreThan256FramesAreSpreadEvenlyFromFirstToLast)
{
    // Input frame j is a sine of amplitude (j + 1) / 300, so each output frame's peak
    // tells which input frame it came from.
    std::vector<float> amplitudes;
    // 300 input frames, more than the 256 a table holds.
    for (int j = 0; j < 300; ++j)
        amplitudes.push_back ((float) (j + 1) / 300.0f);
    const auto table = import (writeAudio (folder, "many", Format::floatWav, { sineFrames (amplitudes) }));
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->frameCount, 256);
    for (int k : { 0, 1, 100, 254, 255 })
    {
        // Output frame k must come from input frame 299k/255, rounded down: k = 1 gives 1, 100
        // gives 117, 254 gives 297, and 255 gives 299, so the first and last input frames are both
        // kept.
        const int source = 299 * k / 255;
        EXPECT_NEAR (sig::peak (table->frame (0, k), N), (float) (source + 1) / 300.0f, 1.0e-4f) << "output frame " << k;
    }
}

TEST_F (WavetableImport, RefusesWithTheUsersMessage)
{
    // The two channels are exact negatives, so their sum is zero at every sample even though each
    // channel alone is loud. The importer must still report the file as silent.
    std::vector<float> s = sweep (5000), inverted = s;
    for (auto& v : inverted)
        v = -v;

    // 41 bytes of plain text saved under a .wav name, so the extension alone must not make a file
    // readable.
    juce::MemoryBlock text ("this is not audio at all, just some words", 41);
    const struct { juce::File file; juce::String message; } cases[] = {
        { writeAudio (folder, "short", Format::wav, { sweep (15) }), "That file is too short." },
        { writeAudio (folder, "cancel", Format::flac, { s, inverted }), "That file is silent." },
        { writeAudio (folder, "zero", Format::aiff, { std::vector<float> (8192, 0.0f) }), "That file is silent." },
        { writeBytes (folder, "words.wav", text), cantRead },
        { folder.getChildFile ("missing.wav"), cantRead },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (import (c.file), nullptr) << c.file.getFileName();
        EXPECT_EQ (error, c.message) << c.file.getFileName();
    }
}

TEST_F (WavetableImport, NameIsTheFileNameWithoutItsExtension)
{
    // Only the last extension is dropped, so the dot inside the name survives.
    const auto table = import (writeAudio (folder, "My Table.v2", Format::wav, { sweep (4096) }));
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->name, "My Table.v2");
}

TEST_F (WavetableImport, HostileFilesGiveAnErrorOrAFiniteTableQuickly)
{
    // 4096 zero bytes, used as a silent 16-bit PCM payload.
    juce::MemoryBlock pcm (4096, true);
    std::vector<float> nans (4096, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> wild;
    // Every 97th sample is +infinity and the rest are near the largest float, so summing or
    // scaling these samples can overflow.
    for (int i = 0; i < 4096; ++i)
        wild.push_back (i % 97 == 0 ? std::numeric_limits<float>::infinity() : (i % 2 == 0 ? 3.0e38f : -3.0e38f) * (float) std::sin (i * 0.01));

    // AIFF: "FORM" size "AIFF" "COMM" 18 channels frames bits rate(80-bit) "SSND" ...
    auto aiff = [] (short channels, int claimedSoundBytes)
    {
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian (4 + 26 + 16 + 400);
        out.write ("AIFFCOMM", 8);
        out.writeIntBigEndian (18);
        out.writeShortBigEndian (channels);
        out.writeIntBigEndian (100);
        out.writeShortBigEndian (16);
        const unsigned char rate[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 }; // 48 kHz
        out.write (rate, 10);
        out.write ("SSND", 4);
        out.writeIntBigEndian (8 + claimedSoundBytes);
        out.writeIntBigEndian (0);
        out.writeIntBigEndian (0);
        juce::MemoryBlock zeros (400, true);
        out.write (zeros.getData(), zeros.getSize());
        return out.getMemoryBlock();
    };

    const struct { const char* name; juce::MemoryBlock bytes; const char* message; } cases[] = {
        // Wider than any reader should be trusted with; the headers claim more sound
        // than the files hold.
        { "wide.wav", wavBytes (4000, 16, 4000 * 2 * 100, 1, pcm), "That file has too many channels. Use one with at most 64." },
        { "wide.aiff", aiff (3000, 3000 * 2 * 100), "That file has too many channels. Use one with at most 64." },
        { "negative.aiff", aiff (-2, 400), "That file has too many channels. Use one with at most 64." },
        // Claims four gigabytes of samples; only the first 2,097,152 are read, all silent.
        { "huge.wav", wavBytes (1, 16, 0xfffffff0u, 1, pcm), "That file is silent." },
        { "nan.wav", wavBytes (1, 32, 4096 * 4, 3, floats (nans)), "That file is silent." },
        { "wild.wav", wavBytes (1, 32, 4096 * 4, 3, floats (wild)), "" },
    };
    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder, c.name, c.bytes);
        // On a thread of its own, so a reader that never returns fails the test
        // instead of stalling the run.
        auto promise = std::make_shared<std::promise<std::pair<std::shared_ptr<ostra::Wavetable>, juce::String>>>();
        auto result = promise->get_future();
        std::thread ([promise, file] { juce::String e; auto t = createWavetableFromAudioFile (file, e); promise->set_value ({ t, e }); }).detach();
        // On a hang this assertion leaves the test at once, and the detached thread is left to
        // run.
        ASSERT_EQ (result.wait_for (std::chrono::seconds (20)), std::future_status::ready) << c.name << " hangs";
        const auto [table, message] = result.get();
        EXPECT_EQ (message, juce::String (c.message)) << c.name;
        EXPECT_EQ (table == nullptr, message.isNotEmpty()) << c.name;
        if (table != nullptr)
        {
            EXPECT_TRUE (sig::allFinite (table->data)) << c.name;
        }
    }
}

TEST_F (WavetableImport, HeadersThatWouldMakeAReaderSpinOrMisleadAreHandled)
{
    // 8-bit mono: one byte a frame, so a header can claim 2^31 frames in 32 bits.
    const auto bytes8 = [] (int n)
    {
        juce::MemoryBlock b ((size_t) n);
        for (int i = 0; i < n; ++i)
            static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) (128 + (int) (100.0 * std::sin (i * 0.031)));
        return b;
    };
    // Appends a chunk after the data, then rewrites the RIFF size at byte offset 4 as the new
    // length minus the 8-byte RIFF header.
    auto withTail = [] (juce::MemoryBlock wav, const juce::MemoryBlock& tail)
    {
        wav.append (tail.getData(), tail.getSize());
        const auto riff = (juce::uint32) wav.getSize() - 8;
        std::memcpy (static_cast<char*> (wav.getData()) + 4, &riff, 4);
        return wav;
    };
    // A trailing LIST chunk of cue labels that claims about 4 GB: JUCE's reader seeks
    // to where it already is for ever once the file ends.
    juce::MemoryOutputStream list;
    list.write ("LIST", 4);
    list.writeInt ((int) 0xfffffff0u);
    list.write ("adtllabl", 8);
    list.writeInt (8);
    list.writeRepeatedByte (0, 8);
    // An AIFF frame (2 channels of 32000 bits) wider than JUCE's read buffer: each
    // pass would ask for no bytes at all.
    juce::MemoryOutputStream wide;
    wide.write ("FORM", 4);
    wide.writeIntBigEndian (4 + 26 + 16 + 4000);
    wide.write ("AIFFCOMM", 8);
    wide.writeIntBigEndian (18);
    wide.writeShortBigEndian (2);
    wide.writeIntBigEndian (100);
    // 32000 bits is 4000 bytes per sample and 8000 per stereo frame, which matches the 100 × 8000
    // bytes the sound chunk claims.
    wide.writeShortBigEndian (32000);
    const unsigned char rate[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    wide.write (rate, 10);
    wide.write ("SSND", 4);
    wide.writeIntBigEndian (8 + 100 * 8000);
    wide.writeIntBigEndian (0);
    wide.writeIntBigEndian (0);
    wide.writeRepeatedByte (0, 4000);

    // A genuine Ogg Vorbis stream, written with JUCE's own encoder. The importer must refuse it
    // both under .ogg and when disguised with a .wav name.
    juce::MemoryBlock ogg;
    {
        juce::OggVorbisAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (ogg, false), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, 5000);
        for (int i = 0; i < 5000; ++i)
            b.setSample (0, i, 0.5f * (float) std::sin (i * 0.05));
        writer->writeFromAudioSampleBuffer (b, 0, 5000);
    }

    // 4096 samples past the 2,097,152-sample limit, so the import is cut and a notice must say so.
    const int longer = 2097152 + 4096;
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String message, notice;
        int frames;
    } cases[] = {
        // Claims 2^31 frames and holds 10,000: the table is made of those 10,000
        // (64 looped frames), not of 2,097,152 mostly silent ones.
        { "claims.wav", wavBytes (1, 8, 0x80000000u, 1, bytes8 (10000)), "", "", 64 },
        { "list.wav", withTail (wavBytes (1, 16, 8192 * 2, 1, bytes8 (8192 * 2)), list.getMemoryBlock()), cantRead, "", 0 },
        { "wide.aiff", wide.getMemoryBlock(), cantRead, "", 0 },
        { "tone.ogg", ogg, cantRead, "", 0 },
        { "tone-ogg.wav", ogg, cantRead, "", 0 },
        { "long.wav", wavBytes (1, 8, (juce::uint32) longer, 1, bytes8 (longer)), "",
          "That file is longer than a wavetable can take, so only its first 2,097,152 samples were used.", 256 },
    };
    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder, c.name, c.bytes);
        auto promise = std::make_shared<std::promise<std::tuple<std::shared_ptr<ostra::Wavetable>, juce::String, juce::String>>>();
        auto result = promise->get_future();
        std::thread ([promise, file]
                     {
                         juce::String e, n;
                         // Also passes a notice string, which stays empty unless the file was
                         // shortened.
                         auto t = createWavetableFromAudioFile (file, e, &n);
                         promise->set_value ({ t, e, n });
                     }).detach();
        ASSERT_EQ (result.wait_for (std::chrono::seconds (20)), std::future_status::ready) << c.name << " hangs";
        const auto [table, message, notice] = result.get();
        EXPECT_EQ (message, c.message) << c.name;
        EXPECT_EQ (notice, c.notice) << c.name;
        // A frame count of 0 stands for a refused file, so one check covers tables and refusals
        // alike.
        EXPECT_EQ (table != nullptr ? table->frameCount : 0, c.frames) << c.name;
    }
}
