/*
 * Fills each settings record with the parameter list's defaults by pointing a PatchRecords at just
 * that record before applying them. VoiceSettings also seeds its per-destination plain and
 * normalised arrays.
 */
#include "EngineSettings.h"

#include "engine/params/ParameterList.h"

VoiceSettings::VoiceSettings()
{
    ostra::PatchRecords records;
    records.voice = this;
    ostra::applyParameterDefaults (records);

    // Only parameters with a destination above 0 are copied, so slot 0 keeps its zero initial
    // value here.
    for (const auto& p : ostra::parameterList())
        if (p.destination > 0)
        {
            plain[p.destination] = p.defaultValue;
            norm[p.destination] = p.range.convertTo0to1 (p.defaultValue);
        }
}

FxSettings::FxSettings()
{
    ostra::PatchRecords records;
    records.fx = this;
    ostra::applyParameterDefaults (records);
}

const FxSettings& defaultFxSettings()
{
    // Built on the first call and then shared by every later caller.
    static const FxSettings defaults;
    return defaults;
}

ArpSettings::ArpSettings()
{
    ostra::PatchRecords records;
    records.arp = this;
    ostra::applyParameterDefaults (records);
}

RenderSettings::RenderSettings()
{
    ostra::PatchRecords records;
    records.render = this;
    ostra::applyParameterDefaults (records);
}

double arpStepBeatsForRate (int rateIndex) noexcept
{
    static constexpr double beats[] = { 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };
    // Out-of-range indices clamp to the ends: -3 gives 1 beat, 9 gives 0.125.
    return beats[juce::jlimit (0, (int) std::size (beats) - 1, rateIndex)];
}
