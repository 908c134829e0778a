/*
 * Covers the text form of custom tables: samples become signed 16-bit integers in JUCE's base64
 * text, where the number before the dot counts bytes, so four samples give "8.". Decoding must
 * return an empty vector for any text that is malformed, inconsistent or larger than 256 frames.
 */
#include "engine/wavetable/Wavetable.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace ostra;

namespace
{
// The 16-bit integers inside a text, read back with JUCE's own decoder.
std::vector<int> integersIn (const juce::String& text)
{
    // Decodes with JUCE's own MemoryBlock so the test does not depend on the decoder it is
    // checking.
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (text));
    std::vector<int> values;
    const auto* b = static_cast<const juce::uint8*> (block.getData());
    // Each pair of bytes is read low byte first and reinterpreted as signed; a trailing odd byte
    // is ignored.
    for (size_t i = 0; i + 1 < block.getSize(); i += 2)
        values.push_back ((juce::int16) (juce::uint16) (b[i] | (b[i + 1] << 8)));
    return values;
}
} // namespace

// Samples scale by 32767 and clamp to ±32767, and NaN becomes 0; 0.5 gives 16383.5, which rounds
// to 16384.
TEST (CustomTableText, SamplesBecomeClampedSixteenBitIntegers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto values = integersIn (encodeCustomTableData ({ 1.0f, -1.0f, 2.0f, -7.0f, 0.0f, 0.5f, nan }));
    EXPECT_EQ (values, (std::vector<int> { 32767, -32767, 32767, -32767, 0, 16384, 0 }));
}

// One integer step, +1 and -1 must survive a round trip exactly, and an empty input encodes a zero
// byte count.
TEST (CustomTableText, UsesJuceBase64Form)
{
    EXPECT_EQ (encodeCustomTableData ({ 1.0f / 32767.0f }), "2.A..");
    EXPECT_EQ (decodeCustomTableData ("2.A.."), std::vector<float> { 1.0f / 32767.0f });
    EXPECT_EQ (decodeCustomTableData (encodeCustomTableData ({ 1.0f })), std::vector<float> { 1.0f });
    EXPECT_EQ (decodeCustomTableData (encodeCustomTableData ({ -1.0f })), std::vector<float> { -1.0f });
    EXPECT_TRUE (encodeCustomTableData ({}).startsWith ("0."));
}

// The count must be plain decimal, positive, even, within 1048576 bytes and no larger than the
// payload; spaces, hex and values that wrap in 32 bits are rejected.
TEST (CustomTableText, UntrustworthyTextDecodesToNothing)
{
    const juce::String fourSamples = encodeCustomTableData ({ 0.1f, 0.2f, 0.3f, 0.4f }); // "8.xxxxxxxxxxx"
    const juce::String payload = fourSamples.fromFirstOccurrenceOf (".", false, false);
    const juce::String cases[] = {
        "",
        "no dot here",
        "-2.A..",                                 // negative count
        "-2147483648." + payload,
        "3." + payload,                           // odd count
        "0.",
        "1048578." + payload,                     // over 256 frames of 16-bit samples
        "99999999999." + payload,
        "4294967298." + payload,                  // wraps to 2 in 32 bits
        "16." + payload,                          // more bytes than the characters hold
        " 8." + payload,
        "8 ." + payload,
        "0x8." + payload,
    };
    for (const auto& text : cases)
        EXPECT_TRUE (decodeCustomTableData (text).empty()) << text;

    // The unaltered text still decodes, so the rejections above come from the edits alone.
    EXPECT_EQ (decodeCustomTableData (fourSamples).size(), 4u);
}

// 256 frames of 2048 samples are 524288 samples, or 1048576 bytes; each decoded value must be
// within half a 16-bit step.
TEST (CustomTableText, LargestTableDecodes)
{
    std::vector<float> samples (256 * 2048);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) std::sin ((double) i * 0.001);
    const auto text = encodeCustomTableData (samples);
    EXPECT_TRUE (text.startsWith ("1048576."));
    const auto decoded = decodeCustomTableData (text);
    ASSERT_EQ (decoded.size(), samples.size());
    for (size_t i = 0; i < samples.size(); i += 4099)
        EXPECT_NEAR (decoded[i], samples[i], 0.5f / 32767.0f);
}

// Grit saved through getFrames and rebuilt is normalised again, so all levels must match within
// 2e-4, a few 16-bit steps.
TEST (CustomTableText, TableSurvivesSavingAndLoading)
{
    const auto original = getFactoryWavetable (8); // "Grit"
    const auto decoded = decodeCustomTableData (encodeCustomTableData (original->getFrames()));
    ASSERT_EQ (decoded.size(), (size_t) original->frameCount * 2048);
    const auto rebuilt = makeWavetableFromFrames (decoded, (int) decoded.size() / 2048, original->name);
    ASSERT_EQ (rebuilt->frameCount, original->frameCount);
    for (int f : { 0, 13, 31 })
        for (int level : { 0, 4, 10 })
            for (int s = 0; s < 2048; s += 97)
                EXPECT_NEAR (rebuilt->frame (level, f)[s], original->frame (level, f)[s], 2.0e-4f);
}
