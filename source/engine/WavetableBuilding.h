#pragma once

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <complex>
#include <vector>

// Pieces shared by the table builders, the factory tables and the import.
namespace ostra
{
// Exact transforms of real cycles of 2^order points, each through one complex FFT of
// half the size. Every cycle goes through a transform of its own, so a silent cycle
// stays exactly silent whatever its neighbours hold.
class RealFft
{
public:
    explicit RealFft (int order);

    int size() const noexcept { return n; }
    // Bins 0..count-1 (count <= size / 2) of the forward transform of size() samples.
    void forward (const float* samples, std::complex<float>* bins, int count);
    // size() samples whose spectrum is bins[0 .. size/2 - 1] and their conjugates; the
    // Nyquist bin is 0. The scale is that of JUCE's inverse: forward then inverse is identity.
    void inverse (const std::complex<float>* bins, float* samples);

private:
    int n;
    juce::dsp::FFT half;
    std::vector<std::complex<float>> twiddle, packed, transformed;
};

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
