#include "Wavetable.h"

#include <cmath>

namespace ostra
{
namespace
{
constexpr float fullScale = 32767.0f;

// The largest table that travels as text: 256 frames of 2048 16-bit samples.
constexpr int maxTextBytes = 256 * 2048 * 2;

// JUCE's base-64 alphabet; each character carries six bits.
bool isBase64Character (juce::juce_wchar c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
}

// The byte count before the dot is trusted only when it is even, within 2 .. 1 MiB,
// and the characters after the dot can fill it. JUCE's decoder would otherwise size
// its block from whatever number it finds there.
int checkedByteCount (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 7)
        return 0;

    const auto digits = text.substring (0, dot);
    if (! digits.containsOnly ("0123456789"))
        return 0;

    const int count = digits.getIntValue();
    if (count < 2 || count > maxTextBytes || count % 2 != 0)
        return 0;

    juce::int64 characters = 0;
    for (auto p = text.getCharPointer() + dot + 1; ! p.isEmpty(); ++p)
        if (isBase64Character (*p))
            ++characters;

    return characters * 6 >= (juce::int64) count * 8 ? count : 0;
}
} // namespace

juce::String encodeCustomTableData (const std::vector<float>& samples)
{
    juce::MemoryBlock block (samples.size() * 2);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Clamp before rounding so out-of-range and non-finite samples stay defined.
        const float x = samples[i];
        const float clamped = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (x == x ? x : 0.0f));
        const auto value = (juce::int16) std::lrint (clamped * fullScale);
        bytes[2 * i] = (juce::uint8) ((juce::uint16) value & 0xff);
        bytes[2 * i + 1] = (juce::uint8) ((juce::uint16) value >> 8);
    }
    return block.toBase64Encoding();
}

std::vector<float> decodeCustomTableData (const juce::String& text)
{
    if (checkedByteCount (text) == 0)
        return {};

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text))
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    std::vector<float> samples (block.getSize() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto value = (juce::int16) (juce::uint16) (bytes[2 * i] | (bytes[2 * i + 1] << 8));
        samples[i] = (float) value / fullScale;
    }
    return samples;
}
} // namespace ostra
