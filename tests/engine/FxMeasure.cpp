#include "FxMeasure.h"

#include "support/Signal.h"

namespace measure
{
float peak (const std::vector<float>& x) { return signal::peak (x); }
float rms (const std::vector<float>& x) { return signal::rms (x); }
bool allFinite (const std::vector<float>& x) { return signal::allFinite (x); }
double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate)
{
    return signal::zeroCrossingFrequency (x, sampleRate);
}
double toneLevelDb (const float* x, size_t n, double frequency, double sampleRate)
{
    return signal::toneLevelDb (x, n, frequency, sampleRate);
}
long firstAbove (const std::vector<float>& x, float threshold) { return signal::firstAbove (x.data(), x.size(), threshold); }
} // namespace measure
