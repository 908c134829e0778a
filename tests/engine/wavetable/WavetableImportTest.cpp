/*
 * Builds audio files in two ways, with JUCE writers and byte by byte, and checks
 * createWavetableFromAudioFile on them. The tests cover how a file's length becomes a frame count,
 * that frames keep their shape and relative level, the exact error and notice texts users see, and
 * that malformed, oversized or metadata-heavy WAV, RF64, AIFF, AIFC and FLAC files end in an error
 * or a finite table. The fixture gives each test a fresh random temp folder and deletes it
 * afterwards. Imports that could stall run on a detached thread with a 20 second limit.
 */
#include "engine/wavetable/Wavetable.h"

#include "support/Signal.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace ostra;

namespace
{
// The frame length comes from Wavetable; the comments here take it as 2048.
constexpr int N = ostra::Wavetable::frameSize;
// Every unreadable-file case compares its error with this text exactly.
const juce::String cantRead = "Couldn't read that file. Use a WAV, AIFF or FLAC.";

enum class Format { wav, aiff, flac, floatWav };

// Writes channels of samples with JUCE's own writers into the test's folder.
juce::File writeAudio (const juce::File& folder, const juce::String& name, Format format,
                       const std::vector<std::vector<float>>& channels)
{
    // The default is 24-bit WAV; floatWav keeps the WAV format but asks for 32 bits.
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
    // JUCE's file output stream writes at the end of an existing file, so an older file with the
    // same name is deleted first.
    file.deleteFile();
    // Every channel takes the first channel's length, so at least one channel must be given.
    const int length = (int) channels[0].size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), length);
    for (int c = 0; c < (int) channels.size(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), length);

    // A null writer fails the test and leaves the file without samples; once made, the writer owns
    // the stream.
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
    // A chirp whose phase grows with i squared, so it has no exact period. Its peak is 0.6, which
    // the framing test expects back normalised to 1.
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = 0.6f * (float) std::sin (0.002 * i * i / 64.0 + 0.01 * i);
    return s;
}

// A minimal PCM WAV header followed by `payload` bytes of sample data.
juce::MemoryBlock wavBytes (int channels, int bits, juce::uint32 dataSize, int formatTag, const juce::MemoryBlock& payload)
{
    juce::MemoryOutputStream out;
    // blockAlign is bytes per sample frame (1 channel of 16 bits gives 2), and the byte rate is
    // 48000 times that.
    const int blockAlign = channels * bits / 8;
    out.write ("RIFF", 4);
    // The RIFF length counts from "WAVE" on: 4, plus 24 for the fmt chunk, plus 8 for the data
    // header, which is 36, plus the payload. dataSize is written apart from the payload, so a
    // header can claim more or less than the file holds.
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
    return juce::MemoryBlock (values.data(), values.size() * sizeof (float));
}

// A chunk of a RIFF (little-endian lengths) or IFF (big-endian) file; claimed, when
// given, is the length written in place of the real one.
juce::MemoryBlock chunk (const char* tag, const juce::MemoryBlock& body, bool bigEndian = false, juce::int64 claimed = -1)
{
    juce::MemoryOutputStream out;
    out.write (tag, 4);
    // The length goes through uint32, so a claim like 0xfffffff0 keeps its bits in the 32-bit
    // field.
    const auto length = (int) (juce::uint32) (claimed >= 0 ? claimed : (juce::int64) body.getSize());
    bigEndian ? out.writeIntBigEndian (length) : out.writeInt (length);
    out.write (body.getData(), body.getSize());
    // An odd body gets one pad byte, which its length does not count.
    if (body.getSize() % 2 != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// "RIFF" ... "WAVE" or "FORM" ... "AIFF" around the chunks.
juce::MemoryBlock container (const char* magic, const char* form, const std::vector<juce::MemoryBlock>& chunks)
{
    juce::MemoryOutputStream body;
    body.write (form, 4);
    for (const auto& c : chunks)
        body.write (c.getData(), c.getSize());
    // The outer length counts the form type and every chunk; "FORM" switches the length to
    // big-endian.
    return chunk (magic, body.getMemoryBlock(), std::strcmp (magic, "FORM") == 0);
}

// The 16-byte WAV fmt body: tag, channels, 48 kHz, byte rate, block align and bits.
juce::MemoryBlock wavFormat (int tag, int channels, int bits)
{
    juce::MemoryOutputStream out;
    out.writeShort ((short) tag);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * bits / 8);
    out.writeShort ((short) (channels * bits / 8));
    out.writeShort ((short) bits);
    return out.getMemoryBlock();
}

// An AIFF "COMM" body, with a coding (an AIFC file) when one is given.
juce::MemoryBlock aiffCommon (int channels, int frames, int bits, const char* coding = nullptr)
{
    juce::MemoryOutputStream out;
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 }; // 48 kHz
    out.write (rate, 10);
    // AIFC adds a four-letter coding and then two zero bytes.
    if (coding != nullptr)
    {
        out.write (coding, 4);
        out.writeShort (0);
    }
    return out.getMemoryBlock();
}

// An AIFF "SSND" body: the offset, a block size of 0, then the samples.
juce::MemoryBlock aiffSound (const juce::MemoryBlock& samples, juce::uint32 offset = 0)
{
    juce::MemoryOutputStream out;
    out.writeIntBigEndian ((int) offset);
    out.writeIntBigEndian (0);
    out.write (samples.getData(), samples.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock pcm16 (const std::vector<float>& samples, bool bigEndian)
{
    juce::MemoryOutputStream out;
    for (float v : samples)
    {
        // Samples are scaled by 32767 and rounded. They are big-endian for AIFF SSND and
        // little-endian for WAV data and for the AIFC "sowt" case.
        const auto x = (short) juce::roundToInt (v * 32767.0f);
        bigEndian ? out.writeShortBigEndian (x) : out.writeShort (x);
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock repeated (const juce::MemoryBlock& piece, int times)
{
    juce::MemoryBlock out;
    for (int i = 0; i < times; ++i)
        out.append (piece.getData(), piece.getSize());
    return out;
}

juce::MemoryBlock text (const char* t)
{
    return juce::MemoryBlock (t, std::strlen (t));
}

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> pieces)
{
    juce::MemoryBlock out;
    for (const auto& p : pieces)
        out.append (p.getData(), p.getSize());
    return out;
}

class WavetableImport : public ::testing::Test
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    // The error is cleared first so a message left from an earlier import cannot satisfy the
    // checks. A table must come back exactly when no message does, and every returned table must
    // be finite.
    std::shared_ptr<ostra::Wavetable> import (const juce::File& file)
    {
        error = {};
        auto table = createWavetableFromAudioFile (file, error);
        EXPECT_EQ (table == nullptr, error.isNotEmpty()) << error;
        if (table != nullptr)
        {
            EXPECT_TRUE (sig::allFinite (table->data)) << file.getFileName();
        }
        return table;
    }

    // A random 64-bit suffix keeps separate runs, and folders left behind, from sharing a folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarn-wavetable-import-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    juce::String error;
};
} // namespace

TEST_F (WavetableImport, FramingFollowsTheFileLengthInEveryFormat)
{
    struct Case { int length; Format format; int frames; };
    // 4096 is two whole frames in every format and 6144 is three. 3000 is under two frames and
    // gives one stretched frame, while 5000 gives 64.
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
        // Only mip level 0 is scanned; its loudest frame must reach 1 even though the sweep peaks
        // at 0.6.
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
    // A sine cycle peaks at N/4, so frame 0 reads 1 there, which is 0.5 doubled. N/12 is harmonic
    // 3's first peak, 0.25 doubled to 0.5, so the 2:1 ratio survives normalisation.
    EXPECT_NEAR (table->frame (0, 0)[N / 4], 1.0f, 1.0e-4f);
    EXPECT_NEAR (table->frame (0, 1)[N / 12], 0.5f, 1.0e-4f);
    // Mip level 9 of frame 1 must be near silent.
    EXPECT_LT (sig::peak (table->frame (9, 1), N), 1.0e-4f) << "harmonic 3 is above level 9";
}

TEST_F (WavetableImport, ShortFilesStretchOverOneFrame)
{
    // One sine cycle over 3000 samples becomes one cycle over 2048.
    std::vector<float> samples (3000);
    for (int i = 0; i < 3000; ++i)
        samples[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * i / 3000.0);
    const auto table = import (writeAudio (folder, "stretch", Format::floatWav, { samples }));
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->frameCount, 1);
    // Resampled onto 2048 samples, the cycle's peaks land at N/4 and 3N/4 within 1e-3.
    EXPECT_NEAR (table->frame (0, 0)[N / 4], 1.0f, 1.0e-3f);
    EXPECT_NEAR (table->frame (0, 0)[3 * N / 4], -1.0f, 1.0e-3f);
}

TEST_F (WavetableImport, MoreThan256FramesAreSpreadEvenlyFromFirstToLast)
{
    // Input frame j is a sine of amplitude (j + 1) / 300, so each output frame's peak
    // tells which input frame it came from.
    std::vector<float> amplitudes;
    for (int j = 0; j < 300; ++j)
        amplitudes.push_back ((float) (j + 1) / 300.0f);
    const auto table = import (writeAudio (folder, "many", Format::floatWav, { sineFrames (amplitudes) }));
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->frameCount, 256);
    for (int k : { 0, 1, 100, 254, 255 })
    {
        // Output frame k comes from input frame 299 * k / 255 in integer division; k = 100 gives
        // 117, so its peak is 118 / 300. The loudest input is already 300 / 300 = 1, so the
        // amplitudes come back as written.
        const int source = 299 * k / 255;
        EXPECT_NEAR (sig::peak (table->frame (0, k), N), (float) (source + 1) / 300.0f, 1.0e-4f) << "output frame " << k;
    }
}

TEST_F (WavetableImport, RefusesWithTheUsersMessage)
{
    // The right channel is the negated left, so the two cancel when added; the expected message is
    // the silent one.
    std::vector<float> s = sweep (5000), inverted = s;
    for (auto& v : inverted)
        v = -v;

    // 41 bytes of text saved as .wav, and a path that does not exist, both give the unreadable
    // message.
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
    const auto table = import (writeAudio (folder, "My Table.v2", Format::wav, { sweep (4096) }));
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (table->name, "My Table.v2");
}

TEST_F (WavetableImport, HostileFilesGiveAnErrorOrAFiniteTableQuickly)
{
    juce::MemoryBlock pcm (4096, true);
    std::vector<float> nans (4096, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> wild;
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
        // A timeout ends the whole test through ASSERT, skipping the remaining cases; the stuck
        // thread stays detached.
        ASSERT_EQ (result.wait_for (std::chrono::seconds (20)), std::future_status::ready) << c.name << " hangs";
        const auto [table, message] = result.get();
        EXPECT_EQ (message, juce::String (c.message)) << c.name;
        // The fixture's helper is not used on the thread, so the table-or-message rule is checked
        // here again.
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
    // Appends a tail and rewrites the 32-bit RIFF length in bytes 4..7 as the new size minus 8, so
    // the outer header covers the tail.
    auto withTail = [] (juce::MemoryBlock wav, const juce::MemoryBlock& tail)
    {
        wav.append (tail.getData(), tail.getSize());
        const auto riff = (juce::uint32) wav.getSize() - 8;
        std::memcpy (static_cast<char*> (wav.getData()) + 4, &riff, 4);
        return wav;
    };
    // A trailing LIST chunk of cue labels that claims about 4 GB. A reader that walks
    // on past the samples seeks to where it already is for ever once the file ends;
    // nothing after the samples is needed, so they import.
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
    // FORM counts "AIFF", COMM, the SSND header and 4000 bytes. SSND claims 100 frames of 8000
    // bytes: 2 channels of 32000 bits / 8 = 4000 bytes each.
    wide.writeIntBigEndian (4 + 26 + 16 + 4000);
    wide.write ("AIFFCOMM", 8);
    wide.writeIntBigEndian (18);
    wide.writeShortBigEndian (2);
    wide.writeIntBigEndian (100);
    wide.writeShortBigEndian (32000);
    const unsigned char rate[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    wide.write (rate, 10);
    wide.write ("SSND", 4);
    wide.writeIntBigEndian (8 + 100 * 8000);
    wide.writeIntBigEndian (0);
    wide.writeIntBigEndian (0);
    wide.writeRepeatedByte (0, 4000);

    // 5000 samples of Ogg Vorbis written into memory. Saved as .ogg and as .wav, the file must be
    // refused both times.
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

    // 4096 samples past the 2,097,152 cap, enough to raise the notice.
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
        { "list.wav", withTail (wavBytes (1, 16, 8192 * 2, 1, bytes8 (8192 * 2)), list.getMemoryBlock()), "", "", 4 },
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
                         auto t = createWavetableFromAudioFile (file, e, &n);
                         promise->set_value ({ t, e, n });
                     }).detach();
        ASSERT_EQ (result.wait_for (std::chrono::seconds (20)), std::future_status::ready) << c.name << " hangs";
        const auto [table, message, notice] = result.get();
        EXPECT_EQ (message, c.message) << c.name;
        EXPECT_EQ (notice, c.notice) << c.name;
        EXPECT_EQ (table != nullptr ? table->frameCount : 0, c.frames) << c.name;
    }
}

TEST_F (WavetableImport, MetadataAroundTheSamplesLeavesTheTableAsItIs)
{
    const auto samples = sweep (5000);
    // The same 5000-sample sweep as 16-bit PCM in four chunks, with the AIFF ones big-endian. The
    // plain WAV import is the reference every case must match.
    const auto fmt = chunk ("fmt ", wavFormat (1, 1, 16)), data = chunk ("data", pcm16 (samples, false));
    const auto comm = chunk ("COMM", aiffCommon (1, 5000, 16), true);
    const auto ssnd = chunk ("SSND", aiffSound (pcm16 (samples, true)), true);
    const auto reference = import (writeBytes (folder, "plain.wav", container ("RIFF", "WAVE", { fmt, data })));
    ASSERT_NE (reference, nullptr) << error;

    // XML nested forty thousand deep; sampler loops and cue points that claim 2^31 - 1
    // entries and 24 MiB or 4 GB; ten thousand cue labels; markers and notes that
    // claim 65535 entries; texts that claim 4 GB.
    const auto deep = repeated (text ("<a>"), 40000);
    juce::MemoryOutputStream loops, cues, markers;
    // The smpl body is 28 zero bytes, then a count of 0x7fffffff and only 100 bytes after it.
    loops.writeRepeatedByte (0, 28);
    loops.writeInt (0x7fffffff);
    loops.writeRepeatedByte (1, 100);
    cues.writeInt (0x7fffffff);
    cues.writeRepeatedByte (1, 100);
    // MARK claims 0xffff markers but holds 100, each an id, a position and a 3-letter counted
    // name.
    markers.writeShortBigEndian ((short) 0xffff);
    for (int i = 0; i < 100; ++i)
    {
        markers.writeShortBigEndian ((short) i);
        markers.writeIntBigEndian (i);
        markers.writeByte (3);
        markers.write ("abc", 3);
    }
    // An "adtl" list of 10000 labl chunks of 5 bytes, each padded to 6.
    const auto labels = joined ({ text ("adtl"), repeated (chunk ("labl", text ("12345")), 10000) });

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "xml.wav", container ("RIFF", "WAVE", { fmt, chunk ("iXML", deep), data, chunk ("axml", deep) }) },
        { "claims.wav", container ("RIFF", "WAVE", { fmt, chunk ("LIST", labels), data,
                                                     chunk ("smpl", loops.getMemoryBlock(), false, 0xfffffff0),
                                                     chunk ("cue ", cues.getMemoryBlock(), false, 24 << 20),
                                                     chunk ("bext", text ("b"), false, 0xfffffff0) }) },
        { "plain.aiff", container ("FORM", "AIFF", { comm, ssnd }) },
        { "markers.aiff", container ("FORM", "AIFF", { chunk ("MARK", markers.getMemoryBlock(), true), comm, ssnd,
                                                       chunk ("INST", text ("i"), true, 0xfffffff0) }) },
        { "sound-first.aiff", container ("FORM", "AIFF", { ssnd, chunk ("COMT", markers.getMemoryBlock(), true), comm }) },
        { "sowt.aiff", container ("FORM", "AIFC", { chunk ("COMM", aiffCommon (1, 5000, 16, "sowt"), true),
                                                    chunk ("SSND", aiffSound (pcm16 (samples, false)), true) }) },
    };
    for (const auto& c : cases)
    {
        const auto table = import (writeBytes (folder, c.name, c.bytes));
        ASSERT_NE (table, nullptr) << c.name << ": " << error;
        EXPECT_EQ (table->frameCount, reference->frameCount) << c.name;
        // Data is compared with ==, so every sample of every mip level must match exactly.
        EXPECT_TRUE (table->data == reference->data) << c.name << " imports other samples than the plain file";
    }
}

TEST_F (WavetableImport, FlacImportsTheFramesItHoldsWhateverItsMetadataSays)
{
    juce::MemoryBlock plain;
    writeAudio (folder, "plain", Format::flac, { sweep (5000) }).loadFileAsData (plain);
    const auto reference = import (folder.getChildFile ("plain.flac"));
    ASSERT_NE (reference, nullptr) << error;
    // "fLaC", then STREAMINFO (4 + 34 bytes) with the 36-bit frame count in its
    // bytes 21..25; the writer puts another block after it.
    ASSERT_EQ (static_cast<const juce::uint8*> (plain.getData())[4], 0) << "STREAMINFO first, not last";
    // Puts the top 4 bits of the 36-bit count into byte 21's low nibble, keeping its high nibble,
    // and the low 32 bits big-endian into bytes 22..25.
    const auto withCount = [&plain] (juce::uint64 frames)
    {
        auto b = plain;
        auto* p = static_cast<juce::uint8*> (b.getData());
        p[21] = (juce::uint8) ((p[21] & 0xf0) | ((frames >> 32) & 0x0f));
        for (int i = 0; i < 4; ++i)
            p[22 + i] = (juce::uint8) (frames >> (24 - 8 * i));
        return b;
    };
    // Metadata blocks after STREAMINFO: a seek table, a picture, and one that claims
    // 16 MB in a file of a few kilobytes.
    const auto withBlocks = [&plain] (const juce::MemoryBlock& blocks)
    {
        return joined ({ juce::MemoryBlock (plain.getData(), 42), blocks,
                         juce::MemoryBlock (static_cast<const char*> (plain.getData()) + 42, plain.getSize() - 42) });
    };
    // A block is a type byte and a 24-bit big-endian length, followed by size zero bytes; the
    // length may claim more than size.
    const auto block = [] (int type, int size, int claimed)
    {
        juce::MemoryBlock b ((size_t) (4 + size), true);
        auto* p = static_cast<juce::uint8*> (b.getData());
        p[0] = (juce::uint8) type;
        p[1] = (juce::uint8) (claimed >> 16);
        p[2] = (juce::uint8) (claimed >> 8);
        p[3] = (juce::uint8) claimed;
        return b;
    };
    juce::MemoryBlock noise (1 << 20);
    noise.fillWith (0xff);
    const juce::uint8 id3[10] = { 'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0 }; // 128 bytes of tag
    juce::MemoryBlock streamInfoAlone (plain.getData(), 42);
    // 0x80 marks STREAMINFO as the last metadata block, so the 1 MiB of 0xff after it is read as
    // frames, and the expected message is the too-short one.
    static_cast<juce::uint8*> (streamInfoAlone.getData())[4] = 0x80;

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String message; };
    const Case cases[] = {
        { "open-length.flac", withCount (0), "" },
        { "claims-more.flac", withCount (((juce::uint64) 1 << 36) - 1), "" },
        { "tagged.flac", joined ({ juce::MemoryBlock (id3, 10), juce::MemoryBlock (128, true), plain }), "" },
        { "metadata.flac", withBlocks (joined ({ block (3, 180, 180), block (6, 2000, 2000) })), "" },
        { "noise-after.flac", joined ({ plain, noise }), "" },
        { "block-past-end.flac", withBlocks (block (1, 100, 0xffffff)), cantRead },
        { "streaminfo-not-first.flac", joined ({ text ("fLaC"), block (1, 8, 8), juce::MemoryBlock (static_cast<const char*> (plain.getData()) + 4, plain.getSize() - 4) }), cantRead },
        { "noise-for-frames.flac", joined ({ streamInfoAlone, noise }), "That file is too short." },
    };
    for (const auto& c : cases)
    {
        const auto table = import (writeBytes (folder, c.name, c.bytes));
        EXPECT_EQ (error, c.message) << c.name;
        // Refused cases stop after their message; the rest must match the reference exactly.
        if (c.message.isNotEmpty())
            continue;
        ASSERT_NE (table, nullptr) << c.name << ": " << error;
        EXPECT_TRUE (table->data == reference->data) << c.name << " imports other samples than the plain file";
    }
}

TEST_F (WavetableImport, FlacOfOpenLengthStopsAtTheCapWithTheNotice)
{
    // 3000 samples past the cap.
    const int length = 2097152 + 3000;
    juce::MemoryBlock bytes;
    writeAudio (folder, "long", Format::flac, { sweep (length) }).loadFileAsData (bytes);
    juce::String declaredError, declaredNotice;
    const auto declared = createWavetableFromAudioFile (folder.getChildFile ("long.flac"), declaredError, &declaredNotice);
    ASSERT_NE (declared, nullptr) << declaredError;

    auto* p = static_cast<juce::uint8*> (bytes.getData());
    // Zeroing the count makes the same file's length open, so the cap must be found while
    // decoding. Frames, notice and samples must still equal the declared-length import.
    p[21] &= 0xf0;
    p[22] = p[23] = p[24] = p[25] = 0;
    juce::String openError, openNotice;
    const auto open = createWavetableFromAudioFile (writeBytes (folder, "open.flac", bytes), openError, &openNotice);
    ASSERT_NE (open, nullptr) << openError;
    EXPECT_EQ (open->frameCount, 256);
    EXPECT_EQ (openNotice, declaredNotice);
    EXPECT_EQ (openNotice, "That file is longer than a wavetable can take, so only its first 2,097,152 samples were used.");
    EXPECT_TRUE (open->data == declared->data);
}

TEST_F (WavetableImport, SizesAndLayoutsAreCheckedAgainstTheFile)
{
    const auto samples = pcm16 (sweep (5000), false);
    const auto fmt = chunk ("fmt ", wavFormat (1, 1, 16)), data = chunk ("data", samples);
    const auto comm = chunk ("COMM", aiffCommon (1, 5000, 16), true);
    const auto ssnd = chunk ("SSND", aiffSound (pcm16 (sweep (5000), true)), true);
    juce::MemoryOutputStream ds64;
    ds64.writeInt64 (std::numeric_limits<juce::int64>::max()); // RIFF size
    ds64.writeInt64 (std::numeric_limits<juce::int64>::max()); // data size
    // Then an int64 zero and a 32-bit zero end the ds64 body.
    ds64.writeInt64 (0);
    ds64.writeInt (0);
    auto rf64 = [&] (std::vector<juce::MemoryBlock> chunks)
    {
        auto b = container ("RIFF", "WAVE", chunks);
        // "RIFF" is overwritten with "RF64" afterwards; the 32-bit length keeps the value
        // container wrote.
        std::memcpy (b.getData(), "RF64", 4);
        return b;
    };
    // 5000 two-byte chunks each, placed between the format and the sound.
    const auto junk = repeated (chunk ("JUNK", text ("..")), 5000), appl = repeated (chunk ("APPL", text (".."), true), 5000);

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String message; int frames; };
    const Case cases[] = {
        // The samples a header claims are the samples the file holds.
        { "rf64.wav", rf64 ({ chunk ("ds64", ds64.getMemoryBlock()), fmt, data }), "", 64 },
        { "rf64-without-ds64.wav", rf64 ({ fmt, data }), cantRead, 0 },
        // A chunk that claims more than the file holds hides what would follow it.
        { "hidden.wav", container ("RIFF", "WAVE", { fmt, chunk ("smpl", text ("loops"), false, 24 << 20), data }),
          "That file is too short.", 0 },
        { "thousands-of-chunks.wav", container ("RIFF", "WAVE", { fmt, junk, data }), cantRead, 0 },
        { "thousands-of-chunks.aiff", container ("FORM", "AIFF", { comm, appl, ssnd }), cantRead, 0 },
        { "offset-past-the-sound.aiff",
          container ("FORM", "AIFF", { comm, chunk ("SSND", aiffSound (samples, 0xffffff00u), true) }), cantRead, 0 },
        // Layouts that do not say how to read their samples.
        { "float-of-16-bits.wav", container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (3, 1, 16)), data }), cantRead, 0 },
        { "short-extensible.wav", container ("RIFF", "WAVE", { chunk ("fmt ", joined ({ wavFormat (0xfffe, 1, 16), juce::MemoryBlock (2, true) })), data }),
          cantRead, 0 },
        { "vorbis-in.wav", container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (0x674f, 1, 16)), data }), cantRead, 0 },
        { "compressed.aiff", container ("FORM", "AIFC", { chunk ("COMM", aiffCommon (1, 5000, 16, "ima4"), true), ssnd }),
          cantRead, 0 },
    };
    for (const auto& c : cases)
    {
        const auto table = import (writeBytes (folder, c.name, c.bytes));
        EXPECT_EQ (error, c.message) << c.name;
        EXPECT_EQ (table != nullptr ? table->frameCount : 0, c.frames) << c.name;
    }
}

TEST_F (WavetableImport, AWideFileIsReadNoFurtherThanEightChannelsOf32BitsWouldBe)
{
    // 64 channels of 32 bits and 300,000 frames: a quarter of the frames an import
    // takes fill what it reads. A tone in the first frames, a hole after them.
    const int channels = 64, frames = 300000;
    juce::MemoryOutputStream tone;
    for (int i = 0; i < 4096; ++i)
        for (int c = 0; c < channels; ++c)
            tone.writeInt ((int) (1.0e9 * std::sin (0.01 * i)));
    auto bytes = container ("RIFF", "WAVE", { chunk ("fmt ", wavFormat (1, channels, 32)),
                                              chunk ("data", tone.getMemoryBlock(), false, (juce::int64) frames * channels * 4) });
    const auto file = writeBytes (folder, "wide.wav", bytes);
    // The file is extended by truncate to the size the data chunk claims. POSIX fills the
    // extension with zeros, so every frame after the tone is silent.
    const auto fullSize = bytes.getSize() - tone.getDataSize() + (size_t) frames * channels * 4;
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) fullSize), 0);

    juce::String notice;
    error = {};
    const auto table = createWavetableFromAudioFile (file, error, &notice);
    ASSERT_NE (table, nullptr) << error;
    // 64 channels of 4 bytes make 256 bytes a frame. The bytes of 2,097,152 frames of 8 channels
    // of 32 bits (64 MiB) hold 262,144 such frames, and 262,144 / 2048 gives 128 frames.
    EXPECT_EQ (table->frameCount, 128) << "262,144 frames of 2048";
    EXPECT_EQ (notice, "That file is longer than a wavetable can take, so only its first 262,144 samples were used.");
}
