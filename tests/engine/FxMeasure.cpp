/*
 * Forwards each measurement unchanged to the sig namespace of support/Signal.h. This translation
 * unit includes no JUCE header, so callers of FxMeasure.h that do include JUCE can still reach the
 * measurements.
 */
#include "FxMeasure.h"

#include "support/Signal.h"

namespace measure
{
float peak (const std::vector<float>& x) { return sig::peak (x); }
float rms (const std::vector<float>& x) { return sig::rms (x); }
bool allFinite (const std::vector<float>& x) { return sig::allFinite (x); }
double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate)
{
    return sig::zeroCrossingFrequency (x, sampleRate);
}
double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate)
{
    return sig::toneLevelDb (x, n, frequency, sampleRate);
}
long firstAbove (const std::vector<float>& x, float threshold) { return sig::firstAbove (x.data(), x.size(), threshold); }
} // namespace measure
