#pragma once

#include <cstddef>
#include <vector>

// Measurements of how a sound is heard rather than what its samples are: loudness,
// brightness, and how its level moves over time. Used by the voicing tests and by
// the voicing report, so both judge the factory bank by the same yardstick.
namespace sig
{
// Loudness of a stereo signal as a meter with K-weighting shows it: the loudest
// 400 ms window (stepped by 100 ms), in dB relative to full scale (LUFS-like).
// The weighting filters are designed for the given rate.
double maxMomentaryLoudness (const float* left, const float* right, size_t n, double sampleRate);

// Share of the energy above `cornerHz` (fourth-order Butterworth high-pass), in dB
// relative to the whole energy of x; -120 for silence.
double energyAboveDb (const float* x, size_t n, double cornerHz, double sampleRate);

// Power-weighted spectral centroid in Hz, from Hann-windowed frames of 4096 samples
// averaged over x (at least one frame long).
double spectralCentroid (const float* x, size_t n, double sampleRate);

// RMS level in dB of consecutive windows of `window` samples (stereo summed as power).
std::vector<double> windowLevelsDb (const float* left, const float* right, size_t n, size_t window);

// RMS level in dB of the window of `window` samples starting at `start`.
double levelAtDb (const float* left, const float* right, size_t n, size_t start, size_t window);

// Note starts heard in x: points where the mean power of the next 20 ms is at least
// 2.5 times that of the 40 ms before and above -50 dBFS, at least 40 ms apart.
// Sample positions at 5 ms resolution.
std::vector<size_t> onsets (const float* left, const float* right, size_t n, double sampleRate);

// The value below which the given fraction (0..1) of the values lie.
double percentile (std::vector<double> values, double fraction);
} // namespace sig
