#pragma once

#include <cstddef>
#include <vector>

// The signal measurements of support/Signal.h for test files that include JUCE: the
// C library's signal() function, which JUCE's headers declare, hides a namespace named
// signal, so these forwarders live in a translation unit without JUCE.
namespace measure
{
float peak (const std::vector<float>& x);
float rms (const std::vector<float>& x);
float rms (const float* x, size_t n);
float toDb (float gain);
bool allFinite (const std::vector<float>& x);
double zeroCrossingFrequency (const float* x, size_t n, double sampleRate);
std::vector<double> magnitudeSpectrum (const float* x, size_t n);
double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate);
} // namespace measure
