/*
 * Forwards each declared measurement, argument for argument, to the function of the same name in
 * support/Signal.h's signal namespace. No JUCE header is included here, so the C library's
 * signal() does not hide that namespace.
 */
#include "Measure.h"
#include "support/Signal.h"

namespace measure
{
float peak (const std::vector<float>& x) { return signal::peak (x); }
float rms (const std::vector<float>& x) { return signal::rms (x); }
float rms (const float* x, size_t n) { return signal::rms (x, n); }
float toDb (float gain) { return signal::toDb (gain); }
bool allFinite (const std::vector<float>& x) { return signal::allFinite (x); }
double zeroCrossingFrequency (const float* x, size_t n, double rate) { return signal::zeroCrossingFrequency (x, n, rate); }
std::vector<double> magnitudeSpectrum (const float* x, size_t n) { return signal::magnitudeSpectrum (x, n); }
double toneLevelDb (const float* x, size_t n, double f, double rate) { return signal::toneLevelDb (x, n, f, rate); }
} // namespace measure
