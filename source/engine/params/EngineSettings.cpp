/*
 * Maps an arp rate choice to its step length in beats.
 */
#include "EngineSettings.h"

#include <juce_core/juce_core.h>

#include <iterator>

namespace ostra
{
double arpStepBeatsForRate (int rateIndex) noexcept
{
    static constexpr double beats[] = { 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    // Out-of-range indices are clamped, so 9 gives 0.125.
    return beats[juce::jlimit (0, (int) std::size (beats) - 1, rateIndex)];
}
} // namespace ostra
