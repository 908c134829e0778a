#pragma once

#include <complex>
#include <vector>

namespace ostra
{
// Exact transforms of real cycles of 2^order points (order 3..15), each through one
// complex FFT of half the size. The complex FFT is an in-place radix-2 decimation in
// frequency on separate real and imaginary arrays, so every butterfly stage is a plain
// loop the compiler vectorises; its twiddles are shared, read-only tables per order.
// Scales match JUCE's FFT: the forward transform is unscaled, the inverse divides by
// the size, so forward then inverse is the identity. One object per thread: the
// object holds its scratch arrays.
class RealFft
{
public:
    explicit RealFft (int order);

    int size() const noexcept { return n; }

    // Bins 0..count-1 (count <= size / 2) of the forward transform of size() samples.
    void forward (const float* samples, std::complex<float>* bins, int count);

    // gain x the size() samples whose spectrum is bins[1 .. highest] and their complex
    // conjugates; DC, the Nyquist bin and every bin above highest are 0 (highest is
    // clamped to size / 2 - 1). A narrow spectrum costs less: only the stages of the
    // transform that its bandwidth needs are run.
    void inverse (const std::complex<float>* bins, int highest, float gain, float* samples);

    struct Tables;

private:
    template <bool inverseDirection>
    void runStages (int halfSpan) noexcept;
    void writeSamples (float* samples) const noexcept;

    int n, m; // real size, complex size
    const Tables& tables;
    std::vector<float> re, im;
    std::vector<float> aboveRe, aboveIm, belowRe, belowIm; // a narrow spectrum's packed bins +g and -g
};
} // namespace ostra
