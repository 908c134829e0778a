#include "EngineSettings.h"

double arpStepBeatsForRate (int rateIndex) noexcept
{
    static constexpr double beats[] = { 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    return beats[juce::jlimit (0, 6, rateIndex)];
}
