#pragma once

#include <juce_core/juce_core.h>
#include <algorithm>
#include <complex>
#include <vector>

// Pieces shared by the table builders, the factory tables and the import.
namespace ostra
{
// Harmonics 0..1023 of each of `count` consecutive real cycles of 2^order samples
// (samples missing from the vector read as 0).
std::vector<std::vector<std::complex<float>>> harmonicsOfCycles (const std::vector<float>& cycles, int order, int count);

// The 48-bit linear congruential generator of wavetable phases and the noise table's
// amplitudes; a draw lies in 0 .. 0.9999999.
struct Lcg48
{
    explicit Lcg48 (juce::int64 seed) noexcept : state ((juce::uint64) seed & mask) {}

    double next() noexcept
    {
        state = (state * 0x5DEECE66DULL + 11) & mask;
        return std::min ((double) (juce::uint32) (state >> 16) / 4294967296.0, 0.9999999);
    }

    static constexpr juce::uint64 mask = (1ULL << 48) - 1;
    juce::uint64 state;
};
} // namespace ostra
