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

// Index of the first sample whose magnitude exceeds the threshold, or -1.
long firstAbove (const float* x, size_t n, float threshold);
inline long firstAbove (const std::vector<float>& x, float threshold) { return firstAbove (x.data(), x.size(), threshold); }
} // namespace sig
