/*
 * Turns sample buffers into heard-level figures: K-weighted loudness over sliding windows, the
 * share of energy above a corner, an averaged spectral centroid, windowed RMS levels, onsets found
 * from rises in power, and percentiles. Small biquad sections do all the filtering, and each call
 * builds its own filters, so no filter state carries from one call to the next. windowLevelsDb and
 * onsets both step levelAtDb along the signal, and spectralCentroid uses magnitudeSpectrum from
 * Signal.h. Silent stretches get finite floors, -200 dB or -120 dB, rather than minus infinity.
 */
#include "Listening.h"
#include "Signal.h"

#include <algorithm>
#include <cmath>

namespace sig
{
namespace
{
// A second-order section in transposed direct form II with a0 already divided out. z1 and z2 carry
// state from one sample to the next, so one instance must filter a single signal in order. The
// defaults pass the input unchanged.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages (a high shelf of about +4 dB above 1.5 kHz, then a
// high-pass near 38 Hz), designed from their analogue prototypes for any rate.
std::vector<Biquad> kWeighting (double rate)
{
    // Both stages use the bilinear transform prewarped by k = tan(pi f0 / rate), so the same f0
    // gives different coefficients at 44.1 and 48 kHz.
    Biquad shelf;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan (M_PI * f0 / rate), vh = std::pow (10.0, gainDb / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    Biquad highPass;
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan (M_PI * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    return { shelf, highPass };
}

// At z = 1 the numerator sums to (1+c)/2 - (1+c) + (1+c)/2 = 0, so DC is fully removed. The
// bandwidth term alpha = sin(w)/(2q) sets how sharp the corner is.
Biquad butterworthHighPass (double corner, double rate, double q)
{
    const double w = 2.0 * M_PI * corner / rate, alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
    const double a0 = 1.0 + alpha;
    Biquad b;
    b.b0 = (1.0 + c) / 2.0 / a0;
    b.b1 = -(1.0 + c) / a0;
    b.b2 = (1.0 + c) / 2.0 / a0;
    b.a1 = -2.0 * c / a0;
    b.a2 = (1.0 - alpha) / a0;
    return b;
}

// Mean power at or below 1e-20 maps to -200, the same value 10 log10 would give at that point. For
// example, 0.01 gives -20 dB.
double powerDb (double meanPower) { return meanPower > 1.0e-20 ? 10.0 * std::log10 (meanPower) : -200.0; }
} // namespace

double maxMomentaryLoudness (const float* left, const float* right, size_t n, double sampleRate)
{
    // Holds the per-sample sum of both channels' squared weighted outputs, so a window's mean is
    // their summed power, not their average.
    std::vector<double> weighted (n, 0.0);
    for (const float* channel : { left, right })
    {
        // Each channel gets fresh stages, so the left channel's filter state never leaks into the
        // right.
        auto stages = kWeighting (sampleRate);
        for (size_t i = 0; i < n; ++i)
        {
            const double y = stages[1].process (stages[0].process (channel[i]));
            weighted[i] += y * y;
        }
    }

    // At 48 kHz the window is 19200 samples and the hop is 4800. A signal shorter than one window
    // runs no iteration and returns -200.
    const auto window = (size_t) (0.4 * sampleRate), hop = (size_t) (0.1 * sampleRate);
    double loudest = -200.0;
    for (size_t start = 0; start + window <= n; start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += weighted[i];
        loudest = std::max (loudest, -0.691 + powerDb (sum / (double) window));
    }
    return loudest;
}

double energyAboveDb (const float* x, size_t n, double cornerHz, double sampleRate)
{
    // Two Butterworth sections (Q 0.54 and 1.31) make a fourth-order high-pass.
    Biquad first = butterworthHighPass (cornerHz, sampleRate, 0.5411961), second = butterworthHighPass (cornerHz, sampleRate, 1.3065630);
    // all is the energy of the raw input and high is the energy after both sections. Their ratio
    // is 0 dB when everything lies above the corner.
    double all = 0.0, high = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double h = second.process (first.process (x[i]));
        all += (double) x[i] * x[i];
        high += h * h;
    }
    // Silence returns -120 here, not the -200 floor of powerDb.
    return all > 1.0e-20 ? powerDb (high / all) : -120.0;
}

double spectralCentroid (const float* x, size_t n, double sampleRate)
{
    // Frames of 4096 samples overlap by half. Their power spectra are summed rather than averaged,
    // which leaves the centroid unchanged because only a ratio is returned. When n < 4096 no frame
    // runs and the result is 0.
    constexpr size_t frame = 4096;
    std::vector<double> power (frame / 2 + 1, 0.0);
    for (size_t start = 0; start + frame <= n; start += frame / 2)
    {
        const auto mag = magnitudeSpectrum (x + start, frame);
        for (size_t k = 0; k < mag.size(); ++k)
            power[k] += mag[k] * mag[k];
    }
    double weighted = 0.0, total = 0.0;
    // Bin 0 is skipped. Bin k lies at k x rate / 4096 Hz, about 11.72 Hz per bin at 48 kHz.
    for (size_t k = 1; k < power.size(); ++k)
    {
        weighted += power[k] * (double) k * sampleRate / (double) frame;
        total += power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

std::vector<double> windowLevelsDb (const float* left, const float* right, size_t n, size_t window)
{
    std::vector<double> levels;
    // Windows follow each other without overlap, and a trailing remainder shorter than window is
    // dropped. window must be positive, since start only advances by window.
    for (size_t start = 0; start + window <= n; start += window)
        levels.push_back (levelAtDb (left, right, n, start, window));
    return levels;
}

double levelAtDb (const float* left, const float* right, size_t n, size_t start, size_t window)
{
    double sum = 0.0;
    // A window running past n averages only the samples that exist. One starting at or beyond n
    // yields -200.
    const size_t end = std::min (n, start + window);
    for (size_t i = start; i < end; ++i)
        sum += 0.5 * ((double) left[i] * left[i] + (double) right[i] * right[i]);
    return end > start ? powerDb (sum / (double) (end - start)) : -200.0;
}

std::vector<size_t> onsets (const float* left, const float* right, size_t n, double sampleRate)
{
    // Uses 5 ms windows, 240 samples at 48 kHz. Each level goes back from dB to linear mean power
    // so that windows can be averaged.
    const auto window = (size_t) (0.005 * sampleRate);
    std::vector<double> power;
    for (size_t start = 0; start + window <= n; start += window)
        power.push_back (std::pow (10.0, levelAtDb (left, right, n, start, window) / 10.0));

    auto mean = [&power] (size_t from, size_t count)
    {
        double sum = 0.0;
        for (size_t i = from; i < from + count; ++i)
            sum += power[i];
        return sum / (double) count;
    };

    std::vector<size_t> found;
    long last = -100;
    for (size_t i = 0; i + 4 <= power.size(); ++i)
    {
        // after covers the next four windows (20 ms) and before the eight preceding ones (40 ms).
        // For the first eight windows before is 0, so any rise above the floor counts as an onset.
        const double after = mean (i, 4), before = i >= 8 ? mean (i - 8, 8) : 0.0;
        // last starts at -100 so the first candidate is never blocked. Requiring 8 windows since
        // the last onset keeps one attack from being reported twice.
        if (after > 1.0e-5 && after > 2.5 * before && (long) i - last >= 8)
        {
            found.push_back (i * window);
            last = (long) i;
        }
    }
    return found;
}

// values arrives by copy, so sorting leaves the caller's vector unchanged. The fraction is
// clamped, and the index is rounded: with five values, 0.95 gives lround(3.8) = 4, the largest
// value.
double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::lround (std::clamp (fraction, 0.0, 1.0) * (double) (values.size() - 1));
    return values[index];
}
} // namespace sig
