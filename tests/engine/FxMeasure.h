#pragma once

// The signal measurements of support/Signal.h for tests that also include JUCE:
// JUCE brings the C library's ::signal function, which clashes with that header's
// namespace of the same name, so the measurements are reached through this file,
// whose implementation includes no JUCE header.
#include <cstddef>
#include <vector>

namespace measure
{
float peak (const std::vector<float>& x);
float rms (const std::vector<float>& x);
bool allFinite (const std::vector<float>& x);
double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate);
double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate);
long firstAbove (const std::vector<float>& x, float threshold);
} // namespace measure
