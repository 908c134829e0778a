#pragma once

#include <cstddef>
#include <vector>

// Signal measurements for audio tests: what a listener or a meter would report.
namespace sig
{
float peak (const float* x, size_t n);
float rms (const float* x, size_t n);
inline float peak (const std::vector<float>& x) { return peak (x.data(), x.size()); }
inline float rms (const std::vector<float>& x) { return rms (x.data(), x.size()); }
float toDb (float gain);
bool allFinite (const float* x, size_t n);
inline bool allFinite (const std::vector<float>& x) { return allFinite (x.data(), x.size()); }
bool anySubnormal (const float* x, size_t n);

// Frequency from rising zero crossings (interpolated), for a clean periodic signal.
double zeroCrossingFrequency (const float* x, size_t n, double sampleRate);
inline double zeroCrossingFrequency (const std::vector<float>& x, double rate) { return zeroCrossingFrequency (x.data(), x.size(), rate); }

// Magnitude spectrum of a Hann-windowed frame (size a power of two), bins 0..n/2.
std::vector<double> magnitudeSpectrum (const float* x, size_t n);
// Frequency of the strongest bin, refined by parabolic interpolation.
double dominantFrequency (const float* x, size_t n, double sampleRate);
// Level in dB of a sine of the given frequency inside x (single-bin DFT, Hann window).
double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate);

// The lines that a value stepping at a steady rate leaves beside a tone: the energy at
// carrier +- k x spacing for every k of orders, in dB relative to the tone's own energy.
// The frame of n samples (a power of two) gets a Kaiser window whose side lobes lie far
// below anything measured, so the tone does not leak into its sidebands. Sidebands within
// guard Hz of one of the tone's harmonics, or outside 20 Hz..0.45 of the rate, are left
// out: they would measure the tone, not the steps.
double sidebandLevelDbc (const float* x, size_t n, double sampleRate, double carrier, double spacing,
                         const std::vector<int>& orders, double guard = 15.0);

// Index of the first sample whose magnitude exceeds the threshold, or -1.
long firstAbove (const float* x, size_t n, float threshold);
inline long firstAbove (const std::vector<float>& x, float threshold) { return firstAbove (x.data(), x.size(), threshold); }
} // namespace sig
