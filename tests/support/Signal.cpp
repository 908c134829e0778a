/*
 * Sample-buffer measurements for audio tests: peak, RMS and dB conversion, checks for non-finite
 * and subnormal samples, pitch from zero crossings, and spectral figures built on one in-place
 * radix-2 FFT. magnitudeSpectrum and dominantFrequency use a periodic Hann window, and toneLevelDb
 * correlates x directly against one frequency. sidebandLevelDbc applies a Kaiser window, made from
 * a series Bessel function, and sums energy over bin ranges. Silent input mostly gives fixed
 * floors such as -400 dB instead of infinities.
 */
#include "Signal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace sig
{
float peak (const float* x, size_t n)
{
    float p = 0.0f;
    for (size_t i = 0; i < n; ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

float rms (const float* x, size_t n)
{
    // An empty buffer returns 0 rather than computing 0/0.
    if (n == 0)
        return 0.0f;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) n);
}

// Gain of zero or below returns -400 instead of taking the log of zero.
float toDb (float gain) { return gain > 0.0f ? 20.0f * std::log10 (gain) : -400.0f; }

bool allFinite (const float* x, size_t n)
{
    return std::all_of (x, x + n, [] (float v) { return std::isfinite (v); });
}

bool anySubnormal (const float* x, size_t n)
{
    return std::any_of (x, x + n, [] (float v) { return std::fpclassify (v) == FP_SUBNORMAL; });
}

double zeroCrossingFrequency (const float* x, size_t n, double sampleRate)
{
    // The first rising crossing only marks the start; each later one adds a full period. For
    // example, crossings at 10.5, 110.5 and 210.5 give 2 periods over 200 samples, which is 480 Hz
    // at 48 kHz.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
    {
        if (x[i - 1] <= 0.0f && x[i] > 0.0f)
        {
            // Interpolates linearly to where the signal passes zero: x[i-1] = -0.5 and x[i] = 0.5
            // place the crossing at i - 0.5. The denominator is positive because x[i] > 0 >=
            // x[i-1].
            const double t = (double) (i - 1) + (double) -x[i - 1] / ((double) x[i] - (double) x[i - 1]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    // Fewer than two rising crossings return 0.
    if (crossings == 0)
        return 0.0;
    return sampleRate * crossings / (last - first);
}

namespace
{
// An iterative Cooley-Tukey FFT: a bit-reversal permutation comes first, then butterfly passes of
// doubling length with twiddles exp(-2 pi i k / len). The size must be a power of two.
void fft (std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Keeps j equal to i bit-reversed by adding one from the top bit down. Set bits are
        // cleared until a clear bit is reached, and that bit is then set. The i < j test swaps
        // each pair only once.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double ang = -2.0 * M_PI / (double) len;
        const std::complex<double> wl (std::cos (ang), std::sin (ang));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// A periodic window, divided by n rather than n - 1: hann(0) is 0 and the peak of 1 falls at n/2.
double hann (size_t i, size_t n) { return 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) n); }
} // namespace

std::vector<double> magnitudeSpectrum (const float* x, size_t n)
{
    std::vector<std::complex<double>> a (n);
    for (size_t i = 0; i < n; ++i)
        a[i] = x[i] * hann (i, n);
    fft (a);
    std::vector<double> mag (n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        mag[k] = std::abs (a[k]) * 4.0 / (double) n; // a full-scale sine reads about 1
    return mag;
}

double dominantFrequency (const float* x, size_t n, double sampleRate)
{
    const auto mag = magnitudeSpectrum (x, n);
    // The search skips DC and the Nyquist bin. An all-zero frame leaves best at 1 and offset at 0,
    // so it returns rate / n.
    size_t best = 1;
    for (size_t k = 1; k + 1 < mag.size(); ++k)
        if (mag[k] > mag[best])
            best = k;
    double offset = 0.0;
    // Fits a parabola through the log magnitudes of the peak and its neighbours. Equal neighbours
    // give offset 0, and a stronger upper neighbour moves the estimate up.
    if (best > 0 && best + 1 < mag.size())
    {
        const double a = std::log (mag[best - 1] + 1e-30), b = std::log (mag[best] + 1e-30), c = std::log (mag[best + 1] + 1e-30);
        const double d = a - 2.0 * b + c;
        if (d != 0.0)
            offset = 0.5 * (a - c) / d;
    }
    return ((double) best + offset) * sampleRate / (double) n;
}

double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate)
{
    // A single DFT bin at any frequency, not only at bin centres. Doubling and dividing by the
    // window sum makes a full-scale sine read about 0 dB.
    std::complex<double> acc (0.0);
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = hann (i, n);
        windowSum += w;
        const double ph = -2.0 * M_PI * frequency * (double) i / sampleRate;
        acc += (double) x[i] * w * std::complex<double> (std::cos (ph), std::sin (ph));
    }
    const double amplitude = 2.0 * std::abs (acc) / windowSum;
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -400.0;
}

namespace
{
// The zeroth-order modified Bessel function, by its power series.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    // Each term is (x/2)^(2k) / (k!)^2, built from the one before. At x = 20 the terms peak near k
    // = 10, and the loop stops once a term drops below 1e-17 of the sum.
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1.0e-17)
            break;
    }
    return sum;
}
} // namespace

double sidebandLevelDbc (const float* x, size_t n, double sampleRate, double carrier, double spacing,
                         const std::vector<int>& orders, double guard)
{
    // Beta 20: side lobes far below -150 dB, a main lobe of about +-6.5 bins.
    constexpr double beta = 20.0;
    constexpr int lobeBins = 7;
    std::vector<std::complex<double>> a (n);
    const double norm = besselI0 (beta);
    for (size_t i = 0; i < n; ++i)
    {
        // r runs from -1 at the first sample to +1 at the last, so the window is symmetric. It is
        // 1 at the centre and 1/I0(20) at both ends.
        const double r = 2.0 * (double) i / (double) (n - 1) - 1.0;
        a[i] = (double) x[i] * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / norm;
    }
    fft (a);

    const double binHz = sampleRate / (double) n;
    const auto energyAround = [&] (double frequency, int halfWidth)
    {
        // Sums squared bin magnitudes across centre +- halfWidth, skipping DC and bins at or above
        // n/2.
        const long centre = std::lround (frequency / binHz);
        double e = 0.0;
        for (long k = centre - halfWidth; k <= centre + halfWidth; ++k)
            if (k > 0 && k < (long) (n / 2))
                e += std::norm (a[(size_t) k]);
        return e;
    };

    // The tone gets three more bins on each side than a sideband, so the carrier's whole main lobe
    // is counted.
    const double tone = energyAround (carrier, lobeBins + 3);
    double lines = 0.0;
    for (int k : orders)
        for (double side : { -1.0, 1.0 })
        {
            const double f = carrier + side * k * spacing;
            if (f < 20.0 || f > 0.45 * sampleRate)
                continue;
            // h is the nearest harmonic of the carrier, at least the first. With carrier 1000,
            // spacing 990 and k = 1, the upper line at 1990 lies 10 Hz from 2000 and is skipped at
            // the default guard of 15, and the lower line at 10 Hz falls below 20 Hz.
            const double h = std::max (1.0, std::round (f / carrier));
            if (std::abs (f - h * carrier) < guard)
                continue;
            lines += energyAround (f, lobeBins);
        }
    // A silent frame returns 0 rather than dividing by zero. A tone with no line energy returns
    // -400.
    if (tone <= 0.0)
        return 0.0;
    return lines > 0.0 ? 10.0 * std::log10 (lines / tone) : -400.0;
}

long firstAbove (const float* x, size_t n, float threshold)
{
    for (size_t i = 0; i < n; ++i)
        if (std::abs (x[i]) > threshold)
            return (long) i;
    return -1;
}
} // namespace sig
